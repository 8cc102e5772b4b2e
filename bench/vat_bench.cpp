// The bill scan of the VAT reports over many bills, beside SQLite answering
// the same question (one join of headers and summaries, grouped by bill and
// category) over the same rows.
//
//   vat_bench [BILLS] [DIR] [quick]
//
// Builds the VAT demo with BILLS sales bills (as `orv-admin demo --vat-bills`
// does, 100,000 by default: 2.5 summary rows a bill), or reads the one made
// in DIR by `orv-admin demo --vat-bills N DIR`, and prints the median of 7
// runs of: the scan of VAT 08 Part I's bills of the year with their figures
// (the work before the writer); a Print of VAT 08 Part I over the first
// 60 % of the year with its workbook written; SQLite's join and GROUP BY,
// with and without an index on unq; and the line-level sales register's
// gather of the year's documents and their lines (four a bill, written into
// the folder when its line table is empty) beside SQLite's join of the same
// headers and lines. Each figure is the median wall time, with the CPU time
// of every thread (user and system) a run beside it. With a third argument
// `quick` the SQLite parts are left out (for runs of two builds side by
// side); a fourth argument (`scan`, `figures`, `print`, `annexure`,
// `summary`, `gather`) runs only that part, 30 times, for a profiler.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/vat/annexures.h"
#include "programs/vat/bill_reports.h"
#include "programs/vat/line_registers.h"
#include "programs/vat/purchase_summaries.h"
#include "programs/vat/tax_type_registers.h"
#include "programs/vat/vat_demo.h"
#include "report/xmlobj.h"

namespace pv = orv::programs::vat;
using orv::Amount;

namespace {

using orv::bench::cpuMs;
using orv::bench::medianMs;

// The CPU time of the last timed() call, a run (mean over its runs).
double lastCpu = 0;

// The one part to run (empty: all), and the runs a figure is the median of.
std::string onlyPart;
int benchRuns = 7;
bool wanted(const char* part) { return onlyPart.empty() || onlyPart == part; }

// The median wall time of `runs` runs of `body`; the CPU time a run goes
// to lastCpu.
double timed(int runs, const std::function<void()>& body) {
  const double cpu0 = cpuMs();
  const double wall = orv::bench::medianMs(runs, body);
  lastCpu = (cpuMs() - cpu0) / runs;
  return wall;
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}


// Four lines a bill for the line-level registers, written straight into
// the line table of a folder made by buildVatBills (which writes none).
void addLines(const std::string& headerFile, const std::string& lineFile) {
  auto open = [&](const std::string& file, const char* stem) {
    auto t = orv::engine::Table::open(file, orv::engine::OpenMode::Exclusive);
    t->defineTags(orv::data::engineTags(*orv::data::findTable(stem)));
    return t;
  };
  auto headers = open(headerFile, "twslh");
  auto lines = open(lineFile, "twsll");
  const char* products[] = {"M00001", "S00001", "C00001", "E00001", "B00001"};
  const char* categories[] = {"T15", "T11", "T16", "F10"};
  long eunq = 0;
  for (headers->goTop(); !headers->eof(); headers->skip()) {
    const std::string unq = headers->trimmed("unq"), book = headers->trimmed("f_mbook"), date = headers->text("date");
    for (int k = 0; k < 4; ++k) {
      char key[16];
      std::snprintf(key, sizeof key, "%09ld", ++eunq);
      const Amount amt = Amount::fromPaise(2500 + (eunq * 37) % 250000);
      lines->appendRecord({{"unq", orv::engine::Value(unq)}, {"eunq", orv::engine::Value(key)},
                           {"f_mbook", orv::engine::Value(book)}, {"date", orv::engine::Value(date)},
                           {"f_mprd", orv::engine::Value(products[eunq % 5])},
                           {"f_mstcat", orv::engine::Value(categories[eunq % 4])}, {"qty", orv::engine::Value(1 + k)},
                           {"rate", orv::engine::Value(amt.text())}, {"amt", orv::engine::Value(amt.text())},
                           {"lstamt", orv::engine::Value(amt.percent(orv::Decimal::ofStored("5")).text())}});
    }
  }
  lines->flush();
}

// `vataccreg_s` (SAL) over the year: the gather of its documents, summary
// rows and lines before the writer, beside SQLite's join of the same
// headers and lines (loaded into `db`, which holds the headers as h).
void lineRegisterBench(orv::Session& session, sqlite3* db) {
  long docs = 0, lines = 0;
  Amount check;
  const double gather = timed(benchRuns, [&] {
    const pv::LineScan s = pv::scanLines(session, pv::accountSelection(pv::RegisterMode::SAL, "20160401", "20170331"));
    docs = static_cast<long>(s.docs.size());
    lines = static_cast<long>(s.lines.size());
    check = Amount();
    for (const pv::RegisterLine& l : s.lines) check += l.amt;
  });
  std::printf("vataccreg_s gather of %ld documents and %ld lines: %.1f ms, CPU %.1f ms (check %s)\n", docs, lines,
              gather, lastCpu, check.text().c_str());
  if (db == nullptr) return;
  exec(db, "CREATE TABLE l(unq TEXT, prd TEXT, cat TEXT, qty TEXT, rate TEXT, amt INT, lst INT)");
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO l VALUES(?,?,?,?,?,?,?)", -1, &st, nullptr);
  orv::engine::Table& t = orv::programs::accounts::companyTable(session, "twsll");
  for (t.goTop(); !t.eof(); t.skip()) {
    sqlite3_bind_text(st, 1, t.trimmed("unq").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.trimmed("f_mprd").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, t.trimmed("f_mstcat").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, t.trimmed("qty").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, t.trimmed("rate").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 6, Amount::ofStored(t.text("amt")).paise());
    sqlite3_bind_int64(st, 7, Amount::ofStored(t.text("lstamt")).paise());
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  const char* query =
      "SELECT h.unq, h.date, h.bn, l.prd, l.cat, l.qty, l.rate, l.amt, l.lst FROM h JOIN l ON l.unq = h.unq "
      "WHERE h.date BETWEEN '20160401' AND '20170331' AND substr(h.book,1,2) IN ('SL','S0','S1','S2','S3') "
      "ORDER BY h.date, h.bn, l.rowid";
  long rows = 0;
  auto run = [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, query, -1, &q, nullptr);
    rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    sqlite3_finalize(q);
  };
  const double plain = timed(7, run);
  exec(db, "CREATE INDEX l_unq ON l(unq)");
  const double indexed = timed(7, run);
  std::printf("SQLite join of headers and lines (%ld rows): %.1f ms, with an index on unq %.1f ms\n", rows, plain,
              indexed);
}


// The tax-type-wise sales register over the year with 30 T categories in
// the master (those the demo's bills do not use stay empty columns), before
// the writer, beside SQLite's one CASE column per category over the same
// headers and summaries (h and s of `db`).
void taxTypeBench(orv::Session& session, sqlite3* db) {
  orv::engine::Table& stc = orv::programs::accounts::companyTable(session, "stc");
  std::vector<pv::TaxCategory> cats = pv::taxCategories(session);
  long taxable = static_cast<long>(std::count_if(cats.begin(), cats.end(), [](const pv::TaxCategory& c) { return c.kind() == 'T'; }));
  for (int i = 0; taxable < 30; ++i, ++taxable) {
    char code[8], rate[16];
    std::snprintf(code, sizeof code, "T%02d", 50 + i);
    std::snprintf(rate, sizeof rate, "%d.25", 2 + i);
    stc.appendRecord({{"code", orv::engine::Value(code)}, {"name", orv::engine::Value(std::string("EXTRA ") + code)},
                      {"strate", orv::engine::Value(rate)}});
  }
  cats = pv::taxCategories(session);
  long rows = 0, columns = 0;
  Amount check;
  const double ours = medianMs(7, [&] {
    const pv::TaxTypeRun r = pv::taxTypeRegister(session, pv::TaxTypeRegister::Sales,
                                                 {"20160401", "20170331", pv::DealerChoice::All});
    rows = static_cast<long>(r.reg.grid.rowCount());
    columns = r.columns;
    check = r.reg.grid.total(r.reg.grid.columnOf("TOTAL TAX"));
  });
  std::printf("vat08new2 of the year, %ld bills in %ld columns, before the writer: %.1f ms (total tax %s)\n", rows,
              columns, ours, check.text().c_str());
  std::string sql = "SELECT h.unq, h.date, h.bn, h.amt";
  for (const pv::TaxCategory& c : cats) {
    sql += ", sum(CASE WHEN s.cat = '" + c.code + "' THEN s.value END)";
    if (c.kind() == 'T') sql += ", sum(CASE WHEN s.cat = '" + c.code + "' THEN s.vat END)";
  }
  sql += ", h.netamt FROM h JOIN s ON s.unq = h.unq WHERE h.date BETWEEN '20160401' AND '20170331' "
         "AND substr(h.book,1,2) IN ('SL','S0','S1','S2','S3','S4') GROUP BY h.unq ORDER BY h.date, h.bn";
  long sqlRows = 0;
  const double theirs = medianMs(7, [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
    sqlRows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++sqlRows;
    sqlite3_finalize(q);
  });
  std::printf("SQLite's CASE column per category (%ld rows, index on unq): %.1f ms\n", sqlRows, theirs);
}

// Purchase bills for the C form list: 100,000 headers, a third of them
// from the out-of-state supplier, four lines each (400,000), written
// straight into a folder made by buildVatBills (which writes none).
void addPurchases(const std::string& headerFile, const std::string& lineFile) {
  auto open = [&](const std::string& file, const char* stem) {
    auto t = orv::engine::Table::open(file, orv::engine::OpenMode::Exclusive);
    t->defineTags(orv::data::engineTags(*orv::data::findTable(stem)));
    return t;
  };
  auto headers = open(headerFile, "tpurh");
  auto lines = open(lineFile, "tpurl");
  const char* suppliers[] = {"V20001", "V20002", "V20001"};
  const char* categories[] = {"T15", "T11", "T16", "F10", "T17"};
  const orv::Date start = orv::Date::fromStored("20160401");
  for (long i = 0; i < 100000; ++i) {
    char unq[16], bn[16];
    std::snprintf(unq, sizeof unq, "%06ld", i + 1);
    std::snprintf(bn, sizeof bn, "VB/%ld", i + 1);
    const std::string date = start.addDays(i * 365 / 100000).stored();
    const char* party = suppliers[i % 3];
    headers->appendRecord({{"unq", orv::engine::Value(unq)}, {"f_mbook", orv::engine::Value(i % 20 == 7 ? "P51" : "P01")},
                           {"date", orv::engine::Value(date)}, {"f_mas", orv::engine::Value(party)},
                           {"bn", orv::engine::Value(bn)}, {"bdate", orv::engine::Value::date(date)},
                           {"billamt", orv::engine::Value(Amount::fromPaise(10000 + (i * 37) % 900000).text())}});
    for (int k = 0; k < 4; ++k)
      lines->appendRecord({{"unq", orv::engine::Value(unq)}, {"f_mas", orv::engine::Value(party)},
                           {"f_mbook", orv::engine::Value("P01")}, {"date", orv::engine::Value(date)},
                           {"f_mstcat", orv::engine::Value(categories[(i + k) % 5])}});
  }
  headers->flush();
  lines->flush();
}

// The C form list by category over the year's 400,000 purchase lines,
// beside SQLite's supplier set by a join.
void cformBench(orv::Session& session, sqlite3* db) {
  long listed = 0;
  Amount check;
  const double ours = medianMs(7, [&] {
    const pv::CFormList l = pv::cformList(session, {"20160401", "20170331", true, false, {"T16"}, ""});
    listed = static_cast<long>(l.reg.grid.rowCount());
    check = listed > 0 ? l.reg.grid.total(11) : Amount();
  });
  std::printf("C form list by category over %ld purchase lines, %ld bills, before the writer: %.1f ms (check %s)\n",
              static_cast<long>(orv::programs::accounts::companyTable(session, "tpurl").recordCount()), listed, ours,
              check.text().c_str());
  exec(db,
       "CREATE TABLE ph(unq TEXT, book TEXT, date TEXT, party TEXT, bn TEXT, bdate TEXT, billamt INT);"
       "CREATE TABLE pl(party TEXT, cat TEXT); CREATE TABLE m(code TEXT PRIMARY KEY, outofstat INT); BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ph VALUES(?,?,?,?,?,?,?)", -1, &st, nullptr);
  orv::engine::Table& h = orv::programs::accounts::companyTable(session, "tpurh");
  for (h.goTop(); !h.eof(); h.skip()) {
    const std::string fields[] = {h.trimmed("unq"), h.trimmed("f_mbook"), h.trimmed("date"), h.trimmed("f_mas"),
                                  h.trimmed("bn"), h.trimmed("bdate")};
    for (int i = 0; i < 6; ++i) sqlite3_bind_text(st, i + 1, fields[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 7, Amount::ofStored(h.text("billamt")).paise());
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "INSERT INTO pl VALUES(?,?)", -1, &st, nullptr);
  orv::engine::Table& l = orv::programs::accounts::companyTable(session, "tpurl");
  for (l.goTop(); !l.eof(); l.skip()) {
    sqlite3_bind_text(st, 1, l.trimmed("f_mas").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, l.trimmed("f_mstcat").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO m VALUES(?,?)", -1, &st, nullptr);
  orv::engine::Table& mas = orv::programs::accounts::companyTable(session, "mas");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    sqlite3_bind_text(st, 1, mas.trimmed("code").c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, mas.logical("outofstat") ? 1 : 0);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; CREATE INDEX ph_party ON ph(party)");
  long rows = 0;
  const double theirs = medianMs(7, [&] {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT h.bn, h.bdate, h.billamt FROM ph h JOIN (SELECT DISTINCT party FROM pl WHERE cat = 'T16') "
                       "s ON s.party = h.party JOIN m ON m.code = h.party AND m.outofstat = 1 WHERE h.date BETWEEN "
                       "'20160401' AND '20170331' AND substr(h.book,1,2) IN ('P0','P1','P2','P3','P4') "
                       "ORDER BY h.bdate, h.bn",
                       -1, &q, nullptr);
    rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    sqlite3_finalize(q);
  });
  std::printf("SQLite's supplier set by a join (%ld rows): %.1f ms\n", rows, theirs);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const long bills = argc > 1 ? std::stol(argv[1]) : 100000;
  const bool own = argc <= 2;
  const bool quick = argc > 3 && std::string(argv[3]) == "quick";
  if (argc > 4) onlyPart = argv[4], benchRuns = 30;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_vatbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  if (own) pv::buildVatBills(dir.string(), bills);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::programs::accounts::openDemoCompany(session, dir.string());
  if (orv::programs::accounts::companyTable(session, "twsll").recordCount() == 0) {
    const std::string h = orv::programs::accounts::companyTable(session, "twslh").path();
    const std::string l = orv::programs::accounts::companyTable(session, "twsll").path();
    session.workspace().closeAll();
    addLines(h, l);
    orv::programs::accounts::openDemoCompany(session, dir.string());
  }
  const std::vector<pv::TaxCategory> categories = pv::taxCategories(session);
  const pv::Layout layout = pv::billLayout(pv::BillReport::Vat08, categories);
  pv::Selection sel = layout.selection;
  sel.from = "20160401";
  sel.to = "20170331";

  if (wanted("scan")) {
    const double scanOnly = timed(benchRuns, [&] { pv::scanBills(session, pv::Side::Sales, sel); });
    std::printf("scan alone: %.1f ms, CPU %.1f ms\n", scanOnly, lastCpu);
  }
  long listed = 0;
  Amount check;
  if (wanted("figures")) {
    const double scan = timed(benchRuns, [&] {
      const pv::BillScan s = pv::scanBills(session, pv::Side::Sales, sel);
      listed = static_cast<long>(s.bills.size());
      check = Amount();
      for (const pv::Bill& b : s.bills)
        for (const pv::Column& c : layout.columns)
          if (c.figure == pv::Figure::Value) check += s.value(b, c.take);
          else if (c.figure == pv::Figure::Vat) check += s.vat(b, c.take);
    });
    std::printf("scan and figures of %ld VAT 08 bills (of %ld): %.1f ms, CPU %.1f ms (check %s)\n", listed, bills, scan,
                lastCpu, check.text().c_str());
  }

  orv::report::xmlobj x(session, orv::report::CompanyHeading{"DEMO TRADERS", "12 MARKET ROAD", "", "PUNE"});
  const std::string printTo = orv::Date::fromStored("20160401").addDays(365 * 6 / 10).stored();
  long printed = 0;
  if (wanted("print")) {
    const double print = timed(benchRuns, [&] {
      printed = pv::printBillReport(session, x, pv::BillReport::Vat08, "20160401", printTo).bills;
      const std::string file = x.xmlshow();
      fs::remove(file);
      fs::remove(x.state().xlsxName);
    });
    std::printf("Print of %ld VAT 08 bills with its workbook: %.1f ms, CPU %.1f ms\n", printed, print, lastCpu);
  }

  // VAT 08 A and the VAT 08 summary of the year, all dealers and branches,
  // before the writer; and the grouping of one dealer row a bill alone.
  long buyers = 0;
  Amount annexureValue, summaryValue;
  double annexure = 0, annexureCpu = 0, summary = 0, summaryCpu = 0;
  if (wanted("annexure")) {
    annexure = timed(benchRuns, [&] {
      const pv::DealerAnnexure a = pv::vat08a(session, {"20160401", "20170331", pv::DealerChoice::All});
      buyers = static_cast<long>(a.rows.size());
      annexureValue = a.value;
    });
    annexureCpu = lastCpu;
  }
  long lines = 0;
  if (wanted("summary")) {
    summary = timed(benchRuns, [&] {
      const pv::CategorySummary s = pv::vat08Summary(session, {"20160401", "20170331", pv::DealerChoice::All});
      lines = static_cast<long>(s.lines.size());
      summaryValue = s.value;
    });
    summaryCpu = lastCpu;
  }
  if (wanted("annexure") || wanted("summary"))
    std::printf("VAT 08 A of the year (%ld buyers, value %s): %.1f ms, CPU %.1f ms; VAT 08 summary (%ld categories, "
                "value %s): %.1f ms, CPU %.1f ms\n",
                buyers, annexureValue.text().c_str(), annexure, annexureCpu, lines, summaryValue.text().c_str(),
                summary, summaryCpu);
  if (quick || !onlyPart.empty()) {
    if (wanted("gather")) lineRegisterBench(session, nullptr);
    session.workspace().closeAll();
    if (own) fs::remove_all(dir);
    return 0;
  }
  std::vector<pv::DealerRow> dealerRows;
  {
    const auto parties = pv::dealerParties(session);
    orv::engine::Table& h = orv::programs::accounts::companyTable(session, "twslh");
    for (h.goTop(); !h.eof(); h.skip()) {
      const auto p = parties.find(h.trimmed("f_mas"));
      pv::DealerSource src;
      if (p != parties.end()) src.partyName = p->second.name, src.partyTin = p->second.rstno;
      // One name a bill in a hundred: the grouping sorts many texts.
      src.partyName = src.partyName.substr(0, 20) + std::to_string(dealerRows.size() % 997);
      dealerRows.push_back({h.trimmed("f_mas"), pv::vat08aBuyer(src), Amount::ofStored(h.text("amt")),
                            Amount::ofStored(h.text("lstamt"))});
    }
  }
  long groups = 0;
  const double grouping = timed(7, [&] { groups = static_cast<long>(pv::groupDealers(dealerRows).size()); });
  std::printf("grouping %zu dealer rows into %ld: %.1f ms\n", dealerRows.size(), groups, grouping);

  // The same rows in SQLite, amounts in paise.
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  exec(db,
       "CREATE TABLE h(unq TEXT, date TEXT, bn TEXT, book TEXT, outofst INT, amt INT, netamt INT);"
       "CREATE TABLE s(unq TEXT, cat TEXT, value INT, vat INT);"
       "CREATE TABLE c(code TEXT PRIMARY KEY, rate INT);");
  {
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO h VALUES(?,?,?,?,?,?,?)", -1, &st, nullptr);
    orv::engine::Table& h = orv::programs::accounts::companyTable(session, "twslh");
    for (h.goTop(); !h.eof(); h.skip()) {
      sqlite3_bind_text(st, 1, h.trimmed("unq").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, h.text("date").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, h.text("bn").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, h.trimmed("f_mbook").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 5, h.logical("outofst") ? 1 : 0);
      sqlite3_bind_int64(st, 6, Amount::ofStored(h.text("amt")).paise());
      sqlite3_bind_int64(st, 7, Amount::ofStored(h.text("netamt")).paise());
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO s VALUES(?,?,?,?)", -1, &st, nullptr);
    orv::engine::Table& s = orv::programs::accounts::companyTable(session, "twslh2");
    for (s.goTop(); !s.eof(); s.skip()) {
      sqlite3_bind_text(st, 1, s.trimmed("unq").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, s.trimmed("f_mstcat").c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, Amount::ofStored(s.text("tsale")).paise());
      sqlite3_bind_int64(st, 4, Amount::ofStored(s.text("lstamt")).paise());
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?,?)", -1, &st, nullptr);
    for (const pv::TaxCategory& c : categories) {
      sqlite3_bind_text(st, 1, c.code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, c.rate);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
  }
  const char* query =
      "SELECT h.unq, h.date, h.bn, c.rate, substr(c.code,1,1), sum(s.value), sum(s.vat) FROM h "
      "JOIN s ON s.unq = h.unq JOIN c ON c.code = s.cat "
      "WHERE h.date BETWEEN '20160401' AND '20170331' AND substr(h.book,1,2) IN ('SL','S0','S1','S2','S3') "
      "AND h.outofst = 0 GROUP BY h.unq, c.code ORDER BY h.date, h.bn";
  long rows = 0;
  auto run = [&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, query, -1, &st, nullptr);
    rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    sqlite3_finalize(st);
  };
  const double plain = timed(7, run);
  exec(db, "CREATE INDEX s_unq ON s(unq)");
  const double indexed = timed(7, run);
  std::printf("SQLite join and GROUP BY (%ld rows): %.1f ms, with an index on unq %.1f ms\n", rows, plain, indexed);
  {
    exec(db, "CREATE TABLE d(name TEXT, tin TEXT, value INT, vat INT); BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO d VALUES(?,?,?,?)", -1, &st, nullptr);
    for (const pv::DealerRow& r : dealerRows) {
      sqlite3_bind_text(st, 1, r.key.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, r.key.tin.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, r.value.paise());
      sqlite3_bind_int64(st, 4, r.vat.paise());
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    long dealers = 0;
    const double grouped = timed(7, [&] {
      sqlite3_stmt* q = nullptr;
      sqlite3_prepare_v2(db, "SELECT name, tin, sum(value), sum(vat) FROM d GROUP BY name, tin ORDER BY name, tin", -1,
                         &q, nullptr);
      dealers = 0;
      while (sqlite3_step(q) == SQLITE_ROW) ++dealers;
      sqlite3_finalize(q);
    });
    std::printf("SQLite GROUP BY of the same dealer rows (%ld dealers): %.1f ms\n", dealers, grouped);
  }
  lineRegisterBench(session, db);
  taxTypeBench(session, db);
  if (orv::programs::accounts::companyTable(session, "tpurl").recordCount() == 0) {
    const std::string h = orv::programs::accounts::companyTable(session, "tpurh").path();
    const std::string l = orv::programs::accounts::companyTable(session, "tpurl").path();
    session.workspace().closeAll();
    addPurchases(h, l);
    orv::programs::accounts::openDemoCompany(session, dir.string());
  }
  cformBench(session, db);
  sqlite3_close(db);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
