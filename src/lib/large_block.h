#pragma once
// Room for a vector of hundreds of thousands of rows at once, the block
// asked for in large pages where the system gives them on request. Taking
// a 100 MB block in 4 KB pages is a fault a page, which cost as much as
// working out the rows that go in it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>

namespace orv {

template <class T>
void reserveLarge(std::vector<T>& rows, std::size_t count) {
  rows.reserve(count);
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(rows.data());
  const std::uintptr_t to = from + rows.capacity() * sizeof(T);
  const std::uintptr_t first = (from + kLarge - 1) & ~(kLarge - 1), last = to & ~(kLarge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace orv
