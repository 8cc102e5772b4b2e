// The stock ledger engine: one table of cases, each a few line rows and the
// rows the ledger of one product and pack lists; a property over random
// lines (a date's balance is the same whatever the From date); and the
// closing balance against the stock summary's closing stock.
#include "programs/stock/stock_ledger.h"

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../accounts/golden.h"
#include "stock_fixture.h"

namespace orv::programs::stock::testing {
namespace {

// Feeds hand-written line rows into a small company's tables, has smstklgr build the ledger of one
// product and pack, and compares the rows, balances and totals that come back. The case table runs
// through LedgerCases, which starts from mayOf's scope and also ties the totals to the closing.
// Separate tests cover party and batch texts, products measured by amount, cell styles and the
// printed workbooks. The last two groups hold the ledger against itself and against the stock
// summary and the rebuilt running stock. Masters and lines have to be in the tables before the
// ledger that should count them is read.
constexpr const char* kFrom = "20240501";
constexpr const char* kTo = "20240531";
constexpr const char* kPartyA = "000101";
constexpr const char* kPartyB = "000102";

using F = StockCompany;
using K = LedgerKind;

// One wanted ledger row. Figure and balance are texts so that Decimal::parse makes exact decimals
// of them. The notation is boxes, a point and two digits of pieces, 12 pieces to the charger's
// box: 1.03 is 15 pieces, and 0.10 is ten pieces, not one.
struct WantRow {
  const char* bn;
  K kind;
  const char* figure;   // the row's own column, stock notation
  const char* balance;  // tbal
};

struct Case {
  // Also becomes part of the test's name, so it must be unique in the table and keep to letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  // Writes the case's lines; it runs after masters() and before the ledger is read.
  std::function<void(F&)> rows;
  std::function<void(StockLedgerScope&)> scope;  // nullptr: the charger in May, all branches
  // The whole ledger in order, opening row first. The sizes must match, so a line that should move
  // nothing is tested by having no row here.
  std::vector<WantRow> want;
};
// A failing case prints by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The books and parties the ledger takes its texts from. A book's series goes before the number of
// its sales, so S01 shows INV/ and S60 shows CS/. S09 has no row here, which is why its sale shows
// a bare slash.
void masters(F& f) {
  f.add("bk", {{"code", "S01"}, {"name", "SALES"}, {"series", "INV"}});
  f.add("bk", {{"code", "S60"}, {"name", "COUNTER"}, {"series", "CS"}});
  f.add("mas", {{"code", kPartyA}, {"name", "RAM TRADERS"}});
  f.add("mas", {{"code", kPartyB}, {"name", "SHYAM STORES"}});
}

// Never reset, so the numbers run on from test to test within a process and no two calls of next()
// give the same one.
int serial = 0;
std::string next() {
  char b[16];
  std::snprintf(b, sizeof b, "%09d", ++serial);
  return b;
}

// A line of `alias` for the charger's standard pack, in pieces unless
// `unit` says otherwise.
void put(F& f, const char* alias, const char* book, const char* date, double qty, Row extra = {},
         const char* unit = kPcs, const char* product = kCharger) {
  // All nine digits are the entry number and the last six the document number: 000000012 gives
  // 000012.
  const std::string e = next();
  // `extra` is a copy, so the caller's row is left alone. The party added here is kPartyA and the
  // branch below is kBranchA; lines of kPartyB or kBranchB are written with f.line directly.
  extra.push_back({"f_mas", kPartyA});
  f.line(alias, e, e.substr(3), book, date, kBranchA, product, unit, qty, extra);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"OpeningThenAPurchaseThenASale",
       [](F& f) {
         // Dated before From, so it shows only in the opening, 10 pieces. The purchase of 5 makes
         // 15, or 1.03, and the sale of 3 leaves 12, which is one full box and shows as 1.
         put(f, "tpurl", "P02", "20240420", 10);
         put(f, "tpurl", "P02", "20240502", 5);
         // Bill numbers are stored right-aligned in ten characters. A sale shows five places of it
         // after the series, so 123 keeps two blanks in front.
         put(f, "twsll", "S01", "20240503", 3, {{"bn", "       123"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0.10", "0.10"}, {"", K::Purchase, "0.05", "1.03"}, {"INV/  123", K::Sale, "0.03", "1"}}},
      {"SaleNumbersOfSixDigitsShowWhole",
       [](F& f) {
         // Six digits do not fit into five places; the number is then shown whole and not cut to
         // 23456.
         put(f, "twsll", "S01", "20240503", 1, {{"bn", "    123456"}});
         put(f, "twsll", "S09", "20240504", 1, {{"bn", "         7"}});  // no series: begins with "/"
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"INV/123456", K::Sale, "0.01", "-0.01"},
        {"/    7", K::Sale, "0.01", "-0.02"}}},
      {"FromAfterToGivesTheOpeningAloneOfEveryEarlierLine",
       [](F& f) {
         put(f, "tpurl", "P02", "20240420", 10);
         put(f, "tpurl", "P02", "20240510", 5);
         put(f, "twsll", "S01", "20240512", 2);
       },
       [](StockLedgerScope& s) {
         // No date lies between 20 May and 5 May, so there are no movement rows. The opening still
         // takes what is dated before From, the lines after To included: 10 + 5 - 2 = 13 pieces,
         // 1.01.
         s.from = "20240520";
         s.to = "20240505";
       },
       {{"Opening...", K::Opening, "1.01", "1.01"}}},
      // A return moves the stock as the running stock moves it: a quantity
      // stored negative on an S book comes in, one stored positive goes out.
      {"OutwardReturnIsAPurchaseMovingAsStored",
       [](F& f) {
         // The stored -4 comes in as 4. The +2 after it goes out, but the row stays a Purchase, so
         // its figure turns negative: 4 - 2 leaves 0.02. The number follows SR/ without padding,
         // in place of the book's series.
         put(f, "twsll", "S01", "20240505", -4, {{"ttype", "R"}, {"bn", "        88"}});
         put(f, "twsll", "S01", "20240506", 2, {{"ttype", "R"}, {"bn", "        89"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"SR/88", K::Purchase, "0.04", "0.04"},
        {"SR/89", K::Purchase, "-0.02", "0.02"}}},
      {"BookS60WithABlankTypeIsASale",
       [](F& f) { put(f, "twsll", "S60", "20240505", 24, {{"bn", "        42"}}); },
       nullptr, {{"Opening...", K::Opening, "0", "0"}, {"CS/   42", K::Sale, "2", "-2"}}},
      // Opening stock is opening stock whatever its date, after To too.
      {"OpeningStockOfAnyDateIsInTheOpening",
       [](F& f) {
         // One POB line before From, one inside May and one after To. All three go into the
         // opening, 12 + 6 + 1 = 19 pieces or 1.07, and none gets a row.
         put(f, "tpurl", "POB", "20240401", 12);
         put(f, "tpurl", "POB", "20240510", 6);
         put(f, "tpurl", "POB", "20240610", 1);
       },
       nullptr, {{"Opening...", K::Opening, "1.07", "1.07"}}},
      {"LinesNoRuleTakesAreStockInOrOutWithTheirOpeningSign",
       [](F& f) {
         // The first two lines make the opening, -5 + 7 = 2. The same pair inside May takes it to
         // -3 and then to 4, which shows that a line has the same sign in the opening as in a row.
         put(f, "twsll", "S01", "20240420", 5, {{"ttype", "W"}});
         put(f, "tpurl", "P91", "20240421", 7);
         put(f, "twsll", "S01", "20240505", 5, {{"ttype", "W"}, {"bn", "         3"}});
         put(f, "tpurl", "P91", "20240506", 7, {{"bn", "         4"}});
         // PSR counts in and S85 out, so 4 goes to 5 and back to 4. These rows show the bare bill
         // number, without series or prefix.
         put(f, "tpurl", "PSR", "20240507", 1, {{"bn", "         5"}});
         put(f, "twsll", "S85", "20240508", 1, {{"bn", "         6"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0.02", "0.02"}, {"3", K::StockOut, "0.05", "-0.03"}, {"4", K::StockIn, "0.07", "0.04"},
        {"5", K::StockIn, "0.01", "0.05"}, {"6", K::StockOut, "0.01", "0.04"}}},
      {"PurchaseBookPUIsAPurchase",
       [](F& f) {
         // One line on each side of From, so the book is tried both in the opening, 3 pieces, and
         // as a row of 4 more.
         put(f, "tpurl", "PU1", "20240420", 3);
         put(f, "tpurl", "PU1", "20240505", 4);
       },
       nullptr, {{"Opening...", K::Opening, "0.03", "0.03"}, {"", K::Purchase, "0.04", "0.07"}}},
      // Inward stock-out lines move as stored (returns negative): a PCR or
      // PGI stored positive comes in, in the opening and in its row.
      {"InwardStockOutLinesMoveAsStoredInTheOpeningAndTheRows",
       [](F& f) {
         // Opening: 20 - 4 + 3 = 19 pieces, 1.07. In May the stored -4, -3 and -1 bring it to 15,
         // 12 and 11. A StockOut figure counts what leaves, so these show positive, while the PGI
         // line stored as +2 shows -0.02 and lifts the balance to 13, 1.01.
         put(f, "tpurl", "P02", "20240410", 20);
         put(f, "tpurl", "PRI", "20240420", -4);
         put(f, "tpurl", "PCR", "20240421", 3);
         put(f, "tpurl", "PRI", "20240505", -4);
         put(f, "tpurl", "PCR", "20240506", -3);
         // Type R turns a line of an ordinary purchase book into stock out, so its row is a
         // StockOut and not a Purchase.
         put(f, "tpurl", "P02", "20240507", -1, {{"ttype", "R"}});
         put(f, "tpurl", "PGI", "20240508", 2);
       },
       nullptr,
       {{"Opening...", K::Opening, "1.07", "1.07"}, {"", K::StockOut, "0.04", "1.03"}, {"", K::StockOut, "0.03", "1"},
        {"", K::StockOut, "0.01", "0.11"}, {"", K::StockOut, "-0.02", "1.01"}}},
      // A service centre's challan goes out once, as the running stock takes it.
      {"ABusinessType5ChallanIsASaleAlone",
       [](F& f) {
         put(f, "tpurl", "P02", "20240502", 10);
         put(f, "topenl", "S01", "20240503", 2, {{"bn", "        11"}});
         // Marked as billed, so it makes no row and takes nothing out: the balance ends at 10 - 2
         // = 8 and not at 7.
         put(f, "topenl", "S01", "20240504", 1, {{"bill", true}});
       },
       [](StockLedgerScope& s) { s.busstype = 5; },
       {{"Opening...", K::Opening, "0", "0"}, {"", K::Purchase, "0.10", "0.10"}, {"INV/   11", K::Sale, "0.02", "0.08"}}},
      {"OtherBusinessTypesTakeAChallanOutOnly",
       [](F& f) {
         put(f, "topenl", "S01", "20240503", 2, {{"bn", "        11"}});
         // Only the part not yet billed goes out: 5 less the sqty of 3 leaves 2, and the balance
         // goes from -2 to -4.
         put(f, "topenl", "S01", "20240504", 5, {{"sqty", 3}, {"bn", "        12"}});  // billed in part
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"INV/   11", K::Sale, "0.02", "-0.02"},
        {"INV/   12", K::Sale, "0.02", "-0.04"}}},
      {"PartyWiseCountsOnlyThatPartysLines",
       [](F& f) {
         // This purchase is party A's and must not reach party B's ledger, which opens with the 7
         // below and closes at 7 - 2 = 5.
         put(f, "tpurl", "P02", "20240410", 10);
         f.line("tpurl", "000000901", "000901", "P02", "20240411", kBranchA, kCharger, kPcs, 7, {{"f_mas", kPartyB}});
         // The line has no bill number, so its row shows the series and five blanks.
         f.line("twsll", "000000902", "000902", "S01", "20240505", kBranchA, kCharger, kPcs, 2, {{"f_mas", kPartyB}});
       },
       [](StockLedgerScope& s) { s.party = kPartyB; },
       {{"Opening...", K::Opening, "0.07", "0.07"}, {"INV/     ", K::Sale, "0.02", "0.05"}}},
      {"APartyWithoutLinesHasAZeroOpeningAndClosing",
       [](F& f) {
         // Both lines belong to party A. Party B's ledger still has its opening row, at zero, so
         // rows.front() can be read even where nothing matched.
         put(f, "tpurl", "P02", "20240410", 10);
         put(f, "twsll", "S01", "20240505", 2);
       },
       [](StockLedgerScope& s) { s.party = kPartyB; },
       {{"Opening...", K::Opening, "0", "0"}}},
      {"OneBranchLeavesTheOthersLines",
       [](F& f) {
         put(f, "tpurl", "P02", "20240505", 10);
         // Same date, product and pack at the other branch. If the branch were ignored, the
         // balance would be 17 pieces, 1.05.
         f.line("tpurl", "000000903", "000903", "P02", "20240505", kBranchB, kCharger, kPcs, 7);
       },
       [](StockLedgerScope& s) {
         // The two go together: branchWise 1 narrows the ledger to the branch in branchCode.
         s.branchWise = 1;
         s.branchCode = kBranchA;
       },
       {{"Opening...", K::Opening, "0", "0"}, {"", K::Purchase, "0.10", "0.10"}}},
      {"MoneyLinesAndTypesBAndKMoveNothing",
       [](F& f) {
         // The purchase lies before From and the sale inside May, so a type that wrongly counted
         // would show in the opening as well as by an extra row.
         for (const char* t : {"O", "B", "K"}) {
           put(f, "tpurl", "P02", "20240420", 5, {{"ttype", t}});
           put(f, "twsll", "S01", "20240505", 5, {{"ttype", t}});
         }
       },
       nullptr, {{"Opening...", K::Opening, "0", "0"}}},
      {"BoxesAndPiecesShowInStockNotation",
       [](F& f) {
         // Three units of one pack, added up in pieces: 3.05 is 41, two boxes make it 65 or 5.05,
         // and 7 sold leave 58 or 4.10. Plain decimals would give 5.05 - 0.07 = 4.98.
         put(f, "tpurl", "P02", "20240505", 3.05, {}, kNotation);
         put(f, "tpurl", "P02", "20240506", 2, {}, kBox);
         put(f, "twsll", "S01", "20240507", 7, {{"bn", "         1"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"", K::Purchase, "3.05", "3.05"}, {"", K::Purchase, "2", "5.05"},
        {"INV/    1", K::Sale, "0.07", "4.10"}}},
      // Type X moves nothing, a service-centre line of another pack is of
      // that pack, and a sales-side line of a book not beginning with S comes in.
      {"StockInOutRentAndGiftRows",
       [](F& f) {
         // The balance in pieces: 6 in, 4 in, then 1 out three times by SRI, STI and the gift, and
         // 9 in, ending at 16 or 1.04. Bills 5 and 7 must have no row.
         put(f, "tpurl", "PRP", "20240502", 6, {{"bn", "         1"}});
         f.line("tsrvl", "000000904", "000904", "WCR", "20240503", kBranchA, kCharger, kPcs, 4, {{"bn", "         2"}});
         f.line("tsrvl", "000000905", "000905", "WCR", "20240503", kBranchA, kCharger, kPcs, 4,
                {{"bn", "         7"}, {"f_mpack", "000009"}});
         // SRI is listed as RentIssue with RI/ before its number, while STI on the next line is
         // plain StockOut with the number alone.
         put(f, "twsll", "SRI", "20240504", 1, {{"bn", "         3"}});
         put(f, "twsll", "STI", "20240505", 1, {{"bn", "         4"}});
         put(f, "twsll", "S01", "20240506", 2, {{"ttype", "X"}, {"bn", "         5"}});
         put(f, "twsll", "S01", "20240507", 1, {{"ttype", "G"}, {"bn", "         6"}});
         // The line is in a sales table, but the direction follows the book: PRP does not begin
         // with S, so the 9 pieces come in.
         put(f, "twsll", "PRP", "20240508", 9, {{"bn", "         8"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"1", K::StockIn, "0.06", "0.06"}, {"WR/2", K::StockIn, "0.04", "0.10"},
        {"RI/3", K::RentIssue, "0.01", "0.09"}, {"4", K::StockOut, "0.01", "0.08"}, {"6", K::Gift, "0.01", "0.07"},
        {"8", K::StockIn, "0.09", "1.04"}}},
      {"RowsOfADateRunInwardThenOutwardEachInTableOrder",
       [](F& f) {
         // Entered out of order. Bill 5 leads by its date. On 5 May the purchase comes before the
         // sales, and bills 1 and 4 of twsll come before bill 2 of topenl, although 2 was added
         // between them.
         put(f, "twsll", "S01", "20240505", 1, {{"bn", "         1"}});
         put(f, "topenl", "S01", "20240505", 1, {{"bn", "         2"}});
         put(f, "tpurl", "P02", "20240505", 1, {{"bn", "         3"}});
         put(f, "twsll", "S01", "20240505", 1, {{"bn", "         4"}});
         put(f, "tpurl", "P02", "20240504", 1, {{"bn", "         5"}});
       },
       nullptr,
       {{"Opening...", K::Opening, "0", "0"}, {"5", K::Purchase, "0.01", "0.01"}, {"3", K::Purchase, "0.01", "0.02"},
        {"INV/    1", K::Sale, "0.01", "0.01"}, {"INV/    4", K::Sale, "0.01", "0"},
        {"INV/    2", K::Sale, "0.01", "-0.01"}}},
  };
  return all;
}

// StockCompany already brings GoogleTest's Test as a base, so only the parameter interface is
// added; TestWithParam would bring in a second Test.
class LedgerCases : public StockCompany, public ::testing::WithParamInterface<Case> {};

// The scope the tests start from: one product in kPack over May 2024. Branch, party and business
// type keep the defaults of StockLedgerScope, and a test changes its own copy.
StockLedgerScope mayOf(const char* product) {
  StockLedgerScope s;
  s.product = product;
  s.pack = kPack;
  s.from = kFrom;
  s.to = kTo;
  return s;
}

TEST_P(LedgerCases, ListTheRowsOfTheProduct) {
  const Case& c = GetParam();
  masters(*this);
  c.rows(*this);
  StockLedgerScope scope = mayOf(kCharger);
  // An empty std::function tests false, so a case with nullptr keeps the scope as it is; calling
  // it without this test would throw.
  if (c.scope) c.scope(scope);
  const StockLedger ledger = smstklgr(session, scope);
  // Ends the test when the number of rows differs, because the loop uses one index for both lists.
  ASSERT_EQ(ledger.rows.size(), c.want.size());
  for (std::size_t i = 0; i < c.want.size(); ++i) {
    const StockLedgerRow& got = ledger.rows[i];
    const WantRow& w = c.want[i];
    EXPECT_EQ(got.bn, w.bn) << "row " << i;
    // The cast lets a failure print the kinds as numbers.
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(w.kind)) << "row " << i << " " << got.bn;
    EXPECT_EQ(got.figure.notation, *Decimal::parse(w.figure)) << "row " << i << " " << got.figure.notation.text();
    EXPECT_EQ(got.balance.notation, *Decimal::parse(w.balance)) << "row " << i << " " << got.balance.notation.text();
  }
  // The opening row carries the From date as given, even in the case where From lies after To.
  EXPECT_EQ(ledger.rows.front().date, scope.from);
  // The totals add up to the closing stock.
  Decimal sum;
  // `totals` is indexed by LedgerKind, and the sum leans on the order of that enum: kinds up to
  // RentReceived are added, the ones after it taken off. A new kind has to stand on the right side
  // of RentReceived. In the first case this is 10 + 5 - 3 = 12 pieces.
  for (int k = 0; k < kLedgerKinds; ++k) {
    const Decimal& m = ledger.totals[static_cast<std::size_t>(k)].minor;
    sum = k <= static_cast<int>(K::RentReceived) ? sum + m : sum - m;
  }
  EXPECT_EQ(sum, ledger.closing.minor);
  // The closing is the balance of the last row, which is the opening row itself when nothing
  // moved.
  EXPECT_EQ(ledger.closing.notation, ledger.rows.back().balance.notation);
}

INSTANTIATE_TEST_SUITE_P(Cases, LedgerCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(StockCompany, LedgerRowsNameTheirPartyBatchAndDocument) {
  masters(*this);
  // The batch of the first line. The second line names 000000099, for which no BATCH row is
  // written.
  add("BATCH", {{"code", "000000077"}, {"batch", "LOT7"}, {"rsn", "R-9"}, {"f_mprd", kCharger}});
  put(*this, "tpurl", "P02", "20240505", 1, {{"f_mbatch", "000000077"}, {"weight", -2.5}});
  put(*this, "twsll", "S01", "20240506", 1, {{"weight", -1.25}, {"f_mbatch", "000000099"}});
  const StockLedger l = smstklgr(session, mayOf(kCharger));
  ASSERT_EQ(l.rows.size(), 3u);
  EXPECT_EQ(l.rows[1].partyName, "RAM TRADERS");
  EXPECT_EQ(l.rows[1].party, kPartyA);
  EXPECT_EQ(l.rows[1].batch, "LOT7 RSN:R-9");
  EXPECT_EQ(l.rows[2].batch, " RSN:") << "a missing batch";
  // The book and the six-digit document number in one text, nine characters. Only the book and the
  // length are compared, since the number depends on how many lines earlier tests have put.
  EXPECT_EQ(l.rows[1].unq.substr(0, 3), "P02");
  EXPECT_EQ(l.rows[1].unq.size(), 9u);
  // A sale keeps its weight's sign; every other row counts it absolute.
  EXPECT_EQ(l.rows[1].figure.weight, *Decimal::parse("2.5"));
  EXPECT_EQ(l.rows[2].figure.weight, *Decimal::parse("-1.25"));
  // 2.5 in, less a sale weighing -1.25: 2.5 + 1.25 = 3.75. With the sale's weight taken as
  // absolute it would be 1.25.
  EXPECT_EQ(l.rows[2].balance.weight, *Decimal::parse("3.75"));
  EXPECT_EQ(l.rows[2].figure.minor, Decimal::whole(1));
}

TEST_F(StockCompany, AmountModesMeasureTheLineAmounts) {
  masters(*this);
  // Returns of any of the inward return books count their absolute amount.
  for (const char* book : {"PGI", "PCI", "PRI", "PTI", "PCR", "PPR"})
    put(*this, "tpurl", book, "20240505", 1, {{"amt", -100}, {"eamt", -10}}, kPcs, kService);
  // Dated in April, so its 1000 is the opening. The 99 in eamt must not show anywhere, as this
  // product is measured by amt.
  put(*this, "tpurl", "P02", "20240410", 1, {{"amt", 1000}, {"eamt", 99}}, kPcs, kService);
  put(*this, "twsll", "S01", "20240506", 1, {{"amt", 250.5}}, kPcs, kService);
  const StockLedger l = smstklgr(session, mayOf(kService));
  EXPECT_EQ(l.measure, LedgerMeasure::Amount);
  // The opening, six returns and the sale.
  ASSERT_EQ(l.rows.size(), 8u);
  EXPECT_EQ(l.rows[0].figure.minor, Decimal::whole(1000));
  // PGI, PRI, PTI, PCR are stock out; PCI and PPR stock in, both by 100.
  EXPECT_EQ(l.totals[static_cast<int>(K::StockOut)].minor, Decimal::whole(400));
  EXPECT_EQ(l.totals[static_cast<int>(K::StockIn)].minor, Decimal::whole(200));
  // 1000 + 200 in, less 400 + 250.5 out.
  EXPECT_EQ(l.closing.minor, *Decimal::parse("549.5"));
  EXPECT_EQ(l.closing.notation, *Decimal::parse("549.5")) << "nothing is converted";

  // This product is measured by eamt instead. It has no earlier lines, so the one eamt of 40 is
  // the whole closing.
  put(*this, "tpurl", "P02", "20240505", 1, {{"eamt", 40}}, kPcs, kTopUp);
  const StockLedger e = smstklgr(session, mayOf(kTopUp));
  EXPECT_EQ(e.measure, LedgerMeasure::EAmount);
  EXPECT_EQ(e.closing.minor, Decimal::whole(40));
}

TEST_F(StockCompany, LedgerOfAProductWithoutLinesIsItsOpeningRowAlone) {
  // Neither masters nor lines are written for this one: a product that never moved is no error and
  // gives a ledger that can be read and printed as usual.
  const StockLedger l = smstklgr(session, mayOf(kMedicine));
  ASSERT_EQ(l.rows.size(), 1u);
  EXPECT_TRUE(l.closing.minor.isZero());
  EXPECT_EQ(l.rows[0].bn, "Opening...");
}

TEST(StockLedgerStyles, DecimalsBySettingFirstThenByLayout) {
  struct Case {
    int deci;
    LedgerLayout layout;
    const char* row;
    const char* total;
  };
  // The setting decides first: the rows with 5, 7 and 4 give the same style in whatever layout
  // they name. At 3 the layout counts, and ServiceCentre has its own pair while Standard shares
  // No_Cell11 with QuantityWeight at 0.
  const Case cases[] = {{5, LedgerLayout::Standard, "No_Cell13", "No_Colh8-B"},
                        {7, LedgerLayout::ServiceCentre, "No_Cell13", "No_Colh8-B"},
                        {4, LedgerLayout::ServiceCentre, "No_Cell6A", "No_Colh7-B"},
                        {4, LedgerLayout::QuantityWeight, "No_Cell6A", "No_Colh7-B"},
                        {3, LedgerLayout::ServiceCentre, "No_Cell1", "No_Colh1"},
                        {3, LedgerLayout::Standard, "No_Cell11", "No_Colh2-B"},
                        {0, LedgerLayout::QuantityWeight, "No_Cell11", "No_Colh2-B"}};
  for (const Case& c : cases) {
    const LedgerStyles s = ledgerStyles(c.deci, c.layout);
    EXPECT_STREQ(s.row, c.row) << c.deci << " " << static_cast<int>(c.layout);
    EXPECT_STREQ(s.total, c.total) << c.deci << " " << static_cast<int>(c.layout);
  }
  // Types 2 and 5 have a layout of their own, and type 4 gets Standard.
  EXPECT_EQ(ledgerLayoutOf(2), LedgerLayout::QuantityWeight);
  EXPECT_EQ(ledgerLayoutOf(5), LedgerLayout::ServiceCentre);
  EXPECT_EQ(ledgerLayoutOf(4), LedgerLayout::Standard);
}

// The three layouts of one ledger: golden workbooks, and the total row's
// figures against the rows.
TEST_F(StockCompany, LedgerWorkbooksOfTheThreeLayouts) {
  masters(*this);
  // In pieces: 30 in the opening, 41 in, 2 returned, 13 sold, 1 issued, 1 given and 5 in. That
  // leaves 59, or 4.11, the closing looked for in all three workbooks.
  put(*this, "tpurl", "P02", "20240420", 30, {{"weight", 3}});
  put(*this, "tpurl", "P02", "20240502", 3.05, {{"weight", 4.5}, {"bn", "       701"}}, kNotation);
  put(*this, "tpurl", "PRI", "20240503", -2, {{"weight", -0.25}, {"bn", "       702"}});
  put(*this, "twsll", "S01", "20240504", 13, {{"weight", 1.5}, {"bn", "        41"}});
  put(*this, "twsll", "STI", "20240505", 1, {{"weight", -0.75}, {"bn", "        42"}});
  put(*this, "twsll", "S01", "20240506", 1, {{"ttype", "G"}, {"bn", "        43"}});
  put(*this, "tpurl", "PRP", "20240507", 5, {{"bn", "        44"}});
  // Worked out once and printed three times. The business type goes only to the printer, where it
  // picks the layout.
  const StockLedger l = smstklgr(session, mayOf(kCharger));
  struct Layout {
    int busstype;
    const char* golden;
    // Columns are counted from 1, so the index into a row's texts is one less.
    long closingColumn;
    long stockOutWeightColumn;  // 0: none
  };
  for (const Layout& c : {Layout{1, "stock_ledger_standard.xml", 8, 0}, Layout{5, "stock_ledger_service.xml", 12, 0},
                          Layout{2, "stock_ledger_weight.xml", 13, 12}}) {
    SCOPED_TRACE(c.golden);
    report::xmlobj x(session, report::CompanyHeading{"DEMO TRADERS", "MAIN ROAD", "", "NAGPUR"});
    printStockLedger(x, l, {"CHARGER", "STANDARD", c.busstype == 1 ? "BRANCH A" : "", c.busstype, 3});
    accounts::testing::expectGolden(accounts::testing::workbookText(x), c.golden);
    long total = 0;
    // The total row is found by its text, so the checks hold whatever the height of the heading. 0
    // means not found, and the assertion after the loop stops the test before total - 1 is used as
    // a row.
    for (long r = 1; r < 60 && total == 0; ++r) {
      const auto cells = accounts::testing::rowTexts(x, r);
      if (!cells.empty() && cells[0] == "Total:") total = r;
    }
    ASSERT_GT(total, 0);
    const auto last = accounts::testing::rowTexts(x, total - 1);
    const auto sums = accounts::testing::rowTexts(x, total);
    // The closing column is the highest one read, since the weight column 12 comes before 13, so
    // this one check covers both reads.
    ASSERT_GE(sums.size(), static_cast<std::size_t>(c.closingColumn));
    EXPECT_EQ(sums[static_cast<std::size_t>(c.closingColumn - 1)], last[static_cast<std::size_t>(c.closingColumn - 1)])
        << "the closing is the last row's";
    EXPECT_EQ(Decimal::parse(sums[static_cast<std::size_t>(c.closingColumn - 1)]), l.closing.notation);
    if (c.stockOutWeightColumn) {
      EXPECT_EQ(Decimal::parse(sums[static_cast<std::size_t>(c.stockOutWeightColumn - 1)]), *Decimal::parse("1"))
          << "0.25 of the return and 0.75 of the issue"; }
  }
}

TEST(StockLedgerCodes, AnEmptyCodeMatchesEveryCodeAndAGivenOneExactly) {
  // Blanks around a code do not count, whichever side they are on. A code of blanks alone is the
  // same as an empty one and matches even an empty value, while an empty value never satisfies a
  // given code.
  EXPECT_TRUE(codeMatches("", "000101"));
  EXPECT_TRUE(codeMatches("  ", ""));
  EXPECT_TRUE(codeMatches("000101", "000101"));
  EXPECT_TRUE(codeMatches("000101 ", " 000101"));
  EXPECT_FALSE(codeMatches("00010", "000101")) << "no prefix match";
  EXPECT_FALSE(codeMatches("000101", "00010"));
  EXPECT_FALSE(codeMatches("000101", ""));
}

// Random lines of every table and kind: the balance as on a date is the
// same whatever the From date, and the closing of a ledger to that date.
TEST_F(StockCompany, ADatesBalanceNeverDependsOnTheFromDate) {
  masters(*this);
  // A fixed seed and plain remainders, not the library's distributions, whose results differ
  // between implementations. The same lines come on every run, so a failure can be repeated.
  std::mt19937 random(49);
  const char* tables[] = {"tpurl", "twsll", "topenl", "tsopl", "tslsl", "tjobl"};
  const char* inBooks[] = {"P02", "PU1", "POB", "PRP", "PTR", "PTI", "PRI", "PGI", "PCR", "P91", "PSR", "S01"};
  const char* outBooks[] = {"S01", "S60", "SL1", "SRI", "STI", "S85", "P02"};
  // The blank type stands in three of nine places, so about a third of the lines are of the
  // ordinary kind.
  const char* types[] = {"", "", "", "R", "X", "G", "W", "B", "O"};
  const char* unitsOf[] = {kPcs, kBox, kNotation};
  for (int i = 0; i < 160; ++i) {
    const char* table = tables[random() % 6];
    // Only tpurl draws from inBooks; the other five tables take outBooks. Each list holds a book
    // of the other side, S01 and P02, so lines that move against their table come up too.
    const bool in = std::string(table) == "tpurl";
    const char* book = in ? inBooks[random() % 12] : outBooks[random() % 7];
    char date[9];
    std::snprintf(date, sizeof date, "202404%02d", static_cast<int>(random() % 30) + 1);
    // From -4 to 10. The remainder is unsigned and has to become an int before 4 is taken off, or
    // small values would wrap round to huge ones. The weight below is made the same way, from -3
    // to 5.
    double qty = static_cast<double>(static_cast<int>(random() % 15) - 4);
    const char* unit = unitsOf[random() % 3];
    if (std::string(unit) == kNotation) qty += 0.01 * static_cast<double>(random() % 12);
    put(*this, table, book, date, qty,
        {{"ttype", types[random() % 9]}, {"weight", static_cast<double>(static_cast<int>(random() % 9) - 3)}}, unit);
  }
  auto balanceOn = [](const StockLedger& l, const std::string& day) {
    // Starts at the opening balance and keeps that of the last row dated on or before the day, so
    // a day without rows takes the balance before it. This needs rows in date order and a From
    // that is not after the day.
    StockFigure b = l.rows.front().balance;
    for (const StockLedgerRow& r : l.rows)
      if (r.date <= day) b = r.balance;
    return b;
  };
  auto scope = [](const std::string& from, const std::string& to) {
    StockLedgerScope s = mayOf(kCharger);
    s.from = from;
    s.to = to;
    // The same business type in each ledger compared, so that only the dates differ.
    s.busstype = 5;
    return s;
  };
  const StockLedger whole = smstklgr(session, scope("20240401", "20240430"));
  // Keeps the property from passing on a nearly empty ledger, since lines of types X, B and O give
  // no rows.
  ASSERT_GT(whole.rows.size(), 60u);
  for (int day = 1; day <= 30; ++day) {
    char d[9];
    std::snprintf(d, sizeof d, "202404%02d", day);
    const StockFigure want = balanceOn(whole, d);
    // A ledger of one day: whatever came before has to be in its opening for the closing to agree
    // with the month's ledger.
    EXPECT_EQ(smstklgr(session, scope(d, d)).closing.minor, want.minor) << "From and To " << d;
    // From 1, 8, 15, 22 and 29 April as far as the day allows. The step of seven makes 80 ledgers
    // where every From date would make 465.
    for (int from = 1; from <= day; from += 7) {
      char f[9];
      std::snprintf(f, sizeof f, "202404%02d", from);
      const StockLedger part = smstklgr(session, scope(f, "20240430"));
      const StockFigure got = balanceOn(part, d);
      EXPECT_EQ(got.minor, want.minor) << "on " << d << " from " << f;
      EXPECT_EQ(got.weight, want.weight) << "on " << d << " from " << f;
    }
  }
}

// The ledger and the stock summary count by one rule: for every case the
// ledger's opening and closing are the summary's opening and closing stock
// of the period (and what the case says they are), and with no end date
// both are the pack stock the running stock's rebuild counts.
struct AgreementCase {
  const char* name;
  std::function<void(F&)> rows;
  const char* opening;  // stock notation, May 2024
  const char* closing;
  // Passed to the ledger's scope only; the summary is run without it.
  int busstype = 0;
};

// GoogleTest finds PrintTo through the namespace of the type, so it has to stay beside
// AgreementCase.
void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

const std::vector<AgreementCase>& agreementCases() {
  static const std::vector<AgreementCase> all = {
      {"TypeXLinesMoveNeither",
       [](F& f) {
         // If type X counted, the opening would be 2 and the closing 2 + 10 - 3 = 9.
         put(f, "tpurl", "P02", "20240502", 10);
         put(f, "twsll", "S01", "20240503", 3, {{"ttype", "X"}});
         put(f, "tpurl", "P02", "20240420", 2, {{"ttype", "X"}});
       },
       "0", "0.10"},
      {"OpeningStockAfterToCountsInBoth",
       [](F& f) {
         // 12 + 3 + 6 = 21 pieces, 1.09, all in the opening although two of the lines are dated
         // after From. The sale in June is past To and counts only when the end date is open,
         // where 21 - 5 leaves 16.
         put(f, "tpurl", "POB", "20240401", 12);
         put(f, "tpurl", "POB", "20240515", 3);
         put(f, "tpurl", "POB", "20240610", 6);
         put(f, "twsll", "S01", "20240610", 5);
       },
       "1.09", "1.09"},
      {"ScrapLinesMoveNeither",
       [](F& f) {
         put(f, "tpurl", "P02", "20240502", 10);
         put(f, "tslsl", "S01", "20240503", 4);
         put(f, "tslsl", "S01", "20240420", 2);
       },
       "0", "0.10"},
      {"ChallansBilledWhollyOrInPart",
       [](F& f) {
         // 10 - 1 = 9 at the opening. The billed challan of 4 takes nothing out, and the 5 with 3
         // billed take out 2, which leaves 7.
         put(f, "tpurl", "P02", "20240410", 10);
         put(f, "topenl", "S01", "20240503", 4, {{"bill", true}});
         put(f, "topenl", "S01", "20240504", 5, {{"sqty", 3}});
         put(f, "topenl", "S01", "20240420", 1);
       },
       "0.09", "0.07"},
      {"JobCardsGoOutOnce",
       [](F& f) {
         // 10 - 1 = 9, then 9 - 3 = 6. The line with sbe S goes out once, just like the other.
         put(f, "tpurl", "P02", "20240410", 10);
         put(f, "tjobl", "S01", "20240503", 3);
         put(f, "tjobl", "S01", "20240420", 1, {{"sbe", "S"}});
       },
       "0.09", "0.06"},
      {"ServiceCentreLinesOfBookWCRAndOfThePackOnly",
       [](F& f) {
         // Only this line counts. The next three each differ from it in one respect that shuts
         // them out: book WCI, type C, another pack.
         f.line("tsrvl", "000000911", "000911", "WCR", "20240503", kBranchA, kCharger, kPcs, 4);
         f.line("tsrvl", "000000912", "000912", "WCI", "20240503", kBranchA, kCharger, kPcs, 5, {{"f_mas2", kPartyA}});
         f.line("tsrvl", "000000913", "000913", "WCR", "20240504", kBranchA, kCharger, kPcs, 2, {{"ttype", "C"}});
         f.line("tsrvl", "000000914", "000914", "WCR", "20240505", kBranchA, kCharger, kPcs, 3,
                {{"f_mpack", "000009"}});
       },
       "0", "0.04"},
      {"AServiceCentresChallanGoesOutOnce",
       [](F& f) {
         put(f, "tpurl", "P02", "20240502", 10);
         put(f, "topenl", "S01", "20240503", 2);
         put(f, "topenl", "S01", "20240504", 1, {{"sbe", "S"}});
       },
       "0", "0.07", 5},
      {"InwardStockOutLinesStoredEitherWay",
       [](F& f) {
         // Each line is added with its stored sign: 20 + 2 = 22 or 1.10 at the opening, then -1 -
         // 3 + 1 - 2 leaves 17, or 1.05.
         put(f, "tpurl", "P02", "20240410", 20);
         put(f, "tpurl", "PGI", "20240420", 2);
         put(f, "tpurl", "PTI", "20240505", -1);
         put(f, "tpurl", "PRI", "20240506", -3);
         put(f, "tpurl", "PCR", "20240507", 1);
         put(f, "tpurl", "P02", "20240508", -2, {{"ttype", "R"}});
       },
       "1.10", "1.05"},
      {"SalesSideReturnsAndOtherBooks",
       [](F& f) {
         // In pieces: 4 in and 2 out by the returns, 9 in by PRP, then 1, 1 and 2 out by SRI, the
         // gift and the tsopl line. 4 - 2 + 9 - 4 = 7.
         put(f, "twsll", "S01", "20240505", -4, {{"ttype", "R"}});
         put(f, "twsll", "S01", "20240506", 2, {{"ttype", "R"}});
         put(f, "twsll", "PRP", "20240507", 9);
         put(f, "twsll", "SRI", "20240508", 1);
         put(f, "twsll", "S01", "20240509", 1, {{"ttype", "G"}});
         put(f, "tsopl", "S01", "20240510", 2);
       },
       "0", "0.07"},
      {"MoneyAndPackingLinesMoveNothing",
       [](F& f) {
         put(f, "tpurl", "P02", "20240410", 10);
         for (const char* t : {"O", "B", "K", "P", "C", "D"}) {
           put(f, "tpurl", "P02", "20240505", 5, {{"ttype", t}});
           put(f, "twsll", "S01", "20240505", 5, {{"ttype", t}});
         }
       },
       "0.10", "0.10"},
      {"BoxesAndPiecesSumInPieces",
       [](F& f) {
         // 1.08 is 20 pieces, so 20 + 20 + 24 - 7 = 57, or 4.09. Added as decimals, the first two
         // would be 2.16 instead of 3.04.
         put(f, "tpurl", "P02", "20240410", 1.08, {}, kNotation);
         put(f, "tpurl", "P02", "20240505", 1.08, {}, kNotation);
         put(f, "tpurl", "P02", "20240506", 2, {}, kBox);
         put(f, "twsll", "S01", "20240507", 7);
       },
       "1.08", "4.09"},
  };
  return all;
}

class AgreementCases : public StockCompany, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(AgreementCases, LedgerAndSummaryOpenAndCloseAlike) {
  const AgreementCase& c = GetParam();
  masters(*this);
  c.rows(*this);
  // Runs the summary and the ledger over the same dates and compares their openings in pieces and
  // their closings in pieces and in notation. A nullptr skips the check against the case's own
  // figures. It returns the ledger's closing for the check after the rebuild.
  auto compare = [&](const char* to, const char* opening, const char* closing) {
    std::vector<StockSummaryRow> rows(1);
    // smstkgen fills in the figures of the rows it is handed, so code and pack have to be set
    // before the call.
    rows[0].code = kCharger;
    rows[0].f_mpack = kPack;
    StockScope s;
    s.from = kFrom;
    s.to = to;
    smstkgen(session, rows, s);
    StockLedgerScope ls = mayOf(kCharger);
    ls.to = to;
    ls.busstype = c.busstype;
    const StockLedger l = smstklgr(session, ls);
    EXPECT_EQ(l.rows.front().figure.minor, rows[0].tobal.minor) << "opening, to " << to;
    EXPECT_EQ(l.closing.minor, rows[0].tbal.minor) << "closing, to " << to;
    EXPECT_EQ(l.closing.notation, rows[0].tbal.notation) << "closing, to " << to;
    if (opening) { EXPECT_EQ(l.rows.front().figure.notation, *Decimal::parse(opening)) << l.rows.front().figure.notation.text(); }
    if (closing) { EXPECT_EQ(l.closing.notation, *Decimal::parse(closing)) << l.closing.notation.text(); }
    return l.closing;
  };
  compare(kTo, c.opening, c.closing);
  // An end date past the last line takes in June as well. The cases state no figures for it, so
  // only the agreement of the two is checked.
  const StockFigure all = compare("20991231", nullptr, nullptr);
  // Counts the running stock afresh from the lines. It has to run before mprdp is read below, as
  // that quantity, in stock notation, is its result.
  ASSERT_TRUE(rebuildRunningStock(session, "").rebuilt);
  EXPECT_EQ(Decimal::ofNumber(number("mprdp", {{"code", kCharger}, {"f_mpack", kPack}}, "qty")), all.notation)
      << "the running stock's count";
}

INSTANTIATE_TEST_SUITE_P(Cases, AgreementCases, ::testing::ValuesIn(agreementCases()),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::programs::stock::testing
