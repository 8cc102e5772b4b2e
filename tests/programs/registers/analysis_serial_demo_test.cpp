// The serial analysis and the cross-table on the demo company as the
// installation tool makes it: each handset serial sold with its bill, and
// each customer's ledger balance in thousands.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../accounts/golden.h"
#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/registers/analysis_ledger.h"
#include "programs/registers/analysis_serial.h"
#include "report/xmlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::registers {
namespace {

using accounts::testing::rowTexts;
using Texts = std::vector<std::string>;

// The demo company is built and posted once for the suite, and each test opens it through a
// session of its own. The expected figures are read from the company's tables, so they follow the
// demo data when it changes.
class SerialAnalysisDemoCompany : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new orv::testing::TempDir("orv_serial_analysis_demo");
    data::buildDemo(dir_->str());
    const accounts::DemoDocuments docs = accounts::postDemoDocuments(dir_->str());
    ASSERT_EQ(docs.messages, 0) << docs.firstMessage;
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    data::CompanyGlobals& g = accounts::openDemoCompany(session, dir_->str());
    from = g.dtbegfyr;
    to = g.dtendfyr;
  }
  // The tables are closed before the session goes; the directory stays for the next test and is
  // deleted after the last.
  void TearDown() override { session.workspace().closeAll(); }
  // Rows run from 1 to the highest row that holds a cell, so an empty workbook gives an empty
  // list.
  std::vector<Texts> rows() const {
    long last = 0;
    for (const report::Cell& c : x.workbook().cells) last = std::max<long>(last, c.row);
    std::vector<Texts> out;
    for (long n = 1; n <= last; ++n) out.push_back(rowTexts(x, n));
    return out;
  }

  static orv::testing::TempDir* dir_;
  ScriptedUi ui;
  Session session{ui};
  std::string from, to;
  report::xmlobj x{session, report::CompanyHeading{"DEMO", "", "", ""}};
};
orv::testing::TempDir* SerialAnalysisDemoCompany::dir_ = nullptr;

TEST_F(SerialAnalysisDemoCompany, EachSerialSoldWithItsBill) {
  // The serials sold on the numbered sales books, with their bills, as the
  // serial rows hold them.
  std::map<std::string, std::string> sold;  // serial text -> bill number
  {
    // BATCH must be read first: it turns a serial's code into the text by which the sold rows are
    // keyed. A serial sold twice keeps the bill of the last row read.
    std::map<std::string, std::string> text;
    engine::Table& b = accounts::companyTable(session, "BATCH");
    for (b.goTop(); !b.eof(); b.skip()) text[b.trimmed("code")] = b.trimmed("batch");
    engine::Table& d = accounts::companyTable(session, "twsld");
    for (d.goTop(); !d.eof(); d.skip())
      if (inBookSet(d.trimmed("f_mbook"), BookSet::SalesBooks)) sold[text[d.trimmed("f_mbatch")]] = std::string(engine::trim(d.trimmed("bn")));
  }
  ASSERT_GE(sold.size(), 4u) << "the demo's handsets sold";
  const AnalysisRun run = productSerialAnalysis(session, x, {from, to, "", Side::Sales, "", ""});
  ASSERT_EQ(run.outcome, AnalysisOutcome::Written);
  std::map<std::string, std::string> listed;
  // Only the first serial of a line stands on a row that reaches the bill column; rows of further
  // serials end at the serial and are passed over. The comparison therefore needs one serial to a
  // line in the demo.
  for (const Texts& r : rows())
    if (r.size() >= 5 && sold.count(r[3]) > 0) listed[r[3]] = r[4];
  EXPECT_EQ(listed, sold);
}

TEST_F(SerialAnalysisDemoCompany, CrossTableLedgerIsTheClosingBalanceInThousands) {
  // The customers' closing balances as the ledger rows and openings add up.
  std::map<std::string, Amount> closing;  // party name -> balance
  // The report shows names and no codes, so nameOf leads from a ledger row's f_mas to the name
  // under which the balance is kept. Names within R01 must differ.
  std::map<std::string, std::string> nameOf;
  {
    engine::Table& mas = accounts::companyTable(session, "mas");
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.trimmed("f_magm") == "R01") {
        nameOf[mas.trimmed("code")] = mas.trimmed("name");
        closing[mas.trimmed("name")] = Amount::ofStored(mas.trimmed("opbal"));
      }
    engine::Table& lgr = accounts::companyTable(session, "lgr");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      auto it = nameOf.find(lgr.trimmed("f_mas"));
      // There is no lower bound on the date, because entries before the period belong to the
      // closing balance too.
      if (it != nameOf.end() && lgr.trimmed("date") <= to) closing[it->second] += Amount::ofStored(lgr.trimmed("amt"));
    }
  }
  ASSERT_GE(nameOf.size(), 2u) << "the demo's customers";
  const LedgerCrossTableRun run = ledgerCrossTable(session, x, {from, to, "001", "DEMO BRANDS", {"R01"}});
  ASSERT_EQ(run.outcome, LedgerCrossTableOutcome::Written) << ::testing::PrintToString(ui.calls.size());
  // Five columns stand beside the products: party, city, total, ledger and the D or C letter. With
  // 2 products cols is 7, the ledger is r[5] and the letter r[6].
  const long cols = run.products + 5;
  int parties = 0;
  for (const Texts& r : rows()) {
    auto it = closing.find(r.empty() ? std::string() : r[0]);
    if (it == closing.end() || static_cast<long>(r.size()) < cols) continue;
    ++parties;
    const Amount balance = it->second;
    const std::string shown = r[static_cast<std::size_t>(cols - 2)];
    // A zero balance leaves its cell empty, which std::stod could not convert, but still carries
    // the letter C.
    if (balance.isZero())
      EXPECT_EQ(shown, "") << it->first;
    else
      EXPECT_DOUBLE_EQ(std::stod(shown), inThousands(balance.magnitude()).toNumber()) << it->first;
    EXPECT_EQ(r[static_cast<std::size_t>(cols - 1)], balance.negative() ? "D" : "C") << it->first;
  }
  EXPECT_EQ(parties, run.parties);
  EXPECT_GE(parties, 1);
}

}  // namespace
}  // namespace orv::programs::registers
