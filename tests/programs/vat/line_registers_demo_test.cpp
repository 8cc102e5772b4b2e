// The line-level registers on the VAT demo: they agree with the bill-wise
// reports and with the documents' own lines.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/vat/bill_reports.h"
#include "programs/vat/line_registers.h"
#include "programs/vat/vat_demo.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::vat {
namespace {

class LineRegistersDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp = new orv::testing::TempDir("orv_vat_lines_demo");
    made = new VatDemo(buildVatDemo((tmp->dir / "demo").string()));
  }
  static void TearDownTestSuite() {
    delete made;
    delete tmp;
  }
  void SetUp() override { accounts::openDemoCompany(session, (tmp->dir / "demo").string()); }
  void TearDown() override { session.workspace().closeAll(); }

  // The last row's cell of column `column` (1-based): the total line.
  static std::string totalOf(const report::xmlobj& x, long column) {
    long lastRow = 0;
    std::string value;
    for (const report::Cell& c : x.workbook().cells)
      if (c.row >= lastRow && c.column == column) {
        lastRow = c.row;
        value = c.value;
      }
    return value;
  }
  static long columnOf(const std::vector<std::string>& headings, const std::string& heading) {
    for (std::size_t i = 0; i < headings.size(); ++i)
      if (headings[i] == heading) return static_cast<long>(i + 1);
    return 0;
  }

  static orv::testing::TempDir* tmp;
  static VatDemo* made;
  ScriptedUi ui;
  Session session{ui};
};

orv::testing::TempDir* LineRegistersDemoTest::tmp = nullptr;
VatDemo* LineRegistersDemoTest::made = nullptr;

// The demo sells within the state only: the sales register's NETAMT total
// is VAT 08 Part I's NET AMOUNT, and its rows are the bills' lines.
TEST_F(LineRegistersDemoTest, SalesRegisterAgreesWithVat08AndTheLines) {
  report::xmlobj x(session, data::companyGlobals(session));
  printBillReport(session, x, BillReport::Vat08, made->from, made->to);
  const Layout l08 = billLayout(BillReport::Vat08, taxCategories(session));
  long net08 = 0;
  for (std::size_t i = 0; i < l08.columns.size(); ++i)
    if (l08.columns[i].heading == "NET AMOUNT") net08 = static_cast<long>(i + 1);
  const std::string vat08Net = totalOf(x, net08);
  ASSERT_FALSE(vat08Net.empty());

  long lines = 0;
  Amount lineAmounts;
  engine::Table& l = accounts::companyTable(session, "twsll");
  for (l.goTop(); !l.eof(); l.skip())
    if (l.trimmed("f_mbook") == "S01") {
      ++lines;
      lineAmounts += Amount::ofStored(l.text("amt"));
    }
  const LineRun run = printAccountRegister(session, x, RegisterMode::SAL, made->from, made->to);
  const std::vector<std::string> headings = registerHeadings(Side::Sales);
  EXPECT_EQ(run.documents, made->sales);
  EXPECT_EQ(run.rows, lines);
  EXPECT_EQ(run.leftOut, 0);
  EXPECT_EQ(totalOf(x, columnOf(headings, "NETAMT")), vat08Net);
  // Every line's amount is on its row: their sum is the lines' own.
  Amount listed;
  long first = 0;
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value == "1") {  // the number row under the headings
      first = c.row + 1;
      break;
    }
  ASSERT_GT(first, 0);
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 9 && c.row >= first && c.row < first + run.rows) listed += *Amount::parse(c.value);
  EXPECT_EQ(listed, lineAmounts);
}

// The purchase register leaves out the out-of-state supplier's bills and
// every bill marked out of state: its NETAMT total is that of the other
// purchase bills.
TEST_F(LineRegistersDemoTest, PurchaseRegisterTakesTheWithinStateBills) {
  std::set<std::string> outside;
  engine::Table& mas = accounts::companyTable(session, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (mas.logical("outofstat")) outside.insert(mas.trimmed("code"));
  ASSERT_FALSE(outside.empty());
  Amount net;
  long bills = 0;
  engine::Table& h = accounts::companyTable(session, "tpurh");
  for (h.goTop(); !h.eof(); h.skip()) {
    const std::string book = h.trimmed("f_mbook");
    const bool purchaseBook = book.size() == 3 && book[0] == 'P' && (book[1] == 'U' || (book[1] >= '0' && book[1] <= '3'));
    if (purchaseBook && !h.logical("outofst") && outside.count(h.trimmed("f_mas")) == 0) {
      ++bills;
      net += Amount::ofStored(h.text("netamt"));
    }
  }
  ASSERT_GT(bills, 0);
  report::xmlobj x(session, data::companyGlobals(session));
  const LineRun run = printAccountRegister(session, x, RegisterMode::PUR, made->from, made->to);
  EXPECT_EQ(run.documents, bills);
  EXPECT_LT(run.documents, made->purchases);
  EXPECT_EQ(totalOf(x, columnOf(registerHeadings(Side::Purchases), "NETAMT")),
            Decimal(net.paise(), 2).text() + "00");
}


// The demo's notes: the return's line beside the sold bill in VAT 12, the
// return in the sales return register, and every note register's total
// its notes' net.
TEST_F(LineRegistersDemoTest, NotesReachVat12AndTheNoteRegisters) {
  EXPECT_EQ(made->notes.refusal, "");
  EXPECT_EQ(made->notes.party, 2);
  EXPECT_EQ(made->notes.supplier, 2);
  EXPECT_EQ(made->messages, 0) << made->firstMessage;
  struct Net {
    Amount all, credit, debit;
  } party, supplier;
  std::string returnBn, returnDate;
  for (const char* alias : {"twslh", "tpurh"}) {
    engine::Table& h = accounts::companyTable(session, alias);
    for (h.goTop(); !h.eof(); h.skip()) {
      const std::string book = h.trimmed("f_mbook");
      if (book != "SCR" && book != "PCR") continue;
      Net& n = book == "SCR" ? party : supplier;
      const Amount net = Amount::ofStored(h.text("netamt"));
      const int kind = static_cast<int>(h.number("crdtype"));
      n.all += net;
      (kind == 5 ? n.debit : n.credit) += net;
      if (book == "SCR" && kind == 1) {
        returnBn = engine::trimmed(h.text("bn"));
        returnDate = h.trimmed("date");
      }
    }
  }
  ASSERT_FALSE(party.all.isZero());
  ASSERT_FALSE(supplier.debit.isZero());
  report::xmlobj x(session, data::companyGlobals(session));
  auto text = [](const Amount& a) { return a.isZero() ? std::string() : Decimal(a.paise(), 2).text() + "00"; };
  struct Case {
    NoteRegister reg;
    NoteChoice choice;
    long column;
    Amount net;
  } cases[] = {
      {NoteRegister::Detailed, NoteChoice::All, 19, party.all},
      {NoteRegister::Short, NoteChoice::Credit, 9, party.credit},
      {NoteRegister::Short, NoteChoice::Debit, 9, party.debit},
      {NoteRegister::Supplier, NoteChoice::All, 9, supplier.all},
      {NoteRegister::Supplier, NoteChoice::Debit, 9, supplier.debit},
  };
  for (const Case& c : cases) {
    printNoteRegister(session, x, c.reg, c.choice, made->from, made->to);
    EXPECT_EQ(totalOf(x, c.column), text(c.net)) << static_cast<int>(c.reg) << " " << static_cast<int>(c.choice);
  }

  // VAT 12: the return's one line beside the sold bill's line.
  ASSERT_EQ(printVat12(session, x, made->from, made->to).outcome, Vat12Outcome::Printed);
  long first = 0;
  for (const report::Cell& c : x.workbook().cells)
    if (c.column == 1 && c.value == "SR. NO") first = c.row + 1;
  ASSERT_GT(first, 0);
  std::vector<std::string> row(11);
  for (const report::Cell& c : x.workbook().cells)
    if (c.row == first) row[static_cast<std::size_t>(c.column - 1)] = c.value;
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[1], made->notes.soldBill);
  EXPECT_EQ(row[3], "SHREE");  // the party's short name
  EXPECT_FALSE(row[5].empty());
  EXPECT_EQ(row[7], returnBn);
  EXPECT_EQ(row[8], c8toc(returnDate));
  // The sold bill's own number and date.
  engine::Table& h = accounts::companyTable(session, "twslh");
  std::string soldDate;
  for (h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("f_mbook") == "S01" && engine::trimmed(h.text("bn")) == made->notes.soldBill) soldDate = h.trimmed("date");
  EXPECT_EQ(row[2], c8toc(soldDate));

  // The sales return register lists the return.
  const BillRun ret = printBillReport(session, x, BillReport::SalesReturn1, made->from, made->to);
  EXPECT_EQ(ret.bills, 1);
}

}  // namespace
}  // namespace orv::programs::vat
