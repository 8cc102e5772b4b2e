#pragma once
// Codes (a key field's trimmed text: line and document keys, serial and
// product codes) held in sixteen bytes, for the scans that look one up for
// every row of a large table without making a string of it. A text of up
// to 15 bytes is kept whole with its length, so two such codes are equal
// exactly when their texts are; a longer text is given a number by the
// `CodeKeys` it went through (one shared by every thread of a run), so that
// codes of one `CodeKeys` are equal exactly when their texts are.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orv {

struct CodeKey {
  std::uint64_t lo = 0, hi = 0;
  bool operator==(const CodeKey&) const = default;
};

// A mix of both words, spread over all bits (slots take the low bits, a
// caller splitting codes among threads may take the high ones).
inline std::uint64_t codeHash(const CodeKey& k) {
  std::uint64_t h = k.lo * 0x9E3779B97F4A7C15ull ^ (k.hi + 0x632BE59BD9B4E019ull);
  h ^= h >> 32;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
  return h;
}

class CodeKeys {
 public:
  static constexpr std::size_t kShort = 15;

  // The code of `text` (safe to call from several threads at once).
  CodeKey of(std::string_view text) {
    if (text.size() <= kShort) return shortKey(text);
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = ids_.find(text);
    if (it == ids_.end()) {
      texts_.emplace_back(text);
      it = ids_.emplace(std::string_view(texts_.back()), texts_.size() - 1).first;
    }
    return marked(it->second, kLong);
  }

  // A code no text has: the mark of an empty slot, or of "none".
  static CodeKey none() { return marked(0, kNone); }

 private:
  static constexpr unsigned char kLong = 0xFF, kNone = 0xFE;
  static CodeKey shortKey(std::string_view text) {
    unsigned char b[16] = {};
    std::memcpy(b, text.data(), text.size());
    b[15] = static_cast<unsigned char>(text.size());
    CodeKey k;
    std::memcpy(&k.lo, b, 8);
    std::memcpy(&k.hi, b + 8, 8);
    return k;
  }
  static CodeKey marked(std::uint64_t id, unsigned char mark) {
    unsigned char b[16] = {};
    std::memcpy(b, &id, 8);
    b[15] = mark;
    CodeKey k;
    std::memcpy(&k.lo, b, 8);
    std::memcpy(&k.hi, b + 8, 8);
    return k;
  }

  std::mutex mutex_;
  std::deque<std::string> texts_;  // the long texts, by number
  std::unordered_map<std::string_view, std::uint64_t> ids_;
};

// A map from codes to values in one flat array probed in line: a lookup
// touches one or two cache lines. Values stay where they are until the
// next insertion.
template <class V>
class CodeKeyMap {
 public:
  CodeKeyMap() { rehash(16); }

  std::size_t size() const { return size_; }

  // Room for `n` entries without growing.
  void reserve(std::size_t n) {
    std::size_t want = 16;
    while (want * 3 < n * 4) want *= 2;
    if (want > slots_.size()) rehash(want);
  }

  const V* find(const CodeKey& key) const {
    for (std::size_t i = codeHash(key) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == key) return &s.value;
      if (s.key == empty_) return nullptr;
    }
  }
  V* find(const CodeKey& key) { return const_cast<V*>(std::as_const(*this).find(key)); }

  // Asks for the cache line where a lookup of `key` starts.
  void prefetch(const CodeKey& key) const { __builtin_prefetch(&slots_[codeHash(key) & mask_]); }

  // The entry of `key` (added as V{} when absent) and whether it was added.
  // `key` must not be CodeKeys::none().
  std::pair<V*, bool> emplace(const CodeKey& key) {
    if ((size_ + 1) * 4 > slots_.size() * 3) rehash(slots_.size() * 2);
    for (std::size_t i = codeHash(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == key) return {&s.value, false};
      if (s.key == empty_) {
        s.key = key;
        ++size_;
        return {&s.value, true};
      }
    }
  }
  V& operator[](const CodeKey& key) { return *emplace(key).first; }

  // Every entry, in no particular order: f(key, value).
  template <class F>
  void forEach(F&& f) const {
    for (const Slot& s : slots_)
      if (!(s.key == empty_)) f(s.key, s.value);
  }

 private:
  struct Slot {
    CodeKey key;
    V value{};
  };
  void rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{empty_, V{}});
    mask_ = capacity - 1;
    size_ = 0;
    for (Slot& s : old)
      if (!(s.key == empty_)) *emplace(s.key).first = std::move(s.value);
  }

  CodeKey empty_ = CodeKeys::none();
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orv
