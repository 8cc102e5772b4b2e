// The note totals as a pure computation: hand-computed notes of both books,
// each described by its figures as text so that a table row reads as the
// note's footer, summary rows and lines.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "programs/notes/note_totals.h"

namespace orv::programs::notes {
namespace {

using inv::DocumentKind;

// Figures are given as text so that the expected paise are exact and do not pass through binary
// fractions. The parse result is dereferenced unchecked here and in D() below, so the text must be
// a valid figure.
Amount A(const char* text) { return *Amount::parse(text); }
Decimal D(const char* text) { return *Decimal::parse(text); }

// The quantity defaults to one piece; tests of returns pass it negative, the sign under which
// returned goods are entered, while the amount stays positive.
NoteLine line(const char* category, const char* amt, const char* qty = "1") {
  NoteLine l;
  l.f_mstcat = category;
  l.amt = A(amt);
  l.qty = D(qty);
  return l;
}

// A note of `book` and saved kind, dated in the GST era of a company that
// applies GST from 1 July 2017, with a party within the state.
NoteInput note(DocumentKind book, int crdtype, std::vector<NoteLine> lines) {
  NoteInput in;
  in.book = book;
  // Marks the note as already saved. With false, computeNote() computes nothing, whatever the kind
  // and lines.
  in.exists = true;
  in.crdtype = crdtype;
  in.date = "20240610";
  in.gstApply = true;
  in.gstDate = "20170701";
  in.busstype = 1;
  in.lines = std::move(lines);
  // Each category has a code, a tax rate and a second rate. In the GST era the second rate is a
  // cess on the value: T18 on 1,000 gives 1 %, or 10.00. In the VAT era it is a share of the tax:
  // T13 on 1,000 gives 120.00 tax and 10 % of that, 12.00. Changing a rate here changes the
  // expected texts of many rows below.
  in.categories = {{"T05", D("5"), {}},  {"T12", D("12"), {}}, {"T18", D("18"), D("1")},
                   {"F01", {}, {}},      {"P01", D("5"), {}},  {"V12", D("12"), D("10")}};
  // V12 is a VAT-era category code that begins with neither T, F nor P.
  in.categories.push_back({"T13", D("12"), D("10")});
  return in;
}

// "tax=.. ro=.. net=.. box=.. | CAT value tax sgst/cgst/igst cess | ..."
std::string totals(const NoteFigures& x) {
  // Amounts are printed by their own stream operator, so the expected texts also fix two decimals,
  // as in "0.00". The summary rows appear in the order computeNote() returns them.
  std::ostringstream s;
  s << "tax=" << x.lstamt << " ro=" << x.roamt << " net=" << x.netamt << " box=" << x.taxBox;
  for (const auto& c : x.summary)
    s << " | " << c.code << " " << c.tamt << " " << c.tstamt << " " << c.sgstamt << "/" << c.cgstamt << "/"
      << c.igstamt << " " << c.scstamt;
  return s.str();
}

// "tax sgst/cgst/igst cess" of each line, then its CST when not zero.
std::string lines(const NoteFigures& x) {
  std::ostringstream s;
  for (const auto& l : x.lines) {
    // Nothing has been written yet before the first line, so the separator goes between lines and
    // not in front.
    if (s.tellp() > 0) s << " ; ";
    s << l.lstamt << " " << l.sgstamt << "/" << l.cgstamt << "/" << l.igstamt << " " << l.scstamt;
    if (!l.cstamt.isZero()) s << " cst " << l.cstamt;
  }
  return s.str();
}

// The input is made by a function, so each row starts from a fresh note() and changes only the
// fields it is about.
struct Case {
  const char* name;
  std::function<NoteInput()> make;
  std::string totals;  // as totals() writes them
  std::string lines;   // as lines() writes them; empty: not checked
};

TEST(NoteTotals, HandComputedNotes) {
  // The first row shows why the halves matter. 2.5 % of 333.33 is 8.33325, rounded to 8.33 for
  // each half, so the tax is 16.66 and not the 16.67 of one rounding. The sum 349.99 then needs a
  // round-off of 0.01 to reach 350.00.
  const std::vector<Case> cases = {
      {"333.33 at 5 % within the state: two halves of 8.33",
       [] { return note(DocumentKind::SCR, 2, {line("T05", "333.33")}); },
       "tax=16.66 ro=0.01 net=350.00 box=16.66 | T05 333.33 16.66 8.33/8.33/0.00 0.00", "16.66 8.33/8.33/0.00 0.00"},
      {"333.33 at 5 % out of state: IGST 16.67",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "333.33")});
         // Out of state the tax is one figure and is rounded once: 5 % of 333.33 is 16.6665, so
         // 16.67. The sum is already 350.00 and the round-off is zero.
         in.partyOutOfState = true;
         return in;
       },
       "tax=16.67 ro=0.00 net=350.00 box=16.67 | T05 333.33 16.67 0.00/0.00/16.67 0.00", "16.67 0.00/0.00/16.67 0.00"},
      {"1,000 at 18 % with cess 1 %", [] { return note(DocumentKind::SCR, 3, {line("T18", "1000")}); },
       "tax=180.00 ro=0.00 net=1190.00 box=180.00 | T18 1000.00 180.00 90.00/90.00/0.00 10.00",
       "180.00 90.00/90.00/0.00 10.00"},
      {"net 1234.50 rounds up to the rupee", [] { return note(DocumentKind::SCR, 4, {line("F01", "1234.50")}); },
       "tax=0.00 ro=0.50 net=1235.00 box=0.00 | F01 1234.50 0.00 0.00/0.00/0.00 0.00", ""},
      {"net 1234.49 rounds down to the rupee", [] { return note(DocumentKind::SCR, 5, {line("F01", "1234.49")}); },
       "tax=0.00 ro=-0.49 net=1234.00 box=0.00 | F01 1234.49 0.00 0.00/0.00/0.00 0.00", ""},
      {"PCR Ref. Amt 150.75 keeps the paise",
       [] {
         NoteInput in = note(DocumentKind::PCR, 2, {line("", "150.75")});
         // For a supplier adjustment the reference amount decides the rounding: it has paise here,
         // so the net keeps them. The line has no category, hence no tax and no summary row.
         in.billamt = A("150.75");
         return in;
       },
       "tax=0.00 ro=0.00 net=150.75 box=0.00", ""},
      {"PCR Ref. Amt 150.00 rounds to the rupee",
       [] {
         NoteInput in = note(DocumentKind::PCR, 2, {line("", "150.75")});
         // The same line amount as in the row above, but a reference amount in whole rupees:
         // 150.75 becomes 151.00 with a round-off of 0.25.
         in.billamt = A("150.00");
         return in;
       },
       "tax=0.00 ro=0.25 net=151.00 box=0.00", ""},
      {"a note dated on GSTDATE is of the GST era",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "333.33")});
         // The start date itself counts as GST, so the tax is split into halves again.
         in.date = in.gstDate;
         return in;
       },
       "tax=16.66 ro=0.01 net=350.00 box=16.66 | T05 333.33 16.66 8.33/8.33/0.00 0.00", ""},
      {"the day before GSTDATE is of the VAT era",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "333.33")});
         // In the VAT era the tax is not split: it is rounded once to 16.67 and the three GST
         // parts stay zero.
         in.date = "20170630";
         return in;
       },
       "tax=16.67 ro=0.00 net=350.00 box=16.67 | T05 333.33 16.67 0.00/0.00/0.00 0.00", "16.67 0.00/0.00/0.00 0.00"},
      {"GSTAPPLY off: the VAT era",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "333.33")});
         in.gstApply = false;
         return in;
       },
       "tax=16.67 ro=0.00 net=350.00 box=16.67 | T05 333.33 16.67 0.00/0.00/0.00 0.00", ""},
      {"GSTDATE blank: the VAT era",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "333.33")});
         // The blank start date needs a rule of its own. An empty text sorts before any date, so a
         // plain comparison would put this note in the GST era.
         in.gstDate.clear();
         return in;
       },
       "tax=16.67 ro=0.00 net=350.00 box=16.67 | T05 333.33 16.67 0.00/0.00/0.00 0.00", ""},
      {"VAT era surcharge is a share of the tax",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T13", "1000")});
         // The tax is 12 % of 1,000, or 120.00, and the surcharge 10 % of that, 12.00. It enters
         // the net of 1,132.00 but not the tax or the box.
         in.gstApply = false;
         return in;
       },
       "tax=120.00 ro=0.00 net=1132.00 box=120.00 | T13 1000.00 120.00 0.00/0.00/0.00 12.00",
       "120.00 0.00/0.00/0.00 12.00"},
      {"an F category: no tax, a summary row of its value",
       [] { return note(DocumentKind::SCR, 2, {line("F01", "500")}); },
       "tax=0.00 ro=0.00 net=500.00 box=0.00 | F01 500.00 0.00 0.00/0.00/0.00 0.00", "0.00 0.00/0.00/0.00 0.00"},
      {"two lines of one category make one summary row",
       [] { return note(DocumentKind::SCR, 2, {line("T05", "100"), line("T05", "200")}); },
       "tax=15.00 ro=0.00 net=315.00 box=15.00 | T05 300.00 15.00 7.50/7.50/0.00 0.00",
       "5.00 2.50/2.50/0.00 0.00 ; 10.00 5.00/5.00/0.00 0.00"},
      {"Courier 100 at 12 %: its tax split into the category's halves",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T12", "1000")});
         // The charge is taxed at the rate of the note's category: 12 % of 100 adds 12.00 to the
         // 120.00 of the line. Only the summary and the totals carry it; the line's own tax stays
         // 120.00.
         in.footer.addamt = A("100");
         return in;
       },
       "tax=132.00 ro=0.00 net=1232.00 box=132.00 | T12 1000.00 132.00 66.00/66.00/0.00 0.00",
       "120.00 60.00/60.00/0.00 0.00"},
      {"Courier 100 at 12 % out of state goes to IGST",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T12", "1000")});
         in.footer.addamt = A("100");
         // The added 12.00 follows the tax of the goods, so all 132.00 is IGST.
         in.partyOutOfState = true;
         return in;
       },
       "tax=132.00 ro=0.00 net=1232.00 box=132.00 | T12 1000.00 132.00 0.00/0.00/132.00 0.00", ""},
      {"Courier 10.10 at 5 %: two halves of 0.25, 0.01 below one rounding",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "100")});
         // 2.5 % of 10.10 is 0.2525, so 0.25 for each half and 0.50 together, where a single
         // rounding of 0.505 would give 0.51. The net is 100 + 10.10 + 5.50 = 115.60, rounded to
         // 116.00.
         in.footer.addamt = A("10.10");
         return in;
       },
       "tax=5.50 ro=0.40 net=116.00 box=5.50 | T05 100.00 5.50 2.75/2.75/0.00 0.00", ""},
      {"Courier less Discount before GST: one rounding, no parts",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("T05", "100")});
         in.footer.addamt = A("10.10");
         // The discount reduces the charge before it is taxed: 10.10 less 0.10 is 10.00, and 5 %
         // of that is 0.50. The net of 115.50 lies halfway and rounds up.
         in.footer.discount = A("0.10");
         in.gstApply = false;
         return in;
       },
       "tax=5.50 ro=0.50 net=116.00 box=5.50 | T05 100.00 5.50 0.00/0.00/0.00 0.00", ""},
      {"Courier with no taxable category holding a value: no tax",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {line("F01", "1000")});
         // F01 has no rate to lend to the charge, so the 100 goes into the net untaxed.
         in.footer.addamt = A("100");
         return in;
       },
       "tax=0.00 ro=0.00 net=1100.00 box=0.00 | F01 1000.00 0.00 0.00/0.00/0.00 0.00", ""},
      {"footer amounts: Freight added, Less and Discount taken off",
       [] {
         NoteInput in = note(DocumentKind::SCR, 4, {line("F01", "1000")});
         // 1,000 + 50 - 20.25 - 10 = 1,019.75, which rounds up by 0.25 to 1,020.00.
         in.footer.labour = A("50");
         in.footer.less = A("20.25");
         in.footer.discount = A("10");
         return in;
       },
       "tax=0.00 ro=0.25 net=1020.00 box=0.00 | F01 1000.00 0.00 0.00/0.00/0.00 0.00", ""},
      {"medical return with the tax in the MRP, VAT era",
       [] {
         NoteLine l = line("T12", "180", "-2");
         // The tax is taken out of the MRP and not put on the amount: 112 at 12 % holds 12.00 of
         // tax, and two pieces give 24.00. Charging 12 % on the 180 would give 21.60. Business
         // type and vaton are set along with the MRP to select this way.
         l.mrp = D("112");
         l.vaton = 2;
         NoteInput in = note(DocumentKind::SCR, 1, {l});
         in.gstApply = false;
         in.busstype = 3;
         return in;
       },
       "tax=24.00 ro=0.00 net=204.00 box=24.00 | T12 180.00 24.00 0.00/0.00/0.00 0.00", "24.00 0.00/0.00/0.00 0.00"},
      {"return with trade and scheme discounts",
       [] {
         NoteLine l = line("T05", "1000", "-4");
         // Both discounts come off before the tax: 1,000 - 50 - 20 = 930, and 5 % of that is
         // 46.50. The summary shows the reduced value, and the net of 976.50 rounds up to 977.00.
         l.tdiscamt = A("50");
         l.schamt = A("20");
         return note(DocumentKind::SCR, 1, {l});
       },
       "tax=46.50 ro=0.50 net=977.00 box=46.50 | T05 930.00 46.50 23.25/23.25/0.00 0.00", ""},
      {"PCR VAT-era return: CST 2 % on 1,000",
       [] {
         NoteLine l = line("T05", "1000", "-1");
         // The CST of 20.00 is added to the category's value, making it 1,020.00. The VAT stays
         // zero although T05 has 5 %, since this computation takes the rate from the line's plst,
         // which is not set here. The box shows VAT and CST together.
         l.pcst = D("2");
         NoteInput in = note(DocumentKind::PCR, 1, {l});
         in.gstApply = false;
         return in;
       },
       "tax=0.00 ro=0.00 net=1020.00 box=20.00 | T05 1020.00 0.00 0.00/0.00/0.00 0.00", "0.00 0.00/0.00/0.00 0.00 cst 20.00"},
      {"PCR VAT-era return: CST to the paisa, VAT on the base and the CST",
       [] {
         NoteLine l = line("T05", "333.33", "-1");
         // The CST must be rounded before the VAT is worked out: 2 % of 333.33 is 6.6666, so 6.67,
         // which makes a base of 340.00 and a VAT of exactly 17.00. The box is 17.00 + 6.67 =
         // 23.67.
         l.pcst = D("2");
         l.plst = D("5");
         NoteInput in = note(DocumentKind::PCR, 1, {l});
         in.gstApply = false;
         return in;
       },
       "tax=17.00 ro=0.00 net=357.00 box=23.67 | T05 340.00 17.00 0.00/0.00/0.00 0.00", "17.00 0.00/0.00/0.00 0.00 cst 6.67"},
      {"PCR GST return: every taxable category taxed, no cess",
       [] { return note(DocumentKind::PCR, 1, {line("T18", "1000", "-1")}); },
       "tax=180.00 ro=0.00 net=1180.00 box=180.00 | T18 1000.00 180.00 90.00/90.00/0.00 0.00",
       "180.00 90.00/90.00/0.00 0.00"},
      {"PCR GST return: a tax-paid category carries no tax",
       [] { return note(DocumentKind::PCR, 1, {line("P01", "100", "-1")}); },
       "tax=0.00 ro=0.00 net=100.00 box=0.00 | P01 100.00 0.00 0.00/0.00/0.00 0.00", ""},
      {"PCR GST adjustment: cess in the summary, not in the net",
       [] { return note(DocumentKind::PCR, 3, {line("T18", "1000")}); },
       "tax=180.00 ro=0.00 net=1180.00 box=180.00 | T18 1000.00 180.00 90.00/90.00/0.00 10.00",
       "180.00 90.00/90.00/0.00 10.00"},
      {"PCR footer: Exise and Add added, Less, Freight and Discount taken off",
       [] {
         NoteInput in = note(DocumentKind::PCR, 4, {line("", "1000")});
         // 1,000 + 10 + 5 - 1 - 2 - 3.40 = 1,008.60, rounded up by 0.40. Freight lowers a supplier
         // note, unlike the labour amount that raises the party note above.
         in.footer.exduty = A("10");
         in.footer.addamt = A("5");
         in.footer.less = A("1");
         in.footer.frtamt = A("2");
         in.footer.disc = A("3.40");
         return in;
       },
       "tax=0.00 ro=0.40 net=1009.00 box=0.00", ""},
      {"a category missing from the master: no tax, no row, its amount in the net",
       [] { return note(DocumentKind::SCR, 2, {line("T99", "100"), line("T05", "100")}); },
       "tax=5.00 ro=0.00 net=205.00 box=5.00 | T05 100.00 5.00 2.50/2.50/0.00 0.00",
       "0.00 0.00/0.00/0.00 0.00 ; 5.00 2.50/2.50/0.00 0.00"},
      {"a note without lines: the footer amounts rounded",
       [] {
         NoteInput in = note(DocumentKind::SCR, 2, {});
         // The note still counts as computed without any line; the charge finds no category to tax
         // it and only the rounding from 10.60 to 11.00 is left.
         in.footer.addamt = A("10.60");
         return in;
       },
       "tax=0.00 ro=0.40 net=11.00 box=0.00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NoteFigures x = computeNote(c.make());
    EXPECT_TRUE(x.computed());
    EXPECT_EQ(totals(x), c.totals);
    // Rows whose lines add nothing to the point leave that text empty, so a change in their line
    // figures shows up only through the totals.
    if (!c.lines.empty()) {
      EXPECT_EQ(lines(x), c.lines);
    }
  }
}

// The saved kind chooses the computation; a note not yet saved, or of no
// kind, computes nothing.
TEST(NoteTotals, TheSavedKindChoosesTheComputation) {
  // Besides valid kinds, the table holds 0 and 6, just outside the range of 1 to 5, and an invoice
  // book with a valid kind. All three must give None, with no summary and a zero net, even though
  // the note has a taxable line.
  const struct {
    DocumentKind book;
    int crdtype;
    NoteComputation want;
  } kinds[] = {
      {DocumentKind::SCR, 1, NoteComputation::PartyReturn},      {DocumentKind::SCR, 2, NoteComputation::PartyAdjustment},
      {DocumentKind::SCR, 5, NoteComputation::PartyAdjustment},  {DocumentKind::SCR, 0, NoteComputation::None},
      {DocumentKind::SCR, 6, NoteComputation::None},             {DocumentKind::PCR, 1, NoteComputation::SupplierReturn},
      {DocumentKind::PCR, 3, NoteComputation::SupplierAdjustment}, {DocumentKind::PCR, 0, NoteComputation::None},
      {DocumentKind::SLI, 1, NoteComputation::None},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(inv::kindCode(k.book)) + " kind " + std::to_string(k.crdtype));
    EXPECT_EQ(noteComputation(k.book, k.crdtype), k.want);
    NoteInput in = note(k.book, k.crdtype, {line("T05", "100")});
    const NoteFigures x = computeNote(in);
    EXPECT_EQ(x.computation, k.want);
    if (k.want == NoteComputation::None) {
      EXPECT_TRUE(x.summary.empty());
      EXPECT_TRUE(x.netamt.isZero());
    }
  }
  NoteInput unsaved = note(DocumentKind::SCR, 2, {line("T05", "100")});
  unsaved.exists = false;
  const NoteFigures x = computeNote(unsaved);
  EXPECT_FALSE(x.computed());
  EXPECT_TRUE(x.netamt.isZero());
  // No line results are returned either, so a caller cannot count on one result for each input
  // line before checking computed().
  EXPECT_TRUE(x.lines.empty());
}

TEST(NoteTotals, FooterAsStoredByBook) {
  // SCR: an empty L.R. date takes the note date, a filled one stays; a TDS
  // amount of 0 clears its account, a TDS amount keeps it.
  NoteInput scr = note(DocumentKind::SCR, 2, {line("T05", "100")});
  // The account is given without an amount, so the stored footer must drop it. The input is left
  // unchanged, which lets the second computation below find the account again.
  scr.footer.crcode = "T00001";
  NoteFigures x = computeNote(scr);
  EXPECT_EQ(x.footer.grdt, "20240610");
  EXPECT_EQ(x.footer.crcode, "");
  EXPECT_TRUE(x.footer.cramt2.isZero());
  scr.footer.grdt = "20240601";
  scr.footer.cramt2 = A("10");
  x = computeNote(scr);
  EXPECT_EQ(x.footer.grdt, "20240601");
  EXPECT_EQ(x.footer.crcode, "T00001");
  // The TDS amount is no part of the net.
  EXPECT_EQ(x.netamt, A("105.00"));
  // PCR: an empty L.R. date stays empty.
  const NoteFigures p = computeNote(note(DocumentKind::PCR, 2, {line("T05", "100")}));
  EXPECT_EQ(p.footer.grdt, "");
}

TEST(NoteTotals, ReturnPiecesCountWithoutSignAndTradeDiscountOnlyOnReturns) {
  // The pieces are entered as -3 and -2 and reported as 5, so the total drops the sign. Just the
  // first line has a trade discount, and its 10 is the whole total.
  NoteLine a = line("T05", "300", "-3");
  a.tdiscamt = A("10");
  const NoteFigures x = computeNote(note(DocumentKind::SCR, 1, {a, line("T05", "200", "-2")}));
  EXPECT_EQ(x.totqty, D("5"));
  EXPECT_EQ(x.tdiscamt, A("10"));
}

}  // namespace
}  // namespace orv::programs::notes
