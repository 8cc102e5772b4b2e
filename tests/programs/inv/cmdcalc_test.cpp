// The totals run on documents stored in a test company: what it writes into
// the lines, the header, the tax-category summary and the HSN rows, what it
// hands to posting, and that it leaves the tax category master, other
// documents and other families alone, however often and however many seats
// run it.
#include "programs/inv/cmdcalc.h"

#include "lib/amount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "lib/work_areas.h"
#include "support/figures.h"
#include "support/processes.h"
#include "programs/inv/document_fixture.h"

namespace orv::programs::inv {
namespace {

using testing::addRow;
using testing::onlyRow;
using testing::rowsWhere;
using testing::wholeTable;

// One recorded hand-off to posting. The defaulted equality compares the three texts, so a whole
// list of calls can be checked with one EXPECT_EQ, which then fails on a missing call, an extra
// one or one in another order.
struct PostingCall {
  std::string header;  // the context's header table
  std::string kind;
  std::string unq;
  bool operator==(const PostingCall&) const = default;
};

// Gives each test its own company and session, with the posting side replaced by a list. Tests
// store a document with addRow or addSalesInvoice, route it to a context, total it through run or
// cmdcalc, and read the tables back.
class CmdcalcTest : public ::testing::Test {
 protected:
  // The recorded UI calls are dropped last, so that what a test counts comes from its own runs and
  // not from opening the company.
  void SetUp() override {
    testing::openDocumentCompany(session, company);
    testing::addDocumentMasters(session);
    ui.calls.clear();
  }
  // The tables are closed here, while the company member still exists; the members are destroyed
  // only after TearDown.
  void TearDown() override { session.workspace().closeAll(); }

  // Returns a hand-off that notes the call in posted instead of writing accounts. It copies kind
  // and unq into strings because a string_view does not keep its text alive after the call. The
  // lambda holds this, so it must not be used after the fixture is gone.
  PostingHandOff recorder() {
    return [this](Session&, const DocumentContext& c, std::string_view kind, std::string_view unq) {
      posted.push_back({c.invflh, std::string(kind), std::string(unq)});
      return std::string();
    };
  }
  // Totals a stored document with the footer its own header holds, as read by loadDocument just
  // before the call. A test that needs a footer differing from the stored one calls cmdcalc
  // directly.
  DocumentFigures run(const DocumentContext& c, const std::string& unq) {
    return cmdcalc(session, c, unq, loadDocument(session, c, unq).footer, recorder());
  }
  // A sales invoice of book S01: three taxable lines of 100 at 5 % and one
  // exempt line, 10.00 added in the footer.
  void addSalesInvoice(const std::string& unq, double add = 10) {
    // The number is right-aligned in ten characters, and the tests expect it back on the lines
    // with its leading blanks, so the padding is part of the value.
    addRow(session, "twslh", {{"unq", unq}, {"f_mbrnch", "000001"}, {"f_mbook", "S01"}, {"date", "20240510"},
                              {"bn", "        15"}, {"f_mas", "000100"}, {"f_magt", "000007"}, {"addamt", add}});
    const char* lines[][4] = {{"1", "000001", "T05", "100"}, {"2", "000001", "T05", "100"},
                              {"3", "000002", "T05", "100"}, {"4", "000002", "F01", "50"}};
    for (auto& l : lines)
      addRow(session, "twsll", {{"unq", unq}, {"eunq", unq + "00" + l[0]}, {"f_mprd", l[1]}, {"f_mstcat", l[2]},
                                {"qty", 1}, {"amt", std::stod(l[3])}});
    // This detail row hangs on the first line through eunq and starts with only its keys and
    // quantity. The header fields found on it later must therefore have been put there by the run.
    addRow(session, "twsld", {{"unq", unq}, {"eunq", unq + "001"}, {"erunq", unq + "0001"}, {"qty", 1}});
  }

  // The order of these members matters: they are destroyed in reverse, so the session goes before
  // the ui it refers to, and the company goes last.
  orv::testing::TestCompany company{"orv_cmdcalc"};
  ScriptedUi ui;
  Session session{ui};
  std::vector<PostingCall> posted;
};

// Follows one invoice through everything a full run stores, with amounts chosen so that rounding
// shows: 10.00 does not divide evenly over three equal lines, and half the tax on the third line
// ends beyond the paisa.
TEST_F(CmdcalcTest, SalesInvoiceStoresLinesHeaderSummaryAndHsnAndIsPosted) {
  addSalesInvoice("000001");
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  const DocumentFigures x = run(c, "000001");

  // Lines: the shares of the 10.00 and the GST split on their bases.
  const auto lines = rowsWhere(session, "twsll", "unq", "000001",
                               {"adlamt", "taxon", "sgstamt", "cgstamt", "lstamt", "strate", "bn", "f_mbrnch", "f_mas"});
  ASSERT_EQ(lines.size(), 4u);
  // The 10.00 is spread over the 300 of taxable lines. A third is 3.333, stored as 3.33 on the
  // first line, and the third line takes what is left, 10.00 - 2 x 3.33 = 3.34, so the shares add
  // up to the footer amount exactly.
  EXPECT_DOUBLE_EQ(lines[0][0].asNumber(), 3.33);
  EXPECT_DOUBLE_EQ(lines[2][0].asNumber(), 3.34);
  EXPECT_DOUBLE_EQ(lines[3][0].asNumber(), 0);     // exempt: no share
  EXPECT_DOUBLE_EQ(lines[2][1].asNumber(), 103.34);
  // Each half of the tax is rounded by itself and the line tax is their sum: 2.5 % of 103.34 is
  // 2.5835, stored as 2.58, and twice that is 5.16. Rounding 5 % of 103.34 in one step would give
  // 5.167, hence 5.17, and the halves would no longer add up to the line tax.
  EXPECT_DOUBLE_EQ(lines[2][2].asNumber(), 2.58);  // 2.5835
  EXPECT_DOUBLE_EQ(lines[2][4].asNumber(), 5.16);
  EXPECT_DOUBLE_EQ(lines[0][5].asNumber(), 5);
  for (const auto& l : lines) {
    EXPECT_EQ(l[6].asText(), "        15");
    EXPECT_EQ(l[7].asText(), "000001");
    EXPECT_EQ(l[8].asText(), "000100");
  }
  // The detail row was stored without these fields, so their values show the header being carried
  // down to the details as well as to the lines.
  const auto detail = onlyRow(session, "twsld", "unq", "000001", {"bn", "date", "f_mbook", "f_mas", "f_magt", "f_mbrnch"});
  EXPECT_EQ(detail[0].asText(), "        15");
  EXPECT_EQ(detail[1].asText(), "20240510");
  EXPECT_EQ(detail[2].asText(), "S01");
  EXPECT_EQ(detail[4].asText(), "000007");
  EXPECT_EQ(detail[5].asText(), "000001");

  // Header: gross 350, tax 3 x (2.58 + 2.58) = 15.48, net 350 + 15.48 + 10
  // = 375.48 rounded to 375.00.
  const auto h = onlyRow(session, "twslh", "unq", "000001", {"amt", "lstamt", "roamt", "netamt", "addamt", "grdt"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 350);
  EXPECT_DOUBLE_EQ(h[1].asNumber(), 15.48);
  // Comparing as Amount checks that the stored header and the figures returned to the caller agree
  // to the paisa, without the noise of floating-point numbers.
  EXPECT_EQ(Amount::ofNumber(h[1].asNumber()), x.lstamt);
  EXPECT_DOUBLE_EQ(h[3].asNumber(), 375.00);
  // The round-off is signed, as rounded net minus exact net: 375.00 - 375.48 = -0.48. Adding it to
  // gross, tax and footer amount gives the stored net.
  EXPECT_DOUBLE_EQ(h[2].asNumber(), -0.48);
  EXPECT_DOUBLE_EQ(h[4].asNumber(), 10);
  EXPECT_EQ(h[5].asText(), "20240510");  // a blank L.R. date is the document date

  // Summary: one row per category with value, in code order.
  const auto h2 = rowsWhere(session, "twslh2", "unq", "000001",
                            {"f_mstcat", "tsale", "taxon", "lstamt", "sgstamt", "f_mbook", "f_mbrnch", "bn"});
  ASSERT_EQ(h2.size(), 2u);
  EXPECT_EQ(h2[0][0].asText(), "F01");
  EXPECT_DOUBLE_EQ(h2[0][1].asNumber(), 50);
  EXPECT_EQ(h2[1][0].asText(), "T05");
  // The sale value of a category leaves the footer share out, while its taxable value includes it:
  // 3 x 100 = 300 against 300 + 10 = 310. The tax is the sum of the rounded line taxes, 3 x 5.16 =
  // 15.48, not 5 % of 310, which is 15.50.
  EXPECT_DOUBLE_EQ(h2[1][1].asNumber(), 300);
  EXPECT_DOUBLE_EQ(h2[1][2].asNumber(), 310);
  EXPECT_DOUBLE_EQ(h2[1][3].asNumber(), 15.48);
  EXPECT_EQ(h2[1][5].asText(), "S01");
  EXPECT_EQ(h2[1][6].asText(), "000001");

  // HSN: the phone's own code, the charger's group code; exempt line at rate 0.
  const auto hsn = rowsWhere(session, "twslhh", "unq", "000001", {"hsncode", "strate", "tsale", "qty", "desc", "uqc"});
  // Rows are grouped by HSN code and rate together. The two phone lines merge into one row, while
  // 8504 appears twice because its lines have the rates 5 and 0; four lines thus make three rows.
  ASSERT_EQ(hsn.size(), 3u);
  EXPECT_EQ(hsn[0][0].asText(), "85171290");
  // Two lines of 100 + 3.33 in one row: 2 x 103.33 = 206.66, so the HSN value includes the footer
  // shares.
  EXPECT_DOUBLE_EQ(hsn[0][2].asNumber(), 206.66);
  EXPECT_EQ(hsn[0][4].asText(), "MOBILES BOX");
  EXPECT_EQ(hsn[1][0].asText(), "8504");
  EXPECT_DOUBLE_EQ(hsn[1][1].asNumber(), 5);
  EXPECT_EQ(hsn[2][0].asText(), "8504");
  EXPECT_DOUBLE_EQ(hsn[2][1].asNumber(), 0);
  // The exempt line keeps its HSN row with its quantity of 1, but its value of 50 is not counted
  // as taxable sale value there.
  EXPECT_DOUBLE_EQ(hsn[2][2].asNumber(), 0);
  EXPECT_DOUBLE_EQ(hsn[2][3].asNumber(), 1);
  EXPECT_EQ(hsn[2][5].asText(), "PCS-OTHERS");

  // Compares the entire list, so a second call, or one naming another table or document, fails as
  // well.
  EXPECT_EQ(posted, (std::vector<PostingCall>{{"twslh", "SLI", "000001"}}));
}

// The results of a run are stored in the same rows the next run reads, so a run that took its own
// output as input would drift. This test would show that, and also a run that strays into the rows
// of a neighbouring invoice.
TEST_F(CmdcalcTest, RunningAgainWritesTheSameRowsAndMakesTheSamePostingCall) {
  addSalesInvoice("000001");
  addSalesInvoice("000002", 25);
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  run(c, "000001");
  // Collects the rows of one document with all their fields joined as text, so a change in any
  // field counts as a difference, whether or not the test knows the field.
  auto visible = [&](const char* alias, const char* unq) {
    std::vector<std::string> out;
    engine::Table& t = testing::tableOf(session, alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) {
        std::string row;
        for (const auto& f : t.fields()) row += t.text(f.name) + "|";
        out.push_back(row);
      }
    return out;
  };
  const auto tables = {"twslh", "twsll", "twsld", "twslh2", "twslhh"};
  std::vector<std::vector<std::string>> first;
  for (const char* t : tables) first.push_back(visible(t, "000001"));
  // Invoice 000002 has not been totalled at this point, so the snapshot holds it just as
  // addSalesInvoice stored it, without summary or HSN rows. Rows made for it by mistake would show
  // up too.
  std::vector<std::vector<std::string>> other;
  for (const char* t : tables) other.push_back(visible(t, "000002"));
  for (int i = 0; i < 3; ++i) run(c, "000001");
  size_t k = 0;
  for (const char* t : tables) {
    EXPECT_EQ(visible(t, "000001"), first[k]) << t;
    EXPECT_EQ(visible(t, "000002"), other[k]) << t;  // the other invoice is untouched
    ++k;
  }
  // One run before the snapshots and three after them make four calls, which must be alike.
  ASSERT_EQ(posted.size(), 4u);
  for (const auto& p : posted) EXPECT_EQ(p, posted.front());
}

// Four footer amounts and odd paise over three tax rates leave rounding remainders in many places.
// Since the first run already settles them, two more runs must change nothing, neither a share on
// a line nor the round-off in the header.
TEST_F(CmdcalcTest, PurchaseWithSpreadAndRoundOffIsFinalAfterOneRun) {
  addRow(session, "tpurh", {{"unq", "000005"}, {"f_mbook", "P02"}, {"date", "20240510"}, {"bn", "B7"},
                            {"disc", 3.33}, {"exduty", 1.11}, {"addamt", 9.99}, {"frtamt", 2.5}});
  const double amounts[] = {100.37, 77.77, 12.01};
  const char* cats[] = {"T05", "T12", "F01"};
  for (int i = 0; i < 3; ++i)
    addRow(session, "tpurl", {{"unq", "000005"}, {"eunq", "00000500" + std::to_string(i + 1)}, {"f_mstcat", cats[i]},
                              {"qty", 1}, {"amt", amounts[i]}});
  const DocumentContext c = routeDocument(session, DocumentKind::PUR, "P02", "incombill");
  run(c, "000005");
  const auto tables = {"tpurh", "tpurl", "tpurh2"};
  std::vector<std::vector<std::string>> first;
  for (const char* t : tables) first.push_back(wholeTable(session, t));
  run(c, "000005");
  run(c, "000005");
  size_t k = 0;
  for (const char* t : tables) {
    // Deleted summary rows of earlier runs aside, the visible rows are the same.
    auto visible = [](std::vector<std::string> rows) {
      // wholeTable returns deleted rows too, marked by a star as the first character. A run
      // replaces the summary rows, so deleted copies pile up with every run; they have to be left
      // out before the tables can be compared.
      std::erase_if(rows, [](const std::string& r) { return r[0] == '*'; });
      return rows;
    };
    EXPECT_EQ(visible(wholeTable(session, t)), visible(first[k++])) << t;
  }
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[2], posted[0]);
}

// Compares the master with its deleted rows included, so a value written there and removed again
// during the run would be noticed if it left a trace.
TEST_F(CmdcalcTest, NothingIsWrittenToTheTaxCategoryMaster) {
  addSalesInvoice("000001");
  const auto before = wholeTable(session, "stc");
  run(routeDocument(session, DocumentKind::SLI, "S01", "salinv"), "000001");
  EXPECT_EQ(wholeTable(session, "stc"), before);
}

TEST_F(CmdcalcTest, ReversePurchaseSpreadsOnTheCurrentGrossAndLeavesTaxOutOfTheNet) {
  // The header's gross is from an earlier run, before the third line grew.
  addRow(session, "tpurh", {{"unq", "000001"}, {"f_mbrnch", "000001"}, {"f_mbook", "P03"}, {"date", "20240510"},
                            {"bn", "INV/77"}, {"slno", 12}, {"f_mas", "000200"}, {"amt", 300}, {"disc", 40},
                            {"billamt", 400}});
  // The lines add up to 400 although the header still says 300. On 400 the discount of 40 gives
  // 10, 10 and 20; on the stale 300 the first line would get 13.33, so the shares tell which gross
  // was used.
  const double amounts[] = {100, 100, 200};
  for (int i = 0; i < 3; ++i)
    addRow(session, "tpurl", {{"unq", "000001"}, {"eunq", "00000100" + std::to_string(i + 1)},
                              {"f_mprd", "000001"}, {"f_mstcat", "T12"}, {"qty", 1}, {"amt", amounts[i]}});
  addRow(session, "tpurld", {{"unq", "000001"}, {"eunq", "000001003"}, {"erunq", "0000010001"}, {"qty", 1}});
  const DocumentContext c = routeDocument(session, DocumentKind::PUR, "P03", "incombill");
  ASSERT_TRUE(c.revbook);
  const DocumentFigures x = run(c, "000001");

  const auto lines = rowsWhere(session, "tpurl", "unq", "000001", {"discount", "lstamt", "scstamt", "slno", "bn"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0][0].asNumber(), 10);
  EXPECT_DOUBLE_EQ(lines[1][0].asNumber(), 10);
  EXPECT_DOUBLE_EQ(lines[2][0].asNumber(), 20);
  EXPECT_DOUBLE_EQ(lines[2][1].asNumber(), 21.60);  // 12 % of 180
  // The cess is worked out on the same base as the tax: 1 % of 200 - 20 = 180 is 1.80. Over the
  // document that makes 3.60 on 360.
  EXPECT_DOUBLE_EQ(lines[2][2].asNumber(), 1.80);
  EXPECT_DOUBLE_EQ(lines[0][3].asNumber(), 12);
  EXPECT_EQ(lines[0][4].asText(), "INV/77");

  const auto h = onlyRow(session, "tpurh", "unq", "000001", {"amt", "lstamt", "netamt", "roamt", "scstamt"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 400);
  EXPECT_DOUBLE_EQ(h[1].asNumber(), 43.20);
  EXPECT_DOUBLE_EQ(h[4].asNumber(), 3.60);
  EXPECT_DOUBLE_EQ(h[2].asNumber(), 360);  // tax and cess stay out in a reverse book
  // The difference between the supplier's bill amount and the net: 400 - 360 = 40. With the tax of
  // 43.20 and the cess of 3.60 left in the net it would come out as -6.80 before any rounding.
  EXPECT_FIGURE(x.bndiff, 40);

  const auto h2 = onlyRow(session, "tpurh2", "unq", "000001", {"tpur", "lstamt", "cessamt", "f_mbook", "padlamt"});
  EXPECT_DOUBLE_EQ(h2[0].asNumber(), 360);
  EXPECT_DOUBLE_EQ(h2[1].asNumber(), 43.20);
  EXPECT_DOUBLE_EQ(h2[2].asNumber(), 3.60);
  EXPECT_EQ(h2[3].asText(), "");  // purchase summaries carry no book
  // A purchase bill has no HSN rows.
  EXPECT_TRUE(rowsWhere(session, "tpurhh", "unq", "000001", {"hsncode"}).empty());

  // The detail row belongs to the third line and was stored without a product. It ends up with the
  // product of that line and with that product's group and company codes.
  const auto detail = onlyRow(session, "tpurld", "unq", "000001", {"f_mprd", "f_mgrp", "f_mcmpny", "slno"});
  EXPECT_EQ(detail[0].asText(), "000001");
  EXPECT_EQ(detail[1].asText(), "001");
  EXPECT_EQ(detail[2].asText(), "010");
  EXPECT_DOUBLE_EQ(detail[3].asNumber(), 12);
  EXPECT_EQ(posted, (std::vector<PostingCall>{{"tpurh", "PUR", "000001"}}));
}

// A stock-in takes a branch of the totals that only copies header fields downwards. The amounts
// are set to disagree on purpose, 77 in the header against 500 on the line, so that any totalling
// would show.
TEST_F(CmdcalcTest, StockInCopiesTheHeaderIntoItsLinesAndIsNotPosted) {
  addRow(session, "tpurh", {{"unq", "000004"}, {"f_mbook", "PTR"}, {"date", "20240601"}, {"bn", "X1"},
                            {"slno", 3}, {"f_mas", "000300"}, {"amt", 77}});
  addRow(session, "tpurl", {{"unq", "000004"}, {"eunq", "000004001"}, {"f_mstcat", "T12"}, {"qty", 2},
                            {"amt", 500}, {"lstamt", 4}});
  const DocumentFigures x = run(routeDocument(session, DocumentKind::PTR, "PTR", "stkin"), "000004");
  EXPECT_EQ(x.branch, TotalsBranch::Stock);
  const auto l = onlyRow(session, "tpurl", "unq", "000004", {"bn", "date", "slno", "f_mbrnch", "f_mbook", "lstamt"});
  EXPECT_EQ(l[0].asText(), "X1");
  EXPECT_EQ(l[1].asText(), "20240601");
  EXPECT_DOUBLE_EQ(l[2].asNumber(), 3);
  // Neither the header nor the line was given a branch here, yet the line must come out with one.
  EXPECT_EQ(l[3].asText(), "000001");
  // The tax stored on the line stays at 4 and the header amount below at 77: nothing is
  // recalculated, no summary row is made and nothing is posted.
  EXPECT_DOUBLE_EQ(l[5].asNumber(), 4);
  const auto h = onlyRow(session, "tpurh", "unq", "000004", {"amt"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 77);
  EXPECT_TRUE(rowsWhere(session, "tpurh2", "unq", "000004", {"unq"}).empty());
  EXPECT_TRUE(posted.empty());
}

// These five kinds are totalled in full, unlike a stock-in, so whether the hand-off is called is
// decided separately from whether totals are stored. Of the five only the opening stock reaches
// posting.
TEST_F(CmdcalcTest, ChallansJobCardsAndStockOutAreNeverPostedOpeningStockIs) {
  struct Case {
    DocumentKind kind;
    const char* book;
    const char* header;
    const char* line;
    bool posted;
  } cases[] = {{DocumentKind::SIP, "S01", "topenh", "topenl", false},
               {DocumentKind::SJC, "S01", "tjobh", "tjobl", false},
               {DocumentKind::STI, "STI", "twslh", "twsll", false},
               {DocumentKind::SRI, "SRI", "twslh", "twsll", false},
               {DocumentKind::POB, "POB", "tpurh", "tpurl", true}};
  int n = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(kindCode(k.kind)));
    // Several of the kinds share the same header and line tables, so the cases need keys of their
    // own; otherwise onlyRow would meet more than one header.
    const std::string unq = "0000" + std::to_string(n++);
    addRow(session, k.header, {{"unq", unq}, {"f_mbook", k.book}, {"date", "20240510"}});
    addRow(session, k.line, {{"unq", unq}, {"eunq", unq + "001"}, {"f_mstcat", "T05"}, {"qty", 1}, {"amt", 100}});
    // The list is shared by the cases, so the calls of the one before must go first.
    posted.clear();
    run(routeDocument(session, k.kind, k.book), unq);
    EXPECT_EQ(posted.size(), k.posted ? 1u : 0u);
    if (k.posted) {
      EXPECT_EQ(posted[0].kind, "POB");
    }
    // The header amount is the sum of the lines without tax, and it is stored for the kinds that
    // are not posted too.
    EXPECT_DOUBLE_EQ(onlyRow(session, k.header, "unq", unq, {"amt"})[0].asNumber(), 100);
  }
}

// Job cards have no HSN table. Rows with the same document key are planted in the sales and
// challan tables, so a run that fell back on either of them would delete or replace those rows and
// be caught. The tax-category summary of the job card is still written.
TEST_F(CmdcalcTest, JobCardTouchesNoHsnTableOfAnotherFamily) {
  addRow(session, "twslhh", {{"unq", "000001"}, {"hsncode", "9999"}});
  addRow(session, "topnhh", {{"unq", "000001"}, {"hsncode", "9998"}});
  addRow(session, "tjobh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240510"}});
  addRow(session, "tjobl", {{"unq", "000001"}, {"eunq", "000001001"}, {"f_mprd", "000001"}, {"f_mstcat", "T05"},
                            {"qty", 1}, {"amt", 100}});
  const auto sales = wholeTable(session, "twslhh");
  const auto challans = wholeTable(session, "topnhh");
  const DocumentContext c = routeDocument(session, DocumentKind::SJC, "S01", "jobcard");
  const DocumentFigures x = run(c, "000001");
  EXPECT_TRUE(x.hsn.empty());
  EXPECT_EQ(wholeTable(session, "twslhh"), sales);
  EXPECT_EQ(wholeTable(session, "topnhh"), challans);
  EXPECT_EQ(rowsWhere(session, "tjobh2", "unq", "000001", {"f_mstcat"}).size(), 1u);
}

// The header starts with 55 from an earlier state. A bill without lines must overwrite it with
// zeros and not leave it standing, and the user is told.
TEST_F(CmdcalcTest, PurchaseBillWithoutLinesWarnsAndStoresZeroTotals) {
  addRow(session, "tpurh", {{"unq", "000009"}, {"f_mbook", "P02"}, {"date", "20240510"}, {"amt", 55},
                            {"netamt", 55}});
  const DocumentContext c = routeDocument(session, DocumentKind::PUR, "P02", "incombill");
  run(c, "000009");
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "ZERO AMOUNT IN PRODUCTS"), 1);
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::Message).front().title, "ORV:ERROR");
  const auto h = onlyRow(session, "tpurh", "unq", "000009", {"amt", "netamt"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 0);
  EXPECT_DOUBLE_EQ(h[1].asNumber(), 0);
  // The message of the first run is dropped before the second, so that the check below sees only
  // what the run with other options shows. With these options the same empty bill is totalled
  // without a message.
  ui.calls.clear();
  const DocumentFooter none = loadDocument(session, c, "000009").footer;
  cmdcalc(session, c, "000009", none, recorder(), CmdcalcOptions{false, 2});
  EXPECT_TRUE(ui.callsOf(ScriptedUi::Kind::Message).empty());
}

// Tries an empty document key and a key that has no header. Another invoice is stored beside them,
// so a run that wrote to whatever row happened to be current would change a table and fail.
TEST_F(CmdcalcTest, ARunBeforeTheHeaderExistsWritesAndPostsNothing) {
  addSalesInvoice("000001");
  const auto tables = {"twslh", "twsll", "twsld", "twslh2", "twslhh"};
  std::vector<std::vector<std::string>> before;
  for (const char* t : tables) before.push_back(wholeTable(session, t));
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  cmdcalc(session, c, "", DocumentFooter{}, recorder(), CmdcalcOptions{true, 0});
  cmdcalc(session, c, "000777", DocumentFooter{}, recorder(), CmdcalcOptions{true, 0});
  size_t k = 0;
  for (const char* t : tables) EXPECT_EQ(wholeTable(session, t), before[k++]) << t;
  EXPECT_TRUE(posted.empty());
}

TEST_F(CmdcalcTest, ACompanyWithoutTheHsnTableIsTotalledWithoutHsnRows) {
  addSalesInvoice("000001");
  unuse(session, engine::Value("twslhh"));  // as when the company has no such file
  const DocumentFigures x = run(routeDocument(session, DocumentKind::SLI, "S01", "salinv"), "000001");
  // With the HSN table closed the rest must still happen: the header gets its net, both category
  // rows are written and the document is posted once.
  EXPECT_EQ(Amount::ofNumber(onlyRow(session, "twslh", "unq", "000001", {"netamt"})[0].asNumber()), x.netamt);
  EXPECT_EQ(rowsWhere(session, "twslh2", "unq", "000001", {"unq"}).size(), 2u);
  EXPECT_EQ(posted.size(), 1u);
}

// The screen and the store must agree: computeDocument over totalsInput gives the figures while
// the user types, and cmdcalc writes them. The footer is changed only in memory, so the stored
// header cannot be the source of the new values.
TEST_F(CmdcalcTest, TheFooterOnScreenIsWhatIsStored) {
  addSalesInvoice("000001", 0);
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  DocumentFooter f = loadDocument(session, c, "000001").footer;
  f.labour = 150;
  f.remarkd = "FOURTH REMARK";
  f.grdt = "20240512";
  // What the screen shows while typing: figures, nothing written.
  const auto before = wholeTable(session, "twslh");
  const DocumentFigures shown = computeDocument(totalsInput(session, c, "000001", f));
  EXPECT_EQ(wholeTable(session, "twslh"), before);
  // The edited footer is passed on as it is. Going through run would load the stored one again and
  // lose the changes.
  const DocumentFigures stored = cmdcalc(session, c, "000001", f, recorder());
  EXPECT_FIGURE(shown.netamt, stored.netamt);
  const auto h = onlyRow(session, "twslh", "unq", "000001", {"labour", "remarkd", "grdt", "netamt"});
  EXPECT_DOUBLE_EQ(h[0].asNumber(), 150);
  EXPECT_EQ(h[1].asText(), "FOURTH REMARK");
  EXPECT_EQ(h[2].asText(), "20240512");
  EXPECT_EQ(Amount::ofNumber(h[3].asNumber()), stored.netamt);
}

TEST_F(CmdcalcTest, TypedFooterAmountsCountAtTheirFieldsDecimals) {
  // Footer amounts typed with a third decimal are used as the header stores
  // them: the net is the net of the stored footer, to the paisa.
  struct Case {
    const char* name;
    double less, addamt, labour;
    double storedLess, storedAdd, storedLabour;
  };
  // Half a paisa rounds away from zero on either side: 60.905 becomes 60.91 and -0.125 becomes
  // -0.13, while 60.904 falls to 60.90. A value such as 1.115 has no exact binary form, so the
  // rounding has to treat it as the decimal that was typed.
  const Case cases[] = {
      {"less 60.905", 60.905, 0, 0, 60.91, 0, 0},
      {"less 60.904", 60.904, 0, 0, 60.90, 0, 0},
      {"add 0.005 and labour 0.004", 0, 0.005, 0.004, 0, 0.01, 0},
      {"everything at a half paisa", 1.115, 2.225, 3.335, 1.12, 2.23, 3.34},
      {"a negative less", -0.125, 0, 0, -0.13, 0, 0},
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string unq = "00000" + std::to_string(++n);
    addSalesInvoice(unq, 0);
    const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
    DocumentFooter typed = loadDocument(session, c, unq).footer, rounded = typed;
    typed.less = k.less;
    typed.addamt = k.addamt;
    typed.labour = k.labour;
    rounded.less = k.storedLess;
    rounded.addamt = k.storedAdd;
    rounded.labour = k.storedLabour;
    // The expected figures come from the footer rounded by hand, and both the shown and the stored
    // figures must match them. Were the third decimal still in the sum, the net could differ from
    // the net of the footer that the header actually holds.
    const DocumentFigures expected = computeDocument(totalsInput(session, c, unq, rounded));
    const DocumentFigures shown = computeDocument(totalsInput(session, c, unq, typed));
    const DocumentFigures stored = cmdcalc(session, c, unq, typed, recorder());
    EXPECT_EQ(shown.netamt, expected.netamt) << k.name;
    EXPECT_EQ(stored.netamt, expected.netamt) << k.name;
    EXPECT_EQ(stored.lstamt, expected.lstamt) << k.name;
    const auto h = onlyRow(session, "twslh", "unq", unq, {"less", "addamt", "labour", "netamt"});
    // The comparison is exact and not approximate, because the header has to hold precisely the
    // two-decimal value.
    EXPECT_EQ(h[0].asNumber(), k.storedLess) << k.name;
    EXPECT_EQ(h[1].asNumber(), k.storedAdd) << k.name;
    EXPECT_EQ(h[2].asNumber(), k.storedLabour) << k.name;
    EXPECT_EQ(Amount::ofNumber(h[3].asNumber()), expected.netamt) << k.name;
  }
}

TEST_F(CmdcalcTest, TwoSeatsTotallingAtOnceDoNotDisturbEachOther) {
  // Two invoices with the same categories, each totalled many times by its
  // own seat at the same moment.
  addSalesInvoice("000001", 10);
  addSalesInvoice("000002", 90);
  // A third category on one invoice only, so that the two differ in their number of summary rows
  // as well as in their amounts.
  addRow(session, "twsll", {{"unq", "000002"}, {"eunq", "000002009"}, {"f_mprd", "000001"}, {"f_mstcat", "T12"},
                            {"qty", 2}, {"amt", 999.99}});
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S01", "salinv");
  // What each invoice must end with, computed alone.
  auto expected = [&](const char* unq) {
    return computeDocument(totalsInput(session, c, unq, loadDocument(session, c, unq).footer));
  };
  // The expected figures are computed and kept in memory before the children start, so they cannot
  // be affected by what the seats do to each other.
  const DocumentFigures one = expected("000001");
  const DocumentFigures two = expected("000002");
  // If both invoices had the same tax, one seat storing the other's figures would go unnoticed, so
  // the test stops here in that case.
  ASSERT_NE(one.lstamt, two.lstamt);

  // Each child opens the company through a session of its own, as a separate seat would, and
  // totals its invoice 25 times to give the runs many chances to overlap. The short wait pause
  // keeps the seats from sleeping long when they have to wait for one another.
  const auto codes = orv::testing::runTogether(2, [&](int child) {
    ScriptedUi childUi;
    childUi.waitPause = std::chrono::milliseconds(1);
    Session s(childUi);
    testing::openDocumentCompany(s, company);
    const DocumentContext cc = routeDocument(s, DocumentKind::SLI, "S01", "salinv");
    const std::string unq = child == 0 ? "000001" : "000002";
    // The hand-off is left empty because posting plays no part here; the test looks at the
    // document tables alone.
    for (int i = 0; i < 25; ++i) cmdcalc(s, cc, unq, loadDocument(s, cc, unq).footer, PostingHandOff{});
    s.workspace().closeAll();
    return 0;
  });
  ASSERT_EQ(codes, (std::vector<int>{0, 0}));

  for (const auto& [unq, x] : {std::pair{"000001", &one}, std::pair{"000002", &two}}) {
    SCOPED_TRACE(unq);
    const auto h = onlyRow(session, "twslh", "unq", unq, {"lstamt", "netamt", "scstamt"});
    EXPECT_EQ(Amount::ofNumber(h[0].asNumber()), x->lstamt);
    EXPECT_EQ(Amount::ofNumber(h[1].asNumber()), x->netamt);
    EXPECT_EQ(Amount::ofNumber(h[2].asNumber()), x->scstamt);
    const auto h2 = rowsWhere(session, "twslh2", "unq", unq, {"f_mstcat", "tsale", "lstamt"});
    // The row count is asserted before the rows are compared by position. Missing, doubled or
    // foreign summary rows would be signs of the seats interfering with each other.
    ASSERT_EQ(h2.size(), x->summary.size());
    for (size_t i = 0; i < h2.size(); ++i) {
      EXPECT_EQ(h2[i][0].asText(), x->summary[i].code);
      EXPECT_EQ(Amount::ofNumber(h2[i][1].asNumber()), x->summary[i].tamt);
      EXPECT_EQ(Amount::ofNumber(h2[i][2].asNumber()), x->summary[i].tstamt);
    }
    EXPECT_EQ(rowsWhere(session, "twslhh", "unq", unq, {"hsncode"}).size(), x->hsn.size());
  }
}

}  // namespace
}  // namespace orv::programs::inv
