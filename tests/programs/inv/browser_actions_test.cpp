// The browser's actions on stored rows: Settle, the rights and lock-date
// checks, the challan link, the change log and its viewer, the finds and
// the A/c Ledger figures computed without writing the shared ledger.
#include "programs/inv/browser_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/inv/document_delete.h"
#include "programs/inv/document_fixture.h"
#include "programs/posting/posting_fixture.h"

namespace orv::programs::inv {
namespace {

namespace pt = posting::testing;
using testing::wholeTable;

// Each test starts from a fresh set of tables with two products and three serials, stores a
// document with challan(), calls an action and reads the tables back. The actions get the document
// key and a routed context, so what they know of the document comes from the stored rows.
class BrowserActions : public pt::PostingCompany {
 protected:
  // The base SetUp must run first, because rights() and add() write into the company it opens.
  void SetUp() override {
    PostingCompany::SetUp();
    // Both menu ids start at level 1, the one level used here that also permits Delete. A test
    // that needs less calls rights() again.
    rights("challan", 1);
    rights("jobcard", 1);
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"qty", 100}});
    // PHONE is lotwise, so its stock is kept twice: as the product's qty of 10 and on one BATCH
    // row for each serial.
    add("prd", {{"code", "000002"}, {"name", "PHONE"}, {"qty", 10}, {"lotwise", true}});
    // The serials start at qty 0, as already moved out, so a settle that gives them back must
    // bring each to 1.
    for (int i = 1; i <= 3; ++i)
      add("BATCH", {{"code", "00000000" + std::to_string(i)}, {"batch", "IMEI" + std::to_string(i)},
                    {"f_mprd", "000002"}, {"qty", 0}});
  }
  // Replaces the level rather than adding a second one: the old rows of the menu id go first,
  // whichever user they belong to, and one ADMIN row is written. Tests can therefore call it
  // repeatedly, as the case loops do.
  void rights(const char* menuid, int level) {
    engine::Table& u = table("udata");
    for (u.goTop(); !u.eof(); u.skip())
      if (u.trimmed("fcd") == menuid) u.deleteRecord();
    add("udata", {{"ucode", "ADMIN"}, {"fcd", menuid}, {"lv", level}});
  }
  // The rights checks receive this context and no separate menu id, so menuid has to be the one
  // passed to rights().
  DocumentContext context(DocumentKind kind, const char* menuid) {
    return routeDocument(session, kind, "S01", menuid);
  }
  // A challan (or job card) with two soap lines and one phone line of three
  // serials, as line entry leaves them (stock already moved out).
  void challan(const DocumentContext& c, const char* unq) {
    // Table names come from the context, so the same helper fills the challan tables or the
    // job-card tables, depending on the routing.
    add(c.invflh.c_str(), {{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}});
    for (const char* e : {"000000001", "000000002"})
      add(c.invfll.c_str(), {{"unq", unq}, {"eunq", e}, {"f_mbook", "S01"}, {"f_mprd", "000001"}, {"f_mpack", "000001"},
                              {"f_ucmas", "000001"}, {"qty", 2}});
    // The qty of 3 has to equal the number of serial rows added below, which point back to this
    // line through eunq 000000003.
    add(c.invfll.c_str(), {{"unq", unq}, {"eunq", "000000003"}, {"f_mbook", "S01"}, {"f_mprd", "000002"}, {"qty", 3}});
    // f_mbatch is built the same way as the BATCH codes in SetUp, so serial row 2 refers to batch
    // 000000002, which is IMEI2.
    for (int i = 1; i <= 3; ++i)
      add(c.invflld.c_str(), {{"unq", unq}, {"eunq", "000000003"}, {"erunq", "000000000" + std::to_string(i)},
                              {"f_mbook", "S01"}, {"f_mprd", "000002"}, {"f_mbatch", "00000000" + std::to_string(i)},
                              {"qty", 1}});
  }
  // Looks the row up by code, so it serves both prd and BATCH.
  double qty(const char* alias, const std::string& code) {
    auto r = testing::onlyRow(session, alias, "code", code, {"qty"});
    return r[0].asNumber();
  }
  std::vector<bool> bills(const char* alias) {
    std::vector<bool> out;
    engine::Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.logical("bill"));
    return out;
  }
  // Flattens the listed tables into one list, so a single comparison shows that neither documents
  // nor stock changed. The ledger and the change log are not in the list, so a write there would
  // go unnoticed by this check.
  std::vector<std::string> state() {
    std::vector<std::string> out;
    for (const char* a : {"topenh", "topenl", "topnld", "tjobl", "tjobld", "prd", "BATCH"}) {
      auto t = wholeTable(session, a);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }
};

// Expected stock: soap 100 + 2 + 2 = 104, phone 10 + 3 = 13, and each serial 0 + 1 = 1.
TEST_F(BrowserActions, SettleReversesOpenLinesAndSerialsAndFlagsThemOnce) {
  const DocumentContext c = context(DocumentKind::SIP, "challan");
  challan(c, "000001");
  EXPECT_EQ(settle(session, c, "000001"), SettleResult::Settled);
  // For the phone line the settled state is carried by its three serial rows, checked next, while
  // the line's own flag stays false.
  EXPECT_EQ(bills("topenl"), (std::vector<bool>{true, true, false})) << "the serial-wise line keeps its flag";
  EXPECT_EQ(bills("topnld"), (std::vector<bool>{true, true, true}));
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(qty("BATCH", "00000000" + std::to_string(i)), 1);
  EXPECT_DOUBLE_EQ(qty("prd", "000002"), 13) << "three serials back in stock";
  EXPECT_DOUBLE_EQ(qty("prd", "000001"), 104) << "the soap lines' stock is given back too";
  // Taken after the first settle. The phone line is still unflagged at this point, so the second
  // run must not mistake it for an open line and return its 3 pieces again.
  const auto once = state();
  EXPECT_EQ(settle(session, c, "000001"), SettleResult::NothingToSettle);
  EXPECT_EQ(state(), once) << "a second settle changes nothing";
  EXPECT_TRUE(messages().empty());
}

// Both families hold a document with the key 000001, and only the table names in the context tell
// them apart. A settle that picked its tables by key or book alone would alter the challan rows
// too.
TEST_F(BrowserActions, SettleOfAJobCardFlagsOnlyJobCardRows) {
  const DocumentContext ch = context(DocumentKind::SIP, "challan");
  const DocumentContext jc = context(DocumentKind::SJC, "jobcard");
  challan(ch, "000001");
  challan(jc, "000001");  // the same keys in the job-card family
  // These snapshots are taken after both documents are stored and before the settle, so any
  // difference comes from the settle.
  const auto challanLines = wholeTable(session, "topenl");
  const auto challanSerials = wholeTable(session, "topnld");
  EXPECT_EQ(settle(session, jc, "000001"), SettleResult::Settled);
  EXPECT_EQ(bills("tjobld"), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(wholeTable(session, "topenl"), challanLines);
  EXPECT_EQ(wholeTable(session, "topnld"), challanSerials);
}

// Challan 000001 is dated 10/06/2024, after the lock date of 31/05/2024, and 000002 falls exactly
// on it. The first four cases therefore test the right alone, and the last tests the date with
// full rights.
TEST_F(BrowserActions, ActionsThatChangeDataNeedTheRightAndRespectTheLockDate) {
  const DocumentContext c = context(DocumentKind::SIP, "challan");
  challan(c, "000001");
  add("topenh", {{"unq", "000002"}, {"f_mbook", "S01"}, {"date", "20240531"}, {"f_mbrnch", "000000"}});
  // The locked challan has an open line, so its refusal cannot be explained by there being nothing
  // to settle.
  add("topenl", {{"unq", "000002"}, {"eunq", "000000009"}, {"f_mbook", "S01"}, {"f_mprd", "000001"}, {"qty", 1}});
  globals().INVTLOCKDT = "20240531";
  // In these cases settle, edit and contra go with the edit right (levels 6 and 4), and conversion
  // goes with the add right (levels 6 and 3). A null message means the messages are not counted
  // for that case.
  struct Case {
    const char* what;
    int level;
    const char* unq;
    bool settles, converts, edits, contra;
    const char* message;
  } cases[] = {
      {"view only", 5, "000001", false, false, false, false, "You are not authorized"},
      {"add and edit", 6, "000001", true, true, true, true, nullptr},
      {"edit only", 4, "000001", true, false, true, true, nullptr},
      {"add only", 3, "000001", false, true, false, false, nullptr},
      {"on the lock date", 1, "000002", false, false, false, false, kCantEdit},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rights("challan", k.level);
    // Taken before the checks as well as the settle, so the comparison in the refused branch also
    // shows that the checks write nothing.
    const auto before = state();
    // Cleared for each case, because the message count below must not include earlier cases.
    ui.calls.clear();
    EXPECT_EQ(checkEdit(session, c, k.unq) == CheckResult::Allowed, k.edits);
    EXPECT_EQ(checkConversion(session, c, k.unq) == CheckResult::Allowed, k.converts);
    EXPECT_EQ(checkDocumentAction(session, c, BrowserAction::Contra, k.unq) == CheckResult::Allowed, k.contra);
    // mayDo gets no document key, so the lock date plays no part: the last case is at level 1 and
    // still gets true.
    EXPECT_EQ(mayDo(session, c, BrowserAction::Delete), k.level == 1);
    // Three document checks show the message once each. At level 5 mayDo refuses Delete with the
    // same text, which makes 4; on the lock date it is allowed, so the count stays 3. Settle runs
    // after this line, so its own message is not counted.
    if (k.message != nullptr) { EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, k.message), 3 + (k.level == 5)); }
    const SettleResult s = settle(session, c, k.unq);
    if (k.settles) {
      EXPECT_EQ(s, SettleResult::Settled);
      // Undo the flags for the next case.
      for (const char* a : {"topenl", "topnld"}) {
        engine::Table& t = table(a);
        // Only the flags are reset, not the stock: soap stands at 104 after the first settled case
        // and 108 after the second. That does no harm, since each case compares with its own
        // snapshot.
        for (t.goTop(); !t.eof(); t.skip()) t.replace("bill", engine::Value(false));
      }
    } else {
      EXPECT_EQ(s, SettleResult::Refused);
      EXPECT_EQ(state(), before) << "a refused settle writes nothing";
    }
  }
}

// The list is a copy taken before the challan is billed and still shows no bill key. The checks
// are given only unq, so they can refuse only by reading the header again.
TEST_F(BrowserActions, ConversionAndEditReadTheStoredChallanNotTheBrowsersList) {
  const DocumentContext c = context(DocumentKind::SIP, "challan");
  challan(c, "000001");
  const auto list = documentList(session, c);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].bunq.empty());
  // Another seat bills the challan after the browser took its list.
  changeHeader("topenh", "000001", {{"bunq", "000044"}, {"bn", "        44"}});
  EXPECT_EQ(checkConversion(session, c, list[0].unq), CheckResult::Refused);
  EXPECT_EQ(checkEdit(session, c, list[0].unq), CheckResult::Refused);
  // The order matters: conversion was checked first and has its own text, while the edit check
  // gives the general one.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Invoice already generated for this Challan", kCantEdit}));

  // Ctrl+F11 parks the link: edit and conversion allowed, and back again.
  EXPECT_EQ(toggleChallanLink(session, c, "000001"), LinkResult::Unlocked);
  // Unlocking moves the bill key from bunq to crcode instead of dropping it, which lets the second
  // toggle put 000044 back.
  EXPECT_EQ(testing::onlyRow(session, "topenh", "unq", "000001", {"crcode"})[0].asText(), "000044");
  EXPECT_EQ(checkEdit(session, c, "000001"), CheckResult::Allowed);
  EXPECT_EQ(toggleChallanLink(session, c, "000001"), LinkResult::Locked);
  EXPECT_EQ(testing::onlyRow(session, "topenh", "unq", "000001", {"bunq"})[0].asText(), "000044");
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Challan Unloacked "), 1);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "Challan Locked With Bill "), 1);
}

// The same challan serves all cases, so their order matters: the one that unlocks comes last,
// because it moves the key out of bunq, where the refused cases expect to find it.
TEST_F(BrowserActions, ChallanLinkToggleNeedsTheEditRightAndRespectsTheLockDate) {
  const DocumentContext c = context(DocumentKind::SIP, "challan");
  challan(c, "000001");  // dated 10/06/2024
  changeHeader("topenh", "000001", {{"bunq", "000044"}});
  // The two lock-date cases mark the boundary. A challan of 10/06/2024 is refused when the lock
  // date is that very day and allowed when it is the day before.
  struct Case {
    const char* what;
    int level;
    const char* lockDate;
    LinkResult result;
    const char* message;
  } cases[] = {
      {"view only", 5, "", LinkResult::Refused, "You are not authorized"},
      {"add only", 3, "", LinkResult::Refused, "You are not authorized"},
      {"edit, the challan on the lock date", 4, "20240610", LinkResult::Refused, kCantEdit},
      {"edit, the challan after the lock date", 4, "20240609", LinkResult::Unlocked, "Challan Unloacked "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rights("challan", k.level);
    globals().INVTLOCKDT = k.lockDate;
    ui.calls.clear();
    const auto before = state();
    EXPECT_EQ(toggleChallanLink(session, c, "000001"), k.result);
    // Compares the whole list, so each toggle must show exactly one message, refused or not.
    EXPECT_EQ(messages(), std::vector<std::string>{k.message});
    if (k.result == LinkResult::Refused) {
      EXPECT_EQ(state(), before) << "a refused toggle writes nothing";
      EXPECT_EQ(testing::onlyRow(session, "topenh", "unq", "000001", {"bunq"})[0].asText(), "000044");
    }
  }
  // Checks the result of the last case, the only one that changes the header.
  EXPECT_EQ(testing::onlyRow(session, "topenh", "unq", "000001", {"crcode"})[0].asText(), "000044");
}

TEST_F(BrowserActions, ListOrderAndFinds) {
  const DocumentContext c = context(DocumentKind::SIP, "challan");
  // The numbers are right-justified to ten characters, so text order agrees with numeric order.
  // Without the padding, 112 would sort before 12.
  struct H {
    const char* unq;
    const char* date;
    const char* psno;
  } headers[] = {{"000001", "20240612", "       120"}, {"000002", "20240610", "       112"},
                 {"000003", "20240610", "        12"}, {"000004", "20240611", "         5"}};
  for (const H& h : headers)
    add("topenh", {{"unq", h.unq}, {"f_mbook", "S01"}, {"date", h.date}, {"f_mbrnch", "000000"}, {"psno", h.psno}});
  // This header has the earliest date and would head the list if the branch were not checked.
  add("topenh", {{"unq", "000005"}, {"f_mbook", "S01"}, {"date", "20240601"}, {"f_mbrnch", "000001"}, {"psno", "1"}});
  const auto list = documentList(session, c);
  std::vector<std::string> keys;
  for (const auto& d : list) keys.push_back(d.unq);
  EXPECT_EQ(keys, (std::vector<std::string>{"000003", "000002", "000004", "000001"}))
      << "working branch only, by date then number";
  // The typed number is trimmed, and 12 finds position 0 although 112 at position 1 contains it
  // too. For challans a part is enough, so 20 finds 120 at position 3, while for invoices 2 finds
  // nothing.
  EXPECT_EQ(findByNumber(list, DocumentKind::SIP, " 12 "), std::optional<std::size_t>(0));
  EXPECT_EQ(findByNumber(list, DocumentKind::SIP, "20"), std::optional<std::size_t>(3));
  EXPECT_EQ(findByNumber(list, DocumentKind::SIP, "7"), std::nullopt);
  EXPECT_EQ(findByNumber(list, DocumentKind::SLI, "2"), std::nullopt) << "invoices match whole numbers only";
  EXPECT_EQ(findByNumber(list, DocumentKind::SLI, "112"), std::optional<std::size_t>(1));
  // Position 2 is the only document of 11/06/2024. A date after the last document gives no
  // position rather than the nearest one.
  EXPECT_EQ(findByDate(list, "20240611"), std::optional<std::size_t>(2));
  EXPECT_EQ(findByDate(list, "20240613"), std::nullopt);

  // The arguments are the deleted position and the row count before the delete. Deleting 1 of 4
  // keeps position 1, where the next row has moved up; deleting the only row leaves nothing to
  // show.
  EXPECT_EQ(positionAfterDelete(1, 4), std::optional<std::size_t>(1));
  EXPECT_EQ(positionAfterDelete(3, 4), std::optional<std::size_t>(2)) << "the last shows the one before";
  EXPECT_EQ(positionAfterDelete(0, 1), std::nullopt);
}

// The two bills share a date and are stored with the higher serial first, so only a numeric sort
// on slno gives the expected order; as text, 10 would come before 9.
TEST_F(BrowserActions, PurchaseListFollowsSerialAndFindsTheSuppliersBillExactly) {
  const DocumentContext p = routeDocument(session, DocumentKind::PUR, "P01", "incombill");
  add("tpurh", {{"unq", "000001"}, {"f_mbook", "P01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}, {"slno", 10},
                {"bn", "INV9"}});
  add("tpurh", {{"unq", "000002"}, {"f_mbook", "P01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}, {"slno", 9},
                {"bn", "10"}});
  const auto list = documentList(session, p);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].unq, "000002") << "serial 9 before 10";
  EXPECT_EQ(findByNumber(list, DocumentKind::PUR, "INV9"), std::optional<std::size_t>(1));
  EXPECT_EQ(findByNumber(list, DocumentKind::PUR, "INV"), std::nullopt);
  // 9 is the serial of the first bill and also part of INV9, so this excludes both a search by
  // serial and a match on part of the bill number.
  EXPECT_EQ(findByNumber(list, DocumentKind::PUR, "9"), std::nullopt) << "the serial number is not searched";
}

// Debits are negative. The opening is 1000 - 1500 = -500, shown as 500.00 Dr, and the one row
// within the dates brings it to -500 + 200 = -300. The stored bal of 77 is deliberately wrong, so
// a figure taken from that column would show up at once.
TEST_F(BrowserActions, LedgerPageBalancesAreComputedWithoutWritingTheLedger) {
  add("masot", {{"code", pt::kRam}, {"f_mbrnch", "000000"}, {"opbal", 1000}});
  add("lgr", {{"f_mas", pt::kRam}, {"f_mbrnch", "000000"}, {"date", "20240405"}, {"unq", "S01000001"},
              {"amt", -1500}, {"bal", 77}});
  add("lgr", {{"f_mas", pt::kRam}, {"f_mbrnch", "000000"}, {"date", "20240601"}, {"unq", "C01000001"},
              {"amt", 200}, {"desa", "BY CASH"}, {"bal", 77}});
  add("lgr", {{"f_mas", pt::kRam}, {"f_mbrnch", "000000"}, {"date", "20240901"}, {"unq", "C01000002"},
              {"amt", 50}, {"bal", 77}});
  // Another branch's row on a date inside the period; if it were counted, the closing balance
  // would be 699.
  add("lgr", {{"f_mas", pt::kRam}, {"f_mbrnch", "000001"}, {"date", "20240601"}, {"unq", "C02000001"},
              {"amt", 999}, {"bal", 77}});
  const auto ledgerBefore = wholeTable(session, "lgr");
  const LedgerView v = accountLedger(session, pt::kRam, "000000", "20240501", "20240831");
  EXPECT_DOUBLE_EQ(v.opening, -500);
  EXPECT_EQ(balanceText(v.opening, 12), "      500.00 Dr");
  ASSERT_EQ(v.lines.size(), 1u) << "the row after To is neither listed nor counted";
  EXPECT_EQ(v.lines[0].desa, "BY CASH");
  EXPECT_DOUBLE_EQ(v.lines[0].amt, 200);
  EXPECT_DOUBLE_EQ(v.lines[0].bal, -300);
  EXPECT_EQ(balanceText(v.closing, 12), "      300.00 Dr");
  // Zero counts as a credit. The figure fills the 12 characters asked for, and the Dr or Cr comes
  // after them.
  EXPECT_EQ(balanceText(0, 12), "        0.00 Cr");
  EXPECT_EQ(wholeTable(session, "lgr"), ledgerBefore) << "the shared bal column is left alone";

  const TotalTran t = totalTran(session, pt::kRam, "000000");
  // This total has no date range, so the September row counts as well: 1000 - 1500 + 200 + 50 =
  // -250. The other branch's 999 stays out.
  EXPECT_DOUBLE_EQ(t.partyBalance, -250);
  EXPECT_TRUE(t.categories.empty()) << "categories without ledger rows give no row";
}

// The later row is stored first, so the expected text depends on sorting by stamp. The rows of
// another menu id and another book both have "other" in their detail, which lets one search below
// show that neither came through.
TEST_F(BrowserActions, LogViewerShowsTheMenuIdsRowsInStampOrder) {
  add("trnlog", {{"f_mbook", "S01"}, {"unq", "000001"}, {"date", "20240612101500"}, {"trn", "salinv"},
                 {"task", "Edit"}, {"dtl", "second"}});
  add("trnlog", {{"f_mbook", "S01"}, {"unq", "000001"}, {"date", "20240610093005"}, {"trn", "salinv"},
                 {"task", "Add"}, {"dtl", "first"}});
  add("trnlog", {{"f_mbook", "S01"}, {"unq", "000001"}, {"date", "20240611000000"}, {"trn", "chtoinv"},
                 {"task", "Add"}, {"dtl", "other screen"}});
  add("trnlog", {{"f_mbook", "S02"}, {"unq", "000001"}, {"date", "20240611000000"}, {"trn", "salinv"},
                 {"task", "Add"}, {"dtl", "other book"}});
  // No stamp is passed in, so the test cannot predict the heading of this entry. It is therefore
  // looked for by its detail only.
  writeTrnLog(session, "S01", "000001", "salinv", "Edit", "third");
  const std::string text = transactionLogText(session, "salinv", "S01", "000001");
  // rfind with position 0 tests that the text begins with these two entries; whatever follows is
  // left open.
  EXPECT_EQ(text.rfind("10/06/2024, 09:30:05\rTask:Add\rfirst\r\r12/06/2024, 10:15:00\rTask:Edit\rsecond\r\r", 0), 0u)
      << text;
  EXPECT_NE(text.find("\rthird\r\r"), std::string::npos);
  EXPECT_EQ(text.find("other"), std::string::npos);
  EXPECT_EQ(transactionLogText(session, "salinv", "S01", "000009"), "");

  // The net amount of 1050.4 is not the sum of the other figures (1050), so the log line must
  // print what it is given and not add it up again.
  ShownDocument shown{"SALES", "Invoice No.", "  12", "RAM TRADERS", false, 1000, 25, 25, 0, 1050.4};
  EXPECT_EQ(editLogText("ADMIN", false, shown),
            "(ADMIN)Before Edit:SALES, Invoice No.=12, A/c=RAM TRADERS(W/s), Gross=1000.00,Sgst=25.00,"
            "Cgst=25.00,Igst=0.00,NetAmount=1050.40");
  // outOfState can be without a value. False prints W/s, as above, and no value leaves the
  // brackets empty.
  shown.outOfState.reset();
  EXPECT_NE(editLogText("ADMIN", true, shown).find(")After Edit:SALES, Invoice No.=12, A/c=RAM TRADERS()"),
            std::string::npos);
}

}  // namespace
}  // namespace orv::programs::inv
