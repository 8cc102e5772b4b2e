/*
 * Turns a document context and the company settings into the texts and flags of the entry screen.
 * entryLayout picks the kind's row from a constant table, then adds what depends on the book and
 * the business type, with the small kind tests deciding which book flags count. The line list and
 * the line screen come from two separate functions that both read cmnl and retbus, so a change to
 * one rule should be weighed against the other. Nothing is stored between calls.
 */
#include "programs/inv/entry_layout.h"

namespace orv::programs::inv {

namespace {

bool isBookKind(DocumentKind k) {
  return k == DocumentKind::SLI || k == DocumentKind::SIP || k == DocumentKind::SJC || k == DocumentKind::PUR;
}
bool isSalesBookKind(DocumentKind k) {
  return k == DocumentKind::SLI || k == DocumentKind::SIP || k == DocumentKind::SJC;
}
bool isStockKind(DocumentKind k) {
  return k == DocumentKind::STI || k == DocumentKind::SRI || k == DocumentKind::POB || k == DocumentKind::PTR;
}

// The column of the kind: the fixed texts and boxes that do not depend on
// the book.
struct KindColumn {
  DocumentKind kind;
  const char* bookLabel;  // nullptr: the book's name
  const char* heading;
  const char* numberLabel;
  NumberField number;
  bool challanNumber, supplierBill, billAmount, agent;
  FooterKind footer;
  bool cashBox;
};

// The rows are filled by position, so their values must follow the field order of KindColumn. The
// first row also serves as the fallback in entryLayout.
constexpr KindColumn kColumns[] = {
    {DocumentKind::SLI, nullptr, "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false, true,
     FooterKind::Sales, true},
    {DocumentKind::SIP, nullptr, "SALES INVOICE", "Challan", NumberField::psno, false, false, false, true,
     FooterKind::Sales, false},
    {DocumentKind::SJC, nullptr, "SALES INVOICE", "JOB CARD", NumberField::psno, false, false, false, true,
     FooterKind::Sales, false},
    {DocumentKind::STI, "STOCK OUT", "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false, true,
     FooterKind::Sales, false},
    {DocumentKind::SRI, "RENTAL ISSUE", "SALES INVOICE", "Invoice No.", NumberField::bn, true, false, false, true,
     FooterKind::Sales, false},
    {DocumentKind::PUR, nullptr, "INCOMEING BILL", "Serial No.", NumberField::slno, false, true, true, false,
     FooterKind::Purchase, false},
    {DocumentKind::POB, "Opening Stock", "OPENING STOCK", "Serial No.", NumberField::slno, false, false, true,
     false, FooterKind::None, false},
    {DocumentKind::PTR, "Stock In", "STOCK IN (EXCESS COMPUTER STOCK)", "Serial No.", NumberField::slno, false,
     false, false, false, FooterKind::None, false},
};

}  // namespace

const char* lineScreenName(LineScreen s) {
  switch (s) {
    case LineScreen::invshowamtadd: return "invshowamtadd";
    case LineScreen::invshowprdrevadd: return "invshowprdrevadd";
    case LineScreen::invshowprdaddparts: return "invshowprdaddparts";
    case LineScreen::invshowprdaddautoparts: return "invshowprdaddautoparts";
    case LineScreen::invshowprdaddauto: return "invshowprdaddauto";
    case LineScreen::invshowprdaddmd: return "invshowprdaddmd";
    case LineScreen::invshowprdaddwt: return "invshowprdaddwt";
    case LineScreen::invshowprdadd: return "invshowprdadd";
  }
  // Reached only by a value outside the enumeration, which then gets the name of the general
  // screen.
  return "invshowprdadd";
}

bool isSalesSide(DocumentKind kind) {
  return kind != DocumentKind::PUR && kind != DocumentKind::POB && kind != DocumentKind::PTR;
}

bool amountWiseLines(DocumentKind kind, const BookRow& book) {
  // This test must come before the book's flags: a PTR document in a book with cmnl 3 still lists
  // items.
  if (isStockKind(kind)) return false;
  return book.cmnl == 3 || book.retbus;
}

LineScreen lineScreenFor(const DocumentContext& c, int busstype) {
  const BookRow& b = c.book;
  // The order of the tests decides. A book with cmnl 3 and gstbook 1, without revbook or retbus,
  // passes neither this test nor the next and gets its screen from bkType.
  if (b.cmnl == 3 && !c.revbook && b.gstbook == 0) return LineScreen::invshowamtadd;
  if ((b.cmnl == 3 && c.revbook) || (b.retbus && b.gstbook == 1)) return LineScreen::invshowprdrevadd;
  // Book type 5 needs the business type as well; with one other than 5 or 4 it matches none of the
  // later tests and ends at the general screen.
  if (c.bkType == 5 && busstype == 5) return LineScreen::invshowprdaddparts;
  if (c.bkType == 5 && busstype == 4) return LineScreen::invshowprdaddautoparts;
  if (c.bkType == 4) return LineScreen::invshowprdaddauto;
  if (c.bkType == 3) return LineScreen::invshowprdaddmd;
  if (c.bkType == 2) return LineScreen::invshowprdaddwt;
  return LineScreen::invshowprdadd;
}

EntryLayout entryLayout(const DocumentContext& c, const data::CompanyGlobals& g) {
  // A kind without a row in the table, such as SCR or PCR, keeps the SLI column.
  const KindColumn* col = &kColumns[0];
  for (const KindColumn& k : kColumns)
    if (k.kind == c.kind) col = &k;
  const int busstype = static_cast<int>(g.BUSSTYPE);
  EntryLayout l;
  l.bookLabel = col->bookLabel ? col->bookLabel : c.book.name;
  l.heading = col->heading;
  l.numberLabel = col->numberLabel;
  l.numberField = col->number;
  l.challanNumber = col->challanNumber;
  l.supplierBill = col->supplierBill;
  l.billAmount = col->billAmount;
  l.agent = col->agent;
  // AGTOFF_INV off disables the list (the setting's own meaning); the
  // header then keeps the party's default agent.
  l.agentEnabled = col->agent && g.AGTOFF_INV;
  l.footer = col->footer;
  l.cashBox = col->cashBox;
  l.lines = amountWiseLines(c.kind, c.book) ? LineList::AmountWise : LineList::Items;
  // The flag is set for the four book kinds, but the account list itself only for purchases: with
  // retbus on, SLI gets askDbAc alone while PUR gets drAccount too.
  l.askDbAc = isBookKind(c.kind) && c.book.retbus;
  l.drAccount = l.askDbAc && c.kind == DocumentKind::PUR;
  l.dlNo = isBookKind(c.kind) && c.book.bktype == 3;
  // Other kinds keep the defaults of EntryLayout here: no boxes and an item limit of 0.
  if (isSalesBookKind(c.kind)) {
    // These boxes go by the book's own bktype, whereas lineScreenFor reads bkType of the context.
    l.vehicleFinance = c.book.bktype == 1 || c.book.bktype == 4;
    l.purchaseOrder = l.vehicleFinance && c.kind == DocumentKind::SIP;
    l.jobBox = c.book.bktype == 5;
    l.itemLimit = c.book.itemlmt;
  }
  // This depends on the company's business type and not on the book, unlike the boxes above.
  l.entryTax = c.kind == DocumentKind::PUR && busstype == 2;
  l.dueDateEnabled = c.kind == DocumentKind::SIP || c.kind == DocumentKind::SJC;
  l.lineScreen = lineScreenFor(c, busstype);
  return l;
}

std::string entryHeading(const EntryLayout& l, bool openedToAdd) {
  return std::string(openedToAdd ? "(ADDITION)" : "(MODIFICATION)") + " " + l.heading;
}

std::string cashAccountFor(DocumentKind kind, const data::CompanyGlobals& g) {
  return isSalesSide(kind) ? g.cshsls : g.cshpur;
}

}  // namespace orv::programs::inv
