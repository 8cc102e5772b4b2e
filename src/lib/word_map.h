#pragma once
// A map from 64-bit words (codes packed into a number) to values, for the
// scans that look a code up for every row of a large table: one flat array
// probed in line, so a lookup touches one cache line where a node map
// touches three. Values stay where they are until the next insertion.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orv {

template <class V>
class WordMap {
 public:
  WordMap() { rehash(16); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Room for `n` entries without growing.
  void reserve(std::size_t n) {
    std::size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want > slots_.size()) rehash(want);
  }

  // The value of `key`, or nullptr.
  const V* find(std::uint64_t key) const {
    for (std::size_t i = mix(key) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  V* find(std::uint64_t key) { return const_cast<V*>(std::as_const(*this).find(key)); }

  // Asks for the cache line where a lookup of `key` starts, for a scan that
  // knows its next keys a few rows ahead.
  void prefetch(std::uint64_t key) const { __builtin_prefetch(&slots_[mix(key) & mask_]); }

  // Adds `key` with `value` unless it is there already; the entry and
  // whether it was added.
  std::pair<V*, bool> emplace(std::uint64_t key, V value) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
    for (std::size_t i = mix(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) {
        s.used = true;
        s.key = key;
        s.value = std::move(value);
        ++size_;
        return {&s.value, true};
      }
      if (s.key == key) return {&s.value, false};
    }
  }

  // The value of `key`, added as V{} when absent.
  V& operator[](std::uint64_t key) { return *emplace(key, V{}).first; }

  // Every entry, in no particular order: f(key, value).
  template <class F>
  void forEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.used) f(s.key, s.value);
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    bool used = false;
    V value{};
  };
  static std::size_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
  }
  void rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    size_ = 0;
    for (Slot& s : old)
      if (s.used) emplace(s.key, std::move(s.value));
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orv
