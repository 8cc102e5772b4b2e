// The product merge and the serial merge: every row naming From moves to
// To, the refused merges write nothing, the packs and the running stock
// follow the moved rows so the stock check finds no difference, and a seat
// killed inside a merge leaves the company as it was before it.
#include "programs/util/product_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../stock/stock_fixture.h"
#include "data/fileload.h"
#include "data/schema.h"
#include "engine/test_hooks.h"
#include "engine/workspace.h"
#include "programs/stock/stock_rebuild.h"
#include "support/processes.h"

namespace orv::programs::util {
namespace {

using stock::testing::kBatch;
using stock::testing::kBox;
using stock::testing::kBranchA;
using stock::testing::kBranchB;
using stock::testing::kCharger;
using stock::testing::kMedicine;
using stock::testing::kPack;
using stock::testing::kPcs;
using stock::testing::kPhone;
using stock::testing::kSerial1;
using stock::testing::kSerial2;
using stock::testing::Row;

constexpr const char* kOtherCharger = "C00002";  // the same charger entered again
constexpr const char* kLoosePack = "000002";     // a pack only From has
constexpr const char* kSupplierCode = "V00001";
constexpr const char* kBuyerCode = "B00001";
constexpr const char* kBatch2 = "000000011";

// Adds to the stock company a second charger sharing the standard pack with the first, and a loose
// pack that the first one alone has. A merge thus meets both cases: a pack to drop and a pack to
// move. The serial tests build on the same company.
class ProductMergeCompany : public stock::testing::StockCompany {
 public:
  void SetUp() override {
    // Must run first, since the rows below go into the company that the base class sets up and
    // refer to its products and packs.
    StockCompany::SetUp();
    // The merge needs this right. No such row is added here for CLERK, the user of the refusal
    // cases.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "spcact"}, {"lv", 1}});
    add("mas", {{"code", kSupplierCode}, {"name", "VIJAY SUPPLIERS"}});
    add("mas", {{"code", kBuyerCode}, {"name", "RAM TRADERS"}});
    add("prd", {{"code", kOtherCharger}, {"name", "CHARGER 2"}});
    add("mpack", {{"code", kLoosePack}, {"name", "LOOSE"}});
    // The pack has two rows here, one for the box and one for the piece, both with the box as base
    // unit, so its stock is counted in boxes with the pieces after the point.
    add("mprdu", {{"code", kOtherCharger}, {"f_mpack", kPack}, {"f_ucmas", kBox}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdu", {{"code", kOtherCharger}, {"f_mpack", kPack}, {"f_ucmas", kPcs}, {"baseunit", kBox}, {"stkround", 2}});
    add("mprdp", {{"code", kOtherCharger}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
    // In the loose pack the piece is the base unit, so 3 pieces are a quantity of 3 and not 0.03.
    add("mprdu", {{"code", kCharger}, {"f_mpack", kLoosePack}, {"f_ucmas", kPcs}, {"baseunit", kPcs}, {"stkround", 0}});
    add("mprdp", {{"code", kCharger}, {"f_mpack", kLoosePack}, {"f_ucmas", kPcs}});
  }

  // Rows of `alias` (record order, visible) whose `field` is `value`.
  int count(const char* alias, const char* field, const std::string& value) {
    // Filter and order are cleared so that neither a leftover filter nor an index hides or
    // rearranges rows. They are not put back, and the table is left at its end.
    engine::Table& t = stock::testing::tableOf(session, alias);
    t.setFilter({});
    t.setOrder("");
    int n = 0;
    // The comparison yields 0 or 1 and is added directly.
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed(field) == value;
    return n;
  }
  std::vector<std::string> differences() {
    std::vector<std::string> out;
    // Each difference between the running figure and the recount becomes one readable line, so a
    // failing test prints what is wrong. An empty list means that the two agree.
    for (const stock::StockDifference& d : stock::stockDifferences(session, ""))
      out.push_back(d.table + " " + d.row + " " + d.field + " " + d.running + " -> " + d.counted);
    return out;
  }
  // Every figure as the count makes it, before the merge.
  void countStock() { ASSERT_TRUE(stock::rebuildRunningStock(session, "").rebuilt); }

  // The charger bought twice under two names and sold under the first.
  void chargerTrade() {
    // The figures that the tests expect come from these four lines: From has two purchases and one
    // sale on two branches, To has one purchase. In the standard pack From keeps 2 boxes less 5
    // pieces, and 3 loose pieces lie in the other pack.
    line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 2);
    line("twsll", "000000002", "000002", "S01", "20240605", kBranchB, kCharger, kPcs, 5);
    line("tpurl", "000000003", "000003", "P02", "20240602", kBranchA, kOtherCharger, kBox, 1);
    line("tpurl", "000000004", "000004", "P02", "20240603", kBranchB, kCharger, kPcs, 3,
         {{"f_mpack", kLoosePack}});
  }
};

struct ProductMergeRefusal {
  const char* name;
  const char* from;
  const char* to;
  // Any other value is set as the session's user just before the merge is called.
  const char* user;  // blank: the administrator
};
void PrintTo(const ProductMergeRefusal& c, std::ostream* os) { *os << c.name; }

// Each row but the last has a fault in the two codes themselves. The last has a pair that the
// administrator may merge, so the refusal there can come from the right alone.
const ProductMergeRefusal kProductMergeRefusals[] = {
    {"FromBlank", "", kOtherCharger, ""},
    {"ToBlank", kCharger, "", ""},
    {"SameProductBothSides", kCharger, kCharger, ""},
    {"FromNotInTheMaster", "C00099", kOtherCharger, ""},
    {"ToNotInTheMaster", kCharger, "C00099", ""},
    {"WithoutTheFullRight", kCharger, kOtherCharger, "CLERK"},
};

// The company fixture is already a test class, so the parameter is added through the interface
// class.
class ProductMergeRefusals : public ProductMergeCompany, public ::testing::WithParamInterface<ProductMergeRefusal> {};

TEST_P(ProductMergeRefusals, NothingIsWritten) {
  const ProductMergeRefusal& c = GetParam();
  chargerTrade();
  // The running stock rows must exist before the merge is tried, or the check on tbrstk at the end
  // would have nothing to count.
  countStock();
  // Switched after the setup, so that the trade and the count are made as the administrator and
  // the merge alone runs as the other user.
  if (*c.user) data::companyGlobals(session).usercd = c.user;
  const ProductMergeResult r = mergeProducts(session, c.from, c.to);
  EXPECT_FALSE(r.merged());
  // Any text will do here; the test asks that the user is told something, not for certain words.
  EXPECT_FALSE(r.refusal.empty());
  EXPECT_EQ(count("prd", "code", kCharger), 1);
  EXPECT_EQ(count("tpurl", "f_mprd", kCharger), 2);
  EXPECT_EQ(count("twsll", "f_mprd", kCharger), 1);
  EXPECT_EQ(count("mprdp", "code", kCharger), 2);
  // One running stock row for each branch where From was traded, still there after the refusal.
  EXPECT_EQ(count("tbrstk", "f_mprd", kCharger), 2);
}

INSTANTIATE_TEST_SUITE_P(ProductMerge, ProductMergeRefusals, ::testing::ValuesIn(kProductMergeRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of both products, a pack only From has, and From's running stock
// on two branches: To ends with every line and the stock of both, counted
// as the stock rebuild counts it.
TEST_F(ProductMergeCompany, ToTakesTheLinesThePacksAndTheStockOfFrom) {
  chargerTrade();
  // A price row and a supplier's product row are added so that the merge also has side tables to
  // rewrite, not just document lines.
  add("rate", {{"code", "000000001"}, {"f_mprd", kCharger}, {"f_mpack", kPack}, {"sprice", 250}});
  add("masprd", {{"f_mas", kSupplierCode}, {"f_mprd", kCharger}, {"lprate", 200}});
  countStock();
  // The digits after the point are pieces: 2 boxes less 5 pieces leave 1 box and 7 pieces, written
  // 1.07, so a box holds 12. The product's quantity adds up its packs, giving 1.07 + 3 = 4.07.
  ASSERT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 4.07) << "2 boxes - 5 pcs (1.07), and 3 loose";

  const ProductMergeResult r = mergeProducts(session, kCharger, kOtherCharger);
  ASSERT_TRUE(r.merged()) << r.refusal;

  EXPECT_EQ(count("prd", "code", kCharger), 0);
  // From may remain in none of these. The first four hold rows to be rewritten; the last two are
  // running stock, which has to end up under To.
  for (const char* alias : {"tpurl", "twsll", "rate", "masprd", "tbrstk", "tpkstk"}) {
    SCOPED_TRACE(alias);
    EXPECT_EQ(count(alias, "f_mprd", kCharger), 0);
  }
  // Two lines moved over from From and one that To had already.
  EXPECT_EQ(count("tpurl", "f_mprd", kOtherCharger), 3);
  EXPECT_EQ(count("twsll", "f_mprd", kOtherCharger), 1);
  EXPECT_EQ(count("mprdp", "code", kCharger), 0);
  EXPECT_EQ(count("mprdu", "code", kCharger), 0);
  EXPECT_EQ(text("mprdp", {{"code", kOtherCharger}, {"f_mpack", kLoosePack}}, "f_ucmas"), kPcs)
      << "the pack To lacked moved to To";
  EXPECT_EQ(count("mprdp", "code", kOtherCharger), 2) << "the pack both had keeps To's row alone";
  // To's own two unit rows plus the one of the loose pack; From's rows for the shared pack are
  // dropped, otherwise there would be five.
  EXPECT_EQ(count("mprdu", "code", kOtherCharger), 3);
  // From had two packs: the loose one moves because To lacks it, the standard one is dropped
  // because To has it.
  EXPECT_EQ(r.packsMoved, 1);
  EXPECT_EQ(r.packsDropped, 1);

  // 3 boxes - 5 pcs in the standard pack (2.07), 3 loose pieces in the other.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kOtherCharger}}, "qty"), 5.07);
  // Branch A made purchases only: 2 boxes of From and 1 of To.
  EXPECT_DOUBLE_EQ(number("tbrstk", {{"f_mprd", kOtherCharger}, {"f_mbrnch", kBranchA}}, "qty"), 3);
  EXPECT_DOUBLE_EQ(number("tpkstk", {{"f_mprd", kOtherCharger}, {"f_mpack", kLoosePack}, {"f_mbrnch", kBranchB}}, "qty"),
                   3);
  // Recounting from the document lines must give the figures that the merge left, otherwise the
  // next stock check would report the merge as an error.
  EXPECT_TRUE(differences().empty()) << ::testing::PrintToString(differences());
  const std::string report = productMergeReport(r);
  // A search that may match at position 0 alone, which makes this a test that the report begins
  // with these words.
  EXPECT_EQ(report.rfind("Process Complete", 0), 0u) << report;
}

TEST_F(ProductMergeCompany, AProductNoTableNamesGoesWithItsOwnRowsOnly) {
  chargerTrade();
  add("prd", {{"code", "C00003"}, {"name", "UNUSED"}});
  // To already has this pack, so the row is dropped and not moved.
  add("mprdp", {{"code", "C00003"}, {"f_mpack", kPack}, {"f_ucmas", kPcs}});
  countStock();
  const ProductMergeResult r = mergeProducts(session, "C00003", kOtherCharger);
  ASSERT_TRUE(r.merged()) << r.refusal;
  // Nothing names the unused product, so no table may be reported as rewritten, yet the merge
  // still counts as done.
  EXPECT_TRUE(r.rewritten.empty());
  EXPECT_EQ(count("prd", "code", "C00003"), 0);
  EXPECT_EQ(count("mprdp", "code", "C00003"), 0);
  // To's own purchase, neither lost nor doubled.
  EXPECT_EQ(count("tpurl", "f_mprd", kOtherCharger), 1);
  EXPECT_TRUE(differences().empty()) << ::testing::PrintToString(differences());
}

TEST_F(ProductMergeCompany, FromsSerialsWhoseTextToHasAreListedAtTheEnd) {
  add("prd", {{"code", "L00002"}, {"name", "PHONE AGAIN"}, {"lotwise", true}});
  // The phone already has a serial with the text S1, so this one clashes; S9 in the next row does
  // not and must stay out of the list.
  add("BATCH", {{"code", "000000021"}, {"batch", "S1"}, {"f_mprd", "L00002"}, {"f_mpack", kPack}});
  add("BATCH", {{"code", "000000022"}, {"batch", "S9"}, {"f_mprd", "L00002"}, {"f_mpack", kPack}});
  const ProductMergeResult r = mergeProducts(session, "L00002", kPhone);
  ASSERT_TRUE(r.merged()) << r.refusal;
  // The entry is the serial's code followed by its text. A clash is reported and does not stop the
  // merge.
  EXPECT_EQ(r.sameText, std::vector<std::string>{"000000021 S1"});
  // The phone's own two serials and the two that moved. The clashing pair is kept as two rows, and
  // joining them is left to the serial merge.
  EXPECT_EQ(count("BATCH", "f_mprd", kPhone), 4);
  const std::string report = productMergeReport(r);
  EXPECT_NE(report.find("text To already has:\n  000000021 S1"), std::string::npos) << report;
}

// Every registry table naming a product: a row naming From names To after
// the merge, or the table is listed as left on purpose with why (and then
// holds no row of From either: From's running stock goes).
TEST_F(ProductMergeCompany, EveryRegistryTableNamingAProductIsRewrittenOrLeftWithWhy) {
  // Two lists are kept: aliases opened by this test, which it must close again, and the tables
  // that received a row, which are the ones to check after the merge.
  std::vector<std::string> opened, written;
  for (const MergeTable& t : mergeTables()) {
    if (!t.product) continue;
    engine::Table* table = session.workspace().byAlias(t.alias);
    if (table == nullptr) {
      const std::filesystem::path file = data::companyFile(data::companyGlobals(session), t.stem);
      // A registry table whose file this company does not have is passed over, and the second loop
      // leaves it out because it is not in the written list.
      if (!std::filesystem::exists(file)) continue;
      session.workspace().open(file.string(), t.alias);
      table = session.workspace().byAlias(t.alias);
      opened.push_back(t.alias);
    }
    // The row names the product and nothing else, so a table can pass only if its rows are found
    // by this one field.
    table->appendRecord({{"f_mprd", engine::Value(kCharger)}});
    table->flush();
    written.push_back(t.stem);
  }
  // The tables opened here are closed before the merge, so the merge has to reach them itself and
  // cannot lean on the test having opened them.
  for (const std::string& alias : opened) session.workspace().close(alias);
  // Guards against a test that passes by checking nothing, for instance if the company files were
  // no longer found.
  ASSERT_GE(written.size(), 20u) << "the line, serial, side and master tables";

  const ProductMergeResult r = mergeProducts(session, kCharger, kOtherCharger);
  ASSERT_TRUE(r.merged()) << r.refusal;
  for (const MergeTable& t : mergeTables()) {
    if (!t.product || std::find(written.begin(), written.end(), t.stem) == written.end()) continue;
    SCOPED_TRACE(t.stem);
    engine::Table* table = session.workspace().byAlias(t.alias);
    // True when the table is not open at this point; it is then opened for the count and closed
    // again, leaving the workspace as it was.
    const bool here = table == nullptr;
    if (here) session.workspace().open(data::companyFile(data::companyGlobals(session), t.stem).string(), t.alias);
    table = session.workspace().byAlias(t.alias);
    int from = 0, to = 0;
    table->setFilter({});
    for (table->goTop(); !table->eof(); table->skip()) {
      from += table->trimmed("f_mprd") == kCharger;
      to += table->trimmed("f_mprd") == kOtherCharger;
    }
    if (here) session.workspace().close(t.alias);
    // Holds for tables left on purpose as well: their rows of From must be gone even though none
    // need name To.
    EXPECT_EQ(from, 0);
    // An empty reason means that the merge rewrites the table. A filled one must be longer than 20
    // characters, so a mere placeholder word does not pass as an explanation.
    if (t.productLeft.empty()) EXPECT_GE(to, 1) << "rewritten";
    else EXPECT_GT(t.productLeft.size(), 20u) << "left on purpose, with why";
  }
}

// A seat killed at each step of the merge's unit: the next opening finds
// the company as it was before the merge, or, once the unit's journal is
// marked done, as after it; never half of it.
struct ProductMergeKill {
  const char* step;
  // Which passage of the step ends the process; a step may be passed several times in one merge.
  int nth;
  bool after;
};
void PrintTo(const ProductMergeKill& k, std::ostream* os) { *os << k.step << " #" << k.nth; }

// The case with the finished merge has to stay last. The others leave From in place, so the next
// child can start the same merge again; after the last one there is no From to merge.
const ProductMergeKill kProductMergeKills[] = {
    {"unit:journalled", 3, false}, {"replace:written", 2, false}, {"unit:commit", 1, false},
    {"unit:synced", 1, false},     {"unit:marked", 1, true},
};

TEST_F(ProductMergeCompany, AKillMidMergeLeavesBeforeOrAfter) {
  chargerTrade();
  countStock();
  // The parent closes its tables before the loop and at the end of each round, so the child and
  // the parent do not have the company open at the same time.
  session.workspace().closeAll();
  for (const ProductMergeKill& k : kProductMergeKills) {
    SCOPED_TRACE(::testing::PrintToString(k));
    const int status = orv::testing::runChild([&] {
      // Ends a hanging child after two minutes. That signal is not SIGKILL, so the assertion below
      // reports it as a failure and does not take it for the wanted kill.
      alarm(120);
      ScriptedUi childUi;
      Session child{childUi};
      inv::testing::openDocumentCompany(child, company);
      // Set after the company is open, so steps passed while opening are not counted towards the
      // number.
      engine::setCrashStep(k.step, k.nth);
      (void)mergeProducts(child, kCharger, kOtherCharger);
      engine::setCrashStep(nullptr);
      // _exit skips destructors and exit handlers, so the child leaves the parent's temporary
      // folder alone.
      _exit(7);  // the step was never reached
    });
    ASSERT_TRUE(orv::testing::killedBySigkill(status)) << status;
    // Opening the company again is what brings it to one of the two whole states; the counts below
    // read the result.
    inv::testing::openDocumentCompany(session, company);
    EXPECT_EQ(count("prd", "code", kCharger), k.after ? 0 : 1);
    EXPECT_EQ(count("tpurl", "f_mprd", kCharger), k.after ? 0 : 2);
    EXPECT_EQ(count("twsll", "f_mprd", kCharger), k.after ? 0 : 1);
    EXPECT_EQ(count("mprdp", "code", kCharger), k.after ? 0 : 2);
    // To has one purchase of its own before the merge and three after it. A count of 2 here, or of
    // 1 for From above, would be a half-finished merge.
    EXPECT_EQ(count("tpurl", "f_mprd", kOtherCharger), k.after ? 3 : 1);
    EXPECT_TRUE(differences().empty()) << ::testing::PrintToString(differences());
    session.workspace().closeAll();
    if (k.after) break;  // the merge is done: the later steps have nothing to undo
  }
}

struct SerialMergeRefusal {
  const char* name;
  const char* product;
  const char* from;
  const char* to;
  // Used as in the product cases: left empty, the administrator stays the user.
  const char* user;
};
void PrintTo(const SerialMergeRefusal& c, std::ostream* os) { *os << c.name; }

// The blank, equal and unknown codes are refused, and so is a To that exists but belongs to
// another product: kBatch is a batch of the medicine, not of the phone.
const SerialMergeRefusal kSerialMergeRefusals[] = {
    {"NoToSerial", kPhone, kSerial2, "", ""},
    {"NothingChosenYet", "xx", "", "", ""},
    {"SameSerialBothSides", kPhone, kSerial2, kSerial2, ""},
    {"ToOfAnotherProduct", kPhone, kSerial2, kBatch, ""},
    {"FromNotInTheMaster", kPhone, "000000099", kSerial1, ""},
    {"WithoutTheFullRight", kPhone, kSerial2, kSerial1, "CLERK"},
};

class SerialMergeCompany : public ProductMergeCompany {
 public:
  // The phone bought as S1, its IMEI typed again as S2 on the sale.
  void phoneTrade() {
    // Each document gets a line with the quantity and a serial row pointing to it by the line's
    // number, 000000011 here. The serial row has a longer number of its own.
    line("tpurl", "000000011", "000011", "P02", "20240601", kBranchA, kPhone, kPcs, 1);
    serialRow("tpurld", "0000000011", "000000011", "000011", "P02", "20240601", kBranchA, kPhone, kSerial1, 1,
              {{"batch", "S1"}, {"f_mas", kSupplierCode}, {"bn", "P-77"}});
    // The sale names a serial that was not purchased, which is the typing mistake the serial merge
    // is there to repair.
    line("twsll", "000000012", "000012", "S01", "20240610", kBranchA, kPhone, kPcs, 1);
    serialRow("twsld", "0000000012", "000000012", "000012", "S01", "20240610", kBranchA, kPhone, kSerial2, 1,
              {{"batch", "S2"}, {"f_mas", kBuyerCode}, {"bn", "        12"}});
  }
};

class SerialMergeRefusals : public SerialMergeCompany, public ::testing::WithParamInterface<SerialMergeRefusal> {};

TEST_P(SerialMergeRefusals, NothingIsWritten) {
  const SerialMergeRefusal& c = GetParam();
  phoneTrade();
  countStock();
  if (*c.user) data::companyGlobals(session).usercd = c.user;
  const SerialMergeResult r = mergeSerials(session, c.product, c.from, c.to);
  EXPECT_FALSE(r.merged());
  // The sale must still name the wrongly typed serial, by code here and by text two lines down.
  EXPECT_EQ(count("twsld", "f_mbatch", kSerial2), 1);
  EXPECT_EQ(count("tpurld", "f_mbatch", kSerial1), 1);
  EXPECT_EQ(text("twsld", {{"f_mbatch", kSerial2}}, "batch"), "S2");
}

INSTANTIATE_TEST_SUITE_P(SerialMerge, SerialMergeRefusals, ::testing::ValuesIn(kSerialMergeRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialMergeCompany, TheSaleMovesToThePurchasedSerialAndBothAreCountedAgain) {
  phoneTrade();
  countStock();
  // One sold and none bought gives -1, while the purchased serial stands at 1.
  ASSERT_DOUBLE_EQ(number("BATCH", {{"code", kSerial2}}, "qty"), -1);
  const SerialHistory before = serialHistory(session, kPhone, kSerial2);
  ASSERT_EQ(before.sales.size(), 1u);
  // The stored number is ten characters wide, eight blanks and 12; its last six are four blanks
  // and 12. The date 20240610 is shown as day, month and two-digit year.
  EXPECT_EQ(before.sales[0].bn, "    12") << "the last six characters of the stored number";
  EXPECT_EQ(before.sales[0].date, "10/06/24");
  EXPECT_EQ(before.sales[0].party, "RAM TRADERS");

  const SerialMergeResult r = mergeSerials(session, kPhone, kSerial2, kSerial1);
  ASSERT_TRUE(r.merged()) << r.refusal;
  // The row is looked up by its own number, because the serial code it held before is what the
  // merge changes.
  EXPECT_EQ(text("twsld", {{"erunq", "0000000012"}}, "f_mbatch"), kSerial1);
  // The text is stored beside the code in this table, so both must change together or the sale
  // would print the old serial.
  EXPECT_EQ(text("twsld", {{"erunq", "0000000012"}}, "batch"), "S1");
  // One bought and one sold under the same serial: 1 - 1 = 0. The other serial loses its sale and
  // goes from -1 to 0.
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kSerial1}}, "qty"), 0);
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kSerial2}}, "qty"), 0);
  // The serial's own row keeps the document numbers of its purchase and sale. The sale's number
  // moves to the kept serial, and the other one's is cleared below.
  EXPECT_EQ(text("BATCH", {{"code", kSerial1}}, "saleunq"), "000012");
  EXPECT_EQ(text("BATCH", {{"code", kSerial1}}, "purunq"), "000011");
  EXPECT_EQ(text("BATCH", {{"code", kSerial2}}, "saleunq"), "");
  EXPECT_TRUE(differences().empty()) << ::testing::PrintToString(differences());

  const SerialHistory moved = serialHistory(session, kPhone, kSerial1);
  ASSERT_EQ(moved.purchases.size(), 1u);
  ASSERT_EQ(moved.sales.size(), 1u);
  EXPECT_EQ(moved.purchases[0].party, "VIJAY SUPPLIERS");
  const SerialHistory left = serialHistory(session, kPhone, kSerial2);
  // The serial left behind has neither a purchase nor a sale any more, so its history is empty on
  // both sides.
  EXPECT_TRUE(left.purchases.empty());
  EXPECT_TRUE(left.sales.empty());
}

// Every registry table naming a serial: a row of the product naming From
// names To after the merge (with To's text where the table keeps one), or
// the table is listed as left on purpose with why.
TEST_F(SerialMergeCompany, EveryRegistryTableNamingASerialIsRewrittenOrLeftWithWhy) {
  std::vector<std::string> written;
  for (const MergeTable& t : mergeTables()) {
    if (!t.serial) continue;
    // Remembers whether the test had to open the table, so that it closes just those and leaves
    // the session's own tables open.
    const bool here = session.workspace().byAlias(t.alias) == nullptr;
    if (here) {
      const std::filesystem::path file = data::companyFile(data::companyGlobals(session), t.stem);
      if (!std::filesystem::exists(file)) continue;
      session.workspace().open(file.string(), t.alias);
    }
    engine::Table& table = *session.workspace().byAlias(t.alias);
    // The row is built from the table's registry flags, since a product or text field may be
    // written only where the table has one. Where there is a product, it must be the phone, as the
    // merge is made within one product.
    std::vector<std::pair<std::string, engine::Value>> row = {{"f_mbatch", engine::Value(kSerial2)}};
    if (t.product) row.emplace_back("f_mprd", engine::Value(kPhone));
    if (t.serialText) row.emplace_back("batch", engine::Value("S2"));
    table.appendRecord(row);
    table.flush();
    if (here) session.workspace().close(t.alias);
    written.push_back(t.stem);
  }
  // As in the product test, a floor that keeps the loops from passing without having checked
  // anything.
  ASSERT_GE(written.size(), 15u) << "the line, serial and side tables";

  const SerialMergeResult r = mergeSerials(session, kPhone, kSerial2, kSerial1);
  ASSERT_TRUE(r.merged()) << r.refusal;
  for (const MergeTable& t : mergeTables()) {
    if (!t.serial || std::find(written.begin(), written.end(), t.stem) == written.end()) continue;
    SCOPED_TRACE(t.stem);
    const bool here = session.workspace().byAlias(t.alias) == nullptr;
    if (here) session.workspace().open(data::companyFile(data::companyGlobals(session), t.stem).string(), t.alias);
    engine::Table& table = *session.workspace().byAlias(t.alias);
    int from = 0, to = 0;
    table.setFilter({});
    for (table.goTop(); !table.eof(); table.skip()) {
      from += table.trimmed("f_mbatch") == kSerial2;
      if (table.trimmed("f_mbatch") == kSerial1) {
        ++to;
        // The text is compared only where the table stores one, and on rows that now name To, so a
        // rewritten code with the old text S2 beside it fails.
        if (t.serialText) {
          EXPECT_EQ(table.trimmed("batch"), "S1");
        }
      }
    }
    if (here) session.workspace().close(t.alias);
    // Rows naming From may stay in a table left on purpose, so their count is checked for
    // rewritten tables alone; the others must give a reason of more than 20 characters.
    if (t.serialLeft.empty()) {
      EXPECT_EQ(from, 0);
      EXPECT_GE(to, 1) << "rewritten";
    } else {
      EXPECT_GT(t.serialLeft.size(), 20u) << "left on purpose, with why";
    }
  }
}

TEST_F(SerialMergeCompany, BatchKeptLinesFollowAndABlankBillNumberReadsBillNo) {
  // A second batch of the same product, needed because a merge into another product's serial is
  // refused.
  add("BATCH", {{"code", kBatch2}, {"batch", "B11"}, {"f_mprd", kMedicine}, {"f_mpack", kPack}});
  // Here the line itself names the batch and carries the quantity of 10, unlike the phone's lines,
  // where the serial row names the serial.
  line("tpurl", "000000021", "000021", "P02", "20240601", kBranchA, kMedicine, kPcs, 10,
       {{"f_mbatch", kBatch}, {"batch", "B10"}});
  // Carries a quantity of 0, so the batch's stock of 10 comes from the line alone. No bill number
  // is given, which is the case the history check needs.
  serialRow("tpurld", "0000000022", "000000021", "000021", "P02", "20240601", kBranchA, kMedicine, kBatch, 0,
            {{"batch", "B10"}, {"f_mas", kSupplierCode}});
  countStock();
  ASSERT_DOUBLE_EQ(number("BATCH", {{"code", kBatch}}, "qty"), 10);
  const SerialHistory h = serialHistory(session, kMedicine, kBatch);
  ASSERT_EQ(h.purchases.size(), 1u);
  // A blank number is shown as these words, so the purchase can still be seen in the list.
  EXPECT_EQ(h.purchases[0].bn, "BILL NO");

  const SerialMergeResult r = mergeSerials(session, kMedicine, kBatch, kBatch2);
  ASSERT_TRUE(r.merged()) << r.refusal;
  // The line is found by its own number, and both its batch code and its batch text have to follow
  // to B11.
  EXPECT_EQ(text("tpurl", {{"eunq", "000000021"}}, "f_mbatch"), kBatch2);
  EXPECT_EQ(text("tpurl", {{"eunq", "000000021"}}, "batch"), "B11");
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kBatch}}, "qty"), 0);
  // The full 10 pass to the new batch and the old one drops to 0, so the product's total stays the
  // same.
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", kBatch2}}, "qty"), 10);
  EXPECT_TRUE(differences().empty()) << ::testing::PrintToString(differences());
}

}  // namespace
}  // namespace orv::programs::util
