// The registers on the demo company as the installation tool makes it: the
// series book's bills, their Reg.No. and the deleted one; style 2 on the
// VAT-era demo.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/posting_check.h"
#include "programs/registers/register_demo.h"
#include "programs/registers/registers.h"
#include "programs/stock/stock_year.h"
#include "programs/vat/vat_demo.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::registers {
namespace {

// The demo's documents and the series book, as `orv-admin demo` adds them.
class RegisterDemoCompany : public ::testing::Test {
 protected:
  // Runs once for the suite, in a fixed order: the company is built, the demo documents are posted
  // into it, and the register additions follow. The tests share the resulting directory, so a test
  // that changed its data would affect the others.
  static void SetUpTestSuite() {
    dir_ = new orv::testing::TempDir("orv_register_demo");
    data::buildDemo(dir_->str());
    const accounts::DemoDocuments docs = accounts::postDemoDocuments(dir_->str());
    ASSERT_EQ(docs.messages, 0) << docs.firstMessage;
    made_ = new RegisterDemo(postDemoRegisters(dir_->str()));
  }
  static void TearDownTestSuite() {
    delete made_;
    delete dir_;
  }
  // Each test opens the shared company in a session of its own, after checking that posting the
  // register bills was not refused.
  void SetUp() override {
    ASSERT_EQ(made_->refusal, "");
    accounts::openDemoCompany(session, dir_->str());
  }
  // Closes the tables before the next test opens the same directory through another session.
  void TearDown() override { session.workspace().closeAll(); }

  static orv::testing::TempDir* dir_;
  static RegisterDemo* made_;
  // Declaration order matters here: session is built from ui and x from session, and C++
  // constructs members in the order they are declared.
  ScriptedUi ui;
  Session session{ui};
  report::xmlobj x{session, report::CompanyHeading{"DEMO", "", "", ""}};
};
orv::testing::TempDir* RegisterDemoCompany::dir_ = nullptr;
RegisterDemo* RegisterDemoCompany::made_ = nullptr;

TEST_F(RegisterDemoCompany, TheSeriesBookListsItsBillsAndTheGapOfTheDeletedOne) {
  EXPECT_EQ(made_->invoices, 3);
  EXPECT_EQ(made_->deletedNumber, 2);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  // Three bills were posted and number 2 was deleted, so the highest number is still 3 and the
  // range 1 to 3 has one gap.
  EXPECT_EQ(highestBillNumber(session, made_->book), 3);
  const MissingRun gaps = printMissingBills(session, x, made_->book, kDemoSeriesBookName, 1, 3);
  EXPECT_EQ(gaps.missing, std::vector<std::int64_t>{made_->deletedNumber});

  // The month's register of all books: every bill of the register's books,
  // the series book's two among them, and NET AMOUNT their total.
  RegisterOptions o;
  o.from = g.dtbegfyr;
  // 29 days after the first day gives a period of 30 days, both ends counted.
  o.to = Date::fromStored(g.dtbegfyr).addDays(29).stored();
  o.details = false;
  Amount total;
  long bills = 0;
  engine::Table& h = accounts::companyTable(session, "twslh");
  // Counts bills and adds their net amounts straight from the headers, with the same period and
  // book set, so the register is compared with a figure it did not produce. Stored dates are year,
  // month, day, which lets text comparison stand for date order.
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    const std::string date = h.trimmed("date");
    if (date < o.from || date > o.to || !inBookSet(h.trimmed("f_mbook"), BookSet::SalesRegister)) continue;
    ++bills;
    total += Amount::ofStored(h.text("netamt"));
  }
  const RegisterRun all = printRegister(session, x, o);
  EXPECT_GE(all.bills, 30);
  EXPECT_EQ(all.bills, bills);
  EXPECT_EQ(all.total, total);
  std::set<std::string> numbers;
  // Picks the first-column cells with the series book's prefix. The number is right-aligned in
  // five places, hence four blanks before 1 and 3, and the deleted 2 must not turn up.
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value.rfind("AB/", 0) == 0) numbers.insert(c.value);
  EXPECT_EQ(numbers, (std::set<std::string>{"AB/    1", "AB/    3"}));

  // "Reg.No." keeps the bill of that order number alone.
  o.regNo = kDemoRegNo2;
  const RegisterRun one = printRegister(session, x, o);
  EXPECT_EQ(one.bills, 1);
  o.regNo.clear();
  o.bookWise = true;
  o.book = made_->book;
  o.bookName = kDemoSeriesBookName;
  // The three posted bills less the deleted one.
  EXPECT_EQ(printRegister(session, x, o).bills, 2);
}

TEST_F(RegisterDemoCompany, TheAdditionsKeepEveryFigureInAgreement) {
  // The checks below work from the directory's path, so this session lets go of its tables first.
  session.workspace().closeAll();
  const auto years = inv::installationYears(dir_->str());
  ASSERT_EQ(years.size(), 1u);
  // The stored figures of the year must still agree after the register bills and the deletion.
  EXPECT_TRUE(inv::checkYear(dir_->str(), years[0], false).mismatches.empty());
  EXPECT_TRUE(stock::yearStock(dir_->str(), years[0], "", false).differences.empty());
}

// Builds a company of its own, apart from the suite above. tmp is declared first and therefore
// destroyed last, and the tables are closed by hand at the end because no fixture does it.
TEST(RegisterVatDemo, Style2SplitsTheMonthsBillsByRate) {
  orv::testing::TempDir tmp("orv_register_vat_demo");
  const vat::VatDemo demo = vat::buildVatDemo(tmp.str());
  ASSERT_EQ(demo.messages, 0) << demo.firstMessage;
  ScriptedUi ui;
  Session session(ui);
  accounts::openDemoCompany(session, tmp.str());
  Amount net;
  long bills = 0;
  engine::Table& h = accounts::companyTable(session, "twslh");
  for (h.setOrder(""), h.goTop(); !h.eof(); h.skip()) {
    const std::string date = h.trimmed("date");
    if (h.trimmed("f_mbook") != "S01" || date < demo.from || date > demo.to) continue;
    ++bills;
    net += Amount::ofStored(h.text("netamt"));
  }
  report::xmlobj x(session, report::CompanyHeading{"DEMO", "", "", ""});
  const Style2Run run = printStyle2(session, x, {"S01", demo.from, demo.to, ""});
  EXPECT_GT(run.bills, 0);
  EXPECT_EQ(run.bills, bills);
  // The totals leave out the two leading columns, bill number and date, so index 0 is the report's
  // third column and index 11 its fourteenth, NET AMOUNT. Indexes 3, 5 and 7 are the taxes at the
  // goods rates and 8 is their sum.
  ASSERT_EQ(run.totals.size(), 12u);
  EXPECT_EQ(run.totals[11], net) << "NET AMOUNT";
  EXPECT_EQ(run.totals[8], run.totals[3] + run.totals[5] + run.totals[7]) << "TOTAL TAX";
  bool seriesShown = false;
  for (const report::Cell& c : x.workbook().cells) seriesShown = seriesShown || c.value.rfind("SV/", 0) == 0;
  EXPECT_TRUE(seriesShown) << "the VAT book's series";
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::registers
