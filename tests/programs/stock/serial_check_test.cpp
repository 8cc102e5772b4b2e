// The serial check list: which lines it lists, in what order, and its
// workbook.
#include "programs/stock/serial_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "stock_fixture.h"

namespace orv::programs::stock {
namespace {

using testing::kBatch;
using testing::kBranchA;
using testing::kCharger;
using testing::kPcs;
using testing::kPhone;
using testing::kSerial1;
using testing::kSerial2;

// A quantity without the decimals of its field ("2" for 2.00000).
std::string quantity(const Decimal& q) {
  std::string t = q.text();
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  return t;
}

std::string describe(const SerialMismatch& m) {
  return m.product + " " + m.name + " " + quantity(m.lineQty) + "/" + quantity(m.serialQty) + " " + m.bn + " " +
         m.date;
}

std::vector<std::string> describe(const std::vector<SerialMismatch>& rows) {
  std::vector<std::string> out;
  for (const auto& m : rows) out.push_back(describe(m));
  return out;
}

class SerialCheckList : public testing::StockCompany {
 protected:
  void purchase(const std::string& eunq, const std::string& unq, const char* date, const char* product, double qty,
                const char* bn, testing::Row extra = {}) {
    extra.push_back({"bn", bn});
    line("tpurl", eunq, unq, "P01", date, kBranchA, product, kPcs, qty, extra);
  }
  void sale(const std::string& eunq, const std::string& unq, const char* book, const char* date, double qty,
            const char* bn) {
    line("twsll", eunq, unq, book, date, kBranchA, kPhone, kPcs, qty, {{"bn", bn}});
  }
};

TEST_F(SerialCheckList, ListsTheLinesTheirSerialRowsDisagreeWith) {
  // Agrees: two units, two serial rows.
  purchase("000001001", "000001", "20240501", kPhone, 2, "A1");
  serialRow("tpurld", "0000010011", "000001001", "000001", "P01", "20240501", kBranchA, kPhone, kSerial1, 1);
  serialRow("tpurld", "0000010012", "000001001", "000001", "P01", "20240501", kBranchA, kPhone, kSerial2, 1);
  // Agrees: the free unit is not compared.
  purchase("000002001", "000002", "20240502", kPhone, 1, "A2", {{"qtyf", 1}});
  serialRow("tpurld", "0000020011", "000002001", "000002", "P01", "20240502", kBranchA, kPhone, kSerial1, 1);
  // No serial rows of its own document (one of another document has its
  // key): the quantity check only, serial quantity 0.
  purchase("000003001", "000003", "20240503", kPhone, 2, "A3");
  serialRow("tpurld", "0000990011", "000003001", "000099", "P01", "20240503", kBranchA, kPhone, kSerial1, 1);
  // Not kept per serial: never listed.
  purchase("000004001", "000004", "20240504", kCharger, 5, "A4");
  // A serial of another product: the product check only (quantities agree).
  purchase("000005001", "000005", "20240505", kPhone, 1, "A5");
  serialRow("tpurld", "0000050011", "000005001", "000005", "P01", "20240505", kBranchA, kPhone, kBatch, 1);
  // A serial the master lacks and a unit short: both checks.
  purchase("000006001", "000006", "20240501", kPhone, 2, "A6");
  serialRow("tpurld", "0000060011", "000006001", "000006", "P01", "20240501", kBranchA, kPhone, "000000999", 1);
  // Sales: a credit note's product check names its bill "SR/"; its
  // quantity check and an invoice's keep the number as it is.
  sale("000101001", "000101", "SCR", "20240510", 2, "7");
  serialRow("twsld", "0001010011", "000101001", "000101", "SCR", "20240510", kBranchA, kPhone, kBatch, 1);
  sale("000102001", "000102", "S01", "20240511", 1, "8");

  const SerialCheck check = serialCheckList(session);
  EXPECT_EQ(describe(check.purchase), (std::vector<std::string>{
                                          "L00001 PHONE 2/1 A6 20240501",
                                          "L00001 PHONE 2/0 A3 20240503",
                                          "L00001 PHONE *** 2/1 A6 20240501",
                                          "L00001 PHONE *** 1/1 A5 20240505",
                                      }))
      << "rows in order of name, code, date and bill";
  EXPECT_EQ(describe(check.sales), (std::vector<std::string>{
                                       "L00001 PHONE 2/1 7 20240510",
                                       "L00001 PHONE 1/0 8 20240511",
                                       "L00001 PHONE *** 2/1 SR/7 20240510",
                                   }));
}

// The bills of one product and date sort as texts, however long and
// whatever their first eight characters share.
TEST_F(SerialCheckList, BillsOfOneDateSortAsTextsPastTheirFirstEightCharacters) {
  const struct {
    const char* date;
    const char* bn;
  } lines[] = {
      {"20240512", "INV/24/010"}, {"20240512", "INV/24/01"}, {"20240512", "9"},  {"20240512", "INV/24/009"},
      {"20240511", "INV/24/011"}, {"20240512", "10"},        {"20240512", "INV/24/01A"},
  };
  int n = 0;
  for (const auto& l : lines) {
    ++n;
    const std::string doc = "0002" + std::to_string(10 + n);
    sale(doc + "001", doc, "S01", l.date, 1, l.bn);  // no serial rows: 1/0, listed
  }
  const SerialCheck check = serialCheckList(session);
  EXPECT_EQ(describe(check.sales), (std::vector<std::string>{
                                       "L00001 PHONE 1/0 INV/24/011 20240511",
                                       "L00001 PHONE 1/0 10 20240512",
                                       "L00001 PHONE 1/0 9 20240512",
                                       "L00001 PHONE 1/0 INV/24/009 20240512",
                                       "L00001 PHONE 1/0 INV/24/01 20240512",
                                       "L00001 PHONE 1/0 INV/24/010 20240512",
                                       "L00001 PHONE 1/0 INV/24/01A 20240512",
                                   }));
}

// Tables long enough to be read in parts: the rows of one line key far
// apart count as one (their documents' quantities summed, their products
// compared across the parts), and a serial code on two master rows takes
// the later row's product.
TEST_F(SerialCheckList, RowsOfOneKeyFarApartInALongTableCountTogether) {
  constexpr int kFill = 110000;
  using engine::Value;
  add("BATCH", {{"code", "000777001"}, {"batch", "S7"}, {"f_mprd", kCharger}, {"f_mpack", testing::kPack}});
  serialRow("tpurld", "0000010011", "000001001", "000001", "P01", "20240501", kBranchA, kPhone, "000777001", 1);
  {
    engine::Table& batch = testing::tableOf(session, "BATCH");
    engine::Table& rows = testing::tableOf(session, "tpurld");
    engine::Table::BatchAppend a(batch), b(rows);
    char code[16], key[16];
    for (int i = 0; i < kFill; ++i) {
      std::snprintf(code, sizeof code, "F%08d", i);
      std::snprintf(key, sizeof key, "9%08d", i);
      batch.appendRecord({{"code", Value(code)}, {"f_mprd", Value(kCharger)}});
      rows.appendRecord({{"erunq", Value(std::string(key) + "1")}, {"eunq", Value(key)}, {"unq", Value("000900")},
                         {"f_mbook", Value("P01")}, {"date", Value("20240501")}, {"f_mprd", Value(kCharger)},
                         {"f_mbatch", Value(code)}, {"qty", Value(1.0)}});
    }
  }
  add("BATCH", {{"code", "000777001"}, {"batch", "S7"}, {"f_mprd", kPhone}, {"f_mpack", testing::kPack}});
  serialRow("tpurld", "0000010012", "000001001", "000001", "P01", "20240501", kBranchA, kPhone, kSerial1, 1);
  serialRow("tpurld", "0000010013", "000001001", "000002", "P01", "20240501", kBranchA, kPhone, kSerial2, 1);
  purchase("000001001", "000001", "20240501", kPhone, 2, "A1");  // two rows of its document, one in each part
  purchase("000001001", "000002", "20240501", kPhone, 3, "A2");  // one row of its document
  const SerialCheck check = serialCheckList(session);
  EXPECT_EQ(describe(check.purchase), (std::vector<std::string>{"L00001 PHONE 3/1 A2 20240501"}));
  EXPECT_TRUE(check.sales.empty());
}

// Products the product master lacks, named by a serial row or by the
// serial master row it names: another product than the line's, however
// many such rows a key has; a product the master does keep, agreeing with
// the line's, is no mismatch.
TEST_F(SerialCheckList, ProductsTheMasterLacksAreAnotherProductThanTheLines) {
  add("BATCH", {{"code", "000000501"}, {"batch", "S501"}, {"f_mprd", "ZZ9999"}, {"f_mpack", testing::kPack}});
  const struct {
    const char* name;
    const char* rowProducts[2];  // the key's rows, one unit each (nullptr: none)
    const char* serials[2];
    bool listed;
  } cases[] = {
      {"the row's own product unknown", {"ZZ9998", nullptr}, {kSerial1, nullptr}, true},
      {"the serial master row's product unknown", {kPhone, nullptr}, {"000000501", nullptr}, true},
      {"two rows of two unknown products", {"ZZ9998", "ZZ9997"}, {kSerial1, kSerial2}, true},
      {"an unknown product after the line's own", {kPhone, "ZZ9998"}, {kSerial1, kSerial2}, true},
      {"the line's product on every row and master row", {kPhone, kPhone}, {kSerial1, kSerial2}, false},
  };
  std::vector<std::string> want;
  int n = 0;
  for (const auto& c : cases) {
    ++n;
    const std::string doc = "0004" + std::to_string(10 + n), eunq = doc + "001", bn = "B" + std::to_string(n);
    int units = 0;
    for (int k = 0; k < 2; ++k) {
      if (c.rowProducts[k] == nullptr) continue;
      ++units;
      serialRow("tpurld", eunq + std::to_string(k + 1), eunq, doc, "P01", "20240601", kBranchA, c.rowProducts[k],
                c.serials[k], 1);
    }
    purchase(eunq, doc, "20240601", kPhone, units, bn.c_str());
    if (c.listed) want.push_back("L00001 PHONE *** " + std::to_string(units) + "/" + std::to_string(units) + " " + bn +
                                 " 20240601");
  }
  const SerialCheck check = serialCheckList(session);
  EXPECT_EQ(describe(check.purchase), want) << "only the product check lists them: the quantities agree";
  EXPECT_TRUE(check.sales.empty());
}

TEST_F(SerialCheckList, TheWorkbookGroupsEachProductUnderItsModelRow) {
  purchase("000003001", "000003", "20240503", kPhone, 2, "A3");
  purchase("000005001", "000005", "20240505", kPhone, 1, "A5");
  serialRow("tpurld", "0000050011", "000005001", "000005", "P01", "20240505", kBranchA, kPhone, kBatch, 1);
  sale("000102001", "000102", "S01", "20240511", 1, "8");
  report::xmlobj x(session, report::CompanyHeading{"DEMO TRADERS", "1 MAIN ROAD", "", "PUNE"});
  printSerialCheckList(x, serialCheckList(session), "Serial No.");
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "serial_check_list.xml");
}

}  // namespace
}  // namespace orv::programs::stock
