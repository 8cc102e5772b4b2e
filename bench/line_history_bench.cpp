// What the trade line screens read of earlier deals, on many line rows: the
// party's last deal in a product and pack through the `mas` tag (medical
// lines, sales and purchase side), and the product's last purchase up to a
// date through the `prddate` tag (weight lines).
//
//   line_history_bench [LINES] [DIR]
//
// Builds the demo installation in DIR (a fresh temporary folder when not
// given, removed afterwards) and appends LINES sales lines (`twsll`) and
// LINES purchase lines (`tpurl`), 300,000 each by default, over 500 parties,
// 2,000 products and the year's days, with their tags built once. Then it
// times each lookup for 400 party-product pairs that have lines and 100
// that have none (sales and purchase side), and the last purchase of 400
// products, and prints the first (wall and CPU), the median and the
// slowest of each. Then another seat changes 30,000 rows of each table and
// appends 30,000 (a backlog the close leaves in the index file's log), and
// a second session times the same. Every tagged answer of a sample is
// checked against a plain scan of the table. The rows carry the head
// office's branch, as the saves write them; ORV_BENCH_BLANK_BRANCH=1 leaves
// it blank, so the first opening fills every row's branch and the first
// lookup re-keys every row.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/lines/line_history.h"
#include "programs/accounts/demo_documents.h"

namespace fs = std::filesystem;
namespace pl = orv::programs::lines;
using orv::engine::Table;
using orv::engine::Value;

namespace {

std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

struct Pair {
  std::string book, party, product;
};

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The first lookup of a table reads its tags in; the others are what a
// line entry meets from then on.
struct Figures {
  double first = 0, median = 0, slowest = 0;
};
Figures figuresOf(std::vector<double> times) {
  const double first = times.front();
  times.erase(times.begin());
  std::sort(times.begin(), times.end());
  return {first, times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const long lineRows = argc > 1 ? std::stol(argv[1]) : 300000;
  // ORV_BENCH_BLANK_BRANCH=1 appends the rows without a branch, as older
  // files hold them: the first opening then fills every row's branch
  // (BRNCHREPL), so the first lookup re-keys every row of the snapshot.
  const bool blankBranch = std::getenv("ORV_BENCH_BLANK_BRANCH") != nullptr;
  bool own = false;
  const fs::path dir = orv::bench::benchFolder(argc, argv, 2, "orv_lhbench", own);
  auto t0 = std::chrono::steady_clock::now();
  orv::data::buildDemo(dir.string());
  std::string data, yearStart, yearEnd;
  {
    auto years = Table::open((dir / "controls" / "actyears.dbf").string());
    years->goTop();
    data = (dir / years->trimmed("datapath")).lexically_normal().string();
    yearStart = years->text("datestrt");
    if (yearStart.size() != 8) yearStart = years->date("datestrt");
    yearEnd = years->text("dateend");
    if (yearEnd.size() != 8) yearEnd = years->date("dateend");
  }
  const orv::Date start = orv::Date::fromStored(yearStart);
  constexpr int kParties = 500, kProducts = 2000;
  std::vector<Pair> having;
  std::vector<std::string> bought;
  {
    // Appended without tags, each tag built once at the end.
    std::unique_ptr<Table> sales = Table::open(orv::data::tableFile(data, "DT", "twsll"), orv::engine::OpenMode::Exclusive);
    std::unique_ptr<Table> purchases =
        Table::open(orv::data::tableFile(data, "DT", "tpurl"), orv::engine::OpenMode::Exclusive);
    std::uint64_t seed = 88172645463325252ull;
    for (int side = 0; side < 2; ++side) {
      Table& t = side == 0 ? *sales : *purchases;
      for (long i = 0; i < lineRows; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const std::string party = (side == 0 ? "R" : "V") + digits(static_cast<long>(seed % kParties) + 1, 5);
        const std::string product = "Q" + digits(static_cast<long>((seed >> 12) % kProducts) + 1, 5);
        const std::string book = side == 0 ? ((seed >> 30) % 4 == 0 ? "S08" : "S01") : ((seed >> 30) % 4 == 0 ? "P08" : "P01");
        const std::string date = start.addDays(static_cast<long>((seed >> 36) % 365)).stored();
        t.appendRecord({{"unq", Value(digits(i / 4 + 1, 6))},
                        {"eunq", Value(digits(i + 1, 9))},
                        {"f_mbook", Value(book)},
                        {"f_mbrnch", Value(blankBranch ? "" : "000000")},
                        {"f_mas", Value(party)},
                        {"bn", Value(digits(i / 4 + 1, 10))},
                        {"date", Value(date)},
                        {"f_mprd", Value(product)},
                        {"f_mpack", Value("000000")},
                        {"qty", Value(static_cast<double>(1 + (seed >> 44) % 9))},
                        {"rate", Value(100.0 + static_cast<double>((seed >> 48) % 50))},
                        {"netrate", Value(112.0)}});
        if (i % (lineRows / 400 + 1) == 0) {
          having.push_back({book, party, product});
          if (side == 1) bought.push_back(product);
        }
      }
    }
    for (auto [table, stem] : {std::pair{sales.get(), "twsll"}, std::pair{purchases.get(), "tpurl"}}) {
      table->defineTags(orv::data::engineTags(*orv::data::findTable(stem)));
      table->reindex();
    }
  }
  std::printf("demo company: %ld sales lines and %ld purchase lines, built in %.1f s\n", lineRows, lineRows,
              msSince(t0) / 1000);

  std::vector<Pair> missing;
  for (int i = 0; i < 100; ++i) missing.push_back({i % 2 == 0 ? "S01" : "P01", "Z" + digits(i + 1, 5), "Q00001"});
  // Sales-side pairs first, then purchase-side: each table's first lookup
  // is the first of its list.
  std::stable_partition(having.begin(), having.end(), [](const Pair& p) { return p.book[0] == 'S'; });
  std::stable_partition(missing.begin(), missing.end(), [](const Pair& p) { return p.book[0] == 'S'; });
  int wrong = 0;

  // One session: the company opened as the program opens it, every lookup
  // timed (wall and CPU), ten answers checked against a scan.
  const auto session = [&](const char* title) {
    std::printf("%s\n", title);
    orv::ScriptedUi ui;
    orv::Session session(ui);
    orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
    auto& ws = session.workspace();

    // A plain scan's answer, for the check and as the figure the tags save.
    const auto scanDeal = [&](const Pair& p) {
      Table& t = *ws.byAlias(p.book[0] == 'S' ? "twsll" : "tpurl");
      const std::string order = t.order();
      t.setOrder("");
      std::string best, bestUnq;
      for (t.goTop(); !t.eof(); t.skip()) {
        if (t.trimmed("f_mas") != p.party || t.trimmed("f_mprd") != p.product || t.trimmed("f_mbook") != p.book) continue;
        const std::string d = t.trimmed("date"), u = t.trimmed("unq");
        if (best.empty() || d > best || (d == best && u > bestUnq)) {
          best = d;
          bestUnq = u;
        }
      }
      t.setOrder(order);
      return best;
    };

    std::vector<double> dealHit, dealMiss, purchase, firstCpu;
    for (const Pair& p : having) {
      const double c = orv::bench::cpuMs();
      const auto s = std::chrono::steady_clock::now();
      const orv::programs::lines::LastDeal deal = pl::lastDeal(session, p.book, p.party, p.product, "000000");
      dealHit.push_back(msSince(s));
      if (&p == &having.front() || &p == &having[having.size() / 2]) firstCpu.push_back(orv::bench::cpuMs() - c);
      if (!deal.found) ++wrong;
    }
    for (const Pair& p : missing) {
      const auto s = std::chrono::steady_clock::now();
      if (pl::lastDeal(session, p.book, p.party, p.product, "000000").found) ++wrong;
      dealMiss.push_back(msSince(s));
    }
    for (const std::string& product : bought) {
      const double c = orv::bench::cpuMs();
      const auto s = std::chrono::steady_clock::now();
      if (!pl::lastPurchase(session, product, yearEnd).found) ++wrong;
      purchase.push_back(msSince(s));
      if (&product == &bought.front()) firstCpu.push_back(orv::bench::cpuMs() - c);
    }
    // Ten samples checked against a scan of the whole table (and timed).
    std::vector<double> scans;
    for (std::size_t i = 0; i < having.size(); i += having.size() / 10 + 1) {
      const auto s = std::chrono::steady_clock::now();
      const std::string scanned = scanDeal(having[i]);
      scans.push_back(msSince(s));
      if (pl::lastDeal(session, having[i].book, having[i].party, having[i].product, "000000").date != scanned) ++wrong;
    }

    const std::vector<double> salesHits(dealHit.begin(), dealHit.begin() + static_cast<long>(having.size() / 2));
    const std::vector<double> purchaseHits(dealHit.begin() + static_cast<long>(having.size() / 2), dealHit.end());
    const auto show = [](const char* what, const std::vector<double>& times, double cpu) {
      const Figures f = figuresOf(times);
      std::printf("%-46s first %8.3f ms (CPU %.3f), then %7.3f ms median, %7.3f ms slowest  (%zu)\n", what, f.first,
                  cpu, f.median, f.slowest, times.size());
    };
    show("party's last deal, sales lines", salesHits, firstCpu[0]);
    show("party's last deal, purchase lines", purchaseHits, firstCpu[1]);
    show("party's last deal, pairs without lines", dealMiss, 0);
    show("product's last purchase up to the year end", purchase, firstCpu[2]);
    std::sort(scans.begin(), scans.end());
    std::printf("%-46s %8.1f ms median  (%zu scans)\n", "the same last deal by a scan of the table",
                scans[scans.size() / 2], scans.size());
    ws.closeAll();
  };
  session("first session after the tags were built:");

  // Another seat changes rows after the snapshot, as many as leave it in
  // place at the close (a log under 256 KB, fewer than 32,768 new rows):
  // the next session's first lookup keys them from the rows.
  constexpr long kChanged = 30000, kAppended = 30000;
  {
    for (const char* stem : {"twsll", "tpurl"}) {
      std::unique_ptr<Table> t = Table::open(orv::data::tableFile(data, "DT", stem));
      const long step = std::max(1L, static_cast<long>(t->recordCount()) / kChanged);
      long changed = 0;
      for (std::uint32_t n = 1; n <= t->recordCount() && changed < kChanged; n += static_cast<std::uint32_t>(step), ++changed) {
        t->go(n);
        t->replace("date", Value(start.addDays(static_cast<long>(n % 365)).stored()));
      }
      for (long i = 0; i < kAppended; ++i) {
        t->go(static_cast<std::uint32_t>(1 + i * 7 % static_cast<long>(t->recordCount())));
        std::vector<std::pair<std::string, Value>> row;
        for (const char* f : {"unq", "eunq", "f_mbook", "f_mbrnch", "f_mas", "bn", "f_mprd", "f_mpack", "qty", "rate",
                              "netrate"})
          row.push_back({f, t->value(f)});
        row.push_back({"date", Value(start.addDays(static_cast<long>(i % 365)).stored())});
        t->appendRecord(row);
      }
    }
  }
  std::printf("another seat changed %ld rows and appended %ld of each table\n", kChanged, kAppended);
  session("the next session:");
  std::printf("answers that disagree with the scan or are missing: %d\n", wrong);
  if (own) fs::remove_all(dir);
  return wrong == 0 ? 0 : 1;
}
