// Postings that used to leave wrong rows behind: stale bill rows, rows with
// a blank account, notes no longer to be posted, released caller locks and
// keys shared by two kinds of source.
#include <functional>
#include <set>

#include "posting_fixture.h"
#include "programs/posting/posting_plan.h"
#include "programs/inv/browser_actions.h"

namespace orv::programs::posting::testing {
namespace {

// Posts documents, disturbs something the posting relies on (a header field, a master record, a
// company setting or a lock), posts again and checks which rows, messages and flags are left.
// Documents are written by the fixture's helpers, posted through `post` and read back with
// `rowsOf` from the ledger, cash book and outstanding. The helpers here change master fields and
// read the header's `eod` flag. Tests that loop over cases share one company, so each pass uses
// its own document number and puts back the globals and master fields it changed.
class PostingFaults : public PostingCompany {
 public:
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
  }
  // Does not stop at the first match, and a code that is not found changes nothing and reports
  // nothing, unlike `changeHeader`. A mistyped code would therefore show up only in the checks
  // that follow.
  void setField(const char* alias, const std::string& code, const char* field, const engine::Value& value) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) t.replace(field, value);
  }
  void setOutvw(const char* account, bool on) { setField("mas", account, "outvw", on); }
  // The header's `eod`: the document's last posting went through.
  bool posted(const char* alias, const std::string& unq) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) return t.logical("eod");
    // Without this failure a missing header would read as "not posted" and satisfy an EXPECT_FALSE
    // on the result.
    ADD_FAILURE() << "no header " << unq << " in " << alias;
    return false;
  }
};

// Each case first posts a document that gets a bill row, then takes away the reason for that row
// and posts again. The second posting must delete the old bill row, not merely skip writing a new
// one, or the party would still appear to owe the bill.
TEST_F(PostingFaults, BillRowGoesWhenThePartyOrItsSettingsNoLongerCallForOne) {
  struct Case {
    const char* what;
    bool purchase;
    // Runs between the two postings. The fixture comes in as an argument because the table's
    // lambdas capture nothing.
    std::function<void(PostingFaults&, const std::string& unq)> change;
  };
  const Case cases[] = {
      {"sale moved to a party followed first in, first out", false,
       [](PostingFaults& t, const std::string& unq) { t.changeHeader("twslh", unq, {{"f_mas", kShyam}}); }},
      {"sale's party no longer bill-wise", false,
       [](PostingFaults& t, const std::string&) { t.setOutvw(kRam, false); }},
      {"company switched to first in, first out", false,
       [](PostingFaults& t, const std::string&) { t.globals().FIFO = true; }},
      {"sale before GST moved to another party", false,
       [](PostingFaults& t, const std::string& unq) {
         // The date falls before the `GSTDATE` of 20170701 set in `SetUp`, so the second posting
         // is dated before GST while the first was not.
         t.changeHeader("twslh", unq, {{"f_mas", kShyam}, {"date", "20170101"}});
       }},
      {"purchase's supplier no longer bill-wise", true,
       [](PostingFaults& t, const std::string&) { t.setOutvw(kSupplier, false); }},
      {"purchase before GST, company switched to first in, first out", true,
       [](PostingFaults& t, const std::string& unq) {
         t.changeHeader("tpurh", unq, {{"date", "20170101"}});
         t.globals().FIFO = true;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, not a reference: the case may switch `FIFO` on, and the next case needs the old
    // value back.
    const data::CompanyGlobals saved = globals();
    // Five zeros and one digit give the six-character `unq`; a tenth case would make it seven.
    const std::string unq = "00000" + std::to_string(++n);
    const char* book = c.purchase ? "P01" : "S01";
    const char* bk1 = c.purchase ? "PUR" : "SLI";
    const std::string key = documentKey(book, unq);
    if (c.purchase) purchaseDocument(unq, book, {{"billamt", 100}}, {{"F00", 100}});
    else saleDocument(unq, book, {{"netamt", 100}}, {{"F00", 100}});
    ASSERT_TRUE(post(unq, book, bk1).posted());
    // Proves there was a bill row to lose, so the empty check after the second posting means
    // something.
    ASSERT_EQ(rowsOf(key).bills.size(), 1u);
    c.change(*this, unq);
    ASSERT_TRUE(post(unq, book, bk1).posted());
    EXPECT_TRUE(rowsOf(key).bills.empty());
    // Dropping the bill row must not disturb the ledger, whose rows still add up to zero.
    EXPECT_EQ(balanceOf(key), 0);
    globals() = saved;
    // The saved globals do not cover the account master, so the bill-wise flags are set again by
    // hand.
    setOutvw(kRam, true);
    setOutvw(kSupplier, true);
  }
}

// A posting that lacks an account must be refused as a whole: one message naming the account, the
// rows of the earlier posting untouched and the header's flag cleared. Each case posts once
// successfully, so there are old rows to protect.
TEST_F(PostingFaults, MissingAccountRefusesWithItsNameAndLeavesTheLastPosting) {
  struct Case {
    const char* what;
    bool purchase;
    Values change;  // header fields changed before the second posting
    // Takes away the account, or adds a row that needs a missing one, after the first posting and
    // before the second.
    std::function<void(PostingFaults&, const std::string& unq)> remove;
    std::string message;
  };
  using T = PostingFaults;
  using U = const std::string&;
  // Where a charge or discount is added, the net amount usually moves with it: 100 - 10 = 90 for
  // the discount, 100 + 10 = 110 for the labour, 100 + 5 = 105 for the cess. The purchase with
  // `billamt` 101 against a value of 100 leaves 1 as the other charge.
  const Case cases[] = {
      {"discount after tax without a Discount account", false, {{"dramt1", 10}, {"netamt", 90}},
       [](T& t, U) { t.globals().cddisc = ""; }, "03 Discount A/c Not Found, Document Not Posted"},
      {"freight without a Labour account", false, {{"labour", 10}, {"netamt", 110}},
       [](T& t, U) { t.globals().cdlbr = ""; }, "07 Labour A/c Not Found, Document Not Posted"},
      {"cash sale without a Cash Sales account", false, {{"cscr", 2}},
       [](T& t, U) { t.globals().cshsls = ""; }, "11 Cash Sales A/c Not Found, Document Not Posted"},
      {"charges without an Additional Charges account", false, {{"addamt", 10}, {"netamt", 110}},
       [](T& t, U) { t.globals().cdadd = ""; },
       "16 Additional Charges in Invoice A/c Not Found, Document Not Posted"},
      {"registration without an RTO account", false, {{"rtoamt", 10}},
       [](T& t, U) { t.globals().cdrto = ""; }, "21 RTO A/c Not Found, Document Not Posted"},
      {"cess without a GST cess account", false, {{"scstamt", 5}, {"netamt", 105}},
       [](T& t, U) {
         // The cess account is marked in the account master by `gstaxac`, not named in the
         // globals, so the mark itself is cleared.
         engine::Table& mas = t.table("mas");
         for (mas.goTop(); !mas.eof(); mas.skip())
           if (mas.trimmed("code") == kCess) mas.replace("gstaxac", engine::Value(0));
       },
       "CESS on GST Tax A/c Not Found, Document Not Posted"},
      {"a summary row of a category the master lacks", false, {},
       [](T& t, U unq) { t.add("twslh2", {{"unq", unq}, {"f_mstcat", "T99"}, {"tsale", 0}}); },
       "Tax Category T99 Not Found, Document Not Posted"},
      {"a category without its sales account", false, {},
       [](T& t, U) {
         engine::Table& stc = t.table("stc");
         for (stc.goTop(); !stc.eof(); stc.skip())
           if (stc.trimmed("code") == "F00") stc.replace("f_mass", engine::Value(""));
       },
       "Sales A/c of Tax Category F00 Not Found, Document Not Posted"},
      {"cash purchase without a Cash Purchase account", true, {{"cscr", 2}},
       [](T& t, U) { t.globals().cshpur = ""; }, "12 Cash Purchase A/c Not Found, Document Not Posted"},
      {"other add/less without an Additional Charges account", true, {{"billamt", 101}},
       [](T& t, U) { t.globals().cdadd = ""; },
       "16 Additional Charges in Invoice A/c Not Found, Document Not Posted"},
      {"reverse-charge book without a Reverse Tax account", true, {{"f_mbook", "P03"}},
       [](T& t, U) { t.globals().cdrevtx = ""; }, "24 REVRSE TAX A/c Not Found, Document Not Posted"},
      {"purchase before GST with freight paid and no Freight account", true,
       {{"date", "20170101"}, {"frtpaid", 50}}, [](T& t, U) { t.globals().cdfrti = ""; },
       "06 Freight A/c Not Found, Document Not Posted"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const data::CompanyGlobals saved = globals();
    // The message count below must cover this case alone.
    ui.calls.clear();
    // The remainder keeps the number at six characters for twelve cases: the tenth gets 000000,
    // the eleventh 000001 and the twelfth 000002. The repeats do not clash, because the first two
    // cases are sales and the last two purchases, which live in other tables under another book.
    const std::string unq = "00000" + std::to_string(++n % 10);
    const char* book = c.purchase ? "P01" : "S01";
    const char* bk1 = c.purchase ? "PUR" : "SLI";
    if (c.purchase) purchaseDocument(unq, book, {{"billamt", 100}}, {{"F00", 100}});
    else saleDocument(unq, book, {{"netamt", 100}}, {{"F00", 100}});
    ASSERT_TRUE(post(unq, book, bk1).posted());
    const Snapshot before = rowsOf(documentKey(book, unq));
    const char* headers = c.purchase ? "tpurh" : "twslh";
    EXPECT_TRUE(posted(headers, unq)) << "a posting that goes through marks the header";

    if (!c.change.empty()) changeHeader(c.purchase ? "tpurh" : "twslh", unq, c.change);
    c.remove(*this, unq);
    // The ledger key starts with the book, so a document moved to P03 must be posted and looked up
    // under it. Only the first changed field is examined; a case that moves the book has to list
    // `f_mbook` first.
    const bool movedBook = !c.change.empty() && c.change[0].first == "f_mbook";
    const std::string key = documentKey(movedBook ? "P03" : book, unq);
    const PostingResult refused = post(unq, movedBook ? "P03" : book, bk1);
    EXPECT_EQ(refused.outcome, PostingOutcome::Refused);
    EXPECT_EQ(refused.message, c.message);
    ASSERT_EQ(ui.callsOf(ScriptedUi::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].text, c.message);
    EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message)[0].title, "ORV:Error");
    // Looks under the original book even when the document was moved, since that is where the
    // first posting left its rows.
    EXPECT_TRUE(rowsOf(documentKey(book, unq)) == before) << "no ledger row was changed";
    for (const Row& r : rowsOf(key).ledger) EXPECT_FALSE(r.account.empty());
    // The old rows remain, but they no longer match the changed document, so `eod` must be false
    // again.
    EXPECT_FALSE(posted(headers, unq)) << "the header says its rows are not those of the document";

    globals() = saved;
    // Undoes the two master changes that restoring the globals cannot reach. The T99 summary row
    // may stay, as it belongs to a document number no later case uses.
    setField("mas", kCess, "gstaxac", 5);
    setField("stc", "F00", "f_mass", acc('S', "F00"));
  }
}

// Follows the list of unposted documents through three states: nothing posted, one refused, all
// posted. Only the second document has labour, and its net amount is 100 + 10 = 110.
TEST_F(PostingFaults, AnUnpostedDocumentIsListedUntilAPostingGoesThrough) {
  const inv::DocumentContext sales = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
  saleDocument("000001", "S01", {{"netamt", 100}}, {{"F00", 100}});
  saleDocument("000002", "S01", {{"netamt", 110}, {"labour", 10}, {"bn", "        13"}}, {{"F00", 100}});
  saleDocument("000003", "S01", {{"netamt", 100}, {"bn", "        14"}}, {{"F00", 100}});
  auto unpostedNumbers = [&] {
    const auto list = inv::documentList(session, sales);
    std::vector<std::string> out;
    // The result holds positions in the list passed in, so numbers must be read from that same
    // list. They are trimmed because bill numbers are stored padded with blanks.
    for (std::size_t i : inv::unpostedDocuments(sales, list)) out.push_back(std::string(engine::trim(list[i].number)));
    return out;
  };
  EXPECT_EQ(unpostedNumbers(), (std::vector<std::string>{"12", "13", "14"})) << "none posted yet";
  globals().cdlbr = "";
  // The results are dropped on purpose: the second posting is meant to be refused, and the list is
  // what is checked.
  for (const char* unq : {"000001", "000002", "000003"}) (void)post(unq, "S01", "SLI");
  EXPECT_EQ(unpostedNumbers(), std::vector<std::string>{"13"}) << "the freight has no account";
  globals().cdlbr = kLabour;
  ASSERT_TRUE(post("000002", "S01", "SLI").posted());
  EXPECT_TRUE(unpostedNumbers().empty());
  // A kind that does not post lists nothing.
  const inv::DocumentContext challans = inv::routeDocument(session, inv::DocumentKind::SIP, "S01");
  EXPECT_TRUE(inv::unpostedDocuments(challans, {inv::ListedDocument{}}).empty());
}

// Turning `acpost` off and posting again must clear what the earlier posting wrote and report
// Removed, which is neither Posted nor Refused. The dates lie on both sides of `GSTDATE`, so notes
// before and after GST are both covered.
TEST_F(PostingFaults, NoteWhoseAcPostIsTurnedOffLosesItsRows) {
  struct Case {
    const char* what;
    const char* date;
    int crdtype;
  };
  const Case cases[] = {
      {"GST sales return", "20240610", 1},
      {"GST discount note", "20240610", 2},
      {"sales return before GST", "20170101", 1},
      {"debit note before GST", "20170101", 5},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string unq = "00000" + std::to_string(++n);
    saleDocument(unq, "SCR",
                 {{"date", c.date}, {"crdtype", c.crdtype}, {"acpost", true}, {"netamt", 100}, {"drcode", kContra}},
                 {{"F00", 100}});
    const std::string key = documentKey("SCR", unq);
    ASSERT_TRUE(post(unq, "SCR", "SCR").posted());
    ASSERT_FALSE(rowsOf(key).ledger.empty());
    // Without rows here, the empty checks after the change would pass for nothing.
    ASSERT_EQ(rowsOf(key).bills.size(), 1u);
    EXPECT_EQ(balanceOf(key), 0);

    changeHeader("twslh", unq, {{"acpost", false}});
    EXPECT_EQ(post(unq, "SCR", "SCR").outcome, PostingOutcome::Removed);
    EXPECT_TRUE(rowsOf(key).ledger.empty());
    EXPECT_TRUE(rowsOf(key).bills.empty());
  }
}

// The caller locks the document's record and the whole outstanding table before posting. The
// posting needs to work under those locks and leave them held, while letting go of the ones it
// took itself.
TEST_F(PostingFaults, PostingKeepsTheCallersLocksAndReleasesOnlyItsOwn) {
  saleDocument("000001", "S01", {{"netamt", 100}, {"cscr", 2}}, {{"F00", 100}});
  engine::Table& header = table("twslh");
  // The company is new for each test and holds one document, so the top record is that document.
  header.goTop();
  const std::uint32_t recno = header.recno();
  ASSERT_TRUE(header.tryLockRecord(recno));
  engine::Table& olgr = table("olgr");
  ASSERT_TRUE(olgr.tryLockTable());

  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_TRUE(header.holdsRecordLock(recno)) << "the caller's lock on the document";
  EXPECT_TRUE(olgr.holdsTableLock()) << "the caller's lock on the outstanding";
  EXPECT_FALSE(table("lgr").holdsTableLock()) << "the posting's own lock is released";
  EXPECT_FALSE(table("tcbl").holdsTableLock());

  // Another seat can lock what the posting locked, not what the caller holds.
  auto other = engine::Table::open(table("lgr").path());
  EXPECT_TRUE(other->tryLockTable());
  other->unlockTable();
  auto otherOlgr = engine::Table::open(olgr.path());
  EXPECT_FALSE(otherOlgr->tryLockTable());
  olgr.unlockTable();
  header.unlockRecord(recno);
}

TEST_F(PostingFaults, EachSourceHasAKeyFormOfItsOwn) {
  const std::string unq = "000042";
  // A set drops duplicates, so five entries prove that five kinds of source yield five different
  // keys for one `unq`.
  const std::set<std::string> keys = {documentKey("S01", unq), challanKey(unq), registrationChargeKey(unq),
                                      challanChargeKey(unq), vehicleRegistrationKey(unq)};
  EXPECT_EQ(keys.size(), 5u) << "no two sources with the same unq share a ledger key";
  for (const std::string& k : keys) EXPECT_EQ(k.size(), 9u) << k;
  // The first digit gives way to a blank: "000042" becomes " 00042", still six characters. With
  // the three-character book in front, the mirror key has nine, like the others.
  EXPECT_EQ(automaticCashKey(unq), " 00042");
  EXPECT_EQ(cashMirrorKey("C01", automaticCashKey(unq)), "C01 00042");
}

}  // namespace
}  // namespace orv::programs::posting::testing

namespace orv::programs::posting::testing {
namespace {

// The second document is there to show that only the named one is cleared. An unknown number
// returns false.
TEST_F(PostingFaults, UnpostingADocumentRemovesEveryRowItsPostingsWrote) {
  saleDocument("000001", "S01", {{"netamt", 500}, {"cashrec", 100}}, {{"F00", 500}});
  saleDocument("000002", "S01", {{"netamt", 70}}, {{"F00", 70}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  ASSERT_TRUE(post("000002", "S01", "SLI").posted());
  const Snapshot other = rowsOf("S01000002");
  const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
  EXPECT_TRUE(unpostDocument(session, context, "000001"));
  const Snapshot s = rowsOf("S01000001");
  EXPECT_TRUE(s.ledger.empty());
  EXPECT_TRUE(s.cash.empty());
  EXPECT_TRUE(s.bills.empty());
  EXPECT_TRUE(rowsOf("S01000002") == other);
  EXPECT_FALSE(unpostDocument(session, context, "000099"));
}

}  // namespace
}  // namespace orv::programs::posting::testing

namespace orv::programs::posting::testing {
namespace {

TEST_F(PostingFaults, PostingWaitsForAnotherSeatsLedgerLockBeforeItWrites) {
  saleDocument("000001", "S01", {{"netamt", 100}}, {{"F00", 100}});
  auto otherSeat = engine::Table::open(table("lgr").path());
  ASSERT_TRUE(otherSeat->tryLockTable());
  int waits = 0;
  // A start value no check expects: the 0 tested below can only come from the callback having run.
  std::size_t rowsWhileWaiting = 99;
  // Called while the posting waits for the lock. It counts the ledger rows at that moment, then
  // frees the table so that the posting can go on.
  ui.onWait = [&](const std::string&) {
    ++waits;
    rowsWhileWaiting = rowsOf("S01000001").ledger.size();
    otherSeat->unlockTable();
  };
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  EXPECT_GE(waits, 1);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Wait, "Please Wait File Locking"), waits);
  EXPECT_EQ(rowsWhileWaiting, 0u) << "nothing is written before the lock is granted";
  // One row for the party and one for the sales account.
  EXPECT_EQ(rowsOf("S01000001").ledger.size(), 2u);
}

}  // namespace
}  // namespace orv::programs::posting::testing

namespace orv::programs::posting::testing {
namespace {

// Two overflows with different outcomes: a bill number too long for the ledger's `vn` is stored as
// 0 there, with the full text kept in `bn`, while an amount that does not fit stops the posting.
TEST_F(PostingFaults, AmountTooLargeForTheLedgerRefusesButALongBillNumberOnlyLosesItsVn) {
  saleDocument("000001", "S01", {{"netamt", 100}, {"bn", "1234567890"}}, {{"F00", 100}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  const Snapshot s = rowsOf("S01000001");
  ASSERT_EQ(s.ledger.size(), 2u);
  EXPECT_EQ(s.ledger[1].bn, "1234567890");
  EXPECT_EQ(s.ledger[1].vn, 0) << "ten digits do not fit the ledger's seven";
  ASSERT_EQ(s.bills.size(), 1u);
  EXPECT_EQ(s.bills[0].vn, 1234567890) << "the outstanding's number field holds ten";

  // 999999999 fits the amount field; two summary rows of one category sum
  // to more than it holds.
  saleDocument("000002", "S01", {{"netamt", 0}}, {{"F00", 999999999}, {"F00", 999999999}});
  const PostingResult r = post("000002", "S01", "SLI");
  EXPECT_EQ(r.outcome, PostingOutcome::Refused);
  EXPECT_EQ(r.message, "Amount 1999999998.00 Too Large For The Ledger, Document Not Posted");
  EXPECT_TRUE(rowsOf("S01000002").ledger.empty());
}

TEST_F(PostingFaults, UnbalancedRowsAreRefusedNamingTheDocumentAndTheDifference) {
  struct Case {
    const char* name;
    double netamt;
    double value;
    const char* message;  // nullptr: posted
  };
  // The messages contain the document number, which follows the position in this table; inserting
  // or reordering cases means renumbering them.
  const Case cases[] = {
      {"balanced", 100, 100, nullptr},
      {"a paisa short", 100.01, 100, "Document S01000002 Does Not Balance: Debit And Credit Differ By 0.01, Document Not Posted"},
      {"a paisa over", 99.99, 100, "Document S01000003 Does Not Balance: Debit And Credit Differ By 0.01, Document Not Posted"},
      {"a rupee and more", 250, 248.5, "Document S01000004 Does Not Balance: Debit And Credit Differ By 1.50, Document Not Posted"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string unq = "00000" + std::to_string(++n);
    saleDocument(unq, "S01", {{"netamt", c.netamt}}, {{"F00", c.value}});
    ui.calls.clear();
    const PostingResult r = post(unq, "S01", "SLI");
    if (c.message == nullptr) {
      EXPECT_TRUE(r.posted()) << c.name;
      EXPECT_EQ(balanceOf("S01" + unq), 0) << c.name;
      continue;
    }
    EXPECT_EQ(r.outcome, PostingOutcome::Refused) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
    const Snapshot s = rowsOf("S01" + unq);
    EXPECT_TRUE(s.ledger.empty() && s.bills.empty() && s.cash.empty()) << c.name << ": nothing written";
  }

  // A posted document whose figures go wrong keeps the rows of its last posting.
  const Snapshot before = rowsOf("S01000001");
  changeHeader("twslh", "000001", {{"netamt", 100.02}});
  EXPECT_EQ(post("000001", "S01", "SLI").outcome, PostingOutcome::Refused);
  EXPECT_TRUE(rowsOf("S01000001") == before);

  // The writer itself refuses, whatever its caller checked.
  PostingPlan plan;
  plan.key = "S01000009";
  plan.date = "20240610";
  plan.branch = "000000";
  // In paise: -1000 + 999 leaves one paisa, the smallest difference there can be.
  plan.ledger.push_back({kRam, "Party A/c", Amount::fromPaise(-1000), "X"});
  plan.ledger.push_back({acc('S', "F00"), "Sales", Amount::fromPaise(999), "X"});
  // The writer throws instead of returning a refusal, and it does so before any ledger row is
  // written.
  EXPECT_THROW(applyPlan(session, plan, HeaderRef{}), UnbalancedPlan);
  EXPECT_TRUE(rowsOf("S01000009").ledger.empty());
  // Correcting that one paisa makes the same plan acceptable, so the imbalance alone was the
  // cause.
  plan.ledger.back().amt = Amount::fromPaise(1000);
  applyPlan(session, plan, HeaderRef{});
  EXPECT_EQ(rowsOf("S01000009").ledger.size(), 2u);
}

}  // namespace
}  // namespace orv::programs::posting::testing
