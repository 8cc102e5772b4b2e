/*
 * Fills a freshly made demo installation with generated masters and document lines. The base
 * installation is built first, and its year list then tells where the data folder is and when the
 * year starts. Units, branches and products are written next, and after them the lines that refer
 * to them by code. Each table is held by a Bulk whose destructor builds the tags, so the end of a
 * scope completes its index files. A product's position decides whether it is boxed or kept per
 * serial, and both the master loop and the line loop must apply the same remainder rule.
 */
#include "programs/stock/stock_demo.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/date.h"

namespace orv::programs::stock {
namespace {

using engine::Table;
using engine::Value;

// Pads with zeros, so digits(42, 5) gives 00042. The width is a minimum: a longer number comes out
// whole, not cut.
std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// Opened exclusively, rows appended without tags, tags built once at the end.
struct Bulk {
  std::unique_ptr<Table> table;
  // Kept as a bare pointer until the destructor uses it, so the string must outlive the object, as
  // a literal does.
  const char* stem;
  Bulk(const std::string& data, const char* s)
      : table(Table::open(data::tableFile(data, "DT", s), engine::OpenMode::Exclusive)), stem(s) {}
  ~Bulk() {
    // The schema entry is dereferenced unchecked, so the stem must be one that the schema knows.
    table->defineTags(data::engineTags(*data::findTable(stem)));
    table->reindex();
  }
};

}  // namespace

// `products` must be at least 1 when there are lines to write, since each line draws its product
// by a remainder on it.
DemoLines buildDemoLines(const std::string& dir, long lines, int products) {
  data::buildDemo(dir);
  DemoLines result;
  std::string yearStart;
  {
    auto years = Table::open((std::filesystem::path(dir) / "controls" / "actyears.dbf").string());
    years->goTop();
    result.dataFolder = (std::filesystem::path(dir) / years->trimmed("datapath")).lexically_normal().string();
    yearStart = years->text("datestrt");
    // When the text form is not the eight characters of yyyymmdd, the field is read as a date
    // instead.
    if (yearStart.size() != 8) yearStart = years->date("datestrt");
  }
  const std::string& data = result.dataFolder;
  const Date start = Date::fromStored(yearStart);
  const char* branches[] = {"000000", "000001", "000002"};
  result.products = products;
  {
    Bulk mbrnch(data, "mbrnch");
    for (const char* b : {"000001", "000002"})
      mbrnch.table->appendRecord({{"code", Value(b)}, {"name", Value(std::string("BRANCH ") + b)}});
    Bulk ucmas(data, "ucmas");
    ucmas.table->appendRecord({{"code", Value("000002")}, {"name", Value("BOX")}, {"baseunit", Value(7)},
                               {"minorunit", Value(5)}, {"piece", Value(12)}});
    Bulk mprd(data, "mprd"), mprdp(data, "mprdp"), mprdu(data, "mprdu");
    // The last digit of `p` sets the kind: 0 is boxed, 7 to 9 are kept per serial. Codes run one
    // ahead of `p`, so p = 10 is Q00011 and boxed, and p = 17 is Q00018 and kept per serial.
    for (int p = 0; p < products; ++p) {
      const std::string code = "Q" + digits(p + 1, 5);
      const bool boxed = p % 10 == 0;
      mprd.table->appendRecord({{"code", Value(code)}, {"name", Value("ITEM " + code)}, {"f_mstcat", Value("T01")},
                                {"f_ucmas", Value("000001")}, {"f_mcmpny", Value("001")},
                                {"lotwise", Value(p % 10 >= 7)}});
      mprdp.table->appendRecord({{"code", Value(code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")}});
      mprdu.table->appendRecord({{"code", Value(code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")},
                                 {"baseunit", Value(boxed ? "000002" : "000001")}, {"stkround", Value(2)}});
      // A boxed product gets a second unit row, because its lines may be in either unit, 000001 or
      // 000002.
      if (boxed)
        mprdu.table->appendRecord({{"code", Value(code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000002")},
                                   {"baseunit", Value("000002")}, {"stkround", Value(2)}});
    }
  }
  {
    Bulk tpurl(data, "tpurl"), twsll(data, "twsll"), topenl(data, "topenl");
    Bulk tpurld(data, "tpurld"), twsld(data, "twsld"), topnld(data, "topnld"), mbatch(data, "mbatch");
    // These arrays and `books` are indexed by `kind` and must stay in step. The pointers are
    // borrowed from the Bulks above and hold only inside this scope.
    Table* lineTables[] = {tpurl.table.get(), twsll.table.get(), topenl.table.get()};
    Table* serialTables[] = {tpurld.table.get(), twsld.table.get(), topnld.table.get()};
    const char* books[] = {"P01", "S01", "S01"};
    long bought = 0, sold = 0;
    // Xorshift state: it must not start at zero, which would stay zero for ever. The fixed start
    // makes equal arguments give the same choices in each run.
    std::uint64_t seed = 88172645463325252ull;
    for (long i = 0; i < lines; ++i) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      const int side = static_cast<int>(i % 3);
      const int p = static_cast<int>(seed % static_cast<std::uint64_t>(products));
      const bool serialKept = p % 10 >= 7;
      // Every serial sold has been bought: a sale with none left buys instead.
      const int kind = serialKept && side != 0 && sold >= bought ? 0 : side;
      const std::string code = "Q" + digits(p + 1, 5);
      // Four lines in a row share one `unq`: i = 0 to 3 give 000001, i = 4 gives 000002. `eunq` is
      // different for each line.
      const std::string unq = digits(i / 4 + 1, 6);
      const std::string eunq = digits(i + 1, 9);
      // Branch, day, quantity and unit each use the seed shifted by a different amount, so that
      // they do not simply follow the product. The days run from 0 to 29 after the year's start.
      const char* branch = branches[(seed >> 16) % 3];
      const std::string date = start.addDays(static_cast<long>((seed >> 24) % 30)).stored();
      const double qty = serialKept ? 1 : static_cast<double>(1 + (seed >> 32) % 5);
      const bool inBoxes = p % 10 == 0 && (seed >> 40) % 2 == 0;
      lineTables[kind]->appendRecord({{"unq", Value(unq)},
                                      {"eunq", Value(eunq)},
                                      {"f_mbook", Value(books[kind])},
                                      {"date", Value(date)},
                                      {"f_mbrnch", Value(branch)},
                                      {"f_mprd", Value(code)},
                                      {"f_mpack", Value("000000")},
                                      {"f_ucmas", Value(inBoxes ? "000002" : "000001")},
                                      {"f_mstcat", Value("T01")},
                                      {"qty", Value(qty)},
                                      {"rate", Value(100.0)},
                                      {"amt", Value(qty * 100)}});
      ++result.lines;
      if (!serialKept) continue;
      std::string serial;
      if (kind == 0) {
        serial = digits(++bought, 9);
        mbatch.table->appendRecord({{"code", Value(serial)}, {"batch", Value("SN" + serial)}, {"f_mprd", Value(code)},
                                    {"f_mpack", Value("000000")}});
      } else {
        // Serials go out in the order they came in. `sold` cannot pass `bought`, as `kind` has
        // already turned such a line into a purchase.
        serial = digits(++sold, 9);
      }
      serialTables[kind]->appendRecord({{"unq", Value(unq)},
                                        {"eunq", Value(eunq)},
                                        {"erunq", Value(digits(i + 1, 10))},
                                        {"f_mbatch", Value(serial)},
                                        {"qty", Value(1.0)},
                                        {"f_mbrnch", Value(branch)},
                                        {"date", Value(date)},
                                        {"f_mbook", Value(books[kind])},
                                        {"f_mprd", Value(code)}});
      ++result.serialRows;
    }
  }
  return result;
}

}  // namespace orv::programs::stock
