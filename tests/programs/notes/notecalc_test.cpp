// The note totals run on stored notes: what it writes into the header, the
// lines, the line details and the summary rows, that a second run writes the
// same, and that notes of both books, every kind and both eras post rows
// that sum to zero and post the same again.
#include "programs/notes/notecalc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "programs/inv/document_delete.h"
#include "programs/inv/document_fixture.h"
#include "programs/posting/posting_fixture.h"
#include "support/processes.h"

namespace orv::programs::notes {
namespace {

namespace pt = posting::testing;
using inv::DocumentKind;

// Dereferences the parse result unchecked, so the text must be a valid amount. The SCR cases below
// leave `billamt` empty and take the branch that doesn't call this.
Amount A(const char* text) { return *Amount::parse(text); }

// Fixture for the runs: the helpers store a note's header, lines and details straight into the
// tables, and `run` then totals and posts it as one step.
class NoteRuns : public pt::PostingCompany {
 protected:
  // The base set-up goes first, because the globals changed here belong to the company and session
  // it prepares. With `GSTDATE` at 20170701, a note dated 20170601 falls in the VAT era and one
  // dated 20240610 in the GST era.
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    session.globals().branchcode = "000000";
  }
  inv::DocumentContext context(DocumentKind book) { return inv::routeDocument(session, book, ""); }
  // Stores an SCR header with only input fields; totals are left out, so whatever a test later
  // finds there came from the run or from `more`. No call here repeats a default field in `more`,
  // so nothing rests on which of two values would win.
  void partyNote(const std::string& unq, int kind, const char* date, pt::Values more = {}) {
    pt::Values h = {{"unq", unq},   {"f_mbook", "SCR"},      {"date", date},   {"f_mbrnch", "000000"},
                    {"f_mas", pt::kRam}, {"bn", "        31"}, {"crdtype", kind}, {"acpost", true},
                    {"drcode", pt::kContra}, {"crno1", "REF9"}, {"cscr", 1},     {"f_magt", "000001"}};
    h.insert(h.end(), more.begin(), more.end());
    add("twslh", h);
  }
  // The PCR counterpart. `billamt` is passed as text so that the same literal can be stored here
  // and parsed again with `A` for an exact comparison.
  void supplierNote(const std::string& unq, int kind, const char* date, const char* billamt, pt::Values more = {}) {
    pt::Values h = {{"unq", unq},          {"f_mbook", "PCR"},          {"date", date},
                    {"f_mbrnch", "000000"}, {"f_mas", pt::kSupplier},   {"bn", "INV55"},
                    {"slno", 8},           {"crdtype", kind},           {"acpost", true},
                    {"drcode", pt::kContra}, {"billamt", engine::Value(std::string(billamt))},
                    {"cscr", 1},           {"bdate", engine::Value::date("20240605")}};
    h.insert(h.end(), more.begin(), more.end());
    add("tpurh", h);
  }
  void noteLine(const char* alias, const std::string& unq, int n, const char* category, double amt, double qty,
                pt::Values more = {}) {
    pt::Values l = {{"unq", unq}, {"eunq", unq + "00" + std::to_string(n)}, {"f_mstcat", category},
                    {"qty", qty}, {"amt", amt}};
    l.insert(l.end(), more.begin(), more.end());
    add(alias, l);
  }
  // The rows of a table that are not marked deleted, every field as text.
  std::vector<std::string> visible(const char* alias) {
    std::vector<std::string> out;
    // The first character of each row's text is its deletion mark, blank for a live row.
    for (const std::string& row : inv::testing::wholeTable(session, alias))
      if (row.front() == ' ') out.push_back(row);
    return out;
  }
  // The footer is loaded from the stored header on each call, so a repeated run starts from what
  // the earlier one wrote. That is what makes the comparisons of first and second run meaningful.
  NoteRun run(DocumentKind book, const std::string& unq) {
    const inv::DocumentContext c = context(book);
    return notecalc(session, c, unq, loadNote(session, c, unq).footer, inv::accountsPosting());
  }
};

// Twenty notes, two books by five kinds by two eras, go through one company. Each is run, checked
// for balance and for the party's amount, then run again and compared with the state after the
// first run.
TEST_F(NoteRuns, StoredNotesOfBothBooksEveryKindAndBothErasPostBalanced) {
  struct Case {
    const char* name;
    DocumentKind book;
    int kind;
    const char* date;
    const char* billamt;  // PCR
    pt::Values footer;
    // Moves the note to a second party whose master row is then marked out of state.
    bool outOfState = false;
  };
  // The two dates lie on either side of the `GSTDATE` set in `SetUp`, and so choose the era.
  const char* gst = "20240610";
  const char* vat = "20170601";
  const std::vector<Case> cases = {
      {"SCR return, GST", DocumentKind::SCR, 1, gst, "", {{"addamt", 100}, {"less", 10}, {"labour", 20}}},
      {"SCR discount with Courier 100 at 12 %, GST", DocumentKind::SCR, 2, gst, "", {{"addamt", 100}}},
      {"SCR rate difference out of state, GST", DocumentKind::SCR, 3, gst, "", {{"addamt", 10.1}}, true},
      {"SCR other with TDS, GST", DocumentKind::SCR, 4, gst, "", {{"cramt2", 15}, {"crcode", pt::kTds}}},
      {"SCR debit note, GST", DocumentKind::SCR, 5, gst, "", {{"discount", 5.5}}},
      {"SCR return, VAT", DocumentKind::SCR, 1, vat, "", {{"addamt", 100}, {"discount", 3}}},
      {"SCR discount, VAT", DocumentKind::SCR, 2, vat, "", {{"addamt", 100}}},
      {"SCR rate difference, VAT", DocumentKind::SCR, 3, vat, "", {}},
      {"SCR other, VAT", DocumentKind::SCR, 4, vat, "", {{"labour", 7}}},
      {"SCR debit note, VAT", DocumentKind::SCR, 5, vat, "", {}},
      {"PCR return, GST", DocumentKind::PCR, 1, gst, "1700.40", {}},
      {"PCR discount, GST", DocumentKind::PCR, 2, gst, "1700.40", {}},
      {"PCR rate difference, GST", DocumentKind::PCR, 3, gst, "1700.00", {{"addamt", 5}}},
      {"PCR other, GST", DocumentKind::PCR, 4, gst, "1690.00", {}},
      {"PCR debit note, GST", DocumentKind::PCR, 5, gst, "1700.40", {}},
      {"PCR return, VAT", DocumentKind::PCR, 1, vat, "1700.40", {{"disc", 4}}},
      {"PCR discount, VAT", DocumentKind::PCR, 2, vat, "1700.40", {}},
      {"PCR rate difference, VAT", DocumentKind::PCR, 3, vat, "1700.00", {}},
      {"PCR other, VAT", DocumentKind::PCR, 4, vat, "1690.00", {}},
      {"PCR debit note, VAT", DocumentKind::PCR, 5, vat, "1700.40", {}},
  };
  // Numbering starts at 10 so that the key keeps six characters: the twenty cases get 000010 to
  // 000029. Each note needs its own key because the rows of earlier cases stay in the tables.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.calls.clear();
    const std::string unq = "0000" + std::to_string(10 + n++);
    const bool party = c.book == DocumentKind::SCR;
    // A return, kind 1, is stored with negative quantities while its amounts stay positive; the
    // other kinds have both positive.
    const double sign = c.kind == 1 ? -1 : 1;
    pt::Values footer = c.footer;
    if (party) partyNote(unq, c.kind, c.date, footer);
    else supplierNote(unq, c.kind, c.date, c.billamt, footer);
    // The header must be changed before the run, which takes the party from it. The mark set on
    // this party's master row outlasts the case, but later SCR notes go back to `kRam` and don't
    // meet it.
    if (c.outOfState) changeHeader("twslh", unq, {{"f_mas", pt::kShyam}});
    if (c.outOfState) {
      engine::Table& mas = table("mas");
      for (mas.goTop(); !mas.eof(); mas.skip())
        if (mas.trimmed("code") == pt::kShyam) mas.replace("outofstat", engine::Value(true));
    }
    const char* lines = party ? "twsll" : "tpurl";
    noteLine(lines, unq, 1, "T05", 1000, sign * 2);
    // At 12 % this amount gives 39.9996, which is no whole number of paise, so the balance check
    // also has to hold after rounding.
    noteLine(lines, unq, 2, "T12", 333.33, sign * 1);
    noteLine(lines, unq, 3, "F00", 250, sign * 1);
    // One detail row, tied to the first line through `eunq`.
    add(party ? "twsld" : "tpurld", {{"unq", unq}, {"eunq", unq + "001"}, {"erunq", unq + "0001"}, {"qty", 1}});

    const NoteRun first = run(c.book, unq);
    // A failed ASSERT leaves the whole test, not just this case, so the cases after it don't run.
    ASSERT_TRUE(first.postingRefusal.empty()) << first.postingRefusal;
    ASSERT_TRUE(first.figures.computed());
    // Posted rows are found by the book's code followed by the note key, for example SCR000010.
    const std::string key = std::string(party ? "SCR" : "PCR") + unq;
    const pt::Snapshot posted = rowsOf(key);
    // Has to come before the balance check: a note that posted nothing would also sum to zero.
    ASSERT_FALSE(posted.ledger.empty()) << ::testing::PrintToString(messages());
    EXPECT_NEAR(balanceOf(key), 0, 0.001);
    // The party's row carries what the note says it owes.
    const std::string partyAccount = party ? (c.outOfState ? pt::kShyam : pt::kRam) : pt::kSupplier;
    // Sums the party's rows instead of expecting exactly one, so the check holds however many rows
    // the posting uses for that account.
    Amount partyRows;
    for (const pt::Row& r : posted.ledger)
      if (r.account == partyAccount) partyRows += Amount::ofNumber(r.amt);
    Amount owed;
    // For SCR the party is posted the computed net, for PCR the stored `billamt`, whatever the
    // lines add up to. Kind 5 turns the sign in both books: a PCR bill of 1700.40 gives the
    // supplier -1700.40 for kinds 1 to 4 and +1700.40 for kind 5.
    if (party) owed = c.kind == 5 ? -first.figures.netamt : first.figures.netamt;
    else owed = c.kind == 5 ? A(c.billamt) : -A(c.billamt);
    // The TDS amount comes off the party's share. In the case with `cramt2` 15 the party's rows
    // must come to the net less 15; in the other SCR cases the amount is zero.
    const Amount tds = party ? first.figures.footer.cramt2 : Amount();
    EXPECT_EQ(partyRows, owed - tds);

    // Summary rows are compared without the deleted ones, so a run may replace them and leave
    // deleted rows behind. The header table is compared whole, deletion marks included, so a
    // second run may neither add nor delete a header.
    const auto h2Before = visible(party ? "twslh2" : "tpurh2");
    const auto headBefore = inv::testing::wholeTable(session, party ? "twslh" : "tpurh");
    const NoteRun second = run(c.book, unq);
    EXPECT_TRUE(second.postingRefusal.empty());
    EXPECT_TRUE(rowsOf(key) == posted);
    EXPECT_EQ(visible(party ? "twslh2" : "tpurh2"), h2Before);
    EXPECT_EQ(inv::testing::wholeTable(session, party ? "twslh" : "tpurh"), headBefore);
  }
}

// Follows one SCR discount note through every table the run writes. The header names a TDS account
// but no TDS amount, and it gives no `grdt`, so both fields show what the run itself decides.
TEST_F(NoteRuns, TheRunStoresHeaderLinesCopiesAndOneSummaryRowPerCategory) {
  partyNote("000001", 2, "20240610", {{"addamt", 100}, {"crcode", pt::kTds}, {"cases", 3}, {"grno", "LR7"}});
  // Two lines share T12 so that the summary has something to merge: 600 + 400 must end as one row
  // of 1000.
  noteLine("twsll", "000001", 1, "T12", 600, 1);
  noteLine("twsll", "000001", 2, "T12", 400, 1);
  noteLine("twsll", "000001", 3, "X99", 50, 1);  // no such category
  add("twsld", {{"unq", "000001"}, {"eunq", "000001001"}, {"erunq", "0000010001"}, {"qty", 1}});
  const NoteRun r = run(DocumentKind::SCR, "000001");
  ASSERT_TRUE(r.postingRefusal.empty()) << r.postingRefusal;
  // 1,000 at 12 % in two halves of 60, Courier 100 with 6 + 6, X99 untaxed:
  // 1050 + 132 + 100 = 1282.
  const auto head = inv::testing::onlyRow(session, "twslh", "unq", "000001",
                                          {"amt", "lstamt", "roamt", "netamt", "crcode", "grdt", "cases", "grno", "eod"});
  // The three line amounts, 600 + 400 + 50, without tax and without the Courier 100.
  EXPECT_EQ(head[0].asNumber(), 1050);
  EXPECT_EQ(head[1].asNumber(), 132);
  EXPECT_EQ(head[2].asNumber(), 0);
  EXPECT_EQ(head[3].asNumber(), 1282);
  EXPECT_EQ(head[4].asText(), "");  // TDS 0: no account
  // The fixture stored no such date; the run fills in the note's own.
  EXPECT_EQ(head[5].asText(), "20240610");
  // `cases` and `grno` were entered by hand and must come through the totalling unchanged.
  EXPECT_EQ(head[6].asNumber(), 3);
  EXPECT_EQ(head[7].asText(), "LR7");
  EXPECT_TRUE(head[8].asLogical());
  const auto summary = inv::testing::rowsWhere(session, "twslh2", "unq", "000001",
                                               {"f_mstcat", "tsale", "lstamt", "sgstamt", "cgstamt", "f_mbook"});
  // Only T12 gets a row. X99 counts in the header's amount but, having no category, leaves nothing
  // in the summary.
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0][0].asText(), "T12");
  EXPECT_EQ(summary[0][1].asNumber(), 1000);
  // The courier's tax is carried in this row although its 100 is not part of `tsale`: 120 on the
  // goods plus 12 gives 132, and each half is 60 + 6 = 66.
  EXPECT_EQ(summary[0][2].asNumber(), 132);
  EXPECT_EQ(summary[0][3].asNumber(), 66);
  EXPECT_EQ(summary[0][4].asNumber(), 66);
  EXPECT_EQ(summary[0][5].asText(), "SCR");
  // `noteLine` stored none of these six fields, so they can only have come from the header. The
  // number keeps its leading blanks. With no matching rows this loop would check nothing; the
  // count of three lines asserted further down rules that out.
  for (const auto& l : inv::testing::rowsWhere(session, "twsll", "unq", "000001",
                                               {"bn", "date", "f_mbook", "f_mas", "f_magt", "f_mbrnch"}))
    EXPECT_EQ(l, (std::vector<engine::Value>{engine::Value(std::string("        31")), engine::Value(std::string("20240610")),
                                             engine::Value(std::string("SCR")), engine::Value(std::string(pt::kRam)),
                                             engine::Value(std::string("000001")), engine::Value(std::string("000000"))}));
  const auto detail = inv::testing::onlyRow(session, "twsld", "unq", "000001", {"bn", "f_mbook", "f_mas"});
  EXPECT_EQ(detail[1].asText(), "SCR");
  EXPECT_EQ(detail[2].asText(), pt::kRam);
  const auto taxes = inv::testing::rowsWhere(session, "twsll", "unq", "000001", {"lstamt", "sgstamt", "strate"});
  ASSERT_EQ(taxes.size(), 3u);
  // Each line carries just its own tax: 12 % of 600 is 72, and half of 12 % of 400 is 24. Together
  // the lines hold 120, so the courier's 12 shows up in the header and summary only.
  EXPECT_EQ(taxes[0][0].asNumber(), 72);
  EXPECT_EQ(taxes[1][1].asNumber(), 24);
  EXPECT_EQ(taxes[2][0].asNumber(), 0);
  EXPECT_EQ(taxes[2][2].asNumber(), 0);
}

// Three ways for a note to have nothing to total: an empty key, a key no header has, and a stored
// header of kind 0.
TEST_F(NoteRuns, ANoteWithoutAHeaderOrOfNoKindWritesNothing) {
  const auto before = inv::testing::wholeTable(session, "twslh");
  NoteRun r = run(DocumentKind::SCR, "");
  EXPECT_FALSE(r.figures.computed());
  r = run(DocumentKind::SCR, "000077");
  EXPECT_FALSE(r.figures.computed());
  EXPECT_EQ(inv::testing::wholeTable(session, "twslh"), before);
  // A stored note of kind 0: nothing computed or stored, nothing posted.
  partyNote("000002", 0, "20240610", {{"netamt", 500}});
  noteLine("twsll", "000002", 1, "T05", 100, 1);
  // Taken after the line is added, so that the comparison shows only what the run does.
  const auto lines = inv::testing::wholeTable(session, "twsll");
  r = run(DocumentKind::SCR, "000002");
  EXPECT_FALSE(r.figures.computed());
  EXPECT_EQ(inv::testing::wholeTable(session, "twsll"), lines);
  EXPECT_TRUE(rowsOf("SCR000002").ledger.empty());
}

// Posting is repeated, not just added to: a run with `acpost` off has to remove the ledger and
// bill rows an earlier run left.
TEST_F(NoteRuns, ASupplierNoteWithAcPostOffLosesItsRows) {
  supplierNote("000001", 2, "20240610", "500.00");
  noteLine("tpurl", "000001", 1, "T05", 476.19, 1);
  ASSERT_TRUE(run(DocumentKind::PCR, "000001").postingRefusal.empty());
  // Without rows from the first run, the empty result at the end would prove nothing.
  ASSERT_FALSE(rowsOf("PCR000001").ledger.empty());
  changeHeader("tpurh", "000001", {{"acpost", false}});
  run(DocumentKind::PCR, "000001");
  EXPECT_TRUE(rowsOf("PCR000001").ledger.empty());
  EXPECT_TRUE(rowsOf("PCR000001").bills.empty());
}

// A GST-era supplier note of kinds 2 to 5 whose lines carry no category has
// no summary row to carry the Ref. Amt: its contra takes it.
TEST_F(NoteRuns, ASupplierNoteWithoutSummaryRowsPostsItsContra) {
  // Kinds 2 and 5 stand for the two signs the supplier's row can take.
  for (int kind : {2, 5}) {
    SCOPED_TRACE(kind);
    const std::string unq = "00000" + std::to_string(kind);
    supplierNote(unq, kind, "20240610", "600.00");
    noteLine("tpurl", unq, 1, "", 600, 1);
    ASSERT_TRUE(run(DocumentKind::PCR, unq).postingRefusal.empty());
    // Kind 2 posts -600 to the supplier and +600 to the contra; kind 5 posts the reverse.
    const double f = kind == 5 ? 1 : -1;
    // Exactly two rows, supplier and contra. The loop below would pass on an empty ledger, so the
    // count has to be checked as well.
    EXPECT_EQ(ledgerOf(rowsOf("PCR" + unq)).size(), 2u);
    for (const pt::Row& r : rowsOf("PCR" + unq).ledger) {
      if (r.account == pt::kSupplier) {
        EXPECT_DOUBLE_EQ(r.amt, f * 600);
      } else {
        EXPECT_EQ(r.account, pt::kContra);
        EXPECT_DOUBLE_EQ(r.amt, -f * 600);
      }
    }
  }
}

// The run keeps its working totals to itself: the shared tax category rows
// are not written. The browser's delete takes a note like any document: its
// lines, summary and ledger rows go with it.
TEST_F(NoteRuns, TheTaxCategoriesStayAsTheyWereAndADeletedNoteTakesItsRows) {
  for (DocumentKind book : {DocumentKind::SCR, DocumentKind::PCR}) {
    SCOPED_TRACE(inv::kindCode(book));
    const bool party = book == DocumentKind::SCR;
    const std::string unq = party ? "000001" : "000002";
    if (party) partyNote(unq, 1, "20240610");
    else supplierNote(unq, 1, "20240610", "1050.00");
    noteLine(party ? "twsll" : "tpurl", unq, 1, "T05", 1000, -1);
    // The category table is captured after the note is stored and before the run, so any
    // difference comes from the totalling.
    const auto categories = inv::testing::wholeTable(session, "stc");
    ASSERT_TRUE(run(book, unq).postingRefusal.empty());
    EXPECT_EQ(inv::testing::wholeTable(session, "stc"), categories);
    const std::string key = std::string(inv::kindCode(book)) + unq;
    // Makes sure there are rows to remove before the delete is tried.
    ASSERT_FALSE(rowsOf(key).ledger.empty());
    ASSERT_EQ(inv::deleteDocument(session, context(book), unq), inv::DeleteResult::Deleted)
        << ::testing::PrintToString(messages());
    EXPECT_TRUE(rowsOf(key).ledger.empty());
    EXPECT_TRUE(rowsOf(key).bills.empty());
    EXPECT_TRUE(inv::testing::rowsWhere(session, party ? "twslh" : "tpurh", "unq", unq, {"unq"}).empty());
    EXPECT_TRUE(inv::testing::rowsWhere(session, party ? "twsll" : "tpurl", "unq", unq, {"unq"}).empty());
    EXPECT_TRUE(inv::testing::rowsWhere(session, party ? "twslh2" : "tpurh2", "unq", unq, {"unq"}).empty());
  }
}

// Before GST a category's surcharge is part of a return's net: its summary
// row carries it, so the return's posting debits it to the category's cess
// account and the rows balance.
TEST_F(NoteRuns, AVatEraReturnWithASurchargePostsItBalanced) {
  const std::string code = "T20";
  // `scst` is a percentage of the tax, not of the sale. The category gets three accounts of its
  // own, for returns, tax and cess, so each part of the posting can be told apart.
  add("stc", {{"code", code}, {"name", "VAT 4% + 10%"}, {"strate", 4}, {"scst", 10},
              {"f_masr", pt::acc('R', code)}, {"f_mast", pt::acc('T', code)}, {"f_mascess", pt::acc('Z', code)}});
  partyNote("000001", 1, "20170601");
  noteLine("twsll", "000001", 1, "T20", 1000, -1);
  const NoteRun r = run(DocumentKind::SCR, "000001");
  ASSERT_TRUE(r.postingRefusal.empty()) << r.postingRefusal;
  // 1,000 at 4 % = 40.00, surcharge 10 % of it = 4.00: net 1044.00.
  EXPECT_EQ(r.figures.netamt, A("1044.00"));
  EXPECT_EQ(inv::testing::onlyRow(session, "twslh2", "unq", "000001", {"cessamt"})[0].asNumber(), 4);
  // The three category rows come to -1044, and the party's +1044 closes the note at zero.
  std::vector<pt::Expected> want = {{pt::acc('R', code), -1000, "CR.NOTE 31 Sales Return"},
                                    {pt::acc('T', code), -40, " TAX CR.NOTE 31 Sales Return"},
                                    {pt::acc('Z', code), -4, " CESS CR.NOTE 31 Sales Return"},
                                    {pt::kRam, 1044, "CR.NOTE 31 Sales Return"}};
  // The expected texts go through the same `cut` helper so that they can be compared with the
  // stored narrations.
  for (auto& w : want) w.desa = pt::cut(w.desa);
  EXPECT_EQ(ledgerOf(rowsOf("SCR000001")), want);
}

// Two seats totalling the same note at once wait for each other at the
// family's locks: the note ends with one set of summary rows and one
// posting, the same as a single run leaves.
TEST_F(NoteRuns, TwoSeatsTotallingOneNoteAtOnceLeaveOneRunsRows) {
  partyNote("000001", 2, "20240610", {{"addamt", 100}});
  noteLine("twsll", "000001", 1, "T12", 1000, 1);
  noteLine("twsll", "000001", 2, "T05", 333.33, 1);
  ASSERT_TRUE(run(DocumentKind::SCR, "000001").postingRefusal.empty());
  const pt::Snapshot single = rowsOf("SCR000001");
  const auto summary = visible("twslh2");
  // The seats open the tables through sessions of their own, so this session's writes must be out
  // before they start.
  for (const char* alias : {"twslh", "twslh2", "twsll", "twsld", "lgr", "olgr"}) table(alias).flush();
  const auto codes = orv::testing::runTogether(2, [&](int) {
    ScriptedUi childUi;
    // A short pause between lock attempts keeps the waiting from slowing the test.
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    data::CompanyGlobals& g = company_->open(s);
    // `SetUp` changed only this fixture's session; each seat must set the same era and branch, or
    // it would total the note by other rules.
    g.GSTAPPLY = true;
    g.GSTDATE = "20170701";
    s.globals().branchcode = "000000";
    const inv::DocumentContext c = inv::routeDocument(s, DocumentKind::SCR, "");
    // Eight rounds per seat make it likely that the two overlap. The footer is read again each
    // round, as the other seat may have stored the header in between.
    for (int i = 0; i < 8; ++i) {
      const NoteRun r = notecalc(s, c, "000001", loadNote(s, c, "000001").footer, inv::accountsPosting(), false);
      // A seat reports through its return code, which the parent compares with zero; 3 marks a
      // refused posting or a note left uncomputed.
      if (!r.postingRefusal.empty() || !r.figures.computed()) return 3;
    }
    s.workspace().closeAll();
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(visible("twslh2"), summary);
  const pt::Snapshot after = rowsOf("SCR000001");
  EXPECT_EQ(ledgerOf(after), ledgerOf(single));
  EXPECT_NEAR(balanceOf("SCR000001"), 0, 0.001);
}

}  // namespace
}  // namespace orv::programs::notes
