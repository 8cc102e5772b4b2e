// The dealer-wise annexures on the VAT demo agree with the per-category
// summaries of the same choices: every buyer once, the typed cash buyers
// apart, the out-of-state purchases with their CST bill included.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/vat/annexures.h"
#include "programs/vat/vat_demo.h"
#include "support/temp_dir.h"

namespace orv::programs::vat {
namespace {

class VatAnnexureDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp = new orv::testing::TempDir("orv_vat_annex_demo");
    made = new VatDemo(buildVatDemo((tmp->dir / "demo").string()));
  }
  static void TearDownTestSuite() {
    delete made;
    delete tmp;
  }
  void SetUp() override { accounts::openDemoCompany(session, (tmp->dir / "demo").string()); }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return accounts::companyTable(session, alias); }

  static orv::testing::TempDir* tmp;
  static VatDemo* made;
  ScriptedUi ui;
  Session session{ui};
};

orv::testing::TempDir* VatAnnexureDemo::tmp = nullptr;
VatDemo* VatAnnexureDemo::made = nullptr;

TEST_F(VatAnnexureDemo, TheDemoHoldsWhatTheAnnexuresRead) {
  EXPECT_EQ(made->messages, 0) << made->firstMessage;
  EXPECT_EQ(made->refusedLines, 0);
  EXPECT_TRUE(data::companyGlobals(session).VATONLBR);
  EXPECT_EQ(purchaseBooks(session, GoodsKind::Capital), std::vector<std::string>{"P02"});
  long dealers = 0, outOfStateWithCst = 0, capital = 0, typedCash = 0;
  for (const auto& [code, p] : dealerParties(session)) dealers += p.vatdealer ? 1 : 0;
  EXPECT_EQ(dealers, 3);
  engine::Table& h = table("tpurh");
  for (h.goTop(); !h.eof(); h.skip()) {
    if (h.logical("outofst") && !Amount::ofStored(h.text("cstamt")).isZero()) ++outOfStateWithCst;
    if (h.trimmed("f_mbook") == "P02") ++capital;
    if (h.trimmed("f_mas") == "V30002" && !h.trimmed("name").empty()) ++typedCash;
  }
  EXPECT_EQ(outOfStateWithCst, 1);
  // Each VAT category has the short name the registers' TAX RATE column shows.
  engine::Table& stc = table("stc");
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("name").rfind("VAT", 0) == 0) { EXPECT_FALSE(stc.trimmed("shrtname").empty()) << stc.trimmed("code"); }
  EXPECT_EQ(capital, 1);
  EXPECT_EQ(typedCash, 1);
  engine::Table& g = table("grp");
  long schedules = 0;
  for (g.goTop(); !g.eof(); g.skip()) schedules += g.trimmed("schno").empty() ? 0 : 1;
  EXPECT_EQ(schedules, 2);
}

TEST_F(VatAnnexureDemo, Vat08aListsEachBuyerOnceAndAgreesWithTheSummary) {
  const DealerAnnexure a = vat08a(session, {made->from, made->to, DealerChoice::All});
  std::set<std::string> names;
  for (const DealerRow& r : a.rows) EXPECT_TRUE(names.insert(r.key.name).second) << r.key.name;
  auto named = [&](const std::string& name) {
    for (const DealerRow& r : a.rows)
      if (engine::trim(r.key.name) == name) return &r;
    return static_cast<const DealerRow*>(nullptr);
  };
  // The typed cash buyers apart from the cash account and from each other;
  // the one with a TIN over its two bills.
  ASSERT_NE(named("RAHUL MOBILES"), nullptr);
  EXPECT_EQ(engine::trim(named("RAHUL MOBILES")->key.tin), "27550000055");
  ASSERT_NE(named("SUNITA JOSHI"), nullptr);
  EXPECT_EQ(named("CASH SALES A/C"), nullptr);
  EXPECT_NE(named("OM SAI STORES"), nullptr);
  EXPECT_EQ(a.notes.zeroValueBills, 0);

  const CategorySummary s = vat08Summary(session, {made->from, made->to, DealerChoice::All});
  // VAT 08 A counts no taxable category at 0 %; the summary lists it.
  Amount atZero;
  for (const TaxCategory& c : taxCategories(session))
    if (c.kind() == 'T' && c.rate == 0)
      for (const CategoryLine& l : s.lines)
        if (l.name == c.name) atZero += l.value;
  EXPECT_FALSE(atZero.isZero());
  EXPECT_EQ(a.value, s.value - atZero);
  EXPECT_EQ(a.vat, s.vat);
  // The dealer choices part the buyers between them.
  const DealerAnnexure dealers = vat08a(session, {made->from, made->to, DealerChoice::VatDealers});
  const DealerAnnexure others = vat08a(session, {made->from, made->to, DealerChoice::OtherThanVatDealers});
  EXPECT_EQ(dealers.value + others.value, a.value);
  EXPECT_EQ(dealers.rows.size() + others.rows.size(), a.rows.size());
}

TEST_F(VatAnnexureDemo, Vat07aAllPurchasesAgreeWithTheSummaryOutOfStateIncluded) {
  for (GoodsKind goods : {GoodsKind::OtherThanCapital, GoodsKind::Capital}) {
    Vat07aChoice c{made->from, made->to, goods, PurchaseType::All};
    const DealerAnnexure a = vat07a(session, c);
    const CategorySummary s = vat07Summary(session, {made->from, made->to, goods});
    EXPECT_FALSE(a.rows.empty());
    EXPECT_EQ(a.value, s.value) << static_cast<int>(goods);
    EXPECT_EQ(a.vat, s.vat) << static_cast<int>(goods);
  }
  // The out-of-state supplier's bills are in "Out Of State Purchase", the
  // within-state and out-of-state lists together make "All Purchase".
  Vat07aChoice c{made->from, made->to};
  c.type = PurchaseType::OutOfState;
  const DealerAnnexure out = vat07a(session, c);
  ASSERT_EQ(out.rows.size(), 1u);
  EXPECT_EQ(engine::trim(out.rows.front().key.name.substr(0, 28)), "DELHI IMPEX");
  c.type = PurchaseType::WithinState;
  const DealerAnnexure within = vat07a(session, c);
  c.type = PurchaseType::All;
  EXPECT_EQ(within.value + out.value, vat07a(session, c).value);
}

// A tax category taken out of the master after its bills were saved: its
// summary rows are still part of their bills' value, so no bill's add/less
// grows by them. Bill VB/8 is 5,760.00 at 12.5 % and 19,840.00 at 14 %
// with 3,497.60 of VAT, for 29,098.00; VB/1 ends with a 14 % row too.
TEST_F(VatAnnexureDemo, Vat07SummaryCountsARowOfACategoryGoneFromTheMasterInItsBillsValue) {
  engine::Table& stc = table("stc");
  struct Case {
    const char* name;
    const char* removed;  // the category taken out of the master, blank for none
    const char* vat125;   // the 12.5 % line's add/less
    std::string total;    // the summary's add/less
  };
  const std::string whole = vat07Summary(session, {made->from, made->to}).addLess.text();
  const Case cases[] = {
      {"every category in the master: VB/8's 0.40 of rounding", "", "0.40", whole},
      {"14 % gone from the master: the same add/less", "T17", "0.40", whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.removed)
      for (stc.goTop(); !stc.eof(); stc.skip())
        if (stc.trimmed("code") == c.removed) stc.deleteRecord();
    const CategorySummary s = vat07Summary(session, {made->from, made->to});
    std::string vat125;
    for (const CategoryLine& l : s.lines)
      if (l.name == "VAT 12.5%") vat125 = l.addLess.text();
    EXPECT_EQ(vat125, c.vat125);
    EXPECT_EQ(s.addLess.text(), c.total);
  }
  // The master as the demo left it, for the suite's other tests.
  stc.setShowDeleted(true);
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("code") == "T17") stc.recall();
  stc.setShowDeleted(false);
}

}  // namespace
}  // namespace orv::programs::vat
