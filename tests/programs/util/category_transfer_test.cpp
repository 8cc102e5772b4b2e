// The tax category transfer and change: the lines of the range and the
// price rows take the product's category, each bill touched is summarised
// and posted again as the totals would post it, the lock date and the bad
// inputs are kept, the list's workbook holds the bills, and the change
// moves products and price rows between two categories.
#include "programs/util/category_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "programs/inv/cmdcalc.h"
#include "programs/posting/posting_fixture.h"
#include "report/xlobj.h"
#include "support/temp_dir.h"

namespace orv::programs::util {
namespace {

namespace pt = posting::testing;

constexpr const char* kPen = "000001";    // now of T12
constexpr const char* kInk = "000002";    // stays T05

// A company where the pen's product row already says T12 while its price rows and purchase lines
// still say T05, which is the state a transfer has to settle. The ink is T05 throughout and serves
// as the control: nothing of it may move in a transfer of the pen.
class CategoryTransferCompany : public pt::PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "spcact"}, {"lv", 1}});
    add("prd", {{"code", kPen}, {"name", "PEN"}, {"f_mstcat", "T12"}, {"f_mgrp", "001"}});
    add("prd", {{"code", kInk}, {"name", "INK"}, {"f_mstcat", "T05"}, {"f_mgrp", "001"}});
    add("rate", {{"code", "000000001"}, {"f_mprd", kPen}, {"f_mstcat", "T05"}, {"effdate", "20240401"}});
    // The pen's second price row starts in September, outside the June range of one case, so that
    // case shows that the range does not limit the price rows.
    add("rate", {{"code", "000000002"}, {"f_mprd", kPen}, {"f_mstcat", "T05"}, {"effdate", "20240901"}});
    add("rate", {{"code", "000000003"}, {"f_mprd", kInk}, {"f_mstcat", "T05"}, {"effdate", "20240401"}});
  }
  // A purchase bill of the supplier, branch `branch`.
  void bill(const std::string& unq, const char* date, double billamt, const char* branch = "000000") {
    // The bill number is PB and the last two digits of the key: 000001 gives PB01.
    add("tpurh", {{"unq", unq}, {"f_mbook", "P01"}, {"date", date}, {"bn", "PB" + unq.substr(4)},
                  {"f_mbrnch", branch}, {"f_mas", pt::kSupplier}, {"cscr", 1}, {"billamt", billamt}});
  }
  void line(const std::string& unq, const std::string& eunq, const char* product, const char* date, double amt) {
    // The category is T05 whatever the product, so a pen line starts out at odds with its product
    // row. The field unq ties the line to its bill and eunq is the line's own key.
    add("tpurl", {{"unq", unq}, {"eunq", eunq}, {"f_mprd", product}, {"f_mstcat", "T05"}, {"date", date},
                  {"f_mbook", "P01"}, {"qty", 1}, {"amt", amt}});
  }
  std::string lineCategory(const std::string& eunq) {
    engine::Table& t = table("tpurl");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("eunq") == eunq) return t.trimmed("f_mstcat");
    // A missing line answers with a mark that equals neither T05 nor T12, so a lost line fails the
    // test whichever category was expected.
    return "?";
  }
  // One "product=category" entry per price row, in the order the table is walked, so an added or
  // missing row shows as well as a wrong category.
  std::vector<std::string> priceCategories() {
    std::vector<std::string> out;
    engine::Table& t = table("rate");
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed("f_mprd") + "=" + t.trimmed("f_mstcat"));
    return out;
  }
  // One entry for each summary row of the bill; a bill with pen and ink lines may hold both T12
  // and T05.
  std::vector<std::string> summaryOf(const std::string& unq) {
    std::vector<std::string> out;
    engine::Table& t = table("tpurh2");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) out.push_back(t.trimmed("f_mstcat"));
    return out;
  }
  // Totals and posts the bill as its entry's Exit does.
  void totalAfresh(const std::string& unq) {
    // The routed context tells cmdcalc which kind of document and which book it works on. The
    // footer is loaded from the stored bill and handed back, so the totalling starts from what the
    // bill already holds, and accountsPosting has it write the ledger too.
    const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::PUR, "P01", "test");
    inv::cmdcalc(session, c, unq, inv::loadDocument(session, c, unq).footer, inv::accountsPosting());
  }
};

struct CategoryTransferCase {
  const char* name;
  const char* from;
  const char* to;
  // Bills dated up to and including this day are left as they are.
  const char* lockDate;
  std::vector<std::string> changedLines;  // eunq of the lines now T12
  std::vector<std::string> listed;        // bills rebuilt, in key order
  // Counts lines and not bills, and only those of the product. With the lock on 30 June the answer
  // is 3: two pen lines of bill 000001 and one of 000002. The ink line is not among them.
  int locked;
};
void PrintTo(const CategoryTransferCase& c, std::ostream* os) { *os << c.name; }

// Bills: 000001 (two pen lines, 10 June, and an ink line), 000002 (a pen
// line on 30 June, branch 000001), 000003 (a pen line on 1 July).
const std::vector<CategoryTransferCase> kCategoryTransferCases = {
    {"TheWholeYear", "20240401", "20250331", "", {"000000001", "000000002", "000000004", "000000005"},
     {"000001", "000002", "000003"}, 0},
    {"ALineOnTheLastDayIsInTheDayAfterIsNot", "20240601", "20240630", "",
     {"000000001", "000000002", "000000004"}, {"000001", "000002"}, 0},
    {"NoLinesInTheRangeStillSetsThePrices", "20241001", "20241031", "", {}, {}, 0},
    {"BillsOnOrBeforeTheLockDateAreLeftAndCounted", "20240401", "20250331", "20240630",
     {"000000005"}, {"000003"}, 3},
};

class CategoryTransferCases : public CategoryTransferCompany,
                              public ::testing::WithParamInterface<CategoryTransferCase> {};

TEST_P(CategoryTransferCases, LinesPricesAndBills) {
  const CategoryTransferCase& c = GetParam();
  bill("000001", "20240610", 180);
  line("000001", "000000001", kPen, "20240610", 100);
  line("000001", "000000002", kPen, "20240610", 50);
  line("000001", "000000003", kInk, "20240610", 30);
  // Dated 30 June, the last day of one case's range and the lock date of another, so this bill
  // tests both limits as inclusive. Bill 000003, a day later, is the first one outside them.
  bill("000002", "20240630", 200, "000001");
  line("000002", "000000004", kPen, "20240630", 200);
  bill("000003", "20240701", 70);
  line("000003", "000000005", kPen, "20240701", 70);
  // Each bill is totalled while its lines still say T05, so there are old summary and ledger rows
  // for the transfer to replace.
  for (const char* unq : {"000001", "000002", "000003"}) totalAfresh(unq);
  // Set only after the bills are totalled, so the lock bears on the transfer and not on the
  // preparation.
  globals().INVTLOCKDT = c.lockDate;

  const CategoryTransferResult r = transferCategory(session, kPen, c.from, c.to);
  ASSERT_TRUE(r.done()) << r.refusal;
  // The caller passes no category; the transfer reads it from the product row.
  EXPECT_EQ(r.category, "T12");
  EXPECT_EQ(r.lockedLines, c.locked);
  for (const char* eunq : {"000000001", "000000002", "000000003", "000000004", "000000005"}) {
    const bool changed = std::find(c.changedLines.begin(), c.changedLines.end(), eunq) != c.changedLines.end();
    EXPECT_EQ(lineCategory(eunq), changed ? "T12" : "T05") << eunq;
  }
  EXPECT_EQ(priceCategories(), (std::vector<std::string>{"000001=T12", "000001=T12", "000002=T05"}))
      << "every price row of the product, whatever its date";
  std::vector<std::string> listed;
  for (const CategoryTransferDocument& d : r.documents) listed.push_back(d.unq);
  // Compared as a whole list, so a bill rebuilt without need, one left out or one in the wrong
  // place fails.
  EXPECT_EQ(listed, c.listed);
  for (const CategoryTransferDocument& d : r.documents) {
    SCOPED_TRACE(d.unq);
    EXPECT_EQ(d.party, "VIJAY SUPPLIERS");
    // The reposted bill's ledger rows are those of the bill totalled afresh.
    const pt::Snapshot reposted = rowsOf("P01" + d.unq);
    // Two empty snapshots would be equal, so the comparison below means something only once rows
    // are known to exist.
    ASSERT_FALSE(reposted.ledger.empty()) << "the bill is posted";
    // Totalling replaces the bill's postings with freshly computed ones. If the transfer left a
    // stale summary or ledger, the new rows would differ from the snapshot.
    totalAfresh(d.unq);
    EXPECT_TRUE(rowsOf("P01" + d.unq) == reposted);
    // One T12 row is enough, because bill 000001 may rightly keep a T05 row for its ink line.
    bool t12 = false;
    for (const std::string& s : summaryOf(d.unq)) t12 = t12 || s == "T12";
    EXPECT_TRUE(t12) << "the summary carries the new category";
  }
}

INSTANTIATE_TEST_SUITE_P(CategoryTransfer, CategoryTransferCases, ::testing::ValuesIn(kCategoryTransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bill has a single pen line, so after the transfer no T05 purchase may remain. With an ink
// line beside it the stale check would not hold.
TEST_F(CategoryTransferCompany, TheRebuiltBillPostsItsPurchaseUnderTheNewCategory) {
  bill("000001", "20240610", 100);
  line("000001", "000000001", kPen, "20240610", 100);
  totalAfresh("000001");
  const std::vector<pt::Expected> before = ledgerOf(rowsOf("P01000001"));
  bool oldAccount = false;
  for (const pt::Expected& e : before) oldAccount = oldAccount || e.account == pt::acc('P', "T05");
  // Shows that the old posting was there to begin with; without this, finding no T05 account
  // afterwards would prove nothing.
  ASSERT_TRUE(oldAccount) << pt::describe(before);

  ASSERT_TRUE(transferCategory(session, kPen, "20240401", "20250331").done());
  bool newAccount = false, stale = false;
  for (const pt::Expected& e : ledgerOf(rowsOf("P01000001"))) {
    newAccount = newAccount || e.account == pt::acc('P', "T12");
    stale = stale || e.account == pt::acc('P', "T05");
  }
  EXPECT_TRUE(newAccount);
  EXPECT_FALSE(stale) << "the purchase posting follows the rebuilt summary";
  // The ledger rows of the bill still cancel out, so the purchase moved to another account without
  // upsetting the rest of the voucher.
  EXPECT_DOUBLE_EQ(balanceOf("P01000001"), 0);
}

struct CategoryTransferBadInput {
  const char* name;
  const char* product;
  const char* from;
  const char* to;
  const char* message;
  // Message and title are both compared exactly. The title of the product refusal has one colon
  // and that of the date refusal two, so altering either text breaks a case.
  const char* title;
};
void PrintTo(const CategoryTransferBadInput& c, std::ostream* os) { *os << c.name; }

const CategoryTransferBadInput kCategoryTransferBadInputs[] = {
    {"NoProductChosen", kNoChoice, "20240401", "20250331", "Please Select A Product", "ORV:Error"},
    {"BlankProduct", "", "20240401", "20250331", "Please Select A Product", "ORV:Error"},
    {"FromAfterTo", kPen, "20240701", "20240630", "Invalid Date Range", "ORV::Error"},
};

class CategoryTransferBadInputs : public CategoryTransferCompany,
                                  public ::testing::WithParamInterface<CategoryTransferBadInput> {};

TEST_P(CategoryTransferBadInputs, NothingIsWritten) {
  const CategoryTransferBadInput& c = GetParam();
  bill("000001", "20240610", 100);
  // A pen line that a transfer would change, as it says T05 against the product's T12. A refusal
  // that came after some writing would show in it or in the price rows.
  line("000001", "000000001", kPen, "20240610", 100);
  const CategoryTransferResult r = transferCategory(session, c.product, c.from, c.to);
  EXPECT_EQ(r.refusal, c.message);
  EXPECT_EQ(r.refusalTitle, c.title);
  EXPECT_EQ(lineCategory("000000001"), "T05");
  EXPECT_EQ(priceCategories(), (std::vector<std::string>{"000001=T05", "000001=T05", "000002=T05"}));
}

INSTANTIATE_TEST_SUITE_P(CategoryTransfer, CategoryTransferBadInputs, ::testing::ValuesIn(kCategoryTransferBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The list's workbook: a row of column names, then one row a bill.
TEST_F(CategoryTransferCompany, TheListWorkbookHoldsTheBills) {
  orv::testing::TempDir dir("orv_cattrn_list");
  const std::string file = (dir.dir / "list.xlsx").string();
  // The bills are given by hand and need not exist in the tables, since the writer works from the
  // list alone. The first value, the key, has no column in the sheet.
  writeCategoryTransferList(session, {{"000001", "PB01", "20240610", "VIJAY SUPPLIERS"},
                                      {"000003", "PB03", "20240701", "FAR AWAY MILLS"}},
                            file);
  report::xlobj book(session, globals());
  ASSERT_TRUE(book.openfile(file));
  // Dates are printed as day, month and two-digit year, so 20240610 becomes 10-06-24.
  const std::vector<std::vector<std::string>> expected = {
      {"BN", "DATE", "PARTY"}, {"PB01", "10-06-24", "VIJAY SUPPLIERS"}, {"PB03", "01-07-24", "FAR AWAY MILLS"}};
  // The cell address is built from both counters: r = 2 and c = 1 give B3, the date of the second
  // bill. Row 1 holds the column names.
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_EQ(book.celltext(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1)), expected[r][c]);
  EXPECT_EQ(book.celltext("A4"), "") << "nothing after the last bill";
}

struct CategoryChangeCase {
  const char* name;
  const char* from;
  const char* to;
  bool refused;
  std::vector<std::string> products;  // "code=category"
  std::vector<std::string> prices;
  // Whether a question is due before the change; it depends on the two categories having different
  // rates.
  bool asks;
};
void PrintTo(const CategoryChangeCase& c, std::ostream* os) { *os << c.name; }

// Each row moves by its own category, not by its product's. From T05 to T12 the ink and all three
// price rows move, and the pen is there already. From T12 to T13 only the pen's product row moves:
// its price rows say T05 and stay, although their product has changed.
const std::vector<CategoryChangeCase> kCategoryChangeCases = {
    {"MovesProductsAndPriceRows", "T05", "T12", false, {"000001=T12", "000002=T12"},
     {"000001=T12", "000001=T12", "000002=T12"}, true},
    {"SameRateAsksNothing", "T12", "T13", false, {"000001=T13", "000002=T05"},
     {"000001=T05", "000001=T05", "000002=T05"}, false},
    {"SameCategoryChangesNothing", "T05", "T05", false, {"000001=T12", "000002=T05"},
     {"000001=T05", "000001=T05", "000002=T05"}, false},
    {"AnEmptyPickerIsRefused", "", "T12", true, {"000001=T12", "000002=T05"},
     {"000001=T05", "000001=T05", "000002=T05"}, false},
};

class CategoryChangeCases : public CategoryTransferCompany, public ::testing::WithParamInterface<CategoryChangeCase> {};

TEST_P(CategoryChangeCases, ProductsAndPriceRows) {
  const CategoryChangeCase& c = GetParam();
  // Asked before the change, as a screen would do. changeCategory takes no answer, so obtaining
  // consent is up to its caller.
  const std::string question = categoryChangeQuestion(session, c.from, c.to);
  EXPECT_EQ(!question.empty(), c.asks) << question;
  if (c.asks) {
    // The question has to name both rates, the one left and the one taken.
    EXPECT_NE(question.find("5%"), std::string::npos) << question;
    EXPECT_NE(question.find("12%"), std::string::npos) << question;
  }
  const CategoryChangeResult r = changeCategory(session, c.from, c.to);
  // Moving a category to itself counts as done and not as refused, though it alters nothing.
  EXPECT_EQ(!r.done(), c.refused) << r.refusal;
  std::vector<std::string> products;
  engine::Table& prd = table("prd");
  for (prd.goTop(); !prd.eof(); prd.skip()) products.push_back(prd.trimmed("code") + "=" + prd.trimmed("f_mstcat"));
  EXPECT_EQ(products, c.products);
  EXPECT_EQ(priceCategories(), c.prices);
}

INSTANTIATE_TEST_SUITE_P(CategoryChange, CategoryChangeCases, ::testing::ValuesIn(kCategoryChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::programs::util
