#include "lib/code_key.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

// Two codes of one CodeKeys are equal exactly when their texts are: texts
// of digits of other widths, a NUL inside, the 15- and 16-byte edges, long
// texts sharing their first fifteen bytes.
TEST(CodeKeys, CodesAreEqualExactlyWhenTheirTextsAre) {
  CodeKeys keys;
  const std::string sixteen(16, '7');
  const std::vector<std::string> texts = {
      "",
      "1",
      "01",
      "001",
      "000001890",
      "Q01476",
      "Q0147",
      std::string("A\0B", 3),
      std::string("A\0", 2),
      "A",
      std::string(15, '7'),
      sixteen,
      sixteen + "8",
      std::string(15, '7') + "8",
      "MA3EWDE1S00123456",
      "MA3EWDE1S00123457",
  };
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = 0; j < texts.size(); ++j)
      EXPECT_EQ(keys.of(texts[i]) == keys.of(texts[j]), i == j) << i << " " << j;
  for (const std::string& t : texts) EXPECT_FALSE(keys.of(t) == CodeKeys::none()) << t;
}

TEST(CodeKeys, LongTextsFromSeveralThreadsGetOneCodeEach) {
  CodeKeys keys;
  std::vector<std::vector<CodeKey>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) got[t].push_back(keys.of("CHASSIS-NUMBER-" + std::to_string(i)));
    });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(got[t], got[0]);
  for (int i = 1; i < 2000; ++i) EXPECT_FALSE(got[0][i] == got[0][i - 1]);
}

// Against an ordered map through growth: the first value kept, later ones
// reached through operator[] and the entry emplace gives.
TEST(CodeKeyMap, AgreesWithAnOrderedMapThroughGrowth) {
  CodeKeys keys;
  CodeKeyMap<int> m;
  std::map<std::string, int> want;
  std::mt19937 random(11);
  for (int i = 0; i < 30000; ++i) {
    const unsigned n = random() % 9000;
    std::string text = i % 5 == 0 ? "LONG-SERIAL-CODE-" + std::to_string(n) : std::to_string(n);
    const auto [at, added] = m.emplace(keys.of(text));
    EXPECT_EQ(added, want.count(text) == 0) << text;
    if (added) *at = i;
    want.emplace(text, i);
    if (i % 7 == 0) {
      m[keys.of(text)] = -i;
      want[text] = -i;
    }
  }
  EXPECT_EQ(m.size(), want.size());
  for (const auto& [text, value] : want) {
    const int* got = m.find(keys.of(text));
    ASSERT_NE(got, nullptr) << text;
    EXPECT_EQ(*got, value) << text;
  }
  EXPECT_EQ(m.find(keys.of("9001")), nullptr);
  EXPECT_EQ(m.find(keys.of("LONG-SERIAL-CODE-9001")), nullptr);
  std::size_t visited = 0;
  m.forEach([&](const CodeKey&, int) { ++visited; });
  EXPECT_EQ(visited, want.size());
}

}  // namespace
}  // namespace orv
