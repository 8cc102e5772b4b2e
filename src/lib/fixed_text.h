/*
 * Keeps a short text inside the object itself and lets it stand in for a std::string or a view.
 * Text comes in through one private copy routine that checks the length, and goes out through a
 * view over the stored bytes. Comparison, joining, streaming and hashing work on that view, so
 * only the first size_ bytes count. The view points into the object: it must not outlive it or be
 * kept across an assignment.
 */
#pragma once
// A short text of at most N bytes kept in place: rows of hundreds of
// thousands carry their codes and dates without a heap block or a 32-byte
// string each, and copy as plain bytes. A longer text is refused
// (std::length_error), never cut.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

template <std::size_t N>
class FixedText {
  // The length is kept in one byte, which holds at most 255.
  static_assert(N > 0 && N < 256);

 public:
  FixedText() = default;
  FixedText(std::string_view text) { assign(text); }
  FixedText(const std::string& text) { assign(text); }
  FixedText(const char* text) { assign(text); }

  FixedText& operator=(std::string_view text) { return assign(text); }
  FixedText& operator=(const std::string& text) { return assign(text); }
  FixedText& operator=(const char* text) { return assign(text); }

  std::string_view view() const { return std::string_view(data_, size_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::size_t rfind(std::string_view text, std::size_t pos = std::string_view::npos) const {
    return view().rfind(text, pos);
  }
  // Throws std::out_of_range when pos is past the size; a count running past the end stops there.
  std::string substr(std::size_t pos, std::size_t count = std::string_view::npos) const {
    return std::string(view().substr(pos, count));
  }

  // One overload for each kind of text: a const char* converts equally well to a FixedText and to
  // a string_view, so fewer overloads would make the call ambiguous.
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const FixedText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const FixedText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const FixedText& a, const FixedText& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const FixedText& a, std::string_view b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const FixedText& a, const std::string& b) { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const FixedText& a, const char* b) { return a.view() <=> b; }
  friend std::string operator+(const FixedText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string_view a, const FixedText& b) { return std::string(a).append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const FixedText& t) { return out << t.view(); }

 private:
  FixedText& assign(std::string_view text) {
    // Checked before anything is copied, so a refused text leaves the old value whole.
    if (text.size() > N) throw std::length_error("text of " + std::to_string(text.size()) + " bytes where " +
                                                 std::to_string(N) + " fit: " + std::string(text));
    std::memmove(data_, text.data(), text.size());  // the text may be a view of this one
    // Bytes beyond the new size stay from the old value: "AB" over "WXYZ" leaves "YZ" behind, so
    // two equal texts may differ in raw memory.
    size_ = static_cast<std::uint8_t>(text.size());
    return *this;
  }

  char data_[N] = {};
  std::uint8_t size_ = 0;
};

}  // namespace orv

template <std::size_t N>
struct std::hash<orv::FixedText<N>> {
  // Equal to the hash of a string_view of the same text, in step with operator==.
  std::size_t operator()(const orv::FixedText<N>& t) const noexcept { return std::hash<std::string_view>()(t.view()); }
};
