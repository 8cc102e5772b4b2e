// The utilities on the demo company: its documents are sound, so the error
// list finds nothing and the cess update changes nothing, while its two
// invoices with cess carry the cess of their lines; an order number saved
// through the challan grid is the challan's.
#include <gtest/gtest.h>

#include <sstream>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/demo_year.h"
#include "programs/util/cess_update.h"
#include "programs/util/dp_rate_update.h"
#include "programs/util/error_lists.h"
#include "support/temp_dir.h"

namespace orv::programs::util {
namespace {

class CessUpdateDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp = new orv::testing::TempDir("orv_utility_demo");
    std::ostringstream steps;
    refusal = new std::string(buildDemoYear((tmp->dir / "demo").string(), {}, steps));
  }
  static void TearDownTestSuite() {
    delete tmp;
    delete refusal;
  }
  void SetUp() override {
    ASSERT_TRUE(refusal->empty()) << *refusal;
    accounts::openDemoCompany(session, (tmp->dir / "demo").string());
  }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return *session.workspace().byAlias(alias); }

  static orv::testing::TempDir* tmp;
  static std::string* refusal;
  ScriptedUi ui;
  Session session{ui};
};
orv::testing::TempDir* CessUpdateDemo::tmp = nullptr;
std::string* CessUpdateDemo::refusal = nullptr;

TEST_F(CessUpdateDemo, TheErrorListFindsNothingAndTheCessUpdateChangesNothing) {
  EXPECT_TRUE(purchaseBillErrors(session).empty());
  // The demo's invoices with cess: summary rows whose cess is their lines'.
  Amount summaryCess;
  int rows = 0;
  engine::Table& s = table("twslh2");
  for (s.goTop(); !s.eof(); s.skip())
    if (!Amount::ofStored(s.text("cessamt")).isZero()) {
      summaryCess += Amount::ofStored(s.text("cessamt"));
      ++rows;
    }
  Amount lineCess;
  engine::Table& l = table("twsll");
  for (l.goTop(); !l.eof(); l.skip()) lineCess += Amount::ofStored(l.text("scstamt"));
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(summaryCess.isZero());
  EXPECT_EQ(summaryCess, lineCess);

  const CessUpdateResult r = cessUpdate(session);
  EXPECT_EQ(r.rowsChanged, 0);
  EXPECT_TRUE(r.withoutSummary.empty());
  EXPECT_EQ(cessUpdateReport(r), "Process Over\nNo cess changed.");
}

TEST_F(CessUpdateDemo, AnOrderNumberSavedInTheGridIsTheChallans) {
  const std::vector<DealerPriceRow> rows = dealerPriceRows(session);
  ASSERT_FALSE(rows.empty()) << "the demo has challans";
  const DealerPriceSave s = saveDealerPrices(session, {{rows[0], std::nullopt, std::string("4321"), std::nullopt}});
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.challansWritten, 1);
  for (const DealerPriceRow& r : dealerPriceRows(session))
    if (r.unq == rows[0].unq) {
      EXPECT_EQ(r.pono, "4321");
    }
}

}  // namespace
}  // namespace orv::programs::util
