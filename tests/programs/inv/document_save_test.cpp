// The save and exit of the entry screen without the screen: the checks in
// their order, the numbering of a new document under the header lock (one
// row inserted whole), the rules an edit skips, the exit's removal of a
// header left without lines with its whole header side, OUT OF STATE on
// reopening, and the proposals of a new document.
#include "programs/inv/document_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/text.h"
#include "programs/inv/document_fixture.h"
#include "programs/posting/posting_fixture.h"
#include "support/processes.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::rowsWhere;
namespace pt = posting::testing;

// The user code matches the usercd that SetUp puts in the globals and the user that save() passes
// in its options.
void grant(Session& session, const char* menuid) {
  addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", menuid}, {"lv", 1}});
}

// Each case gets its own company and session, so rows written by one are not seen by the next.
// Cases seed headers with stored(), save through save() and read the tables back with rowsWhere or
// onlyRow.
class DocumentSave : public ::testing::Test {
 protected:
  // The company is opened first because addRow throws when a table is not open. Party 000100
  // carries the default agent 000007 and party 000200 has none, a difference the agent cases rely
  // on. The granted menus are the five that menu() can return, so a new kind with its own menu
  // needs adding in both places.
  void SetUp() override {
    data::CompanyGlobals& g = testing::openDocumentCompany(session, company);
    g.usercd = "ADMIN";
    testing::addDocumentMasters(session);
    for (const char* m : {"salinv", "incombill", "challan", "stkout", "opstk"}) grant(session, m);
    addRow(session, "mas", {{"code", "000100"}, {"name", "RAM TRADERS"}, {"f_magt", "000007"}});
    addRow(session, "mas", {{"code", "000200"}, {"name", "VIJAY SUPPLIERS"}});
    // Drops whatever the setup showed, so that a case asserting an empty or exact message list
    // sees its own calls alone.
    ui.calls.clear();
  }
  // Closes the tables while the session and the company under them still exist; the members are
  // destroyed after TearDown.
  void TearDown() override { session.workspace().closeAll(); }

  DocumentContext context(DocumentKind kind, const char* book) { return routeDocument(session, kind, book, menu(kind)); }
  static const char* menu(DocumentKind k) {
    switch (k) {
      case DocumentKind::PUR: return "incombill";
      case DocumentKind::SIP: return "challan";
      case DocumentKind::STI: return "stkout";
      case DocumentKind::POB: return "opstk";
      default: return "salinv";
    }
  }
  // A blank unq saves a new document, a filled one edits that header. The layout is worked out
  // afresh from the current globals on each call, so a case can change a setting such as
  // AGTOFF_INV between two saves with the same context. The entry is taken by value: changes
  // cmdsave makes to it do not reach the caller, who reads the key and number from the result.
  SaveResult save(const DocumentContext& c, HeaderEntry e, const std::string& unq = "") {
    const EntryLayout l = entryLayout(c, data::companyGlobals(session));
    return cmdsave(session, c, l, unq, e, SaveOptions{c.menuid1, "ADMIN"});
  }
  // The default agent equals the one on the master of 000100; pass "" to leave the agent out.
  // Cases for other kinds start from this entry too and replace the party.
  static HeaderEntry invoice(long number, const char* date, const char* agent = "000007") {
    HeaderEntry e;
    e.date = date;
    e.party = "000100";
    e.partyName = "RAM TRADERS";
    e.name = "RAM TRADERS";
    e.agent = agent;
    e.number = number;
    return e;
  }
  // Writes a header past every check of cmdsave, so a case can set up any history. The number is
  // text right-aligned in ten characters, for example seven blanks and 120, the form a saved
  // invoice has as well; the number field is bn or psno depending on the table.
  void stored(const char* alias, const char* unq, const char* book, const char* branch, const char* date,
              const char* numberField, const std::string& number) {
    addRow(session, alias, {{"unq", unq}, {"f_mbook", book}, {"f_mbrnch", branch}, {"date", date},
                            {numberField, number}, {"f_mas", "000100"}});
  }
  // Keeps the order in which messages were shown, so back() is the latest, and leaves out the
  // other kinds of call.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.calls)
      if (c.kind == ScriptedUi::Kind::Message) out.push_back(c.text);
    return out;
  }

  // The order of these members matters: the session is built on ui, so ui must come before it, and
  // destruction runs in reverse, ending the session before the ui and the company.
  orv::testing::TestCompany company{"orv_docsave"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(DocumentSave, NewInvoiceIsNumberedAndInsertedWholeWithItsLogRow) {
  // The highest key in the table is 000041, so the new header must get 000042. Number 121 on the
  // following day passes the number checks against 120 of 10 May.
  stored("twslh", "000041", "S01", "000001", "20240510", "bn", "       120");
  const DocumentContext c = context(DocumentKind::SLI, "S01");
  HeaderEntry e = invoice(121, "20240511");
  e.outOfState = true;
  e.challanNos = "4,5";
  const SaveResult r = save(c, e);
  ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
  EXPECT_TRUE(r.created);
  EXPECT_EQ(r.unq, "000042");
  const auto row = testing::onlyRow(session, "twslh", "unq", "000042",
                                    {"bn", "psno", "f_mas", "f_magt", "f_mbrnch", "bktype", "outofst", "grdt", "date"});
  // The typed number 121 is stored as padded text, which is why the comparison keeps the blanks.
  EXPECT_EQ(row[0].asText(), "       121");
  EXPECT_EQ(row[1].asText(), "4,5");
  EXPECT_EQ(row[2].asText(), "000100");
  EXPECT_EQ(row[3].asText(), "000007");
  EXPECT_EQ(row[4].asText(), "000001");
  EXPECT_EQ(row[5].asNumber(), 1);
  EXPECT_TRUE(row[6].asLogical());
  EXPECT_EQ(engine::trim(row[7].asText()), "20240511") << "an invoice's L.R. date starts as its date";
  // The log row is found by the new header's key. Its text carries the (O/s) mark because the
  // entry is out of state, and zero amounts because the entry brings none.
  const auto log = rowsWhere(session, "trnlog", "unq", "000042", {"task", "trn", "dtl"});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0].asText(), "Add");
  EXPECT_EQ(log[0][1].asText(), "salinv");
  EXPECT_EQ(log[0][2].asText(),
            "(ADMIN)Save Cmd:SALES, Invoice No.=121, A/c=RAM TRADERS,RAM TRADERS(O/s), Gross=0.00,Sgst=0.00,"
            "Cgst=0.00,Igst=0.00,NetAmount=0.00");
}

// Deletion marks the record and leaves it in the table. If the key were taken from the visible
// rows alone, the table would look empty here and 000041 could be handed out again to a different
// document.
TEST_F(DocumentSave, KeyOfADeletedHighestHeaderIsNotGivenAgain) {
  stored("twslh", "000041", "S01", "000001", "20240510", "bn", "       120");
  engine::Table& h = testing::tableOf(session, "twslh");
  h.goTop();
  h.deleteRecord();
  h.flush();
  const SaveResult r = save(context(DocumentKind::SLI, "S01"), invoice(5, "20240511"));
  ASSERT_TRUE(r.saved());
  EXPECT_EQ(r.unq, "000042");
}

struct NumberCase {
  // Also becomes the name of the generated case, so the texts must stay distinct once their
  // punctuation and blanks are replaced by underscores.
  const char* what;
  DocumentKind kind;
  // Put into instsrno1 before the save; blank stands for an ordinary installation.
  const char* installation;
  long number;
  const char* date;
  SaveOutcome outcome;
  const char* message;  // blank: none
};
// A failing case prints by its name.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class NumberRules : public DocumentSave, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberRules, BackDateAndDuplicateAreCheckedOnTheStoredDocuments) {
  const NumberCase& k = GetParam();
  // Challans keep their number in psno of topenh, invoices in bn of twslh; the same four rows are
  // seeded in whichever table the kind uses.
  const bool challan = k.kind == DocumentKind::SIP;
  const char* alias = challan ? "topenh" : "twslh";
  const char* field = challan ? "psno" : "bn";
  // The book's latest document in this branch is 120 of 10/05/2024; 119
  // exists; the same numbers in another book or branch do not count.
  stored(alias, "000001", "S01", "000001", "20240510", field, "       120");
  // With these rows 121 of 9 May is refused, being above 120 but dated before it, while 116 of the
  // same day is free and below 120, so it is saved. 119 is refused as a duplicate.
  stored(alias, "000002", "S01", "000001", "20240501", field, "       119");
  // 118 here and 117 in the next row are taken elsewhere, so S01 in branch 000001 must still
  // accept both.
  stored(alias, "000003", "S04", "000001", "20240501", field, "       118");
  stored(alias, "000004", "S01", "000002", "20240501", field, "       117");
  data::companyGlobals(session).instsrno1 = k.installation;
  HeaderEntry e = invoice(k.number, k.date);
  const SaveResult r = save(context(k.kind, "S01"), e);
  EXPECT_EQ(r.outcome, k.outcome);
  const auto shown = messages();
  // A blank message means the save must succeed in silence; otherwise exactly one message is
  // expected and the focus goes back to the number.
  if (*k.message) {
    EXPECT_EQ(shown, std::vector<std::string>{k.message});
    EXPECT_EQ(r.focus, "number");
    // Three, because the filter is on the book and not on the branch: 120 and 119 of branch 000001
    // and 117 of branch 000002. A fourth row would mean that a refused document was written.
    EXPECT_EQ(rowsWhere(session, alias, "f_mbook", "S01", {"unq"}).size(), 3u) << "nothing written";
  } else {
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRules,
    ::testing::Values(
        NumberCase{"higher number in back date", DocumentKind::SLI, "", 121, "20240509", SaveOutcome::BackDate,
                   "Bill No not acceptable in back date entry"},
        NumberCase{"lower free number in back date", DocumentKind::SLI, "", 116, "20240509", SaveOutcome::Saved, ""},
        NumberCase{"existing number", DocumentKind::SLI, "", 119, "20240509", SaveOutcome::Duplicate,
                   "Duplicate Bill No."},
        NumberCase{"next number same date", DocumentKind::SLI, "", 121, "20240510", SaveOutcome::Saved, ""},
        NumberCase{"number of another book", DocumentKind::SLI, "", 118, "20240510", SaveOutcome::Saved, ""},
        NumberCase{"number of another branch", DocumentKind::SLI, "", 117, "20240510", SaveOutcome::Saved, ""},
        NumberCase{"KQ1124 invoice skips the back-date rule", DocumentKind::SLI, "KQ1124", 121, "20240509",
                   SaveOutcome::Saved, ""},
        NumberCase{"KQ1124 challan keeps it", DocumentKind::SIP, "KQ1124", 121, "20240509", SaveOutcome::BackDate,
                   "Bill No not acceptable in back date entry"},
        NumberCase{"duplicate challan", DocumentKind::SIP, "", 119, "20240509", SaveOutcome::Duplicate,
                   "Duplicate Challan No."}),
    [](const ::testing::TestParamInfo<NumberCase>& i) {
      std::string n = i.param.what;
      // GoogleTest accepts only letters, digits and underscores in these names. The cast is needed
      // because isalnum is undefined for negative char values.
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

// The edit moves header 000002 from 119 to 120, a number 000001 already holds in the same book and
// branch. A new document would be refused for that, so the save shows that the number checks are
// skipped.
TEST_F(DocumentSave, AnEditIsSavedWithoutNumberChecksAndKeepsItsKey) {
  stored("twslh", "000001", "S01", "000001", "20240510", "bn", "       120");
  stored("twslh", "000002", "S01", "000001", "20240501", "bn", "       119");
  const SaveResult r = save(context(DocumentKind::SLI, "S01"), invoice(120, "20240501"), "000002");
  ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
  EXPECT_FALSE(r.created);
  EXPECT_EQ(testing::onlyRow(session, "twslh", "unq", "000002", {"bn"})[0].asText(), "       120");
  EXPECT_EQ(rowsWhere(session, "trnlog", "unq", "000002", {"task"})[0][0].asText(), "Edit");
}

TEST_F(DocumentSave, ChecksRunInOrderAndTheAgentOnlyWhereTheListIsShown) {
  // The lock day itself is closed: 31 March is refused and 1 April goes through.
  data::companyGlobals(session).INVTLOCKDT = "20240331";
  const DocumentContext sales = context(DocumentKind::SLI, "S01");
  // The agent is missing too, so this also shows that the lock date is checked before the agent.
  EXPECT_EQ(save(sales, invoice(1, "20240331", "")).outcome, SaveOutcome::LockDate);
  EXPECT_EQ(messages().back(), "Invalid Date Invoked !!     ");
  HeaderEntry noParty = invoice(1, "20240401", "");
  noParty.party.clear();
  EXPECT_EQ(save(sales, noParty).outcome, SaveOutcome::NoParty) << "the party comes before the agent";
  // Takes effect on the next save because save() rebuilds the layout, although the context was
  // made earlier.
  data::companyGlobals(session).AGTOFF_INV = false;
  EXPECT_EQ(save(sales, invoice(1, "20240401", "")).outcome, SaveOutcome::Saved)
      << "AGTOFF_INV off: the list is disabled and not asked for";
  data::companyGlobals(session).AGTOFF_INV = true;
  // Uses number 2 because the save before it has already stored 1.
  EXPECT_EQ(save(sales, invoice(2, "20240401", "")).outcome, SaveOutcome::NoAgent);
  EXPECT_EQ(messages().back(), "Error in agent/sales man name please check");
  // The entry has an agent and a party, so the blank date is its one fault. A blank also sorts
  // before the lock date, yet the outcome must be NoDate and not LockDate.
  HeaderEntry noDate = invoice(3, "");
  EXPECT_EQ(save(sales, noDate).outcome, SaveOutcome::NoDate);

  // Purchase headers never store an agent and their agent list is hidden:
  // a supplier without a default agent is saved.
  HeaderEntry bill = invoice(0, "20240401", "");
  bill.party = "000200";
  bill.supplierBill = "V-1";
  const SaveResult r = save(context(DocumentKind::PUR, "P02"), bill);
  EXPECT_TRUE(r.saved()) << ::testing::PrintToString(messages());
  // Opening stock neither.
  EXPECT_TRUE(save(context(DocumentKind::POB, "POB"), bill).saved());
}

// The setting is switched off before the contexts are made. Each refusal must leave no header in
// the table of its kind, and a book without gstbook must still be saved.
TEST_F(DocumentSave, AGstBookIsRefusedWhileTheCompanysGstIsOff) {
  addRow(session, "bk", {{"code", "S09"}, {"name", "PLAIN SALES"}, {"bktype", 1}});
  data::companyGlobals(session).GSTAPPLY = false;
  struct Case {
    DocumentKind kind;
    const char* book;
    bool saved;
  } cases[] = {
      {DocumentKind::SLI, "S01", false},  // gstbook 1
      {DocumentKind::PUR, "P02", false},  // gstbook 1
      {DocumentKind::SLI, "S09", true},   // not a GST book
  };
  long number = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.book);
    ui.calls.clear();
    // Counts up over the cases so that no invoice meets a number used by an earlier one.
    HeaderEntry e = invoice(++number, "20240401");
    if (k.kind == DocumentKind::PUR) {
      e.party = "000200";
      e.supplierBill = "V-9";
    }
    const SaveResult r = save(context(k.kind, k.book), e);
    EXPECT_EQ(r.saved(), k.saved) << ::testing::PrintToString(messages());
    if (!k.saved) {
      EXPECT_EQ(r.outcome, SaveOutcome::GstOff);
      EXPECT_EQ(messages(), std::vector<std::string>{kGstOffRefusal});
      EXPECT_TRUE(rowsWhere(session, k.kind == DocumentKind::PUR ? "tpurh" : "twslh", "f_mbook", k.book, {"unq"})
                      .empty());
    }
  }
  // The same book that was refused above is accepted once the setting is back on, which ties the
  // refusal to the setting and not to the book or the entry.
  data::companyGlobals(session).GSTAPPLY = true;
  EXPECT_TRUE(save(context(DocumentKind::SLI, "S01"), invoice(7, "20240401")).saved());
}

// P03 differs from P02 by its reverse-charge fields in the masters; bills in P02 are saved
// elsewhere in these cases without a debit account. The same entry is refused first and accepted
// once the account is filled in.
TEST_F(DocumentSave, ReverseBookAsksForTheDebitAccount) {
  HeaderEntry bill = invoice(0, "20240401", "");
  bill.party = "000200";
  const DocumentContext c = context(DocumentKind::PUR, "P03");
  EXPECT_EQ(save(c, bill).outcome, SaveOutcome::NoDrAccount);
  EXPECT_EQ(messages().back(), "Error in Debit A/c, please check");
  bill.drAccount = "000100";
  ASSERT_TRUE(save(c, bill).saved());
  EXPECT_EQ(rowsWhere(session, "tpurh", "f_mbook", "P03", {"drcode"})[0][0].asText(), "000100");
}

TEST_F(DocumentSave, PurchaseSerialIsDrawnAtSaveWhateverTheBoxHeld) {
  // The highest serial of P02 in this branch is 7, so the two saves get 8 and 9. The 3 in the
  // entry is ignored, and so is the 30 of branch 000002.
  const DocumentContext c = context(DocumentKind::PUR, "P02");
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbook", "P02"}, {"f_mbrnch", "000001"}, {"slno", 7},
                            {"date", "20240401"}});
  addRow(session, "tpurh", {{"unq", "000002"}, {"f_mbook", "P02"}, {"f_mbrnch", "000002"}, {"slno", 30},
                            {"date", "20240401"}});
  HeaderEntry bill = invoice(3, "20240402", "");
  bill.party = "000200";
  const SaveResult a = save(c, bill);
  bill.number = 3;
  const SaveResult b = save(c, bill);
  ASSERT_TRUE(a.saved() && b.saved());
  EXPECT_EQ(a.number, 8);
  EXPECT_EQ(b.number, 9);
  EXPECT_EQ(testing::onlyRow(session, "tpurh", "unq", b.unq, {"slno"})[0].asNumber(), 9);
}

TEST_F(DocumentSave, SameSupplierBillAsksAndNoWritesNothing) {
  // This bill sits in another book and another branch, and still counts as the same: party, bill
  // number and bill date decide.
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbook", "P01"}, {"f_mbrnch", "000002"}, {"slno", 1},
                            {"bn", "V-77"}, {"bdate", "20240401"}, {"f_mas", "000200"}});
  addRow(session, "bk", {{"code", "P01"}, {"name", "OTHER PURCHASE"}});
  const DocumentContext c = context(DocumentKind::PUR, "P02");
  HeaderEntry bill = invoice(0, "20240402", "");
  bill.party = "000200";
  // The leading blank must not hide the match with V-77.
  bill.supplierBill = " V-77";
  bill.billDate = "20240401";
  ui.messageAnswers = {MsgAnswer::No};
  EXPECT_EQ(save(c, bill).outcome, SaveOutcome::BillNotConfirmed);
  // Exactly one call, the question itself; the answer No must end the save without a further
  // message.
  ASSERT_EQ(ui.calls.size(), 1u);
  EXPECT_EQ(ui.calls[0].text, "Please Check, This Bill No Already Exist\r\nWant to Continue..");
  EXPECT_EQ(ui.calls[0].title, "ORV:Confirm");
  EXPECT_EQ(rowsWhere(session, "tpurh", "f_mbook", "P02", {"unq"}).size(), 0u);
  ui.calls.clear();
  bill.billDate = "20240402";
  EXPECT_TRUE(save(c, bill).saved());
  EXPECT_TRUE(messages().empty()) << "another bill date is another bill";
}

struct LimitCase {
  // The party's debit balance on the date of the bill, split below between the opening balance and
  // the ledger.
  double debit;
  // 1 is a credit bill, 2 a cash bill.
  int cscr;
  bool refused;
};

TEST_F(DocumentSave, CreditLimitRefusesADebitAboveTheLimitOnNewCreditBillsOnly) {
  addRow(session, "mas", {{"code", "000300"}, {"name", "LIMITED"}, {"crlimit", 50000}, {"LMTVALID", true}});
  const DocumentContext c = context(DocumentKind::SLI, "S01");
  // A balance exactly at the limit of 50,000 passes, one paisa more is refused, and the same
  // excess on a cash bill passes. The first case must stay ahead of the refused one, whose edit
  // check needs a stored bill of this party.
  for (const LimitCase& k : {LimitCase{50000, 1, false}, LimitCase{50000.01, 1, true}, LimitCase{50000.01, 2, false}}) {
    SCOPED_TRACE(k.debit);
    // 40,000 of opening debit in the branch and the rest in the ledger.
    for (const char* alias : {"lgr", "masot"}) {
      // Clears the balances of the case before, which would otherwise add up with the new ones.
      engine::Table& t = testing::tableOf(session, alias);
      for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
      t.flush();
    }
    addRow(session, "masot", {{"code", "000300"}, {"f_mbrnch", "000001"}, {"opbal", -40000}});
    // Debits are negative. For 50,000.01 this row is -10,000.01, which with the opening -40,000
    // gives the balance to be checked.
    addRow(session, "lgr", {{"f_mas", "000300"}, {"f_mbrnch", "000001"}, {"date", "20240401"}, {"amt", -(k.debit - 40000)}});
    // Dated after the bill of 1 May, so it must not count; if it did, the first case would be
    // refused as well.
    addRow(session, "lgr", {{"f_mas", "000300"}, {"f_mbrnch", "000001"}, {"date", "20240601"}, {"amt", -99999}});
    HeaderEntry e = invoice(static_cast<long>(k.debit * 100), "20240501");
    e.party = "000300";
    e.cscr = k.cscr;
    ui.calls.clear();
    const SaveResult r = save(c, e);
    EXPECT_EQ(r.outcome == SaveOutcome::CreditLimit, k.refused);
    if (k.refused) {
      EXPECT_EQ(messages().back(),
                "Party's crossed the credit limit of 50000.00, current balance is     50000.01 DR");
      // An edit is never checked.
      const std::string unq = rowsWhere(session, "twslh", "f_mas", "000300", {"unq"})[0][0].asText();
      // The key belongs to the bill stored by the first case; the balance is still over the limit,
      // yet the edit must go through.
      EXPECT_TRUE(save(c, e, unq).saved());
    }
  }
}

TEST_F(DocumentSave, TwoSeatsSavingAtOnceGetDistinctKeysAndSerials) {
  // Each child opens its own session on the same company, so the two compete for the header locks
  // as two seats would. The return codes tell what failed: 3 an invoice, 4 a purchase bill, 0
  // nothing.
  const auto codes = orv::testing::runTogether(2, [&](int child) {
    ScriptedUi childUi;
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    data::CompanyGlobals& g = testing::openDocumentCompany(s, company);
    g.usercd = "ADMIN";
    const DocumentContext sales = routeDocument(s, DocumentKind::SLI, "S01", "salinv");
    const DocumentContext bills = routeDocument(s, DocumentKind::PUR, "P02", "incombill");
    for (int i = 0; i < 15; ++i) {
      // The ranges 1000 to 1014 and 2000 to 2014 do not overlap, and all dates are equal, so
      // neither the duplicate nor the back-date rule can stop a save. What the seats contend for
      // is the key and the purchase serial.
      HeaderEntry e = invoice(1000 * (child + 1) + i, "20240601");
      if (!cmdsave(s, sales, entryLayout(sales, g), "", e, {"salinv", "ADMIN"}).saved()) return 3;
      e.party = "000200";
      if (!cmdsave(s, bills, entryLayout(bills, g), "", e, {"incombill", "ADMIN"}).saved()) return 4;
    }
    s.workspace().closeAll();
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));
  engine::Table& sh = testing::tableOf(session, "twslh");
  std::set<std::string> keys;
  // Rows are counted apart from the set of keys: a key given twice would leave 30 rows but fewer
  // than 30 keys.
  std::size_t n = 0;
  for (sh.goTop(); !sh.eof(); sh.skip(), ++n) keys.insert(sh.trimmed("unq"));
  EXPECT_EQ(n, 30u);
  EXPECT_EQ(keys.size(), 30u);
  std::set<double> serials;
  engine::Table& ph = testing::tableOf(session, "tpurh");
  for (ph.goTop(); !ph.eof(); ph.skip()) serials.insert(ph.number("slno"));
  EXPECT_EQ(serials.size(), 30u);
  // Thirty distinct serials with 30 as the highest also show that numbering from 1 left no gap.
  EXPECT_EQ(*serials.rbegin(), 30);
}

// The two kinds are stored in different tables, so each checks that the mark can be read back by
// key from its own. The alias serves the failure messages only.
TEST_F(DocumentSave, OutOfStateOfAChallanAndAStockOutIsRestoredWhenReopened) {
  for (auto [kind, book, alias] : {std::tuple{DocumentKind::SIP, "S01", "topenh"},
                                   std::tuple{DocumentKind::STI, "STI", "twslh"}}) {
    const DocumentContext c = context(kind, book);
    HeaderEntry e = invoice(kind == DocumentKind::SIP ? 5 : 6, "20240601");
    e.outOfState = true;
    const SaveResult r = save(c, e);
    ASSERT_TRUE(r.saved()) << alias << ::testing::PrintToString(messages());
    EXPECT_TRUE(outOfStateOnOpen(session, c, r.unq)) << alias;
  }
}

// The party's GSTIN decides the place of supply where it has one: its state
// code against the company's (27 here); the tick decides only without one.
TEST_F(DocumentSave, TheGstinsStateCodeDecidesOutOfState) {
  // The first two characters are the state code, so 27 is compared with 07 for party 000300 and
  // with 27 for 000400.
  data::companyGlobals(session).CGSTIN = "27AAPFU0939F1ZV";
  addRow(session, "mas", {{"code", "000300"}, {"name", "KAPOOR DISTRIBUTORS"}, {"gstin", "07AAGFK4455R1ZO"}});
  // The master is ticked out of state although its GSTIN is of the company's state, so following
  // the tick would give the wrong answer.
  addRow(session, "mas", {{"code", "000400"}, {"name", "ANAND MOBILE"}, {"gstin", "27AABFA5123K1ZO"},
                          {"outofstat", true}});
  struct Case {
    const char* name;
    const char* party;
    const char* typedGstin;  // on the header, blank for the party's own
    bool ticked;
    bool stored;
  };
  const Case cases[] = {
      {"another state's GSTIN, the tick left blank: out of state", "000300", "", false, true},
      {"the company's state in the GSTIN, ticked: within the state", "000400", "", true, false},
      {"a GSTIN typed on the bill counts before the party's", "000400", "07AAGFK4455R1ZO", false, true},
      {"no GSTIN: the tick decides", "000100", "", true, true},
      {"no GSTIN and no tick: within the state", "000100", "", false, false},
  };
  // Gives the invoices 41 to 45 on one date, so the number checks stay out of the way.
  long number = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentContext sales = context(DocumentKind::SLI, "S01");
    HeaderEntry e = invoice(++number, "20240601");
    e.party = c.party;
    e.gstin = c.typedGstin;
    e.outOfState = c.ticked;
    const SaveResult r = save(sales, e);
    ASSERT_TRUE(r.saved()) << ::testing::PrintToString(messages());
    EXPECT_EQ(outOfStateOnOpen(session, sales, r.unq), c.stored);
  }
}

TEST_F(DocumentSave, ProposalComesFromTheLastDocumentByDateThenNumber) {
  // The earlier document has the higher number on purpose. The later date wins, so the proposal is
  // 57 + 1 = 58 and not 61.
  stored("twslh", "000001", "S01", "000001", "20240501", "bn", "        60");
  stored("twslh", "000002", "S01", "000001", "20240512", "bn", "        57");
  const Proposal p = proposeNew(session, context(DocumentKind::SLI, "S01"));
  EXPECT_EQ(p.number, 58);
  EXPECT_EQ(p.date, "20240512");
  EXPECT_EQ(p.party, "000100");
  // There is no purchase document yet: the number starts at 1 and the date stays blank.
  const Proposal first = proposeNew(session, context(DocumentKind::PUR, "P02"));
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.date, "");
}

// ---- Exit, on a posted document

class DocumentExit : public pt::PostingCompany {
 protected:
  // The base setup runs first, so the branch and user set here are not overwritten by it.
  void SetUp() override {
    PostingCompany::SetUp();
    session.globals().branchcode = "000000";
    globals().usercd = "ADMIN";
  }
};

TEST_F(DocumentExit, HeaderLeftWithoutLinesGoesWithItsLedgerCashAndSummaryRows) {
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  // A cash sale of 100 with 6 + 6 of tax, 112 in all. Its header has no row in twsll, which is
  // what makes it a header without lines on exit.
  saleDocument("000001", "S01", {{"cscr", 2}, {"f_mas", pt::kCashSales}, {"netamt", 112}}, {{"T12", 100, 12, 6, 6}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  const std::string key = posting::documentKey("S01", "000001");
  // The ledger and cash rows must exist before the exit; otherwise finding none afterwards would
  // prove nothing.
  ASSERT_FALSE(rowsOf(key).ledger.empty());
  ASSERT_FALSE(rowsOf(key).cash.empty());

  EXPECT_FALSE(cmdexit(session, c, "000001", true).headerDeleted) << "still in add mode: nothing deleted";
  EXPECT_EQ(rowsWhere(session, "twslh", "unq", "000001", {"unq"}).size(), 1u);

  const ExitResult r = cmdexit(session, c, "000001", false);
  EXPECT_TRUE(r.headerDeleted);
  EXPECT_TRUE(rowsWhere(session, "twslh", "unq", "000001", {"unq"}).empty());
  EXPECT_TRUE(rowsWhere(session, "twslh2", "unq", "000001", {"unq"}).empty());
  // A default Snapshot has no rows, so equality means that nothing posted under the key is left.
  EXPECT_TRUE(rowsOf(key) == pt::Snapshot{}) << "ledger, outstanding and cash-book rows";
}

TEST_F(DocumentExit, DocumentWithLinesStaysAndLosesThePlanOfANonInstalmentParty) {
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  saleDocument("000001", "S01", {}, {});
  // This one line is what keeps the header in place on exit.
  add("twsll", {{"unq", "000001"}, {"eunq", "000000001"}, {"qty", 1}});
  // The instalment plan is keyed by book and document key together, S01 + 000001, unlike the
  // header and its lines.
  add("twslhi", {{"unq", "S01000001"}, {"f_mas", pt::kRam}});
  add("twshil", {{"unq", "S01000001"}, {"f_mas", pt::kRam}});
  const ExitResult r = cmdexit(session, c, "000001", false);
  EXPECT_FALSE(r.headerDeleted);
  EXPECT_TRUE(r.instalmentsDropped);
  EXPECT_FALSE(r.instalmentStepDue);
  EXPECT_EQ(rowsWhere(session, "twslh", "unq", "000001", {"unq"}).size(), 1u);
  EXPECT_TRUE(rowsWhere(session, "twslhi", "unq", "S01000001", {"unq"}).empty());

  // An instalment party on credit without a plan: the plan is due.
  changeHeader("twslh", "000001", {{"f_mas", pt::kShyam}});
  // Marks the new party as an instalment party. The plan rows went with the first exit, so the
  // next one finds a credit bill without a plan.
  table("mas").goTop();
  for (engine::Table& m = table("mas"); !m.eof(); m.skip())
    if (m.trimmed("code") == pt::kShyam) m.replace("instac", true);
  EXPECT_TRUE(cmdexit(session, c, "000001", false).instalmentStepDue);
  // The party keeps its instalment mark; changing the bill to cash is enough to make the plan no
  // longer due.
  changeHeader("twslh", "000001", {{"cscr", 2}});
  EXPECT_FALSE(cmdexit(session, c, "000001", false).instalmentStepDue) << "a cash bill never";
}

}  // namespace
}  // namespace orv::programs::inv
