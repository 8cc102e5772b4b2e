// Challans and job cards made into one sales invoice: the copies and their
// keys, the header's sums and last values, the totals and the one posting,
// the billed marks, stock left as it was, and the refusals that write
// nothing.
#include "programs/inv/smchallan2inv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/date.h"
#include "lib/stock_effect.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_fixture.h"
#include "programs/lines/line_save.h"
#include "programs/posting/posting_fixture.h"
#include "programs/stock/stock_rebuild.h"
#include "support/processes.h"

namespace orv::programs::inv {
namespace {

namespace pt = posting::testing;
using testing::rowsWhere;
using testing::wholeTable;

// Converts challans and job cards of a test company into sales invoices and compares the stored
// rows before and after. challan() lays down a source document with its lines, serials, stock
// effects and totals; request() describes the wanted invoice, and smchallan2inv makes it. The
// tests then read the invoice, the marks on the source and the ledger rows back by key. Two
// helpers carry the broad checks: stockDifferences() is empty while running stock agrees with the
// count, and everyDocumentTable() gives a picture that must stay the same after a refusal. Later
// tests open further sessions on the same company to act as other seats.
class Conversion : public pt::PostingCompany {
 protected:
  // The base SetUp runs first because the settings and rows below go into the company it opens.
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    globals().BUSSTYPE = 1;
    // This row is the right to convert. The test of refusals deletes it to get NotAuthorized.
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "chtoinv"}, {"lv", 1}});
    // Book S03 has round-off switched on; the rounding test compares it with S01, which leaves the
    // net as it is.
    add("bk", {{"code", "S03"}, {"name", "SALES ROUNDED"}, {"rof", true}});
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"hsncode", "34011190"}});
    add("prd", {{"code", "000002"}, {"name", "PHONE"}, {"lotwise", true}, {"hsncode", "85171290"}});
    // Six serials, 000000001 to 000000006, are all that nextSerial() can hand out with a BATCH row
    // behind them. A test that uses more serial-kept pieces needs more rows here.
    for (int i = 1; i <= 6; ++i)
      add("BATCH", {{"code", "00000000" + std::to_string(i)}, {"batch", "IMEI" + std::to_string(i)},
                    {"f_mprd", "000002"}});
    session.globals().branchcode = "000000";
    // Drops whatever setting up has shown, so a test counts its own messages.
    ui.calls.clear();
  }

  DocumentContext challanContext(const char* book = "S01", DocumentKind kind = DocumentKind::SIP) {
    return routeDocument(session, kind, book, kind == DocumentKind::SJC ? "jobcard" : "challan");
  }

  // A challan (or job card) `unq` numbered `psno`, its lines (product,
  // quantity, amount) saved with their stock effects and totalled as line
  // entry leaves them. Serial-kept lines take the next free serials.
  struct LineSpec {
    // The caller chooses the line keys, which lets a test store them out of order or make them
    // overlap with the keys the invoice will get.
    std::string eunq;
    const char* product;
    double qty;
    double amt;
    // The tests reckon T12 at 12 % and T05 at 5 %.
    const char* category = "T12";
  };
  void challan(const std::string& unq, int psno, std::vector<LineSpec> lines, pt::Values header = {},
               const char* book = "S01", DocumentKind kind = DocumentKind::SIP) {
    const DocumentContext c = challanContext(book, kind);
    pt::Values h = {{"unq", unq}, {"f_mbook", book}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                    {"f_mas", pt::kRam}, {"psno", numberText(psno)}, {"cscr", 1}};
    // A header value given by the test replaces the default of the same field, and other fields
    // are appended. Passing f_mas thus changes the party instead of naming the field twice in one
    // row.
    for (auto& v : header) {
      bool replaced = false;
      for (auto& [f, x] : h)
        if (f == v.first) x = v.second, replaced = true;
      if (!replaced) h.push_back(v);
    }
    add(c.invflh.c_str(), h);
    // The stock effects below receive a key and a factor but no table, so the line and detail
    // tables are named in the session first. A test that calls them itself does the same.
    session.globals().invfll = c.invfll;
    session.globals().invflld = c.invflld;
    for (const LineSpec& s : lines) {
      // The rate is worked out from the amount, 500 / 5 = 100, so a line's quantity must not be
      // zero.
      add(c.invfll.c_str(), {{"unq", unq}, {"eunq", s.eunq}, {"f_mbook", book}, {"f_mprd", s.product},
                             {"f_mstcat", s.category}, {"f_mpack", "000001"}, {"f_ucmas", "000001"},
                             {"qty", s.qty}, {"rate", s.amt / s.qty}, {"amt", s.amt}, {"desa", "LINE " + s.eunq},
                             {"psno", numberText(psno)}});
      // A serial-kept line gets one detail row of quantity 1 for each piece, and the stock effect
      // is applied per detail; other lines apply it once for the line. Two phones therefore make
      // two details and two effects.
      if (std::string(s.product) == "000002")
        for (int i = 0; i < static_cast<int>(s.qty); ++i) {
          // Each key is drawn after the previous detail has been added, so the draw counts that
          // row too.
          const std::string erunq = lines::drawKey(table(c.invflld.c_str()), "erunq", 10).value();
          add(c.invflld.c_str(), {{"unq", unq}, {"eunq", s.eunq}, {"erunq", erunq}, {"f_mbook", book},
                                  {"f_mprd", "000002"}, {"f_mbatch", nextSerial()}, {"qty", 1},
                                  {"psno", numberText(psno)}});
          erstkeff(session, erunq, 1);
        }
      else
        estkeff(session, s.eunq, 1);
    }
    // The totals come last, when the lines they are taken from are stored.
    cmdcalc(session, c, unq, loadDocument(session, c, unq).footer, {});
  }
  // The count runs on over all challans of a test, so no serial is given to two of them. The eight
  // zeros make a nine-character code as long as the count has one digit.
  std::string nextSerial() { return "00000000" + std::to_string(++serials_); }
  // Right-aligns a number in ten characters, the form in which bn is stored: 21 becomes eight
  // blanks and 21. The number must not be longer than ten characters, because the subtraction is
  // unsigned.
  static std::string numberText(long n) {
    std::string s = std::to_string(n);
    return std::string(10 - s.size(), ' ') + s;
  }

  // The invoice is dated 15/06/2024, five days after the challans' default date. The number is
  // passed as text so that a test can also send a blank or 21A.
  ConversionRequest request(std::vector<std::string> keys, const char* number = "21", const char* book = "S01") {
    ConversionRequest r;
    r.book = book;
    r.party = pt::kRam;
    r.challans = std::move(keys);
    r.number = number;
    r.date = "20240615";
    return r;
  }

  std::vector<engine::Value> header(const std::string& unq, const std::vector<std::string>& fields) {
    return testing::onlyRow(session, "twslh", "unq", unq, fields);
  }
  std::string text(const std::string& alias, const std::string& unq, const char* field) {
    const auto rows = rowsWhere(session, alias, "unq", unq, {field});
    return rows.empty() ? std::string("<none>") : rows.front()[0].asText();
  }
  // Gives each difference as readable text for the failure message. The stock:: prefix is needed,
  // since the plain name would find this method itself.
  std::vector<std::string> stockDifferences() {
    std::vector<std::string> out;
    for (const auto& d : stock::stockDifferences(session, ""))
      out.push_back(d.table + " " + d.row + " " + d.field + " " + d.running + " -> " + d.counted);
    return out;
  }
  std::vector<std::string> stockTables() {
    std::vector<std::string> out;
    for (const char* alias : {"prd", "BATCH", "tbrstk", "mprdp", "tpkstk"}) {
      // An alias that is not open in the workspace is skipped.
      if (session.workspace().byAlias(alias) == nullptr) continue;
      auto t = wholeTable(session, alias);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }
  // The line with the alias before each table's rows keeps equal rows of different tables apart. A
  // refusal is checked against the tables in this list, so a table the conversion starts to write
  // has to be added here to be covered.
  std::vector<std::string> everyDocumentTable() {
    std::vector<std::string> out;
    for (const char* alias : {"twslh", "twsll", "twsld", "twslh2", "twslhh", "topenh", "topenl", "topnld", "lgr",
                              "olgr", "tcbl", "BATCH"}) {
      auto t = wholeTable(session, alias);
      out.push_back(std::string("== ") + alias);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }

  int serials_ = 0;
};

TEST_F(Conversion, OneChallanIsCopiedFieldByFieldUnderNewKeysAndPostedOnce) {
  challan("000003", 7, {{"000000001", "000001", 5, 500}, {"000000002", "000002", 2, 2000, "T05"}},
          {{"remark", "FIRST"}, {"f_magt", "000001"}});
  // Checked before the conversion, so that a difference found afterwards must come from the
  // conversion.
  ASSERT_TRUE(stockDifferences().empty()) << ::testing::PrintToString(stockDifferences());
  const auto challanLines = wholeTable(session, "topenl");

  const ConversionResult r = smchallan2inv(session, request({"000003"}));
  ASSERT_TRUE(r.converted()) << r.message;
  EXPECT_EQ(r.unq, "000001") << "an empty invoice table gives the first key";
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());

  // Lines: every field as on the challan but the keys, the header copies
  // and the billing marks.
  const std::vector<std::string> same = {"f_mprd", "f_mstcat", "f_mpack", "f_ucmas", "qty", "rate", "amt",
                                         "desa", "psno", "taxon", "lstamt", "sgstamt", "cgstamt", "f_mbook",
                                         "f_mas"};
  // Source and copy have equal keys here because the empty invoice table also starts numbering at
  // 1. The test with overlapping keys covers the case where they differ.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{{"000000001", "000000001"},
                                                                                {"000000002", "000000002"}}) {
    const auto src = testing::onlyRow(session, "topenl", "eunq", from, same);
    const auto dst = testing::onlyRow(session, "twsll", "eunq", to, same);
    for (std::size_t i = 0; i < same.size(); ++i) EXPECT_EQ(src[i], dst[i]) << same[i] << " of line " << from;
    const auto marks = testing::onlyRow(session, "twsll", "eunq", to,
                                        {"unq", "bnunq", "cheunq", "bn", "date", "bill", "sqty", "tik"});
    EXPECT_EQ(marks[0].asText(), "000001");
    EXPECT_EQ(marks[1].asText(), from);
    EXPECT_EQ(marks[2].asText(), from);
    EXPECT_EQ(marks[3].asText(), "        21");
    EXPECT_EQ(marks[4].asText(), "20240615");
    EXPECT_FALSE(marks[5].asLogical()) << "a copy never takes the challan's billing marks";
    EXPECT_EQ(marks[6].asNumber(), 0);
    EXPECT_EQ(marks[7].asText(), "");
  }
  // The serial rows follow their line and point back at their source rows.
  const auto details = rowsWhere(session, "twsld", "unq", "000001", {"eunq", "erunq", "bnunq", "f_mbatch", "qty", "psno"});
  // The next lines read details by position, so the test stops here if there are not exactly two.
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0][0].asText(), "000000002");
  EXPECT_EQ(details[0][1].asText(), "0000000001");
  EXPECT_EQ(details[0][2].asText(), "0000000001");
  EXPECT_EQ(details[1][3].asText(), "000000002");
  EXPECT_EQ(details[1][5].asText(), "         7") << "the detail keeps the challan number";

  // Header and tax summary.
  const auto h = header("000001", {"bn", "psno", "thru", "cscr", "f_mas", "remark", "f_magt", "f_mbrnch", "netamt"});
  EXPECT_EQ(h[0].asText(), "        21");
  // The header's list of challan numbers is plain text without the filling, while the detail rows
  // keep the ten-character form.
  EXPECT_EQ(h[1].asText(), "7");
  EXPECT_EQ(h[2].asText(), "");
  EXPECT_EQ(h[3].asNumber(), 1);
  EXPECT_EQ(h[5].asText(), "FIRST");
  EXPECT_EQ(h[6].asText(), "000001");
  // 500 with 12 % is 560 and 2000 with 5 % is 2100, together 2660.
  EXPECT_EQ(h[8].asNumber(), 2660) << "500 at 12 % and 2000 at 5 %";
  // With a single challan, the tax summary per category must equal the one its own totals made.
  const std::vector<std::string> summary = {"f_mstcat", "tsale", "lstamt", "sgstamt", "cgstamt"};
  EXPECT_EQ(rowsWhere(session, "twslh2", "unq", "000001", summary),
            rowsWhere(session, "topnh2", "unq", "000003", summary));
  EXPECT_FALSE(rowsWhere(session, "twslhh", "unq", "000001", {"hsncode"}).empty()) << "HSN rows written";

  // Posted once, balanced; the challan billed whole.
  const std::string key = posting::documentKey("S01", "000001");
  const pt::Snapshot posted = rowsOf(key);
  ASSERT_FALSE(posted.ledger.empty());
  EXPECT_EQ(balanceOf(key), 0);
  ASSERT_EQ(posted.bills.size(), 1u);
  // A debit is negative in these tables, so the party owes the full net.
  EXPECT_EQ(posted.bills[0].amt, -2660);
  const auto ch = testing::onlyRow(session, "topenh", "unq", "000003", {"bunq", "bn", "bndate"});
  EXPECT_EQ(ch[0].asText(), "000001") << "the invoice's key";
  EXPECT_EQ(ch[1].asText(), "        21");
  EXPECT_EQ(ch[2].asText(), "20240615");
  // A row is billed whole when its billed quantity sqty has reached qty.
  for (const char* alias : {"topenl", "topnld"})
    for (const auto& row : rowsWhere(session, alias, "unq", "000003", {"bill", "sqty", "qty", "bn"})) {
      EXPECT_TRUE(row[0].asLogical()) << alias;
      EXPECT_EQ(row[1].asNumber(), row[2].asNumber()) << alias;
      EXPECT_EQ(row[3].asText(), "        21") << alias;
    }

  // Stock as it was, the count agreeing with it (the serials now sold by the invoice).
  EXPECT_TRUE(stockDifferences().empty()) << ::testing::PrintToString(stockDifferences());
  // The codes are filled with zeros to one width, so comparing them as text picks exactly the two
  // serials this challan used.
  for (const auto& row : rowsWhere(session, "BATCH", "f_mprd", "000002", {"code", "qty", "saleunq"}))
    if (row[0].asText() <= "000000002") {
      EXPECT_EQ(row[1].asNumber(), -1) << "quantities as the challan left them";
      EXPECT_EQ(row[2].asText(), "000001") << "sold by the invoice, no longer by challan 000003";
    }
  // The challan had already taken the 5 pieces out. An invoice that took them out once more would
  // leave -10.
  EXPECT_EQ(testing::onlyRow(session, "prd", "code", "000001", {"qty"})[0].asNumber(), -5);

  // Converting it again is refused and writes nothing.
  const auto tables = everyDocumentTable();
  // The second request has another number, so the refusal comes from the billed challan and not
  // from number 21 being taken.
  const ConversionResult again = smchallan2inv(session, request({"000003"}, "22"));
  EXPECT_EQ(again.outcome, ConversionOutcome::AlreadyBilled);
  EXPECT_EQ(messages().back(), kAlreadyGenerated);
  EXPECT_EQ(everyDocumentTable(), tables);

  // Deleting the invoice releases the challan, whose rows are due again.
  ASSERT_EQ(deleteDocument(session, routeDocument(session, DocumentKind::SLI, "S01", "salinv"), "000001"),
            DeleteResult::Deleted);
  // With the invoice gone, the count must agree with the running stock through the challan alone.
  EXPECT_TRUE(stockDifferences().empty()) << ::testing::PrintToString(stockDifferences());
  EXPECT_EQ(pendingChallans(session, "S01", pt::kRam).size(), 1u);
}

TEST_F(Conversion, SeveralChallansMakeOneInvoiceWithSumsLastValuesAndMergedCategories) {
  challan("000001", 12, {{"000000001", "000001", 2, 200}}, {{"remark", "A"}, {"remarkb", "X"}, {"less", 10}});
  challan("000002", 13, {{"000000002", "000001", 3, 300}, {"000000003", "000001", 1, 50, "T05"}},
          {{"remark", "B"}, {"less", 5.5}, {"addamt", 20}});
  const ConversionResult r = smchallan2inv(session, request({"000001", "000002"}));
  ASSERT_TRUE(r.converted()) << r.message;
  const auto h = header(r.unq, {"psno", "remark", "remarkb", "duedate", "less", "addamt", "amt"});
  EXPECT_EQ(h[0].asText(), "12,13");
  // For remarks the last filled value wins: B replaces A, while remarkb keeps X because the second
  // challan has none.
  EXPECT_EQ(h[1].asText(), "B");
  EXPECT_EQ(h[2].asText(), "X");
  EXPECT_EQ(h[3].asText(), "") << "no challan has a due date";
  // The header sums add up over the challans: 10 + 5.5 less, 0 + 20 added, and lines of 200 + 300
  // + 50 = 550.
  EXPECT_EQ(h[4].asNumber(), 15.5);
  EXPECT_EQ(h[5].asNumber(), 20);
  EXPECT_EQ(h[6].asNumber(), 550);
  const auto cats = rowsWhere(session, "twslh2", "unq", r.unq, {"f_mstcat", "tsale"});
  ASSERT_EQ(cats.size(), 2u) << "one row per tax category over both challans";
  double t12 = 0;
  for (const auto& c : cats)
    if (c[0].asText() == "T12") t12 = c[1].asNumber();
  // The T12 lines come to 500 over both challans. The limit leaves some room for the header's
  // deductions and additions, yet rules out one challan's lines alone, 200 or 300.
  EXPECT_GT(t12, 490) << "both challans' T12 lines in one row";
  EXPECT_EQ(rowsWhere(session, "twsll", "unq", r.unq, {"eunq"}).size(), 3u);
  EXPECT_TRUE(pendingParties(session, "S01").empty()) << "the party has no pending challan left";
  EXPECT_EQ(balanceOf(posting::documentKey("S01", r.unq)), 0);
}

TEST_F(Conversion, EachDetailEndsOnItsOwnLineWhereNewKeysOverlapOld) {
  // Invoice lines up to 049 exist: new keys start at 050, while the
  // challan's lines are 051 and 050, stored in that order.
  add("twsll", {{"unq", "999999"}, {"eunq", "000000049"}});
  add("twsld", {{"unq", "999999"}, {"eunq", "000000049"}, {"erunq", "0000000007"}});
  challan("000001", 1, {{"000000051", "000002", 1, 1000}, {"000000050", "000002", 2, 2000}});
  const ConversionResult r = smchallan2inv(session, request({"000001"}));
  ASSERT_TRUE(r.converted()) << r.message;
  const auto lines = rowsWhere(session, "twsll", "unq", r.unq, {"eunq", "bnunq", "qty"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0].asText(), "000000050");
  EXPECT_EQ(lines[0][1].asText(), "000000051");
  EXPECT_EQ(lines[1][0].asText(), "000000051");
  EXPECT_EQ(lines[1][1].asText(), "000000050");
  std::map<std::string, int> perLine;
  for (const auto& d : rowsWhere(session, "twsld", "unq", r.unq, {"eunq", "erunq"})) {
    ++perLine[d[0].asText()];
    // Detail 0000000007 already exists, so the new detail keys must lie above it.
    EXPECT_GT(d[1].asText(), "0000000007");
  }
  EXPECT_EQ(perLine["000000050"], 1) << "old 051 had one serial";
  EXPECT_EQ(perLine["000000051"], 2) << "old 050 had two";
}

TEST_F(Conversion, TheNetIsRoundedByTheBooksRule) {
  struct Case {
    const char* what;
    const char* book;
    double amt;  // at 12 %
    // The round-off is the rounded net less the exact one: 1235.00 - 1234.50 = 0.50, and 1234.00 -
    // 1234.49 = -0.49.
    double roamt, netamt;
  };
  const Case cases[] = {
      {"rounding book, half up", "S03", 1102.24, 0.50, 1235.00},    // 1234.50 with 66.13 + 66.13
      {"rounding book, down", "S03", 1102.23, -0.49, 1234.00},      // 1234.49
      {"book without round-off", "S01", 1102.23, 0, 1234.49},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string unq = "00000" + std::to_string(++n);
    // All cases share one company, so each has its own challan key, line key and invoice number.
    challan(unq, n, {{"00000000" + std::to_string(n), "000001", 1, c.amt}}, {}, c.book);
    const ConversionResult r = smchallan2inv(session, request({unq}, std::to_string(10 + n).c_str(), c.book));
    ASSERT_TRUE(r.converted()) << c.what << ": " << r.message;
    const auto h = header(r.unq, {"roamt", "netamt"});
    EXPECT_DOUBLE_EQ(h[0].asNumber(), c.roamt) << c.what;
    EXPECT_DOUBLE_EQ(h[1].asNumber(), c.netamt) << c.what;
  }
}

TEST_F(Conversion, AJobCardGivesThruJAndItsOwnFamilyIsBilled) {
  challan("000001", 4, {{"000000001", "000001", 1, 100}}, {}, "S01", DocumentKind::SJC);
  ConversionRequest rq = request({"000001"});
  // request() leaves the source at its default, so a job card has to be named here.
  rq.source = DocumentKind::SJC;
  const ConversionResult r = smchallan2inv(session, rq);
  ASSERT_TRUE(r.converted()) << r.message;
  EXPECT_EQ(header(r.unq, {"thru"})[0].asText(), "J");
  EXPECT_EQ(testing::onlyRow(session, "tjobh", "unq", "000001", {"bunq"})[0].asText(), r.unq);
  // Challan table topenh has no row 000001, which shows that the job card was read from and marked
  // in its own tables.
  EXPECT_EQ(rowsWhere(session, "topenh", "unq", "000001", {"unq"}).size(), 0u);
}

TEST_F(Conversion, RowsBilledBeforeAreNotBilledAgain) {
  // Line 1 billed 2 of 5 through an invoice line already; line 2 settled
  // (flagged billed, its stock back); of the serial line one serial settled.
  challan("000001", 3, {{"000000001", "000001", 5, 500}, {"000000002", "000001", 4, 400}, {"000000003", "000002", 2, 2000}});
  engine::Table& sl = table("topenl");
  for (sl.goTop(); !sl.eof(); sl.skip()) {
    if (sl.trimmed("eunq") == "000000001") sl.replace("sqty", 2.0);
  }
  const DocumentContext c = challanContext();
  session.globals().invfll = c.invfll;
  session.globals().invflld = c.invflld;
  // The factor -1 takes back the effect challan() applied with 1, so the settled line no longer
  // counts in stock.
  estkeff(session, "000000002", -1);
  for (sl.goTop(); !sl.eof(); sl.skip())
    if (sl.trimmed("eunq") == "000000002") sl.replace("bill", true);
  engine::Table& sd = table("topnld");
  sd.goTop();
  const std::string settled = sd.trimmed("erunq");
  erstkeff(session, settled, -1);
  sd.replace("bill", true);
  add("twsll", {{"unq", "000050"}, {"eunq", "000000040"}, {"f_mbook", "S01"}, {"f_mprd", "000001"}, {"qty", 2},
                {"f_mpack", "000001"}, {"f_ucmas", "000001"}, {"date", "20240612"}, {"bnunq", "000000001"},
                {"f_mbrnch", "000000"}});
  ASSERT_TRUE(stockDifferences().empty()) << ::testing::PrintToString(stockDifferences());
  const auto stockBefore = stockTables();

  const ConversionResult r = smchallan2inv(session, request({"000001"}));
  ASSERT_TRUE(r.converted()) << r.message;
  const auto lines = rowsWhere(session, "twsll", "unq", r.unq, {"bnunq", "qty", "amt"});
  ASSERT_EQ(lines.size(), 2u) << "the settled line is left out";
  EXPECT_EQ(lines[0][0].asText(), "000000001");
  EXPECT_EQ(lines[0][1].asNumber(), 3) << "what was still due";
  // The amount goes down with the quantity: 500 × 3 / 5 = 300.
  EXPECT_EQ(lines[0][2].asNumber(), 300);
  EXPECT_EQ(lines[1][0].asText(), "000000003");
  EXPECT_EQ(lines[1][1].asNumber(), 1) << "one serial was settled";
  EXPECT_EQ(rowsWhere(session, "twsld", "unq", r.unq, {"erunq"}).size(), 1u);
  // The number of stock rows is compared, not their content, since a converted serial changes its
  // saleunq to the invoice.
  EXPECT_EQ(stockTables().size(), stockBefore.size());
  EXPECT_TRUE(stockDifferences().empty()) << ::testing::PrintToString(stockDifferences());
}

// The invoice takes the last challan's due date, but never one before its
// own date: a due date already past keeps the challan's credit days from
// the invoice's date.
TEST_F(Conversion, AChallansDueDateAlreadyPastKeepsItsCreditDaysFromTheInvoicesDate) {
  struct Case {
    const char* name;
    const char* challanDue;  // the challan is of 10/06, the invoice of 15/06
    const char* want;
  };
  // The credit days run from the challan's date, 10/06. Due on 11/06 means one day, so the invoice
  // of 15/06 falls due on 16/06; due on 10/06 means none and gives 15/06 itself.
  const Case cases[] = {
      {"due a day after the challan: a day after the invoice", "20240611", "20240616"},
      {"due on the challan's own date: the invoice's date", "20240610", "20240615"},
      {"due after the invoice: kept", "20240630", "20240630"},
      {"due on the invoice's date: kept", "20240615", "20240615"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string unq = "00000" + std::to_string(++n);
    challan(unq, 40 + n, {{"00000000" + std::to_string(n), "000001", 1, 100}},
            {{"duedate", engine::Value::date(c.challanDue)}});
    const ConversionResult r = smchallan2inv(session, request({unq}, std::to_string(60 + n).c_str()));
    ASSERT_TRUE(r.converted()) << r.message;
    EXPECT_EQ(header(r.unq, {"duedate"})[0].asText(), c.want);
  }
}

// A row billed in part before (the line save counts charged and free goods
// billed in `sqty`, the charged first): the copy carries its charged goods
// still due at their share of the amount, its free goods still due and the
// weight of both.
TEST_F(Conversion, ARowBilledInPartCarriesItsDueFreeGoodsAndTheirWeight) {
  struct Case {
    const char* name;
    double sqty;
    // The billed count uses up the charged pieces first. With 5 billed, 5 charged and 2 free are
    // due, so 7 of 12 pieces weigh 7 and cost 50. With 11 billed, the 10 charged and one free are
    // gone, and one free piece weighing 1 remains at no amount.
    double qty, qtyf, weight, amt;  // the copy's
  };
  // Each challan row: 10 charged at 10, 2 free, weighing 12.
  const Case cases[] = {
      {"nothing billed: the row whole", 0, 10, 2, 12, 100},
      {"5 charged billed: 5 charged and the 2 free", 5, 5, 2, 7, 50},
      {"the charged and one free billed: the last free piece", 11, 0, 1, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string unq = "00000" + std::to_string(n), eunq = "00000000" + std::to_string(n);
    challan(unq, 50 + n, {{eunq, "000001", 10, 100}});
    // Free goods, weight and billed count are written straight into the stored line after
    // challan() has made its stock effects. Stock and count need not agree here, so this test does
    // not compare them.
    engine::Table& sl = table("topenl");
    for (sl.goTop(); !sl.eof(); sl.skip())
      if (sl.trimmed("eunq") == eunq) sl.replace({{"qtyf", 2.0}, {"weight", 12.0}, {"sqty", c.sqty}});
    const ConversionResult r = smchallan2inv(session, request({unq}, std::to_string(70 + n).c_str()));
    ASSERT_TRUE(r.converted()) << r.message;
    const auto lines = rowsWhere(session, "twsll", "unq", r.unq, {"qty", "qtyf", "weight", "amt"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0].asNumber(), c.qty);
    EXPECT_EQ(lines[0][1].asNumber(), c.qtyf);
    EXPECT_EQ(lines[0][2].asNumber(), c.weight);
    EXPECT_EQ(lines[0][3].asNumber(), c.amt);
    const auto marks = rowsWhere(session, "topenl", "eunq", eunq, {"bill", "sqty"});
    EXPECT_TRUE(marks[0][0].asLogical());
    // The mark ends at 10 + 2 = 12 whatever the case started from.
    EXPECT_EQ(marks[0][1].asNumber(), 12) << "billed in full: its charged and its free goods";
  }
}

TEST_F(Conversion, RefusalsWriteNothing) {
  challan("000001", 1, {{"000000001", "000001", 1, 100}});
  challan("000002", 2, {{"000000002", "000001", 1, 100}}, {{"f_mbrnch", "000001"}});
  challan("000003", 3, {{"000000003", "000001", 1, 100}}, {{"f_mas", pt::kShyam}});
  // This challan and the next carry one charge each. The case that joins them is refused for
  // having charges on two challans.
  challan("000004", 4, {{"000000004", "000001", 1, 100}}, {{"rto", 500}, {"rdr_mas", pt::kRto}});
  challan("000005", 5, {{"000000005", "000001", 1, 100}}, {{"insu", 300}, {"ins_mas", pt::kInsurance}});
  // Invoice 30 of 20/06 serves two cases: number 30 is taken, and number 31 on 19/06 would put a
  // higher number on an earlier date.
  add("twslh", {{"unq", "000009"}, {"f_mbook", "S01"}, {"date", "20240620"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", numberText(30)}});
  globals().INVTLOCKDT = "20240601";
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    const char* number;
    const char* date;
    ConversionOutcome outcome;
  };
  const Case cases[] = {
      {"no challan", {}, "21", "20240625", ConversionOutcome::NoChallan},
      {"number with a letter", {"000001"}, "21A", "20240625", ConversionOutcome::BadNumber},
      {"number 0", {"000001"}, "0", "20240625", ConversionOutcome::BadNumber},
      {"blank number", {"000001"}, "", "20240625", ConversionOutcome::BadNumber},
      {"no such day", {"000001"}, "31", "20240631", ConversionOutcome::BadDate},
      {"blank date", {"000001"}, "31", "", ConversionOutcome::BadDate},
      {"outside the year", {"000001"}, "31", "20250410", ConversionOutcome::OutOfYear},
      {"within the lock date", {"000001"}, "31", "20240530", ConversionOutcome::LockDate},
      {"number taken", {"000001"}, "30", "20240625", ConversionOutcome::Duplicate},
      {"higher number on an earlier date", {"000001"}, "31", "20240619", ConversionOutcome::BackDate},
      {"challan of another branch", {"000002"}, "31", "20240625", ConversionOutcome::NotConvertible},
      {"challan of another party", {"000001", "000003"}, "31", "20240625", ConversionOutcome::NotConvertible},
      {"charges on two challans", {"000004", "000005"}, "31", "20240625", ConversionOutcome::SeveralCharges},
      {"challan gone", {"000077"}, "31", "20240625", ConversionOutcome::NotFound},
  };
  // One picture is taken before all cases and compared after each, so a row left behind by a
  // refusal fails the case that wrote it.
  const auto tables = everyDocumentTable();
  for (const Case& c : cases) {
    ui.calls.clear();
    ConversionRequest rq = request(c.keys, c.number);
    rq.date = c.date;
    const ConversionResult r = smchallan2inv(session, rq);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_TRUE(r.unq.empty()) << c.what;
    // Each refusal tells the user once; a second message would mean that checking went on after
    // the first.
    EXPECT_EQ(messages().size(), 1u) << c.what;
    EXPECT_EQ(everyDocumentTable(), tables) << c.what;
  }
  // Challans 000001, 000004 and 000005 remain: 000002 belongs to another branch and 000003 to
  // another party.
  EXPECT_EQ(pendingChallans(session, "S01", pt::kRam).size(), 3u) << "another branch's challan is not offered";

  // Without the add right of the conversion nothing is written either.
  engine::Table& rights = table("udata");
  for (rights.goTop(); !rights.eof(); rights.skip())
    if (rights.trimmed("fcd") == "chtoinv") rights.deleteRecord();
  ui.calls.clear();
  // The default date of 15/06 would also make number 31 a back-dated one against invoice 30 of
  // 20/06. The outcome shows that the right is checked before that rule.
  EXPECT_EQ(smchallan2inv(session, request({"000001"}, "31")).outcome, ConversionOutcome::NotAuthorized);
  EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
  EXPECT_EQ(everyDocumentTable(), tables);
}

TEST_F(Conversion, ARefusedPostingUndoesTheWholeConversion) {
  challan("000001", 1, {{"000000001", "000001", 1, 1102.24}}, {}, "S03");
  // The category's sales and tax accounts are missing: the posting refuses.
  engine::Table& stc = table("stc");
  for (stc.goTop(); !stc.eof(); stc.skip())
    if (stc.trimmed("code") == "T12") stc.replace({{"f_mass", ""}, {"f_massgst", ""}, {"f_mascgst", ""}});
  // The picture is taken after the accounts are blanked, so it holds the state to which the undo
  // must return.
  const auto tables = everyDocumentTable();
  const ConversionResult r = smchallan2inv(session, request({"000001"}, "21", "S03"));
  EXPECT_EQ(r.outcome, ConversionOutcome::PostingRefused);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("T12"), std::string::npos) << messages()[0];
  // The undone appends stay as rows marked deleted, which no reader sees.
  std::vector<std::string> visible;
  // Rows marked deleted begin with an asterisk and are dropped. The others are compared in full,
  // so a mark left on the challan would show as well as a leftover invoice row.
  for (const std::string& row : everyDocumentTable())
    if (row.empty() || row[0] != '*') visible.push_back(row);
  EXPECT_EQ(visible, tables) << "no invoice, no marks, no ledger rows";
}

TEST_F(Conversion, TwoSeatsConvertingOneChallanMakeOneInvoice) {
  challan("000001", 1, {{"000000001", "000001", 1, 100}});
  ScriptedUi otherUi;
  Session other{otherUi};
  company_->open(other);
  // The branch belongs to the session, so the second seat needs the same one as the fixture to be
  // offered the challan.
  other.globals().branchcode = "000000";
  // Both seats listed the challan as pending before either converted it.
  ASSERT_EQ(pendingChallans(other, "S01", pt::kRam).size(), 1u);
  const ConversionResult first = smchallan2inv(session, request({"000001"}, "21"));
  ASSERT_TRUE(first.converted()) << first.message;
  // The second seat's list is out of date by now, so the billed mark has to be looked up when
  // converting. Its own number 22 keeps a duplicate number from being the cause.
  const ConversionResult second = smchallan2inv(other, request({"000001"}, "22"));
  EXPECT_EQ(second.outcome, ConversionOutcome::AlreadyBilled);
  other.workspace().closeAll();
  EXPECT_EQ(rowsWhere(session, "twslh", "f_mbook", "S01", {"unq"}).size(), 1u);
  EXPECT_EQ(rowsWhere(session, "twsll", "bnunq", "000000001", {"eunq"}).size(), 1u);
}

TEST_F(Conversion, TwoSeatsConvertingTogetherMakeOneInvoiceWithDistinctKeys) {
  challan("000001", 1, {{"000000001", "000001", 1, 100}, {"000000002", "000001", 2, 200}});
  challan("000002", 2, {{"000000003", "000001", 1, 100}});
  // Each seat converts the shared challan 000001 and then a challan of its own.
  challan("000003", 3, {{"000000004", "000001", 1, 100}});
  // Each seat reports through its return code: 0 when both conversions succeed, 10 when the shared
  // challan was already billed, 20 for another failure on it, and 1 more when its own challan
  // fails.
  const auto codes = orv::testing::runTogether(2, [&](int seat) {
    ScriptedUi seatUi;
    seatUi.waitPause = std::chrono::milliseconds(1);
    Session s(seatUi);
    data::CompanyGlobals& g = company_->open(s);
    // A seat works in a new session, so the tax settings SetUp made in the fixture's session are
    // set again.
    g.GSTAPPLY = true;
    g.GSTDATE = "20170701";
    s.globals().branchcode = "000000";
    int code = 0;
    const ConversionResult shared = smchallan2inv(s, request({"000001"}, seat == 0 ? "21" : "22"));
    if (shared.outcome == ConversionOutcome::AlreadyBilled) code = 10;
    else if (!shared.converted()) code = 20;
    ConversionRequest own = request({seat == 0 ? "000002" : "000003"}, seat == 0 ? "31" : "32");
    if (!smchallan2inv(s, own).converted()) code += 1;
    s.workspace().closeAll();
    return code;
  });
  ASSERT_EQ(codes.size(), 2u);
  // Which seat wins is open, so the codes are compared by size: one must be 0 and the other 10. A
  // code of 11 would mean that the refused seat could not convert its own challan either.
  EXPECT_EQ(std::min(codes[0], codes[1]), 0) << codes[0] << " " << codes[1];
  EXPECT_EQ(std::max(codes[0], codes[1]), 10) << "the second seat is refused the billed challan";
  const auto heads = rowsWhere(session, "twslh", "f_mbook", "S01", {"unq"});
  EXPECT_EQ(heads.size(), 3u);
  std::set<std::string> keys, lineKeys;
  for (const auto& h : heads) keys.insert(h[0].asText());
  // As many distinct keys as headers means that no two invoices drew the same key.
  EXPECT_EQ(keys.size(), 3u);
  std::size_t lines = 0;
  for (const auto& l : rowsWhere(session, "twsll", "f_mbook", "S01", {"eunq"})) {
    lineKeys.insert(l[0].asText());
    ++lines;
  }
  EXPECT_EQ(lines, 4u) << "the shared challan's two lines once, one line of each other challan";
  EXPECT_EQ(lineKeys.size(), 4u);
  EXPECT_EQ(rowsWhere(session, "twsll", "bnunq", "000000001", {"eunq"}).size(), 1u);
}

TEST_F(Conversion, PendingChargesGoAndTheOneChallansVehicleChargesArePosted) {
  globals().BUSSTYPE = 4;
  challan("000001", 1, {{"000000001", "000001", 1, 100}});
  // The registration charge has its own date and number, while the hypothecation charge has no
  // date, so both ways of dating a charge row are covered.
  challan("000002", 2, {{"000000002", "000001", 1, 100}},
          {{"rto", 500}, {"rdr_mas", pt::kRto}, {"rtono", "R9"}, {"rtodt", "20240612"},
           {"hpn", 200}, {"hpn_mas", pt::kFinancierAc}, {"hpnno", "H1"}});
  challan("000003", 3, {{"000000003", "000001", 1, 100}}, {{"oldrto", 1}});
  // These rows stand for the charges pending on each challan. Challan 000003 differs in having
  // oldrto set.
  for (const char* unq : {"000002", "000003"})
    add("lgr", {{"unq", posting::challanChargeKey(unq)}, {"f_mas", pt::kRam}, {"amt", -1}, {"date", "20240610"}});
  const ConversionResult r = smchallan2inv(session, request({"000001", "000002", "000003"}));
  ASSERT_TRUE(r.converted()) << r.message;
  EXPECT_EQ(rowsWhere(session, "lgr", "unq", posting::challanChargeKey("000002"), {"amt"}).size(), 0u);
  EXPECT_EQ(rowsWhere(session, "lgr", "unq", posting::challanChargeKey("000003"), {"amt"}).size(), 1u)
      << "a challan marked to keep its charge rows keeps them";
  const auto rto = rowsWhere(session, "lgr", "unq", posting::registrationChargeKey(r.unq), {"f_mas", "amt", "date", "desa"});
  // Each charge makes a pair, the party's row first and then the account's with the opposite sign:
  // -500 and 500 for the registration.
  ASSERT_EQ(rto.size(), 4u) << "two rows per charge, taken from the second challan";
  EXPECT_EQ(rto[0][0].asText(), pt::kRam);
  EXPECT_EQ(rto[0][1].asNumber(), -500);
  EXPECT_EQ(rto[0][2].asText(), "20240612");
  // The text joins the numbers of all converted challans, 1,2,3, with the charge's own number R9.
  EXPECT_EQ(rto[0][3].asText(), "1,2,3,R9 RTO");
  EXPECT_EQ(rto[1][0].asText(), pt::kRto);
  EXPECT_EQ(rto[1][1].asNumber(), 500);
  EXPECT_EQ(rto[2][1].asNumber(), 200) << "hypothecation credits the party";
  EXPECT_EQ(rto[2][2].asText(), "20240615") << "a charge without a date takes the invoice's";
  EXPECT_EQ(header(r.unq, {"rto"})[0].asNumber(), 500);
}

TEST_F(Conversion, TypedParticularsOrTheLastChallansWithNamepstlgr) {
  globals().NAMEPSTLGR = true;
  challan("000001", 1, {{"000000001", "000001", 1, 100}}, {{"name", "FIRST NAME"}, {"city", "AGRA"}});
  challan("000002", 2, {{"000000002", "000001", 1, 100}}, {{"name", "LAST NAME"}});
  ConversionRequest rq = request({"000001"});
  // The typed values must win over the challan's, so the city becomes DELHI although the challan
  // says AGRA.
  rq.typed = TypedParticulars{"TYPED BUYER", "", "MAIN ROAD", "", "DELHI", "98"};
  const ConversionResult typed = smchallan2inv(session, rq);
  ASSERT_TRUE(typed.converted()) << typed.message;
  EXPECT_EQ(header(typed.unq, {"name", "city", "add", "phone"}),
            (std::vector<engine::Value>{engine::Value("TYPED BUYER"), engine::Value("DELHI"),
                                        engine::Value("MAIN ROAD"), engine::Value("98")}));
  // Nothing is typed in this request, so the name comes from the challan.
  const ConversionResult partyWise = smchallan2inv(session, request({"000002"}, "22"));
  ASSERT_TRUE(partyWise.converted()) << partyWise.message;
  EXPECT_EQ(header(partyWise.unq, {"name"})[0].asText(), "LAST NAME");
}

TEST_F(Conversion, TheProposalIsTheBooksLastInvoiceByDateThenNumber) {
  EXPECT_EQ(proposeInvoice(session, "S01").number, 1);
  EXPECT_EQ(proposeInvoice(session, "S01").date, Date::today().stored());
  // The latest date decides, so 57 of 03/11 leads to 58 although 90 is higher but two days older.
  // The row is of another branch and still counts, while the later invoice of book S02 does not.
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20201103"}, {"bn", numberText(57)},
                {"f_mbrnch", "000001"}});
  add("twslh", {{"unq", "000002"}, {"f_mbook", "S01"}, {"date", "20201101"}, {"bn", numberText(90)}});
  add("twslh", {{"unq", "000003"}, {"f_mbook", "S02"}, {"date", "20201201"}, {"bn", numberText(5)}});
  const InvoiceProposal p = proposeInvoice(session, "S01");
  EXPECT_EQ(p.number, 58);
  EXPECT_EQ(p.date, "20201103");
}

TEST_F(Conversion, TheNextKeyCountsDeletedRowsAndShortKeysAsTheWholeTableDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::vector<bool> deleted;
  };
  // Text order and number order part here: 09 sorts after 000000500 but is the smaller number, so
  // going on from the last key in text order would give 10 instead of 501.
  const Case cases[] = {
      {"empty table", {}, {}},
      {"in order", {"000000001", "000000002"}, {false, false}},
      {"highest deleted", {"000000001", "000000009"}, {false, true}},
      {"a short key higher", {"000000005", "77"}, {false, false}},
      {"a short key lower", {"000000500", "09"}, {false, false}},
      {"letters", {"000000003", "ABC"}, {false, false}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a new file, so keys from one case cannot affect the next.
    auto owned = engine::Table::create((company_->dir / ("keys" + std::to_string(++n) + ".dbf")).string(),
                                       {{"unq", 'C', 6, 0}, {"eunq", 'C', 9, 0}});
    engine::Table& t = *owned;
    t.defineTags({{"eunq", [](const engine::Record& r) { return r.text("eunq"); }, false, 9, "eunq"}});
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      t.appendRecord({{"unq", "000001"}, {"eunq", c.keys[i]}});
      // The deletion applies to the row just appended, which is the current record.
      if (c.deleted[i]) t.deleteRecord();
    }
    // drawKey gives the expected result. It returns text filled with zeros, so it is turned into a
    // number before it is compared with the quick way.
    const auto whole = lines::drawKey(t, "eunq", 9);
    const auto quick = nextKeyNumber(t, "eunq", 9);
    ASSERT_TRUE(whole && quick) << c.what;
    EXPECT_EQ(*quick, std::stoll(*whole)) << c.what;
  }
}

}  // namespace
}  // namespace orv::programs::inv
