// The stock list, the product list and the stock statement: tables of
// cases over a small company (two branches, a product in boxes of 12
// pieces, two makes, two groups), and golden workbooks of each layout.
#include <functional>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "programs/stock/stock_lists.h"
#include "stock_fixture.h"
#include "support/figures.h"

namespace orv::programs::stock::testing {
namespace {

using accounts::testing::expectGolden;
using accounts::testing::rowTexts;
using accounts::testing::workbookText;

// Writes masters, movements, running stock and prices through the helpers of Lists, runs a report
// function on the session, and checks the rows it returns and the sheet printed from them. Running
// stock and movement lines are separate here: stock and packTotal write the one, bought and sold
// the other, and a test that needs both writes both. A product has to exist before packTotal,
// which only updates rows. Statements adds a fixed set of products and movements, from whose
// closing quantities the statement tests state their figures.
constexpr const char* kToday = "20240630";
// Makes and groups have tables of their own, so 001 is both a make and a group. In both tables the
// codes run against the alphabetical order of the names, which tells a sort by name from a sort by
// code.
constexpr const char* kNokia = "001";
constexpr const char* kAcme = "002";
constexpr const char* kPhones = "001";
constexpr const char* kAccessories = "002";
constexpr const char* kLoose = "000002";  // a pack of loose pieces

// Extends the stock company with the masters these reports need and with helpers that write its
// records. The members are public because the case tables call them through a Lists& from lambdas
// outside the class.
class Lists : public StockCompany {
 public:
  void SetUp() override {
    // The base goes first, as the rows below are added to the company it sets up.
    StockCompany::SetUp();
    add("cmp", {{"code", kNokia}, {"name", "NOKIA"}});
    add("cmp", {{"code", kAcme}, {"name", "ACME"}});
    add("grp", {{"code", kPhones}, {"name", "PHONES"}});
    add("grp", {{"code", kAccessories}, {"name", "ACCESSORIES"}});
    // strate is the category's tax percentage. The two differ, so that values summed by category
    // and rates printed by row can be told apart.
    add("stc", {{"code", "T05"}, {"name", "GST 5%"}, {"strate", 5}});
    add("stc", {{"code", "T12"}, {"name", "GST 12%"}, {"strate", 12}});
    add("mpack", {{"code", kLoose}, {"name", "LOOSE PIECE"}});
  }

  // A product with one pack in pieces (or, `boxes`, in boxes of 12 kept
  // to two decimals).
  void product(const char* code, const char* name, const char* make, const char* group, const char* category = "T05",
               bool boxes = false, const char* icode = "") {
    // Make, group and category are stored as bare codes and are not checked here. A make with no
    // cmp row is accepted, and the reports then treat the product as having no make name.
    add("prd", {{"code", code}, {"name", name}, {"f_mcmpny", make}, {"f_mgrp", group}, {"f_mstcat", category},
                {"icode", icode}});
    addPack(code, kPack, boxes);
  }
  // A pack in boxes gets two mprdu rows, one for the box and one for the piece, both with the box
  // as base unit and two decimals. A pack in pieces gets one row with none. The mprdp row starts
  // without a quantity, which packTotal can set later.
  void addPack(const char* code, const char* pack, bool boxes) {
    const char* base = boxes ? kBox : kPcs;
    add("mprdu", {{"code", code}, {"f_mpack", pack}, {"f_ucmas", base}, {"baseunit", base},
                  {"stkround", boxes ? 2 : 0}});
    if (boxes)
      add("mprdu", {{"code", code}, {"f_mpack", pack}, {"f_ucmas", kPcs}, {"baseunit", base}, {"stkround", 2}});
    add("mprdp", {{"code", code}, {"f_mpack", pack}, {"f_ucmas", base}});
  }
  // The running stock: the product's branch row, its pack's branch row,
  // and the pack's all-branch figure added to `mprdp`.
  void stock(const char* product, const char* branch, double qty, const char* pack = kPack) {
    // The quantity is in stock notation, 1.08 being 1 box 8 pieces. These two rows are the branch
    // figures; the figure in mprdp is set by packTotal.
    add("tbrstk", {{"f_mprd", product}, {"f_mbrnch", branch}, {"qty", qty}});
    add("tpkstk", {{"f_mprd", product}, {"f_mpack", pack}, {"f_mbrnch", branch}, {"qty", qty}});
  }
  // Sets the quantity in mprdp and does not add to it. Where product and pack have no row, nothing
  // changes and nothing is reported, so product or addPack has to come first.
  void packTotal(const char* product, const char* pack, double qty) {
    engine::Table& t = tableOf(session, "mprdp");
    // A filter or an order still set on the table could hide rows from the scan or change its
    // course, so both are cleared first.
    t.setFilter({});
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == product && t.trimmed("f_mpack") == pack) t.replace("qty", engine::Value(qty));
  }
  // The unit says how qty is meant, while amt is the amount of the whole line. The default date
  // falls inside period(); a test that wants opening stock passes an earlier one.
  void bought(const char* product, const char* branch, const char* unit, double qty, double amt,
              const char* pack = kPack, const char* book = "P02", const char* date = "20240505") {
    // Shared by all tests of the process, so the numbers run on. The zeros in front are fixed
    // text: a three-digit n gives nine digits for eunq and six for unq, 101 becoming 000000101 and
    // 000101.
    static int n = 100;
    ++n;
    add("tpurl", {{"eunq", "000000" + std::to_string(n)}, {"unq", "000" + std::to_string(n)}, {"f_mbook", book},
                  {"date", date}, {"f_mbrnch", branch}, {"f_mprd", product}, {"f_mpack", pack}, {"f_ucmas", unit},
                  {"qty", qty}, {"amt", amt}});
  }
  // The line carries no amount. By default it is dated five days after the default purchase, so
  // both fall into period() with the purchase first.
  void sold(const char* product, const char* branch, const char* unit, double qty, const char* book = "S01",
            const char* date = "20240510", const char* pack = kPack) {
    static int n = 500;
    ++n;
    add("twsll", {{"eunq", "000000" + std::to_string(n)}, {"unq", "000" + std::to_string(n)}, {"f_mbook", book},
                  {"date", date}, {"f_mbrnch", branch}, {"f_mprd", product}, {"f_mpack", pack}, {"f_ucmas", unit},
                  {"qty", qty}});
  }
  // One price row in force from 1 April 2024, before the earliest movement used here, which is of
  // 2 April. The two discounts are percentages, and netprice gets the same figure as sprice.
  void price(const char* product, double pvr, double trddisc, double schdisc, double sprice, double mrp,
             double lstrate = 5, const char* pack = kPack) {
    add("rate", {{"f_mprd", product}, {"f_mpack", pack}, {"effdate", "20240401"}, {"pvr", pvr}, {"trddisc", trddisc},
                 {"schdisc", schdisc}, {"sprice", sprice}, {"netprice", sprice}, {"mrp", mrp}, {"lstrate", lstrate}});
  }

  // The print date and today are the same day, so no test here lists the stock of an earlier date.
  // The other settings keep their defaults, and a test changes its own copy.
  StockListChoice listChoice() const {
    StockListChoice c;
    c.printDate = kToday;
    c.today = kToday;
    return c;
  }
  std::vector<std::string> listed(const StockList& list) const {
    std::vector<std::string> out;
    for (const StockListProduct& p : list.products) out.push_back(p.code);
    return out;
  }
};

// ---- stock list

struct ListCase {
  const char* name;
  std::function<void(Lists&)> rows;
  // nullptr keeps the choice of listChoice() as it is.
  std::function<void(StockListChoice&)> choice;
  std::vector<std::string> products;  // listed, in order
  std::vector<std::string> qty;       // their quantities
};
// A failing case prints by its name.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ListCase>& listCases() {
  static const std::vector<ListCase> all = {
      {"TwoBranchesAddTheirBoxesAndPiecesInMinorUnits",
       [](Lists& f) {
         // 1 box 8 pieces is 20 pieces, and two branches make 40, or 3.04. Added as decimals the
         // list would show 2.16.
         f.product("A00001", "SCREEN GUARD", kAcme, kAccessories, "T05", true);
         f.stock("A00001", kBranchA, 1.08);
         f.stock("A00001", kBranchB, 1.08);
       },
       nullptr, {"A00001"}, {"3.04"}},
      {"OneBranchListsItsOwnStockAndLeavesOutProductsWithoutARow",
       [](Lists& f) {
         f.product("A00001", "SCREEN GUARD", kAcme, kAccessories, "T05", true);
         f.product("N00001", "NOKIA 105", kNokia, kPhones);
         f.stock("A00001", kBranchA, 1.08);
         f.stock("A00001", kBranchB, 2);
         // In stock at the other branch only, so this product has no row for kBranchA and drops
         // out. The first product shows its 1.08 without the 2 boxes of kBranchB.
         f.stock("N00001", kBranchB, 4);
       },
       [](StockListChoice& c) {
         c.branchWise = 1;
         c.branchCode = kBranchA;
       },
       {"A00001"}, {"1.08"}},
      {"ZeroStockIsNeverListedWhateverItsValue",
       [](Lists& f) {
         f.product("N00001", "NOKIA 105", kNokia, kPhones);
         f.product("N00002", "NOKIA 110", kNokia, kPhones);
         // The row exists with quantity 0, and the purchase and price below would give the product
         // a closing and a value. The running stock alone decides that it is left out.
         f.stock("N00001", kBranchA, 0);
         f.bought("N00001", kBranchA, kPcs, 5, 5000);
         f.price("N00001", 1000, 0, 0, 1200, 1500);
         f.stock("N00002", kBranchA, 2);
       },
       nullptr, {"N00002"}, {"2"}},
      {"MakeAndGroupTogetherNarrowToBoth",
       [](Lists& f) {
         f.product("N00001", "NOKIA 105", kNokia, kPhones);
         f.product("N00002", "NOKIA CHARGER", kNokia, kAccessories);
         f.product("A00001", "ACME PHONE", kAcme, kPhones);
         // All three are in stock, so only the choice can drop one. The second shares the make,
         // the third the group, and only the first has both.
         for (const char* p : {"N00001", "N00002", "A00001"}) f.stock(p, kBranchA, 1);
       },
       [](StockListChoice& c) {
         c.make = kNokia;
         c.group = kPhones;
       },
       {"N00001"}, {"1"}},
      {"OrderedByGroupThenMakeThenName",
       [](Lists& f) {
         // The order goes by name, not by code: group 002 (ACCESSORIES) comes before 001 (PHONES),
         // and within each group make 002 before make 001.
         f.product("N00001", "NOKIA 105", kNokia, kPhones);
         f.product("A00002", "ACME CABLE", kAcme, kAccessories);
         f.product("A00001", "ACME PHONE", kAcme, kPhones);
         f.product("N00002", "NOKIA CHARGER", kNokia, kAccessories);
         for (const char* p : {"N00001", "N00002", "A00001", "A00002"}) f.stock(p, kBranchA, 1);
       },
       nullptr, {"A00002", "N00002", "A00001", "N00001"}, {"1", "1", "1", "1"}},
  };
  return all;
}

class ListCases : public Lists, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListCases, ListTheProductsWithStock) {
  const ListCase& c = GetParam();
  c.rows(*this);
  StockListChoice choice = listChoice();
  if (c.choice) c.choice(choice);
  const StockList list = stockListRows(session, choice);
  EXPECT_EQ(listed(list), c.products);
  // Asserted before the loop, which uses one index for the products and the wanted quantities.
  ASSERT_EQ(list.products.size(), c.qty.size());
  Decimal total;
  for (std::size_t i = 0; i < c.qty.size(); ++i) {
    EXPECT_EQ(list.products[i].qty, Decimal::ofStored(c.qty[i])) << list.products[i].code;
    // A plain sum of the listed quantities. No case lists two products in boxes, so no pieces have
    // to be carried into boxes.
    total = total + list.products[i].qty;
  }
  EXPECT_EQ(list.totalQty, total);
}

INSTANTIATE_TEST_SUITE_P(StockList, ListCases, ::testing::ValuesIn(listCases()),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

TEST_F(Lists, StockListValueIsTheClosingAtThePriceRowLessItsDiscounts) {
  product("N00001", "NOKIA 105", kNokia, kPhones);
  product("A00001", "SCREEN GUARD", kAcme, kAccessories, "T05", true);
  bought("N00001", kBranchA, kPcs, 10, 9000);
  sold("N00001", kBranchA, kPcs, 3);
  stock("N00001", kBranchA, 7);
  // The discounts are added together, 10 + 5 = 15%, and taken off once, which makes 850.00 a
  // piece. Taken one after the other they would give 855.00, and 5,985.00 for the seven.
  price("N00001", 1000, 10, 5, 1200, 1500);
  // 3 boxes 5 pieces bought, a box at 1,200.00 less 5%.
  bought("A00001", kBranchA, kPcs, 41, 4100);
  // The helpers do not derive running stock from the lines, so the test keeps the two in step by
  // hand: 10 - 3 = 7 above, and 41 pieces are 3.05 here.
  stock("A00001", kBranchA, 3.05);
  price("A00001", 1200, 5, 0, 1800, 2400);
  const StockList list = stockListRows(session, listChoice());
  // The accessory is listed before the phone, so index 0 is the boxed product although it was
  // added second.
  ASSERT_EQ(list.products.size(), 2u);
  // 7 x 1,000.00 less 15%: 5,950.00; 3 5/12 boxes x 1,140.00: 3,895.00.
  EXPECT_FIGURE(list.products[0].value, 3895.00);
  EXPECT_FIGURE(list.products[1].value, 5950.00);
  EXPECT_FIGURE(list.totalValue, 9845.00);
}

TEST_F(Lists, StockListProductWithoutAPackInStockStillPrintsSoTheTotalsAreThePrintedRows) {
  product("N00001", "NOKIA 105", kNokia, kPhones);
  product("N00002", "NOKIA 110", kNokia, kPhones);
  stock("N00001", kBranchA, 2);
  packTotal("N00001", kPack, 2);
  // The product's running stock says 3, its pack none.
  add("tbrstk", {{"f_mprd", "N00002"}, {"f_mbrnch", kBranchA}, {"qty", 3}});
  const StockList list = stockListRows(session, listChoice());
  report::xmlobj x(session, data::companyGlobals(session));
  printStockList(x, list, listChoice(), {}, StockListLayout::Standard);
  // Heading block of 6 rows; then Group, Make, the two products, the total.
  EXPECT_EQ(rowTexts(x, 7), (std::vector<std::string>{"Group: PHONES", "", "", "", ""}));
  EXPECT_EQ(rowTexts(x, 8), (std::vector<std::string>{"Make: NOKIA", "", "", "", ""}));
  EXPECT_EQ(rowTexts(x, 9), (std::vector<std::string>{"NOKIA 105", "2.0000", "", "STANDARD", "2.0000"}));
  // Its pack cells stay blank, but the 3 is part of the total of 5. With this row left out, the
  // printed quantities would add up to 2 only.
  EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"NOKIA 110", "3.0000", "", "", ""}));
  EXPECT_EQ(rowTexts(x, 11), (std::vector<std::string>{"Total", "5.0000", "", "", ""}));
}

TEST_F(Lists, StockListSerialColumnsComeOnlyWithThePackColumns) {
  product("L00009", "SMART PHONE", kNokia, kPhones);
  stock("L00009", kBranchA, 2);
  packTotal("L00009", kPack, 2);
  // The codes run B, A, C, so a list in order of code would begin with IMEI-B.
  add("BATCH", {{"code", "000000101"}, {"batch", "IMEI-B"}, {"f_mprd", "L00009"}, {"f_mpack", kPack}, {"qty", 1}});
  add("BATCH", {{"code", "000000102"}, {"batch", "IMEI-A"}, {"f_mprd", "L00009"}, {"f_mpack", kPack}, {"qty", 1}});
  add("BATCH", {{"code", "000000103"}, {"batch", "IMEI-C"}, {"f_mprd", "L00009"}, {"f_mpack", kPack}, {"qty", 0}});
  struct Shape {
    bool packs, serials;
    long columns;
  };
  // Serials asked for without packs give the bare 3 columns. Packs add two columns, and serials
  // two more, but only on top of the packs.
  for (const Shape s : {Shape{false, true, 3}, Shape{true, false, 5}, Shape{true, true, 7}}) {
    StockListChoice choice = listChoice();
    choice.packWise = s.packs;
    choice.serialWise = s.serials;
    report::xmlobj x(session, data::companyGlobals(session));
    printStockList(x, stockListRows(session, choice), choice, {"", "", "IMEI No.", 3}, StockListLayout::Standard);
    EXPECT_EQ(x.nocolums, s.columns) << s.packs << s.serials;
    if (s.columns == 7) {
      // The caption is handed over as "IMEI No." and printed in capitals.
      EXPECT_EQ(rowTexts(x, 6)[5], "IMEI NO.");
      // The serials in order of their text, those with no quantity left out.
      EXPECT_EQ(rowTexts(x, 9)[5], "IMEI-A");
      // The first serial shares the row of its product; each further one has a row to itself, with
      // the product and pack cells blank.
      EXPECT_EQ(rowTexts(x, 10), (std::vector<std::string>{"", "", "", "", "", "IMEI-B", "1.0000"}));
      EXPECT_EQ(rowTexts(x, 11)[0], "Total");
    }
  }
}

TEST_F(Lists, StockListNamesAMakeOnceAcrossTwoGroupsAndNeverTheBranch) {
  // A branch whose name occurs nowhere else, so finding CAMP in a row could only mean that the
  // branch was printed.
  add("mbrnch", {{"code", "000003"}, {"name", "CAMP OFFICE"}});
  product("N00001", "NOKIA CHARGER", kNokia, kAccessories);
  product("N00002", "NOKIA 105", kNokia, kPhones);
  stock("N00001", "000003", 1);
  stock("N00002", "000003", 1);
  StockListChoice choice = listChoice();
  choice.branchWise = 1;
  choice.branchCode = "000003";
  report::xmlobj x(session, data::companyGlobals(session));
  printStockList(x, stockListRows(session, choice), choice, {}, StockListLayout::Standard);
  std::vector<std::string> firsts;
  // The heading takes 6 rows, and two groups, one make, two products and the total take 6 more.
  for (long r = 1; r <= 12; ++r) {
    const auto t = rowTexts(x, r);
    // A row without cells is kept as an empty text, since reading its first cell would be out of
    // range.
    firsts.push_back(t.empty() ? "" : t[0]);
  }
  // The two products are in different groups but share the make, and its line is not repeated when
  // only the group changes.
  EXPECT_EQ(std::count(firsts.begin(), firsts.end(), "Make: NOKIA"), 1);
  EXPECT_EQ(std::count(firsts.begin(), firsts.end(), "Group: PHONES"), 1);
  for (const std::string& t : firsts) EXPECT_EQ(t.find("CAMP"), std::string::npos) << t;
}

TEST(StockReportDecimals, ThreeUpToThreeThenFourThenFive) {
  // The setting is held between 3 and 5: 0 to 3 all give 3, and 6 gives 5.
  const std::pair<double, int> cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 5}};
  for (const auto& [setting, decimals] : cases) EXPECT_EQ(stockReportDecimals(setting), decimals) << setting;
  // The style follows from the number of decimals, so these names have to go with the 3, 4 and 5
  // returned above.
  EXPECT_STREQ(quantityCellStyle(3), "No_Cell11");
  EXPECT_STREQ(quantityCellStyle(4), "No_Cell6A");
  EXPECT_STREQ(quantityCellStyle(5), "No_Cell13");
  EXPECT_STREQ(quantityTotalStyle(5), "No_Colh8-B");
}

// The layouts as golden workbooks: standard with packs and serials, the
// parts list and the large print; with a make and group heading.
TEST_F(Lists, StockListWorkbooks) {
  product("N00001", "NOKIA 105", kNokia, kPhones, "T05", false, "NK-105");
  product("A00001", "SCREEN GUARD", kAcme, kAccessories, "T05", true, "SG-12");
  // A second pack for the boxed product, so the goldens show one product over two packs: 2 boxes
  // in kPack and 7 loose pieces in kLoose, the figures packTotal sets below.
  addPack("A00001", kLoose, false);
  bought("N00001", kBranchA, kPcs, 4, 4000);
  price("N00001", 1000, 0, 0, 1200, 1500);
  bought("A00001", kBranchA, kBox, 2, 2400);
  price("A00001", 1200, 0, 0, 1800, 2400);
  stock("N00001", kBranchA, 4);
  packTotal("N00001", kPack, 4);
  // Only the product's branch row is written here, without the pack's branch row that stock would
  // add beside it.
  add("tbrstk", {{"f_mprd", "A00001"}, {"f_mbrnch", kBranchA}, {"qty", 2}});
  packTotal("A00001", kPack, 2);
  packTotal("A00001", kLoose, 7);
  add("BATCH", {{"code", "000000201"}, {"batch", "NK1"}, {"f_mprd", "N00001"}, {"f_mpack", kPack}, {"qty", 4}});
  StockListChoice choice = listChoice();
  // The pack columns, which the serial columns depend on, are on by default.
  choice.serialWise = true;
  struct Layout {
    StockListLayout layout;
    const char* golden;
  };
  for (const Layout l : {Layout{StockListLayout::Standard, "stock_list_standard.xml"},
                         Layout{StockListLayout::Parts, "stock_list_parts.xml"},
                         Layout{StockListLayout::LargePrint, "stock_list_large_print.xml"}}) {
    report::xmlobj x(session, data::companyGlobals(session));
    printStockList(x, stockListRows(session, choice), choice, {"", "", "Serial No.", 3}, l.layout);
    expectGolden(workbookText(x), l.golden);
  }
  StockListChoice narrowed = listChoice();
  // The choice narrows the rows by code. The names for the heading are handed to printStockList
  // separately, so a test gives both.
  narrowed.make = kNokia;
  narrowed.group = kPhones;
  report::xmlobj x(session, data::companyGlobals(session));
  printStockList(x, stockListRows(session, narrowed), narrowed, {"NOKIA", "PHONES", "Serial No.", 5},
                 StockListLayout::Standard);
  // Make and group each add a heading row, which moves the column titles from row 6 to row 8.
  EXPECT_EQ(rowTexts(x, 6)[0], "Make: NOKIA");
  EXPECT_EQ(rowTexts(x, 7)[0], "Model Group: PHONES");
  EXPECT_EQ(rowTexts(x, 8)[0], "PRODUCT");
  expectGolden(workbookText(x), "stock_list_make_group.xml");
}

TEST(StockListLayouts, ChosenByTheInstallationAndTheBusiness) {
  struct Case {
    const char* inst;
    double busstype, bussdiv;
    StockListLayout want;
  };
  // BUSSTYPE 4 with BUSSDIV 0 gives Parts even for the installation that otherwise gets
  // LargePrint. With BUSSDIV 1 the same type falls back to Standard.
  const Case cases[] = {{"", 1, 0, StockListLayout::Standard},
                        {"KQ1132", 1, 0, StockListLayout::LargePrint},
                        {"", 4, 0, StockListLayout::Parts},
                        {"KQ1132", 4, 0, StockListLayout::Parts},
                        {"", 4, 1, StockListLayout::Standard}};
  for (const Case& c : cases) {
    // Default globals with just these three fields set, so the choice can be tested without a
    // session or a company.
    data::CompanyGlobals g;
    g.instsrno1 = c.inst;
    g.BUSSTYPE = c.busstype;
    g.BUSSDIV = c.bussdiv;
    EXPECT_EQ(stockListLayout(g), c.want) << c.inst << " " << c.busstype << " " << c.bussdiv;
  }
}

// ---- product list

TEST_F(Lists, ProductListPutsAProductWithoutAKnownMakeFirstAndListsZeroStock) {
  product("N00001", "NOKIA 105", kNokia, kPhones);
  product("A00001", "SCREEN GUARD", kAcme, kAccessories);
  // Make 099 has no cmp row, so the product counts as one without a make even though its field is
  // filled.
  product("X00001", "UNBRANDED CABLE", "099", kAccessories);
  // Only this product has running stock. The other two must be listed all the same.
  stock("N00001", kBranchA, 3);
  const std::vector<ProductListLine> lines = productListRows(session);
  // The fixture's own products have no make either: all come first.
  std::vector<std::string> named;
  // Make and name are joined into one text, so a single comparison checks the order by both. Lines
  // without a make name are skipped, which keeps the fixture's own products out of the wanted
  // list.
  for (const ProductListLine& l : lines)
    if (!l.makeName.empty()) named.push_back(l.makeName + "/" + l.name);
  EXPECT_EQ(named, (std::vector<std::string>{"ACME/SCREEN GUARD", "NOKIA/NOKIA 105"}));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().makeName.empty());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const ProductListLine& l) { return l.name == "UNBRANDED CABLE"; }));
  report::xmlobj x(session, data::companyGlobals(session));
  printProductList(x, lines, kToday);
  EXPECT_EQ(rowTexts(x, 5)[0], "Model List as on 30/06/2024");
  EXPECT_EQ(rowTexts(x, 6), (std::vector<std::string>{"MAKE", "PRODUCT"}));
  expectGolden(workbookText(x), "product_list.xml");
}

// ---- stock statement

StatementChoice period() {
  // Two months, 1 May to 30 June 2024, so the purchase of 2 April in Statements is opening stock.
  // Makes and groups stay unset, which reports them all.
  StatementChoice c;
  c.from = "20240501";
  c.to = kToday;
  return c;
}

TEST(StockStatementChoice, NothingTickedIsRefusedBeforeAnythingRuns) {
  struct Case {
    // nullopt means that no selection was made and nothing is narrowed; an empty set is a
    // selection with nothing ticked, and that is refused.
    std::optional<std::set<std::string>> makes, groups;
    const char* want;
  };
  // An empty text lets the statement run. Makes are looked at before groups, so with both sets
  // empty the company message is returned.
  const Case cases[] = {{std::nullopt, std::nullopt, ""},
                        {std::set<std::string>{}, std::nullopt, "No Company Selected"},
                        {std::nullopt, std::set<std::string>{}, "No Group Selected"},
                        {std::set<std::string>{"001"}, std::set<std::string>{}, "No Group Selected"},
                        {std::set<std::string>{}, std::set<std::string>{}, "No Company Selected"}};
  for (const Case& c : cases) {
    StatementChoice choice;
    choice.makes = c.makes;
    choice.groups = c.groups;
    EXPECT_EQ(statementSelectionRefusal(choice), c.want);
  }
}

// Five products whose stock at the end of June is, in pieces: N00001 6, N00002 none, A00001 5,
// A00002 18 and X00001 2. The tests below and the golden workbooks build on these, so a change to
// a movement or price here changes their figures too.
class Statements : public Lists {
 public:
  void SetUp() override {
    Lists::SetUp();
    product("N00001", "NOKIA 105", kNokia, kPhones, "T12", false, "NK-105");
    product("N00002", "NOKIA CHARGER", kNokia, kAccessories, "T05", false, "NK-CH");
    product("A00001", "ACME PHONE", kAcme, kPhones, "T05", false, "AC-PH");
    product("A00002", "SCREEN GUARD", kAcme, kAccessories, "T05", true, "SG-12");
    // An empty make, for the rows that have no make name.
    product("X00001", "UNBRANDED PHONE", "", kPhones, "T05", false, "UB-1");
    // Dated before the period, so the 10 pieces are opening stock and not inward.
    bought("N00001", kBranchA, kPcs, 10, 10000, kPack, "P02", "20240402");
    sold("N00001", kBranchA, kPcs, 4);
    bought("A00001", kBranchA, kPcs, 5, 4000);
    bought("N00002", kBranchA, kPcs, 6, 600);
    // As many out as in: the product has moved in the period, but has no stock left to value. It
    // gets no price row below either.
    sold("N00002", kBranchA, kPcs, 6);
    // 1 box 8 pieces twice in, 1 box 10 pieces out: 2.04 - 1.10 = 1.06.
    bought("A00002", kBranchA, kPcs, 20, 2000);
    // Two lines of 1.08 each. Only a sum in pieces gives 40, or 3.04; the decimals would give
    // 2.16.
    bought("A00002", kBranchA, kPcs, 20, 2000);
    sold("A00002", kBranchA, kPcs, 22);
    bought("X00001", kBranchA, kPcs, 2, 1000);
    // The last figure is the product's own tax rate, 12 here to go with category T12 and 5 for the
    // others.
    price("N00001", 1000, 0, 0, 1200, 1500, 12);
    price("A00001", 800, 0, 0, 1000, 1300, 5);
    price("A00002", 1200, 0, 0, 1800, 2400, 5);
    price("X00001", 500, 0, 0, 600, 700, 5);
  }
  // The result points into the rows of the statement passed in, and is nullptr for a product that
  // statement does not hold.
  const StatementRow* find(const Statement& s, const char* product) {
    for (const StatementRow& r : s.rows)
      if (r.row.code == product) return &r;
    return nullptr;
  }
};

TEST_F(Statements, TwoMakesAndOneGroupReportOnlyTheirProducts) {
  StatementChoice choice = period();
  // X00001 is in the chosen group but has no make, so a choice by make leaves it out. The two
  // accessories are left out by their group.
  choice.makes = std::set<std::string>{kNokia, kAcme};
  choice.groups = std::set<std::string>{kPhones};
  const Statement s = stockStatement(session, choice);
  std::vector<std::string> codes;
  for (const StatementRow& r : s.rows) codes.push_back(r.row.code);
  // By make name, then product name.
  EXPECT_EQ(codes, (std::vector<std::string>{"A00001", "N00001"}));
}

TEST_F(Statements, InwardAndOutwardAreAddedInMinorUnits) {
  const Statement s = stockStatement(session, period());
  const StatementRow* guard = find(s, "A00002");
  ASSERT_NE(guard, nullptr);
  // 40 pieces in and 22 out leave 18, or 1.06. As decimals, 3.04 - 1.10 would be 1.94.
  EXPECT_EQ(guard->inward, Decimal::ofStored("3.04"));
  EXPECT_EQ(guard->outward, Decimal::ofStored("1.10"));
  EXPECT_EQ(guard->row.tbal.notation, Decimal::ofStored("1.06"));
  // The products without a make (the fixture's own among them) come
  // first, by name.
  ASSERT_FALSE(s.rows.empty());
  EXPECT_TRUE(s.rows.front().makeName.empty());
  bool makeSeen = false, unbrandedAfterAMake = false;
  for (const StatementRow& r : s.rows) {
    // makeSeen turns true at the first row with a make name and stays so; the second flag then
    // records X00001 if it comes any later than that.
    makeSeen = makeSeen || !r.makeName.empty();
    unbrandedAfterAMake = unbrandedAfterAMake || (makeSeen && r.row.code == "X00001");
  }
  EXPECT_TRUE(makeSeen);
  EXPECT_FALSE(unbrandedAfterAMake);
}

TEST_F(Statements, PrintRuleLeavesOutRowsWithoutMovementsOrStock) {
  product("R00001", "RENTAL SET", kNokia, kPhones);
  // Rent received and rent issued of equal quantity, no opening.
  add("tpurl", {{"eunq", "000000901"}, {"unq", "000901"}, {"f_mbook", "PJC"}, {"date", "20240510"},
                {"f_mbrnch", kBranchA}, {"f_mprd", "R00001"}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"qty", 4}});
  sold("R00001", kBranchA, kPcs, 4, "SRI");
  const Statement s = stockStatement(session, period());
  const StatementRow* rent = find(s, "R00001");
  ASSERT_NE(rent, nullptr);
  EXPECT_EQ(rent->row.rentr.notation, Decimal::whole(4));
  // The row stays in the statement with its rent figures. printed() is what keeps it off the
  // sheet, so the count of rows is not the count of printed lines.
  EXPECT_FALSE(rent->printed());
  // Sold out within the period: printed, but no rate and no value.
  const StatementRow* charger = find(s, "N00002");
  ASSERT_NE(charger, nullptr);
  EXPECT_TRUE(charger->printed());
  report::xmlobj x(session, data::companyGlobals(session));
  printStockStatement(x, s, period(), {StatementLayout::Standard, 3, 1, taxCategories(session)});
  for (long r = 7; r < 20; ++r) {
    const auto t = rowTexts(x, r);
    // The sheet writes product names in title case, so RENTAL SET is looked for as Rental Set.
    if (t.size() > 1 && t[1] == "Rental Set") ADD_FAILURE() << "the rent row is printed";
    if (t.size() > 1 && t[1] == "Nokia Charger") {
      // With 6 in and 6 out the closing is nothing, and these cells are left blank instead of
      // showing zeros.
      EXPECT_EQ(t[6], "");
      EXPECT_EQ(t[7], "");
      EXPECT_EQ(t[8], "");
    }
  }
}

TEST_F(Statements, VatOnMrpValuesAsWithoutAndPerBaseUnitRate) {
  StatementChoice mrp = period();
  // rateChoice 3 values the stock at the MRP, and vatValueInc 2 asks for the tax in the value. An
  // MRP has the tax in it already, so none may be added and both statements must give the same
  // values.
  mrp.rateChoice = 3;
  StatementChoice mrpVat = mrp;
  mrpVat.vatValueInc = 2;
  const Statement a = stockStatement(session, mrp), b = stockStatement(session, mrpVat);
  // Both cover the same products in the same order, so the rows can be compared by index.
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t i = 0; i < a.rows.size(); ++i) EXPECT_EQ(a.rows[i].row.tbalval, b.rows[i].row.tbalval);
  // Purchase rate with tax: 6 x 1,000.00 x 1.12.
  StatementChoice purchaseVat = period();
  purchaseVat.vatValueInc = 2;
  EXPECT_EQ(find(stockStatement(session, purchaseVat), "N00001")->row.tbalval, Decimal::whole(6720));
  // 1 box 6 pieces at 1,200.00 a box: the rate is per box, not per 1.06.
  const StatementRow* guard = find(stockStatement(session, period()), "A00002");
  EXPECT_EQ(guard->row.price, Decimal::whole(1200));
  EXPECT_EQ(guard->row.tbalval, Decimal::whole(1800));
}

TEST_F(Statements, TotalsAreThePrintedValuesAndTheSummaryTheirCategories) {
  const Statement s = stockStatement(session, period());
  report::xmlobj x(session, data::companyGlobals(session));
  // The print returns the totals of what it put on the sheet, and these are what the checks below
  // use.
  const StatementTotals t = printStockStatement(x, s, period(), {StatementLayout::PartNumber, 3, 1, taxCategories(session)});
  // 6 phones at 1,000.00, 5 at 800.00, 1 box 6 pieces at 1,200.00, 2 at 500.00.
  EXPECT_FIGURE(t.total, 12800.00);
  ASSERT_EQ(t.byCategory.size(), 2u);
  // The categories come in order of code. T05 takes in three products, 4,000.00 + 1,800.00 +
  // 1,000.00, the one without a make among them, and T12 only the 6 phones. Together they make the
  // 12,800.00.
  EXPECT_EQ(t.byCategory[0].first, "T05");
  EXPECT_FIGURE(t.byCategory[0].second, 6800.00);
  EXPECT_EQ(t.byCategory[1].first, "T12");
  EXPECT_FIGURE(t.byCategory[1].second, 6000.00);
  // Each row's own tax rate in the tenth column.
  bool sawPhone = false;
  for (long r = 7; r < 20; ++r) {
    const auto row = rowTexts(x, r);
    // Shorter rows have no tenth cell, and reading one would be out of range.
    if (row.size() < 10) continue;
    if (row[0] == "NK-105") {
      sawPhone = true;
      EXPECT_EQ(row[9], "12.0000");
    } else if (row[0] == "AC-PH") {
      EXPECT_EQ(row[9], "5.0000");
    }
  }
  // Without this, a sheet that lacked the row altogether would pass the loop.
  EXPECT_TRUE(sawPhone);
}

// Two rows whose values run past the paisa: 1 box 4 pieces of 12 at
// 1,200.00 a box is 1.33333 boxes, 1,599.996; 2 pieces at 100.00 for 3 is
// 66.66666. Their category's total is 1,666.66 (1,666.66266 taken to the
// paisa once), as the trial balance's valuation of the same stock gives
// it, not 1,666.67 (each row rounded first), in every layout.
struct StatementRoundingLayout {
  const char* name;
  StatementLayout layout;
  bool summary;  // prints the tax categories' totals
};
void PrintTo(const StatementRoundingLayout& l, std::ostream* os) { *os << l.name; }

class StatementRounding : public Statements, public ::testing::WithParamInterface<StatementRoundingLayout> {};

TEST_P(StatementRounding, TotalsTakeTheRowsExactValuesToThePaisaOnce) {
  // A category of its own for the two new products, so its total is the sum of their two rows and
  // nothing else.
  add("stc", {{"code", "T18"}, {"name", "GST 18%"}, {"strate", 18}});
  product("H00001", "GLASS GUARD", kAcme, kAccessories, "T18", true);
  product("H00002", "GLASS CLOTH", kAcme, kAccessories, "T18");
  // Neither product gets a price row: with rateChoice 4 the rate comes from the purchases. 2,400
  // for 24 pieces is 1,200.00 a box, and 100 for 3 pieces is 33.33333 a piece. After the sales 16
  // pieces and 2 pieces are left.
  bought("H00001", kBranchA, kPcs, 24, 2400);
  sold("H00001", kBranchA, kPcs, 8);
  bought("H00002", kBranchA, kPcs, 3, 100);
  sold("H00002", kBranchA, kPcs, 1);
  const data::CompanyGlobals& g = data::companyGlobals(session);
  StatementChoice choice = period();
  // valueClosingStock is given an end date only, so the statement starts at the company's dtbegfyr
  // and not on 1 May, to work over the same stretch of lines.
  choice.from = g.dtbegfyr;
  choice.rateChoice = 4;
  const Statement s = stockStatement(session, choice);
  // A fatal check, so the test ends here before a null pointer is followed below.
  ASSERT_NE(find(s, "H00001"), nullptr);
  ASSERT_NE(find(s, "H00002"), nullptr);
  // The test means something only while the rows still hold fractions of a paisa, so their exact
  // values are settled before any total is compared.
  ASSERT_EQ(find(s, "H00001")->row.tbalval, Decimal::ofStored("1599.996"));
  ASSERT_EQ(find(s, "H00002")->row.tbalval, Decimal::ofStored("66.66666"));

  const Valuation v = valueClosingStock(session, choice.to);
  Amount valued, valuedT18;
  for (const auto& [code, value] : v.categories) {
    // Adds up the categories for the grand total and keeps the one of T18 for a comparison of its
    // own.
    valued += value;
    if (code == "T18") valuedT18 = value;
  }
  EXPECT_FIGURE(valuedT18, 1666.66);

  const StatementRoundingLayout& l = GetParam();
  report::xmlobj x(session, g);
  const StatementTotals t = printStockStatement(x, s, choice, {l.layout, 3, 4, taxCategories(session)});
  // The grand total takes in the products of Statements as well, so this compares T05 and T12
  // along with T18.
  EXPECT_EQ(t.total, valued);
  // This layout prints no totals by category, so the grand total is all there is to compare.
  if (!l.summary) return;
  Amount printedT18;
  for (const auto& [code, value] : t.byCategory)
    if (code == "T18") printedT18 = value;
  EXPECT_EQ(printedT18, valuedT18);
}

INSTANTIATE_TEST_SUITE_P(Statements, StatementRounding,
                         ::testing::Values(StatementRoundingLayout{"Standard", StatementLayout::Standard, true},
                                           StatementRoundingLayout{"PartNumber", StatementLayout::PartNumber, true},
                                           StatementRoundingLayout{"QuantityAndWeight",
                                                                   StatementLayout::QuantityAndWeight, false}),
                         [](const ::testing::TestParamInfo<StatementRoundingLayout>& i) { return i.param.name; });

TEST_F(Statements, ListLinesShowRowsWithAKnownMakeAndGroup) {
  const std::vector<std::vector<std::string>> lines = statementListLines(stockStatement(session, period()));
  for (const auto& l : lines) EXPECT_NE(l[1], "UNBRANDED PHONE");
  ASSERT_FALSE(lines.empty());
  // The rows go by make name, so this make leads. Five pieces were bought and none sold, with no
  // opening: figures of zero are empty texts, not 0.000. The value is 5 x 800.00.
  EXPECT_EQ(lines.front(),
            (std::vector<std::string>{"ACME", "ACME PHONE", "STANDARD", "PHONES", "", "5.000", "", "5.000", "4000.000"}));
}

TEST_F(Statements, StatementWorkbooks) {
  const std::vector<TaxCategoryName> categories = taxCategories(session);
  struct Layout {
    StatementLayout layout;
    // Used twice, in the choice that values the rows and in the options of the print, and kept the
    // same in both.
    int rateChoice;
    const char* golden;
  };
  for (const Layout l : {Layout{StatementLayout::Standard, 4, "stock_statement_standard.xml"},
                         Layout{StatementLayout::PartNumber, 1, "stock_statement_part_number.xml"},
                         Layout{StatementLayout::QuantityAndWeight, 1, "stock_statement_quantity_weight.xml"}}) {
    StatementChoice choice = period();
    choice.rateChoice = l.rateChoice;
    report::xmlobj x(session, data::companyGlobals(session));
    printStockStatement(x, stockStatement(session, choice), choice, {l.layout, 3, l.rateChoice, categories});
    expectGolden(workbookText(x), l.golden);
    if (l.layout != StatementLayout::QuantityAndWeight) continue;
    // APPROX. RATE of 1 box 6 pieces worth 1,800.00: 1,200.00 a box, not
    // 1,800.00 / 1.06.
    bool seen = false;
    for (long r = 7; r < 15; ++r) {
      const auto row = rowTexts(x, r);
      // The length is tested first, so the name is read only where the cell exists. The sheet has
      // the name in title case.
      if (row.size() < 13 || row[1] != "Screen Guard") continue;
      seen = true;
      // 1 box 6 pieces is one and a half boxes, and 1,800.00 / 1.5 = 1,200.00. Dividing by 1.06
      // would give about 1,698.11.
      EXPECT_EQ(row[11], "1200.0000");
      EXPECT_EQ(row[12], "1800.0000");
    }
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace orv::programs::stock::testing
