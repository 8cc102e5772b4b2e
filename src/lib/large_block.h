#pragma once
// Room for a vector of hundreds of thousands of rows at once, the block
// asked for in large pages where the system gives them on request. Taking
// a 100 MB block in 4 KB pages is a fault a page, which cost as much as
// working out the rows that go in it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "lib/in_parts.h"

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

// Room for `count` rows with the block's pages taken at once on `parts`
// threads (in large pages with `large`, as reserveLarge asks), so that
// filling the vector after meets no page faults: on a busy machine the
// system's giving a 100 MB block its pages one fault at a time on one
// thread cost more than making the rows.
template <class T>
void reserveTaken(std::vector<T>& rows, std::size_t count, unsigned parts, bool large = false) {
  if (large)
    reserveLarge(rows, count);
  else
    rows.reserve(count);
  constexpr std::uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<std::uintptr_t>(rows.data()) + kPage - 1) & ~(kPage - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(rows.data()) + rows.capacity() * sizeof(T)) & ~(kPage - 1);
  if (to <= from || to - from < (std::uintptr_t{1} << 20)) return;
  const std::uintptr_t pages = (to - from) / kPage;
  runInParts(parts, [&](unsigned p) {
    const std::uintptr_t first = from + pages * p / parts * kPage, last = from + pages * (p + 1) / parts * kPage;
#ifdef MADV_POPULATE_WRITE
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
  });
}

// Room for `count` rows of a plain kind (trivially copyable: codes, dates
// and amounts held in place), asked for in large pages like reserveLarge
// and not filled in: the rows are written once, where they go, by whichever
// threads place them, where a vector's resize would first write every row
// on one thread.
template <class T>
class LargeBlock {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeBlock() = default;
  // `large`: the block asked for in large pages (where they cost less than
  // the faults they save: a block filled once on many threads may not).
  explicit LargeBlock(std::size_t count, bool large = true) : size_(count) {
    if (count == 0) return;
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    const std::size_t bytes = count * sizeof(T);
    const std::size_t align = bytes >= kLarge ? kLarge : alignof(std::max_align_t);
    data_ = static_cast<T*>(::operator new(bytes, std::align_val_t(align)));
    align_ = align;
    if (large && bytes >= kLarge) ::madvise(data_, bytes & ~(kLarge - 1), MADV_HUGEPAGE);
  }
  LargeBlock(LargeBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), align_(other.align_) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      align_ = other.align_;
    }
    return *this;
  }
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock() { release(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::span<T> span() { return {data_, size_}; }
  std::span<const T> span() const { return {data_, size_}; }

 private:
  void release() {
    if (data_ != nullptr) ::operator delete(data_, std::align_val_t(align_));
    data_ = nullptr;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t align_ = alignof(std::max_align_t);
};

// A block of `count` copies of `value`, written on `parts` threads (each
// thread takes the pages of its share), for a block read by record number
// that must start filled.
template <class T>
LargeBlock<T> filledBlock(std::size_t count, const T& value, unsigned parts) {
  LargeBlock<T> block(count, false);
  T* data = block.data();
  if (count < (std::size_t{1} << 16) || parts <= 1) {
    std::uninitialized_fill(data, data + count, value);
    return block;
  }
  runInParts(parts, [&](unsigned p) {
    std::uninitialized_fill(data + count * p / parts, data + count * (p + 1) / parts, value);
  });
  return block;
}

}  // namespace orv
