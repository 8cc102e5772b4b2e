// Vehicle registrations and the buyers' receipts: the RTO reckoned once at
// the rupee, the two rows of a posted registration under "RTR" + key, the
// receipt check under the receipts' lock, Space and F10, the delete that
// releases the receipt, a closed year's registration kept out of this
// year's ledger, the keys of two seats, and Recreate Ledger.
#include "programs/posting/registration_posting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <ostream>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/posting/posting_keys.h"
#include "support/processes.h"
#include "support/test_company.h"

namespace orv::programs::posting {
namespace {

using engine::Value;

// Test names may hold only letters, digits and underscores, so each other character becomes one
// underscore: "900 at 8.5" turns into "900_at_8_5". Two cases of one suite must therefore differ
// in more than punctuation, or their names collide.
std::string caseName(const char* name) {
  std::string out;
  // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
  // can be.
  for (const char* c = name; *c; ++c) out += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return out;
}

// The figures are kept as text and parsed in the test, so no binary fraction comes between the
// written case and the reckoning.
struct RtoCase {
  const char* name;
  const char *price, *pct, *rto;
};
// Found by googletest through the argument's namespace; without it a failing case would be printed
// as the raw bytes of its pointers.
void PrintTo(const RtoCase& c, std::ostream* os) { *os << c.name; }
class RegistrationRtoCases : public ::testing::TestWithParam<RtoCase> {};

// The parse results are dereferenced unchecked, so every figure in a case must be text that
// parses.
TEST_P(RegistrationRtoCases, IsThePriceAtTheRateRoundedOnceToTheRupee) {
  const RtoCase& c = GetParam();
  EXPECT_EQ(registrationRto(*Amount::parse(c.price), *Decimal::parse(c.pct)), *Amount::parse(c.rto));
}

// The case of 99 at 0.5 catches double rounding: 0.495 rounded to the paisa first gives 0.50,
// which would then become 1, while one rounding gives 0. 50.50 and 50.05 stand on the two sides of
// the half: 51 and 50.
INSTANTIATE_TEST_SUITE_P(Registration, RegistrationRtoCases,
                         ::testing::Values(RtoCase{"900 at 8.5 is 76.50, a half away from zero", "900", "8.5", "77"},
                                           RtoCase{"1010 at 5 is 50.50", "1010", "5", "51"},
                                           RtoCase{"1001 at 5 is 50.05", "1001", "5", "50"},
                                           RtoCase{"99999 at 6.5 is 6499.935", "99999", "6.5", "6500"},
                                           RtoCase{"99 at 0.5 is 0.495, not rounded twice", "99", "0.5", "0"},
                                           RtoCase{"three decimals of the rate", "100000", "8.125", "8125"}),
                         [](const ::testing::TestParamInfo<RtoCase>& i) { return caseName(i.param.name); });

// The charges add up to 527 once the RTO is reckoned: 77 + 100 + 50 + 150 + 90 + 60. The price of
// 900 is only the base of the rate and is not part of that total. No receipt number is set, and
// the posting mark keeps its default, which the save stores as 1.
Registration sample() {
  Registration r;
  r.date = "20240615";
  r.slno = 1;
  r.regno = "MH31 AB 1234";
  r.debit = "A00001";
  r.credit = "R00001";
  r.price = Amount::rupees(900);
  // 85 with one decimal place, that is 8.5 percent; on 900 this makes 76.50 and so an RTO of 77.
  r.rtoper = Decimal(85, 1);
  r.rto = Amount::rupees(5);  // typed: replaced by the rate's result
  r.regfee = Amount::rupees(100);
  r.smart = Amount::rupees(50);
  r.numplate = Amount::rupees(150);
  r.hypfee = Amount::rupees(90);
  r.offexp = Amount::rupees(60);
  return r;
}

// Works on the plan alone, without opening a table. The amount must be filled in by
// withRegistrationAmount before planning, since the plan's rows carry r.amount as it stands.
TEST(RegistrationPlan, APostedRegistrationDebitsTheBuyerAndCreditsTheOfficeUnderRtr) {
  Registration r = withRegistrationAmount(sample());
  EXPECT_EQ(r.rto, Amount::rupees(77));
  EXPECT_EQ(r.amount, Amount::rupees(527));
  // Nothing is saved here, so the key is given by hand; the plan puts "RTR" before it.
  r.unq = "000004";
  const PostingPlan p = planRegistration(r, "RAM KUMAR", "R.T.O. NAGPUR", "000002", true);
  EXPECT_EQ(p.key, "RTR000004") << "not the on-road charges' RTO form";
  EXPECT_TRUE(p.removeLedger);
  ASSERT_EQ(p.ledger.size(), 2u);
  EXPECT_EQ(p.ledger[0].account, "A00001");
  // A debit is negative and a credit positive, so the two rows cancel. Each row's desa names the
  // other side: the buyer's row shows the office, the office's row the buyer.
  EXPECT_EQ(p.ledger[0].amt, -Amount::rupees(527));
  EXPECT_EQ(p.ledger[0].desa, "R.T.O. NAGPUR");
  EXPECT_EQ(p.ledger[0].desb, "Veh.Reg.No: MH31 AB 1234");
  EXPECT_EQ(p.ledger[1].account, "R00001");
  EXPECT_EQ(p.ledger[1].amt, Amount::rupees(527));
  EXPECT_EQ(p.ledger[1].desa, "RAM KUMAR");
  EXPECT_EQ(p.branch, "000002");
  EXPECT_EQ(refusalOf(p), "");
  // In all three cases the plan only removes: rows posted earlier must go even though none replace
  // them. Mark 2 is a saved No and mark 0 an unposted one; mark 1 alone does not post when the
  // date lies outside the year. The first element names std::tuple to give the whole list its
  // type.
  for (const auto& [what, postyn, inYear] :
       {std::tuple{"saved with posting No", 2, true}, {"unposted from the browser", 0, true},
        {"posted, of another year", 1, false}}) {
    r.postyn = postyn;
    const PostingPlan none = planRegistration(r, "", "", "000000", inYear);
    EXPECT_TRUE(none.removeLedger && none.removesOnly && none.ledger.empty()) << what;
  }
}

// Each test gets a company and session of its own. The helpers write through the program's own
// saves, while rowsOf reads the ledger table directly, so what is checked is what was stored and
// not what a save reported.
class Registrations : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ = &company_.openAsAdministrator(session_);
    engine::Table& mas = table("mas");
    // A00001 and A00002 serve as buyers and R00001 as the office; sample() debits the first and
    // credits the last.
    for (const auto& [code, name] : std::vector<std::pair<const char*, const char*>>{
             {"A00001", "RAM KUMAR"}, {"A00002", "SITA DEVI"}, {"R00001", "R.T.O. NAGPUR"}})
      mas.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"add1", Value("MAIN ROAD")},
                        {"city", Value("NAGPUR")}, {"f_msch", Value("C01")}});
    mas.flush();
  }
  // The tables are closed here, while the session and the company they belong to still exist.
  void TearDown() override { session_.workspace().closeAll(); }

  // The alias must be open in this session: the result is dereferenced without a check.
  engine::Table& table(const char* alias) { return *session_.workspace().byAlias(alias); }
  // Returns "account/branch" with the amount for every ledger row under the registration's key, in
  // the order the scan meets them. Tests compare the whole list, so an extra row, a missing row or
  // a changed order fails.
  std::vector<std::pair<std::string, Amount>> rowsOf(const std::string& unq) {
    std::vector<std::pair<std::string, Amount>> out;
    engine::Table& lgr = table("lgr");
    engine::TablePlace keep(lgr);
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip())
      if (lgr.trimmed("unq") == vehicleRegistrationKey(unq))
        out.emplace_back(lgr.trimmed("f_mas") + "/" + lgr.trimmed("f_mbrnch"), Amount::ofStored(lgr.text("amt")));
    return out;
  }
  // Adds a receipt of 600.00 and returns its key. A refusal is reported with EXPECT, so the test
  // runs on and later checks may fail as a consequence.
  std::string receipt(const char* account, std::int64_t recno, const char* date = "20240610") {
    RegistrationReceipt c;
    c.recno = recno;
    c.date = date;
    c.account = account;
    c.amt = Amount::rupees(600);
    const ReceiptSave s = saveReceipt(session_, c, true);
    EXPECT_TRUE(s.saved()) << s.refusal;
    return s.unq;
  }
  // Gives the key of the registration the receipt is linked to, an empty text while it is pending,
  // and "gone" when the receipt no longer exists, so a deleted receipt cannot pass for a pending
  // one.
  std::string linkOf(const std::string& receiptUnq) {
    const auto c = readReceipt(session_, receiptUnq);
    return c ? c->registration : "gone";
  }
  // With add the record gets a new key whatever r.unq holds; without it, r must carry the key of
  // the record to change, as one read back does.
  RegistrationSave save(const Registration& r, bool add = true) { return saveRegistration(session_, r, add); }

  // The order of these members matters: session_ is built on ui_, and destruction runs backwards,
  // so the session goes first and the company last.
  orv::testing::TestCompany company_{"orv_registrations"};
  ScriptedUi ui_;
  Session session_{ui_};
  data::CompanyGlobals* g_ = nullptr;
};

TEST_F(Registrations, TheFirstIsKeyOneSerialOneAndPostsTwoRowsInTheSaversBranch) {
  EXPECT_EQ(nextRegistrationSerial(session_), 1);
  // The branch is set before the save because the ledger rows take it from the session at that
  // moment.
  session_.globals().branchcode = "000003";
  const RegistrationSave s = save(sample());
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.unq, "000001");
  EXPECT_TRUE(s.receiptNotValid) << "receipt number 0 names no receipt";
  EXPECT_EQ(rowsOf(s.unq), (std::vector<std::pair<std::string, Amount>>{{"A00001/000003", -Amount::rupees(527)},
                                                                         {"R00001/000003", Amount::rupees(527)}}));
  // The save takes its argument as const, so the reckoned RTO and amount can be seen only by
  // reading the record back.
  const auto back = readRegistration(session_, s.unq);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rto, Amount::rupees(77)) << "the typed RTO replaced";
  EXPECT_EQ(back->amount, Amount::rupees(527));
  EXPECT_EQ(back->postyn, 1);
  EXPECT_EQ(nextRegistrationSerial(session_), 2);
}

// Each case checks registrationFault by itself and then that the save refuses with the same
// message, so the two cannot drift apart.
TEST_F(Registrations, BadFiguresAndAZeroAmountWriteNothing) {
  // spoil is a plain function pointer, so the lambdas below cannot capture anything.
  struct Case {
    const char* name;
    void (*spoil)(Registration&);
    const char* box;
  };
  const Case cases[] = {
      {"amount 0", [](Registration& r) { r = Registration{}; r.date = "20240615"; }, "amount"},
      {"a registration number of 16", [](Registration& r) { r.regno = "1234567890123456"; }, "regno"},
      {"a serial of 8 digits", [](Registration& r) { r.slno = 10000000; }, "slno"},
      {"a receipt number of 8 digits", [](Registration& r) { r.recno = 10000000; }, "recno"},
      {"an RTO % of 100", [](Registration& r) { r.rtoper = Decimal::whole(100); }, "rtoper"},
      {"a charge of 10000000.00", [](Registration& r) { r.oth = Amount::rupees(10000000); }, "charges"},
      {"a total beyond N10.2",
       [](Registration& r) {
         // Each charge is 9999999.99, the most an N10.2 field holds, and passes by itself. With
         // the sample's 527.00 the total is 20000526.98, so the fault must name "amount" and not
         // "charges".
         r.oth = Amount::fromPaise(999999999);
         r.green = Amount::fromPaise(999999999);
       },
       "amount"},
      {"a date after the year", [](Registration& r) { r.date = "20250401"; }, "date"},
  };
  // Every round starts from a fresh sample, so one case's fault cannot hide the next one's.
  for (const Case& c : cases) {
    Registration r = sample();
    c.spoil(r);
    const RegistrationFault f = registrationFault(r, *g_);
    EXPECT_EQ(f.box, c.box) << c.name << ": " << f.message;
    const RegistrationSave s = save(r);
    EXPECT_FALSE(s.saved()) << c.name;
    EXPECT_EQ(s.refusal, f.message) << c.name;
  }
  // Counted after all the cases, so a row written by any of them shows here.
  EXPECT_EQ(table("vrto").recordCount(), 0u);
  EXPECT_EQ(table("lgr").recordCount(), 0u);
}

// In each case linkedReceipt is -1 exactly when valid is false: a receipt number that is not
// accepted leaves no link behind.
struct ReceiptCase {
  const char* name;
  // Receipts made first: account and number each.
  std::vector<std::pair<const char*, std::int64_t>> receipts;
  std::int64_t recno;        // typed on the registration
  bool valid;                // linked without the message
  int linkedReceipt;         // which receipt (index) holds the link after; -1 none
};
void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }
// The plain fixture carries no parameter, so the parameter interface is added beside it to share
// the same company and helpers.
class RegistrationReceipts : public Registrations, public ::testing::WithParamInterface<ReceiptCase> {};

// A receipt number that is not valid does not stop the save: the registration is stored and
// receiptNotValid only reports it.
TEST_P(RegistrationReceipts, AreLinkedOnlyWhenTheDebitPartysAndPending) {
  const ReceiptCase& c = GetParam();
  std::vector<std::string> made;
  for (const auto& [account, recno] : c.receipts) made.push_back(receipt(account, recno));
  Registration r = sample();
  r.recno = c.recno;
  r.recdate = "20240610";
  // 555 differs on purpose from the 600 of the receipt, so reading it back shows that the typed
  // figure was stored and not the receipt's own.
  r.recamt = Amount::rupees(555);
  const RegistrationSave s = save(r);
  ASSERT_TRUE(s.saved()) << s.refusal;
  EXPECT_EQ(s.receiptNotValid, !c.valid);
  // Every receipt is looked at, not just the expected one. With two receipts numbered 7 this shows
  // the second staying pending; with -1 no index matches and all of them must be unlinked.
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(linkOf(made[i]), static_cast<int>(i) == c.linkedReceipt ? s.unq : "") << "receipt " << i;
  const auto back = readRegistration(session_, s.unq);
  EXPECT_EQ(back->recno, c.recno) << "the typed receipt fields are stored";
  EXPECT_EQ(back->recamt, Amount::rupees(555));
}

INSTANTIATE_TEST_SUITE_P(
    Registration, RegistrationReceipts,
    ::testing::Values(ReceiptCase{"a pending receipt of the debit party", {{"A00001", 7}}, 7, true, 0},
                      ReceiptCase{"a receipt of another account", {{"A00002", 7}}, 7, false, -1},
                      ReceiptCase{"a number no receipt has", {{"A00001", 7}}, 8, false, -1},
                      ReceiptCase{"two receipts with one number: the first in table order",
                                  {{"A00001", 7}, {"A00001", 7}}, 7, true, 0}),
    [](const ::testing::TestParamInfo<ReceiptCase>& i) { return caseName(i.param.name); });

// One registration moves through the link's states, and each step builds on the one before:
// receipts 7 and 8 belong to its debit account, receipt 9 to another.
TEST_F(Registrations, EditingKeepsMovesOrLeavesTheLink) {
  const std::string first = receipt("A00001", 7), second = receipt("A00001", 8), other = receipt("A00002", 9);
  Registration r = sample();
  r.recno = 7;
  const std::string unq = save(r).unq;
  ASSERT_EQ(linkOf(first), unq);
  // A receipt linked to this registration already is accepted again.
  r = *readRegistration(session_, unq);
  RegistrationSave s = save(r, false);
  EXPECT_FALSE(s.receiptNotValid);
  EXPECT_EQ(linkOf(first), unq);
  // Onto another pending receipt of the same account: the old one pending.
  r.recno = 8;
  // One save does both halves of the move: it frees receipt 7 and links receipt 8. If only the
  // second half were done, receipt 7 could not be used by the next registration below.
  s = save(r, false);
  EXPECT_FALSE(s.receiptNotValid);
  EXPECT_EQ(linkOf(first), "");
  EXPECT_EQ(linkOf(second), unq);
  // A receipt linked to another registration is not valid: the link stays.
  Registration another = sample();
  // Receipt 7 can be taken here only because the move to 8 released it.
  another.recno = 7;
  const std::string anotherUnq = save(another).unq;
  ASSERT_EQ(linkOf(first), anotherUnq);
  r.recno = 7;
  // The record asks for receipt 7 while it still holds 8. As 7 is refused, 8 must not be released,
  // or the registration would lose its valid link to a failed edit.
  s = save(r, false);
  EXPECT_TRUE(s.receiptNotValid);
  EXPECT_EQ(linkOf(second), unq) << "the earlier link stays";
  EXPECT_EQ(linkOf(first), anotherUnq);
  EXPECT_EQ(linkOf(other), "");
}

TEST_F(Registrations, DeletingRemovesItsRowsAndReleasesItsReceipt) {
  const std::string c = receipt("A00001", 7);
  Registration r = sample();
  r.recno = 7;
  const std::string a = save(r).unq;
  // The second registration names no receipt, so only the first holds a link when both are
  // deleted.
  r.recno = 0;
  const std::string b = save(r).unq;
  ASSERT_EQ(linkOf(c), a);
  ASSERT_TRUE(deleteRegistration(session_, b));
  ASSERT_TRUE(deleteRegistration(session_, a));
  EXPECT_TRUE(rowsOf(a).empty());
  EXPECT_EQ(linkOf(c), "") << "pending again";
  EXPECT_EQ(receiptList(session_, ReceiptFilter::Pending).size(), 1u);
  // Keys 000001 and 000002 are gone and no registration is left, yet the next key is 000003, so it
  // does not come from the remaining rows.
  EXPECT_EQ(save(sample()).unq, "000003") << "deleted keys are not given again";
}

// The first registration's mark goes from 2 to 1 by the single toggle and then to 0 by the toggle
// of all, while the second goes from 2 to 1 in that same step. Unposting writes 0, never the 2 of
// a saved No.
TEST_F(Registrations, NoThenSpaceAndF10FlipThePosting) {
  Registration r = sample();
  r.postyn = 2;
  const std::string a = save(r).unq;
  EXPECT_TRUE(rowsOf(a).empty()) << "saved with posting No";
  EXPECT_FALSE(registrationList(session_)[0].posted);
  ASSERT_TRUE(toggleRegistration(session_, a));
  EXPECT_EQ(rowsOf(a).size(), 2u);
  EXPECT_TRUE(registrationList(session_)[0].posted);
  r.postyn = 2;
  const std::string b = save(r).unq;
  // Each registration is flipped by its own mark; they are not all brought to one state.
  ASSERT_TRUE(toggleAllRegistrations(session_));
  EXPECT_TRUE(rowsOf(a).empty()) << "the posted one unposted";
  EXPECT_EQ(readRegistration(session_, a)->postyn, 0);
  EXPECT_EQ(rowsOf(b).size(), 2u) << "the unposted one posted";
  EXPECT_EQ(readRegistration(session_, b)->postyn, 1);
}

TEST_F(Registrations, AClosedYearsRegistrationIsNeitherFlippedNorPostedAgain) {
  // As the year end copies it: dated before the open year, marked posted.
  table("vrto").appendRecord({{"unq", Value("000001")}, {"date", Value("20240310")}, {"f_mas", Value("A00001")},
                              {"f_mas2", Value("R00001")}, {"amount", Value(std::string("500.00"))},
                              {"postyn", Value(1.0)}});
  table("vrto").flush();
  // The two calls answer differently: the single toggle reports false for a closed year's row,
  // while the toggle of all reports success and passes over it.
  EXPECT_FALSE(toggleRegistration(session_, "000001"));
  EXPECT_TRUE(toggleAllRegistrations(session_));
  EXPECT_EQ(readRegistration(session_, "000001")->postyn, 1) << "it keeps its mark";
  // The mark of 1 alone must not bring rows back: the rebuild also has to look at the date.
  const RebuildResult rb = recreateLedger(session_, "reclgr");
  ASSERT_TRUE(rb.done) << rb.refusal;
  EXPECT_TRUE(rowsOf("000001").empty());
}

// Receipt 7 becomes linked through the registration saved here and receipt 3 stays pending, so
// each filter has something to keep and something to leave out.
TEST_F(Registrations, ReceiptsAreListedByTheirState) {
  const std::string a = receipt("A00001", 7, "20240601"), b = receipt("A00002", 3, "20240602");
  Registration r = sample();
  r.recno = 7;
  save(r);
  // A list row's registration field holds the vehicle's number, whereas the one readReceipt gives
  // holds the registration's key.
  auto listed = [&](ReceiptFilter f) {
    std::vector<std::string> out;
    for (const ReceiptRow& row : receiptList(session_, f)) out.push_back(row.unq + ":" + row.registration);
    return out;
  };
  EXPECT_EQ(listed(ReceiptFilter::All), (std::vector<std::string>{a + ":MH31 AB 1234", b + ":"}));
  EXPECT_EQ(listed(ReceiptFilter::Received), (std::vector<std::string>{a + ":MH31 AB 1234"}));
  EXPECT_EQ(listed(ReceiptFilter::Pending), (std::vector<std::string>{b + ":"}));
  // The next number follows the 3 of the later receipt and not the highest number, which would
  // give 8.
  EXPECT_EQ(nextReceiptNumber(session_), 4);
  // Editing a linked receipt keeps it linked; deleting it leaves the
  // registration its copies.
  RegistrationReceipt c = *readReceipt(session_, a);
  c.amt = Amount::rupees(650);
  ASSERT_TRUE(saveReceipt(session_, c, false).saved());
  EXPECT_EQ(linkOf(a), "000001");
  ASSERT_TRUE(deleteReceipt(session_, a));
  EXPECT_EQ(readRegistration(session_, "000001")->recno, 7);
  // A copy of the deleted receipt with a zero amount is refused with the same message that
  // registrations use for a zero amount.
  RegistrationReceipt zero = c;
  zero.amt = Amount();
  EXPECT_EQ(saveReceipt(session_, zero, true).refusal, kRegistrationZero);
  // The pending receipt a new registration of A00002 is offered.
  ASSERT_TRUE(pendingReceiptOf(session_, "A00002"));
  EXPECT_EQ(pendingReceiptOf(session_, "A00002")->unq, b);
  // This account's only receipt was deleted above, so there is nothing to offer.
  EXPECT_FALSE(pendingReceiptOf(session_, "A00001"));
}

// The first registration is posted and the second saved with No, so the rebuild must count one and
// write rows for that one alone.
TEST_F(Registrations, GuardsAndARebuildKeepWhatTheSavesWrote) {
  session_.globals().branchcode = "000001";
  Registration r = sample();
  r.model = "M00009";
  r.vehicle = "000000042";
  const std::string a = save(r).unq;
  r.postyn = 2;
  const std::string b = save(r).unq;
  receipt("A00002", 4);
  const auto rowsA = rowsOf(a);
  // The session's branch is changed before the rebuild, so rows that took it from the session
  // would show 000009 instead of the saved 000001.
  session_.globals().branchcode = "000009";
  const RebuildResult rb = recreateLedger(session_, "reclgr");
  ASSERT_TRUE(rb.done) << rb.refusal;
  EXPECT_EQ(rb.counts.registrations, 1);
  EXPECT_EQ(rowsOf(a), rowsA) << "in the saver's branch";
  EXPECT_TRUE(rowsOf(b).empty());
  // A master record is in use as soon as one of its searches finds a link, so one hit in the list
  // is enough.
  auto found = [&](const std::vector<masters::LinkSearch>& searches) {
    for (const masters::LinkSearch& s : searches)
      if (masters::countLinks(session_, s) > 0) return true;
    return false;
  };
  EXPECT_TRUE(found(masters::accountSearches("R00001")));
  // A00002 stands on no registration here, so only the receipt can be what is found.
  EXPECT_TRUE(found(masters::accountSearches("A00002"))) << "the payer of a receipt";
  EXPECT_TRUE(found(masters::productSearches("M00009")));
  EXPECT_TRUE(found(masters::serialSearches("000000042")));
}

// Two seats save at the same moment, three times over. Both use the same serial, and the receipt
// numbers repeat from round to round, so only the keys tell the records apart.
TEST_F(Registrations, TwoSeatsAddingAtOnceGetTwoKeys) {
  // This session's tables are closed first and opened again after the rounds, so it holds none
  // while the seats work and reads what they left.
  session_.workspace().closeAll();
  for (int round = 0; round < 3; ++round) {
    const std::vector<int> codes = orv::testing::runTogether(2, [&](int seat) {
      // A seat stuck waiting for a lock is ended by the alarm after 60 seconds, so the test fails
      // instead of hanging.
      alarm(60);
      ScriptedUi ui;
      // Each seat opens the company in a session of its own, and reports through its return code:
      // 0 when both saves went through.
      Session s{ui};
      company_.open(s);
      RegistrationReceipt c;
      c.recno = seat + 1;
      c.date = "20240610";
      c.account = "A00001";
      c.amt = Amount::rupees(100);
      const bool ok = saveReceipt(s, c, true).saved() && saveRegistration(s, sample(), true).saved();
      s.workspace().closeAll();
      return ok ? 0 : 1;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;
  }
  company_.open(session_);
  std::set<std::string> keys, receipts;
  for (const RegistrationRow& row : registrationList(session_)) keys.insert(row.unq);
  for (const ReceiptRow& row : receiptList(session_, ReceiptFilter::All)) receipts.insert(row.unq);
  // Two seats in three rounds make six records. A set drops duplicates, so a key given twice would
  // leave fewer than six.
  EXPECT_EQ(keys.size(), 6u);
  EXPECT_EQ(receipts.size(), 6u);
  for (const std::string& k : keys) EXPECT_EQ(rowsOf(k).size(), 2u) << k;
}

}  // namespace
}  // namespace orv::programs::posting
