// The spare-parts lines: the service centre's parts lines with their service
// call, the automobile dealer's parts lines priced by gross rate less
// discount, the rate change log, and the item lists by item number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "lines_fixture.h"
#include "programs/lines/line_parts.h"

namespace orv::programs::lines {
namespace {

using inv::DocumentKind;
using testing::kBox;
using testing::kCharger;
using testing::kInvoice;
using testing::kPack;
using testing::kPcs;
using testing::kPurchase;
using testing::kService;

// The parse result is dereferenced without a check, so pass only text that Decimal::parse accepts.
Decimal d(const char* text) { return *Decimal::parse(text); }

// ---- what is typed

TEST(PartsInput, BoxesAreRefusedWithTheirMessageAndFocus) {
  // The widest call number and the widest remark that are still accepted; the cases add one
  // character to each to reach the first refused length.
  const std::string fifteen(15, 'C'), fifty(50, 'r');
  struct Case {
    const char* name;
    // Applied to input that is otherwise accepted, so a refusal can only come from the box the
    // case changed.
    std::function<void(PartsInput&)> change;
    const char* message;  // nullptr: accepted
    const char* focus;
  } cases[] = {
      {"all as typed", [](PartsInput&) {}, nullptr, ""},
      {"call number at its width", [&](PartsInput& p) { p.callno = fifteen; }, nullptr, ""},
      {"call number over its width", [&](PartsInput& p) { p.callno = fifteen + "X"; }, kCallNoTooLong, "Call No."},
      {"call date of an earlier year", [](PartsInput& p) { p.callDate = "15/03/2019"; }, nullptr, ""},
      {"call date not a day", [](PartsInput& p) { p.callDate = "30/02/2024"; }, kCallDateInvalid, "Call Date"},
      {"call date blank", [](PartsInput& p) { p.callDate = "  /  /    "; }, kCallDateInvalid, "Call Date"},
      {"hidden call boxes not checked", [](PartsInput& p) { p.call = false; p.callDate = ""; p.callno = std::string(20, 'x'); }, nullptr, ""},
      {"gross rate negative", [](PartsInput& p) { p.grossRate = d("-0.01"); }, kGrossNegative, "Gross Rate"},
      {"disc. of 100", [](PartsInput& p) { p.discPercent = d("100"); }, nullptr, ""},
      {"disc. above 100", [](PartsInput& p) { p.discPercent = d("100.01"); }, kDiscOutOfRange, "Disc."},
      {"disc. negative", [](PartsInput& p) { p.discPercent = d("-1"); }, kDiscOutOfRange, "Disc."},
      {"disc. not checked without gross boxes", [](PartsInput& p) { p.gross = false; p.discPercent = d("150"); }, nullptr, ""},
      {"remark at its width", [&](PartsInput& p) { p.remark = fifty; }, nullptr, ""},
      {"remark over its width", [&](PartsInput& p) { p.remark = fifty + "!"; }, kRemarkTooLong, "Remark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both groups of boxes are switched on and filled with valid values, so the checks on the call
    // and on the gross rate are live unless a case turns its group off. That is how the two "not
    // checked" cases show that a hidden box with a bad value is let through.
    PartsInput in;
    in.call = true;
    in.callno = "CALL-1";
    in.callDate = "10/06/2024";
    in.gross = true;
    in.grossRate = d("100");
    in.discPercent = d("10");
    c.change(in);
    const auto refusal = partsInputRefusal(in);
    if (c.message == nullptr) {
      EXPECT_FALSE(refusal) << refusal->message;
    } else {
      // A missing refusal has to stop the test here, because the next lines read through it.
      ASSERT_TRUE(refusal);
      EXPECT_EQ(refusal->message, c.message);
      EXPECT_EQ(refusal->focus, c.focus);
    }
  }
  PartsInput rupee;
  rupee.remark = "";
  for (int i = 0; i < 50; ++i) rupee.remark += "\xE2\x82\xB9";  // 50 rupee signs, 150 bytes
  EXPECT_FALSE(partsInputRefusal(rupee)) << "the width counts characters";
}

// The two rules are separate, and the job card (SJC) tells them apart: it shows the call boxes
// like an invoice or a challan, but a changed rate on it is not logged. The purchase, stock and
// return kinds listed here do neither.
TEST(PartsRules, KindsThatShowTheCallAndLogTheRate) {
  struct Case {
    DocumentKind kind;
    bool call, logged;
  } cases[] = {{DocumentKind::SLI, true, true},   {DocumentKind::SIP, true, true},   {DocumentKind::SJC, true, false},
               {DocumentKind::PUR, false, false}, {DocumentKind::STI, false, false}, {DocumentKind::SRI, false, false},
               {DocumentKind::PTR, false, false}, {DocumentKind::POB, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(inv::kindCode(c.kind)));
    EXPECT_EQ(callBoxesShown(c.kind), c.call);
    EXPECT_EQ(rateChangeLogged(c.kind), c.logged);
  }
  // Both rates are brought to two decimals before they are compared. So 95.5 becomes 95.50 and
  // differs from 100.00, while 8.334 and 8.3349 both become 8.33 and count as unchanged.
  EXPECT_TRUE(rateChange(d("100"), d("95.5")).changed());
  EXPECT_EQ(rateChange(d("100"), d("95.5")).newRate, d("95.50"));
  EXPECT_FALSE(rateChange(d("8.334"), d("8.3349")).changed()) << "compared at two decimals";
}

// ---- automobile figures

TEST(AutoPartsFigures, GrossRateLessDiscount) {
  // The first case traced: 118 includes 18 % tax, so the gross rate is 118 / 1.18 = 100.00; less
  // 10 % it is 90.00, and three pieces make 270.00. The tax is taken out only for a T category
  // with a rate above 0; the F and P categories here use the inclusive rate as it stands.
  struct Case {
    const char* name;
    // 0 means that there is no inclusive rate, and the typed gross rate then stands.
    const char* inclusive;
    const char* category;
    const char* taxRate;
    // Overwritten whenever the gross rate can be worked out from the inclusive one: a typed 150
    // turns back into 100.00. It survives when the inclusive rate is 0 or when a T category has a
    // tax rate of 0.
    const char* typedGross;
    const char* disc;
    const char* qty;
    const char* gross;
    // Rounded to two decimals before it is multiplied by the quantity. A third off 10 gives 6.667,
    // kept as 6.67, and seven of them cost 46.69; multiplying first would give 46.67.
    const char* rate;
    const char* amount;
  } cases[] = {
      {"118 at 18 % less 10", "118", "T18", "18", "0", "10", "3", "100.00", "90.00", "270.00"},
      {"a typed gross rate undone", "118", "T18", "18", "150", "0", "1", "100.00", "100.00", "100.00"},
      {"a typed gross rate kept without an inclusive rate", "0", "T18", "18", "150", "0", "2", "150.00", "150.00", "300.00"},
      {"a taxable category at 0 keeps the typed gross", "118", "T18", "0", "99", "0", "1", "99.00", "99.00", "99.00"},
      {"another category takes the inclusive rate", "118", "F01", "18", "0", "0", "1", "118.00", "118.00", "118.00"},
      {"the discount rounded to the paisa", "100", "P01", "0", "0", "12.5", "3", "100.00", "87.50", "262.50"},
      {"a third off", "10", "P01", "0", "0", "33.33", "7", "10.00", "6.67", "46.69"},
      {"disc. of 100 leaves nothing", "250", "P01", "0", "0", "100", "2", "250.00", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AutoFigures f = autoFigures(d(c.inclusive), c.category, d(c.taxRate), d(c.typedGross), d(c.disc), d(c.qty));
    EXPECT_EQ(f.gross, d(c.gross));
    EXPECT_EQ(f.rate, d(c.rate));
    // Compared as text, which also fixes the two decimals: nothing left to pay must read 0.00.
    EXPECT_EQ(f.amount.text(), c.amount);
  }
}

// At most one of the two percents is above 0. A purchase whose category has a CST rate takes that
// and no VAT; without one, an in-state purchase takes the category's rate as VAT and an
// out-of-state purchase takes neither. Opening stock follows the purchase rule, and a sale takes
// the VAT whatever the party's state or the CST rate.
TEST(AutoPartsFigures, TaxPercentsFollowThePartysState) {
  struct Case {
    const char* name;
    DocumentKind kind;
    const char* category;
    const char* rate;
    const char* cst;
    bool outOfState;
    const char* wantCst;
    const char* wantVat;
  } cases[] = {
      {"out-of-state purchase, no CST rate", DocumentKind::PUR, "T05", "5", "0", true, "0", "0"},
      {"in-state purchase", DocumentKind::PUR, "T05", "5", "0", false, "0", "5"},
      {"purchase, a category with a CST rate", DocumentKind::PUR, "T05", "5", "2", false, "2", "0"},
      {"opening stock as a purchase", DocumentKind::POB, "T05", "5", "0", true, "0", "0"},
      {"a sale ignores the party", DocumentKind::SLI, "T05", "5", "2", true, "0", "5"},
      {"an F category gives nothing", DocumentKind::PUR, "F01", "5", "2", false, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartsPercents p = autoTaxPercents(c.kind, c.category, d(c.rate), d(c.cst), c.outOfState);
    EXPECT_EQ(p.cst, d(c.wantCst));
    EXPECT_EQ(p.vat, d(c.wantVat));
  }
  // With both 0 on the out-of-state purchase the inclusive rate no longer
  // changes the gross rate.
  const Decimal taxRate = autoTaxRate(true, Decimal(), Decimal(), d("5"));
  // The flag makes the two percents count, here both 0, so the 5 in the last place is passed over.
  EXPECT_TRUE(taxRate.isZero());
  // With a tax rate of 0 the inclusive 105 is not divided down to 100, and the typed 80 stays the
  // gross rate.
  EXPECT_EQ(autoFigures(d("105"), "T05", taxRate, d("80"), Decimal(), d("1")).gross, d("80"));
  // With the flag set, the first percent, 2, is taken ahead of the second, 5; without it, both are
  // ignored and the last value, 9, is the rate.
  EXPECT_EQ(autoTaxRate(true, d("2"), d("5"), d("9")), d("2"));
  EXPECT_EQ(autoTaxRate(false, d("2"), d("5"), d("9")), d("9"));
}

// ---- the line save and the item lists

constexpr const char* kChallan = "000031";
// SetUp writes these keys into `unq` of the header rows, and the tests pass the same keys to save
// to name the document a line belongs to.
constexpr const char* kJobCard = "000032";
constexpr const char* kIssue = "000033";
constexpr const char* kOpening = "000034";
// Tied to the charger but given no price row, so the automobile list has one unpriced pack to
// show.
constexpr const char* kSecondPack = "000002";
constexpr const char* kPriceRow = "000000001";  // the charger's newest price in boxes: 100

// Lets a case table name its document; PartsLines::doc turns the value into the routed context.
enum class Doc { Sale, Challan, JobCard, Purchase, Issue, Opening };

// Extends the shared company with four more documents (challan, job card, stock issue, opening
// stock), item numbers, a second pack and three prices for the charger. Tests build an entry with
// part, store it with save, and read the result back through lineFields and logRows.
class PartsLines : public testing::LinesCompany {
 public:
  // The base SetUp must come first: the rows below are added to its session, and setProduct fails
  // unless the product is already there.
  void SetUp() override {
    LinesCompany::SetUp();
    // Level 1 rights for ADMIN on the two programs through which the stock issue and the opening
    // stock are routed below.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "stkout"}, {"lv", 1}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "opstk"}, {"lv", 1}});
    setProduct(kCharger, {{"icode", "CH-100"}, {"hsncode", "8504"}});
    // AA-1 would sort ahead of the other item numbers, so its absence from both item lists shows
    // that the product is left out and not just placed elsewhere.
    setProduct(testing::kPhone, {{"icode", "AA-1"}});
    setProduct(kService, {{"icode", "sv-9"}, {"hsncode", "998729"}});
    add("mpack", {{"code", kSecondPack}, {"name", "BULK"}});
    add("mprdp", {{"code", kCharger}, {"f_mpack", kSecondPack}, {"f_ucmas", kBox}});
    add("rate", {{"code", kPriceRow}, {"effdate", "20240601"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"sprice", 100}, {"svatpaid", 112}, {"netprice", 100}});
    // Two older prices, 90 and 80. The automobile list must show the three newest first, and the
    // edit test points at the 80 to show that it is ignored there.
    add("rate", {{"code", "000000002"}, {"effdate", "20240101"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"sprice", 90}, {"netprice", 90}});
    add("rate", {{"code", "000000003"}, {"effdate", "20230101"}, {"f_mprd", kCharger}, {"f_mpack", kPack},
                 {"sprice", 80}, {"netprice", 80}});
    // Routing comes before the header rows are added, because the contexts it returns name the
    // header tables those rows go into.
    challan = inv::routeDocument(session, DocumentKind::SIP, "S01", "salinv");
    jobCard = inv::routeDocument(session, DocumentKind::SJC, "S01", "salinv");
    issue = inv::routeDocument(session, DocumentKind::STI, "STI", "stkout");
    opening = inv::routeDocument(session, DocumentKind::POB, "POB", "opstk");
    // Both a book number (40) and a challan number (CH-7) are set, so the log tests can tell which
    // of the two a challan's log row carries.
    add(challan.invflh, {{"unq", kChallan}, {"f_mbook", "S01"}, {"date", "20240611"}, {"f_mbrnch", "000001"},
                         {"f_mas", "R10001"}, {"bn", "        40"}, {"psno", "CH-7"}});
    add(jobCard.invflh, {{"unq", kJobCard}, {"f_mbook", "S01"}, {"date", "20240612"}, {"f_mbrnch", "000001"},
                         {"f_mas", "R10001"}, {"bn", "J1"}});
    // The stock issue and the opening stock have no party, so `f_mas` is not set.
    add(issue.invflh, {{"unq", kIssue}, {"f_mbook", "STI"}, {"date", "20240613"}, {"f_mbrnch", "000001"}});
    add(opening.invflh, {{"unq", kOpening}, {"f_mbook", "POB"}, {"date", "20240401"}, {"f_mbrnch", "000001"}});
  }

  // Overwrites the given fields of an existing product and leaves its others alone. The ASSERT
  // returns from this helper only: after a failed lookup the calling test runs on with the product
  // unchanged.
  void setProduct(const char* code, const inv::testing::Row& values) {
    engine::Table& prd = inv::testing::tableOf(session, "prd");
    ASSERT_TRUE(rows::find(prd, {{"code", code}}, "code"));
    for (const auto& [field, value] : values) prd.replace(field, value);
    prd.flush();
  }

  // An entry that saves as it stands, with a valid service call and the charger's newest price as
  // its reference. A charger line at 100 is therefore "unchanged" for the rate log, and any other
  // rate on an invoice or challan is logged unless the test replaces `priceRow`.
  LineEntry part(const char* product, double qty, double rate, const char* unit = kBox) {
    LineEntry e = entry(product, qty, rate, unit);
    e.make = "";
    e.priceRow = kPriceRow;
    e.callno = "CALL-77";
    e.callDate = "09/06/2024";
    return e;
  }
  // For an edit, pass as `eunq` the key that the add returned; an add leaves it empty.
  LineSaveResult save(const inv::DocumentContext& c, const char* unq, const LineEntry& e,
                      const LineVariantRules& rules, LineMode mode = LineMode::Add, const std::string& eunq = "") {
    return saveLine(session, c, unq, e, mode, eunq, rules, handOffs);
  }
  // The rows of `alias` with `field` = `value`, as their stored texts.
  std::vector<std::vector<std::string>> stored(const std::string& alias, const char* field, const std::string& value,
                                               const std::vector<std::string>& fields) {
    engine::Table& t = inv::testing::tableOf(session, alias);
    std::vector<std::vector<std::string>> out;
    // The search gives record numbers, so the table has to be moved to each one before its fields
    // are read. The table is left on the last match.
    for (std::uint32_t r : rows::findAll(t, {{field, value}})) {
      t.go(r);
      std::vector<std::string> row;
      // Trimmed, so the expected texts carry no padding and a blank field reads as an empty
      // string.
      for (const std::string& f : fields) row.push_back(std::string(engine::trim(t.record().text(f))));
      out.push_back(row);
    }
    return out;
  }
  // Returns the log rows of book S01, which the challan and the job card share. The edit test
  // reads columns 1, 2 and 4 by position (old rate, new rate, document number), so keep the order
  // of the fields.
  std::vector<std::vector<std::string>> logRows() {
    PieceTableOpen open(session, "trtlog");
    return stored("trtlog", "f_mbook", "S01",
                  {"f_mprd", "oldrate", "newrate", "f_mas", "bn", "bndt", "ucode", "bksubtype"});
  }
  std::vector<std::string> lineFields(const inv::DocumentContext& c, const std::string& eunq,
                                      const std::vector<std::string>& fields) {
    const auto rows = stored(c.invfll, "eunq", eunq, fields);
    EXPECT_EQ(rows.size(), 1u);
    // When no line was found, blanks of the requested length are returned, so a caller that
    // indexes the fields stays in range and the test reports the failure instead of crashing.
    return rows.empty() ? std::vector<std::string>(fields.size()) : rows[0];
  }

  const inv::DocumentContext& doc(Doc which) const {
    switch (which) {
      case Doc::Sale: return sale;
      case Doc::Challan: return challan;
      case Doc::JobCard: return jobCard;
      case Doc::Purchase: return purchase;
      case Doc::Issue: return issue;
      case Doc::Opening: return opening;
    }
    // Reached by none of the listed values; it only gives the function a return on every path.
    return sale;
  }

  inv::DocumentContext challan, jobCard, issue, opening;
};

// On an added line the old rate is the one of the entry's price row, or 0 without a price row, and
// a row is written when it differs from the typed rate at two decimals: 97.255 is logged as 97.26.
// The reference is not converted to the line's unit, so 8.33333 a piece, a twelfth of 100, is
// still logged as 100.00 to 8.33.
TEST_F(PartsLines, TheRateChangeLogFollowsTheLineOnInvoicesAndChallansOnly) {
  using Row = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<LineEntry(PartsLines&)> line;
    Doc context;
    const char* unq;
    // Empty when the save must succeed without logging anything.
    std::vector<Row> logged;
  } cases[] = {
      {"priced and unchanged", [](PartsLines& t) { return t.part(kCharger, 1, 100); }, Doc::Sale, kInvoice, {}},
      {"priced and changed", [](PartsLines& t) { return t.part(kCharger, 1, 97.255); }, Doc::Sale, kInvoice,
       {{kCharger, "100.00", "97.26", "R10001", "12", "20240610", "ADMIN", "SLI"}}},
      {"unpriced product and pack: reference 0", [](PartsLines& t) { LineEntry e = t.part(kService, 1, 40); e.priceRow = ""; return e; },
       Doc::Sale, kInvoice, {{kService, "0.00", "40.00", "R10001", "12", "20240610", "ADMIN", "SLI"}}},
      {"a unit other than the base, rate from the price row", [](PartsLines& t) { return t.part(kCharger, 12, 8.33333, kPcs); },
       Doc::Sale, kInvoice, {{kCharger, "100.00", "8.33", "R10001", "12", "20240610", "ADMIN", "SLI"}}},
      {"challan: the challan number", [](PartsLines& t) { return t.part(kCharger, 1, 95.5); }, Doc::Challan, kChallan,
       {{kCharger, "100.00", "95.50", "R10001", "CH-7", "20240611", "ADMIN", "SIP"}}},
      {"job card never", [](PartsLines& t) { return t.part(kCharger, 1, 50); }, Doc::JobCard, kJobCard, {}},
      {"purchase never", [](PartsLines& t) { return t.part(kCharger, 1, 50); }, Doc::Purchase, kPurchase, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on its own log.
    {
      // This scoped open ends with the block, before the save runs; logRows takes its own.
      PieceTableOpen open(session, "trtlog");
      engine::Table& log = inv::testing::tableOf(session, "trtlog");
      for (log.goTop(); !log.eof(); log.skip()) log.deleteRecord();
      log.flush();
    }
    // Only the log is emptied between cases. The lines saved earlier remain, so the quantities
    // sold must together stay within the charger's stock of 10.
    const LineSaveResult r = save(doc(c.context), c.unq, c.line(*this), serviceLineRules());
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_EQ(logRows(), c.logged);
  }
}

TEST_F(PartsLines, EditingAChallanLineLogsOnlyARateChange) {
  // Added at the price row's own rate, so the log is still empty when the edits begin.
  const LineSaveResult added = save(challan, kChallan, part(kCharger, 2, 100), serviceLineRules());
  ASSERT_TRUE(added.saved) << ::testing::PrintToString(messages());
  ASSERT_TRUE(logRows().empty());
  // The quantity only.
  ASSERT_TRUE(save(challan, kChallan, part(kCharger, 3, 100), serviceLineRules(), LineMode::Edit, added.eunq).saved);
  EXPECT_TRUE(logRows().empty());
  // The rate, 100 to 95.5: against the rate the line stored.
  LineEntry e = part(kCharger, 3, 95.5);
  e.priceRow = "000000003";  // a price row of 80 does not count on an edit
  ASSERT_TRUE(save(challan, kChallan, e, serviceLineRules(), LineMode::Edit, added.eunq).saved);
  const auto logged = logRows();
  ASSERT_EQ(logged.size(), 1u);
  // 100.00 and not 80.00: an edit is measured against the rate the line had stored, not against
  // the price row of the entry.
  EXPECT_EQ(logged[0][1], "100.00");
  EXPECT_EQ(logged[0][2], "95.50");
  EXPECT_EQ(std::string(engine::trim(logged[0][4])), "CH-7");
}

// A refusal must come before anything is written: each case gives exactly one message and leaves
// the line count, the rate log and the stock as they were.
TEST_F(PartsLines, ARefusedSaveLeavesNoLogRowAndNoLine) {
  // Taken once, before the loop, so a change left behind by one case would also show in the cases
  // after it.
  const auto before = stockState();
  struct Case {
    const char* name;
    std::function<void(LineEntry&)> spoil;
    const char* unq;
    const char* message;
  } cases[] = {
      {"above the stock", [](LineEntry& e) { e.qty = 11; }, kInvoice, "Phisical Stock not available (Stock : 10.00)"},
      {"no document key", [](LineEntry&) {}, "", kNoDocumentKey},
      {"no unit", [](LineEntry& e) { e.unit = ""; }, kInvoice, "error in unti name"},
      {"a call date that is no day", [](LineEntry& e) { e.callDate = "31/04/2024"; }, kInvoice, kCallDateInvalid},
      {"a call number too long", [](LineEntry& e) { e.callno = std::string(16, '9'); }, kInvoice, kCallNoTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages pile up over the cases, and the check below expects exactly one.
    ui.calls.clear();
    LineEntry e = part(kCharger, 1, 60);  // a changed rate, which would be logged
    c.spoil(e);
    const std::size_t linesBefore = inv::testing::wholeTable(session, "twsll").size();
    const LineSaveResult r = save(sale, c.unq, e, serviceLineRules());
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(inv::testing::wholeTable(session, "twsll").size(), linesBefore);
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(stockState(), before);
  }
  // Checked after the loop, so it covers all the refused saves together: none of them may set off
  // a run of the totals.
  EXPECT_EQ(totalsRuns, 0);
}

TEST_F(PartsLines, TheServiceCallIsStoredWhereTheBookIsSalesSide) {
  struct Case {
    const char* name;
    Doc context;
    const char* unq;
    // Typed as day/month/year and stored as year, month, day: 09/06/2024 becomes 20240609.
    const char* callDate;
    std::string wantNo, wantDate;
  } cases[] = {
      {"invoice", Doc::Sale, kInvoice, "09/06/2024", "CALL-77", "20240609"},
      {"a call of an earlier year", Doc::Sale, kInvoice, "15/03/2019", "CALL-77", "20190315"},
      {"job card", Doc::JobCard, kJobCard, "09/06/2024", "CALL-77", "20240609"},
      {"stock issue: hidden, empty and today", Doc::Issue, kIssue, "", "", todayStored()},
      {"purchase: none", Doc::Purchase, kPurchase, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call number stays CALL-77 in every case, so an empty expected number shows that the save
    // dropped what was typed. The stock issue also replaces the date with today's, while the
    // purchase stores neither.
    LineEntry e = part(kCharger, 1, 100);
    e.callDate = c.callDate;
    const LineSaveResult r = save(doc(c.context), c.unq, e, serviceLineRules());
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    const auto line = lineFields(doc(c.context), r.eunq, {"callno", "calldate", "ttype"});
    EXPECT_EQ(std::string(engine::trim(line[0])), c.wantNo);
    EXPECT_EQ(std::string(engine::trim(line[1])), c.wantDate);
    EXPECT_EQ(std::string(engine::trim(line[2])), "");
  }
}

TEST_F(PartsLines, VatAndCstAreStoredOnPurchaseBillsOnly) {
  struct Case {
    const char* name;
    Doc context;
    const char* unq;
    double plst, pcst;
  } cases[] = {{"purchase bill", Doc::Purchase, kPurchase, 5, 2}, {"opening stock", Doc::Opening, kOpening, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineEntry e = part(kCharger, 1, 100);
    // The same percents are typed on both documents. The purchase bill keeps 5 and 2, the opening
    // stock stores 0 for both, and the `addcess` of 7 is stored as 0 on either.
    e.plst = 5;
    e.pcst = 2;
    e.addcess = 7;
    const LineSaveResult r = save(doc(c.context), c.unq, e, serviceLineRules());
    ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
    EXPECT_DOUBLE_EQ(number((doc(c.context)).invfll.c_str(), {{"eunq", r.eunq}}, "plst"), c.plst);
    EXPECT_DOUBLE_EQ(number((doc(c.context)).invfll.c_str(), {{"eunq", r.eunq}}, "pcst"), c.pcst);
    EXPECT_DOUBLE_EQ(number((doc(c.context)).invfll.c_str(), {{"eunq", r.eunq}}, "addcess"), 0);
  }
}

TEST_F(PartsLines, AutomobileLinesKeepGrossRateDiscountAndAServiceRemark) {
  // The rate of 90 already agrees with the gross rate of 100 less 10 % set below, and three pieces
  // give the stored amount of 270.00. The call number that part fills in must not reach the line
  // under the automobile rules.
  LineEntry e = part(kCharger, 3, 90);
  e.lrate = d("100");
  e.cdrate = d("10");
  const LineSaveResult r = save(sale, kInvoice, e, autoPartsLineRules());
  ASSERT_TRUE(r.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(lineFields(sale, r.eunq, {"lrate", "cdrate", "rate", "amt", "callno"}),
            (std::vector<std::string>{"100.00", "10.00", "90.00000", "270.00", ""}));
  // The remark of a service product is kept in `desa`; none leaves it be.
  LineEntry service = part(kService, 1, 250);
  service.remark = "REPAIR,998729";
  const LineSaveResult s = save(sale, kInvoice, service, autoPartsLineRules());
  ASSERT_TRUE(s.saved) << ::testing::PrintToString(messages());
  EXPECT_EQ(std::string(engine::trim(lineFields(sale, s.eunq, {"desa"})[0])), "REPAIR,998729");
  service.remark.reset();
  ASSERT_TRUE(save(sale, kInvoice, service, autoPartsLineRules(), LineMode::Edit, s.eunq).saved);
  EXPECT_EQ(std::string(engine::trim(lineFields(sale, s.eunq, {"desa"})[0])), "REPAIR,998729");
  // A discount above 100 would make the rate negative: refused at its box.
  ui.calls.clear();
  e.cdrate = d("100.5");
  const LineSaveResult bad = save(sale, kInvoice, e, autoPartsLineRules());
  EXPECT_FALSE(bad.saved);
  EXPECT_EQ(bad.focus, "Disc.");
  EXPECT_EQ(messages(), std::vector<std::string>{kDiscOutOfRange});
  // The discount is put right again, so that the remark, one character over its width of 50, is
  // the only thing left to refuse.
  e.cdrate = d("10");
  e.remark = std::string(51, 'r');
  EXPECT_FALSE(save(sale, kInvoice, e, autoPartsLineRules()).saved);
  // Only the last message is compared, because the one about the discount is still in the list.
  EXPECT_EQ(messages().back(), kRemarkTooLong);
}

// Products without an item number come first, ordered by name, which is why 000002 stands before
// 000001; the numbered ones follow.
TEST_F(PartsLines, TheServiceListsLeaveOutSerialProductsAndRunByItemNumber) {
  const std::vector<PartsItem> items = serviceItems(session);
  std::vector<std::string> order;
  for (const PartsItem& i : items) order.push_back(i.icode + " " + i.product + " " + Amount::of(i.stock).text());
  // The document masters' products have no item number: first, by name.
  EXPECT_EQ(order, (std::vector<std::string>{" 000002 0.00", " 000001 0.00", "CH-100 C00001 10.00", "sv-9 V00001 0.00"}));
  // The prefix is matched without regard to case, and the result is a position in the list as
  // sorted above. An empty prefix finds nothing, just like an unknown one, and gives -1.
  EXPECT_EQ(itemByPrefix(items, "ch"), 2);
  EXPECT_EQ(itemByPrefix(items, "SV"), 3);
  EXPECT_EQ(itemByPrefix(items, "x"), -1);
  EXPECT_EQ(itemByPrefix(items, ""), -1);
}

// The charger takes four rows: its standard pack once for each of the three prices, newest first,
// and the bulk pack once without a price. The stock shown is the product's own total of 14, not
// the 10 of the working branch, and is repeated on each row. The products without an item number
// are not listed.
TEST_F(PartsLines, TheAutomobileListHasARowPerPackAndPriceRow) {
  // The charger's stock over every branch, not only the working one's.
  setProduct(kCharger, {{"qty", 14}});
  const std::vector<PartsItem> items = autoItems(session);
  std::vector<std::string> shown;
  // An unpriced row is written as "-", so it cannot be mistaken for a price of 0.00.
  for (const PartsItem& i : items)
    shown.push_back(i.icode + "|" + nameWithHsn(i) + "|" + i.packName + "|" + Amount::of(i.stock).text() + "|" +
                    (i.priced ? Amount::of(i.netprice).text() : std::string("-")));
  EXPECT_EQ(shown, (std::vector<std::string>{"CH-100|CHARGER X,8504|STANDARD|14.00|100.00",
                                             "CH-100|CHARGER X,8504|STANDARD|14.00|90.00",
                                             "CH-100|CHARGER X,8504|STANDARD|14.00|80.00",
                                             "CH-100|CHARGER X,8504|BULK|14.00|-",
                                             "sv-9|REPAIR,998729|STANDARD|0.00|-"}));
}

// The levels are not a scale: 1, 4 and 6 open the price master from a line screen, while 3 and 5,
// which lie between them, do not.
TEST_F(PartsLines, ThePriceMasterRightFromALineScreenIsEditOrAll) {
  struct Case {
    int level;
    bool allowed;
  } cases[] = {{3, false}, {5, false}, {6, true}, {4, true}, {1, true}};
  data::CompanyGlobals& g = data::companyGlobals(session);
  // The user is switched away from ADMIN, so the answer depends on the single rights row that each
  // case adds.
  g.usercd = "CLERK";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    engine::Table& udata = inv::testing::tableOf(session, "udata");
    // Removes the row of the case before, so that two levels for the same user never stand side by
    // side.
    for (std::uint32_t r : rows::findAll(udata, {{"ucode", "CLERK"}})) {
      udata.go(r);
      udata.deleteRecord();
    }
    udata.flush();
    add("udata", {{"ucode", "CLERK"}, {"fcd", "pricemas"}, {"lv", c.level}});
    ui.calls.clear();
    EXPECT_EQ(data::getrights(session, g.usercd, "pricemas", kPriceMasterRight), c.allowed);
    // The rights check itself tells the user about a refusal, with one message, and stays silent
    // when access is granted.
    EXPECT_EQ(messages().size(), c.allowed ? 0u : 1u);
  }
}

}  // namespace
}  // namespace orv::programs::lines
