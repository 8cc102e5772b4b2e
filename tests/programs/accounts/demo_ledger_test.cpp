// The benchmark demo company: its trial balance balances, and every
// account's balance is what an outside DBF reader sums from the ledger.
#include "programs/accounts/demo_ledger.h"

#include <gtest/gtest.h>

#include "data/installation.h"
#include "programs/accounts/demo_documents.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/dues.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/money.h"
#include "programs/accounts/stkvaltbl.h"
#include "programs/accounts/trialbld.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

bool havePythonDbf() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

// Builds the trial balance of the company-year in `dataFolder` as on `asOn`
// and compares every account's balance with the ledger (and each book's own
// account with its cash-book rows) summed by python-dbf
// (the company's accounts have no openings); returns the accounts compared.
std::size_t expectBalancedAndAgreeing(const std::filesystem::path& install, const DemoLedger& demo,
                                      const std::string& asOn) {
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, install.string());
  trialbld(session, false, asOn);
  std::map<std::string, Paise> ours;
  Paise sum;
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    const Paise b = paiseOf(accounts.number("clbal"));
    sum += b;
    if (!b.isZero()) ours[accounts.trimmed("code")] = b;
  }
  // The closing stock the build valued (AUTOCLSTK) is credited to each
  // category's closing-stock account and debited to the inventory account;
  // the ledger holds neither.
  std::map<std::string, Paise> stock;
  {
    engine::Table& categories = companyTable(session, "stc");
    for (categories.goTop(); !categories.eof(); categories.skip()) {
      const Paise v = paiseOf(categories.text("clstock"));
      if (v.isZero() || !g.AUTOCLSTK) continue;
      stock[categories.trimmed("f_masc")] += v;
      stock[trim(g.cdinve)] -= v;
    }
  }
  session.workspace().closeAll();
  EXPECT_EQ(sum, Paise());
  std::map<std::string, Paise> theirs;
  std::istringstream lines(run("/usr/bin/python3 -B '" ORV_SOURCE_DIR "/tests/programs/accounts/scripts/ledger_sums.py' '" +
                               data::tableFile(demo.dataFolder, "DT", "zlgr") + "' " + asOn + " '" +
                               data::tableFile(demo.dataFolder, "DT", "tcbl") + "'"));
  std::string code;
  long long paise;
  while (lines >> code >> paise) theirs[code] = Paise::fromPaise(paise);
  for (const auto& [account, value] : stock) {
    theirs[account] += value;
    if (theirs[account].isZero()) theirs.erase(account);
  }
  EXPECT_EQ(ours, theirs);
  return ours.size();
}

TEST(DemoLedger, DemoCompanysPostedDocumentsGiveABalancedTrialBalance) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  orv::testing::TempDir tmp("orv_demo_documents");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  EXPECT_EQ(made.invoices, 30);
  EXPECT_EQ(made.bills, 10);
  EXPECT_EQ(made.challans, 6);
  EXPECT_EQ(made.conversions, 1) << "one challan billed into an invoice";
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  DemoLedger demo;
  {
    auto years = engine::Table::open((tmp.dir / "controls" / "actyears.dbf").string());
    years->goTop();
    demo.dataFolder = (tmp.dir / years->trimmed("datapath")).lexically_normal().string();
    demo.yearStart = years->text("datestrt");
    demo.yearEnd = years->text("dateend");
  }
  // Sales, purchases, the parties and the tax accounts at least.
  EXPECT_GE(expectBalancedAndAgreeing(tmp.dir, demo, demo.yearEnd), 6u);

  // Every posting of every document balances on its own, as an outside
  // reader sums the ledger and the cash book by source key.
  std::istringstream out(run("/usr/bin/python3 -B '" ORV_SOURCE_DIR
                             "/tests/programs/accounts/scripts/posting_groups.py' '" +
                             data::tableFile(demo.dataFolder, "DT", "zlgr") + "' '" +
                             data::tableFile(demo.dataFolder, "DT", "tcbl") + "'"));
  std::size_t keys = 0;
  out >> keys;
  EXPECT_GE(keys, static_cast<std::size_t>(made.invoices + made.bills)) << "one key per posted document at least";
  std::string unbalanced, line;
  std::getline(out, line);
  while (std::getline(out, line)) unbalanced += line + "\n";
  EXPECT_EQ(unbalanced, "") << "keys whose rows do not sum to zero (key, paise)";
}

// The demo opens with stock: one opening-stock document of the year's first
// day, whose lines the line save moved into every running stock table.
TEST(DemoLedger, DemoOpensWithAnOpeningStockDocumentAndItsStock) {
  orv::testing::TempDir tmp("orv_demo_opening");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  ASSERT_TRUE(made.openingStock);
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  std::string folder, yearStart;
  {
    auto years = engine::Table::open((tmp.dir / "controls" / "actyears.dbf").string());
    years->goTop();
    folder = (tmp.dir / years->trimmed("datapath")).lexically_normal().string();
    yearStart = years->text("datestrt");
  }
  auto open = [&](const char* stem) { return engine::Table::open(data::tableFile(folder, "DT", stem)); };
  std::string unq;
  {
    auto headers = open("tpurh");
    int found = 0;
    for (headers->goTop(); !headers->eof(); headers->skip())
      if (headers->trimmed("f_mbook") == "POB") {
        ++found;
        unq = headers->trimmed("unq");
        EXPECT_EQ(headers->text("date"), yearStart);
        EXPECT_EQ(headers->trimmed("f_mas"), "O00001");
      }
    ASSERT_EQ(found, 1);
  }
  std::map<std::string, double> lines;
  {
    auto rows = open("tpurl");
    for (rows->goTop(); !rows->eof(); rows->skip())
      if (rows->trimmed("unq") == unq) lines[rows->trimmed("f_mprd")] += rows->number("qty");
  }
  const std::map<std::string, double> want = {
      {"B00001", 100}, {"C00001", 100}, {"E00001", 100}, {"M00001", 100}, {"S00001", 100}};
  EXPECT_EQ(lines, want);
  // Every running figure holds what the lines of all the documents make:
  // the opening stock and the month's bills in, its invoices and challans
  // out, the notes' returns back (stored negative).
  std::map<std::string, double> moved;
  for (const auto& [stem, sign] : {std::pair<const char*, double>{"tpurl", 1}, {"twsll", -1}, {"topenl", -1}}) {
    auto rows = open(stem);
    for (rows->goTop(); !rows->eof(); rows->skip())
      // A note's money-only line carries no goods; a challan line billed
      // into an invoice moves no more stock: its invoice line counts.
      if (!rows->trimmed("f_mprd").empty() && !rows->logical("bill"))
        moved[rows->trimmed("f_mprd")] += sign * rows->number("qty");
  }
  for (const auto& [product, opening] : want) EXPECT_LT(moved[product], opening) << product << " was sold from";
  struct Figure {
    const char* stem;
    const char* productField;
  };
  for (const Figure& f : {Figure{"mprd", "code"}, Figure{"mprdp", "code"}, Figure{"tbrstk", "f_mprd"},
                          Figure{"tpkstk", "f_mprd"}}) {
    SCOPED_TRACE(f.stem);
    std::map<std::string, double> held;
    auto t = open(f.stem);
    for (t->goTop(); !t->eof(); t->skip()) held[t->trimmed(f.productField)] += t->number("qty");
    EXPECT_EQ(held, moved);
  }
}

// What the demo buys and opens with covers what it sells: no category's
// closing stock is negative at the year's end, and the stock is worth something.
TEST(DemoLedger, DemoClosingStockIsPositiveInEveryCategory) {
  orv::testing::TempDir tmp("orv_demo_closing");
  data::buildDemo(tmp.dir.string());
  const DemoDocuments made = postDemoDocuments(tmp.dir.string());
  EXPECT_EQ(made.messages, 0) << made.firstMessage;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  const std::map<std::string, Amount> values = closingStockAmounts(session, g.dtendfyr);
  session.workspace().closeAll();
  ASSERT_FALSE(values.empty());
  Paise total;
  for (const auto& [category, value] : values) {
    EXPECT_FALSE(value.negative()) << category;
    total += value;
  }
  EXPECT_TRUE(total.positive());
}

TEST(DemoLedger, TrialBalanceBalancesAndAgreesWithAnOutsideReader) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  orv::testing::TempDir tmp("orv_demo_ledger");
  const DemoLedger demo = buildDemoLedger(tmp.dir.string(), 3001, 40);
  EXPECT_EQ(demo.rows, 3002);
  EXPECT_EQ(demo.accounts, 40);

  // As on a date inside the year, so that some rows fall after it.
  EXPECT_GT(expectBalancedAndAgreeing(tmp.dir, demo, demo.yearStart.substr(0, 4) + "1015"), 30u);
}

}  // namespace
}  // namespace orv::programs::accounts::testing

namespace orv::programs::accounts::testing {
namespace {

// With receipts: the trial balance still balances (the cash book's account
// against the parties' credits), and each party's dues bill by bill from
// the outstanding table (open bills less what is on account) are its
// ledger balance. (First in, first out would count the on-account rows of
// the outstanding table once more, on top of the ledger's receipts.)
TEST(DemoLedger, ReceiptsSettleBillsAndBillWiseDuesAreTheLedgerBalances) {
  orv::testing::TempDir tmp("orv_demo_ledger_receipts");
  const DemoLedger demo = buildDemoLedger(tmp.dir.string(), 600, 8, 60);
  EXPECT_EQ(demo.rows, 660);
  EXPECT_EQ(demo.receiptRows, 60);
  // 300 bill rows and at least one settlement or on-account row a receipt.
  EXPECT_GE(demo.outstandingRows, 360);

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = ::orv::programs::accounts::openDemoCompany(session, tmp.dir.string());
  trialbld(session, false, demo.yearEnd);
  Paise sum;
  engine::Table& accounts = companyTable(session, "mas");
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) sum += paiseOf(accounts.number("clbal"));
  EXPECT_EQ(sum, Paise());

  DuesOptions o;
  o.maswise = true;
  for (int p = 0; p < 7; ++p) o.parties.push_back("P1000" + std::to_string(p + 1));
  o.date = demo.yearEnd;
  o.allParty = true;
  auto totals = [&] {
    std::map<std::string, Paise> out;
    for (const DueRow& r : computeDues(session, o)) out[r.f_mas] += r.amt;
    return out;
  };
  g.FIFO = false;
  const std::map<std::string, Paise> billWise = totals();
  std::map<std::string, Paise> balances;
  for (const std::string& p : o.parties)
    balances[p] = -accountLedger(session, {p, g.dtbegfyr, g.dtendfyr, ""}).closing;
  EXPECT_EQ(billWise, balances);
  std::size_t settlements = 0;
  engine::Table& olgr = companyTable(session, "olgr");
  for (olgr.goTop(); !olgr.eof(); olgr.skip()) settlements += olgr.trimmed("idxkey") == "1";
  EXPECT_GT(settlements, 0u);
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::accounts::testing
