#include "lib/word_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace orv {
namespace {

// Against an ordered map over many keys, through growth: the word 0, words
// that differ in one high bit, the first value kept on a second insertion.
TEST(WordMap, AgreesWithAnOrderedMapThroughGrowth) {
  WordMap<std::uint32_t> m;
  std::map<std::uint64_t, std::uint32_t> want;
  std::mt19937_64 random(7);
  auto add = [&](std::uint64_t key, std::uint32_t value) {
    const auto [at, added] = m.emplace(key, value);
    const auto [w, wantAdded] = want.emplace(key, value);
    EXPECT_EQ(added, wantAdded) << key;
    EXPECT_EQ(*at, w->second) << key;
  };
  add(0, 1);
  add(std::uint64_t{1} << 63, 2);
  add(0, 3);  // kept: 1
  for (std::uint32_t i = 0; i < 20000; ++i) add(i % 3 == 0 ? random() : random() % 5000, i);
  EXPECT_EQ(m.size(), want.size());
  for (const auto& [key, value] : want) {
    const std::uint32_t* got = m.find(key);
    ASSERT_NE(got, nullptr) << key;
    EXPECT_EQ(*got, value) << key;
  }
  EXPECT_EQ(*m.find(0), 1u);
  for (std::uint64_t key = 5000; key < 5100; ++key)
    if (!want.count(key)) { EXPECT_EQ(m.find(key), nullptr) << key; }
  std::size_t visited = 0;
  m.forEach([&](std::uint64_t key, std::uint32_t value) {
    ++visited;
    EXPECT_EQ(want.at(key), value);
  });
  EXPECT_EQ(visited, want.size());
}

TEST(WordMap, EmptyFindsNothingAndIndexingAddsADefault) {
  WordMap<long> m;
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.find(0), nullptr);
  EXPECT_EQ(m.find(42), nullptr);
  m[42] += 5;
  m[42] += 5;
  m.reserve(1000);  // growing keeps the entries
  EXPECT_EQ(m.size(), 1u);
  ASSERT_NE(m.find(42), nullptr);
  EXPECT_EQ(*m.find(42), 10);
  EXPECT_EQ(m.find(0), nullptr);
}

}  // namespace
}  // namespace orv
