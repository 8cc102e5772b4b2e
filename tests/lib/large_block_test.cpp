#include "lib/large_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace orv {
namespace {

struct Slot {
  std::int64_t figure = 0;
  std::uint32_t next = 0;
  bool set = false;
};

// Every element is written exactly once, on one thread or split between
// several, whatever the count's remainder by the parts.
TEST(LargeBlock, AFilledBlockHoldsTheValueInEverySlot) {
  const Slot value{-7, 42, true};
  struct Case {
    std::size_t count;
    unsigned parts;
  };
  for (const Case c : {Case{0, 8}, Case{1, 8}, Case{65535, 8}, Case{65536, 8}, Case{200003, 8}, Case{200003, 3},
                       Case{100000, 1}}) {
    LargeBlock<Slot> block = filledBlock(c.count, value, c.parts);
    ASSERT_EQ(block.size(), c.count);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < block.size(); ++i)
      wrong += block[i].figure != -7 || block[i].next != 42 || !block[i].set;
    EXPECT_EQ(wrong, 0u) << c.count << " slots on " << c.parts << " parts";
  }
}

}  // namespace
}  // namespace orv
