#include "programs/accounts/demo_ledger.h"

#include <cstdio>
#include <filesystem>

#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// Opens a company table exclusively with its registry tags.
std::unique_ptr<Table> openWithTags(const std::string& data, const char* stem, bool tags) {
  auto t = Table::open(data::tableFile(data, "DT", stem), engine::OpenMode::Exclusive);
  if (tags) t->defineTags(data::engineTags(*data::findTable(stem)));
  return t;
}

}  // namespace

DemoLedger buildDemoLedger(const std::string& dir, long rows, int accounts) {
  data::buildDemo(dir);
  DemoLedger result;
  {
    auto years = Table::open((std::filesystem::path(dir) / "controls" / "actyears.dbf").string());
    years->goTop();
    result.dataFolder = (std::filesystem::path(dir) / years->trimmed("datapath")).lexically_normal().string();
    result.yearStart = years->text("datestrt");
    result.yearEnd = years->text("dateend");
    if (result.yearStart.size() != 8) result.yearStart = years->date("datestrt");
    if (result.yearEnd.size() != 8) result.yearEnd = years->date("dateend");
  }
  const std::string& data = result.dataFolder;
  const int parties = std::max(1, accounts - 1);
  {
    auto mas = openWithTags(data, "mas", true);
    for (int p = 0; p < parties; ++p) {
      const std::string n = digits(10001 + p, 5);
      mas->appendRecord({{"code", Value("P" + n)}, {"name", Value("PARTY " + n)}, {"f_msch", Value("B02")},
                         {"city", Value(p % 2 ? "PUNE" : "NASIK")}, {"atype", Value(1)}});
    }
    mas->flush();
  }
  const Date start = Date::fromStored(result.yearStart);
  const long documents = (rows + 1) / 2;
  {
    // Rows appended without tags, then the tags built once from them.
    auto ledger = openWithTags(data, "zlgr", false);
    std::uint64_t seed = 88172645463325252ull;
    for (long d = 0; d < documents; ++d) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      const double amount = static_cast<double>(10000 + seed % 990000) / 100.0;
      const std::string key = digits(d + 1, 6);
      const std::string party = "P" + digits(10001 + static_cast<long>((seed >> 20) % parties), 5);
      const std::string date = start.addDays(d * 365 / std::max(1L, documents)).stored();
      const std::string bill = "SL/" + key;
      ledger->appendRecord({{"unq", Value("S01" + key)}, {"date", Value(date)}, {"f_mas", Value(party)},
                            {"amt", Value(-amount)}, {"cd", Value("D")}, {"desa", Value("BILL NO. " + bill)},
                            {"vn", Value(static_cast<double>(d + 1))}, {"bn", Value(bill)},
                            {"duedate", Value::date(date)}, {"f_mbrnch", Value("000000")}, {"f_mbook", Value("S01")}});
      ledger->appendRecord({{"unq", Value("S01" + key)}, {"date", Value(date)}, {"f_mas", Value("S00001")},
                            {"amt", Value(amount)}, {"cd", Value("C")}, {"desa", Value("BILL NO. " + bill)},
                            {"desb", Value(party)}, {"vn", Value(static_cast<double>(d + 1))},
                            {"f_mbrnch", Value("000000")}, {"f_mbook", Value("S01")}});
    }
    ledger->defineTags(data::engineTags(*data::findTable("zlgr")));
    ledger->reindex();
  }
  result.rows = documents * 2;
  result.accounts = parties + 1;
  return result;
}

}  // namespace orv::programs::accounts
