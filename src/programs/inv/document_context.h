#pragma once
// The document context: what every screen and program of the inventory
// documents needs to know about the document kind it works on, decided once
// from the kind and the book and then handed from screen to screen.
//
// The system's family variables (`invflh`, `invflh2`, `invfll`, `invflld`,
// `InvFlhH`, `InvFlhT`, the paths `hd`, `hd2`, `iln`, `ilnd`) and the
// hand-over variables (`bk1`, `bksub`, `bkcode21`, `menuid1`, `locateUnq21`)
// are members of one value under their own names, not process-wide state:
// a child screen that routes another family gets its own context, so the
// screen that opened it keeps its own routing whatever the child does.
//
// Everything here is a pure function of its arguments except the overloads
// taking a Session, which read the book master and the company globals.
#include <optional>
#include <string>
#include <string_view>

#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::programs::inv {

// Told when a line is saved into a document that another seat deleted
// meanwhile (read again under the document's header lock): nothing is written.
inline constexpr const char* kDocumentDeleted = "The document was deleted by another user";

// The document kind `bksub`. The code of each kind is its name.
enum class DocumentKind {
  SLI,  // sales invoice
  SIP,  // sales challan (goods issued before billing)
  SJC,  // job card
  PUR,  // purchase bill
  STI,  // stock out
  SRI,  // rental issue to a service man
  PTR,  // stock in
  POB,  // opening stock
  SCR,  // credit or debit note to a party (sales family, fixed book SCR)
  PCR,  // credit or debit note from a supplier (purchase family, fixed book PCR)
  PRP,  // production receipt (purchase family, fixed book PRP; routed by routeProduction)
  // Memo books: goods that pass through the firm without being bought or
  // sold, each of a fixed book that is its kind; never posted, no tax
  // summary, HSN or consignee rows.
  WRR,  // service memo: received from a retailer
  WCI,  // service memo: issued to a service centre or supplier
  WCR,  // service memo: received back from the service centre or supplier
  WRI,  // service memo: issued back to the retailer
};

// A credit or debit note: SCR or PCR. Notes have a fixed book (the kind's
// code), the menu id `crdrdealer` (SCR) or `partycrdr` (PCR), and are
// totalled by the note totals (programs/notes), not by cmdcalc.
bool isNoteKind(DocumentKind kind);

// A memo kind (the memo books above, whatever their family): a fixed book
// that is the kind's code, `bk1` the book code, the family's own tables.
bool isMemoKind(DocumentKind kind);
// A memo of the service family (tsrvh, tsrvl, tsrvd).
bool isServiceKind(DocumentKind kind);

// "SLI", "SIP", ... for each kind.
std::string_view kindCode(DocumentKind kind);
// The kind of a code (surrounding blanks ignored, upper case expected);
// nullopt for any other text.
std::optional<DocumentKind> kindFromCode(std::string_view code);

// The five document table families of the company (the pre-delivery
// inspection family is never routed by the document screens).
enum class DocumentFamily { Sales, Challan, JobCard, Purchase, Service };

// A numbered sales book: "S" followed by two digits (S01 .. S99).
bool isNumberedSalesBook(std::string_view bookCode);
// A numbered purchase book: "P" followed by two digits.
bool isNumberedPurchaseBook(std::string_view bookCode);

// The book caption values of the book master's "Book Type" choice.
enum class BookType { MobileIt = 1, Fmcg = 2, Medical = 3, Vehicles = 4, SpareParts = 5 };

// The fields of a book-master row (`mbook`) the document screens and the
// totals read. A code with no row (the fixed codes of the stock kinds)
// reads as blank and zero with `found` false.
struct BookRow {
  bool found = false;
  std::string code;
  std::string name;
  std::string series{};
  int bktype = 0;
  int gstbook = 0;  // 1: GST book
  int gstrev = 0;   // 1: GST reverse-charge book
  int cmnl = 0;     // 1 computer generated, 2 manual to computer, 3 only amount
  int cscr = 0;     // default mode: 1 credit, 2 cash, 0 not set
  int itemlmt = 0;  // line limit, 0 none
  bool rof = false;     // round the net amount to the rupee
  bool retbus = false;  // "Ask Debit A/c"
};

// Reads the book row of `bookCode` (compared trimmed and exactly) from the
// company's book master; a missing row gives a BookRow with `found` false
// and `code` set. Throws engine errors when the book master cannot be read.
BookRow readBook(Session& session, std::string_view bookCode);

struct DocumentContext {
  DocumentKind kind = DocumentKind::SLI;
  DocumentFamily family = DocumentFamily::Sales;

  // Hand-over values: the book letter the selection lists ("S", "P", or
  // blank for the stock kinds), the kind code, the book code, the menu id
  // that started the chain (rights checks and logs use it), and the key of
  // the document a browser positions on ("..": none).
  std::string bk1;
  std::string bksub;
  std::string bkcode21;
  std::string menuid1;
  std::string locateUnq21 = "..";

  // The family's tables, by role, as table names (the name a table is
  // opened under is its table name): H header, H2 tax-category summary,
  // L lines, LD line details, HH HSN summary, HT consignee record. A role
  // the family does not have is blank: job cards have neither HH nor HT,
  // purchases no HT. Callers must skip every read or delete of a blank role.
  std::string invflh, invflh2, invfll, invflld, InvFlhH, InvFlhT;
  // Production receipts only: raw-material rows I and their output rows R.
  std::string invflli, invfllr;
  // Full file names of H, H2, L and LD in the open company; blank when the
  // context was routed without a company (the pure overload). The entry
  // screen and its line screens use these same paths (the system kept a
  // second set, `hdA` ... `ilndA`, for the entry screen).
  std::string hd, hd2, iln, ilnd;
  // The instalment tables, the same for every kind: header `twslhi`, rows
  // `twshil`, receipt allocations `twslhr`.
  std::string insFlhi = "twslhi", insFlh3 = "twshil", insFlhr = "twslhr";

  // The line layout (see bookTypeFor) and the reverse-charge flag.
  int bkType = 0;
  bool revbook = false;

  // The book row routed with (found false for the stock kinds' codes).
  BookRow book;

  bool hasHsnSummary() const { return !InvFlhH.empty(); }
  bool hasConsignee() const { return !InvFlhT.empty(); }
};

// The family of a kind and book code, first match wins: SLI, STI, SRI
// sales; SJC job card; SIP challan; a book code beginning with "P"
// purchase. Throws std::invalid_argument for a combination no screen
// passes (for instance PUR with a book code not beginning with "P").
DocumentFamily familyFor(DocumentKind kind, std::string_view bookCode);

// The book type at routing time. PUR, SLI, SIP, SJC: the book's `bktype`.
// The stock kinds: under business type 4 (automobile) STI, PTR and POB get
// 5 in division 0 (parts) and 4 in division 1; every other stock case gets
// the business type itself.
int bookTypeFor(DocumentKind kind, const BookRow& book, int busstype, int bussdiv);

// Routes a kind and book: family tables, bkType, revbook (PUR, SLI, SIP,
// SJC with the book's `gstrev` 1), the hand-over values (`bk1` "S" for
// the sales-book kinds, "P" for PUR, the book code for a note, blank
// otherwise) with `menuid1` as given and `locateUnq21` "..". Paths are left
// blank. A note always takes its fixed book (a blank book code is its own;
// any other code throws std::invalid_argument) and, when no menu id is
// given, its menu id. A memo kind likewise takes its fixed book, with `bk1`
// the book code. Throws as familyFor.
DocumentContext routeDocument(DocumentKind kind, std::string_view bookCode, const BookRow& book,
                              int busstype, int bussdiv, std::string_view menuid1 = "");

// The same in the open company: reads the book row, takes BUSSTYPE and
// BUSSDIV from the company globals and fills the paths from the company's
// table files.
DocumentContext routeDocument(Session& session, DocumentKind kind, std::string_view bookCode,
                              std::string_view menuid1 = "");

// The GST era of a document, the one test that the totals, the posting and
// every other rule about GST documents use: the setting GSTAPPLY is on,
// GSTDATE is not blank and the document date is on or after GSTDATE. Dates
// are stored texts yyyymmdd (blanks around them ignored); a blank document
// date is never in the GST era. The book's `gstbook` flag does not make a
// document a GST one: it chooses tax categories, templates and the VAT-era
// tax on the header's amounts, not the era.
bool isGstEra(const data::Settings& settings, std::string_view documentDate);
bool isGstEra(bool gstApply, std::string_view gstDate, std::string_view documentDate);

// What a main-menu item of the documents starts: the kind, the book letter,
// the fixed book code of the stock kinds (blank when the book is chosen on
// the book selection screen) and whether the chain goes through that
// screen. Nullopt for a menu id that starts no document chain.
struct DocumentMenuStart {
  DocumentKind kind;
  std::string bk1;
  std::string bkcode21;
  bool selectBook = false;
};
std::optional<DocumentMenuStart> documentMenuStart(std::string_view menuid);

// The production receipt context: book and kind PRP, the purchase
// family's tpurh, tpurl, tpurld, raw-material rows `tsopl` (invflli) and
// their output rows `tslsl` (invfllr), with the company's paths.
DocumentContext routeProduction(Session& session, std::string_view menuid1 = "recprod");

// Points the library's stock effects, which read the document tables
// through the session's `invfll`, `invflld`, `invflli` and `invfllr`, at
// the context's family for the scope, and puts the earlier aliases back
// when it ends.
class StockFamilyScope {
 public:
  StockFamilyScope(Session& session, const DocumentContext& context)
      : g_(session.globals()), lines_(g_.invfll), details_(g_.invflld), raw_(g_.invflli), outputs_(g_.invfllr) {
    g_.invfll = context.invfll;
    g_.invflld = context.invflld;
    g_.invflli = context.invflli;
    g_.invfllr = context.invfllr;
  }
  ~StockFamilyScope() {
    g_.invfll = lines_;
    g_.invflld = details_;
    g_.invflli = raw_;
    g_.invfllr = outputs_;
  }
  StockFamilyScope(const StockFamilyScope&) = delete;
  StockFamilyScope& operator=(const StockFamilyScope&) = delete;

 private:
  Globals& g_;
  std::string lines_, details_, raw_, outputs_;
};

}  // namespace orv::programs::inv
