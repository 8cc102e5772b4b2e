// Opening balances: opening bills of bill-wise accounts, the company and
// branch openings, "Delete All Opening Balance", and the interest rate,
// folio and bill-to-bill settings.
#include "programs/accounts/openings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>

#include "programs/accounts/accounts_fixture.h"

namespace orv::programs::accounts::testing {
namespace {

// The branch the tests work in unless they name another. kOther counts as a second branch only
// after secondBranch() has added its master row; before that, rows carrying its code belong to a
// branch the company does not have.
constexpr const char* kHead = "000000";
constexpr const char* kOther = "000001";

// Sets up four accounts, each taking a different way through the opening code: P00001 keeps bills,
// P00002 a net balance, K00001 starts with a company opening of 1000.00, and C01BBB belongs to a
// cash book. Bills, branch openings and rights start empty, so a test sees just the rows it adds
// itself. The helpers read the tables directly, which checks what was stored and not merely what a
// call returned.
class Openings : public AccountsCompany {
 protected:
  void SetUp() override {
    AccountsCompany::SetUp();
    clear("olgr");
    clear("masot");
    clear("udata");
    // Level 1 lets through the bill, net balance and settings actions the tests use; the refusal
    // tests lower it afterwards.
    rights("acopb", 1);
    rights("lfno", 1);
    // With FIFO on, a bill-wise account is led to the net balance instead of its bills, so the
    // bill tests need it off.
    globals().FIFO = false;
    // Accounts of schedule 001: a bill-wise party, a plain party, the
    // capital account and a cash book's own account.
    schedule("001");
    add("mas", {{"code", Value("P00001")}, {"name", Value("BILLWISE PARTY")}, {"city", Value("PUNE")},
                {"f_msch", Value("001")}, {"outvw", Value(true)}});
    add("mas", {{"code", Value("P00002")}, {"name", Value("NET PARTY")}, {"city", Value("NASIK")},
                {"f_msch", Value("001")}});
    add("mas", {{"code", Value("K00001")}, {"name", Value("CAPITAL")}, {"city", Value("")},
                {"f_msch", Value("001")}, {"opbal", Value("1000.00")}});
    book("C01");
    add("mas", {{"code", Value("C01BBB")}, {"name", Value("CASH BOOK")}, {"f_msch", Value("001")}});
    // Drops whatever the setup showed, since the tests compare the complete list of messages.
    ui.calls.clear();
  }

  // Replaces the level of a menu id. The old rows go first, because the setup has already given
  // level 1 and a second row beside it would leave two levels for the same id.
  void rights(const std::string& menuid, int level) {
    engine::Table& u = table("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == menuid) u.deleteRecord();
    add("udata", {{"ucode", Value("ADMIN")}, {"fcd", Value(menuid)}, {"lv", Value(level)}});
  }
  void secondBranch() { add("mbrnch", {{"code", Value(kOther)}, {"name", Value("CITY BRANCH")}}); }

  // Puts a row straight into the table, past the checks of addOpeningBill, which is how zero
  // bills, bills of other branches and settlements get there. The amount carries its own sign,
  // negative for a debit, and cd stays unset. Another unq together with an idxkey turns the row
  // into a settlement of the bill with that number and date.
  void billRow(const std::string& account, const std::string& bn, const std::string& date, const std::string& amt,
               const std::string& branch = kHead, const std::string& unq = kOpeningBillKey,
               const std::string& idxkey = "") {
    add("olgr", {{"unq", Value(unq)}, {"f_mas", Value(account)}, {"bn", Value(bn)}, {"bndt", Value(date)},
                 {"date", Value(date)}, {"amt", Value(amt)}, {"idxkey", Value(idxkey)},
                 {"f_mbrnch", Value(branch)}});
  }
  // Stores a branch opening without touching the company opening in mas, so a test can start with
  // the two apart.
  void openingRow(const std::string& account, const std::string& branch, const std::string& opbal) {
    add("masot", {{"code", Value(account)}, {"f_msch", Value("001")}, {"f_mbrnch", Value(branch)},
                  {"opbal", Value(opbal)}});
  }

  // The first visible row of `alias` whose `field` is `value`.
  engine::Record row(const char* alias, const char* field, const std::string& value) {
    // Leaves the table standing on the row found. A missing row throws with the alias and value in
    // the text, so the test fails there instead of reading fields of some other record.
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == value) return t.record();
    throw std::runtime_error(std::string(alias) + " has no row with " + field + " " + value);
  }
  // Counts the rows a seat would see, by walking the table, so deleted rows do not count.
  int rowsOf(const char* alias) {
    engine::Table& t = table(alias);
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    return n;
  }
  Amount companyOpening(const std::string& code) { return Amount::ofStored(rowOf("mas", code).text("opbal")); }
  // No value means the account has no row for the branch, which differs from a row holding zero:
  // closing the bills makes a zero row, deleting all openings leaves none.
  std::optional<Amount> branchOpening(const std::string& code, const std::string& branch) {
    engine::Table& t = table("masot");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code && t.trimmed("f_mbrnch") == branch) return Amount::ofStored(t.text("opbal"));
    return std::nullopt;
  }
  // Counts over all branches, so a row made twice for one branch shows up here, where
  // branchOpening would stop at the first.
  int branchRows(const std::string& code) {
    engine::Table& t = table("masot");
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip()) n += t.trimmed("code") == code;
    return n;
  }
  // Messages in the order shown. Comparing the whole list also catches one message too many.
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }
  // The bills listed, as "number date amount".
  std::vector<std::string> listed(const std::string& account, const std::string& branch = kHead) {
    // Reads through openingBills, so the order, the choice of rows and the signs are those of the
    // code under test.
    std::vector<std::string> out;
    for (const OpeningBill& b : openingBills(session, account, branch))
      out.push_back(b.bn + " " + b.bndt + " " + b.amt.text());
    return out;
  }
};

// ---- opening bills

TEST_F(Openings, BillsAddedOneAfterAnotherAreListedByDateThenNumberWithTheirSides) {
  // The side becomes the sign: 500 with D is kept as -500.00. An empty side counts as credit, as
  // A1 shows with 120.50.
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"B7", "20240315", "500", "D"}), BillFault::None);
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"A1", "20240315", "120.50", ""}), BillFault::None);
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"Z9", "20240101", "80", "C"}), BillFault::None);
  EXPECT_EQ(listed("P00001"), (std::vector<std::string>{"Z9 20240101 80.00", "A1 20240315 120.50",
                                                         "B7 20240315 -500.00"}));
  // Sides are ignored in this total: 500.00 + 120.50 + 80.00 = 700.50, where a signed sum would
  // give -299.50.
  EXPECT_EQ(unsignedTotal(openingBills(session, "P00001", kHead)), Amount::fromPaise(70050));
  // The row as the outstanding keeps it.
  const engine::Record r = row("olgr", "bn", "B7");
  // The fixed key marks the row as an opening bill; settlements carry the key of their receipt or
  // payment instead.
  EXPECT_EQ(r.trimmed("unq"), "OPB000000");
  EXPECT_EQ(r.trimmed("cd"), "D");
  EXPECT_EQ(r.trimmed("date"), "20240315");
  EXPECT_EQ(r.trimmed("f_mbrnch"), kHead);
  EXPECT_TRUE(messageTexts().empty());
}

// A wrong entry with the fault and message it must give. Each entry has one thing wrong, so the
// result does not hang on the order in which the checks run.
struct BadBill {
  const char* name;
  BillEntry entry;
  BillFault fault;
  const char* message;
};
// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const BadBill& c, std::ostream* os) { *os << c.name; }


// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class BadBills : public Openings, public ::testing::WithParamInterface<BadBill> {};

// Three things together make a refusal: the fault returned, a table still empty, and exactly one
// message.
TEST_P(BadBills, AreRefusedWithAMessageAndWriteNothing) {
  const BadBill& c = GetParam();
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, c.entry), c.fault);
  EXPECT_EQ(rowsOf("olgr"), 0);
  EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
}

// The edges sit just past what is allowed: eleven characters where ten fit, three decimals where
// two fit, ten whole places where nine fit. A minus sign is refused because the side alone decides
// the sign. The names become part of the test names, so they must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entry, BadBills,
    ::testing::Values(
        BadBill{"blank_number", {"  ", "20240101", "10", "D"}, BillFault::BlankNumber, "Bill Blank Not Allowed "},
        BadBill{"number_of_eleven", {"ABCDEFGHIJK", "20240101", "10", "D"}, BillFault::LongNumber,
                "Bill No. can not be more than 10 characters"},
        BadBill{"no_date", {"B1", "", "10", "D"}, BillFault::BadDate, "Bill Date Blank Not Allowed"},
        BadBill{"zero_amount", {"B1", "20240101", "0.00", "D"}, BillFault::ZeroAmount, "Bill Amount is Zero"},
        BadBill{"side_x", {"B1", "20240101", "10", "X"}, BillFault::BadSide, "Only C or D Allowed,C=Credit,D=Debit"},
        BadBill{"not_a_number", {"B1", "20240101", "12a", "D"}, BillFault::BadAmount,
                "Enter the Amount as a Number with at most 2 Decimals"},
        BadBill{"three_decimals", {"B1", "20240101", "1.005", "D"}, BillFault::BadAmount,
                "Enter the Amount as a Number with at most 2 Decimals"},
        BadBill{"negative", {"B1", "20240101", "-5", "D"}, BillFault::BadAmount,
                "Enter the Amount as a Number with at most 2 Decimals"},
        BadBill{"ten_places", {"B1", "20240101", "1000000000", "D"}, BillFault::BadAmount,
                "Amount can not be more than 999999999.99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Openings, NineWholePlacesAreTheLargestBill) {
  // The last amount accepted; one paisa more would need a tenth whole place, which the table above
  // refuses.
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"B1", "20240101", "999999999.99", "C"}), BillFault::None);
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 999999999.99"});
}

TEST_F(Openings, ABillOfTheSameNumberAndDateIsRefusedOneOfAnotherDateIsAnotherBill) {
  ASSERT_EQ(addOpeningBill(session, "P00001", kHead, {"B1", "20240101", "100", "D"}), BillFault::None);
  // The amount differs, yet number and date alone make it the same bill.
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"B1", "20240101", "300", "D"}), BillFault::Duplicate);
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Bill No. B1 of this Date already Entered"});
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"B1", "20240202", "200", "D"}), BillFault::None);
  EXPECT_EQ(listed("P00001"), (std::vector<std::string>{"B1 20240101 -100.00", "B1 20240202 -200.00"}));
  // Deleting one of the two leaves the other.
  ui.questionAnswers = {true};
  // Both number and date are passed, since two bills named B1 are on file and the number would not
  // tell them apart.
  EXPECT_EQ(deleteOpeningBill(session, "P00001", kHead, "B1", "20240101"), BillFault::None);
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240202 -200.00"});
}

TEST_F(Openings, TheSameNumberAndDateInAnotherAccountOrBranchIsNoDuplicate) {
  // A bill is identified by account, branch, number and date together. Each of these rows shares
  // three of the four with the bill added next.
  billRow("P00002", "B1", "20240101", "-10.00");
  billRow("P00001", "B1", "20240101", "-10.00", kOther);
  EXPECT_EQ(addOpeningBill(session, "P00001", kHead, {"B1", "20240101", "100", "D"}), BillFault::None);
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -100.00"});
  EXPECT_EQ(listed("P00001", kOther), std::vector<std::string>{"B1 20240101 -10.00"});
}

TEST_F(Openings, AnEditChangesTheAmountAndSideOfThatBillOnly) {
  billRow("P00001", "B1", "20240101", "-100.00");
  billRow("P00001", "B2", "20240101", "-200.00");
  billRow("P00001", "B1", "20240101", "-100.00", kOther);
  // The number and date typed are not the bill's: the edit goes to the
  // bill it was opened on.
  EXPECT_EQ(editOpeningBill(session, "P00001", kHead, "B1", "20240101", {"XX", "20990101", "150", "C"}),
            BillFault::None);
  // The typed number XX and the date of 2099 appear nowhere: 100.00 debit has become 150.00 credit
  // under the old number and date.
  EXPECT_EQ(listed("P00001"), (std::vector<std::string>{"B1 20240101 150.00", "B2 20240101 -200.00"}));
  EXPECT_EQ(listed("P00001", kOther), std::vector<std::string>{"B1 20240101 -100.00"});
  // billRow leaves cd unset, so the C can only have come from the edit; sign and side must change
  // together.
  EXPECT_EQ(row("olgr", "bn", "B1").trimmed("cd"), "C");
}

TEST_F(Openings, AnEditOfABillNoLongerThereSaysSoAndWritesNothing) {
  billRow("P00001", "B1", "20240101", "-100.00");
  // B9 is on no row, as when another seat deleted the bill while it was open for editing. The
  // entry itself is good, so the fault is that of the missing bill.
  EXPECT_EQ(editOpeningBill(session, "P00001", kHead, "B9", "20240101", {"B9", "20240101", "150", "C"}),
            BillFault::Missing);
  // This bill exists, so the call gets as far as the amount check; an edit is held to the same
  // rule as a new bill.
  EXPECT_EQ(editOpeningBill(session, "P00001", kHead, "B1", "20240101", {"B1", "20240101", "0", "C"}),
            BillFault::ZeroAmount);
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -100.00"});
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Bill not found, it may have been deleted by another user",
                                                      "Bill Amount is Zero"}));
}

TEST_F(Openings, DeleteAsksWithNoPreselectedAndNoKeepsTheBill) {
  billRow("P00001", "B1", "20240101", "-100.00");
  // No answer is scripted, so the question falls to its No, and the result is Declined rather than
  // a fault of the bill.
  EXPECT_EQ(deleteOpeningBill(session, "P00001", kHead, "B1", "20240101"), BillFault::Declined);
  const auto questions = ui.callsOf(ScriptedUi::Kind::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].text, "Are You Sure ");
  EXPECT_EQ(questions[0].title, "ORV:Confirmation");
  EXPECT_EQ(questions[0].answer, "No");
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -100.00"});
}

TEST_F(Openings, ABillWithASettlementIsNotDeleted) {
  billRow("P00001", "B1", "20240101", "-100.00");
  // A receipt of 40.00 against the 100.00 bill. A part settlement is enough to block the deletion,
  // which would leave this row pointing at a bill that is gone.
  billRow("P00001", "B1", "20240101", "40.00", kHead, "C01000007", "1");
  // Yes is ready as the answer, so a bill that stays was kept by the settlement check and not by a
  // No.
  ui.questionAnswers = {true};
  EXPECT_EQ(deleteOpeningBill(session, "P00001", kHead, "B1", "20240101"), BillFault::Settled);
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"Bill is Adjusted in Receipt/Payment, Cann't Delete"});
  EXPECT_EQ(rowsOf("olgr"), 2);
  // The settlement row is no opening bill of its own.
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -100.00"});
}

// Closing drops the zero bills within its own account and branch, then works out both openings
// anew from the bills that remain. The company opening adds up the account's bills over all
// branches, the branch opening those of one branch.
TEST_F(Openings, ClosingRemovesOnlyThisAccountsZeroBillsOfThisBranchAndSetsBothOpenings) {
  billRow("P00001", "B1", "20240101", "-500.00");
  billRow("P00001", "B2", "20240102", "0.00");
  billRow("P00001", "B3", "20240103", "-250.00", kOther);
  billRow("P00001", "B4", "20240104", "0.00", kOther);  // another seat's branch
  billRow("P00002", "B5", "20240105", "0.00");          // another account
  billRow("P00001", "B1", "20240101", "100.00", kHead, "C01000001", "1");  // a settlement: no opening
  // A stale figure that must be replaced, not added to.
  openingRow("P00001", kHead, "-999.00");
  const auto after = closeOpeningBills(session, "P00001", kHead);
  ASSERT_TRUE(after.has_value());
  // B1 and B3 give -500 - 250 = -750.00 for the company, and B1 alone gives -500.00 for the
  // branch. Had the settlement of 100.00 counted, these would be -650.00 and -400.00.
  EXPECT_EQ(after->company, Amount::fromPaise(-75000));
  EXPECT_EQ(after->branch, Amount::fromPaise(-50000));
  EXPECT_EQ(companyOpening("P00001"), Amount::fromPaise(-75000));
  EXPECT_EQ(branchOpening("P00001", kHead), Amount::fromPaise(-50000));
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -500.00"});
  // The zero bill of the other branch stays, because a seat there may just have entered it and not
  // be done.
  EXPECT_EQ(listed("P00001", kOther), (std::vector<std::string>{"B3 20240103 -250.00", "B4 20240104 0.00"}));
  EXPECT_EQ(listed("P00002"), std::vector<std::string>{"B5 20240105 0.00"});
}

TEST_F(Openings, ClosingWithoutBillsReplacesANetOpeningByZero) {
  // A bill-wise account still carrying a net figure of -300.00 from before, with no bills to
  // account for it.
  add("mas", {{"code", Value("P00003")}, {"name", Value("OLD NET")}, {"f_msch", Value("001")},
              {"outvw", Value(true)}, {"opbal", Value("-300.00")}});
  const auto after = closeOpeningBills(session, "P00003", kHead);
  ASSERT_TRUE(after.has_value());
  // The bills are the sole source of the opening here: none of them means zero, and the old
  // -300.00 is lost.
  EXPECT_EQ(companyOpening("P00003"), Amount());
  // The branch row is made when the account had none.
  EXPECT_EQ(branchOpening("P00003", kHead), Amount());
}

// ---- rights

struct Refusal {
  const char* name;
  const char* menuid;
  int level;
  std::function<bool(Session&)> refused;  // runs the action; true when it was refused
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }


class ViewOnly : public Openings, public ::testing::WithParamInterface<Refusal> {};

// One body serves all the actions, so it seeds a bill and both openings and then checks all of
// them, along with the folio, whichever action was tried.
TEST_P(ViewOnly, UserIsRefusedAndNothingChanges) {
  const Refusal& c = GetParam();
  billRow("P00001", "B1", "20240101", "-100.00");
  openingRow("K00001", kHead, "1000.00");
  // Comes after the rows are in place and replaces the level 1 of the setup for this menu id.
  rights(c.menuid, c.level);
  ui.questionAnswers = {true};
  EXPECT_TRUE(c.refused(session));
  EXPECT_EQ(messageTexts(), std::vector<std::string>{"You are not authorized"});
  // The right is checked before the question is asked. With Yes scripted above, an action that
  // asked first would go on to delete.
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Question).size(), 0u);
  EXPECT_EQ(listed("P00001"), std::vector<std::string>{"B1 20240101 -100.00"});
  EXPECT_EQ(companyOpening("K00001"), Amount::rupees(1000));
  EXPECT_EQ(branchOpening("K00001", kHead), Amount::rupees(1000));
  EXPECT_EQ(rowOf("mas", "K00001").trimmed("lfno"), "");
}

// Each level grants something, but not the action tried: 3 does not allow an edit, 4 no deletion,
// 5 no change at all of those tried with it, and 6 is still too little for deleting all openings.
INSTANTIATE_TEST_SUITE_P(
    Rights, ViewOnly,
    ::testing::Values(
        Refusal{"add_bill_view_only", "acopb", 5,
                [](Session& s) {
                  return addOpeningBill(s, "P00001", kHead, {"B2", "20240101", "10", "D"}) == BillFault::NotAuthorized;
                }},
        Refusal{"edit_bill_add_only", "acopb", 3,
                [](Session& s) {
                  return editOpeningBill(s, "P00001", kHead, "B1", "20240101", {"B1", "20240101", "9", "C"}) ==
                         BillFault::NotAuthorized;
                }},
        Refusal{"delete_bill_edit_only", "acopb", 4,
                [](Session& s) { return deleteOpeningBill(s, "P00001", kHead, "B1", "20240101") == BillFault::NotAuthorized; }},
        Refusal{"delete_all_add_and_edit", "acopb", 6, [](Session& s) { return !deleteAllOpenings(s); }},
        Refusal{"net_balance_view_only", "acopb", 5,
                [](Session& s) {
                  return saveNetOpening(s, "K00001", kHead, Amount::rupees(5), Amount::rupees(5)) ==
                         OpeningFault::NotAuthorized;
                }},
        Refusal{"settings_view_only", "lfno", 5,
                [](Session& s) { return saveAccountSetting(s, "K00001", "12", "F-1", true) == SettingFault::NotAuthorized; }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- branch rows and the net balance

TEST_F(Openings, WithOneBranchANewBranchRowStartsWithTheCompanyOpening) {
  // An existing row whose -40.00 differs from the company opening of zero, so overwriting it would
  // show.
  openingRow("P00002", kHead, "-40.00");
  // Four accounts less the one that already has its row make three. The number returned counts
  // rows made, not accounts looked at.
  EXPECT_EQ(ensureBranchRows(session, kHead), 3);
  EXPECT_EQ(branchOpening("K00001", kHead), Amount::rupees(1000));
  EXPECT_EQ(branchOpening("P00002", kHead), Amount::fromPaise(-4000));  // kept as it was
  EXPECT_EQ(row("masot", "code", "K00001").trimmed("f_msch"), "001");
  // A second opening makes nothing twice.
  EXPECT_EQ(ensureBranchRows(session, kHead), 0);
  EXPECT_EQ(rowsOf("masot"), 4);
}

// A missing table is no error: it is created, opened under its alias and filled in the same call,
// so later reads such as netOpening find it.
TEST_F(Openings, ACompanyWithoutTheBranchOpeningTableGetsItWithItsRows) {
  engine::Workspace& ws = session.workspace();
  const std::string file = table("masot").path();
  // The table must be closed before its files are removed, and the path is read beforehand because
  // it comes from the open table.
  ws.close(ws.areaOf("masot"));
  // Both spellings are tried, as names are case-sensitive on some file systems; removing a file
  // that is not there does no harm.
  for (const char* ext : {".dbf", ".cdx", ".DBF", ".CDX"}) {
    std::filesystem::path p(file);
    std::filesystem::remove(p.replace_extension(ext));
  }
  ASSERT_EQ(ws.byAlias("masot"), nullptr);
  EXPECT_EQ(ensureBranchRows(session, kHead), 4);
  ASSERT_NE(ws.byAlias("masot"), nullptr);
  EXPECT_EQ(branchOpening("K00001", kHead), Amount::rupees(1000));
  EXPECT_EQ(netOpening(session, "K00001", kHead).branch, Amount::rupees(1000));
}

// Another seat holds the branch openings and makes a row meanwhile: this
// seat waits, reads again under the lock and makes no row twice.
TEST_F(Openings, BranchRowsAreMadeUnderTheLockAfterAReRead) {
  // A second handle on the same file plays the other seat. It holds the table lock before
  // ensureBranchRows starts, which forces the wait.
  auto otherSeat = engine::Table::open(table("masot").path());
  ASSERT_TRUE(otherSeat->tryLockTable());
  int waits = 0;
  ui.onWait = [&](const std::string&) {
    // The hook may be called for several waits, but the row is to be added and the lock given up
    // just once.
    if (waits++ > 0) return;
    otherSeat->appendRecord({{"code", Value("K00001")}, {"f_msch", Value("001")}, {"f_mbrnch", Value(kHead)},
                             {"opbal", Value("1000.00")}});
    // The row is flushed before the lock is released. The other way round, the waiting seat could
    // get the lock and read the file before the row was in it.
    otherSeat->flush();
    otherSeat->unlockTable();
  };
  // Three and not four: K00001's row came in during the wait. A list of missing rows made before
  // the lock and not read again would give K00001 a second row, and five in all.
  EXPECT_EQ(ensureBranchRows(session, kHead), 3);
  // Without at least one wait the two seats never met and the counts would prove nothing.
  EXPECT_GE(waits, 1);
  EXPECT_EQ(branchRows("K00001"), 1);
  EXPECT_EQ(rowsOf("masot"), 4);
}

// With a second branch the company opening cannot be handed to a branch row: 1000.00 copied to
// both would make 2000.00 of it. The amounts are left at zero to be entered for each branch.
TEST_F(Openings, WithTwoBranchesANewBranchRowStartsAtZero) {
  secondBranch();
  EXPECT_EQ(ensureBranchRows(session, kOther), 4);
  EXPECT_EQ(branchOpening("K00001", kOther), Amount());
  // The call for a single account follows the same rule, returning 1 when it made the row and 0
  // when it was there.
  EXPECT_EQ(ensureBranchRow(session, "K00001", kHead), 1);
  EXPECT_EQ(branchOpening("K00001", kHead), Amount());
  EXPECT_EQ(ensureBranchRow(session, "K00001", kHead), 0);
  EXPECT_EQ(branchRows("K00001"), 2);
}

// With a single branch there is one figure to keep, so the branch amount passed last, 99 here, is
// ignored and the company's -123.45 goes into each of the account's branch rows, even one whose
// branch is not in the branch table.
TEST_F(Openings, WithOneBranchTheNetBalanceGoesToTheCompanyAndEveryBranchRow) {
  openingRow("P00002", kHead, "0.00");
  openingRow("P00002", kOther, "-7.00");  // a row of a branch since removed
  EXPECT_EQ(saveNetOpening(session, "P00002", kHead, Amount::fromPaise(-12345), Amount::rupees(99)),
            OpeningFault::None);
  EXPECT_EQ(companyOpening("P00002"), Amount::fromPaise(-12345));
  EXPECT_EQ(branchOpening("P00002", kHead), Amount::fromPaise(-12345));
  EXPECT_EQ(branchOpening("P00002", kOther), Amount::fromPaise(-12345));
}

// With two branches the two amounts are kept apart. The working branch gets its row made if it has
// none, and rows of the other branches are not written.
TEST_F(Openings, WithTwoBranchesTheBranchAmountGoesToTheWorkingBranchOnlyAndMarksTheAccount) {
  secondBranch();
  openingRow("P00002", kHead, "-5.00");
  EXPECT_EQ(saveNetOpening(session, "P00002", kOther, Amount::rupees(-300), Amount::rupees(-100)),
            OpeningFault::None);
  EXPECT_EQ(companyOpening("P00002"), Amount::rupees(-300));
  EXPECT_EQ(branchOpening("P00002", kOther), Amount::rupees(-100));
  // The head branch keeps its -5.00, though that and the -100.00 do not add up to the company's
  // -300.00; the save does not force them to agree.
  EXPECT_EQ(branchOpening("P00002", kHead), Amount::fromPaise(-500));
  const OpeningList list = openingList(session, kOther);
  std::map<std::string, std::string> names;
  for (const OpeningRow& r : list.rows) names[r.code] = r.name;
  // The star marks an account whose branch row differs from the company opening, here -100.00
  // against -300.00.
  EXPECT_EQ(names["P00002"], "*NET PARTY");
  EXPECT_EQ(names["K00001"], "CAPITAL");  // no row for the branch: no mark
}

TEST_F(Openings, ABooksOwnAccountTakesNoOpeningHere) {
  // The refusal is repeated at both doors, on choosing the entry and on saving, so the message is
  // expected twice.
  EXPECT_EQ(openingEntryFor(session, "C01BBB"), OpeningEntry::BookAccount);
  EXPECT_EQ(saveNetOpening(session, "C01BBB", kHead, Amount::rupees(50), Amount::rupees(50)),
            OpeningFault::BookAccount);
  EXPECT_EQ(messageTexts(), (std::vector<std::string>{"Opening of a book is set in the Book Master",
                                                      "Opening of a book is set in the Book Master"}));
  EXPECT_EQ(companyOpening("C01BBB"), Amount());
  // Refused before anything is made: not even an empty branch row is left behind.
  EXPECT_EQ(branchRows("C01BBB"), 0);
}

// An account with the FIFO setting and the entry it must lead to. The same account P00001 appears
// with both settings, as its bill-wise flag alone does not decide.
struct Route {
  const char* name;
  const char* account;
  bool fifo;
  OpeningEntry entry;
};
void PrintTo(const Route& c, std::ostream* os) { *os << c.name; }


class Routes : public Openings, public ::testing::WithParamInterface<Route> {};

// The setting is changed after the setup has run, which had turned it off.
TEST_P(Routes, F3LeadsToTheEntryOfTheAccountsKind) {
  globals().FIFO = GetParam().fifo;
  EXPECT_EQ(openingEntryFor(session, GetParam().account), GetParam().entry);
}

// An empty code is what an empty list hands over. Like a code not on file, it opens nothing
// instead of falling through to the net balance.
INSTANTIATE_TEST_SUITE_P(Accounts, Routes,
                         ::testing::Values(Route{"bill_wise_to_bills", "P00001", false, OpeningEntry::Bills},
                                           Route{"bill_wise_with_fifo_to_net", "P00001", true, OpeningEntry::NetBalance},
                                           Route{"plain_to_net", "P00002", false, OpeningEntry::NetBalance},
                                           Route{"empty_list_opens_nothing", "", false, OpeningEntry::None},
                                           Route{"unknown_opens_nothing", "ZZZZZZ", false, OpeningEntry::None}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deleting all openings removes the branch rows and zeroes the company figures but leaves the
// opening bills. For a bill-wise account the bills are enough to bring both openings back.
TEST_F(Openings, DeleteAllClearsBothOpeningsKeepsTheBillsAndClosingTheBillsRestoresThem) {
  billRow("P00001", "B1", "20240101", "-400.00");
  billRow("P00001", "B2", "20240201", "150.00");
  openingRow("P00001", kHead, "-250.00");
  openingRow("K00001", kHead, "1000.00");
  // A row of the second branch as well: the deletion is not limited to the working branch.
  openingRow("K00001", kOther, "1000.00");
  ui.questionAnswers = {true};
  ASSERT_TRUE(deleteAllOpenings(session));
  EXPECT_EQ(rowsOf("masot"), 0);
  EXPECT_EQ(companyOpening("K00001"), Amount());
  EXPECT_EQ(rowsOf("olgr"), 2);
  const OpeningList list = openingList(session, kHead);
  // The rows are gone rather than zeroed, so the list has no branch figure to show; the code is
  // added to tell which account failed.
  for (const OpeningRow& r : list.rows) EXPECT_FALSE(r.branch.has_value()) << r.code;
  ASSERT_TRUE(closeOpeningBills(session, "P00001", kHead).has_value());
  // Worked out again from the bills that were kept: -400.00 + 150.00 = -250.00.
  EXPECT_EQ(companyOpening("P00001"), Amount::rupees(-250));
  EXPECT_EQ(branchOpening("P00001", kHead), Amount::rupees(-250));
}

TEST_F(Openings, DeleteAllAnsweredNoChangesNothing) {
  openingRow("K00001", kHead, "1000.00");
  // No answer is scripted, which counts as No. The return value is false for this as well as for a
  // missing right.
  EXPECT_FALSE(deleteAllOpenings(session));
  EXPECT_EQ(rowsOf("masot"), 1);
  EXPECT_EQ(companyOpening("K00001"), Amount::rupees(1000));
}

TEST_F(Openings, TheListShowsEachAccountsOpeningsSidesMarksAndTotals) {
  openingRow("K00001", kHead, "1000.00");
  openingRow("P00002", kHead, "-60.00");
  const OpeningList list = openingList(session, kHead);
  std::vector<std::string> shown;
  for (const OpeningRow& r : list.rows)
    shown.push_back(r.name + "|" + r.company.text() + "|" + (r.branch ? r.branch->text() : "-") + "|" +
                    yesNo(r.billWise));
  // The order is by name without the star, which would otherwise sort before the letters. CAPITAL
  // has equal openings and no mark, NET PARTY differs and has one, and accounts without a branch
  // row show a dash and no mark.
  EXPECT_EQ(shown, (std::vector<std::string>{"BILLWISE PARTY|0.00|-|YES", "CAPITAL|1000.00|1000.00| NO",
                                             "CASH BOOK|0.00|-| NO", "*NET PARTY|0.00|-60.00| NO"}));
  EXPECT_EQ(list.credit, Amount::rupees(1000));
  // NET PARTY's 60.00 debit is a branch figure only, so it is missing from the company totals and
  // stands as a positive amount in the branch debit.
  EXPECT_EQ(list.debit, Amount());
  EXPECT_EQ(list.branchCredit, Amount::rupees(1000));
  EXPECT_EQ(list.branchDebit, Amount::rupees(60));
}

// Total debits and credits with the difference expected. The amount goes into the field of the
// smaller side, so that both come out equal: debits 500 and credits 300 put 200 under credit.
struct Difference {
  const char* name;
  std::int64_t debit, credit;  // rupees
  bool shown;
  std::int64_t debitField, creditField;
};
void PrintTo(const Difference& c, std::ostream* os) { *os << c.name; }


// The calculation works on two amounts alone, so these cases need no company or tables.
class Differences : public ::testing::TestWithParam<Difference> {};

TEST_P(Differences, CreditLessDebitShowsUnderItsSide) {
  const Difference& c = GetParam();
  const OpeningDifference d = openingDifference(Amount::rupees(c.debit), Amount::rupees(c.credit));
  EXPECT_EQ(d.shown, c.shown);
  EXPECT_EQ(d.debitField, Amount::rupees(c.debitField));
  EXPECT_EQ(d.creditField, Amount::rupees(c.creditField));
}

// One case for each way the totals can lean, and one in balance, where both fields stay zero and
// nothing is to be shown.
INSTANTIATE_TEST_SUITE_P(Totals, Differences,
                         ::testing::Values(Difference{"debits_500_credits_300", 500, 300, true, 0, 200},
                                           Difference{"credits_more", 300, 500, true, 200, 0},
                                           Difference{"in_balance", 700, 700, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- interest rate, folio and bill-to-bill flag

TEST_F(Openings, AnAccountWithoutRateShowsZeroRightAligned) {
  // Right-aligned in twelve places with two decimals, so 18.5 gains a zero and rates of different
  // lengths line up at the point.
  EXPECT_EQ(rateText(Decimal()), "        0.00");
  EXPECT_EQ(rateText(*Decimal::parse("18.5")), "       18.50");
}

// Saves rate, folio and the bill-to-bill flag together, then checks that another account did not
// change with them.
TEST_F(Openings, SettingsAreWrittenToTheAccountOnly) {
  EXPECT_EQ(saveAccountSetting(session, "P00002", "18.5", "F-12", true), SettingFault::None);
  const auto s = accountSetting(session, "P00002");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->intrate, *Decimal::parse("18.50"));
  EXPECT_EQ(s->lfno, "F-12");
  EXPECT_TRUE(s->outvw);
  EXPECT_FALSE(accountSetting(session, "K00001")->outvw);
  // Turning bill-to-bill off leaves the account's bill rows.
  billRow("P00001", "B1", "20240101", "-100.00");
  // An empty rate and folio are accepted, so a field left blank is no BadRate.
  EXPECT_EQ(saveAccountSetting(session, "P00001", "", "", false), SettingFault::None);
  // The flag only steers how the account is handled; its bill stays on file when the flag goes
  // off.
  EXPECT_EQ(rowsOf("olgr"), 1);
  EXPECT_FALSE(accountSetting(session, "P00001")->outvw);
  // The list by name.
  std::vector<std::string> names;
  for (const AccountSetting& a : accountSettings(session)) names.push_back(a.name);
  // Sorted by name and not by code, which would put the cash book C01BBB first.
  EXPECT_EQ(names, (std::vector<std::string>{"BILLWISE PARTY", "CAPITAL", "CASH BOOK", "NET PARTY"}));
}

// A settings entry that must not be saved. An empty message stands for a refusal without any text,
// as when the list has no account to save to.
struct BadSetting {
  const char* name;
  const char* code;
  const char* rate;
  const char* lfno;
  SettingFault fault;
  const char* message;  // "" none
};
void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name; }


class BadSettings : public Openings, public ::testing::WithParamInterface<BadSetting> {};

// Each save passes true for the flag and K00001 starts with it off, so a write made before the
// check would show even where rate and folio are the wrong ones.
TEST_P(BadSettings, AreRefusedAtTheFieldAndWriteNothing) {
  const BadSetting& c = GetParam();
  EXPECT_EQ(saveAccountSetting(session, c.code, c.rate, c.lfno, true), c.fault);
  // K00001 is read in the case without an account too: the save must not land on some other
  // account instead.
  const auto s = accountSetting(session, "K00001");
  EXPECT_EQ(s->intrate, Decimal());
  EXPECT_EQ(s->lfno, "");
  EXPECT_FALSE(s->outvw);
  // With no message expected the list must be empty; a list holding one empty text would be
  // something else.
  EXPECT_EQ(messageTexts(), std::string(c.message).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.message});
}

// The limits from outside: below zero, 100 where 99.99 is the most, a third decimal, and a folio
// of eleven characters. All the rate faults share one message.
INSTANTIATE_TEST_SUITE_P(
    Entry, BadSettings,
    ::testing::Values(
        BadSetting{"rate_below_zero", "K00001", "-1", "", SettingFault::BadRate, "Interest Rate must be between 0 and 99.99"},
        BadSetting{"rate_of_100", "K00001", "100", "", SettingFault::BadRate, "Interest Rate must be between 0 and 99.99"},
        BadSetting{"rate_of_three_decimals", "K00001", "12.345", "", SettingFault::BadRate,
                   "Interest Rate must be between 0 and 99.99"},
        BadSetting{"rate_not_a_number", "K00001", "12%", "", SettingFault::BadRate,
                   "Interest Rate must be between 0 and 99.99"},
        BadSetting{"folio_of_eleven", "K00001", "12", "ABCDEFGHIJK", SettingFault::LongFolio,
                   "Ledger Folio can not be more than 10 characters"},
        BadSetting{"empty_list_saves_to_no_account", "", "12", "F", SettingFault::NoAccount, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Openings, TheLargestRateFits) {
  // The highest rate and a folio of exactly ten characters, both just inside the limits refused
  // above, come back whole and not cut or rounded.
  EXPECT_EQ(saveAccountSetting(session, "K00001", "99.99", "ABCDEFGHIJ", false), SettingFault::None);
  EXPECT_EQ(accountSetting(session, "K00001")->intrate, *Decimal::parse("99.99"));
  EXPECT_EQ(accountSetting(session, "K00001")->lfno, "ABCDEFGHIJ");
}

}  // namespace
}  // namespace orv::programs::accounts::testing
