#pragma once
// A company for counting stock: two branches (A "000001", B "000002"), a
// charger counted in boxes of 12 pieces, a phone kept per serial (serials
// S1, S2), a phone whose serials are ignored on purchases, a medicine kept
// in batches, a service and an e-top product; rows of the line tables are
// written straight, as the entry screens leave them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/stock/stock_rebuild.h"
#include "support/test_company.h"

namespace orv::programs::stock::testing {

using inv::testing::Row;
using inv::testing::tableOf;

inline constexpr const char* kCharger = "C00001";
inline constexpr const char* kPhone = "L00001";
inline constexpr const char* kLoosePhone = "G00001";  // serials ignored on purchases
inline constexpr const char* kMedicine = "M00001";
inline constexpr const char* kService = "V00001";
inline constexpr const char* kTopUp = "E00001";
inline constexpr const char* kPack = "000001";
inline constexpr const char* kBox = "000001";
inline constexpr const char* kPcs = "000002";
inline constexpr const char* kNotation = "X1X1X1";
inline constexpr const char* kBranchA = "000001";
inline constexpr const char* kBranchB = "000002";
inline constexpr const char* kSerial1 = "000000001";
inline constexpr const char* kSerial2 = "000000002";
inline constexpr const char* kBatch = "000000010";

class StockCompany : public ::testing::Test {
 public:  // the case table writes its rows through the fixture
  void SetUp() override {
    inv::testing::openDocumentCompany(session, company);
    // The stock rebuild checks the user's right on its menu id.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "stkrpt"}, {"lv", 1}});
    add("mbrnch", {{"code", kBranchA}, {"name", "BRANCH A"}});
    add("mbrnch", {{"code", kBranchB}, {"name", "BRANCH B"}});
    add("mpack", {{"code", kPack}, {"name", "STANDARD"}});
    add("ucmas", {{"code", kBox}, {"name", "BOX"}, {"baseunit", 7}, {"minorunit", 5}, {"piece", 12}});
    add("ucmas", {{"code", kPcs}, {"name", "PCS"}, {"baseunit", 5}, {"minorunit", 5}});
    add("mprdu", {{"code", kCharger}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdu", {{"code", kCharger}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kBox}, {"stkround", 2}});
    for (const char* p : {kPhone, kLoosePhone, kMedicine, kService, kTopUp})
      add("mprdu", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
    for (const char* p : {kCharger, kPhone, kLoosePhone, kMedicine, kService, kTopUp})
      add("mprdp", {{"code", p}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    add("prd", {{"code", kCharger}, {"name", "CHARGER"}});
    add("prd", {{"code", kPhone}, {"name", "PHONE"}, {"lotwise", true}});
    add("prd", {{"code", kLoosePhone}, {"name", "LOOSE PHONE"}, {"lotwise", true}, {"ig_lot_pur", true}});
    add("prd", {{"code", kMedicine}, {"name", "SYRUP"}});
    add("prd", {{"code", kService}, {"name", "REPAIR"}, {"servprd", true}});
    add("prd", {{"code", kTopUp}, {"name", "TOP UP"}, {"etop", true}});
    add("BATCH", {{"code", kSerial1}, {"batch", "S1"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
    add("BATCH", {{"code", kSerial2}, {"batch", "S2"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
    add("BATCH", {{"code", kBatch}, {"batch", "B10"}, {"f_mprd", kMedicine}, {"f_mpack", kPack}});
  }

  void add(const std::string& alias, const Row& row) { inv::testing::addRow(session, alias, row); }

  // A line of `alias`: document `unq`, book, date and branch, product in
  // the standard pack, unit, quantity; `extra` fields after.
  void line(const char* alias, const std::string& eunq, const std::string& unq, const char* book, const char* date,
            const char* branch, const char* product, const char* unit, double qty, Row extra = {}) {
    Row row = {{std::string(alias) == "tsopl" ? "seunq" : "eunq", eunq},
               {"unq", unq},
               {"f_mbook", book},
               {"date", date},
               {"f_mbrnch", branch},
               {"f_mprd", product},
               {"f_mpack", kPack},
               {"f_ucmas", unit},
               {"qty", qty}};
    row.insert(row.end(), extra.begin(), extra.end());
    add(alias, row);
  }
  // A serial row of line `eunq`.
  void serialRow(const char* alias, const std::string& erunq, const std::string& eunq, const std::string& unq,
                 const char* book, const char* date, const char* branch, const char* product, const char* serial,
                 double qty, Row extra = {}) {
    Row row = {{"erunq", erunq}, {"eunq", eunq},     {"unq", unq},         {"f_mbook", book}, {"date", date},
               {"f_mbrnch", branch}, {"f_mprd", product}, {"f_mbatch", serial}, {"qty", qty}};
    row.insert(row.end(), extra.begin(), extra.end());
    add(alias, row);
  }

  // The one row of `alias` matching `match`; fails the test when there is
  // not exactly one.
  double number(const char* alias, const rows::Match& match, const char* field) {
    engine::Table& t = tableOf(session, alias);
    t.setFilter({});
    t.setOrder("");
    double value = 0;
    int found = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (rows::matches(t.record(), match)) {
        ++found;
        value = t.number(field);
      }
    EXPECT_EQ(found, 1) << alias << " rows matching";
    return value;
  }
  std::string text(const char* alias, const rows::Match& match, const char* field) {
    engine::Table& t = tableOf(session, alias);
    t.setFilter({});
    t.setOrder("");
    std::string value;
    int found = 0;
    for (t.goTop(); !t.eof(); t.skip())
      if (rows::matches(t.record(), match)) {
        ++found;
        value = t.trimmed(field);
      }
    EXPECT_EQ(found, 1) << alias << " rows matching";
    return value;
  }

  ScriptedUi ui;
  Session session{ui};
  orv::testing::TestCompany company{"orv_stock"};
};

}  // namespace orv::programs::stock::testing
