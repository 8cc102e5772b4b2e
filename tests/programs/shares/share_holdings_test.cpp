// The holding of each share follows its lines one change at a time, and
// the holdings check finds a holding that does not.
#include "programs/shares/share_holdings.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/table.h"
#include "engine/unit.h"
#include "programs/shares/share_sign.h"
#include "share_fixture.h"

namespace orv::programs::shares::testing {
namespace {

using engine::Value;

// Fixture of two shares whose stored qty agrees with their stpl lines: 500 on one line for 000001,
// and 0 with no line for 000002. saveLine and deleteLine stand in for the line screen: they open a
// unit, let moveHolding adjust shrmas, write the stpl row and commit. The tests then read the
// holdings back and ask holdingMismatches whether the two tables still agree.
class ShareHoldings : public ShareCompany {
 public:
  void SetUp() override {
    ShareCompany::SetUp();
    add("shrmas", {{"code", Value("000001")}, {"name", Value("TATA STEEL")}, {"qty", Value(500)}});
    add("shrmas", {{"code", Value("000002")}, {"name", Value("INFOSYS")}, {"qty", Value(0)}});
    // Backs the 500 stored above. Without this line the check would name 000001 before a test had
    // changed anything.
    add("stpl", {{"unq", Value("000001")},
                 {"eunq", Value("0000000001")},
                 {"f_smas", Value("000001")},
                 {"qty", Value(500)},
                 {"trantype", Value(1)}});
  }
  // The code must be one that SetUp stored, because front() on an empty result is undefined.
  std::int64_t holding(const char* code) {
    return static_cast<std::int64_t>(rowsWith("shrmas", "code", code).front().number("qty"));
  }
  // The line screen's save: the holding moves, then the line is written,
  // in one unit.
  void saveLine(bool adding, const std::string& eunq, const std::string& oldShare, const std::string& share,
                std::int64_t qty) {
    engine::Table& lines = table("stpl");
    engine::Unit unit(lines);
    // Must run before the stpl row is rewritten. An edit passes only the new quantity, so the old
    // one comes from the stored line found by its eunq: 600 - 100 + 80 = 580. With the line
    // written first, 80 would come off and go back on, leaving 600.
    moveHolding(session, {adding, eunq, oldShare, share, qty, false});
    if (adding) {
      lines.appendRecord({{"unq", Value("000002")},
                          {"eunq", Value(eunq)},
                          {"f_smas", Value(share)},
                          {"qty", Value(static_cast<double>(qty))}});
    } else {
      // Walks the whole table for the eunq; a key that is not there leaves the lines as they are.
      for (lines.goTop(); !lines.eof(); lines.skip())
        if (lines.trimmed("eunq") == eunq)
          lines.replace({{"f_smas", Value(share)}, {"qty", Value(static_cast<double>(qty))}});
    }
    lines.flush();
    unit.commit();
  }
  void deleteLine(const std::string& eunq, const std::string& share) {
    engine::Table& lines = table("stpl");
    engine::Unit unit(lines);
    // An empty new share, quantity 0 and the last flag set make this a pure removal. It too comes
    // before the row is deleted, since the quantity to take off is read from that row.
    moveHolding(session, {false, eunq, share, "", 0, true});
    for (lines.goTop(); !lines.eof(); lines.skip())
      if (lines.trimmed("eunq") == eunq) lines.deleteRecord();
    lines.flush();
    unit.commit();
  }
};

struct HoldingStep {
  const char* name;
  std::function<void(ShareHoldings&)> act;
  std::int64_t tata, infosys;
};
[[maybe_unused]] void PrintTo(const HoldingStep& s, std::ostream* os) { *os << s.name; }

// The steps share one company and build on each other, so their order matters: 500 + 100 = 600,
// then 600 - 100 + 80 = 580, then 80 leaves for the other share (500 and 80), then the delete
// brings that one back to 0.
TEST_F(ShareHoldings, EachChangeOfALineMovesItsQuantity) {
  const ShareSign in = ShareSign::of(ShareMove::In);
  const HoldingStep steps[] = {
      {"new purchase of 100", [&](ShareHoldings& t) { t.saveLine(true, "0000000002", "", "000001", in.quantity(100)); },
       600, 0},
      {"edited to 80", [&](ShareHoldings& t) { t.saveLine(false, "0000000002", "000001", "000001", 80); }, 580, 0},
      {"moved to another share", [&](ShareHoldings& t) { t.saveLine(false, "0000000002", "000001", "000002", 80); },
       500, 80},
      {"deleted", [&](ShareHoldings& t) { t.deleteLine("0000000002", "000002"); }, 500, 0},
  };
  for (const HoldingStep& s : steps) {
    s.act(*this);
    EXPECT_EQ(holding("000001"), s.tata) << s.name;
    EXPECT_EQ(holding("000002"), s.infosys) << s.name;
    // Catches a step that reaches the expected holding but leaves the stpl row out of step with
    // it.
    EXPECT_TRUE(holdingMismatches(session).empty()) << s.name;
  }
}

TEST_F(ShareHoldings, ASaleTakesSharesOutAndAMissingLineTakesNothingOff) {
  const ShareSign out = ShareSign::of(ShareMove::Out);
  // quantity(120) of the outward sign is -120, so adding it gives 500 - 120 = 380.
  saveLine(true, "0000000003", "", "000001", out.quantity(120));
  EXPECT_EQ(holding("000001"), 380);
  // A line key that is not stored: nothing to take off, the new quantity added.
  moveHolding(session, {false, "0000009999", "000001", "000001", 5, false});
  EXPECT_EQ(holding("000001"), 385);
}

TEST_F(ShareHoldings, TheCheckNamesAShareWhoseHoldingDiffersFromItsLines) {
  EXPECT_TRUE(holdingMismatches(session).empty());
  engine::Table& shares = table("shrmas");
  shares.goTop();
  // Written straight to the master, past moveHolding, so that the stored 510 no longer matches the
  // 500 on the line.
  shares.replace("qty", Value(510));
  shares.flush();
  // A line of a share the master does not have.
  add("stpl", {{"unq", Value("000003")},
               {"eunq", Value("0000000004")},
               {"f_smas", Value("000077")},
               {"qty", Value(-3)},
               {"trantype", Value(2)}});
  const std::vector<HoldingMismatch> found = holdingMismatches(session);
  // Two findings of different kinds: a holding that differs from its lines, and a share found from
  // its lines alone because shrmas has no row for it.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].code, "000001");
  EXPECT_EQ(found[0].name, "TATA STEEL");
  EXPECT_EQ(found[0].stored, 510);
  EXPECT_EQ(found[0].lines, 500);
  EXPECT_EQ(found[1].code, "000077");
  EXPECT_EQ(found[1].lines, -3);
}

struct SignCase {
  const char* name;
  int trantype;
  std::int64_t shares;
  const char* rate;
  const char* perShare;
  std::int64_t qty;
  const char* brokerage;  // stored per share
  const char* amount;
  const char* billBrokerage;
};
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class ShareSigns : public ::testing::TestWithParam<SignCase> {};

TEST_P(ShareSigns, QuantityAmountAndBrokerageTakeTheLinesSign) {
  const SignCase& c = GetParam();
  const std::optional<ShareSign> sign = ShareSign::ofTrantype(c.trantype);
  ASSERT_TRUE(sign);
  // The parse results are dereferenced unchecked, so the strings in the table of cases must be
  // valid decimals.
  const Decimal rate = *Decimal::parse(c.rate), perShare = *Decimal::parse(c.perShare);
  EXPECT_EQ(sign->quantity(c.shares), c.qty);
  EXPECT_EQ(sign->brokerage(perShare), *Decimal::parse(c.brokerage));
  EXPECT_EQ(sign->amount(c.shares, rate, perShare).text(), c.amount);
  EXPECT_EQ(sign->billBrokerage(c.shares, perShare), *Decimal::parse(c.billBrokerage));
  EXPECT_FALSE(sign->billBrokerage(c.shares, perShare).negative()) << "never negative";
}

// Brokerage raises the cost of a purchase and lowers the proceeds of a sale: 100 x 245.50 =
// 24550.00, plus 12.50 is 24562.50 bought, less 12.50 is 24537.50 sold, stored negative. Typed
// signs are dropped first: 30 x 10.00 - 30 x 0.333 = 290.01, then negated. The half paisa of
// 10.005 goes to 10.01 before the sale's sign applies, giving -10.01.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShareSigns,
    ::testing::Values(SignCase{"PurchaseAddsShares", 1, 100, "245.50", "0.125", 100, "0.125", "24562.50", "12.5"},
                      SignCase{"SaleTakesSharesOut", 2, 100, "245.50", "0.125", -100, "-0.125", "-24537.50", "12.5"},
                      SignCase{"ATypedSignIsIgnored", 2, -30, "-10.00", "-0.333", -30, "-0.333", "-290.01", "9.99"},
                      SignCase{"HalfAPaisaRoundsAwayFromZero", 2, 1, "10.005", "0", -1, "0", "-10.01", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Other types give an empty optional, so a caller has to test the result before using it.
TEST(ShareSigns, OnlyTheTwoTransactionTypesHaveASign) {
  EXPECT_FALSE(ShareSign::ofTrantype(0));
  EXPECT_FALSE(ShareSign::ofTrantype(3));
  EXPECT_EQ(ShareSign::ofTrantype(1)->factor(), 1);
  EXPECT_EQ(ShareSign::ofTrantype(2)->factor(), -1);
}

}  // namespace
}  // namespace orv::programs::shares::testing
