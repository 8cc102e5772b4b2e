// The rebuild of instalment allocations over many accounts: every
// allocation new, then a second run that finds nothing to change, and the
// rebuild of one account as the schedule entry runs it; then the due
// report as on the year's end over every account: its rows, and its
// workbook as the report writer holds it.
//
//   instalment_bench [ACCOUNTS] [INSTALMENTS] [RECEIPTS] [DIR]
//
// Builds a small demo ledger company in DIR (a fresh temporary folder when
// not given), adds ACCOUNTS (200) instalment accounts, each with one bill
// plan of INSTALMENTS (12) monthly instalments and RECEIPTS (10) cash
// receipts in the ledger, opens the company as the desktop program does and
// times the first run over all accounts, the median of 3 further runs, and
// the median of 5 rebuilds of one account.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/accounts/money.h"
#include "programs/vouchers/instalment_post.h"
#include "programs/vouchers/instalment_reports.h"
#include "report/xmlobj.h"

namespace pa = orv::programs::accounts;
namespace pv = orv::programs::vouchers;
using orv::engine::Value;

namespace {

double ms(const std::function<void()>& body) {
  auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

std::string digits(long n, int width) {
  std::string s = std::to_string(n);
  s.insert(0, static_cast<std::size_t>(width) - std::min<std::size_t>(static_cast<std::size_t>(width), s.size()), '0');
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int accounts = argc > 1 ? std::stoi(argv[1]) : 200;
  const int instalments = argc > 2 ? std::stoi(argv[2]) : 12;
  const int receipts = argc > 3 ? std::stoi(argv[3]) : 10;
  namespace fs = std::filesystem;
  bool own = true;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 4, "orv_instalmentbench", own);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), 1000);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::bench::openDemoLedger(session, dir.string(), demo);
  if (session.workspace().byAlias("twslhi") == nullptr) {
    std::fprintf(stderr, "the company has no instalment tables\n");
    return 1;
  }
  const orv::Date start = orv::Date::fromStored(demo.yearStart);
  std::vector<std::string> codes;
  {
    orv::engine::Table& mas = pa::companyTable(session, "mas");
    orv::engine::Table& bills = pa::companyTable(session, "twslh");
    orv::engine::Table& heads = pa::companyTable(session, "twslhi");
    orv::engine::Table& lines = pa::companyTable(session, "twshil");
    orv::engine::Table& lgr = pa::companyTable(session, "lgr");
    orv::engine::Table::BatchAppend b1(lines), b2(lgr);
    long eiunq = 0, voucher = 0;
    for (int a = 0; a < accounts; ++a) {
      const std::string code = "Q" + digits(a + 1, 5);
      codes.push_back(code);
      mas.appendRecord({{"code", Value(code)}, {"name", Value("INSTALMENT PARTY " + std::to_string(a + 1))},
                        {"instac", Value(true)}, {"instig", Value(true)}});
      const std::string bill = digits(900000 + a, 6);
      const std::string source = "S01" + bill;
      const orv::Date sold = start.addDays(a % 60);
      bills.appendRecord({{"unq", Value(bill)}, {"f_mbook", Value("S01")}, {"date", Value(sold.stored())},
                          {"f_mas", Value(code)}, {"bn", Value(std::to_string(a + 1))}});
      const orv::Amount each = orv::Amount::rupees(1000 + a % 7 * 100);
      orv::Amount due;
      orv::Date on = sold;
      for (int i = 0; i < instalments; ++i) {
        on = orv::nextMonth(on);
        lines.appendRecord({{"unq", Value(source)}, {"f_mbook", Value("S01")}, {"eunq", Value(digits(a + 1, 9))},
                            {"eiunq", Value(digits(++eiunq, 9))}, {"f_mas", Value(code)},
                            {"bndt", Value(sold.stored())}, {"instamt", Value(each.text())},
                            {"instdate", Value(on.stored())}});
        due += each;
      }
      heads.appendRecord({{"eunq", Value(digits(a + 1, 9))}, {"unq", Value(source)}, {"f_mbook", Value("S01")},
                          {"f_mas", Value(code)}, {"bndt", Value(sold.stored())}, {"netamt", Value(due.text())},
                          {"dueamt", Value(due.text())}, {"netdue", Value(due.text())}});
      for (int r = 0; r < receipts; ++r)
        lgr.appendRecord({{"unq", Value("C01" + digits(800000 + ++voucher, 6))}, {"f_mbook", Value("C01")},
                          {"f_mas", Value(code)}, {"date", Value(start.addDays(30 + r * 25).stored())},
                          {"amt", Value(orv::Amount::rupees(900).text())}, {"cd", Value("C")},
                          {"desa", Value("BY CASH")}});
    }
  }

  pv::RebuildCount first;
  const double all = ms([&] { first = pv::instpost(session, codes, demo.yearEnd); });
  std::vector<double> again;
  std::size_t changed = 0;
  for (int i = 0; i < 3; ++i) again.push_back(ms([&] { changed += pv::instpost(session, codes, demo.yearEnd).written; }));
  std::vector<double> one;
  for (int i = 0; i < 5; ++i) one.push_back(ms([&] { pv::ipost(session, codes[codes.size() / 2]); }));
  std::vector<double> rows, book;
  std::size_t dueAccounts = 0, dueLines = 0;
  for (int i = 0; i < 3; ++i) {
    pv::DueReport rep;
    rows.push_back(ms([&] { rep = pv::dueInstalments(session, codes, demo.yearEnd); }));
    orv::report::xmlobj x(session, orv::report::CompanyHeading{"BENCH", "", "", ""});
    book.push_back(ms([&] {
      pv::duePrint(x, rep);
      (void)x.finishedWorkbook();
    }));
    dueAccounts = rep.accounts.size();
    dueLines = 0;
    for (const pv::DueAccount& d : rep.accounts) dueLines += d.lines.size();
  }
  std::sort(rows.begin(), rows.end());
  std::sort(book.begin(), book.end());
  std::sort(again.begin(), again.end());
  std::sort(one.begin(), one.end());
  std::printf("%d accounts, %d instalments, %d receipts: %zu allocations written\n", accounts,
              accounts * instalments, accounts * receipts, first.allocations);
  std::printf("all accounts, every allocation new: %.0f ms\n", all);
  std::printf("all accounts, nothing changed:      %.0f ms (median of 3, %zu rows written)\n", again[1], changed);
  std::printf("one account (ipost):                %.2f ms (median of 5)\n", one[2]);
  std::printf("due report rows, every account:     %.0f ms (median of 3; %zu accounts, %zu lines)\n", rows[1],
              dueAccounts, dueLines);
  std::printf("due report workbook cells:          %.0f ms (median of 3)\n", book[1]);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
