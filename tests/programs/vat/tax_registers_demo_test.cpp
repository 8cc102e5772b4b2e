// The registers of the VAT returns on the VAT demo: the C form request list
// of the out-of-state supplier's category, and the VAT 08 registers of the
// two layouts agreeing on the month's net amount.
#include <gtest/gtest.h>

#include <string>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/vat/purchase_summaries.h"
#include "programs/vat/sales_registers.h"
#include "programs/vat/tax_type_registers.h"
#include "programs/vat/vat_demo.h"
#include "support/temp_dir.h"

namespace orv::programs::vat {
namespace {

// Builds the demo company once for the suite and opens it anew around each test. The tests sum the
// bill headers themselves and hold the registers against those sums, so no amount is written into
// the tests.
class TaxRegisterDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp = new orv::testing::TempDir("orv_vat_registers_demo");
    // The directory has to exist first, since the demo is built in its demo folder; tear-down
    // deletes the two in the reverse order.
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
  // The session is built from ui, and members are initialised in declaration order, so ui must
  // stay declared above it.
  Session session{ui};
};

orv::testing::TempDir* TaxRegisterDemo::tmp = nullptr;
VatDemo* TaxRegisterDemo::made = nullptr;

TEST_F(TaxRegisterDemo, CFormListOfTheOutOfStateSuppliersCategoryListsItsBills) {
  // The supplier outside the state and the category of its lines.
  std::string supplier, category;
  {
    engine::Table& mas = table("mas");
    // The loop runs to the end of the table, so with several accounts marked out of state the last
    // one would be taken.
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.logical("outofstat")) supplier = mas.trimmed("code");
    engine::Table& lines = table("tpurl");
    for (lines.goTop(); !lines.eof(); lines.skip())
      if (lines.trimmed("f_mas") == supplier) category = lines.trimmed("f_mstcat");
  }
  ASSERT_FALSE(supplier.empty());
  ASSERT_FALSE(category.empty());
  // Its bills of the month, read straight from the headers.
  long bills = 0;
  Amount billed;
  {
    engine::Table& h = table("tpurh");
    for (h.goTop(); !h.eof(); h.skip()) {
      const std::string book = h.trimmed("f_mbook"), date = h.trimmed("date");
      // The first two characters are compared as text: P01 and P41 pass, while PUR and PCR drop
      // out because letters sort after digits.
      if (h.trimmed("f_mas") != supplier || book.substr(0, 2) < "P0" || book.substr(0, 2) > "P4") continue;
      if (date < made->from || date > made->to) continue;
      ++bills;
      billed += Amount::ofStored(h.text("billamt"));
    }
  }
  EXPECT_EQ(bills, 4);
  // The choice is by category with the account way off, so the account is left empty.
  const CFormList l = cformList(session, {made->from, made->to, true, false, {category}, ""});
  ASSERT_EQ(l.refusal, CFormRefusal::None);
  const Grid& g = l.reg.grid;
  ASSERT_EQ(g.rowCount(), static_cast<std::size_t>(bills));
  for (std::size_t i = 0; i < g.rowCount(); ++i) {
    EXPECT_EQ(g.text(i, 0), "CST Form - C");
    EXPECT_EQ(g.text(i, 1), "Verbal");
    EXPECT_EQ(g.text(i, 7), "DELHI IMPEX");
    EXPECT_EQ(g.text(i, 6), "DELHI");
  }
  // Without this check the totals would also agree if both were zero.
  EXPECT_FALSE(billed.isZero());
  EXPECT_EQ(g.total(11).text(), billed.text());
}

TEST_F(TaxRegisterDemo, BothVat08RegistersOfAllDealersGiveTheSameNetAmount) {
  const RegisterRun one = partOneRegister(session, PartOneRegister::Later, {made->from, made->to, DealerChoice::All});
  const TaxTypeRun two = taxTypeRegister(session, TaxTypeRegister::Sales, {made->from, made->to, DealerChoice::All});
  ASSERT_FALSE(two.refused);
  // The month's sales bills of the registers' books, from the headers.
  Amount net;
  long bills = 0;
  {
    engine::Table& h = table("twslh");
    for (h.goTop(); !h.eof(); h.skip()) {
      const std::string book = h.trimmed("f_mbook").substr(0, 2), date = h.trimmed("date");
      // SL books count as well as S0 to S4, so SLI and S41 are summed but S50 and SCR are not.
      if (book != "SL" && (book < "S0" || book > "S4")) continue;
      if (date < made->from || date > made->to) continue;
      ++bills;
      net += Amount::ofStored(h.text("netamt"));
    }
  }
  // A month without bills would let the comparisons below pass on empty registers.
  ASSERT_GT(bills, 0);
  EXPECT_EQ(one.run.bills, bills);
  EXPECT_EQ(two.reg.run.bills, bills);
  // The two layouts have different columns, so the net amount is found by its heading in each
  // grid.
  const std::size_t c1 = one.grid.columnOf("NET AMOUNT"), c2 = two.reg.grid.columnOf("NET AMOUNT");
  EXPECT_EQ(one.grid.total(c1).text(), net.text());
  EXPECT_EQ(two.reg.grid.total(c2).text(), net.text());
  // The month's VAT is in the category columns.
  EXPECT_FALSE(two.reg.grid.total(two.reg.grid.columnOf("TOTAL TAX")).isZero());
}

}  // namespace
}  // namespace orv::programs::vat
