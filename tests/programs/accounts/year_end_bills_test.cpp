// The bills the year end carries, read from the bill rows in parts on
// threads: the same bills, order, amounts and rows as one walk of the rows,
// with bills whose rows (and own rows) lie in several parts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "programs/accounts/year_end.h"
#include "programs/posting/outstanding.h"
#include "support/temp_dir.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_yearendbills") {}
};

// One walk of the rows in record order, as the carry reads them.
std::vector<BillUpTo> byOneWalk(Table& t, const std::string& e8) {
  std::map<std::string, std::size_t> at;
  std::vector<BillUpTo> out;
  for (t.goTop(); !t.eof(); t.skip()) {
    if (t.trimmed("date") > e8) continue;
    const std::string key = t.text("f_mas") + "|" + t.text("bndt") + "|" + t.text("bn");
    auto [it, added] = at.try_emplace(key, out.size());
    if (added) out.push_back({key, Amount(), 0, false});
    BillUpTo& b = out[it->second];
    b.open += posting::billRowOpen(Amount::ofStored(t.text("amt")), Amount::ofStored(t.text("disc")),
                                   Amount::ofStored(t.text("intr")), Amount::ofStored(t.text("tds")),
                                   Amount::ofStored(t.text("bcomm")));
    const bool own = t.trimmed("idxkey").empty();
    if (b.first == 0 || (own && !b.own)) {
      b.first = t.recno();
      b.own = own;
    }
  }
  return out;
}

std::vector<std::string> shown(const std::vector<BillUpTo>& bills) {
  std::vector<std::string> out;
  for (const BillUpTo& b : bills)
    out.push_back(b.key + " " + b.open.text() + " " + std::to_string(b.first) + (b.own ? " own" : ""));
  return out;
}

}  // namespace

TEST(YearEndBills, ReadInPartsTheyAreTheBillsOfOneWalk) {
  TempDir tmp;
  auto t = Table::create(tmp / "olgr.dbf", {{"unq", 'C', 9, 0},    {"f_mas", 'C', 6, 0}, {"bndt", 'C', 8, 0},
                                            {"bn", 'C', 10, 0},    {"idxkey", 'C', 1, 0}, {"date", 'C', 8, 0},
                                            {"amt", 'N', 14, 2},  {"disc", 'N', 14, 2},  {"intr", 'N', 14, 2},
                                            {"tds", 'N', 14, 2},  {"bcomm", 'N', 14, 2}});
  // 210,000 rows (four parts of 52,500), 3,000 bills each with a row every
  // 3,000 rows, so every bill has rows in every part. A bill's own row
  // (blank idxkey) stands in the third part for the even bills, and also
  // in the first for every fifth; from the third round on, every eleventh
  // row (never an own row) is dated after E.
  constexpr int kRows = 210000, kBills = 3000;
  std::vector<std::vector<std::pair<std::string, Value>>> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    const int bill = i % kBills, round = i / kBills;
    const bool own = (round == 50 && bill % 2 == 0) || (round == 1 && bill % 5 == 0);
    rows.push_back({{"unq", Value("R" + std::to_string(i))},
                    {"f_mas", Value("P0000" + std::to_string(bill % 7))},
                    {"bndt", Value("202404" + std::to_string(10 + bill % 18))},
                    {"bn", Value("B" + std::to_string(bill))},
                    {"idxkey", Value(std::string(own ? "" : "1"))},
                    {"date", Value(std::string(round >= 2 && i % 11 == 0 && !own ? "20250401" : "20250101"))},
                    {"amt", Value(std::to_string((i % 97) - 48) + "." + std::to_string(10 + i % 90))},
                    {"disc", Value(std::string(i % 13 == 0 ? "1.25" : "0"))},
                    {"tds", Value(std::string(i % 17 == 0 ? "0.40" : "0"))}});
  }
  t->appendRecords(rows);
  rows.clear();
  const std::string e8 = "20250331";
  const std::vector<std::string> expected = shown(byOneWalk(*t, e8));
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kBills));
  EXPECT_EQ(shown(billsUpTo(*t, e8, 1)), expected);
  EXPECT_EQ(shown(billsUpTo(*t, e8, 4)), expected);
  EXPECT_EQ(shown(billsUpTo(*t, e8, 3)), expected);
  // Every bill found its own row where it has one, the even ones only in
  // the third part.
  const std::vector<BillUpTo> bills = billsUpTo(*t, e8, 4);
  for (std::size_t i = 0; i < bills.size(); ++i) {
    const bool hasOwn = i % 2 == 0 || i % 5 == 0;
    EXPECT_EQ(bills[i].own, hasOwn) << bills[i].key;
    if (i % 5 == 0) EXPECT_EQ(bills[i].first, kBills + i + 1) << bills[i].key;
    else if (i % 2 == 0) EXPECT_EQ(bills[i].first, 50u * kBills + i + 1) << bills[i].key;
    else EXPECT_EQ(bills[i].first, i + 1) << bills[i].key;
  }
}

}  // namespace orv::programs::accounts
