/*
 * Checks that rows::fieldByCode finds a master row by its code and returns one field trimmed,
 * leaving the table where it stood. Six lookups run once against a table with a tag on its code
 * and once against a table without it, and both must give the same answers. A blank code, an
 * unknown code and the code of a deleted row each give an empty string.
 */
#include "lib/rows.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/table.h"

namespace orv {
namespace {

using engine::Cursor;
using engine::Value;

// A master of three rows, one of them deleted, with or without its code tag.
std::unique_ptr<Cursor> master(bool tagged) {
  auto t = std::make_unique<Cursor>(
      std::vector<engine::Field>{{"code", 'C', 6, 0}, {"name", 'C', 20, 0}, {"city", 'C', 10, 0}}, "mas");
  t->appendRecord({{"code", Value("A00002")}, {"name", Value("  BHIMA TRADERS ")}, {"city", Value("PUNE")}});
  t->appendRecord({{"code", Value("A00001")}, {"name", Value("ASHA STORES")}, {"city", Value("NASIK")}});
  t->appendRecord({{"code", Value("A00003")}, {"name", Value("GONE AWAY")}});
  // Acts on the current row, which after the append is A00003.
  t->deleteRecord();
  if (tagged) t->addTemporaryTag({"code", [](const engine::Record& r) { return r.text("code"); }, false, 6, "code"});
  return t;
}

struct LookupCase {
  const char* name;
  const char* code;
  const char* field;
  const char* want;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FieldByCode : public ::testing::TestWithParam<std::tuple<LookupCase, bool>> {};

TEST_P(FieldByCode, GivesTheRowsFieldAndKeepsThePlace) {
  const auto& [c, tagged] = GetParam();
  auto t = master(tagged);
  // Without an order the rows stand as appended, so record 1 is A00002; in code order A00001 would
  // come first. The checks of place and order below need this known start.
  t->setOrder("");
  t->go(1);
  EXPECT_EQ(rows::fieldByCode(*t, c.code, c.field), c.want);
  EXPECT_EQ(t->recno(), 1u) << "the table's place is kept";
  EXPECT_EQ(t->order(), "") << "the table's order is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FieldByCode,
    ::testing::Combine(::testing::Values(LookupCase{"NameTrimmed", "A00002", "name", "BHIMA TRADERS"},
                                         LookupCase{"CodeWithBlanks", " A00001 ", "name", "ASHA STORES"},
                                         LookupCase{"AnotherField", "A00001", "city", "NASIK"},
                                         LookupCase{"BlankCode", "  ", "name", ""},
                                         LookupCase{"MissingCode", "A00009", "name", ""},
                                         LookupCase{"DeletedRow", "A00003", "name", ""}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Combine runs each case twice and test names must be unique, hence the suffix:
      // NameTrimmedTagged and NameTrimmedScanned.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Tagged" : "Scanned");
    });

}  // namespace
}  // namespace orv
