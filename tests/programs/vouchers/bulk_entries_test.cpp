// Bulk recurring entries: the dates and amounts of a series (fixed seed),
// the refusals before anything is written, and the vouchers as a hand
// voucher of the book would stand.
#include "programs/vouchers/bulk_entries.h"

#include <set>

#include "../posting/posting_fixture.h"
#include "programs/posting/cash_book.h"
#include "lib/date.h"
#include "support/figures.h"

namespace orv::programs::vouchers {
namespace {

using posting::testing::PostingCompany;
namespace pt = posting::testing;

// A series on book C01 for one party. In kind, P is a payment and R a receipt; in type, D is
// day-wise and M monthly. The amount type is left at its default, which gives the same amount for
// each voucher, and tests of varying amounts set it to V.
BulkEntryInput series(char kind, char type, const std::string& from, const std::string& to,
                      const std::string& low = "", const std::string& high = "", std::int64_t rupees = 500) {
  BulkEntryInput in;
  in.account = pt::kShyam;
  in.from = from;
  in.to = to;
  in.postingType = type;
  in.firstMonthFrom = low;
  in.firstMonthTo = high;
  in.amount = Amount::rupees(rupees);
  in.kind = kind;
  in.book = "C01";
  in.narration1 = "SHOP RENT";
  in.narration2 = "MONTHLY";
  in.branch = "000000";
  return in;
}

std::vector<std::string> datesOf(const std::vector<BulkVoucher>& vs) {
  std::vector<std::string> out;
  for (const BulkVoucher& v : vs) out.push_back(v.date);
  return out;
}

TEST(BulkSeries, DayWiseFixedPaymentsFallOnEveryDateOfTheRange) {
  BulkDraws draws(7);
  const auto vs = bulkSeries(series('P', 'D', "20240401", "20240403"), draws);
  EXPECT_EQ(datesOf(vs), (std::vector<std::string>{"20240401", "20240402", "20240403"}));
  // The input amount is positive; a payment's voucher holds it negative, as the cash book stores
  // it.
  for (const BulkVoucher& v : vs) EXPECT_FIGURE(v.amount, -500);
}

TEST(BulkSeries, VariablePaymentsAreWholeRupeesWithinTenPercent) {
  BulkDraws draws(11);
  auto in = series('P', 'D', "20240401", "20240630", "", "", 1000);
  in.amountType = 'V';
  const auto vs = bulkSeries(in, draws);
  // Both ends of the range count: 30 days of April, 31 of May and 30 of June make 91.
  ASSERT_EQ(vs.size(), 91u);
  std::set<std::int64_t> seen;
  for (const BulkVoucher& v : vs) {
    // The sign is turned so that the limits can be read as positive paise. Ten percent either side
    // of 1000 rupees is 900 to 1100 rupees, or 90000 to 110000 paise, and a whole rupee is a
    // multiple of 100.
    const std::int64_t p = -v.amount.paise();
    EXPECT_EQ(p % 100, 0) << v.amount;
    EXPECT_GE(p, 90000);
    EXPECT_LE(p, 110000);
    seen.insert(p);
  }
  EXPECT_GT(seen.size(), 10u) << "the amounts are drawn afresh for every voucher";
}

TEST(BulkSeries, MonthlyPaymentsTakeTheirDayFromTheFirstMonth) {
  struct Case {
    const char* what;
    std::string low, high;
    std::vector<std::string> days;  // expected days of month, or empty for a range check
    int min = 0, max = 0;
  };
  // The first-month dates give only a day of the month, which the other months then use. A range
  // of 5 to 6 April gives the 6th, so two neighbouring dates are not drawn between. A wider band
  // is drawn from, and the case then checks limits instead of one fixed day.
  const std::vector<Case> cases = {
      {"one day apart: the later day", "20240405", "20240406", {"06"}, 0, 0},
      {"same day", "20240410", "20240410", {"10"}, 0, 0},
      {"both empty: the From date's day", "", "", {"01"}, 0, 0},
      {"a band: drawn between the two days", "20240405", "20240425", {}, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BulkDraws draws(3);
    const auto vs = bulkSeries(series('P', 'M', "20240401", "20250331", c.low, c.high), draws);
    ASSERT_EQ(vs.size(), 12u);
    std::set<int> days;
    for (std::size_t i = 0; i < vs.size(); ++i) {
      const Date d = Date::fromStored(vs[i].date);
      // The series starts in April, so index 0 gives (0 + 3) % 12 + 1 = 4, and index 9 wraps to 1
      // for January.
      EXPECT_EQ(d.month(), static_cast<int>((i + 3) % 12) + 1) << vs[i].date;
      if (!c.days.empty()) {
        // Dates are stored as YYYYMMDD, so the text from position 6 is the day.
        EXPECT_EQ(vs[i].date.substr(6), c.days.front());
      } else {
        EXPECT_GE(d.day(), c.min);
        EXPECT_LE(d.day(), c.max);
      }
      days.insert(d.day());
    }
    // More than two different days in twelve months shows that the day is drawn again for each
    // month and not once for the series.
    if (c.days.empty()) { EXPECT_GT(days.size(), 2u); }
  }
}

TEST(BulkSeries, AMonthlyDayPastTheMonthsEndFallsOnItsLastDay) {
  BulkDraws draws(1);
  const auto ws = bulkSeries(series('P', 'M', "20240101", "20240430", "20240130", "20240131"), draws);
  // The day wanted is the 31st. February 2024 shortens it to the 29th, but March goes back to the
  // 31st, so the shortened day must not be carried into the following months.
  EXPECT_EQ(datesOf(ws), (std::vector<std::string>{"20240131", "20240229", "20240331", "20240430"}));
}

TEST(BulkSeries, AFirstMonthRangeEndingBeforeItStartsMakesNoVoucher) {
  BulkDraws draws(1);
  // The reversed range gives an empty series and raises no error here; the entry test further down
  // shows how the caller turns that into a refusal.
  EXPECT_TRUE(bulkSeries(series('P', 'M', "20240401", "20250331", "20240420", "20240410"), draws).empty());
}

TEST(BulkSeries, ReceiptsFallMonthlyOnTheStartDayWhateverTheTypes) {
  BulkDraws draws(5);
  // Day-wise type and varying amounts are set on purpose, and a receipt series must ignore both:
  // one voucher a month, each of exactly 500.
  auto in = series('R', 'D', "20240401", "20250331", "20240415", "");
  in.amountType = 'V';
  const auto vs = bulkSeries(in, draws);
  ASSERT_EQ(vs.size(), 12u);
  for (const BulkVoucher& v : vs) {
    EXPECT_EQ(v.date.substr(6), "15");
    EXPECT_FIGURE(v.amount, 500);
  }
  // Without a first-month date the From date's day.
  const auto ws = bulkSeries(series('R', 'M', "20240403", "20240703"), draws);
  // The To date is included, so the voucher of 3 July still belongs to the series.
  EXPECT_EQ(datesOf(ws), (std::vector<std::string>{"20240403", "20240503", "20240603", "20240703"}));
  // At least one, on the start date, even when To is earlier.
  EXPECT_EQ(datesOf(bulkSeries(series('R', 'M', "20240410", "20240405"), draws)),
            (std::vector<std::string>{"20240410"}));
}

// Runs the whole entry against the company's tables. The two counters let a test show that a
// refused series left both the cash book and the ledger as they were.
class BulkEntries : public PostingCompany {
 public:
  int cashRows() {
    int n = 0;
    engine::Table& t = table("tcbl");
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  int ledgerRows() {
    int n = 0;
    engine::Table& t = table("lgr");
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
};

TEST_F(BulkEntries, APaymentSeriesIsWrittenAsHandVouchersWithConsecutiveKeys) {
  // A voucher already in the book takes the first key, so the series has to continue from it and
  // cannot start at 000001 again.
  posting::appendVoucher(session, {{"C01", pt::kShyam, "20240402", Amount::rupees(10)}});  // key 000001
  BulkDraws draws(9);
  const BulkEntryResult r = smexprep(session, series('P', 'D', "20240401", "20240403"), draws, "blkentry");
  ASSERT_EQ(r.refusal, "");
  EXPECT_EQ(r.written, 3);
  engine::Table& tcbl = table("tcbl");
  std::vector<std::string> keys;
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    const engine::Record row = tcbl.record();
    // The earlier hand voucher has another amount and no narration from the series, so it would
    // fail the checks below.
    if (row.trimmed("unq") == "000001") continue;
    keys.push_back(row.trimmed("unq"));
    EXPECT_EQ(row.trimmed("cd"), "D");
    EXPECT_FIGURE(Amount::ofStored(row.text("amt")), -500);
    EXPECT_EQ(row.trimmed("desa"), "SHOP RENT");
    EXPECT_EQ(row.trimmed("desb"), "MONTHLY");
    // An empty pstunq marks the row as a hand voucher. The book browser refuses to edit rows that
    // have one filled, so a value here would lock the user out of these entries.
    EXPECT_EQ(row.trimmed("pstunq"), "");
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"000002", "000003", "000004"}));
  // Each voucher's party row in the ledger, under the book's key; none for
  // the book's own account.
  engine::Table& lgr = table("lgr");
  int party = 0;
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const engine::Record row = lgr.record();
    // Ledger keys are the book code followed by the voucher key, such as C01000002, so this prefix
    // picks out the vouchers of book C01.
    if (row.trimmed("unq").starts_with("C01000")) {
      EXPECT_EQ(row.trimmed("f_mas"), pt::kShyam);
      EXPECT_FIGURE(Amount::ofStored(row.text("amt")), -500);
      ++party;
    }
  }
  // One ledger row for each of the three payments. The count would be higher if the cash account
  // also got a row, or if the voucher appended first had left one with this prefix.
  EXPECT_EQ(party, 3);
}

TEST_F(BulkEntries, BadInputAndBadDatesWriteNothing) {
  // Each case alters a good day-wise payment series by one fault. The expected focus names the
  // field to return to; it is empty when the fault lies in the resulting dates and not in a single
  // field.
  struct Case {
    const char* what;
    std::function<void(BulkEntryInput&)> change;
    std::string lockDate;
    std::string refusal;
    std::string focus;
  };
  // Some faults show only once the series is worked out. From on 20 April passes a lock date of 10
  // April, but the first-month range gives the 6th, and 6 April is locked. Day-wise from 30 March
  // 2025, the first two dates are good and 1 April is not; the good ones must not be written
  // either.
  const std::vector<Case> cases = {
      {"zero amount", [](BulkEntryInput& in) { in.amount = Amount(); }, "", "Zero amount not acceptable", "amount"},
      {"no account", [](BulkEntryInput& in) { in.account = ""; }, "", "Error in A/c Name, Please check", "account"},
      {"no book", [](BulkEntryInput& in) { in.book = ""; }, "", "Error in A/c Book, Please check", "book"},
      {"From on the lock date", [](BulkEntryInput&) {}, "20240401", "Invalid Date Invoked !!     ", "from"},
      {"a monthly payment in the locked period",
       [](BulkEntryInput& in) {
         in.from = "20240420";
         in.postingType = 'M';
         in.firstMonthFrom = "20240405";
         in.firstMonthTo = "20240406";
       },
       "20240410", "The voucher of 06/04/2024 falls on or before the accounts lock date: nothing was posted", ""},
      {"a receipt series running past the year",
       [](BulkEntryInput& in) {
         in.kind = 'R';
         in.from = "20250315";
         in.to = "20250515";
       },
       "", "The voucher of 15/04/2025 falls outside the financial year: nothing was posted", ""},
      {"a day-wise series past the year's end",
       [](BulkEntryInput& in) {
         in.from = "20250330";
         in.to = "20250402";
       },
       "", "The voucher of 01/04/2025 falls outside the financial year: nothing was posted", ""},
      {"first-month range ending before it starts",
       [](BulkEntryInput& in) {
         in.postingType = 'M';
         in.firstMonthFrom = "20240420";
         in.firstMonthTo = "20240410";
       },
       "", "No voucher falls in these dates: nothing was posted", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in each round, also when empty, so that the lock date of one case does not carry over
    // into the next.
    globals().ACCTLOCKDT = c.lockDate;
    BulkEntryInput in = series('P', 'D', "20240401", "20240405");
    c.change(in);
    BulkDraws draws(2);
    // Counts are compared with those before the call, so the check holds whatever rows the fixture
    // itself sets up.
    const int before = cashRows(), ledgerBefore = ledgerRows();
    const BulkEntryResult r = smexprep(session, in, draws, "blkentry");
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(cashRows(), before);
    EXPECT_EQ(ledgerRows(), ledgerBefore);
  }
}

TEST_F(BulkEntries, ABillWiseAccountsSeriesIsPostedOnAccount) {
  // 5 April to 5 July with both ends included gives four monthly receipts.
  BulkEntryInput in = series('R', 'M', "20240405", "20240705");
  in.account = pt::kRam;  // bill-wise: a hand voucher would ask for its adjustment
  BulkDraws draws(4);
  const BulkEntryResult r = smexprep(session, in, draws, "blkentry");
  EXPECT_EQ(r.refusal, "");
  EXPECT_EQ(r.written, 4);
  engine::Table& olgr = table("olgr");
  int settlements = 0;
  for (olgr.goTop(); !olgr.eof(); olgr.skip()) ++settlements;
  // Nothing was written to olgr, so the receipts stand on account without being set against bills,
  // and the series runs through without stopping for an adjustment.
  EXPECT_EQ(settlements, 0);
}

}  // namespace
}  // namespace orv::programs::vouchers
