// The firm's insurance policies and premiums: the first due date, the
// due-date roll and the due list reckoned on 15 March 2024, the saves with
// their refusals and codes, the guarded delete of a policy with payments.
#include <gtest/gtest.h>

#include <ostream>

#include "../shares/share_fixture.h"
#include "data/installation.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::programs::insurance {
namespace {

using engine::Value;

// A fixed day keeps the expected dates independent of the clock. With ten warning days on either
// side, the window runs from 5 to 25 March.
const Date kToday(2024, 3, 15);

// ---- the roll and the list, as rules of one policy

struct InsuranceDueCase {
  const char* name;
  // Policies of type 'L' are rolled and listed, those of type 'G' are neither. The instalment type
  // sets the period: 'M' one month, 'Q' three, 'H' six, 'Y' twelve, and 'O' has no period to roll
  // by.
  char policytype, insttype;
  const char* duedate;
  // An instalment is listed only if the maturity date lies after the due date. An equal or an
  // empty maturity date keeps the policy off the list.
  const char* mdate;
  const char* rolledTo;  // blank: not rolled
  bool listed;           // before any roll
};

// GoogleTest finds this function by the argument's type, so it must stay in the same namespace as
// the struct.
void PrintTo(const InsuranceDueCase& c, std::ostream* os) { *os << c.name; }

class InsuranceDueRule : public ::testing::TestWithParam<InsuranceDueCase> {};

TEST_P(InsuranceDueRule, RollsAndListsOnTheFifteenthOfMarch) {
  const InsuranceDueCase& c = GetParam();
  // The two tens are the warning days before and after the due date, which set both ends of the
  // window.
  const PolicyDue p{c.policytype, c.insttype, c.duedate, c.mdate, 10, 10};
  // Both rules are given the same unrolled policy, so a policy that is due to be rolled must also
  // be found not listed on its old date.
  const std::optional<std::string> rolled = rolledDueDate(p, kToday);
  // No roll comes back as an empty optional, which is turned into "" to match the blank in the
  // table.
  EXPECT_EQ(rolled.value_or(""), std::string(c.rolledTo));
  EXPECT_EQ(listedAsDue(p, kToday), c.listed);
}

// The first rows stand on the edges of the window. 4 March is eleven days past and moves to 4
// April, while 5 March is ten days past and stays listed. 25 March is ten days ahead and listed,
// 26 March is not yet. A roll adds one period to the old due date and falls back to the last day
// of a shorter month: 30 November plus three months gives 29 February. The result may itself be
// past, as 1 September plus six months gives 1 March.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsuranceDueRule,
    ::testing::Values(
        InsuranceDueCase{"FourthOfMarchIsRolled", 'L', 'M', "20240304", "20300101", "20240404", false},
        InsuranceDueCase{"FifthOfMarchIsListedAndKept", 'L', 'M', "20240305", "20300101", "", true},
        InsuranceDueCase{"TodayIsListed", 'L', 'Q', "20240315", "20300101", "", true},
        InsuranceDueCase{"TwentyFifthIsListed", 'L', 'M', "20240325", "20300101", "", true},
        InsuranceDueCase{"TwentySixthIsNotListedYet", 'L', 'M', "20240326", "20300101", "", false},
        InsuranceDueCase{"ThirtyFirstJanuaryRollsToLeapDay", 'L', 'M', "20240131", "20300101", "20240229", false},
        InsuranceDueCase{"QuarterlyFromNovemberEnd", 'L', 'Q', "20231130", "20300101", "20240229", false},
        InsuranceDueCase{"HalfYearlyOverdue", 'L', 'H', "20230901", "20300101", "20240301", false},
        InsuranceDueCase{"YearlyOverdue", 'L', 'Y', "20230310", "20300101", "20240310", false},
        InsuranceDueCase{"GeneralLongOverdueNeverRolled", 'G', 'M', "20220101", "20300101", "", false},
        InsuranceDueCase{"GeneralDueTodayNeverListed", 'G', 'M', "20240315", "20300101", "", false},
        InsuranceDueCase{"MaturityOnTheDueDate", 'L', 'M', "20240320", "20240320", "", false},
        InsuranceDueCase{"MaturityADayLater", 'L', 'M', "20240320", "20240321", "", true},
        InsuranceDueCase{"EmptyMaturity", 'L', 'M', "20240320", "", "", false},
        InsuranceDueCase{"OverdueOneTimeKeepsItsDate", 'L', 'O', "20240301", "20300101", "", false},
        InsuranceDueCase{"OneTimeInTheWindow", 'L', 'O', "20240310", "20300101", "", true},
        InsuranceDueCase{"EmptyDueDate", 'L', 'M', "", "20300101", "", false}),
    [](const ::testing::TestParamInfo<InsuranceDueCase>& i) { return std::string(i.param.name); });

struct InsuranceFirstDueCase {
  const char* name;
  const char* idate;
  char insttype;
  const char* due;
};

void PrintTo(const InsuranceFirstDueCase& c, std::ostream* os) { *os << c.name; }

class InsuranceFirstDue : public ::testing::TestWithParam<InsuranceFirstDueCase> {};

// The period is added in calendar months, with the day cut to the month's end: 29 February 2024
// plus a year gives 28 February 2025. Type 'O' adds nothing.
TEST_P(InsuranceFirstDue, IsTheIssueDatePlusOnePeriod) {
  const InsuranceFirstDueCase& c = GetParam();
  EXPECT_EQ(firstDueDate(c.idate, c.insttype), c.due);
}

// A blank issue date gives eight blanks, the width of a stored date, and not an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsuranceFirstDue,
    ::testing::Values(InsuranceFirstDueCase{"Monthly", "20240131", 'M', "20240229"},
                      InsuranceFirstDueCase{"Quarterly", "20231130", 'Q', "20240229"},
                      InsuranceFirstDueCase{"HalfYearly", "20240315", 'H', "20240915"},
                      InsuranceFirstDueCase{"Yearly", "20240229", 'Y', "20250228"},
                      InsuranceFirstDueCase{"OneTimeIsTheIssueDate", "20240315", 'O', "20240315"},
                      InsuranceFirstDueCase{"BlankIssueGivesBlank", "", 'M', "        "}),
    [](const ::testing::TestParamInfo<InsuranceFirstDueCase>& i) { return std::string(i.param.name); });

// ---- on the company's tables

class InsurancePolicyCompany : public shares::testing::ShareCompany {
 protected:
  // Builds a policy that savePolicy accepts, so each test changes just what it is about. The due
  // date is set directly and does not follow from the issue date. The policy type and warning days
  // keep their defaults, and the tests below rely on those being a life policy and ten days.
  Policy lifePolicy(const std::string& name, const std::string& due, char insttype = 'M') {
    Policy p;
    p.name = name;
    // Small letters on purpose: the tests expect the company back in capitals.
    p.company = "lic of india";
    p.amt = Amount::rupees(100000);
    p.pamt = Amount::rupees(1200);
    p.idate = "20230101";
    p.mdate = "20400101";
    p.duedate = due;
    p.insttype = insttype;
    return p;
  }
  // Returns the new policy's code, or an empty string if the save was refused. The date passed
  // here is what the row later holds as its edate.
  std::string saved(const Policy& p) { return savePolicy(session, p, "20240401").key; }
  // Reads the stored row itself, so the roll is checked by what was written and not by what a
  // function reports.
  std::string dueOf(const std::string& code) { return row("insmas", "code", code).trimmed("duedate"); }
  // The policy is named by its code. Fields not set here, such as the payment mode and the cheque
  // details, keep their defaults.
  Payment payment(const std::string& policy, const std::string& date, std::int64_t rupees) {
    Payment p;
    p.policy = policy;
    p.date = date;
    p.amt = Amount::rupees(rupees);
    return p;
  }
};

// One call moves a policy by one period, however far behind it is. Due on 1 January, it needs
// three calls to go through 1 February and 1 March to 1 April, where the fourth finds nothing to
// do.
TEST_F(InsurancePolicyCompany, ThreeOpeningsMoveAPolicyDueFirstJanuaryOnePeriodEach) {
  const std::string code = saved(lifePolicy("JEEVAN 1", "20240101"));
  ASSERT_FALSE(code.empty());
  struct Opening {
    const char* due;
    bool listed;
  };
  const Opening openings[] = {{"20240201", false}, {"20240301", false}, {"20240401", false}};
  for (const Opening& o : openings) {
    // The return value is the number of policies moved, here the single one in the table.
    EXPECT_EQ(rollDueDates(session, kToday), 1);
    EXPECT_EQ(dueOf(code), o.due);
    // None of the three dates falls in the window on 15 March: 1 February and 1 March are more
    // than ten days past, and 1 April is seventeen days ahead.
    EXPECT_EQ(dueList(session, kToday).size(), o.listed ? 1u : 0u) << o.due;
  }
  EXPECT_EQ(rollDueDates(session, kToday), 0) << "1 April is not overdue";
  // 21 March is eleven days before the due date and 22 March is ten, so the policy appears between
  // these two days.
  EXPECT_TRUE(dueList(session, Date(2024, 3, 21)).empty());
  const std::vector<DueRow> on22 = dueList(session, Date(2024, 3, 22));
  ASSERT_EQ(on22.size(), 1u) << "listed from ten days before";
  EXPECT_EQ(on22[0].duedate, "20240401");
  EXPECT_TRUE(on22[0].ahead);
}

// Each roll starts from the date now in the row, and the original day of the month is stored
// nowhere that the roll looks. Once February has cut 31 to 29, later months stay on the 29th.
TEST_F(InsurancePolicyCompany, ThirtyFirstJanuaryRollsToTheTwentyNinthAndNeverBackToTheThirtyFirst) {
  const std::string code = saved(lifePolicy("JEEVAN 31", "20240131"));
  rollDueDates(session, kToday);
  EXPECT_EQ(dueOf(code), "20240229");
  // 29 February is fifteen days before 15 March, so the policy is still overdue and moves once
  // more.
  rollDueDates(session, kToday);
  EXPECT_EQ(dueOf(code), "20240329");
  EXPECT_EQ(rollDueDates(session, kToday), 0) << "29 March is not overdue on 15 March";
  EXPECT_TRUE(dueList(session, kToday).empty());
  EXPECT_EQ(dueList(session, Date(2024, 3, 19)).size(), 1u) << "ten days before 29 March";
  // By 15 April the date of 29 March is seventeen days past, which brings on the next roll.
  rollDueDates(session, Date(2024, 4, 15));
  EXPECT_EQ(dueOf(code), "20240429");
}

// The rows are saved out of date order, so the order of the list must come from the query. The 8
// March policy is seven days past and still inside the window.
TEST_F(InsurancePolicyCompany, DueListIsOrderedByDateAndColouredByToday) {
  saved(lifePolicy("LATER", "20240320"));
  saved(lifePolicy("EARLIER", "20240308"));
  saved(lifePolicy("TODAY", "20240315"));
  Policy general = lifePolicy("SHOP FIRE", "20240310");
  // 10 March lies in the window, so the type alone keeps this policy off the list.
  general.policytype = 'G';
  saved(general);
  const std::vector<DueRow> rows = dueList(session, kToday);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "EARLIER");
  EXPECT_FALSE(rows[0].ahead);
  EXPECT_EQ(rows[1].name, "TODAY");
  // The flag is set only for a due date after today; today itself counts with the past ones.
  EXPECT_FALSE(rows[1].ahead) << "due today is light red";
  EXPECT_EQ(rows[2].name, "LATER");
  EXPECT_TRUE(rows[2].ahead);
  EXPECT_EQ(rows[2].company, "LIC OF INDIA");
}

// Two sessions work on the same data folder. The roll must start from the row as it stands on
// disk: had this session reckoned from the 1 January date it saved, it would write 1 February a
// second time instead of 1 March.
TEST_F(InsurancePolicyCompany, AnotherSeatsOpeningRollsOnFromWhatThisSeatWrote) {
  const std::string code = saved(lifePolicy("JEEVAN 2", "20240101"));
  Session other(ui);
  masters::testing::openCompany(other, dir, dataFolder);
  EXPECT_EQ(rollDueDates(other, kToday), 1);
  other.workspace().closeAll();
  EXPECT_EQ(dueOf(code), "20240201");
  EXPECT_EQ(rollDueDates(session, kToday), 1) << "one period from what the row now holds";
  EXPECT_EQ(dueOf(code), "20240301");
}

// The next code follows the highest one in the table, deleted rows included, so a recalled row
// cannot meet a second policy with its code.
TEST_F(InsurancePolicyCompany, CodesStartAtOneAndADeletedHighestCodeIsNotGivenAgain) {
  EXPECT_EQ(saved(lifePolicy("FIRST", "20240401")), "000001");
  EXPECT_EQ(saved(lifePolicy("SECOND", "20240401")), "000002");
  EXPECT_TRUE(deletePolicy(session, "000002"));
  EXPECT_EQ(saved(lifePolicy("THIRD", "20240401")), "000003")
      << "a deleted row may still be recalled: its code stays taken";
  const engine::Record r = row("insmas", "code", "000001");
  EXPECT_EQ(r.trimmed("name"), "FIRST");
  EXPECT_EQ(r.trimmed("company"), "LIC OF INDIA") << "stored upper case";
  EXPECT_EQ(r.trimmed("edate"), "20240401");
  // The stored text is turned back into an Amount before comparing, so the check does not depend
  // on how the field is padded.
  EXPECT_EQ(Amount::ofStored(r.text("amt")), Amount::rupees(100000));
}

struct InsuranceRefusalCase {
  const char* name;
  // Changes an otherwise valid policy so that it must be refused. A plain function pointer is
  // enough because the lambdas in the table capture nothing.
  void (*spoil)(Policy&);
  const char* text;
  // Names the input box the refusal points to, as returned in SaveResult.
  const char* box;
};

void PrintTo(const InsuranceRefusalCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second GoogleTest
// base class beside the one the company fixture already has.
class InsurancePolicyRefusal : public InsurancePolicyCompany,
                               public ::testing::WithParamInterface<InsuranceRefusalCase> {};

// A refusal has to show in three places: the result without a key and with its box, the last
// message shown, and a table that is still empty.
TEST_P(InsurancePolicyRefusal, ShowsItsMessageAndWritesNothing) {
  const InsuranceRefusalCase& c = GetParam();
  Policy p = lifePolicy("JEEVAN 9", "20240401");
  c.spoil(p);
  const SaveResult r = savePolicy(session, p, "20240401");
  EXPECT_FALSE(r.saved());
  EXPECT_EQ(r.box, c.box);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().first, c.text);
  EXPECT_EQ(table("insmas").recordCount(), 0u);
}

// A name of blanks counts as no name, and the name is checked before the amount, so a policy
// failing both reports the name. The amount of 1,000,000,000,000,000 paise is
// 10,000,000,000,000.00 rupees, one paisa above the limit in the message. 1000 days is likewise
// one above its limit, and 30 February has the form of a date but is no day.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsurancePolicyRefusal,
    ::testing::Values(
        InsuranceRefusalCase{"BlankName", [](Policy& p) { p.name = "   "; }, kBlankName, "name"},
        InsuranceRefusalCase{"ZeroAmount", [](Policy& p) { p.amt = Amount(); }, kZeroPolicy, "amt"},
        InsuranceRefusalCase{"BlankIssueDate", [](Policy& p) { p.idate = ""; }, kBlankIssue, "idate"},
        InsuranceRefusalCase{"NameCheckedBeforeAmount",
                             [](Policy& p) {
                               p.name = "";
                               p.amt = Amount();
                             },
                             kBlankName, "name"},
        InsuranceRefusalCase{"AmountPastThirteenDigits",
                             [](Policy& p) { p.mamt = Amount::fromPaise(1'000'000'000'000'000); },
                             "Amount must lie from 0 to 9999999999999.99, Please Check!", "mamt"},
        InsuranceRefusalCase{"WarningDaysPastThreeDigits", [](Policy& p) { p.warnaft = 1000; },
                             "Days must lie from 0 to 999, Please Check!", "warnaft"},
        InsuranceRefusalCase{"MaturityThatIsNoDay", [](Policy& p) { p.mdate = "20240230"; }, "Invalid Date", "mdate"},
        InsuranceRefusalCase{"NameTooLong", [](Policy& p) { p.name = std::string(31, 'A'); },
                             "The text is too long for its box", "name"}),
    [](const ::testing::TestParamInfo<InsuranceRefusalCase>& i) { return std::string(i.param.name); });

// The largest amount accepted, 9999999999999.99 rupees, one paisa below the refused case above. It
// must come back to the last paisa, so no rounding may happen on the way to the field and back.
TEST_F(InsurancePolicyCompany, ThirteenDigitAmountIsStoredExactly) {
  Policy p = lifePolicy("BIG COVER", "20240401");
  p.amt = Amount::fromPaise(999'999'999'999'999);
  const std::string code = saved(p);
  ASSERT_FALSE(code.empty()) << ::testing::PrintToString(messages());
  EXPECT_EQ(Amount::ofStored(row("insmas", "code", code).text("amt")), Amount::fromPaise(999'999'999'999'999));
}

// A payment points to its policy by code in f_insmas. Deleting the policy first would leave that
// payment without a master row, so the delete is refused while such a row exists.
TEST_F(InsurancePolicyCompany, PolicyWithAPaymentIsNotDeleted) {
  const std::string code = saved(lifePolicy("JEEVAN 3", "20240401"));
  ASSERT_TRUE(savePayment(session, payment(code, "20240410", 1200)).saved()) << ::testing::PrintToString(messages());
  // Cleared so that the count below covers the messages of the delete alone.
  ui.calls.clear();
  EXPECT_FALSE(deletePolicy(session, code));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], (std::pair<std::string, std::string>{kTransactionExists, "ORV :: Message"}));
  EXPECT_TRUE(visible("insmas", code));
  // The payment's own key is looked up through the policy code, since deletePayment works by unq.
  ASSERT_TRUE(deletePayment(session, rowsWith("instrn", "f_insmas", code).front().trimmed("unq")));
  EXPECT_TRUE(deletePolicy(session, code)) << "deleted once its only payment is gone";
  EXPECT_FALSE(visible("insmas", code));
}

TEST_F(InsurancePolicyCompany, WritesAreRefusedWithoutTheirRights) {
  const std::string code = saved(lifePolicy("JEEVAN 4", "20240401"));
  ASSERT_TRUE(savePayment(session, payment(code, "20240410", 1200)).saved());
  // The user is changed only after the set-up, because saving the policy and its payment needs the
  // same rights that are now to be missing.
  data::companyGlobals(session).usercd = "CLERK";
  ui.calls.clear();
  EXPECT_FALSE(savePolicy(session, lifePolicy("JEEVAN 5", "20240401"), "20240401").saved());
  EXPECT_FALSE(savePayment(session, payment(code, "20240411", 1200)).saved());
  EXPECT_FALSE(deletePayment(session, rowsWith("instrn", "f_insmas", code).front().trimmed("unq")));
  EXPECT_FALSE(deletePolicy(session, code));
  // The counts are unchanged from the set-up, so neither the two saves nor the two deletes touched
  // the tables.
  EXPECT_EQ(table("insmas").recordCount(), 1u);
  EXPECT_EQ(rowsWith("instrn", "f_insmas", code).size(), 1u);
  for (const auto& [text, title] : messages()) EXPECT_EQ(text, "You are not authorized");
  // One message for each of the four calls: a refusal is neither silent nor shown twice.
  EXPECT_EQ(messages().size(), 4u);
}

// ---- payments

TEST_F(InsurancePolicyCompany, FirstPaymentKeyAndTheListInDateOrder) {
  const std::string code = saved(lifePolicy("JEEVAN 6", "20240401"));
  const SaveResult first = savePayment(session, payment(code, "20240510", 1200));
  EXPECT_EQ(first.key, "000001");
  EXPECT_EQ(savePayment(session, payment(code, "20240420", 1200)).key, "000002") << "a back-dated payment";
  const std::vector<PaymentRow> rows = paymentList(session);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].payment.unq, "000002");
  EXPECT_EQ(rows[1].payment.unq, "000001") << "the last by date, not by key";
  EXPECT_EQ(rows[1].name, "JEEVAN 6");
  EXPECT_EQ(rows[1].company, "LIC OF INDIA");
  // A payment whose policy is gone is not listed.
  add("instrn", {{"unq", Value("000009")}, {"date", Value("20240601")}, {"f_insmas", Value("999999")},
                 {"amt", Value(10)}});
  EXPECT_EQ(paymentList(session).size(), 2u);
}

TEST_F(InsurancePolicyCompany, ChequeSwitchedToCashKeepsWhatWasTyped) {
  const std::string code = saved(lifePolicy("JEEVAN 7", "20240401"));
  Payment p = payment(code, "20240410", 1200);
  // Mode 'C' does not clear the bank or the cheque number; both are written as they were given,
  // the bank in capitals.
  p.paymode = 'C';
  p.bank = "state bank";
  p.chqno = 123456;
  p.chqdate = "";
  const std::string key = savePayment(session, p).key;
  ASSERT_FALSE(key.empty());
  const engine::Record r = row("instrn", "unq", key);
  EXPECT_EQ(r.trimmed("paymode"), "C");
  EXPECT_EQ(r.trimmed("bank"), "STATE BANK");
  EXPECT_EQ(r.number("chqno"), 123456);
  EXPECT_EQ(r.text("chqdate"), "        ") << "an empty cheque date is stored blank";
  // Reading turns the eight stored blanks back into an empty string, so a payment that is read and
  // saved again keeps the same empty date.
  EXPECT_EQ(readPayment(session, key)->chqdate, "");
}

struct InsurancePaymentRefusalCase {
  const char* name;
  // Spoils one field of a valid payment, in the same way as for the policies above.
  void (*spoil)(Payment&);
  const char* text;
  const char* box;
};

void PrintTo(const InsurancePaymentRefusalCase& c, std::ostream* os) { *os << c.name; }

class InsurancePaymentRefusal : public InsurancePolicyCompany,
                                public ::testing::WithParamInterface<InsurancePaymentRefusalCase> {};

TEST_P(InsurancePaymentRefusal, ShowsItsMessageAndWritesNothing) {
  const InsurancePaymentRefusalCase& c = GetParam();
  // A policy must exist before the payment is tried. With an empty master each case would risk
  // ending in the message for no policy at all instead of its own.
  const std::string code = saved(lifePolicy("JEEVAN 8", "20240401"));
  Payment p = payment(code, "20240410", 1200);
  c.spoil(p);
  ui.calls.clear();
  const SaveResult r = savePayment(session, p);
  EXPECT_FALSE(r.saved());
  EXPECT_EQ(r.box, c.box);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().first, c.text);
  EXPECT_EQ(table("instrn").recordCount(), 0u);
}

// 31 March 2024 is the last day before the financial year, so it tests the lower edge, and 31
// April is refused as no day before the year matters. Code 999999 is refused although the master
// holds another policy. The cheque number 10,000,000,000 has eleven digits and is the smallest
// number past the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsurancePaymentRefusal,
    ::testing::Values(
        InsurancePaymentRefusalCase{"ZeroAmount", [](Payment& p) { p.amt = Amount(); }, kZeroPayment, "amt"},
        InsurancePaymentRefusalCase{"DateBeforeTheYear", [](Payment& p) { p.date = "20240331"; },
                                    "Date is out of Financial year 01/04/2024 To 31/03/2025", "date"},
        InsurancePaymentRefusalCase{"DateThatIsNoDay", [](Payment& p) { p.date = "20240431"; }, "Invalid Date", "date"},
        InsurancePaymentRefusalCase{"PolicyNotInTheMaster", [](Payment& p) { p.policy = "999999"; },
                                    "The policy is not in Insurance Master", "policy"},
        InsurancePaymentRefusalCase{"ChequeNumberPastTenDigits", [](Payment& p) { p.chqno = 10'000'000'000LL; },
                                    "Cheque No. must be a whole number of up to 10 digits", "chqno"}),
    [](const ::testing::TestParamInfo<InsurancePaymentRefusalCase>& i) { return std::string(i.param.name); });

// An empty master gives a different message, under an error title, from an unknown code in a
// filled one. Exactly one message is expected, so the check for the missing code must not follow
// with its own.
TEST_F(InsurancePolicyCompany, PaymentWithoutAnyPolicyIsRefused) {
  const SaveResult r = savePayment(session, payment("000001", "20240410", 1200));
  EXPECT_FALSE(r.saved());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], (std::pair<std::string, std::string>{kNoPolicy, "ORV :: Error"}));
}

}  // namespace
}  // namespace orv::programs::insurance
