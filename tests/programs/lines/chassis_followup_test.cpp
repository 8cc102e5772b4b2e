// The chassis follow-up of a vehicle sales book: the rows it lists (every
// branch, the period, a bill with two chassis, the financier filled from
// the party), its filters, totals and headings, what a cell takes, and the
// update, which writes only what was changed, leaves what another seat
// changed since the load, keeps bills before the lock date and posts the
// bill again when a posted figure changed.
#include "programs/lines/chassis_followup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "programs/inv/document_context.h"
#include "support/processes.h"
#include "support/temp_dir.h"
#include "support/test_company.h"
#include "data/installation.h"
#include "programs/accounts/demo_documents.h"
#include "programs/lines/vehicle_demo.h"
#include "programs/lines/chassis_followup_demo.h"
#include "programs/posting/farepl.h"
#include "../accounts/golden.h"
#include "../inv/side_cells.h"

namespace orv::programs::lines {
namespace {

using inv::testing::addRow;
using inv::testing::tableOf;

// The one book under test. Rows of book S01 are also stored, to show that they are left out.
constexpr const char* kBook = "S07";

// Book S07 of vehicles. Bill 1 (branch 1, June): two chassis CH-1 and CH-2
// on one line, the party's financier not yet on the bill, finance 50,000,
// RTO 4,000 unpaid, insurance 3,000 with a cover note, CH-1 registered.
// Bill 2 (branch 2, July): CH-3, financier BAJAJ, no RTO, insurance 2,000
// paid on 20/07/2024. Bill 3 (August): no lines. Bill 4 of another book.
class ChassisFollowUp : public ::testing::Test {
 protected:
  // Builds the chain the loader follows: a twslh bill by unq, its twsll lines by eunq, a twsld row
  // for each chassis, and through f_mbatch the vehicle in BATCH. In BATCH the engine number is
  // stored in rsn, the registration number in pan and its date in dob.
  void SetUp() override {
    data::CompanyGlobals& g = inv::testing::openDocumentCompany(session, company);
    g.usercd = "ADMIN";
    inv::testing::addDocumentMasters(session);
    // ADMIN's right on the sales document. CLERK has no such row, and the test of a user without
    // the edit right depends on that.
    addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", "salinv"}, {"lv", 1}});
    addRow(session, "bk", {{"code", kBook}, {"name", "VEHICLE SALES"}, {"bktype", 4}});
    // This party carries a financier while its bills have none, which is what loading fills in.
    // The second party has none, but its bill names its own.
    addRow(session, "mas", {{"code", "P00001"}, {"name", "RAM MOTORS"}, {"city", "JAIPUR"}, {"f_mhyp", "000001"}});
    addRow(session, "mas", {{"code", "P00002"}, {"name", "SITA DEVI"}, {"city", "AJMER"}});
    addRow(session, "hyp", {{"code", "000001"}, {"name", "HDFC BANK"}});
    addRow(session, "hyp", {{"code", "000002"}, {"name", "BAJAJ FINANCE"}});
    addRow(session, "BATCH", {{"code", "000000001"}, {"batch", "CH-1"}, {"rsn", "EN-1"}, {"pan", "RJ14 AB 1234"},
                              {"dob", "20240620"}});
    addRow(session, "BATCH", {{"code", "000000002"}, {"batch", "CH-2"}, {"rsn", "EN-2"}});
    addRow(session, "BATCH", {{"code", "000000003"}, {"batch", "CH-3"}, {"rsn", "EN-3"}});
    addRow(session, "BATCH", {{"code", "000000004"}, {"batch", "CH-4"}, {"rsn", "EN-4"}});
    addRow(session, "twslh", {{"unq", "000001"}, {"f_mbook", kBook}, {"date", "20240610"}, {"bn", "1"},
                              {"f_mbrnch", "000001"}, {"f_mas", "P00001"}, {"psno", "C-7"}, {"netamt", 120000},
                              {"hypamt", 50000}, {"rtoamt", 4000}, {"insuramt", 3000}, {"covernote", "CN-1"}});
    addRow(session, "twslh", {{"unq", "000002"}, {"f_mbook", kBook}, {"date", "20240715"}, {"bn", "2"},
                              {"f_mbrnch", "000002"}, {"f_mas", "P00002"}, {"f_mhyp", "000002"},
                              {"netamt", 60000}, {"insuramt", 2000}, {"inspaid", "20240720"}});
    addRow(session, "twslh", {{"unq", "000003"}, {"f_mbook", kBook}, {"date", "20240801"}, {"bn", "3"},
                              {"f_mbrnch", "000001"}, {"f_mas", "P00001"}});
    addRow(session, "twslh", {{"unq", "000004"}, {"f_mbook", "S01"}, {"date", "20240612"}, {"bn", "1"},
                              {"f_mbrnch", "000001"}, {"f_mas", "P00001"}});
    addRow(session, "twsll", {{"unq", "000001"}, {"eunq", "000000011"}, {"f_mbook", kBook}});
    addRow(session, "twsll", {{"unq", "000002"}, {"eunq", "000000021"}, {"f_mbook", kBook}});
    addRow(session, "twsll", {{"unq", "000004"}, {"eunq", "000000041"}, {"f_mbook", "S01"}});
    addRow(session, "twsld", {{"unq", "000001"}, {"eunq", "000000011"}, {"erunq", "0000000111"},
                              {"f_mbatch", "000000001"}});
    addRow(session, "twsld", {{"unq", "000001"}, {"eunq", "000000011"}, {"erunq", "0000000112"},
                              {"f_mbatch", "000000002"}});
    addRow(session, "twsld", {{"unq", "000002"}, {"eunq", "000000021"}, {"erunq", "0000000211"},
                              {"f_mbatch", "000000003"}});
    addRow(session, "twsld", {{"unq", "000004"}, {"eunq", "000000041"}, {"erunq", "0000000411"},
                              {"f_mbatch", "000000004"}});
    context = inv::routeDocument(session, inv::DocumentKind::SLI, kBook, "salinv");
  }

  // More than a read: loading also writes the party's financier into stored bills that lack one.
  // The dates matter when `complete` is false.
  std::vector<ChassisRow> load(bool complete = true, const char* from = "", const char* to = "") {
    return loadChassisRows(session, context, {kBook, complete, from, to});
  }
  // Reads the stored bill, not the loaded rows, so it shows what an update really wrote. A missing
  // bill fails the test but does not stop it.
  std::string billField(const char* unq, const char* field) {
    engine::Table& h = tableOf(session, "twslh");
    EXPECT_TRUE(rows::find(h, {{"unq", unq}}, "unq")) << unq;
    return h.trimmed(field);
  }
  Amount billAmount(const char* unq, const char* field) {
    engine::Table& h = tableOf(session, "twslh");
    EXPECT_TRUE(rows::find(h, {{"unq", unq}}, "unq")) << unq;
    return Amount::ofStored(h.text(field));
  }
  // The field is the stored name: "pan" for what a row calls regno, "dob" for regdate.
  std::string vehicleField(const char* code, const char* field) {
    engine::Table& b = tableOf(session, "BATCH");
    EXPECT_TRUE(rows::find(b, {{"code", code}}, "code")) << code;
    return b.trimmed(field);
  }
  // Another seat's write to a stored row, after this seat's load.
  void otherSeatWrites(const char* alias, const char* keyField, const char* key, const char* field,
                       const engine::Value& value) {
    // Goes straight to the table, past updateChassisRows and its checks, so the stored value
    // differs from what was loaded without the update having had a part in it.
    engine::Table& t = tableOf(session, alias);
    ASSERT_TRUE(rows::find(t, {{keyField, key}}, keyField));
    t.replace(field, value);
    t.flush();
  }

  // The order of these members counts: the session is built on `ui`, so `ui` must come before it,
  // and the company comes first so that it is destroyed last.
  orv::testing::TestCompany company{"orv_chassis_followup"};
  ScriptedUi ui;
  Session session{ui};
  inv::DocumentContext context;
};

// Names the kept rows in list order, so one comparison checks both the choice and the sequence.
// The default filter is expected to keep them all.
std::vector<std::string> chassisOf(const std::vector<ChassisRow>& rows, const ChassisFilter& filter = {}) {
  std::vector<std::string> out;
  for (const ChassisRow& r : rows)
    if (keeps(filter, r)) out.push_back(r.chessis);
  return out;
}

// Bill 1 gives two rows from one line, bill 2 one row, bill 3 none as it has no chassis, and bill
// 4 is in another book. Figures of the bill are repeated on each of its rows, which is why edits,
// totals and updates have to know that rows with the same unq are one bill.
TEST_F(ChassisFollowUp, EveryBranchIsListedAChassisARowAndABillWithoutChassisNotAtAll) {
  session.globals().branchcode = "000002";  // the login's branch does not matter
  const std::vector<ChassisRow> rows = load();
  ASSERT_EQ(chassisOf(rows), (std::vector<std::string>{"CH-1", "CH-2", "CH-3"}));
  // Both rows of bill 1 carry the bill's figures; each chassis its own record.
  for (const ChassisRow& r : {rows[0], rows[1]}) {
    EXPECT_EQ(r.bn, "1");
    EXPECT_EQ(r.bndt, "10/06/2024");
    EXPECT_EQ(r.challan, "C-7");
    EXPECT_EQ(r.masname, "RAM MOTORS");
    EXPECT_EQ(r.mascity, "JAIPUR");
    EXPECT_EQ(r.rtoamt, Amount::rupees(4000));
    EXPECT_EQ(r.netamt, Amount::rupees(120000));
  }
  EXPECT_EQ(rows[0].regno, "RJ14 AB 1234");
  EXPECT_EQ(rows[0].regdate, "20240620");
  EXPECT_EQ(rows[1].regno, "");
  EXPECT_EQ(rows[1].engineno, "EN-2");
  EXPECT_EQ(rows[2].masname, "SITA DEVI");
  EXPECT_EQ(rows[2].hypname, "BAJAJ FINANCE");
}

// The fill works on the bills, not on the rows listed: bill 3 never appears in the list and is
// filled all the same. It shows in the rows of the same load too. A financier already on the bill
// is not replaced by the party's.
TEST_F(ChassisFollowUp, OpeningFillsAnEmptyFinancierFromThePartyEvenOnABillWithoutChassis) {
  const std::vector<ChassisRow> rows = load();
  EXPECT_EQ(rows[0].f_mhyp, "000001");
  EXPECT_EQ(rows[0].hypname, "HDFC BANK");
  EXPECT_EQ(billField("000001", "f_mhyp"), "000001");
  EXPECT_EQ(billField("000003", "f_mhyp"), "000001") << "bill 3 has no chassis rows";
  EXPECT_EQ(billField("000002", "f_mhyp"), "000002") << "a bill's own financier stays";
  EXPECT_EQ(billField("000004", "f_mhyp"), "") << "another book's bill is not touched";
}

// A period of one day, 10 June to 10 June, still gives bill 1, so both limits belong to it. A
// period without bills gives an empty list that the totals and the update must both take: zero
// sums, zero counts and `written` false.
TEST_F(ChassisFollowUp, ThePeriodKeepsTheBillsDatedInItAndAnEmptyOneGivesNothingToWrite) {
  EXPECT_EQ(chassisOf(load(false, "20240701", "20240731")), (std::vector<std::string>{"CH-3"}));
  EXPECT_EQ(chassisOf(load(false, "20240610", "20240610")), (std::vector<std::string>{"CH-1", "CH-2"}))
      << "both ends inclusive";
  const std::vector<ChassisRow> none = load(false, "20250101", "20250131");
  EXPECT_TRUE(none.empty());
  const ChassisTotals t = chassisTotals(none, {});
  EXPECT_TRUE(t.hypamt.isZero() && t.rtoamt.isZero() && t.insuramt.isZero());
  EXPECT_EQ(t.rtoamtRows + t.insuramtRows + t.hypamtRows, 0);
  const ChassisUpdate u = updateChassisRows(session, context, none, none);
  EXPECT_FALSE(u.written);
  EXPECT_EQ(u.billsWritten + u.vehiclesWritten, 0);
}

// The option number has a meaning only together with the page: 2 is "no finance amount" for the
// financier, "registration received" for RTO and "cover note received" for insurance.
struct FilterCase {
  const char* name;
  ChassisLayout page;
  int option;
  const char* financier;
  std::vector<std::string> kept;
};

// Most options look at the bill, so CH-1 and CH-2 pass or fail together. The registration options
// look at the vehicle and split them: CH-1 has a number, CH-2 none. RTO "all" means a charge is
// present, so CH-3 falls under "not entered". Insurance counts as paid by its date, which bill 2
// alone has.
TEST_F(ChassisFollowUp, EachFilterOptionKeepsItsRows) {
  const FilterCase cases[] = {
      {"financier, all", ChassisLayout::Financier, 3, "000001", {"CH-1", "CH-2"}},
      {"financier, payment received", ChassisLayout::Financier, 0, "000001", {}},
      {"financier, payment not received", ChassisLayout::Financier, 1, "000001", {"CH-1", "CH-2"}},
      {"financier without a hyp. amount", ChassisLayout::Financier, 2, "000002", {"CH-3"}},
      {"RTO all keeps only the charged", ChassisLayout::Rto, 5, "", {"CH-1", "CH-2"}},
      {"RTO not entered keeps the others", ChassisLayout::Rto, 4, "", {"CH-3"}},
      {"RTO paid", ChassisLayout::Rto, 0, "", {}},
      {"RTO not paid", ChassisLayout::Rto, 1, "", {"CH-1", "CH-2"}},
      {"registration received, by chassis", ChassisLayout::Rto, 2, "", {"CH-1"}},
      {"registration pending, by chassis", ChassisLayout::Rto, 3, "", {"CH-2"}},
      {"insurance all", ChassisLayout::Insurance, 5, "", {"CH-1", "CH-2", "CH-3"}},
      {"insurance paid by its date", ChassisLayout::Insurance, 0, "", {"CH-3"}},
      {"insurance not paid", ChassisLayout::Insurance, 1, "", {"CH-1", "CH-2"}},
      {"cover note received", ChassisLayout::Insurance, 2, "", {"CH-1", "CH-2"}},
      {"cover note pending", ChassisLayout::Insurance, 3, "", {"CH-3"}},
      {"insurance not entered", ChassisLayout::Insurance, 4, "", {}},
  };
  const std::vector<ChassisRow> rows = load();
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chassisOf(rows, {c.page, c.option, c.financier}), c.kept);
  }
}

// Sums run over rows, not bills: finance is 50,000 + 50,000 and RTO 4,000 + 4,000. With the second
// row's insurance emptied, insurance is 3,000 + 0 + 2,000 = 5,000 over two rows. Two rows have a
// paid date, CH-2 and CH-3, but only 2,000 stands against them.
TEST_F(ChassisFollowUp, TotalsCountABillOnceAChassisAndInsuranceIsPaidByItsDate) {
  std::vector<ChassisRow> rows = load();
  // A date paid without an amount still counts as paid.
  rows[1].inspaid = "20240630";
  rows[1].insuramt = Amount();
  const ChassisTotals t = chassisTotals(rows, {});
  EXPECT_EQ(t.hypamt, Amount::rupees(100000)) << "bill 1's finance twice, once a chassis";
  EXPECT_EQ(t.hypamtRows, 2);
  EXPECT_EQ(t.rtoamt, Amount::rupees(8000));
  EXPECT_EQ(t.rtoamtRows, 2);
  EXPECT_EQ(t.insuramt, Amount::rupees(5000));
  EXPECT_EQ(t.insuramtRows, 2);
  EXPECT_EQ(t.inspaidRows, 2);
  EXPECT_EQ(t.inspaidAmt, Amount::rupees(2000));
  // "Not entered" keeps CH-3 alone, so the insurance total falls from 5,000 to its 2,000.
  const ChassisTotals rto = chassisTotals(rows, {ChassisLayout::Rto, 4, ""});
  EXPECT_TRUE(rto.rtoamt.isZero()) << "over the kept rows only";
  EXPECT_EQ(rto.insuramt, Amount::rupees(2000));
}

struct HeadingCase {
  const char* name;
  ChassisFilter filter;
  bool complete;
  const char* expected;
};
// gtest finds this overload by argument type and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }
class ChassisHeadings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(ChassisHeadings, TakeTheLayoutTheOptionAndTheTickBox) {
  // The financier's name and the dates are passed in every case, so the expected text also proves
  // that they are left out where they don't belong: no name outside the financier layout, no dates
  // for a complete book.
  const HeadingCase& c = GetParam();
  EXPECT_EQ(chassisHeading(c.filter, "HDFC BANK", c.complete, "20240401", "20240930"), c.expected);
}

// The case names become part of the test names, which gtest allows only letters, digits and
// underscores, hence no spaces. The double spaces in the expected headings are part of the text
// and are compared exactly.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ChassisHeadings,
    ::testing::Values(
        HeadingCase{"DefaultCompleteBook", {}, true, "All Invoices List  Complete Book"},
        HeadingCase{"DefaultPeriod", {}, false, "All Invoices List  From 01/04/2024 To 30/09/2024"},
        HeadingCase{"FinancierDue",
                    {ChassisLayout::Financier, 1, "000001"},
                    true,
                    "Invoices List For HDFC BANK,  Chq. Amount Due  Complete Book"},
        HeadingCase{"RtoNotReceived",
                    {ChassisLayout::Rto, 4, ""},
                    false,
                    "Invoices List By  RTO AMOUNT NOT RECEIVED FROM CUSTOMER  From 01/04/2024 To 30/09/2024"},
        HeadingCase{"InsuranceAll", {ChassisLayout::Insurance, 5, ""}, true,
                    "Invoices List By  All INSURANCE Amount  Complete Book"}),
    [](const ::testing::TestParamInfo<HeadingCase>& i) { return std::string(i.param.name); });

// A layout changes the order of the columns and nothing else. Sorting both lists before comparing
// shows a column that is missing, extra or doubled. Each layout's editable columns must lie within
// its first eleven.
TEST(ChassisLayouts, EveryLayoutShowsTheTwentyOneColumnsItsOwnFirst) {
  const std::vector<std::string> all = layoutColumns(ChassisLayout::Default);
  ASSERT_EQ(all.size(), 21u);
  for (ChassisLayout l : {ChassisLayout::Financier, ChassisLayout::Rto, ChassisLayout::Insurance}) {
    std::vector<std::string> cols = layoutColumns(l);
    std::vector<std::string> sorted = cols, expected = all;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << "the same visible columns, each once";
    for (const std::string& e : editableColumns(l))
      EXPECT_NE(std::find(cols.begin(), cols.begin() + 11, e), cols.begin() + 11) << e << " among the first";
  }
  const std::vector<std::string> rto = layoutColumns(ChassisLayout::Rto);
  EXPECT_EQ(std::vector<std::string>(rto.begin(), rto.begin() + 5),
            (std::vector<std::string>{"bn", "bndt", "challan", "masname", "rtoamt"}));
  // Index 11 is the twelfth column, the first after the layout's own group.
  EXPECT_EQ(rto[11], "hypname") << "the rest in the default order";
  // A column with an empty heading counts as hidden, so each of the visible ones must have one.
  for (const std::string& c : all) EXPECT_NE(*chassisField(c).heading, '\0') << c << " is visible";
}

// `shown` is compared for accepted input alone; for a refused one the test expects the field's
// earlier text, and the empty string in the table is not looked at.
struct TypedCase {
  const char* name;
  const char* field;
  const char* typed;
  bool accepted;
  const char* shown;  // what the row then shows (when accepted)
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
class ChassisCells : public ::testing::TestWithParam<TypedCase> {};

// The row starts with old values so that a refusal can be told from a clearing: refused input must
// leave the 7 or "OLD" in place, while an accepted blank must empty it.
TEST_P(ChassisCells, HoldEachTypedValueToItsField) {
  const TypedCase& c = GetParam();
  ChassisRow row;
  row.hypamt = Amount::rupees(7);
  row.hypdate = "20240101";
  row.hypchq = "OLD";
  row.regno = "OLD";
  row.covernote = "OLD";
  const ChassisRow before = row;
  EXPECT_EQ(setTyped(row, c.field, c.typed), c.accepted) << c.name;
  if (c.accepted)
    EXPECT_EQ(shownValue(row, c.field), c.shown) << c.name;
  else
    EXPECT_EQ(shownValue(row, c.field), shownValue(before, c.field)) << c.name << ": refused leaves it";
}

// The limits are tried on both sides where it matters: 999999999.99 fits and 1000000000 does not,
// twelve characters of cheque number fit and thirteen do not. The cover note has 31 characters and
// the registration 21, one too many each. Dates are read day first, so 5/6/24 is 5 June 2024. A
// blank amount becomes zero, which is shown as empty.
INSTANTIATE_TEST_SUITE_P(
    Fields, ChassisCells,
    ::testing::Values(TypedCase{"AmountAtTheEdgeOfN12", "hypamt", "999999999.99", true, "999999999.99"},
                      TypedCase{"AmountBeyondN12", "hypamt", "1000000000", false, ""},
                      TypedCase{"AmountWithAThirdDecimal", "hypamt", "10.555", false, ""},
                      TypedCase{"AmountNotANumber", "rtoamt", "12a", false, ""},
                      TypedCase{"AmountBlankIsZero", "hypamt", " ", true, ""},
                      TypedCase{"DateThatIsNoDay", "hypdate", "31/02/2024", false, ""},
                      TypedCase{"DateTyped", "hypdate", "5/6/24", true, "05/06/2024"},
                      TypedCase{"DateBlankClears", "hypdate", "", true, ""},
                      TypedCase{"ChequeOfTwelve", "hypchq", "123456789012", true, "123456789012"},
                      TypedCase{"ChequeOverTwelve", "hypchq", "1234567890123", false, ""},
                      TypedCase{"CoverNoteOverThirty", "covernote", "0123456789012345678901234567890", false, ""},
                      TypedCase{"RegistrationOverTwenty", "regno", "RJ14 AB 1234 5678 901", false, ""},
                      TypedCase{"HiddenField", "unq", "000009", false, ""}),
    [](const ::testing::TestParamInfo<TypedCase>& i) { return std::string(i.param.name); });

// A bill's field is copied to all rows of that bill, so its two rows can't disagree when the
// update compares them. A vehicle's field stays on its own row. A column that is not editable, or
// a row index past the end, gives false.
TEST_F(ChassisFollowUp, ABillEditReachesItsSiblingRowAndARegistrationStaysWithItsChassis) {
  std::vector<ChassisRow> rows = load();
  ASSERT_TRUE(applyEdit(rows, 1, "rtoamt", "4500"));
  EXPECT_EQ(rows[0].rtoamt, Amount::rupees(4500)) << "typed on CH-2, shown on CH-1 too";
  EXPECT_EQ(rows[2].rtoamt, Amount()) << "another bill";
  ASSERT_TRUE(applyEdit(rows, 1, "regno", "RJ14 CD 9"));
  EXPECT_EQ(rows[0].regno, "RJ14 AB 1234");
  EXPECT_EQ(rows[1].regno, "RJ14 CD 9");
  EXPECT_FALSE(applyEdit(rows, 0, "netamt", "1")) << "never editable";
  EXPECT_FALSE(applyEdit(rows, 0, "masname", "X"));
  EXPECT_FALSE(applyEdit(rows, 9, "rtoamt", "1")) << "no such row";
}

// The update compares the rows as loaded with the rows as edited and writes the fields that
// differ, so the caller must keep an untouched copy from the load. The two rows of bill 1 count as
// one bill written. Finance received and cheque number are not posted figures, so the ledger is
// not posted again.
TEST_F(ChassisFollowUp, UpdateWritesOnlyTheChangedFieldsAnEditOnTheFirstRowIncluded) {
  const std::vector<ChassisRow> loaded = load();
  std::vector<ChassisRow> rows = loaded;
  ASSERT_TRUE(applyEdit(rows, 0, "hyprec", "20000"));  // first row of a two-chassis bill
  ASSERT_TRUE(applyEdit(rows, 0, "hypchq", "CHQ-55"));
  ASSERT_TRUE(applyEdit(rows, 1, "regno", "RJ14 CD 9"));
  ASSERT_TRUE(applyEdit(rows, 1, "regdate", "01/07/2024"));
  // Bill 2 is not edited here; another seat changes it after the load.
  otherSeatWrites("twslh", "unq", "000002", "covernote", engine::Value("CN-OTHER"));
  const ChassisUpdate u = updateChassisRows(session, context, loaded, rows);
  ASSERT_TRUE(u.written) << u.refusal;
  EXPECT_EQ(u.billsWritten, 1);
  EXPECT_EQ(u.vehiclesWritten, 1);
  EXPECT_EQ(u.billsPosted, 0) << "no posted figure changed";
  EXPECT_TRUE(u.keptByOtherSeat.empty());
  EXPECT_EQ(billAmount("000001", "hyprec"), Amount::rupees(20000));
  EXPECT_EQ(billField("000001", "hypchq"), "CHQ-55");
  EXPECT_EQ(billAmount("000001", "rtoamt"), Amount::rupees(4000));
  // Writing the whole row back would have put the old empty cover note over the other seat's
  // value.
  EXPECT_EQ(billField("000002", "covernote"), "CN-OTHER") << "an unchanged bill is not written back";
  EXPECT_EQ(vehicleField("000000002", "pan"), "RJ14 CD 9");
  EXPECT_EQ(vehicleField("000000002", "dob"), "20240701");
  EXPECT_EQ(vehicleField("000000001", "pan"), "RJ14 AB 1234");
}

// Three values decide each field: loaded, edited and stored now. If the stored one no longer
// equals the loaded one, the other seat's value stays. A conflict on a vehicle is reported under
// the number of its bill, so CH-3 brings in bill 2.
TEST_F(ChassisFollowUp, AFieldAnotherSeatChangedSinceTheLoadIsLeftAndItsBillNamed) {
  const std::vector<ChassisRow> loaded = load();
  std::vector<ChassisRow> rows = loaded;
  ASSERT_TRUE(applyEdit(rows, 0, "inspaid", "01/07/2024"));
  ASSERT_TRUE(applyEdit(rows, 0, "covernote", "CN-2"));
  ASSERT_TRUE(applyEdit(rows, 2, "regno", "RJ01 X 1"));
  otherSeatWrites("twslh", "unq", "000001", "covernote", engine::Value("CN-SEAT2"));
  otherSeatWrites("BATCH", "code", "000000003", "pan", engine::Value("RJ01 SEAT2"));
  const ChassisUpdate u = updateChassisRows(session, context, loaded, rows);
  ASSERT_TRUE(u.written) << u.refusal;
  EXPECT_EQ(billField("000001", "covernote"), "CN-SEAT2") << "the other seat's value stays";
  EXPECT_EQ(vehicleField("000000003", "pan"), "RJ01 SEAT2");
  EXPECT_EQ(u.keptByOtherSeat, (std::vector<std::string>{"1", "2"}));
  const std::string message = keptMessage(u);
  EXPECT_NE(message.find("1, 2"), std::string::npos) << message;
}

// This seat loads first but updates last. Both seats change bill 1's cover note and CH-3's
// registration, and those keep the other seat's values. The cheque number was changed by this seat
// alone and is written although its bill is in conflict: the check is by field, not by bill.
TEST_F(ChassisFollowUp, TwoSeatsOnTheSameBillsTheLaterKeepsWhatTheFirstWroteAndNamesTheBills) {
  const std::vector<ChassisRow> loaded = load();
  std::vector<ChassisRow> rows = loaded;
  ASSERT_TRUE(applyEdit(rows, 0, "covernote", "CN-SEAT1"));
  ASSERT_TRUE(applyEdit(rows, 0, "hypchq", "CHQ-SEAT1"));
  ASSERT_TRUE(applyEdit(rows, 2, "regno", "RJ01 SEAT1"));
  // Another seat, a process of its own, loads the same rows and updates
  // first.
  const int status = orv::testing::runChild([this] {
    alarm(120);  // a seat still waiting after two minutes waits for good
    ScriptedUi otherUi;
    Session other{otherUi};
    inv::testing::openDocumentCompany(other, company).usercd = "ADMIN";
    const auto sale = inv::routeDocument(other, inv::DocumentKind::SLI, kBook, "salinv");
    const std::vector<ChassisRow> theirs = loadChassisRows(other, sale, {kBook, true, "", ""});
    std::vector<ChassisRow> typed = theirs;
    // `_exit` skips destructors and exit handlers, so the child does not tear down its copy of the
    // fixture, which the parent still needs. 4 means an edit was refused, 5 that the update wrote
    // nothing.
    if (!applyEdit(typed, 1, "covernote", "CN-SEAT2") || !applyEdit(typed, 2, "regno", "RJ01 SEAT2")) _exit(4);
    const bool written = updateChassisRows(other, sale, theirs, typed).written;
    // Closed by hand, because `_exit` below runs no destructor that would do it.
    other.workspace().closeAll();
    _exit(written ? 0 : 5);
  });
  // Both parts are needed: a child ended by the alarm has not exited normally, and its exit status
  // would mean nothing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const ChassisUpdate u = updateChassisRows(session, context, loaded, rows);
  ASSERT_TRUE(u.written) << u.refusal;
  EXPECT_EQ(billField("000001", "covernote"), "CN-SEAT2") << "the first seat's value stays";
  EXPECT_EQ(billField("000001", "hypchq"), "CHQ-SEAT1") << "a field only this seat changed is written";
  EXPECT_EQ(vehicleField("000000003", "pan"), "RJ01 SEAT2");
  EXPECT_EQ(u.keptByOtherSeat, (std::vector<std::string>{"1", "2"}));
}

// A lock date of 10 June includes the bills of that day, so bill 1 is locked and bill 2 of July is
// not. The lock is held in two places: applyEdit refuses the cell, and the update passes over a
// locked bill even when its rows differ from the loaded ones.
TEST_F(ChassisFollowUp, BillsOnOrBeforeTheLockDateAreReadOnlyAndNeverWritten) {
  data::companyGlobals(session).INVTLOCKDT = "20240610";
  const std::vector<ChassisRow> loaded = load();
  EXPECT_TRUE(loaded[0].locked && loaded[1].locked);
  EXPECT_FALSE(loaded[2].locked);
  std::vector<ChassisRow> rows = loaded;
  EXPECT_FALSE(applyEdit(rows, 0, "rtopaid", "100"));
  // Even rows changed behind applyEdit's back are left alone.
  rows[0].rtopaid = Amount::rupees(100);
  rows[1].rtopaid = Amount::rupees(100);
  ASSERT_TRUE(applyEdit(rows, 2, "rtopaid", "300"));
  const ChassisUpdate u = updateChassisRows(session, context, loaded, rows);
  EXPECT_TRUE(billAmount("000001", "rtopaid").isZero());
  EXPECT_EQ(billAmount("000002", "rtopaid"), Amount::rupees(300));
  EXPECT_EQ(u.billsWritten, 1);
}

// The right is looked up when the update runs, for the user logged in at that moment, and not when
// a cell is edited: the edit made as ADMIN succeeds and the update as CLERK is refused with a
// reason. The stored bill stays as it was.
TEST_F(ChassisFollowUp, AUserWithoutTheEditRightWritesNothing) {
  const std::vector<ChassisRow> loaded = load();
  std::vector<ChassisRow> rows = loaded;
  ASSERT_TRUE(applyEdit(rows, 0, "hypchq", "NOPE"));
  data::companyGlobals(session).usercd = "CLERK";
  const ChassisUpdate u = updateChassisRows(session, context, loaded, rows);
  EXPECT_FALSE(u.written);
  EXPECT_FALSE(u.refusal.empty());
  EXPECT_EQ(billField("000001", "hypchq"), "");
}

// Three chassis as the grid holds them: two of bill 1 with an RTO charge,
// one of bill 2 without.
std::vector<ChassisRow> printedRows() {
  std::vector<ChassisRow> rows(3);
  const char* chassis[] = {"CH-1", "CH-2", "CH-3"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ChassisRow& r = rows[i];
    r.unq = i < 2 ? "000001" : "000002";
    r.bn = i < 2 ? "1" : "2";
    r.bndt = i < 2 ? "10/06/2024" : "15/07/2024";
    r.masname = i < 2 ? "RAM MOTORS" : "SITA DEVI";
    r.chessis = chassis[i];
    r.engineno = std::string("EN-") + std::to_string(i + 1);
    r.netamt = Amount::rupees(i < 2 ? 120000 : 60000);
    r.rtoamt = i < 2 ? Amount::rupees(4000) : Amount();
    // 200,050 paise is 2,000.50 rupees; the half rupee shows whether the printed number keeps its
    // decimals.
    r.insuramt = Amount::fromPaise(200050);
    r.inspaid = i == 2 ? "20240720" : "";
  }
  return rows;
}

// Follows the layout's own order, so a column's place in the print is its place in
// layoutColumns(). The second value is left empty, and the sheet still gets headings such as "Bill
// No".
std::vector<inv::PrintColumn> printColumns(ChassisLayout layout) {
  std::vector<inv::PrintColumn> out;
  for (const std::string& c : layoutColumns(layout)) out.push_back({c, "", 80});
  return out;
}

// Rows and heading come from the same filter. RTO "not entered" keeps CH-3 of bill 2 alone, so the
// row under the headings is bill 2 and the next is empty. Column 5 is the RTO amount in this
// layout, and its zero is printed as an empty cell.
TEST(ChassisPrint, AfterSetFilterOnlyTheKeptRowsArePrintedUnderTheOptionsHeading) {
  ScriptedUi ui;
  Session session{ui};
  const ChassisFilter notEntered{ChassisLayout::Rto, 4, ""};
  const std::string heading = chassisHeading(notEntered, "", true, "", "");
  report::xmlobj x(session, report::CompanyHeading{"DEMO MOTORS", "MAIN ROAD", "NAGPUR", ""});
  printChassisRows(x, heading, printColumns(ChassisLayout::Rto), 21, printedRows(), notEntered);
  EXPECT_EQ(x.pgorient, "Portrait");
  EXPECT_EQ(x.workbook().setup.splitHorizontal, 6);
  const auto cells = inv::testing::cellsOf(x);
  EXPECT_GT(inv::testing::rowOf(cells, 1, "Invoices List By  RTO AMOUNT NOT RECEIVED FROM CUSTOMER  Complete Book"), 0);
  const int head = inv::testing::rowOf(cells, 1, "Bill No");
  // An ASSERT, because the cells after it are addressed from this row and would mean nothing
  // without it.
  ASSERT_GT(head, 0);
  EXPECT_EQ(inv::testing::at(cells, head, 5), "Rto Amt");
  EXPECT_EQ(inv::testing::at(cells, head + 1, 1), "2");
  EXPECT_EQ(inv::testing::at(cells, head + 1, 5), "") << "an amount of 0 is left empty";
  EXPECT_EQ(inv::testing::at(cells, head + 2, 1), "") << "one row kept";
  accounts::testing::expectGolden(accounts::testing::workbookText(x), "chassis_followup_rto.xml");
}

// The count of columns comes from the caller and may differ from the grid's 21. A smaller count
// cuts the list off after that many; with 23, columns 22 and 23 exist on the sheet but stay empty,
// and reading past the end of the column list must not happen.
TEST(ChassisPrint, FiveColumnsAreTheFirstFiveAndColumnsBeyondTheGridArePrintedEmpty) {
  ScriptedUi ui;
  Session session{ui};
  struct Case {
    const char* name;
    long count;
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {"five of the grid's order", 5, {"Bill No", "Bill Date", "Challan No", "Party Name", "Financed By"}},
      {"two beyond the grid", 23, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::xmlobj x(session, report::CompanyHeading{"DEMO MOTORS", "", "", ""});
    printChassisRows(x, "All Invoices List  Complete Book", printColumns(ChassisLayout::Default), c.count,
                     printedRows(), {});
    EXPECT_EQ(x.nocolums, c.count);
    const auto cells = inv::testing::cellsOf(x);
    const int head = inv::testing::rowOf(cells, 1, "Bill No");
    ASSERT_GT(head, 0);
    for (std::size_t i = 0; i < c.headings.size(); ++i)
      EXPECT_EQ(inv::testing::at(cells, head, static_cast<int>(i) + 1), c.headings[i]);
    EXPECT_EQ(inv::testing::at(cells, head, static_cast<int>(c.count) + 1), "") << "nothing past the count";
    if (c.count > 21) {
      EXPECT_EQ(inv::testing::at(cells, head, 22), "");
      EXPECT_EQ(inv::testing::at(cells, head + 1, 23), "");
      // All three rows are printed under the default filter, so the third, with the 2,000.50 and
      // the paid date, stands three below the headings.
      EXPECT_EQ(inv::testing::at(cells, head + 3, 12), "2000.5000") << "the third row's insurance, as a number";
      EXPECT_EQ(inv::testing::at(cells, head + 3, 13), "20/07/2024") << "a date as dd/mm/yyyy";
    }
  }
}

// The party's ledger figure under the bill's posting key, and the sum of
// every row of that key (a posting balances).
std::pair<Amount, Amount> ledgerOf(Session& session, const inv::DocumentContext& context, const ChassisRow& bill) {
  // Ledger rows are found by the posting key made from the document context and the bill's unq,
  // not by the unq alone.
  const std::string key = posting::postingKey(context, context.bkcode21, bill.unq);
  Amount party, all;
  engine::Table& lgr = tableOf(session, "lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    if (lgr.trimmed("unq") != key) continue;
    const Amount a = Amount::ofStored(lgr.text("amt"));
    all = all + a;
    if (lgr.trimmed("f_mas") == bill.f_mas) party = party + a;
  }
  // The second figure is also zero when no row has the key, so a caller should check some
  // account's figure as well before taking zero for a balanced posting.
  return {party, all};
}

// The sum under the bill's key of one account's ledger rows.
Amount accountLedger(Session& session, const inv::DocumentContext& context, const ChassisRow& bill,
                     const std::string& account) {
  // The same key as in ledgerOf, so both helpers look at one and the same posting.
  const std::string key = posting::postingKey(context, context.bkcode21, bill.unq);
  Amount sum;
  engine::Table& lgr = tableOf(session, "lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip())
    if (lgr.trimmed("unq") == key && lgr.trimmed("f_mas") == account) sum = sum + Amount::ofStored(lgr.text("amt"));
  return sum;
}

// Measures what the follow-up step adds to the ledger. Charges of 1,800 and 2,100 move the party
// by -3,900 and credit the two charge accounts by the same sums, so the posting stays at zero in
// total. Each preparing step is an ASSERT since the next builds on its data.
TEST(DemoChassisFollowUp, TheSoldBikeGetsItsChargesAndTheLedgerTakesThemInTheSameStep) {
  orv::testing::TempDir tmp("orv_demo_chassis_followup");
  const std::string dir = (tmp.dir / "demo").string();
  data::buildDemo(dir);
  ASSERT_EQ(accounts::postDemoDocuments(dir).noteRefusal, "");
  const DemoVehicles vehicles = postDemoVehicles(dir);
  ASSERT_EQ(vehicles.refusal, "");
  Amount partyBefore;
  {
    // This session lives in a block of its own and is closed before the follow-up opens the same
    // company, and the party's figure is taken here because afterwards the bill has been posted
    // again.
    ScriptedUi ui;
    Session session{ui};
    accounts::openDemoCompany(session, dir);
    const auto sale = inv::routeDocument(session, inv::DocumentKind::SLI, vehicles.salesBook, "salinv");
    const std::vector<ChassisRow> rows = loadChassisRows(session, sale, {vehicles.salesBook, true, "", ""});
    ASSERT_EQ(rows.size(), 1u) << "the one bike sold";
    partyBefore = ledgerOf(session, sale, rows[0]).first;
    session.workspace().closeAll();
  }
  const DemoChassisFollowUp made = postDemoChassisFollowUp(dir, vehicles.salesBook);
  ASSERT_EQ(made.refusal, "");
  EXPECT_EQ(made.rows, 1);
  EXPECT_EQ(made.billsPosted, 1);

  // A new session, so the rows and ledger figures below are read from what was stored and not from
  // anything the earlier one still held.
  ScriptedUi ui;
  Session session{ui};
  accounts::openDemoCompany(session, dir);
  const auto sale = inv::routeDocument(session, inv::DocumentKind::SLI, vehicles.salesBook, "salinv");
  const std::vector<ChassisRow> rows = loadChassisRows(session, sale, {vehicles.salesBook, true, "", ""});
  ASSERT_EQ(rows.size(), 1u);
  const ChassisRow& bike = rows[0];
  EXPECT_EQ(bike.f_mbatch, vehicles.soldVehicle);
  EXPECT_EQ(bike.rtoamt, Amount::rupees(1800));
  EXPECT_EQ(bike.insuramt, Amount::rupees(2100));
  EXPECT_EQ(bike.covernote, "CN/DEMO/1");
  const auto [partyAfter, all] = ledgerOf(session, sale, bike);
  EXPECT_TRUE(all.isZero()) << "the posting balances";
  // Compared as a difference, because the party's rows already include the price of the bike.
  // Debits are negative, so owing more makes the figure smaller.
  EXPECT_EQ(partyAfter - partyBefore, Amount::rupees(-1800 - 2100)) << "the party owes both charges";
  EXPECT_EQ(accountLedger(session, sale, bike, made.rtoAccount), Amount::rupees(1800));
  EXPECT_EQ(accountLedger(session, sale, bike, made.insuranceAccount), Amount::rupees(2100));
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::lines
