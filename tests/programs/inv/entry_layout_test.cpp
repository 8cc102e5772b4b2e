// The layout of the entry screen as a table: each kind's column, and the
// book flags and business type that choose the line list, the boxes and
// the line-entry screen.
#include "programs/inv/entry_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::programs::inv {
namespace {


// Checks the entry screen's layout with two tables of cases. A case goes through routeDocument,
// which makes a document context from kind, book code and book row, and then through entryLayout,
// whose result is compared with the case. The first table holds what follows from the kind of
// document, the second what follows from the book's flags and the business type. The last test
// checks which cash account of the company globals a kind takes. Book rows and globals are built
// in memory, so no company is opened and cases do not affect one another.
struct LayoutCase {
  DocumentKind kind;
  const char* book;
  const char* bookLabel;
  const char* heading;
  const char* numberLabel;
  // bn goes with SLI, STI and SRI, the same three kinds that show a challan number; SIP and SJC
  // are numbered by psno, and the three purchase-side kinds by slno.
  NumberField number;
  bool challanNo, supplierBill, billAmount, agent;
  FooterKind footer;
  // True in the SLI row alone; the other four kinds with the sales footer have no cash box.
  bool cashBox;
  LineList lines;
};

TEST(EntryLayout, EachKindHasItsColumn) {
  data::CompanyGlobals g;
  BookRow sales{true, "S45", "SALES 45"};
  BookRow purchase{true, "P52", "PURCHASE 52"};
  BookRow none;
  const LayoutCase cases[] = {
      {DocumentKind::SLI, "S45", "SALES 45", "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false, true,
       FooterKind::Sales, true, LineList::Items},
      {DocumentKind::SIP, "S45", "SALES 45", "SALES INVOICE", "Challan", NumberField::psno, false, false, false, true,
       FooterKind::Sales, false, LineList::Items},
      {DocumentKind::SJC, "S45", "SALES 45", "SALES INVOICE", "JOB CARD", NumberField::psno, false, false, false,
       true, FooterKind::Sales, false, LineList::Items},
      {DocumentKind::STI, "STI", "STOCK OUT", "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false,
       true, FooterKind::Sales, false, LineList::Items},
      {DocumentKind::SRI, "SRI", "RENTAL ISSUE", "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false,
       true, FooterKind::Sales, false, LineList::Items},
      {DocumentKind::PUR, "P52", "PURCHASE 52", "INCOMEING BILL", "Serial No.", NumberField::slno, false, true, true,
       false, FooterKind::Purchase, false, LineList::Items},
      {DocumentKind::POB, "POB", "Opening Stock", "OPENING STOCK", "Serial No.", NumberField::slno, false, false,
       true, false, FooterKind::None, false, LineList::Items},
      {DocumentKind::PTR, "PTR", "Stock In", "STOCK IN (EXCESS COMPUTER STOCK)", "Serial No.", NumberField::slno,
       false, false, false, false, FooterKind::None, false, LineList::Items},
  };
  for (const LayoutCase& k : cases) {
    const std::string code(kindCode(k.kind));
    SCOPED_TRACE(code);
    // The second character has to be tested too, because STI and SRI also begin with S, and POB
    // and PTR with P. Those four get the empty row, so their expected labels, such as STOCK OUT
    // for STI, cannot come from a book's name.
    const BookRow& b = k.book[0] == 'S' && k.book[1] == '4' ? sales : k.book[0] == 'P' && k.book[1] == '5' ? purchase : none;
    // The business type is held at 1 here, so that differences between the rows come from the kind
    // and its book.
    const EntryLayout l = entryLayout(routeDocument(k.kind, k.book, b, 1, 0), g);
    EXPECT_EQ(l.bookLabel, k.bookLabel);
    EXPECT_EQ(entryHeading(l, true), std::string("(ADDITION) ") + k.heading);
    EXPECT_EQ(entryHeading(l, false), std::string("(MODIFICATION) ") + k.heading);
    EXPECT_EQ(l.numberLabel, k.numberLabel);
    EXPECT_EQ(l.numberField, k.number);
    EXPECT_EQ(l.challanNumber, k.challanNo);
    EXPECT_EQ(l.supplierBill, k.supplierBill);
    EXPECT_EQ(l.billAmount, k.billAmount);
    EXPECT_EQ(l.agent, k.agent);
    EXPECT_EQ(l.footer, k.footer);
    EXPECT_EQ(l.cashBox, k.cashBox);
    EXPECT_EQ(l.lines, k.lines);
  }
}

struct BookCase {
  const char* what;
  DocumentKind kind;
  const char* code;
  // Copied into the book row. In the first two cases cmnl 3 gives the amount list both times, and
  // gstbook 1 changes only the line screen, from invshowamtadd to invshowprdaddwt.
  int bktype, cmnl, gstbook, gstrev;
  bool retbus;
  // Decides between screens when the book is the same: with bktype 5, business type 5 gives
  // invshowprdaddparts and 4 gives invshowprdaddautoparts.
  int busstype;
  LineList lines;
  LineScreen screen;
  bool drAccount, vehicle, job, entryTax, dlNo;
};

TEST(EntryLayout, BookFlagsAndBusinessTypeChooseListsBoxesAndLineScreen) {
  const BookCase cases[] = {
      {"only amount, not GST", DocumentKind::SLI, "S01", 2, 3, 0, 0, false, 1, LineList::AmountWise,
       LineScreen::invshowamtadd, false, false, false, false, false},
      {"only amount GST book: product screen, amount list", DocumentKind::SLI, "S01", 2, 3, 1, 0, false, 1,
       LineList::AmountWise, LineScreen::invshowprdaddwt, false, false, false, false, false},
      {"reverse charge purchase", DocumentKind::PUR, "P03", 1, 3, 1, 1, true, 1, LineList::AmountWise,
       LineScreen::invshowprdrevadd, true, false, false, false, false},
      {"ask debit GST purchase", DocumentKind::PUR, "P02", 1, 0, 1, 0, true, 2, LineList::AmountWise,
       LineScreen::invshowprdrevadd, true, false, false, true, false},
      {"stock out lists items", DocumentKind::STI, "STI", 0, 0, 0, 0, false, 1, LineList::Items,
       LineScreen::invshowprdadd, false, false, false, false, false},
      {"vehicles", DocumentKind::SIP, "S09", 4, 0, 0, 0, false, 4, LineList::Items, LineScreen::invshowprdaddauto,
       false, true, false, false, false},
      {"service parts", DocumentKind::SLI, "S07", 5, 0, 0, 0, false, 5, LineList::Items,
       LineScreen::invshowprdaddparts, false, false, true, false, false},
      {"automobile parts", DocumentKind::SLI, "S07", 5, 0, 0, 0, false, 4, LineList::Items,
       LineScreen::invshowprdaddautoparts, false, false, true, false, false},
      {"medical", DocumentKind::PUR, "P07", 3, 0, 0, 0, false, 3, LineList::Items, LineScreen::invshowprdaddmd,
       false, false, false, false, true},
  };
  for (const BookCase& k : cases) {
    SCOPED_TRACE(k.what);
    BookRow b;
    // STI begins with S as well, so here it gets a found row with its flags at zero, unlike in the
    // first test, where it gets the empty row.
    if (k.code[0] == 'S' || k.code[0] == 'P') {
      b.found = true;
      b.code = k.code;
      b.bktype = k.bktype;
      b.cmnl = k.cmnl;
      b.gstbook = k.gstbook;
      b.gstrev = k.gstrev;
      b.retbus = k.retbus;
    }
    data::CompanyGlobals g;
    // The globals and the routing call must carry the same business type, so both take it from the
    // case.
    g.BUSSTYPE = k.busstype;
    const EntryLayout l = entryLayout(routeDocument(k.kind, k.code, b, k.busstype, 0), g);
    EXPECT_EQ(l.lines, k.lines);
    // The added name makes a failure readable, since the test library has no text of its own for
    // the screen's enum value.
    EXPECT_EQ(l.lineScreen, k.screen) << lineScreenName(l.lineScreen);
    EXPECT_EQ(l.drAccount, k.drAccount);
    EXPECT_EQ(l.vehicleFinance, k.vehicle);
    EXPECT_EQ(l.jobBox, k.job);
    EXPECT_EQ(l.entryTax, k.entryTax);
    EXPECT_EQ(l.dlNo, k.dlNo);
  }
}

// The two accounts hold different codes, so a kind that takes the wrong side fails. The two loops
// together cover the eight kinds of the first table.
TEST(EntryLayout, CashModeTakesTheCashAccountOfTheSide) {
  data::CompanyGlobals g;
  g.cshsls = "CS0001";
  g.cshpur = "CP0001";
  for (DocumentKind k : {DocumentKind::SLI, DocumentKind::SIP, DocumentKind::SJC, DocumentKind::STI, DocumentKind::SRI})
    EXPECT_EQ(cashAccountFor(k, g), "CS0001") << kindCode(k);
  for (DocumentKind k : {DocumentKind::PUR, DocumentKind::POB, DocumentKind::PTR})
    EXPECT_EQ(cashAccountFor(k, g), "CP0001") << kindCode(k);
}

}  // namespace
}  // namespace orv::programs::inv
