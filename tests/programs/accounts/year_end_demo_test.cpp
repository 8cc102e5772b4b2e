// A year end of the demo company on its year's last day: the new year's
// trial balance opens with the balance-sheet closings, the cash book at its
// closing, every bill-wise party with its open bills, and the stock (per
// pack and per branch) as the old year closed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "data/company_globals.h"
#include "data/company_opening.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/accounts/money.h"
#include "programs/accounts/trialbld.h"
#include "programs/accounts/year_end.h"
#include "programs/journal/demo_journal.h"
#include "programs/stock/demo_additions.h"
#include "programs/stock/stock_summary.h"
#include "engine/text.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts::testing {
namespace {

namespace fs = std::filesystem;
using engine::Table;

struct Folder {
  std::map<std::string, std::string> schedule;
  std::map<std::string, Amount> opbal, clbal;
  std::map<std::string, Amount> bookRows;                  // book -> sum of its rows
  std::map<std::string, std::map<std::string, Amount>> bookOpening;  // book -> date -> its own account's rows
  std::map<std::string, Amount> bills;                     // account|bndt|bn -> open
  std::map<std::string, Amount> openingBills;              // the "OPB000000" rows
  std::map<std::string, std::string> packStock, branchStock;
  std::map<std::string, Amount> categoryStock;  // opening-stock account -> the category's closing stock
  std::map<std::string, Amount> stockValue;     // product/pack -> value of its stock as on the day read
};

Folder read(Session& s, const std::string& asOn) {
  Folder f;
  Table& stc = companyTable(s, "stc");
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (!Amount::ofStored(stc.text("clstock")).isZero())
      f.categoryStock[stc.trimmed("f_maso")] += Amount::ofStored(stc.text("clstock"));
  for (const stock::StockSummaryRow& row : stock::valueClosingStock(s, asOn).rows)
    if (!row.tbalval.isZero())
      f.stockValue[std::string(engine::trim(row.code)) + "/" + std::string(engine::trim(row.f_mpack))] =
          Amount::of(row.tbalval);
  Table& mas = companyTable(s, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const std::string code = mas.trimmed("code");
    f.schedule[code] = mas.trimmed("f_msch");
    f.opbal[code] = Amount::ofStored(mas.text("opbal"));
    f.clbal[code] = Amount::ofStored(mas.text("clbal"));
  }
  Table& cash = companyTable(s, "tcbl");
  for (cash.goTop(); !cash.eof(); cash.skip()) {
    f.bookRows[cash.trimmed("f_mbook")] += Amount::ofStored(cash.text("amt"));
    if (cash.trimmed("f_mas") == cash.trimmed("f_mbook") + "BBB")
      f.bookOpening[cash.trimmed("f_mbook")][cash.trimmed("date")] += Amount::ofStored(cash.text("amt"));
  }
  Table& olgr = companyTable(s, "olgr");
  for (olgr.goTop(); !olgr.eof(); olgr.skip()) {
    const std::string key = olgr.trimmed("f_mas") + "|" + olgr.trimmed("bndt") + "|" + olgr.trimmed("bn");
    const Amount open = Amount::ofStored(olgr.text("amt")) + Amount::ofStored(olgr.text("disc")) -
                        Amount::ofStored(olgr.text("intr")) + Amount::ofStored(olgr.text("tds")) +
                        Amount::ofStored(olgr.text("bcomm"));
    f.bills[key] += open;
    if (olgr.trimmed("unq") == "OPB000000") f.openingBills[key] += open;
  }
  for (auto it = f.bills.begin(); it != f.bills.end();) it = it->second.isZero() ? f.bills.erase(it) : std::next(it);
  Table& packs = companyTable(s, "mprdp");
  for (packs.goTop(); !packs.eof(); packs.skip())
    f.packStock[packs.trimmed("code") + "/" + packs.trimmed("f_mpack")] = Decimal::ofStored(packs.text("qty")).text();
  if (Table* b = s.workspace().byAlias("tpkstk"))
    for (b->goTop(); !b->eof(); b->skip())
      if (!Decimal::ofStored(b->text("qty")).isZero())
        f.branchStock[b->trimmed("f_mprd") + "/" + b->trimmed("f_mpack") + "/" + b->trimmed("f_mbrnch")] =
            Decimal::ofStored(b->text("qty")).text();
  return f;
}

data::CompanyGlobals& openFolder(Session& s, const std::string& install, const std::string& folder,
                                 const data::CompanyGlobals& like, const std::string& start, const std::string& end) {
  s.globals().installFolder = install;
  data::CompanyGlobals& g = data::companyGlobals(s);
  const data::YearOpening opening = data::openCompanyYear(
      s, g, {like.compname, like.compcode, start, end, folder, like.usercd, s.globals().branchcode});
  if (!opening.opened) throw std::runtime_error(folder + " not opened: " + opening.refusal);
  return g;
}

TEST(YearEndDemo, TheNewYearOpensWithTheClosingsOfTheOld) {
  orv::testing::TempDir tmp("orv_yearend_demo");
  const std::string dir = tmp.str();
  data::buildDemo(dir);
  (void)postDemoDocuments(dir);
  (void)postDemoOpenings(dir);
  (void)vouchers::postDemoVouchers(dir);
  (void)journal::postDemoJournal(dir);
  (void)stock::postDemoAdditions(dir);

  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = openDemoCompany(session, dir);
  const data::CompanyGlobals like = g;
  const std::string e8 = g.dtendfyr;
  const std::string oldFolder = g.path.substr(0, g.path.size() - 1);
  const std::string relative = (fs::path(oldFolder).lexically_relative(dir).parent_path() / "NEXT").string();
  const std::string inventory = g.cdinve;
  const bool fifo = g.FIFO;
  ui.questionAnswers = {true, true};
  const YearEndResult r = fbsepyr(session, {e8, relative});
  ASSERT_TRUE(r.done) << r.refusal;
  session.workspace().closeAll();

  ScriptedUi oldUi, newUi;
  Session oldSession(oldUi), newSession(newUi);
  openFolder(oldSession, dir, oldFolder, like, like.dtbegfyr, like.dtendfyr);
  const Folder old = read(oldSession, like.dtendfyr);
  openFolder(newSession, dir, r.newFolder, like, r.newStart, r.newEnd);
  (void)trialbld(newSession, false, r.newStart);
  const Folder fresh = read(newSession, r.newStart);

  // The year's result (trading and profit and loss closings) goes to the
  // capital account; the closing stock the inventory account held opens on
  // the categories' opening-stock accounts.
  Amount result;
  for (const auto& [code, sch] : old.schedule)
    if (!sch.empty() && (sch[0] == 'C' || sch[0] == 'D') && code != inventory) result += old.clbal.at(code);
  EXPECT_EQ(r.yearResult, result);
  EXPECT_FALSE(result.isZero());
  ASSERT_FALSE(r.capitalAccount.empty()) << "the demo has a capital account";
  std::map<std::string, Amount> added{{r.capitalAccount, result}};
  Amount stock;
  for (const auto& [account, value] : old.categoryStock) {
    added[account] -= value;
    stock += value;
  }
  EXPECT_EQ(old.clbal.at(inventory), -stock) << "the trial balance's closing stock";
  EXPECT_EQ(r.openingStock, -stock);
  int balanceSheet = 0;
  for (const auto& [code, sch] : old.schedule) {
    const bool carried = !sch.empty() && (sch[0] == 'A' || sch[0] == 'B') && code != inventory;
    const Amount plus = added.count(code) ? added.at(code) : Amount();
    EXPECT_EQ(fresh.opbal.at(code), (carried ? old.clbal.at(code) : Amount()) + plus) << code << " " << sch;
    // The new year's trial balance on its first day: the balance-sheet closings.
    if (carried && code != r.capitalAccount) {
      ++balanceSheet;
      EXPECT_EQ(fresh.clbal.at(code), old.clbal.at(code)) << code << " in the new trial balance";
    }
  }
  EXPECT_GT(balanceSheet, 5);
  // It balances, as the old one did.
  Amount oldSum, newSum;
  for (const auto& [code, b] : old.clbal) oldSum += b;
  for (const auto& [code, b] : fresh.clbal) newSum += b;
  EXPECT_EQ(newSum, oldSum) << "the new year's trial balance on its first day";
  EXPECT_EQ(r.openingDifference, oldSum);
  // Its opening stock has the old year's closing value, pack by pack.
  for (const auto& [pack, value] : old.stockValue) {
    const auto it = fresh.stockValue.find(pack);
    const Amount got = it == fresh.stockValue.end() ? Amount() : it->second;
    EXPECT_LE((got - value).magnitude(), Amount::fromPaise(1)) << pack << ": " << got.text() << " for " << value.text();
  }
  // Every cash and bank book opens at its closing, on the first day.
  ASSERT_TRUE(old.bookRows.count("C01"));
  for (const auto& [book, closing] : old.bookRows) {
    if (book.empty() || (book[0] != 'C' && book[0] != 'B')) continue;
    ASSERT_TRUE(fresh.bookOpening.count(book)) << book;
    EXPECT_EQ(fresh.bookOpening.at(book), (std::map<std::string, Amount>{{r.newStart, closing}})) << book;
    EXPECT_EQ(fresh.bookRows.at(book), closing) << book;
  }
  // Bill-wise parties carry their open bills, each as one opening row.
  if (!fifo) {
    EXPECT_FALSE(old.bills.empty());
    EXPECT_EQ(fresh.openingBills, old.bills);
    EXPECT_EQ(r.carriedBills, static_cast<int>(old.bills.size()));
  }
  // The stock counted again in the new year from its opening documents.
  EXPECT_GT(r.stockDocuments, 0);
  EXPECT_EQ(fresh.packStock, old.packStock);
  EXPECT_EQ(fresh.branchStock, old.branchStock);
}

}  // namespace
}  // namespace orv::programs::accounts::testing
