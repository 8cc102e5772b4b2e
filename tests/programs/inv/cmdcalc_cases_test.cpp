// The edge cases of the totals as one table of documents stored in a test
// company: each is written as the entry screens leave it, totalled by
// cmdcalc, and the stored header, line, summary and HSN figures compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_fixture.h"

namespace orv::programs::inv {
namespace {

using testing::Row;

// One expected figure. The role picks the table that is read, index counts from 0 and is used for
// lines and HSN rows only, and cat is used for summary rows only.
struct Check {
  char role;        // 'H' header, 'L' line, 'S' summary row of a category, 'N' HSN row
  int index;        // line or HSN row, in order
  const char* cat;  // the category of a summary row
  const char* field;
  double value;
};

// A case that gives {} gets these defaults: GST on, no VAT on labour or additions. The VAT cases
// write all three, so {false, true, false} means GST off with labour taxed.
struct Setting {
  bool gstApply = true;
  bool vatOnLabour = false;
  bool vatOnAdditions = false;
};

// The cases are filled in by position, so a field added or moved here shifts the values of every
// entry in the table.
struct Case {
  const char* name;
  DocumentKind kind;
  const char* book;
  const char* date;
  // Header fields such as addamt or outofst that make the case special; the test appends them to
  // the common ones.
  Row header;  // beyond unq, book and date
  std::vector<Row> lines;
  Setting setting;
  std::vector<Check> checks;
};

// Extra fields go after the defaults, so a field named in both stands in the row twice, the
// caller's value last. The HSN case passes qty 4 this way and expects 4 back, not 1.
Row ln(const char* category, double amt, Row more = {}) {
  Row r = {{"f_mstcat", category}, {"amt", amt}, {"qty", 1}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// Sales figures: 5 % of 100.14 is 5.007, so IGST is 5.01, but each half is 2.5035 and becomes
// 2.50, total 5.00. 10.00 over three lines gives 3.33, 3.33 and 3.34, the last taking the
// remainder. Labour of 100 at 4 % adds 4 to the 40 on 1000; up to 31/03/2018 only the header and
// summary show 44, from 01/04/2018 the line is taxed on 1100. When T01 nets to nil, the 200 added
// goes to T02: 125 + 25 = 150.
const std::vector<Case>& cases() {
  // Purchase figures: here the first line takes the remainder, so 10.00 discount gives 3.34, 3.33,
  // 3.33. 0.60 added to 200 is 0.30 a line; the net 200.60 rounds to 201, and the 0.40 joins the
  // first line's share, making 0.70. CST at 2 % of 100.25 is 2.005, kept as 2.01 on each line, so
  // the header has 4.02 and 204.52 rounds to 205. In the reverse book, tax of 120 and cess of 10
  // are recorded but the net stays 1000.
  static const std::vector<Case> all = {
      // ---- tax split
      {"100.14 at 5 % out of state is IGST 5.01", DocumentKind::SLI, "S01", "20240510", {{"outofst", true}},
       {ln("T05", 100.14)}, {},
       {{'L', 0, "", "igstamt", 5.01}, {'L', 0, "", "sgstamt", 0}, {'H', 0, "", "lstamt", 5.01},
        {'S', 0, "T05", "igstamt", 5.01}}},
      {"100.14 at 5 % within the state is SGST and CGST 2.50", DocumentKind::SLI, "S01", "20240510", {},
       {ln("T05", 100.14)}, {},
       {{'L', 0, "", "sgstamt", 2.50}, {'L', 0, "", "cgstamt", 2.50}, {'H', 0, "", "lstamt", 5.00}}},
      {"purchase within the state splits the same way", DocumentKind::PUR, "P02", "20240510", {}, {ln("T05", 100.14)},
       {}, {{'L', 0, "", "sgstamt", 2.50}, {'L', 0, "", "cgstamt", 2.50}, {'S', 0, "T05", "lstamt", 5.00}}},
      // ---- sales spread
      {"10.00 added over three lines of 100", DocumentKind::SLI, "S01", "20240510", {{"addamt", 10}},
       {ln("T05", 100), ln("T05", 100), ln("T05", 100)}, {},
       {{'L', 0, "", "adlamt", 3.33}, {'L', 1, "", "adlamt", 3.33}, {'L', 2, "", "adlamt", 3.34}}},
      {"a tax-free line takes no share", DocumentKind::SLI, "S01", "20240510", {{"addamt", 10}},
       {ln("T05", 100), ln("F01", 100)}, {}, {{'L', 0, "", "adlamt", 10}, {'L', 1, "", "adlamt", 0}}},
      {"all lines tax-free: nothing spread", DocumentKind::SLI, "S01", "20240510", {{"addamt", 10}},
       {ln("F01", 100, {{"adlamt", 2}}), ln("F01", 100)}, {},
       {{'L', 0, "", "adlamt", 2}, {'L', 1, "", "adlamt", 0}, {'H', 0, "", "lstamt", 0}}},
      // ---- tax on additional amounts
      {"VAT book, 31/03/2018, labour taxed under its setting", DocumentKind::SLI, "S04", "20180331",
       {{"labour", 100}}, {ln("T04", 1000)}, {false, true, false},
       {{'H', 0, "", "lstamt", 44}, {'S', 0, "T04", "lstamt", 44}, {'L', 0, "", "lstamt", 40},
        {'L', 0, "", "adlamt", 0}}},
      {"the same on 01/04/2018: the line carries the labour", DocumentKind::SLI, "S04", "20180401",
       {{"labour", 100}}, {ln("T04", 1000)}, {false, true, false},
       {{'H', 0, "", "lstamt", 44}, {'L', 0, "", "adlamt", 100}, {'L', 0, "", "taxon", 1100},
        {'S', 0, "T04", "tsale", 1000}, {'S', 0, "T04", "taxon", 1100}}},
      {"tax-free lines only: no tax on the labour", DocumentKind::SLI, "S04", "20180331", {{"labour", 100}},
       {ln("F01", 300), ln("P01", 200)}, {false, true, false},
       {{'H', 0, "", "lstamt", 0}, {'S', 0, "F01", "tsale", 300}, {'S', 0, "P01", "tsale", 200}}},
      {"200 added goes at 5 % to T01 only", DocumentKind::SLI, "S04", "20180331", {{"addamt", 200}},
       {ln("T02", 1000), ln("T01", 1000)}, {false, false, true},
       {{'S', 0, "T01", "lstamt", 60}, {'S', 0, "T01", "tsale", 1000}, {'S', 0, "T02", "lstamt", 125},
        {'H', 0, "", "lstamt", 185}}},
      {"a taxable category of nil value is passed over", DocumentKind::SLI, "S04", "20180331", {{"addamt", 200}},
       {ln("T01", 100), ln("T01", -100), ln("T02", 1000)}, {false, false, true},
       {{'S', 0, "T02", "lstamt", 150}, {'H', 0, "", "lstamt", 150}}},
      {"-100 at 4 % lowers the tax by 4.00", DocumentKind::SLI, "S04", "20180331", {{"less", 100}},
       {ln("T04", 1000)}, {false, false, true}, {{'H', 0, "", "lstamt", 36}, {'H', 0, "", "netamt", 936}}},
      {"scheme and discount leave the value, not the gross", DocumentKind::SLI, "S04", "20180331", {},
       {ln("T01", 1000, {{"schamt", 50}, {"tdiscamt", 30}})}, {false, false, false},
       {{'S', 0, "T01", "tsale", 920}, {'H', 0, "", "amt", 1000}, {'H', 0, "", "schamt", 50},
        {'H', 0, "", "tdiscamt", 30}}},
      {"a category not in the master counts in the totals only", DocumentKind::SLI, "S01", "20240510", {},
       {ln("T99", 250), ln("T05", 100)}, {}, {{'H', 0, "", "amt", 350}, {'L', 0, "", "lstamt", 0}}},
      // ---- net and round-off
      {"rof off keeps 1234.49", DocumentKind::SLI, "S04", "20240510", {}, {ln("F01", 1234.49)}, {},
       {{'H', 0, "", "netamt", 1234.49}, {'H', 0, "", "roamt", 0}}},
      {"rof on rounds 1234.49 down", DocumentKind::SLI, "S01", "20240510", {}, {ln("F01", 1234.49)}, {},
       {{'H', 0, "", "netamt", 1234.00}, {'H', 0, "", "roamt", -0.49}}},
      {"rof on rounds 1234.50 up", DocumentKind::SLI, "S01", "20240510", {}, {ln("F01", 1234.50)}, {},
       {{'H', 0, "", "netamt", 1235.00}, {'H', 0, "", "roamt", 0.50}}},
      // ---- purchase
      {"10.00 discount over three lines of 100", DocumentKind::PUR, "P02", "20240510", {{"disc", 10}},
       {ln("F01", 100), ln("F01", 100), ln("F01", 100)}, {},
       {{'L', 0, "", "discount", 3.34}, {'L', 1, "", "discount", 3.33}, {'L', 2, "", "discount", 3.33},
        {'H', 0, "", "netamt", 290}, {'L', 0, "", "padlamt", 0}}},
      {"the first line's add/less share holds the round-off", DocumentKind::PUR, "P02", "20240510",
       {{"addamt", 0.6}}, {ln("F01", 100), ln("F01", 100)}, {},
       {{'L', 0, "", "padlamt", 0.3 + 0.4}, {'L', 1, "", "padlamt", 0.3}, {'H', 0, "", "roamt", 0.4},
        {'H', 0, "", "netamt", 201}, {'S', 0, "F01", "padlamt", 1.0}}},
      {"a bill amount with paise: no round-off", DocumentKind::PUR, "P02", "20240510", {{"billamt", 1000.50}},
       {ln("F01", 1000.40)}, {}, {{'H', 0, "", "roamt", 0}, {'H', 0, "", "netamt", 1000.40}}},
      {"reverse book: net without tax and cess, lines and summary with them", DocumentKind::PUR, "P03", "20240510",
       {}, {ln("T12", 1000)}, {},
       {{'H', 0, "", "netamt", 1000}, {'H', 0, "", "lstamt", 120}, {'H', 0, "", "scstamt", 10},
        {'L', 0, "", "lstamt", 120}, {'S', 0, "T12", "lstamt", 120}, {'S', 0, "T12", "cessamt", 10}}},
      {"purchase CST is kept to the paisa", DocumentKind::PUR, "P02", "20160510", {},
       {ln("F01", 100.25, {{"pcst", 2}}), ln("F01", 100.25, {{"pcst", 2}})}, {false, false, false},
       {{'L', 0, "", "cstamt", 2.01}, {'H', 0, "", "cstamt", 4.02}, {'H', 0, "", "netamt", 205}}},
      // ---- HSN rows
      {"a tax-free line still adds its quantity to an HSN row", DocumentKind::SLI, "S01", "20240510", {},
       {ln("F01", 400, {{"qty", 4}, {"qtyf", 1}, {"f_mprd", "000002"}})}, {},
       {{'N', 0, "", "qty", 4}, {'N', 0, "", "tsale", 0}, {'N', 0, "", "sgstamt", 0}}},
      {"same HSN and rate: one row; another rate: another", DocumentKind::SIP, "S01", "20240510", {},
       {ln("T05", 100, {{"f_mprd", "000001"}}), ln("T05", 50, {{"f_mprd", "000001"}}),
        ln("T12", 10, {{"f_mprd", "000001"}})},
       {}, {{'N', 0, "", "tsale", 150}, {'N', 0, "", "strate", 5}, {'N', 1, "", "tsale", 10}, {'N', 1, "", "strate", 12}}},
  };
  // The table is a function-local static, built on the first call, so the returned reference stays
  // valid for the whole run.
  return all;
}

// One company serves all cases, and documents are not removed between them. What keeps cases apart
// is the key each one gets, by which all figures are read back.
class CmdcalcCases : public ::testing::Test {
 protected:
  // The company has to be open before the masters can be added; the tax categories and products
  // named in the cases are looked up there.
  void SetUp() override {
    testing::openDocumentCompany(session, company);
    testing::addDocumentMasters(session);
  }
  // The tables are closed while the company object still exists, since members are destroyed only
  // after TearDown.
  void TearDown() override { session.workspace().closeAll(); }

  // Order matters: session is built from ui, so ui must be declared before it, and company,
  // declared first, is destroyed last.
  orv::testing::TestCompany company{"orv_cases"};
  ScriptedUi ui;
  Session session{ui};
};

// Stores each case, totals it and checks it before the next one starts. The trace names the case
// and the figure, because a failure would otherwise point only to the shared comparison at the
// end.
TEST_F(CmdcalcCases, EdgeCasesOfTheTotalsOnStoredDocuments) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  // Increased before use, so the first document is 000101. Starting at 100 keeps the number at
  // three digits and the key at six characters.
  int n = 100;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string unq = "000" + std::to_string(++n);
    // All three settings are assigned for every case, so none carries over from the case before.
    g.GSTAPPLY = c.setting.gstApply;
    g.VATONLBR = c.setting.vatOnLabour;
    g.VATONADL = c.setting.vatOnAdditions;
    // Kind and book decide the tables. The checks below use the names in ctx, so sales, challan
    // and purchase cases share the same code.
    const DocumentContext ctx = routeDocument(session, c.kind, c.book, "test");
    Row header = {{"unq", unq}, {"f_mbook", c.book}, {"date", c.date}, {"f_mbrnch", "000001"}};
    header.insert(header.end(), c.header.begin(), c.header.end());
    testing::addRow(session, ctx.invflh, header);
    int k = 0;
    for (const Row& l : c.lines) {
      // Line keys are the document key, two zeros and the line number, such as 000101001. That
      // gives nine characters for up to nine lines.
      Row line = {{"unq", unq}, {"eunq", unq + "00" + std::to_string(++k)}};
      line.insert(line.end(), l.begin(), l.end());
      testing::addRow(session, ctx.invfll, line);
    }
    std::vector<std::string> posted;
    // The footer is read back from the rows just stored, so header amounts such as labour or disc
    // reach the totals the way they would for a saved document. The callback only records the kind
    // it is asked to post, so no ledger is involved here.
    cmdcalc(session, ctx, unq, loadDocument(session, ctx, unq).footer,
            [&](Session&, const DocumentContext&, std::string_view kind, std::string_view) {
              posted.emplace_back(kind);
              return std::string();
            });
    // Challans are never posted; invoices and purchase bills once per run.
    EXPECT_EQ(posted.size(), c.kind == DocumentKind::SIP ? 0u : 1u);
    for (const Check& k : c.checks) {
      SCOPED_TRACE(std::string(1, k.role) + " " + std::to_string(k.index) + " " + k.cat + " " + k.field);
      // One inner list per row found, with the wanted value first, whichever table it comes from.
      std::vector<std::vector<engine::Value>> rows;
      switch (k.role) {
        case 'H': rows = testing::rowsWhere(session, ctx.invflh, "unq", unq, {k.field}); break;
        case 'L': rows = testing::rowsWhere(session, ctx.invfll, "unq", unq, {k.field}); break;
        case 'N': rows = testing::rowsWhere(session, ctx.InvFlhH, "unq", unq, {k.field}); break;
        case 'S':
          // The category is fetched along with the figure to pick the right summary row. Only the
          // figure is kept, so it ends up in the first place like the others.
          for (const auto& r : testing::rowsWhere(session, ctx.invflh2, "unq", unq, {"f_mstcat", k.field}))
            if (r[0].asText() == k.cat) rows.push_back({r[1]});
          break;
      }
      // A document has one header, and the summary rows are already narrowed to one category, so
      // index is ignored for both.
      const size_t at = k.role == 'S' || k.role == 'H' ? 0 : static_cast<size_t>(k.index);
      // Stops the test before a row that was not found is read. It ends the whole loop, so later
      // cases do not run; an unknown role also ends here, as it finds no rows.
      ASSERT_LT(at, rows.size());
      // The tolerance is far below one paisa: it absorbs binary fractions such as 0.3 + 0.4 but
      // not a wrong rounding.
      EXPECT_NEAR(rows[at][0].asNumber(), k.value, 0.0001);
    }
  }
}

}  // namespace
}  // namespace orv::programs::inv
