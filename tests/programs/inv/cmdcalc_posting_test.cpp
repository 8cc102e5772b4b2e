// The totals run handing its documents to the accounts' posting: what a
// totalled invoice or purchase bill leaves in the ledger, and that totalling
// again leaves the same rows.
#include <gtest/gtest.h>

#include <string>

#include "programs/inv/cmdcalc.h"
#include "programs/posting/posting_fixture.h"
#include "support/figures.h"

namespace orv::programs::inv {
namespace {

namespace pt = posting::testing;

// Unlike the table of cases, these tests pass the real accounts posting to cmdcalc and read the
// ledger back through rowsOf(), whose key is the book followed by the document key, such as
// S01000001.
class TotalsAndPosting : public pt::PostingCompany {
 protected:
  // The GST settings are applied after the base SetUp has opened the company. The start date of
  // 01/07/2017 lies before all documents here, which are dated June 2024.
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
  }
  // The line number becomes part of eunq, so each line of a document needs a different n.
  void line(const char* alias, const std::string& unq, int n, const char* category, double amt) {
    add(alias, {{"unq", unq}, {"eunq", unq + "00" + std::to_string(n)}, {"f_mstcat", category}, {"qty", 1},
                {"amt", amt}});
  }
  // Routes and loads the document afresh on every call, so a repeated run starts from what the
  // previous one stored, not from figures kept in memory.
  DocumentFigures total(DocumentKind kind, const char* book, const std::string& unq) {
    const DocumentContext c = routeDocument(session, kind, book, "test");
    return cmdcalc(session, c, unq, loadDocument(session, c, unq).footer, accountsPosting());
  }
};

// The lines cover 5 %, 12 % and a category without tax, and the header adds labour, so several
// kinds of ledger row have to balance against the party.
TEST_F(TotalsAndPosting, TotalledInvoiceIsPostedBalancedAndTheSameAfterEveryRun) {
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "        12"}, {"cscr", 1}, {"labour", 50}});
  line("twsll", "000001", 1, "T05", 1000);
  line("twsll", "000001", 2, "T12", 500);
  line("twsll", "000001", 3, "F00", 200);
  const DocumentFigures x = total(DocumentKind::SLI, "S01", "000001");
  const pt::Snapshot first = rowsOf("S01000001");
  // An unposted document would also balance to 0, so the rows must be there before the balance
  // means anything. The messages are printed because they would tell why posting was refused.
  ASSERT_FALSE(first.ledger.empty()) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(balanceOf("S01000001"), 0);
  // Set when the party's row is met. Without it the loop would pass even if no row of the party
  // existed.
  bool party = false;
  for (const pt::Row& r : first.ledger)
    if (r.account == pt::kRam) {
      party = true;
      // The party owes the net amount, and debits are negative in the ledger, hence the minus
      // sign. Both sides are compared as Amount, not as raw doubles.
      EXPECT_EQ(Amount::ofNumber(r.amt), -x.netamt);
    }
  EXPECT_TRUE(party);
  EXPECT_EQ(first.bills.size(), 1u);
  // Two more runs, three in all; rows added instead of replaced would make the snapshot differ.
  for (int i = 0; i < 2; ++i) total(DocumentKind::SLI, "S01", "000001");
  EXPECT_TRUE(rowsOf("S01000001") == first);
}

// The totals and the posting are one unit: a posting refused after the
// totals ran leaves the header, its summary rows and its ledger rows as they
// were, and the refusal is shown once.
TEST_F(TotalsAndPosting, ARefusedPostingLeavesTheDocumentAsItWasWithItsMessage) {
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "        12"}, {"cscr", 1}});
  line("twsll", "000001", 1, "T05", 1000);
  // The first run must succeed, because its totals and ledger rows are what the refused run has to
  // leave in place.
  const DocumentFigures first = total(DocumentKind::SLI, "S01", "000001");
  const pt::Snapshot posted = rowsOf("S01000001");
  ASSERT_FALSE(posted.ledger.empty()) << ::testing::PrintToString(messages());
  // Reads the stored header, not the figures cmdcalc returns, as the two differ after a refusal.
  // -1 means the header was not found.
  auto headerNet = [&] {
    engine::Table& h = table("twslh");
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("unq") == "000001") return h.number("netamt");
    return -1.0;
  };
  auto summaryRows = [&] {
    engine::Table& h2 = table("twslh2");
    h2.setOrder("");
    std::vector<std::pair<std::string, double>> out;
    for (h2.goTop(); !h2.eof(); h2.skip())
      if (h2.trimmed("unq") == "000001") out.emplace_back(h2.trimmed("f_mstcat"), h2.number("tsale"));
    return out;
  };
  const double netBefore = headerNet();
  const auto summaryBefore = summaryRows();
  // Confirms that the first run stored its net, so the later comparison is with real totals.
  EXPECT_EQ(Amount::ofNumber(netBefore), first.netamt);
  // A second line of a category whose sales account is missing.
  engine::Table& stc = table("stc");
  // Only T12 loses its sales account. T05 keeps its own, so the first line could still be posted
  // and the refusal comes from the new one.
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("code") == "T12") stc.replace("f_mass", engine::Value(std::string()));
  // The line is stored before the run starts, so it stays in the table after the refusal; only
  // what the run itself writes is taken back.
  line("twsll", "000001", 2, "T12", 500);
  ui.calls.clear();
  const DocumentFigures refused = total(DocumentKind::SLI, "S01", "000001");
  // The returned figures include the new line even though nothing was stored, so a caller cannot
  // take them as proof that the document was saved.
  EXPECT_GT(refused.netamt, first.netamt) << "the figures the run worked out";
  EXPECT_DOUBLE_EQ(headerNet(), netBefore) << "the new totals were kept with the old ledger";
  EXPECT_EQ(summaryRows(), summaryBefore);
  EXPECT_TRUE(rowsOf("S01000001") == posted);
  // Exactly one message: the posting's refusal must not be shown again by the totals run.
  ASSERT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
  EXPECT_NE(messages().front().find("Not Found, Document Not Posted"), std::string::npos) << messages().front();
}

// Another seat deleted the header before the run took its locks: the run
// finds no document under them and writes nothing, posting included.
TEST_F(TotalsAndPosting, ARunOnADocumentWhoseHeaderIsGoneWritesNothing) {
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "        12"}, {"cscr", 1}});
  line("twsll", "000001", 1, "T05", 1000);
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "test");
  // The footer is loaded while the header still exists and handed over after the delete, which is
  // the position of a seat whose screen is out of date.
  const DocumentFooter footer = loadDocument(session, c, "000001").footer;
  engine::Table& h = table("twslh");
  for (h.goTop(); !h.eof(); h.skip())
    if (h.trimmed("unq") == "000001") h.deleteRecord();
  // Deleted rows are included and marked with *, so a run that deleted rows, or deleted and
  // rewrote them, would be noticed too. The setting is put back afterwards so that cmdcalc works
  // with the normal view.
  auto all = [&](const char* alias) {
    engine::Table& t = table(alias);
    t.setOrder("");
    t.setShowDeleted(true);
    std::vector<std::string> out;
    for (t.goTop(); !t.eof(); t.skip()) {
      std::string row = t.deleted() ? "*" : " ";
      for (const auto& f : t.fields()) row += t.text(f.name) + "|";
      out.push_back(row);
    }
    t.setShowDeleted(false);
    return out;
  };
  // Taken after the header was deleted, so the test's own change is not counted as the run's.
  const auto lines = all("twsll");
  const auto summary = all("twslh2");
  const auto ledger = all("lgr");
  const DocumentFigures x = cmdcalc(session, c, "000001", footer, accountsPosting());
  // No posting kind means that the run stopped before the posting; the user gets no message
  // either.
  EXPECT_TRUE(x.postingKind.empty());
  EXPECT_EQ(all("twsll"), lines);
  EXPECT_EQ(all("twslh2"), summary);
  EXPECT_EQ(all("lgr"), ledger);
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// The supplier is owed 1000, the bill without tax, while the 12 % of 120 is still worked out. The
// ledger can balance only if that tax is also entered against the reverse-charge account.
TEST_F(TotalsAndPosting, ReversePurchaseIsPostedWithTheReverseChargeAccount) {
  add("tpurh", {{"unq", "000002"}, {"f_mbook", "P03"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kSupplier}, {"bn", "INV55"}, {"slno", 7}, {"cscr", 1}, {"billamt", 1000},
                {"bdate", engine::Value::date("20240605")}});
  line("tpurl", "000002", 1, "T12", 1000);
  const DocumentFigures x = total(DocumentKind::PUR, "P03", "000002");
  EXPECT_FIGURE(x.netamt, 1000);
  EXPECT_FIGURE(x.lstamt, 120);
  const pt::Snapshot rows = rowsOf("P03000002");
  ASSERT_FALSE(rows.ledger.empty()) << ::testing::PrintToString(messages());
  EXPECT_DOUBLE_EQ(balanceOf("P03000002"), 0);
  bool reverse = false;
  // One row on the account is enough; its amount is left to the balance check above.
  for (const pt::Row& r : rows.ledger) reverse = reverse || r.account == pt::kReverseTax;
  EXPECT_TRUE(reverse);
}

// The totals run as usual for a challan, but nothing may reach the ledger. Both keys are searched,
// the one with the book and the one with SCH, so a posting under either would be found.
TEST_F(TotalsAndPosting, ATotalledChallanLeavesNoLedgerRows) {
  add("topenh", {{"unq", "000003"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mas", pt::kRam}});
  line("topenl", "000003", 1, "T05", 1000);
  total(DocumentKind::SIP, "S01", "000003");
  EXPECT_TRUE(rowsOf("S01000003").ledger.empty());
  EXPECT_TRUE(rowsOf("SCH000003").ledger.empty());
}

}  // namespace
}  // namespace orv::programs::inv
