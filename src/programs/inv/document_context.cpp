/*
 * Turns a document kind and a book code into the DocumentContext that other code routes by. Small
 * constant tables and a switch hold the fixed facts: kind codes, memo books and the table names of
 * each family. The Session overload of routeDocument reads the book row and the business type and
 * division, passes them to the pure overload, which settles book code, family, table names and
 * flags, and then adds the file paths. A kind and book that lead to no family end in an exception,
 * not in a half-filled context.
 */
#include "programs/inv/document_context.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "engine/table.h"
#include "engine/error.h"
#include "engine/text.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::inv {

namespace {

// PRP is not in this table, so kindCode and kindFromCode test for it before they search here. The
// array size must match the rows: a larger size would add entries that pair SLI, the enum's zero
// value, with a blank code, and blank text would then read as SLI.
constexpr std::array<std::pair<DocumentKind, std::string_view>, 14> kKinds = {{
    {DocumentKind::SLI, "SLI"},
    {DocumentKind::SIP, "SIP"},
    {DocumentKind::SJC, "SJC"},
    {DocumentKind::PUR, "PUR"},
    {DocumentKind::STI, "STI"},
    {DocumentKind::SRI, "SRI"},
    {DocumentKind::PTR, "PTR"},
    {DocumentKind::POB, "POB"},
    {DocumentKind::SCR, "SCR"},
    {DocumentKind::PCR, "PCR"},
    {DocumentKind::WRR, "WRR"},
    {DocumentKind::WCI, "WCI"},
    {DocumentKind::WCR, "WCR"},
    {DocumentKind::WRI, "WRI"},
}};

// The memo books, each kind with the family whose tables it keeps; a
// family's tables are in tablesOf.
struct MemoBook {
  DocumentKind kind;
  DocumentFamily family;
};
// A row here is enough to give a kind its fixed book code, its `bk1` and its family, since
// familyFor looks here before its own switch.
constexpr MemoBook kMemoBooks[] = {
    {DocumentKind::WRR, DocumentFamily::Service},
    {DocumentKind::WCI, DocumentFamily::Service},
    {DocumentKind::WCR, DocumentFamily::Service},
    {DocumentKind::WRI, DocumentFamily::Service},
};

// The pointer refers to the constant table, so it stays valid for the whole run; null means the
// kind is not a memo.
const MemoBook* memoBook(DocumentKind kind) {
  for (const MemoBook& m : kMemoBooks)
    if (m.kind == kind) return &m;
  return nullptr;
}

// The letter must match in case and the length must be exactly three: "S07" passes for 'S', while
// "S7", "S007" and "s07" do not. The cast is needed because isdigit is undefined for a negative
// char.
bool numberedBook(std::string_view code, char letter) {
  const std::string_view c = engine::trim(code);
  return c.size() == 3 && c[0] == letter && std::isdigit(static_cast<unsigned char>(c[1])) &&
         std::isdigit(static_cast<unsigned char>(c[2]));
}

// The member order matters, because tablesOf fills the struct by position. An empty name marks a
// role the family lacks.
struct FamilyTables {
  const char* h;
  const char* h2;
  const char* l;
  const char* ld;
  const char* hh;
  const char* ht;
};

FamilyTables tablesOf(DocumentFamily family) {
  switch (family) {
    case DocumentFamily::Sales: return {"twslh", "twslh2", "twsll", "twsld", "twslhh", "twslht"};
    case DocumentFamily::Challan: return {"topenh", "topnh2", "topenl", "topnld", "topnhh", "topnht"};
    case DocumentFamily::JobCard: return {"tjobh", "tjobh2", "tjobl", "tjobld", "", ""};
    case DocumentFamily::Purchase: return {"tpurh", "tpurh2", "tpurl", "tpurld", "tpurhh", ""};
    case DocumentFamily::Service: return {"tsrvh", "", "tsrvl", "tsrvd", "", ""};
  }
  // Reached only by a value outside the enum. With no default case above, a compiler that warns
  // about switches can point out a newly added family.
  throw std::logic_error("unknown document family");
}

// These kinds take their line layout and reverse-charge flag from the book row; for the others
// bookTypeFor works from the business type and division.
bool bookKind(DocumentKind kind) {
  return kind == DocumentKind::PUR || kind == DocumentKind::SLI || kind == DocumentKind::SIP ||
         kind == DocumentKind::SJC;
}

}  // namespace

bool isNoteKind(DocumentKind kind) { return kind == DocumentKind::SCR || kind == DocumentKind::PCR; }

bool isMemoKind(DocumentKind kind) { return memoBook(kind) != nullptr; }

// Gives the same answer as isMemoKind while every memo book belongs to the service family; the
// family test starts to matter once one of another family is added.
bool isServiceKind(DocumentKind kind) {
  const MemoBook* m = memoBook(kind);
  return m != nullptr && m->family == DocumentFamily::Service;
}

std::string_view kindCode(DocumentKind kind) {
  if (kind == DocumentKind::PRP) return "PRP";
  for (const auto& [k, code] : kKinds)
    if (k == kind) return code;
  throw std::logic_error("unknown document kind");
}

std::optional<DocumentKind> kindFromCode(std::string_view code) {
  const std::string_view c = engine::trim(code);
  if (c == "PRP") return DocumentKind::PRP;
  for (const auto& [k, name] : kKinds)
    if (name == c) return k;
  return std::nullopt;
}

bool isNumberedSalesBook(std::string_view bookCode) { return numberedBook(bookCode, 'S'); }
bool isNumberedPurchaseBook(std::string_view bookCode) { return numberedBook(bookCode, 'P'); }

BookRow readBook(Session& session, std::string_view bookCode) {
  BookRow book;
  book.code = std::string(engine::trim(bookCode));
  engine::Table* books = session.workspace().byAlias("bk");
  // Tested before the blank code, so a closed book master throws even when there is no code to
  // look up.
  if (books == nullptr) throw engine::UsageError("table bk (mbook) is not open");
  if (book.code.empty()) return book;
  masters::withRow(*books, [&](const engine::Record& r) { return r.trimmed("code") == book.code; },
                   [&](const engine::Record& r) {
                     book.found = true;
                     book.name = r.trimmed("name");
                     book.series = r.trimmed("series");
                     book.bktype = static_cast<int>(r.number("bktype"));
                     book.gstbook = static_cast<int>(r.number("gstbook"));
                     book.gstrev = static_cast<int>(r.number("gstrev"));
                     book.cmnl = static_cast<int>(r.number("cmnl"));
                     book.cscr = static_cast<int>(r.number("cscr"));
                     book.itemlmt = static_cast<int>(r.number("itemlmt"));
                     book.rof = r.logical("rof");
                     book.retbus = r.logical("retbus");
                   });
  return book;
}

DocumentFamily familyFor(DocumentKind kind, std::string_view bookCode) {
  if (const MemoBook* m = memoBook(kind)) return m->family;
  switch (kind) {
    case DocumentKind::SLI:
    case DocumentKind::STI:
    case DocumentKind::SRI:
    case DocumentKind::SCR: return DocumentFamily::Sales;
    case DocumentKind::PCR: return DocumentFamily::Purchase;
    case DocumentKind::SJC: return DocumentFamily::JobCard;
    case DocumentKind::SIP: return DocumentFamily::Challan;
    default: break;
  }
  const std::string_view code = engine::trim(bookCode);
  // PTR, POB and PRP arrive here with their own codes and become purchases by the first letter,
  // just as PUR does with "P01". PUR with "S01" or a blank code falls through to the throw.
  if (!code.empty() && code[0] == 'P') return DocumentFamily::Purchase;
  throw std::invalid_argument("no document family for kind " + std::string(kindCode(kind)) +
                              " and book \"" + std::string(code) + "\"");
}

// With business type 4, STI gets 5 in division 0 and 4 in division 1, while SRI gets 4 in either.
int bookTypeFor(DocumentKind kind, const BookRow& book, int busstype, int bussdiv) {
  if (bookKind(kind)) return book.bktype;
  if (busstype == 4) {
    const bool partsLike = kind == DocumentKind::STI || kind == DocumentKind::PTR || kind == DocumentKind::POB;
    if (partsLike && bussdiv == 0) return 5;
    if (partsLike && bussdiv == 1) return 4;
  }
  return busstype;
}

DocumentContext routeDocument(DocumentKind kind, std::string_view bookCode, const BookRow& book,
                              int busstype, int bussdiv, std::string_view menuid1) {
  if (isNoteKind(kind)) {
    const std::string_view fixed = kindCode(kind);
    const std::string_view given = engine::trim(bookCode);
    if (!given.empty() && given != fixed)
      throw std::invalid_argument("a note of kind " + std::string(fixed) + " has no book \"" + std::string(given) + "\"");
    // The view now points at a string literal, so it stays valid after this block. SCR with a
    // blank code becomes "SCR"; SCR with "S01" has already thrown.
    bookCode = fixed;
    if (engine::trim(menuid1).empty()) menuid1 = kind == DocumentKind::SCR ? "crdrdealer" : "partycrdr";
  }
  if (isMemoKind(kind)) {
    const std::string_view fixed = kindCode(kind);
    const std::string_view given = engine::trim(bookCode);
    if (!given.empty() && given != fixed)
      throw std::invalid_argument("a memo of kind " + std::string(fixed) + " has no book \"" + std::string(given) + "\"");
    bookCode = fixed;
  }
  DocumentContext c;
  c.kind = kind;
  c.family = familyFor(kind, bookCode);
  const FamilyTables t = tablesOf(c.family);
  c.invflh = t.h;
  c.invflh2 = t.h2;
  c.invfll = t.l;
  c.invflld = t.ld;
  c.InvFlhH = t.hh;
  c.InvFlhT = t.ht;
  c.bksub = std::string(kindCode(kind));
  c.bkcode21 = std::string(engine::trim(bookCode));
  c.menuid1 = std::string(menuid1);
  if (kind == DocumentKind::PUR) c.bk1 = "P";
  else if (kind == DocumentKind::SLI || kind == DocumentKind::SIP || kind == DocumentKind::SJC) c.bk1 = "S";
  else if (isNoteKind(kind) || isMemoKind(kind)) c.bk1 = c.bkcode21;
  c.bkType = bookTypeFor(kind, book, busstype, bussdiv);
  c.revbook = bookKind(kind) && book.gstrev == 1;
  c.book = book;
  // A caller may pass an empty BookRow; its code is then filled in, but a code already present is
  // kept.
  if (c.book.code.empty()) c.book.code = c.bkcode21;
  return c;
}

DocumentContext routeDocument(Session& session, DocumentKind kind, std::string_view bookCode,
                              std::string_view menuid1) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  // The book is read by the code as passed, before routing fixes it, so a note given a blank code
  // carries a row with `found` false.
  DocumentContext c = routeDocument(kind, bookCode, readBook(session, bookCode), static_cast<int>(g.BUSSTYPE),
                                    static_cast<int>(g.BUSSDIV), menuid1);
  // A name missing from the company's table map gives a blank path, not an error.
  auto path = [&](const std::string& stem) {
    auto it = g.tables.find(stem);
    return it == g.tables.end() ? std::string() : it->second;
  };
  c.hd = path(c.invflh);
  c.hd2 = path(c.invflh2);
  c.iln = path(c.invfll);
  c.ilnd = path(c.invflld);
  return c;
}

DocumentContext routeProduction(Session& session, std::string_view menuid1) {
  // The code "PRP" selects the purchase family by its first letter, and `bk1` stays blank. The
  // raw-material names are added afterwards because routeDocument does not set them.
  DocumentContext c = routeDocument(session, DocumentKind::PRP, "PRP", menuid1);
  c.invflli = "tsopl";
  c.invfllr = "tslsl";
  return c;
}

// The start date itself counts: from "20240401", a document of "20240401" is in the era and one of
// "20240331" is not. Without the blank test on the start date, a blank setting would sort before
// every date and let them all in.
bool isGstEra(bool gstApply, std::string_view gstDate, std::string_view documentDate) {
  const std::string_view from = engine::trim(gstDate);
  const std::string_view date = engine::trim(documentDate);
  // Stored dates yyyymmdd compare as text in date order.
  return gstApply && !from.empty() && !date.empty() && date >= from;
}

bool isGstEra(const data::Settings& settings, std::string_view documentDate) {
  return isGstEra(settings.GSTAPPLY, settings.GSTDATE, documentDate);
}

std::optional<DocumentMenuStart> documentMenuStart(std::string_view menuid) {
  const std::string_view id = engine::trim(menuid);
  if (id == "salinv") return DocumentMenuStart{DocumentKind::SLI, "S", "", true};
  if (id == "challan") return DocumentMenuStart{DocumentKind::SIP, "S", "", true};
  if (id == "jobcard") return DocumentMenuStart{DocumentKind::SJC, "S", "", true};
  if (id == "incombill") return DocumentMenuStart{DocumentKind::PUR, "P", "", true};
  // Gives the same start as "challan", so a caller that must tell the two apart needs the menu id
  // itself.
  if (id == "chtoinv") return DocumentMenuStart{DocumentKind::SIP, "S", "", true};
  if (id == "stkin") return DocumentMenuStart{DocumentKind::PTR, "", "PTR", false};
  if (id == "stkout") return DocumentMenuStart{DocumentKind::STI, "", "STI", false};
  if (id == "rentissue") return DocumentMenuStart{DocumentKind::SRI, "", "SRI", false};
  if (id == "opstk") return DocumentMenuStart{DocumentKind::POB, "", "POB", false};
  return std::nullopt;
}

}  // namespace orv::programs::inv
