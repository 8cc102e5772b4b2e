#pragma once
// The codes of the last rows a scan looked ahead to, kept until the scan
// asks for what they lead to: a code's map slot is asked for as its row is
// seen ahead, and a few rows later (the slot in the cache by then) the
// value the slot names. Codes longer than 24 characters are cut (a hint
// only: a cut code finds nothing, or another code's entry).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace orv {

template <unsigned Kept>
class AheadCodes {
 public:
  // Keeps `code`; gives the code kept `Kept` calls before, once there is one
  // (valid until the next call).
  std::optional<std::string_view> push(std::string_view code) {
    const unsigned at = next_++ % Kept;
    std::optional<std::string_view> due;
    if (next_ > Kept) {
      out_ = codes_[at];
      due = std::string_view(out_.data(), sizes_[at]);
    }
    sizes_[at] = static_cast<std::uint8_t>(std::min<std::size_t>(code.size(), kWidth));
    std::memcpy(codes_[at].data(), code.data(), sizes_[at]);
    return due;
  }

 private:
  static constexpr std::size_t kWidth = 24;
  std::array<std::array<char, kWidth>, Kept> codes_{};
  std::array<std::uint8_t, Kept> sizes_{};
  std::array<char, kWidth> out_{};
  unsigned next_ = 0;
};

}  // namespace orv
