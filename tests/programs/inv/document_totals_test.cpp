// The totals computation on documents made in memory: the tax split, the
// spreads of the header amounts, the tax on additional amounts, round-off,
// the category summary and the HSN rows.
#include "programs/inv/document_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/figures.h"

namespace orv::programs::inv {
namespace {

// Figures stated as decimal literals, as the fields hold them.
Amount rs(double v) { return Amount::ofNumber(v); }
Decimal dec(double v) { return Decimal::ofNumber(v); }

// The tests pick dates on either side of this day: 20170630 and 20160510 fall before it, 20240510
// after it. With GSTAPPLY left on, the date alone decides the era.
constexpr const char* kGstDate = "20170701";

// A fresh copy of the table for each Builder, so a test can add rows without touching another
// test. The order matters: the tax on additions looks for its category in this order, not in the
// order of the lines. T12 is the one row with a non-zero cess. T99 and T77 are absent, which the
// unknown-category tests rely on.
std::vector<TaxCategory> categories() {
  const auto c = [](const char* code, const char* name, double rate, double cess) {
    return TaxCategory{code, name, dec(rate), dec(cess)};
  };
  return {c("T01", "VAT 5", 5, 0),  c("T02", "VAT 12.5", 12.5, 0), c("T04", "VAT 4", 4, 0),
          c("T05", "GST 5", 5, 0),  c("T12", "GST 12", 12, 1),     c("T18", "GST 18", 18, 0),
          c("F01", "EXEMPT", 0, 0), c("P01", "TAX PAID", 0, 0)};
}

// Sets just the category, amount, quantity and product. Whatever else a test needs, such as stored
// shares, the line's own rate or the MRP, it sets on the returned copy.
DocumentLine line(const char* category, double amt, double qty = 1, const char* product = "") {
  DocumentLine l;
  l.f_mstcat = category;
  l.amt = rs(amt);
  l.qty = dec(qty);
  l.f_mprd = product;
  return l;
}

// Holds one complete input. The setters return the Builder so that calls can be chained, and `in`
// is open so that tests can set footer, header and settings fields directly before run().
struct Builder {
  TotalsInput in;
  // The book row is routed here, once. A flag such as rof, gstbook or gstrev must therefore be on
  // the row before the Builder is made; changing the row afterwards does not reach the context.
  Builder(DocumentKind kind, const char* book, const char* date, BookRow bookRow = {}) {
    in.context = routeDocument(kind, book, bookRow, 1, 0);
    in.document.exists = true;
    in.document.header.unq = "000001";
    in.document.header.date = date;
    in.document.header.f_mbook = book;
    in.categories = categories();
    in.settings.GSTAPPLY = true;
    in.settings.GSTDATE = kGstDate;
  }
  // Replaces the whole list rather than adding to it, so a second call starts the document's lines
  // afresh while header, footer and settings stay as they were.
  Builder& lines(std::vector<DocumentLine> l) {
    in.document.lines = std::move(l);
    return *this;
  }
  Builder& outOfState() {
    in.document.header.outofst = true;
    return *this;
  }
  // Turns GST off whatever the date. The tests dated 20180331 and 20180401 need it, because those
  // days lie after kGstDate and yet the tests expect VAT figures.
  Builder& vatOnly() {
    in.settings.GSTAPPLY = false;
    return *this;
  }
  // Leaves the input as it is, so one Builder can be run, changed and run again. The computed
  // lines and footer are read from the result, not from `in`.
  DocumentFigures run() const { return computeDocument(in); }
};

// Gives null when the code has no summary row. The pointer leads into x.summary, so x must outlive
// it.
const CategoryTotals* summaryOf(const DocumentFigures& x, const std::string& code) {
  for (const auto& c : x.summary)
    if (c.code == code) return &c;
  return nullptr;
}

// ---- tax split

TEST(DocumentTotals, GstSplitsIntoIgstOutOfStateAndHalvesWithin) {
  // 100.14 x 5 % = 5.007 gives 5.01 as one IGST figure. Within the state each half is rounded by
  // itself: 100.14 x 2.5 % = 2.5035 gives 2.50, and the line tax is the sum of the halves, 5.00, a
  // paisa less than the single figure.
  struct Case {
    bool outOfState;
    double igst, sgst, cgst, tax;
  } cases[] = {{true, 5.01, 0, 0, 5.01}, {false, 0, 2.50, 2.50, 5.00}};
  for (const Case& c : cases) {
    for (DocumentKind kind : {DocumentKind::SLI, DocumentKind::PUR}) {
      SCOPED_TRACE(std::string(kindCode(kind)) + (c.outOfState ? " out of state" : " within state"));
      Builder b(kind, kind == DocumentKind::SLI ? "S01" : "P02", "20240510");
      b.lines({line("T05", 100.14)});
      if (c.outOfState) b.outOfState();
      const DocumentFigures x = b.run();
      ASSERT_EQ(x.lines.size(), 1u);
      EXPECT_FIGURE(x.lines[0].taxon, 100.14);
      EXPECT_FIGURE(x.lines[0].igstamt, c.igst);
      EXPECT_FIGURE(x.lines[0].sgstamt, c.sgst);
      EXPECT_FIGURE(x.lines[0].cgstamt, c.cgst);
      EXPECT_FIGURE(x.lstamt, c.tax);
      EXPECT_FIGURE(x.igstTotal, c.igst);
      EXPECT_FIGURE(x.sgstTotal, c.sgst);
    }
  }
}

// Tax paid and tax free categories are given real rates here, so a zero tax can come only from the
// kind of category and not from a zero rate. The T05 row is the control that does owe tax.
TEST(DocumentTotals, PurchaseLinesOfTaxPaidAndTaxFreeCategoriesOweNoTaxAndTheBillBalances) {
  struct Case {
    const char* what;
    const char* category;
    bool gst, outOfState;
    // plst is the rate held on the line itself, which must not bring in tax on a tax paid category
    // in the VAT era either.
    double plst, net, tax;
  } cases[] = {
      {"tax paid with a rate, GST, within state", "P05", true, false, 0, 1000, 0},
      {"tax paid with a rate, GST, out of state", "P05", true, true, 0, 1000, 0},
      {"tax paid, VAT era, line rate", "P05", false, false, 5, 1000, 0},
      {"tax free with a rate, GST", "F05", true, false, 0, 1000, 0},
      {"taxable, GST", "T05", true, false, 0, 1050, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Builder b(DocumentKind::PUR, "P02", c.gst ? "20240510" : "20160510");
    // If the rate and cess of this row were applied under GST, the net would be 1000 + 50 + 10 =
    // 1060 instead of 1000.
    b.in.categories.push_back({"P05", "TAX PAID 5", dec(5), dec(1)});
    b.in.categories.push_back({"F05", "EXEMPT 5", dec(5), dec(0)});
    DocumentLine l = line(c.category, 1000);
    l.plst = dec(c.plst);
    b.lines({l});
    if (c.outOfState) b.outOfState();
    const DocumentFigures x = b.run();
    EXPECT_FIGURE(x.netamt, c.net);
    EXPECT_FIGURE(x.lstamt, c.tax);
    EXPECT_FIGURE(x.lines[0].lstamt, c.tax);
    // What the supplier is owed is what the summary posts: values, tax and cess.
    Amount posted;
    // With an empty footer and nets in whole rupees there are no additions or round-off, so the
    // three summary figures must add up to the net exactly. For T05 that is 1000 + 50 + 0 = 1050.
    for (const CategoryTotals& t : x.summary) posted += t.tamt + t.tstamt + t.scstamt;
    EXPECT_EQ(posted, x.netamt);
  }
}

// The cess is a rate on the taxable value plus a fixed amount held on the line. The SIP document
// leaves the fixed part out and gets 10.00; the SLI and PUR documents both take it and get 17.50.
TEST(DocumentTotals, GstCessAddsTheLinesFixedCessOnSalesInvoicesOnly) {
  DocumentLine l = line("T12", 1000);
  l.addcess = rs(7.5);
  Builder sli(DocumentKind::SLI, "S01", "20240510");
  sli.lines({l});
  EXPECT_FIGURE(sli.run().lines[0].scstamt, 17.50);  // 1 % of 1000 + 7.50
  Builder sip(DocumentKind::SIP, "S01", "20240510");
  sip.lines({l});
  EXPECT_FIGURE(sip.run().lines[0].scstamt, 10.00);
  Builder pur(DocumentKind::PUR, "P02", "20240510");
  pur.lines({l});
  EXPECT_FIGURE(pur.run().lines[0].scstamt, 17.50);
}

// The line's amount of 500 differs from the MRP value of 600, so the figures show which base was
// used. The MRP base counts the free quantity too: 10 + 2 = 12 pieces.
TEST(DocumentTotals, VatOnMrpTaxesTheMrpValueInMedicalBooksOnly) {
  DocumentLine l = line("T02", 500, 10);
  l.qtyf = dec(2);
  l.mrp = dec(56.25);  // 12 x 56.25 = 675 inclusive of 12.5 %: 600 + 75
  // This value asks for tax on the MRP, but it has an effect only together with book type 3; the
  // general book below ignores it.
  l.vaton = 2;
  BookRow medical;
  medical.bktype = 3;
  Builder b(DocumentKind::SLI, "S01", "20160510", medical);
  b.vatOnly().lines({l});
  DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].taxon, 600.00);
  EXPECT_FIGURE(x.lines[0].lstamt, 75.00);
  // The same line in a general book is taxed on its amount.
  Builder general(DocumentKind::SLI, "S01", "20160510");
  general.vatOnly().lines({l});
  x = general.run();
  EXPECT_FIGURE(x.lines[0].taxon, 500.00);
  EXPECT_FIGURE(x.lines[0].lstamt, 62.50);
  // Purchase side: the line's own VAT rate.
  DocumentLine p = l;
  // The purchase side takes the tax out of the MRP value with this rate: 675 x 100 / 112.5 = 600.
  p.plst = dec(12.5);
  Builder pur(DocumentKind::PUR, "P02", "20160510", medical);
  pur.vatOnly().lines({p});
  // Set on the context itself, so this part of the test depends on the purchase computation and
  // not on how the book row was routed.
  pur.in.context.bkType = 3;
  x = pur.run();
  EXPECT_FIGURE(x.lines[0].taxon, 600.00);
  EXPECT_FIGURE(x.lines[0].lstamt, 75.00);
}

// Under VAT the category's 1 % is taken on the tax: 1 % of 120.00 = 1.20. Under GST the same 1 %
// is taken on the value of 1000 and gives 10.00. The three GST parts must stay at zero here.
TEST(DocumentTotals, VatSurchargeIsARateOnTheTax) {
  Builder b(DocumentKind::SLI, "S01", "20160510");
  b.vatOnly().lines({line("T12", 1000)});
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].lstamt, 120.00);
  EXPECT_FIGURE(x.lines[0].scstamt, 1.20);
  EXPECT_FIGURE(x.lines[0].sgstamt + x.lines[0].cgstamt + x.lines[0].igstamt, 0);
}

// ---- category accumulation and the tax on additional amounts

TEST(DocumentTotals, AllTaxFreeLinesCollectValueOnlyAndNoTaxOnAdditions) {
  Builder b(DocumentKind::SLI, "S01", "20180331");
  b.vatOnly().lines({line("F01", 300), line("P01", 200)});
  // Labour would be taxed under this setting, but no taxable category has turnover to carry the
  // tax. The 100 still goes into the net: 300 + 200 + 100 = 600.
  b.in.settings.VATONLBR = true;
  b.in.document.footer.labour = 100;
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lstamt, 0);
  ASSERT_EQ(x.summary.size(), 2u);
  EXPECT_FIGURE(summaryOf(x, "F01")->tamt, 300);
  EXPECT_FIGURE(summaryOf(x, "F01")->tstamt, 0);
  EXPECT_FIGURE(summaryOf(x, "P01")->tamt, 200);
  EXPECT_FIGURE(x.netamt, 600);
}

// One document with header additions. The date decides who carries their tax: up to 20180331 it is
// added to one category and the header total, from 20180401 it is already in the line taxes, so
// `charged` is empty although the tax is higher.
struct AdditionCase {
  const char* name;
  std::vector<DocumentLine> lines;
  double addamt, less, labour;
  bool vatOnAdditions, vatOnLabour;
  int gstbook;
  const char* date;
  const char* charged;  // category that gets the tax, "" none
  double tax;           // header tax total
};

// In the first case T02 is the first line but T01 stands earlier in the category table, so T01
// takes 200 x 5 % = 10. In the second, T01 nets to 100 - 100 = 0 and is passed over, and T02 takes
// 200 x 12.5 % = 25. The GST book case taxes 50 + 100 at 4 %, giving 40 + 6, with both settings
// off.
TEST(DocumentTotals, TaxOnAdditionsGoesToTheFirstTaxableCategoryWithTurnover) {
  const AdditionCase cases[] = {
      {"two rates, 200 added", {line("T02", 1000), line("T01", 1000)}, 200, 0, 0, true, false, 0, "20180331",
       "T01", 50 + 125 + 10},
      {"category with nil turnover passed over", {line("T01", 100), line("T01", -100), line("T02", 1000)}, 200, 0, 0,
       true, false, 0, "20180331", "T02", 125 + 25},
      {"negative additions lower the tax", {line("T04", 1000)}, 0, 100, 0, true, false, 0, "20180331", "T04",
       40 - 4},
      {"labour taxed under its setting", {line("T04", 1000)}, 0, 0, 100, false, true, 0, "20180331", "T04", 44},
      {"labour untaxed without it", {line("T04", 1000)}, 0, 0, 100, true, false, 0, "20180331", "", 40},
      {"GST book taxes every addition", {line("T04", 1000)}, 50, 0, 100, false, false, 1, "20180331", "T04", 46},
      {"from April 2018 the lines carry it", {line("T04", 1000)}, 0, 0, 100, false, true, 0, "20180401", "", 44},
  };
  for (const AdditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    BookRow book;
    book.gstbook = c.gstbook;
    Builder b(DocumentKind::SLI, "S01", c.date, book);
    b.vatOnly().lines(c.lines);
    b.in.settings.VATONADL = c.vatOnAdditions;
    b.in.settings.VATONLBR = c.vatOnLabour;
    b.in.document.footer.addamt = c.addamt;
    b.in.document.footer.less = c.less;
    b.in.document.footer.labour = c.labour;
    const DocumentFigures x = b.run();
    EXPECT_FIGURE(x.lstamt, c.tax);
    // The header tax less the sum of the line taxes is the tax on additions. In the first case
    // that is 185 - 175 = 10.
    Amount lineTax;
    for (const auto& l : x.lines) lineTax += l.lstamt;
    // The whole addition tax must sit in the charged category and the others must hold just their
    // own lines' tax. An empty `charged` matches no code, so then no row may hold anything extra.
    for (const auto& s : x.summary) {
      Amount own;
      for (const auto& l : x.lines)
        if (l.f_mstcat == s.code) own += l.lstamt;
      if (s.code == c.charged)
        EXPECT_EQ(s.tstamt, own + (rs(c.tax) - lineTax)) << s.code;
      else
        EXPECT_EQ(s.tstamt, own) << s.code;
    }
  }
}

// The value is 1000 - 50 - 30 = 920, and the tax of 46 is 5 % of that. The document's gross stays
// at 1000, so the two totals may not be used for one another.
TEST(DocumentTotals, CategoryValueIsNetOfSchemeAndDiscountGrossIsNot) {
  DocumentLine l = line("T01", 1000);
  l.schamt = rs(50);
  l.tdiscamt = rs(30);
  Builder b(DocumentKind::SLI, "S01", "20160510");
  b.vatOnly().lines({l});
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(summaryOf(x, "T01")->tamt, 920);
  EXPECT_FIGURE(x.amt, 1000);
  EXPECT_FIGURE(x.lines[0].taxon, 920);
  EXPECT_FIGURE(x.lstamt, 46);
}

// The line with the unknown code adds its 250 and its quantity of 3 to the document totals, but it
// gets no tax and makes no summary row.
TEST(DocumentTotals, UnknownCategoryCountsInTheRunningTotalsOnly) {
  Builder b(DocumentKind::SLI, "S01", "20240510");
  b.lines({line("T99", 250, 3), line("T05", 100)});
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.amt, 350);
  EXPECT_FIGURE(x.totqty, 4);
  EXPECT_FIGURE(x.lines[0].lstamt, 0);
  ASSERT_EQ(x.summary.size(), 1u);
  EXPECT_EQ(x.summary[0].code, "T05");
}

// Calls the two steps directly, without computeDocument. stswinv1 adds up the tax the lines
// already hold and does not work it out, so the test sets lstamt by hand; adltax then works on
// what has been collected, so it must come after the lines.
TEST(DocumentTotals, AccumulatorAndAdditionTaxWorkOnTheRunsOwnTotals) {
  // As a note's entry screen uses them: lines with their tax already set.
  RunTotals run(categories());
  DocumentLine a = line("T04", 1000, 2);
  a.schamt = rs(50);
  a.tdiscamt = rs(30);
  a.lstamt = rs(36.8);
  a.taxon = rs(920);
  DocumentLine f = line("F01", 200);
  DocumentLine unknown = line("T77", 10);
  unknown.lstamt = rs(1);
  for (const DocumentLine& l : {a, f, unknown}) stswinv1(run, l);
  EXPECT_FIGURE(run.totqty1, 4);
  // The gross is 1000 + 200 + 10 and includes the unknown code; the scheme and discount come off
  // the category value only, 1000 - 80 = 920.
  EXPECT_FIGURE(run.tamt1, 1210);
  EXPECT_FIGURE(run.lstamt1, 37.8);  // the unknown code's tax counts in the total only
  // The index is checked before use, since a code outside the table has no place in totals().
  const int t04 = run.find("T04");
  ASSERT_GE(t04, 0);
  EXPECT_FIGURE(run.totals()[static_cast<size_t>(t04)].tamt, 920);
  EXPECT_FIGURE(run.totals()[static_cast<size_t>(run.find("F01"))].tamt, 200);
  EXPECT_FIGURE(run.totals()[static_cast<size_t>(run.find("F01"))].tstamt, 0);
  // T01 and T02 have no turnover in this run, so T04 takes the tax: -100 x 4 % = -4. It comes off
  // both the run's total, 37.8 to 33.8, and the category's tax, 36.8 to 32.8.
  adltax(run, rs(-100));
  EXPECT_FIGURE(run.lstamt1, 33.8);
  EXPECT_FIGURE(run.totals()[static_cast<size_t>(t04)].tstamt, 32.8);
  EXPECT_FIGURE(run.totals()[static_cast<size_t>(t04)].tamt, 920);  // value unchanged
  RunTotals other(categories());
  EXPECT_FIGURE(other.totals()[static_cast<size_t>(other.find("T04"))].tstamt, 0);  // runs share nothing
}

// ---- spreads

TEST(DocumentTotals, SalesAddAmountSpreadsByShareAndTheLastLineTakesTheRemainder) {
  Builder b(DocumentKind::SLI, "S01", "20240510");
  b.lines({line("T05", 100), line("T05", 100), line("T05", 100)});
  // Each line holds a third of the gross. The first two get 3.33 and the last gets 10 - 6.66 =
  // 3.34, so the shares add up to the footer amount exactly.
  b.in.document.footer.addamt = 10;
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].adlamt, 3.33);
  EXPECT_FIGURE(x.lines[1].adlamt, 3.33);
  EXPECT_FIGURE(x.lines[2].adlamt, 3.34);
  EXPECT_FIGURE(x.lines[2].taxon, 103.34);
  // The category value leaves the share out, the taxable value holds it.
  EXPECT_FIGURE(summaryOf(x, "T05")->tamt, 300);
  EXPECT_FIGURE(summaryOf(x, "T05")->tstamton, 310);
}

// Figures reckoned by hand whose products land on a half paisa, where a
// double falls a hair short of it.
TEST(DocumentTotals, HalfPaisaFiguresRoundAwayFromZeroExactly) {
  // 714.18 added over lines of 75.00 and 25.00: 714.18 x 75.00 % = 535.635
  // -> 535.64; the last line takes 714.18 - 535.64 = 178.54. Their GST at
  // 5 %: 610.64 x 2.5 % = 15.266 -> 15.27 each half; 203.54 x 2.5 % =
  // 5.0885 -> 5.09.
  Builder spread(DocumentKind::SLI, "S01", "20240510");
  spread.lines({line("T05", 75), line("T05", 25)});
  spread.in.document.footer.addamt = 714.18;
  DocumentFigures x = spread.run();
  EXPECT_FIGURE(x.lines[0].adlamt, 535.64);
  EXPECT_FIGURE(x.lines[1].adlamt, 178.54);
  EXPECT_FIGURE(x.lines[0].sgstamt, 15.27);
  EXPECT_FIGURE(x.lines[1].sgstamt, 5.09);
  // The total is the sum of the rounded halves: 2 x 15.27 + 2 x 5.09.
  EXPECT_FIGURE(x.lstamt, 40.72);
  EXPECT_FIGURE(x.netamt, 854.90);  // 100 + 714.18 + 40.72

  // VAT on the MRP: 12.075 x 486.79 = 5877.98925 inclusive of 5 %, so the
  // taxable value is 5877.98925 x 100 / 105 = 5598.085 -> 5598.09, its tax
  // 279.9045 -> 279.90.
  DocumentLine l = line("T01", 5000, 12.075);
  l.mrp = dec(486.79);
  l.vaton = 2;
  BookRow medical;
  medical.bktype = 3;
  Builder mrp(DocumentKind::SLI, "S01", "20160510", medical);
  mrp.vatOnly().lines({l});
  x = mrp.run();
  EXPECT_FIGURE(x.lines[0].taxon, 5598.09);
  EXPECT_FIGURE(x.lines[0].lstamt, 279.90);
}

// The shares are reckoned on the taxable lines alone, 100 + 300 = 400: 40 x 100 / 400 = 10 and 40
// x 300 / 400 = 30. Counting the tax free 500 would make them smaller.
TEST(DocumentTotals, TaxFreeLinesTakeNoShareOfTheAddLess) {
  DocumentLine f1 = line("F01", 500);
  f1.adlamt = rs(7);  // a stored share stays as it is
  Builder b(DocumentKind::SLI, "S01", "20240510");
  b.lines({line("T05", 100), f1, line("T05", 300)});
  b.in.document.footer.addamt = 40;
  DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].adlamt, 10);
  EXPECT_FIGURE(x.lines[1].adlamt, 7);
  EXPECT_FIGURE(x.lines[2].adlamt, 30);

  // With no taxable line nothing is spread: the stored 7 stays and the other line stays at zero,
  // though the footer holds 40.
  Builder all(DocumentKind::SLI, "S01", "20240510");
  all.lines({f1, line("F01", 100)});
  all.in.document.footer.addamt = 40;
  x = all.run();
  EXPECT_FIGURE(x.lines[0].adlamt, 7);
  EXPECT_FIGURE(x.lines[1].adlamt, 0);
}

// On the last day before the change the footer's 40 is not spread. The stored share of 5 still
// counts in the taxable value: 100 + 5 = 105.
TEST(DocumentTotals, BeforeAprilTwentyEighteenLinesKeepTheirStoredShares) {
  DocumentLine l = line("T04", 100);
  l.adlamt = rs(5);
  Builder b(DocumentKind::SLI, "S01", "20180331");
  b.vatOnly().lines({l});
  b.in.document.footer.addamt = 40;
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].adlamt, 5);
  EXPECT_FIGURE(x.lines[0].taxon, 105);
}

// Here the first line takes the remainder, 10 - 2 x 3.33 = 3.34, where the sales spread leaves it
// to the last line. The first line takes the round-off as well.
TEST(DocumentTotals, PurchaseSpreadUsesTheGrossOfTheLinesAsTheyAreNow) {
  Builder b(DocumentKind::PUR, "P02", "20240510");
  b.lines({line("T05", 100), line("T05", 100), line("T05", 100)});
  b.in.document.footer.disc = 10;
  // A bill amount in whole rupees lets the net be rounded; it also equals the rounded net, so
  // bndiff comes out as zero.
  b.in.document.header.billamt = rs(305);
  DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].discount, 3.34);
  EXPECT_FIGURE(x.lines[1].discount, 3.33);
  EXPECT_FIGURE(x.lines[2].discount, 3.33);
  // Net 300 - 10 + tax 3 x (2.42 + 2.42) = 304.52, rounded 305.00: the
  // first line's add/less share holds the round-off.
  EXPECT_FIGURE(x.lstamt, 14.52);
  EXPECT_FIGURE(x.roamt, 0.48);
  EXPECT_FIGURE(x.netamt, 305.00);
  EXPECT_FIGURE(x.lines[0].padlamt, 0.48);
  EXPECT_FIGURE(summaryOf(x, "T05")->taddless, 0.48);
  EXPECT_FIGURE(x.bndiff, 0);

  // Lines changed since the last run: the shares follow the lines, not the
  // gross stored then.
  b.lines({line("T05", 100), line("T05", 100), line("T05", 200)});
  // The gross is now 400, so the shares are 40 x 100 / 400 = 10 twice and 40 x 200 / 400 = 20.
  b.in.document.footer.disc = 40;
  x = b.run();
  EXPECT_FIGURE(x.lines[0].discount, 10);
  EXPECT_FIGURE(x.lines[1].discount, 10);
  EXPECT_FIGURE(x.lines[2].discount, 20);
}

// 100.25 x 2 % = 2.005 is rounded to 2.01 on each line before it is summed, giving 6.03; summing
// first would give 6.015. The rounded CST is part of the taxable value: 100.25 + 2.01 = 102.26.
TEST(DocumentTotals, PurchaseCstIsStoredAndSummedToThePaisa) {
  DocumentLine l = line("T05", 100.25);
  l.pcst = dec(2);  // 2.005 each
  l.plst = dec(0);
  Builder b(DocumentKind::PUR, "P02", "20160510");
  b.vatOnly().lines({l, l, l});
  const DocumentFigures x = b.run();
  for (const auto& out : x.lines) EXPECT_FIGURE(out.cstamt, 2.01);
  EXPECT_FIGURE(x.cstamt, 6.03);
  EXPECT_FIGURE(x.lines[0].taxon, 102.26);
}

// ---- net and round-off

TEST(DocumentTotals, SalesRoundOffFollowsTheBooksFlag) {
  // Tax free lines keep tax out of the net, so what is left is the rounding alone. A half goes
  // away from zero on both sides: 1234.50 to 1235.00 and -10.50 to -11.00. Without the flag the
  // paise stay.
  struct Case {
    bool rof;
    double amount;
    double roamt, net;
  } cases[] = {{false, 1234.49, 0, 1234.49}, {true, 1234.49, -0.49, 1234.00}, {true, 1234.50, 0.50, 1235.00},
               {true, -10.50, -0.50, -11.00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + (c.rof ? " rof" : " no rof"));
    BookRow book;
    book.rof = c.rof;
    Builder b(DocumentKind::SLI, "S01", "20240510", book);
    b.lines({line("F01", c.amount)});
    const DocumentFigures x = b.run();
    EXPECT_FIGURE(x.roamt, c.roamt);
    EXPECT_FIGURE(x.netamt, c.net);
  }
}

// The spread is 50 - 20 - 10 + 80 = 100. cramt1 and dramt1 change the net but not the taxable
// value; had their +4 been taxed, the tax would be 50.20. The net comes to 1054.
TEST(DocumentTotals, SalesNetTakesEveryFooterAmount) {
  Builder b(DocumentKind::SLI, "S01", "20240510");
  DocumentLine l = line("T05", 1000);
  l.tdiscamt = rs(100);
  b.lines({l});
  // A reference into the Builder's own input, so the amounts set through it reach run().
  DocumentFooter& f = b.in.document.footer;
  f.addamt = 50;
  f.less = 20;
  f.discount = 10;
  f.labour = 80;  // spread: +100 on the line
  f.cramt1 = 7;
  f.dramt1 = 3;
  const DocumentFigures x = b.run();
  // base 1000 - 100 + 100 = 1000, tax 50
  EXPECT_FIGURE(x.lstamt, 50);
  EXPECT_FIGURE(x.netamt, 1000 - 100 + 50 + 100 + 7 - 3);
}

// There is no line to take a share, yet the footer amounts still count: 100.30 - 0.10 = 100.20,
// rounded to 100 with a round-off of -0.20.
TEST(DocumentTotals, DocumentWithoutLinesNetsTheFooterAlone) {
  BookRow book;
  book.rof = true;
  Builder b(DocumentKind::SLI, "S01", "20240510", book);
  b.in.document.footer.addamt = 100.30;
  b.in.document.footer.dramt1 = 0.10;
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.amt, 0);
  EXPECT_FIGURE(x.netamt, 100);
  EXPECT_FIGURE(x.roamt, -0.20);
  EXPECT_TRUE(x.summary.empty());
  EXPECT_TRUE(x.hsn.empty());
}

// On a purchase the supplier's bill amount decides, not the book's flag. Paise on the bill,
// 1000.50, mean that the net is left alone and bndiff shows 1000.50 - 1000.40 = 0.10.
TEST(DocumentTotals, PurchaseBillWithPaiseGetsNoRoundOffAndShowsTheDifference) {
  Builder b(DocumentKind::PUR, "P02", "20240510");
  b.lines({line("F01", 1000.40)});
  b.in.document.header.billamt = rs(1000.50);
  DocumentFigures x = b.run();
  EXPECT_FIGURE(x.roamt, 0);
  EXPECT_FIGURE(x.netamt, 1000.40);
  EXPECT_FIGURE(x.bndiff, 0.10);
  // The same line against a bill in whole rupees is rounded: 1000.40 - 0.40 = 1000.
  b.in.document.header.billamt = rs(1000);
  x = b.run();
  EXPECT_FIGURE(x.roamt, -0.40);
  EXPECT_FIGURE(x.netamt, 1000);
}

// The tax of 120 and the cess of 10 are computed and kept on the line and in the summary, but the
// net leaves out both. The same line in the ordinary book nets 1000 + 120 + 10 = 1130.
TEST(DocumentTotals, ReverseChargeNetLeavesTaxOutButLinesAndSummaryKeepIt) {
  BookRow reverse;
  reverse.gstrev = 1;
  Builder b(DocumentKind::PUR, "P03", "20240510", reverse);
  b.lines({line("T12", 1000)});
  const DocumentFigures x = b.run();
  // Confirms that gstrev on the book row reached the context; without that the net below would
  // prove nothing about reverse charge.
  ASSERT_TRUE(b.in.context.revbook);
  EXPECT_FIGURE(x.lines[0].lstamt, 120);
  EXPECT_FIGURE(x.lines[0].scstamt, 10);
  EXPECT_FIGURE(summaryOf(x, "T12")->tstamt, 120);
  EXPECT_FIGURE(summaryOf(x, "T12")->scstamt, 10);
  EXPECT_FIGURE(x.netamt, 1000);
  Builder normal(DocumentKind::PUR, "P02", "20240510");
  normal.lines({line("T12", 1000)});
  EXPECT_FIGURE(normal.run().netamt, 1130);
}

// enttxon is not set, so it takes the net of 1000. kmton holds 500 and is kept, with its tax at
// 500 x 2.5 % = 12.5. The filled-in bases are read from the result's footer.
TEST(DocumentTotals, EntryTaxBasesOfZeroTakeTheNet) {
  Builder b(DocumentKind::PUR, "P02", "20240510");
  b.lines({line("F01", 1000)});
  b.in.document.footer.kmton = 500;
  b.in.document.footer.kmtrt = 2.5;
  b.in.document.footer.kmtamt = bookedTaxAmount(500, 2.5);
  const DocumentFigures x = b.run();
  EXPECT_DOUBLE_EQ(x.footer.enttxon, 1000);
  EXPECT_DOUBLE_EQ(x.footer.kmton, 500);
  EXPECT_DOUBLE_EQ(x.footer.kmtamt, 12.5);
  EXPECT_DOUBLE_EQ(bookedTaxAmount(1000, 2.5), 25);
  EXPECT_DOUBLE_EQ(bookedTaxAmount(0, 2.5), 0);
  EXPECT_DOUBLE_EQ(bookedTaxAmount(100.01, 2.5), 2.50);  // 2.50025
}

// A purchase without lines nets to zero and raises the warning. Add mode or layout 2 is enough by
// itself to hold it back, which is why add mode is switched off again before the layout is tried.
// The empty sales invoice does not raise it.
TEST(DocumentTotals, ZeroAmountWarningOutsideAddModeAndLayoutTwo) {
  Builder b(DocumentKind::PUR, "P02", "20240510");
  EXPECT_TRUE(b.run().zeroAmount);
  b.in.addMode = true;
  EXPECT_FALSE(b.run().zeroAmount);
  b.in.addMode = false;
  b.in.settings.layoutVariant = 2;
  EXPECT_FALSE(b.run().zeroAmount);
  Builder sales(DocumentKind::SLI, "S01", "20240510");
  EXPECT_FALSE(sales.run().zeroAmount);
}

// ---- HSN rows

TEST(DocumentTotals, HsnRowsGroupByCodeAndRateAndCountTaxFreeQuantities) {
  Builder b(DocumentKind::SLI, "S01", "20240510");
  // The first field is the product's own HSN code and the second its unit text. Product 000003 has
  // neither, so the last field, 8504, serves as its code.
  b.in.products = {{"000001", {"8517", "BOX 10", "001", "001", "MOBILES", ""}},
                   {"000002", {"8517", "PCS", "001", "001", "MOBILES", ""}},
                   {"000003", {"", "", "002", "001", "CHARGERS", "8504"}},
                   {"000004", {"1006", "BAG", "003", "001", "RICE", ""}}};
  DocumentLine free = line("F01", 400, 4, "000004");
  free.qtyf = dec(1);
  b.lines({line("T18", 100, 1, "000001"), line("T18", 200, 2, "000002"), line("T12", 50, 5, "000001"),
           line("T18", 30, 3, "000003"), free});
  const DocumentFigures x = b.run();
  // Five lines make four rows: the two 8517 lines at 18 % share one, while 8517 at 12 % gets its
  // own. The rows stand in the order in which the lines first bring them up, so 1006 comes last.
  ASSERT_EQ(x.hsn.size(), 4u);
  EXPECT_EQ(x.hsn[0].hsncode, "8517");
  EXPECT_FIGURE(x.hsn[0].strate, 18);
  EXPECT_FIGURE(x.hsn[0].tsale, 300);
  // Half of 18 % on the joint value: 300 x 9 % = 27.
  EXPECT_FIGURE(x.hsn[0].sgstamt, 27);
  EXPECT_FIGURE(x.hsn[0].qty, 3);
  EXPECT_EQ(x.hsn[0].desc, "MOBILES PCS");  // the last line of the row sets it
  EXPECT_EQ(x.hsn[0].uqc, "PCS-OTHERS");
  EXPECT_EQ(x.hsn[1].hsncode, "8517");
  EXPECT_FIGURE(x.hsn[1].strate, 12);
  EXPECT_EQ(x.hsn[2].hsncode, "8504");  // the group's code stands in
  EXPECT_EQ(x.hsn[3].hsncode, "1006");
  // A tax free line still gets a row for its quantity, but its 400 is not counted as taxable sale.
  EXPECT_FIGURE(x.hsn[3].tsale, 0);
  EXPECT_FIGURE(x.hsn[3].sgstamt, 0);
  EXPECT_FIGURE(x.hsn[3].qty, 4);  // free quantity left out
}

// The last case is dated one day before kGstDate, so the same kind and book that give rows in 2024
// give none there.
TEST(DocumentTotals, HsnRowsOnlyForInvoicesAndChallansInTheGstEra) {
  struct Case {
    DocumentKind kind;
    const char* book;
    const char* date;
    bool rows;
  } cases[] = {{DocumentKind::SLI, "S01", "20240510", true},  {DocumentKind::SIP, "S01", "20240510", true},
               {DocumentKind::SJC, "S01", "20240510", false}, {DocumentKind::STI, "STI", "20240510", false},
               {DocumentKind::PUR, "P02", "20240510", false}, {DocumentKind::SLI, "S01", "20170630", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kindCode(c.kind)) + " " + c.date);
    Builder b(c.kind, c.book, c.date);
    // The line names no product and the product table is empty, yet a row is still made for the
    // kinds that have them.
    b.lines({line("T18", 100)});
    EXPECT_EQ(!b.run().hsn.empty(), c.rows);
  }
}

// ---- branches and posting

TEST(DocumentTotals, BranchAndPostingKindByKindAndBook) {
  // The branch does not settle the posting. Five kinds share the Sales branch but just SLI gives a
  // posting kind; PUR and POB both go through Purchase and each posts under its own code. An empty
  // string means that nothing is posted.
  struct Case {
    DocumentKind kind;
    const char* book;
    TotalsBranch branch;
    const char* posting;
  } cases[] = {
      {DocumentKind::SLI, "S45", TotalsBranch::Sales, "SLI"},  {DocumentKind::SIP, "S45", TotalsBranch::Sales, ""},
      {DocumentKind::SJC, "S45", TotalsBranch::Sales, ""},     {DocumentKind::STI, "STI", TotalsBranch::Sales, ""},
      {DocumentKind::SRI, "SRI", TotalsBranch::Sales, ""},     {DocumentKind::PUR, "P07", TotalsBranch::Purchase, "PUR"},
      {DocumentKind::POB, "POB", TotalsBranch::Purchase, "POB"}, {DocumentKind::PTR, "PTR", TotalsBranch::Stock, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kindCode(c.kind)) + " " + c.book);
    Builder b(c.kind, c.book, "20240510");
    b.lines({line("T18", 100)});
    const DocumentFigures x = b.run();
    EXPECT_EQ(x.branch, c.branch);
    EXPECT_EQ(x.postingKind, c.posting);
  }
}

// The quantity is summed apart from the tax work: 3 + 2.5 + 4 = 9.5, tax free line included, even
// on stock in, where no tax or net is computed.
TEST(DocumentTotals, TotalPcsIsTheLinesQuantityOnEveryKind) {
  struct Case {
    const char* name;
    DocumentKind kind;
    const char* book;
  };
  const Case cases[] = {{"sales invoice", DocumentKind::SLI, "S01"},
                        {"challan", DocumentKind::SIP, "S01"},
                        {"purchase bill", DocumentKind::PUR, "P02"},
                        {"opening stock", DocumentKind::POB, "POB"},
                        {"stock in", DocumentKind::PTR, "PTR"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder b(c.kind, c.book, "20240510");
    b.lines({line("T05", 100, 3), line("F01", 50, 2.5), line("T18", 10, 4)});
    EXPECT_FIGURE(b.run().totqty, 9.5);
    // The second run must start from zero and not carry over the 9.5 of the first.
    b.lines({});
    EXPECT_FIGURE(b.run().totqty, 0);
  }
}

// The line's amount of 100 does not reach the net, and the tax of 9 it came with is passed through
// unchanged.
TEST(DocumentTotals, StockInComputesNoTaxAndNoSummary) {
  Builder b(DocumentKind::PTR, "PTR", "20240510");
  DocumentLine l = line("T18", 100);
  l.lstamt = rs(9);  // whatever the line holds stays
  b.lines({l});
  const DocumentFigures x = b.run();
  EXPECT_FIGURE(x.lines[0].lstamt, 9);
  EXPECT_TRUE(x.summary.empty());
  EXPECT_FIGURE(x.netamt, 0);
}

// The input still has a line, so the empty result shows that the `exists` flag is looked at and
// not the number of lines.
TEST(DocumentTotals, MissingDocumentGivesNothingToStoreOrPost) {
  Builder b(DocumentKind::SLI, "S01", "20240510");
  b.in.document.exists = false;
  b.lines({line("T18", 100)});
  const DocumentFigures x = b.run();
  EXPECT_TRUE(x.lines.empty());
  EXPECT_TRUE(x.summary.empty());
  EXPECT_TRUE(x.postingKind.empty());
}

// The amounts are uneven so that the spreads leave remainders and paise to be placed.
TEST(DocumentTotals, ComputingTwiceGivesTheSameFigures) {
  Builder b(DocumentKind::PUR, "P02", "20240510");
  b.lines({line("T05", 100.37), line("T12", 77.77), line("F01", 12.01)});
  b.in.document.footer.disc = 3.33;
  b.in.document.footer.exduty = 1.11;
  b.in.document.footer.addamt = 9.99;
  b.in.document.footer.frtamt = 2.5;
  const DocumentFigures first = b.run();
  // The second run starts from lines that already hold the first run's shares and taxes. Those
  // must be replaced: a share added onto the stored one, or counted in the base for the next,
  // would make the figures drift each time a document is computed again.
  b.lines(first.lines);
  const DocumentFigures second = b.run();
  EXPECT_FIGURE(first.netamt, second.netamt);
  EXPECT_FIGURE(first.roamt, second.roamt);
  for (size_t i = 0; i < first.lines.size(); ++i) {
    EXPECT_FIGURE(first.lines[i].padlamt, second.lines[i].padlamt);
    EXPECT_FIGURE(first.lines[i].discount, second.lines[i].discount);
    EXPECT_FIGURE(first.lines[i].lstamt, second.lines[i].lstamt);
  }
}

}  // namespace
}  // namespace orv::programs::inv
