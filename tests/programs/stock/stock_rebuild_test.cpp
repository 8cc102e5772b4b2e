// The stock rebuild counted from document rows: one table of cases, each a
// few rows written into the line tables and the figures the rebuild leaves.
#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "stock_fixture.h"

namespace orv::programs::stock::testing {
namespace {

// Cut-off of the rebuilds and checks in these tests, as year, month, day. A row dated later is
// left out: the sale of 20240710 in one case and the line of 20240701 in another change no figure.
constexpr const char* kDate = "20240630";

// One figure to look up after the rebuild: the row of table `alias` whose fields equal `match`,
// and what `field` must hold there. An empty `match` sets no condition on the row, so it suits
// only a table that should hold a single one.
struct Expect {
  const char* alias;
  std::vector<std::pair<std::string, std::string>> match;
  const char* field;
  // The held type picks the comparison: a double is compared within a tolerance, a string exactly.
  // An empty string therefore asserts that a mark was left blank.
  std::variant<double, std::string> value;
};

// Cases run on their own data, so `rows` can reuse keys such as 000000001 without meeting those of
// another case.
struct Case {
  const char* name;
  // Called after the running figures are spoiled and before the rebuild, so a row added here with
  // its own qty still has that qty when the rebuild starts.
  std::function<void(StockCompany&)> rows;
  std::vector<Expect> expect;
  // Written as table, line key and problem, in the order reported. Left out, it still asserts
  // something: the rebuild must report no problem at all.
  std::vector<std::string> notes = {};  // problems of the rows reported
};
// A failing case prints by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Joins the company's tables and session to one Case. The test framework builds a new object for
// each case.
class RebuildCases : public StockCompany, public ::testing::WithParamInterface<Case> {};

using F = StockCompany;

// The list is a local static, built on the first call, so it is complete when the suite
// instantiation below asks for it.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"SerialBoughtInOneBranchSoldInAnother",
       [](F& f) {
         // The serial row points to its line by the line's key, 000000001, and carries the
         // document number, 000001. That document number, not the line key, is what ends up in
         // purunq.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000001", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kSerial1, 1);
         // Sold in a branch that did not buy it: the serial and the product come to 1 - 1 = 0,
         // while the branches stay at 1 and -1. A branch figure may go below zero and is not
         // netted against another branch.
         f.line("twsll", "000000002", "000002", "S01", "20240610", kBranchB, kPhone, kPcs, 1);
         f.serialRow("twsld", "0000000002", "000000002", "000002", "S01", "20240610", kBranchB, kPhone, kSerial1, 1);
       },
       {{"BATCH", {{"code", kSerial1}}, "qty", 0.0},
        {"BATCH", {{"code", kSerial1}}, "purunq", std::string("000001")},
        {"BATCH", {{"code", kSerial1}}, "saleunq", std::string("000002")},
        {"prd", {{"code", kPhone}}, "qty", 0.0},
        {"tbrstk", {{"f_mprd", kPhone}, {"f_mbrnch", kBranchA}}, "qty", 1.0},
        {"tbrstk", {{"f_mprd", kPhone}, {"f_mbrnch", kBranchB}}, "qty", -1.0},
        {"tpkstk", {{"f_mprd", kPhone}, {"f_mbrnch", kBranchB}}, "qty", -1.0}}},
      {"SerialSoldAfterTheDateIsStillIn",
       [](F& f) {
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000001", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kSerial1, 1);
         // Dated after the cut-off, so both effects of the sale must be absent: the quantity stays
         // 1 and saleunq stays blank.
         f.line("twsll", "000000002", "000002", "S01", "20240710", kBranchB, kPhone, kPcs, 1);
         f.serialRow("twsld", "0000000002", "000000002", "000002", "S01", "20240710", kBranchB, kPhone, kSerial1, 1);
       },
       {{"BATCH", {{"code", kSerial1}}, "qty", 1.0},
        {"BATCH", {{"code", kSerial1}}, "purunq", std::string("000001")},
        {"BATCH", {{"code", kSerial1}}, "saleunq", std::string()},
        {"prd", {{"code", kPhone}}, "qty", 1.0},
        {"mprdp", {{"code", kPhone}}, "qty", 1.0}}},
      {"BilledChallanLineGivesWayToItsInvoiceLine",
       [](F& f) {
         // Marked as billed, so the challan line drops out and the invoice line alone counts: -3.
         // Counting both would give -6.
         f.line("topenl", "000000001", "000001", "S01", "20240601", kBranchA, kCharger, kBox, 3, {{"bill", true}, {"sqty", 3}});
         f.line("twsll", "000000002", "000002", "S01", "20240605", kBranchA, kCharger, kBox, 3);
       },
       {{"prd", {{"code", kCharger}}, "qty", -3.0}, {"tbrstk", {{"f_mprd", kCharger}}, "qty", -3.0}}},
      {"ChallanLineBilledInPartCountsWhatIsDue",
       [](F& f) {
         // Of 5 boxes 3 are billed, so the challan counts the 2 still due. With the invoice's 3
         // that makes -5; taking the full challan as well would give -8.
         f.line("topenl", "000000001", "000001", "S01", "20240601", kBranchA, kCharger, kBox, 5, {{"sqty", 3}});
         f.line("twsll", "000000002", "000002", "S01", "20240605", kBranchA, kCharger, kBox, 3);
       },
       {{"prd", {{"code", kCharger}}, "qty", -5.0}, {"tpkstk", {{"f_mprd", kCharger}}, "qty", -5.0}}},
      {"JobCardLineTakesStockOutAsAChallan",
       [](F& f) {
         // Job card lines carry positive quantities and lower stock, as sales lines do. The serial
         // was not bought first, so it goes to -1, and it still gets the job card's number as its
         // sale mark.
         f.line("tjobl", "000000001", "000001", "S01", "20240601", kBranchA, kCharger, kBox, 2);
         f.line("tjobl", "000000002", "000002", "S01", "20240601", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tjobld", "0000000001", "000000002", "000002", "S01", "20240601", kBranchA, kPhone, kSerial2, 1);
       },
       {{"prd", {{"code", kCharger}}, "qty", -2.0},
        {"BATCH", {{"code", kSerial2}}, "qty", -1.0},
        {"BATCH", {{"code", kSerial2}}, "saleunq", std::string("000002")}}},
      {"MoneyOnlyLineMovesNothingReturnAddsBack",
       [](F& f) {
         // A line of ttype O is skipped whatever its quantity; were it counted, the result would
         // be -4 + 2 = -2.
         f.line("twsll", "000000001", "000001", "S01", "20240601", kBranchA, kCharger, kBox, 4, {{"ttype", "O"}});
         // The return is stored as -2 in a table that takes stock out, so subtracting it adds 2
         // back.
         f.line("twsll", "000000002", "000001", "S01", "20240601", kBranchA, kCharger, kBox, -2, {{"ttype", "R"}});
       },
       {{"prd", {{"code", kCharger}}, "qty", 2.0}}},
      {"TenBoxesLessThirtyPiecesLeaveSevenBoxesSix",
       [](F& f) {
         // A box holds 12 pieces: 120 - 30 = 90 pieces, which is 7 boxes and 6 pieces, written
         // 7.06. The two decimals are a count of loose pieces, not a fraction of a box.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 10);
         f.line("twsll", "000000002", "000002", "S01", "20240602", kBranchA, kCharger, kPcs, 30);
       },
       {{"prd", {{"code", kCharger}}, "qty", 7.06}, {"tbrstk", {{"f_mprd", kCharger}}, "qty", 7.06}}},
      {"OneBoxFivePiecesAndEightPiecesAreTwoBoxesOne",
       [](F& f) {
         // In this unit 1.05 reads as 1 box and 5 pieces, 17 pieces. With the next line's 8 that
         // is 25, or 2 boxes and 1 piece: 2.01. Adding the figures as plain decimals would give
         // 1.13.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kNotation, 1.05);
         f.line("tpurl", "000000002", "000002", "P02", "20240602", kBranchA, kCharger, kPcs, 8);
       },
       {{"prd", {{"code", kCharger}}, "qty", 2.01}, {"mprdp", {{"code", kCharger}}, "qty", 2.01}}},
      {"SalesOfPiecesBelowZeroKeepTheSignOnTheFigure",
       [](F& f) { f.line("twsll", "000000001", "000001", "S01", "20240601", kBranchA, kCharger, kPcs, 8); },
       {{"prd", {{"code", kCharger}}, "qty", -0.08}}},
      {"FirstPurchaseInABranchGetsTheNextFreeCode",
       [](F& f) {
         // The two rows have no documents behind them, so their 9 and 7 must fall to 0 while the
         // rows themselves stay.
         f.add("tbrstk", {{"code", "000001"}, {"f_mprd", kCharger}, {"f_mbrnch", kBranchA}, {"qty", 9}});
         // Leaves a gap at 000002. The new branch row must take 000004, one past the highest code,
         // and not fill the gap.
         f.add("tbrstk", {{"code", "000003"}, {"f_mprd", kMedicine}, {"f_mbrnch", kBranchA}, {"qty", 7}});
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchB, kCharger, kBox, 1);
       },
       {{"tbrstk", {{"f_mprd", kCharger}, {"f_mbrnch", kBranchB}}, "code", std::string("000004")},
        {"tbrstk", {{"f_mprd", kCharger}, {"f_mbrnch", kBranchB}}, "qty", 1.0},
        {"tbrstk", {{"f_mprd", kCharger}, {"f_mbrnch", kBranchA}}, "qty", 0.0},
        {"tbrstk", {{"f_mprd", kMedicine}}, "qty", 0.0}}},
      {"ProductionIssueFromABatchLowersItOnce",
       [](F& f) {
         // The batch is named on the line itself, without a serial row. The 5 pieces must come off
         // the batch and the product once each, not twice as -10.
         f.line("tsopl", "000000001", "000001", "SOP", "20240601", kBranchA, kMedicine, kPcs, 5, {{"f_mbatch", kBatch}});
       },
       {{"BATCH", {{"code", kBatch}}, "qty", -5.0}, {"prd", {{"code", kMedicine}}, "qty", -5.0}}},
      {"BlankAndUnknownBranchesAreCounted",
       [](F& f) {
         // A blank branch is gathered under 000000, so its sale still reaches the product total.
         f.line("twsll", "000000001", "000001", "S01", "20240601", "", kCharger, kBox, 1);
         // A branch code is kept as written, so this purchase gets its own 000009 row. The product
         // total is 4 - 1 = 3.
         f.line("tpurl", "000000002", "000002", "P02", "20240601", "000009", kCharger, kBox, 4);
       },
       {{"prd", {{"code", kCharger}}, "qty", 3.0},
        {"tbrstk", {{"f_mprd", kCharger}, {"f_mbrnch", "000000"}}, "qty", -1.0},
        {"tbrstk", {{"f_mprd", kCharger}, {"f_mbrnch", "000009"}}, "qty", 4.0}}},
      {"NotesMarkBySideAndTheLatestDateWins",
       [](F& f) {
         // The sales tables are read before the purchase ones: the credit
         // note's mark stands because it is dated after the purchase.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000001", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kSerial2, 1);
         f.line("twsll", "000000002", "000002", "S01", "20240605", kBranchA, kPhone, kPcs, 1);
         f.serialRow("twsld", "0000000002", "000000002", "000002", "S01", "20240605", kBranchA, kPhone, kSerial2, 1);
         // A credit note in the sales table: its -1 puts the serial back in, and it sets the
         // purchase mark. Dated 20240610, it replaces the mark of the purchase of 20240601.
         f.line("twsll", "000000003", "000003", "SCR", "20240610", kBranchA, kPhone, kPcs, -1);
         f.serialRow("twsld", "0000000003", "000000003", "000003", "SCR", "20240610", kBranchA, kPhone, kSerial2, -1);
         // The mirror case in the purchase table: it takes the serial out and sets the sale mark,
         // replacing that of 20240605. The quantity runs 1 - 1 + 1 - 1 = 0.
         f.line("tpurl", "000000004", "000004", "PCR", "20240620", kBranchA, kPhone, kPcs, -1);
         f.serialRow("tpurld", "0000000004", "000000004", "000004", "PCR", "20240620", kBranchA, kPhone, kSerial2, -1);
       },
       {{"BATCH", {{"code", kSerial2}}, "qty", 0.0},
        {"BATCH", {{"code", kSerial2}}, "purunq", std::string("000003")},
        {"BATCH", {{"code", kSerial2}}, "saleunq", std::string("000004")},
        {"prd", {{"code", kPhone}}, "qty", 0.0}}},
      {"StockInAndOutKindsMarkNothingOpeningMarksBought",
       [](F& f) {
         // The book decides whether a serial is marked. PTR adds one and STI takes one out,
         // leaving serial 1 at 0 with both marks blank.
         f.line("tpurl", "000000001", "000001", "PTR", "20240601", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000001", "000000001", "000001", "PTR", "20240601", kBranchA, kPhone, kSerial1, 1);
         f.line("twsll", "000000002", "000002", "STI", "20240602", kBranchA, kPhone, kPcs, 1);
         f.serialRow("twsld", "0000000002", "000000002", "000002", "STI", "20240602", kBranchA, kPhone, kSerial1, 1);
         // POB is the kind here that does leave a purchase mark. Serial 2 stays in, so the product
         // comes to 1 - 1 + 1 = 1.
         f.line("tpurl", "000000003", "000003", "POB", "20240401", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000003", "000000003", "000003", "POB", "20240401", kBranchA, kPhone, kSerial2, 1);
       },
       {{"BATCH", {{"code", kSerial1}}, "qty", 0.0},
        {"BATCH", {{"code", kSerial1}}, "purunq", std::string()},
        {"BATCH", {{"code", kSerial1}}, "saleunq", std::string()},
        {"BATCH", {{"code", kSerial2}}, "purunq", std::string("000003")},
        {"prd", {{"code", kPhone}}, "qty", 1.0}}},
      {"RowTheConversionRefusesMovesNoQuantity",
       [](F& f) {
         // The unit cannot be converted, so the 5 is dropped and the line is reported, but its
         // weight of 2.5 still counts. The rebuild goes on to the next line, which gives the
         // quantity of 1.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, "BOX", 5, {{"weight", 2.5}});
         f.line("tpurl", "000000002", "000002", "P02", "20240601", kBranchA, kCharger, kBox, 1);
       },
       {{"prd", {{"code", kCharger}}, "qty", 1.0},
        {"tbrstk", {{"f_mprd", kCharger}}, "qty", 1.0},
        {"tbrstk", {{"f_mprd", kCharger}}, "weight", 2.5}},
       {std::string("tpurl 000000001 ") + kUnconverted}},
      {"SerialKeptLineMovesByItsRows",
       [](F& f) {
         // The line says 2 but has one serial row. The serial rows decide, so stock moves by 1 and
         // the mismatch is reported against the line.
         f.line("twsll", "000000001", "000001", "S01", "20240601", kBranchA, kPhone, kPcs, 2);
         f.serialRow("twsld", "0000000001", "000000001", "000001", "S01", "20240601", kBranchA, kPhone, kSerial1, 1);
       },
       {{"prd", {{"code", kPhone}}, "qty", -1.0},
        {"tbrstk", {{"f_mprd", kPhone}}, "qty", -1.0},
        {"mprdp", {{"code", kPhone}}, "qty", -1.0}},
       {std::string("twsll 000000001 ") + kSerialsUnlike}},
      {"SerialsIgnoredOnPurchaseMoveByTheLine",
       [](F& f) {
         f.add("BATCH", {{"code", "000000020"}, {"batch", "G1"}, {"f_mprd", kLoosePhone}, {"f_mpack", kPack}});
         // No serial rows come with this purchase and that is not a problem for this product: the
         // line's own 3 is counted and no note is expected.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kLoosePhone, kPcs, 3);
         f.line("twsll", "000000002", "000002", "S01", "20240602", kBranchA, kLoosePhone, kPcs, 1);
         // The sale does name a serial. It drops to -1 because the purchase added nothing to it,
         // while product and branch follow the lines: 3 - 1 = 2.
         f.serialRow("twsld", "0000000002", "000000002", "000002", "S01", "20240602", kBranchA, kLoosePhone,
                     "000000020", 1);
       },
       {{"prd", {{"code", kLoosePhone}}, "qty", 2.0},
        {"BATCH", {{"code", "000000020"}}, "qty", -1.0},
        {"tbrstk", {{"f_mprd", kLoosePhone}}, "qty", 2.0}}},
      {"ServiceAndTopUpLinesMoveNothing",
       [](F& f) {
         // Neither this product nor the next may gain a branch row. The expectation on tbrstk
         // matches without conditions, so a row made for either could be found in place of the
         // charger's.
         f.line("twsll", "000000001", "000001", "S01", "20240601", kBranchA, kService, kPcs, 1);
         f.line("twsll", "000000002", "000001", "S01", "20240601", kBranchA, kTopUp, kPcs, 1);
         f.line("twsll", "000000003", "000001", "S01", "20240601", kBranchA, kCharger, kBox, 1);
       },
       {{"prd", {{"code", kService}}, "qty", 0.0},
        {"prd", {{"code", kTopUp}}, "qty", 0.0},
        {"tbrstk", {}, "qty", -1.0}}},  // the charger's, the only branch row
      {"MedicineLinesMoveTheirBatch",
       [](F& f) {
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kMedicine, kPcs, 10, {{"f_mbatch", kBatch}});
         f.line("twsll", "000000002", "000002", "S01", "20240602", kBranchA, kMedicine, kPcs, 4, {{"f_mbatch", kBatch}});
       },
       {{"BATCH", {{"code", kBatch}}, "qty", 6.0}, {"prd", {{"code", kMedicine}}, "qty", 6.0}}},
      {"ABatchCodeOnSeveralProductsMovesTheFirstRowOfTheLinesProductAndPack",
       [](F& f) {
         // The code alone does not identify a batch row here, so the line's product and pack must
         // narrow it down. The expectations look rows up by `batch` for the same reason.
         f.add("BATCH", {{"code", "000000011"}, {"batch", "C11"}, {"f_mprd", kCharger}, {"f_mpack", kPack}});
         f.add("BATCH", {{"code", "000000011"}, {"batch", "M11"}, {"f_mprd", kMedicine}, {"f_mpack", kPack}});
         // A second row with the same code, product and pack. The 7 goes to the first one only;
         // this one ends at 0 and loses the 5 it started with.
         f.add("BATCH",
               {{"code", "000000011"}, {"batch", "M11 again"}, {"f_mprd", kMedicine}, {"f_mpack", kPack}, {"qty", 5}});
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kMedicine, kPcs, 7,
                {{"f_mbatch", "000000011"}});
         f.line("tpurl", "000000002", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 2,
                {{"f_mbatch", "000000011"}});
       },
       {{"BATCH", {{"batch", "C11"}}, "qty", 2.0},
        {"BATCH", {{"batch", "M11"}}, "qty", 7.0},
        {"BATCH", {{"batch", "M11 again"}}, "qty", 0.0}}},
      {"ServiceCentreRowsCountOnTheirReceiptBookOnly",
       [](F& f) {
         // The book WCR brings stock in, giving 2. The WSV line is ignored; counting it too would
         // give 7 or -3.
         f.line("tsrvl", "000000001", "000001", "WCR", "20240601", kBranchA, kCharger, kBox, 2);
         f.line("tsrvl", "000000002", "000002", "WSV", "20240601", kBranchA, kCharger, kBox, 5);
       },
       {{"prd", {{"code", kCharger}}, "qty", 2.0}}},
      {"WeightsMoveWithTheLines",
       [](F& f) {
         // Weight is summed apart from quantity and by the same signs: 3.5 - 1.25 = 2.25. The
         // quantity is 12 - 6 = 6 pieces, shown as 0.06. The line of 20240701 is past the cut-off
         // and adds to neither.
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 1, {{"weight", 3.5}});
         f.line("twsll", "000000002", "000002", "S01", "20240602", kBranchA, kCharger, kPcs, 6, {{"weight", 1.25}});
         f.line("twsll", "000000003", "000003", "S01", "20240701", kBranchA, kCharger, kPcs, 1, {{"weight", 9}});
       },
       {{"tbrstk", {{"f_mprd", kCharger}}, "weight", 2.25},
        {"tpkstk", {{"f_mprd", kCharger}}, "weight", 2.25},
        {"tpkstk", {{"f_mprd", kCharger}}, "qty", 0.06}}},
      {"BilledSerialRowsAndRowsAfterTheDateDoNotCount",
       [](F& f) {
         f.line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kPcs, 2);
         f.serialRow("tpurld", "0000000001", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kSerial1, 1);
         f.serialRow("tpurld", "0000000002", "000000001", "000001", "P02", "20240601", kBranchA, kPhone, kSerial2, 1);
         f.line("topenl", "000000002", "000002", "S01", "20240602", kBranchA, kPhone, kPcs, 1, {{"bill", true}});
         // The serial row carries the billed mark as its line does. It must neither lower the
         // serial nor set its sale mark, so both phones bought remain in.
         f.serialRow("topnld", "0000000001", "000000002", "000002", "S01", "20240602", kBranchA, kPhone, kSerial1, 1,
                     {{"bill", true}});
       },
       {{"BATCH", {{"code", kSerial1}}, "qty", 1.0},
        {"BATCH", {{"code", kSerial1}}, "saleunq", std::string()},
        {"prd", {{"code", kPhone}}, "qty", 2.0}}},
      // Serial codes and line keys that read as one number in other widths
      // are other codes: each serial keeps its own rows, each line its own.
      {"CodesOfOneNumberInOtherWidthsStayApart",
       [](F& f) {
         // Codes are compared as text. Read as numbers, 7 and 007 would merge, and the sale of 007
         // would be charged to the wrong serial.
         for (const char* code : {"7", "007", "70"})
           f.add("BATCH", {{"code", code}, {"batch", code}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
         f.line("tpurl", "5", "000001", "P02", "20240601", kBranchA, kPhone, kPcs, 2);
         f.serialRow("tpurld", "0000000001", "5", "000001", "P02", "20240601", kBranchA, kPhone, "7", 1);
         f.serialRow("tpurld", "0000000002", "5", "000001", "P02", "20240601", kBranchA, kPhone, "007", 1);
         f.line("tpurl", "05", "000002", "P02", "20240602", kBranchA, kPhone, kPcs, 1);
         f.serialRow("tpurld", "0000000003", "05", "000002", "P02", "20240602", kBranchA, kPhone, "70", 1);
         f.line("twsll", "000000003", "000003", "S01", "20240610", kBranchA, kPhone, kPcs, 1);
         f.serialRow("twsld", "0000000004", "000000003", "000003", "S01", "20240610", kBranchA, kPhone, "007", 1);
       },
       {{"BATCH", {{"code", "7"}}, "qty", 1.0},
        {"BATCH", {{"code", "7"}}, "purunq", std::string("000001")},
        {"BATCH", {{"code", "007"}}, "qty", 0.0},
        {"BATCH", {{"code", "007"}}, "saleunq", std::string("000003")},
        {"BATCH", {{"code", "70"}}, "qty", 1.0},
        {"BATCH", {{"code", "70"}}, "purunq", std::string("000002")},
        {"BATCH", {{"code", "70"}}, "saleunq", std::string()},
        {"prd", {{"code", kPhone}}, "qty", 2.0}}},
  };
  return all;
}

TEST_P(RebuildCases, LeavesTheFiguresTheDocumentsMake) {
  const Case& c = GetParam();
  // Running figures that must be thrown away.
  for (const char* alias : {"prd", "BATCH", "mprdp"}) {
    // Puts 99 in the running figures before the case adds its rows. A rebuild that adjusted old
    // figures, or passed over products without documents, would leave traces of the 99.
    engine::Table& t = tableOf(session, alias);
    for (t.goTop(); !t.eof(); t.skip()) t.replace("qty", engine::Value(99.0));
    t.flush();
  }
  c.rows(*this);
  const RebuildResult result = stprdupd(session, kDate, "stkrpt");
  // Stops here when the rebuild did not run, since the figures below would then all be the spoiled
  // ones.
  ASSERT_TRUE(result.rebuilt);
  for (const Expect& e : c.expect) {
    rows::Match m;
    for (const auto& [field, value] : e.match) m.push_back({field, value});
    // Names the table and field in a failure message, as the comparisons below are shared by all
    // expectations of a case.
    SCOPED_TRACE(std::string(e.alias) + "." + e.field);
    // Figures such as 7.06 and 0.06 have no exact binary form, hence the small tolerance.
    if (const double* n = std::get_if<double>(&e.value))
      EXPECT_NEAR(number(e.alias, m, e.field), *n, 1e-9);
    else
      EXPECT_EQ(text(e.alias, m, e.field), std::get<std::string>(e.value));
  }
  // The whole list is compared, so a missing note, an extra one or a changed order fails the case.
  std::vector<std::string> notes;
  for (const StockNote& n : result.notes) notes.push_back(n.table + " " + n.key + " " + n.problem);
  EXPECT_EQ(notes, c.notes);
  // What the rebuild wrote is what a check of the same date counts.
  EXPECT_TRUE(stockDifferences(session, kDate).empty());
  // A second rebuild over unchanged documents must find the figures already right and write
  // nothing. It comes after the check above, which has to judge the first run's work.
  EXPECT_EQ(stprdupd(session, kDate, "stkrpt").rowsWritten, 0);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RebuildCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(StockCompany, CheckReportsWhatTheRebuildWouldMendAndWritesNothing) {
  line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 4);
  // The quantity already agrees with the purchase and the weight does not, so the check must
  // report the weight alone for this row.
  add("tbrstk", {{"code", "000001"}, {"f_mprd", kCharger}, {"f_mbrnch", kBranchA}, {"qty", 4}, {"weight", 1}});
  engine::Table& prd = tableOf(session, "prd");
  // The search also positions the table, and the replace below writes to the row it stands on.
  ASSERT_TRUE(rows::find(prd, {{"code", kCharger}}));
  prd.replace("qty", engine::Value(3.0));
  prd.flush();

  const std::vector<StockDifference> found = stockDifferences(session, kDate);
  std::vector<std::string> seen;
  for (const StockDifference& d : found)
    seen.push_back(d.table + " " + d.row + " " + d.field + " " + d.running + " -> " + d.counted);
  // Pack rows are named by product and pack, and by branch as well in tpkstk. There the row does
  // not exist yet, so its running figure is empty, which leaves two spaces before the arrow.
  const std::string packRow = std::string(kCharger) + "|" + kPack;
  EXPECT_EQ(seen, (std::vector<std::string>{
                      std::string("prd ") + kCharger + " qty 3 -> 4",
                      std::string("tbrstk ") + kCharger + "|" + kBranchA + " weight 1 -> 0",
                      "mprdp " + packRow + " qty 0 -> 4",
                      "tpkstk " + packRow + "|" + kBranchA + " qty  -> 4",
                  }));
  // The wrong 3 must still be there, and no row may have been added for the missing pack figure.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 3.0);
  EXPECT_EQ(tableOf(session, "tpkstk").recordCount(), 0u);
}

}  // namespace
}  // namespace orv::programs::stock::testing

namespace orv::programs::stock::testing {
namespace {

TEST_F(StockCompany, LineSavedByAnotherSeatWhileTheRebuildWaitsIsCounted) {
  line("tpurl", "000000001", "000001", "P02", "20240601", kBranchA, kCharger, kBox, 2);
  // A second handle on the same file plays the other seat: its lock blocks the rebuild, which
  // works through the session's own handle.
  auto other = engine::Table::open(tableOf(session, "twsll").path());
  ASSERT_TRUE(other->tryLockTable());
  // The rebuild itself calls this while it waits, so no second thread is needed. The callback must
  // release the lock, or the rebuild could not go on.
  ui.onWait = [&](const std::string& text) {
    EXPECT_EQ(text, "Please Wait File Locking");
    // The other seat saves its sale before it lets go of the lines.
    other->appendRecord({{"eunq", engine::Value("000000002")}, {"unq", engine::Value("000002")},
                         {"f_mbook", engine::Value("S01")}, {"date", engine::Value("20240602")},
                         {"f_mbrnch", engine::Value(kBranchA)}, {"f_mprd", engine::Value(kCharger)},
                         {"f_mpack", engine::Value(kPack)}, {"f_ucmas", engine::Value(kBox)},
                         {"qty", engine::Value(1.0)}});
    other->unlockTable();
  };
  ASSERT_TRUE(stprdupd(session, kDate, "stkrpt").rebuilt);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Please Wait File Locking"), 1);
  // 2 bought less the 1 sold during the wait. A rebuild that read the sales lines before it held
  // the lock would leave 2.
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kCharger}}, "qty"), 1.0);
  EXPECT_DOUBLE_EQ(number("tbrstk", {{"f_mprd", kCharger}}, "qty"), 1.0);
  // Covers line tables and figure tables alike: a lock left behind would keep other seats from
  // saving.
  for (const char* alias : {"twsll", "tpurl", "prd", "BATCH", "tbrstk", "mprdp", "tpkstk"})
    EXPECT_FALSE(tableOf(session, alias).holdsTableLock()) << alias << " is released after the run";
}

}  // namespace
}  // namespace orv::programs::stock::testing

namespace orv::programs::stock::testing {
namespace {

// A serial table long enough to be counted in several parts: every row
// counted once, and a serial's purchase mark taken by date, then by table
// order, across the parts.
TEST_F(StockCompany, SerialRowsFarApartInALongTableCountAndMarkAsInOrder) {
  // With two hand-written rows before the filler and two after it, the table holds 40004 serial
  // rows.
  constexpr int kFill = 40000;
  using engine::Value;
  // X: two purchases of one date at the two ends of the table, the later
  // row's mark wins; Y: the earlier row carries the later date and wins.
  add("BATCH", {{"code", "000800001"}, {"batch", "X"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
  add("BATCH", {{"code", "000800002"}, {"batch", "Y"}, {"f_mprd", kPhone}, {"f_mpack", kPack}});
  serialRow("tpurld", "0000010011", "000001001", "000001", "P01", "20240501", kBranchA, kPhone, "000800001", 1);
  // Y's winning row stands near the start, dated 20240510. The part holding the later row of
  // 20240502 must not override it when the parts are joined.
  serialRow("tpurld", "0000020011", "000002001", "000002", "P01", "20240510", kBranchA, kPhone, "000800002", 1);
  {
    engine::Table& batch = tableOf(session, "BATCH");
    engine::Table& rows = tableOf(session, "tpurld");
    // The batch appends last until the end of this block, before the closing rows are added one by
    // one.
    engine::Table::BatchAppend a(batch), b(rows);
    char code[16], key[16];
    for (int i = 0; i < kFill; ++i) {
      std::snprintf(code, sizeof code, "F%08d", i);
      // Filler line keys start with 9, which keeps them apart from hand-written keys such as
      // 000001001.
      std::snprintf(key, sizeof key, "9%08d", i);
      batch.appendRecord({{"code", Value(code)}, {"f_mprd", Value(kPhone)}, {"f_mpack", Value(kPack)}});
      rows.appendRecord({{"erunq", Value(std::string(key) + "1")}, {"eunq", Value(key)}, {"unq", Value("000900")},
                         {"f_mbook", Value("P01")}, {"date", Value("20240501")}, {"f_mbrnch", Value(kBranchA)},
                         {"f_mprd", Value(kPhone)}, {"f_mbatch", Value(code)}, {"qty", Value(1.0)}});
    }
  }
  serialRow("tpurld", "0000030011", "000003001", "000003", "P01", "20240502", kBranchA, kPhone, "000800002", 1);
  // Same date as X's first row, so only table order can decide between them. This row is the last
  // in the table.
  serialRow("tpurld", "0000040011", "000004001", "000004", "P01", "20240501", kBranchA, kPhone, "000800001", 1);

  const RebuildResult result = stprdupd(session, kDate, "stkrpt");
  ASSERT_TRUE(result.rebuilt);
  // The serial rows have no line rows here, so the count is of serial rows alone. A part skipped
  // or read twice would show in this number.
  EXPECT_EQ(result.rowsCounted, kFill + 4);
  EXPECT_DOUBLE_EQ(number("prd", {{"code", kPhone}}, "qty"), kFill + 4.0);
  EXPECT_DOUBLE_EQ(number("tbrstk", {{"f_mprd", kPhone}, {"f_mbrnch", kBranchA}}, "qty"), kFill + 4.0);
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", "000800001"}}, "qty"), 2.0);
  EXPECT_EQ(text("BATCH", {{"code", "000800001"}}, "purunq"), "000004") << "same date: the later row";
  EXPECT_DOUBLE_EQ(number("BATCH", {{"code", "000800002"}}, "qty"), 2.0);
  EXPECT_EQ(text("BATCH", {{"code", "000800002"}}, "purunq"), "000002") << "the later date, read first";
  // The first filler serial, one at the middle and the last. Each has a single purchase, so a
  // neighbour's quantity or mark would show.
  for (const char* fill : {"F00000000", "F00019999", "F00039999"}) {
    EXPECT_DOUBLE_EQ(number("BATCH", {{"code", fill}}, "qty"), 1.0) << fill;
    EXPECT_EQ(text("BATCH", {{"code", fill}}, "purunq"), "000900") << fill;
  }
  EXPECT_TRUE(stockDifferences(session, kDate).empty());
}

}  // namespace
}  // namespace orv::programs::stock::testing
