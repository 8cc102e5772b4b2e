/*
 * Checks the conversion of quantities between units into the notation used for stock, whole base
 * units with the minor units as decimals. The fixture writes a unit table and a product unit
 * table, and most tests call stkConvCalc through a session that has both open. They cover worked
 * conversions, refused arguments, missing rows and the mode fields. The last test calls the
 * arithmetic underneath with unit rows built by hand, without tables.
 */
#include "lib/unit_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using engine::Field;
using engine::Table;
using engine::Value;

// Unit BOX: kind 7 (box), minor kind 5 (piece), 12 pieces and 12 in its
// dozen field; its own-kind field holds 5, which must not count. PCS: kind
// 5. DOZ: kind 6. KG: kind 2, minor kind 2 (no minor unit of another kind).
class UnitConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_lib_units_XXXXXX";
    root = mkdtemp(tmpl);
    std::vector<Field> ucmasFields = {{"code", 'C', 6, 0}, {"name", 'C', 20, 0},
                                      {"baseunit", 'N', 2, 0}, {"minorunit", 'N', 2, 0}};
    // The position in this list, counted from 1, is the kind number used in baseunit and
    // minorunit: kg is 2, piece 5, dozen 6 and box 7.
    for (const char* f : {"liter", "kg", "feet", "meter", "piece", "dozen", "box", "cs", "yard"})
      ucmasFields.push_back({f, 'N', 10, 3});
    for (const char* f : {"fliter", "fkg", "ffeet", "fmeter", "fpiece", "fdozen", "fbox", "fcs", "fyard"})
      ucmasFields.push_back({f, 'N', 1, 0});
    {
      // The inner block ends the life of the table object before the session opens the same file.
      auto u = Table::create((root / "XYUCMAS.DBF").string(), ucmasFields);
      addUnit(*u, "000001", "BOX", 7, 5, {{"piece", 12}, {"dozen", 12}, {"box", 5}});
      addUnit(*u, "000002", "PCS", 5, 5, {});
      addUnit(*u, "000003", "DOZ", 6, 6, {});
      addUnit(*u, "000004", "KG", 2, 2, {});
    }
    {
      auto p = Table::create((root / "XYMPRDU.DBF").string(),
                             {{"code", 'C', 6, 0}, {"f_mpack", 'C', 6, 0}, {"f_ucmas", 'C', 6, 0},
                              {"baseunit", 'C', 6, 0}, {"stkround", 'N', 1, 0}});
      for (const char* unit : {"000001", "000002", "000003"}) addProductUnit(*p, "P00001", unit, "000001", 2);
      addProductUnit(*p, "K00001", "000004", "000004", 3);
      // These two products differ from P00001 in their rounding, 0 and 7, to reach both limits on
      // the number of decimals.
      addProductUnit(*p, "R00001", "000002", "000001", 0);
      addProductUnit(*p, "F00001", "000002", "000001", 7);
    }
    session.workspace().open((root / "XYUCMAS.DBF").string(), "ucmas", 24);
    session.workspace().open((root / "XYMPRDU.DBF").string(), "mprdu", 26);
  }
  void TearDown() override { fs::remove_all(root); }

  // Factors that are not passed stay blank in the row.
  static void addUnit(Table& t, const char* code, const char* name, int kind, int minor,
                      std::vector<std::pair<std::string, double>> factors) {
    t.appendBlank();
    std::vector<std::pair<std::string, Value>> v = {
        {"code", Value(code)}, {"name", Value(name)}, {"baseunit", Value(kind)}, {"minorunit", Value(minor)}};
    for (auto& [f, x] : factors) v.emplace_back(f, Value(x));
    t.replace(v);
  }
  static void addProductUnit(Table& t, const char* product, const char* unit, const char* base, int round) {
    t.appendBlank();
    t.replace({{"code", Value(product)}, {"f_mpack", Value("000001")}, {"f_ucmas", Value(unit)},
               {"baseunit", Value(base)}, {"stkround", Value(round)}});
  }

  fs::path root;
  ScriptedUi ui;
  Session session{ui};
};

// One call of stkConvCalc and the result it should give. With balance set, the quantity is applied
// to stock and the new stock returned; otherwise the quantity alone is converted. returnMinor asks
// for the result in pieces, and inMinor says the quantity is given in pieces.
struct Call {
  const char* what;
  double quantity;
  const char* product;
  const char* unit;
  bool balance;
  double stock;
  const char* book;
  bool returnMinor, inMinor;
  double result;
};

// 30 pieces are 2 boxes 6, or 2.06, and 12 pieces carry over into 1. In the balance cases book S01
// subtracts and P01 adds, so 67 pieces less 30 give 3.01, and a quantity of -30 leads back to
// 5.07. X1X1X1 has the right length but no row: the quantity is then read as notation already, or
// as pieces with inMinor.
TEST_F(UnitConversion, WorkedExamplesOfBoxesOfTwelve) {
  const Call calls[] = {
      {"3 BOX", 3, "P00001", "000001", false, 0, "", false, false, 3},
      {"30 PCS in boxes of 12", 30, "P00001", "000002", false, 0, "", false, false, 2.06},
      {"1.5 BOX is 18 pieces", 1.5, "P00001", "000001", false, 0, "", false, false, 1.06},
      {"2 DOZ", 2, "P00001", "000003", false, 0, "", false, false, 2},
      {"-30 PCS", -30, "P00001", "000002", false, 0, "", false, false, -2.06},
      {"12 PCS is one box, not 0.12", 12, "P00001", "000002", false, 0, "", false, false, 1},
      {"sale of 30 PCS from 5 boxes 7", 30, "P00001", "000002", true, 5.07, "S01", false, false, 3.01},
      {"the sale reversed", -30, "P00001", "000002", true, 3.01, "S01", false, false, 5.07},
      {"purchase of 1.5 BOX on 5.07", 1.5, "P00001", "000001", true, 5.07, "P01", false, false, 7.01},
      {"20 PCS sold from 1 box", 20, "P00001", "000002", true, 1, "S01", false, false, -0.08},
      {"2.06 in notation as pieces", 2.06, "P00001", "X1X1X1", false, 0, "", true, false, 30},
      {"30 pieces as notation", 30, "P00001", "X1X1X1", false, 0, "", false, true, 2.06},
      {"balance as pieces", 30, "P00001", "000002", true, 5.07, "S01", true, false, 37},
      {"stock normalised", 5.07, "P00001", "X1X1X1", false, 0, "", false, false, 5.07},
      {"2.5 KG bought on 10", 2.5, "K00001", "000004", true, 10, "P01", false, false, 12.5},
      {"stkround 0 keeps one decimal", 7, "R00001", "000002", false, 0, "", false, false, 0.7},
      {"stkround 7 keeps five", 7, "F00001", "000002", false, 0, "", false, false, 0.00007},
  };
  for (const auto& c : calls) {
    double got = stkConvCalc(session, c.quantity, Value(c.product), Value("000001"), Value(c.unit),
                             c.balance, Value(c.stock), Value(c.book), c.returnMinor, c.inMinor);
    EXPECT_DOUBLE_EQ(got, c.result) << c.what;
    // The second entry point must agree with the first on each case.
    EXPECT_DOUBLE_EQ(stkConvCalcNew(session, c.quantity, Value(c.product), Value("000001"), Value(c.unit),
                                    c.balance, Value(c.stock), Value(c.book), c.returnMinor, c.inMinor),
                     got);
  }
}

// A refused call returns its stock when a balance was asked for, and otherwise its quantity,
// unconverted. The checks after the loop do the same with a number where a text code is expected.
TEST_F(UnitConversion, RejectedArgumentsLeaveTheStockFigureStanding) {
  const Call calls[] = {
      {"unit code not 6 long", 30, "P00001", "PCS", false, 0, "", false, false, 30},
      {"balance: unit code not 6 long", 30, "P00001", "PCS", true, 5.07, "S01", false, false, 5.07},
      {"balance: book not 3 long", 30, "P00001", "000002", true, 5.07, "S1", false, false, 5.07},
      {"empty product", 30, "  ", "000002", false, 0, "", false, false, 30},
      {"balance: empty product", 30, "", "000002", true, 4, "S01", false, false, 4},
  };
  for (const auto& c : calls)
    EXPECT_DOUBLE_EQ(stkConvCalc(session, c.quantity, Value(c.product), Value("000001"), Value(c.unit),
                                 c.balance, Value(c.stock), Value(c.book), c.returnMinor, c.inMinor),
                     c.result)
        << c.what;
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 30, Value(7), Value("000001"), Value("000002")), 30);
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 30, Value("P00001"), Value(1.0), Value("000002"), true,
                               Value(6.0), Value("S01")),
                   6);
  // The 30 pieces are thus added to an empty stock.
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 30, Value("P00001"), Value("000001"), Value("000002"), true,
                               Value("5.07"), Value("P01")),  // a stock that is not a number counts 0
                   2.06);
}

// Without a row for the product the figures are treated as plain decimals: 5 and 3 make 8.
TEST_F(UnitConversion, MissingRowsGivePlainArithmetic) {
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 30, Value("Z99999"), Value("000001"), Value("000002")), 30);
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 3, Value("Z99999"), Value("000001"), Value("000002"), true,
                               Value(5.0), Value("P01")),
                   8);
  session.workspace().close("ucmas");
  session.workspace().close("mprdu");
  // With both tables closed, 5.07 less 30 is -24.93; the decimals are no longer read as pieces.
  EXPECT_DOUBLE_EQ(stkConvCalc(session, 30, Value("P00001"), Value("000001"), Value("000002"), true,
                               Value(5.07), Value("S01")),
                   -24.93);
}

TEST_F(UnitConversion, DivideOrMultiplyModesChangeNothing) {
  // The same two conversions, run before and after the mode fields are filled in.
  auto convert = [&] {
    return std::vector<double>{
        stkConvCalc(session, 30, Value("P00001"), Value("000001"), Value("000002")),
        stkConvCalc(session, 2, Value("P00001"), Value("000001"), Value("000003"), true, Value(1.05),
                    Value("P01"))};
  };
  auto before = convert();
  Table& u = *session.workspace().byAlias("ucmas");
  for (u.goTop(); !u.eof(); u.skip())
    u.replace({{"fpiece", Value(1)}, {"fdozen", Value(2)}, {"fbox", Value(1)}});
  EXPECT_EQ(convert(), before);
  // Pins the value itself, since two equal results could both be wrong: 17 pieces and 2 dozen make
  // 41, or 3 boxes 5 pieces.
  EXPECT_DOUBLE_EQ(before[1], 3.05);
}

TEST(UnitArithmetic, BaseKindTransactionUsesTheMinorFactor) {
  UnitRow box{7, 5, {}};
  box.factor[5] = 12;  // piece
  box.factor[7] = 5;   // its own kind's field, ignored
  ConversionBasis b = conversionBasis(&box, &box, 2);
  // The transaction is in boxes, so its factor is the 12 pieces of the minor kind. Taking the
  // field of its own kind would give 5.
  EXPECT_EQ(b.transFactor, 12);
  EXPECT_EQ(b.minorFactor, 12);
  EXPECT_DOUBLE_EQ(convertUnits(b, {3, false, false, 0, false, false, false}), 3);
  // The number of decimals is held between 1 and 5, so 0 becomes 1 and 7 becomes 5.
  EXPECT_EQ(conversionBasis(&box, &box, 0).decimals, 1);
  EXPECT_EQ(conversionBasis(&box, &box, 7).decimals, 5);
  UnitRow empty{7, 5, {}};  // a factor of 0 counts as 1
  EXPECT_EQ(conversionBasis(&empty, nullptr, 2).minorFactor, 1);
  // A box of 144 pieces in 3 decimals.
  UnitRow gross{7, 5, {}};
  // Up to 143 loose pieces need three decimals: 150 pieces are 1 box and 6, written 1.006.
  gross.factor[5] = 144;
  UnitRow pcs{5, 5, {}};
  EXPECT_DOUBLE_EQ(convertUnits(conversionBasis(&gross, &pcs, 3), {150, false, false, 0, false, false, false}),
                   1.006);
}

}  // namespace
}  // namespace orv
