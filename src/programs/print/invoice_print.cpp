/*
 * Takes one sales-side document from its key to a printed or shown copy. Printing first picks the
 * template path, which also settles whether the header row exists, then checks the file on disk,
 * and last hands a context to the print run, whose callback fills the cells. Tables are reached by
 * alias in the session's workspace, and one that is not open counts as having no rows. Nothing is
 * kept here between documents.
 */
#include "programs/print/invoice_print.h"

#include <filesystem>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/rows.h"

namespace orv::programs::print {
namespace {

struct BookFacts {
  BookType type = BookType::None;
  std::string series, filename;
  bool gst = false;
};

// The fields come from the row that rows::find has just made current, so the search must come
// first. An unknown code gives the defaults above: no type, empty texts and no GST.
BookFacts bookFacts(Session& session, const std::string& code) {
  BookFacts f;
  engine::Table* books = session.workspace().byAlias("bk");
  if (!books || !rows::find(*books, {{"code", code}})) return f;
  f.type = static_cast<BookType>(static_cast<int>(books->number("bktype")));
  f.series = books->trimmed("series");
  f.filename = books->text("filename");
  f.gst = books->number("gstbook") == 1;
  return f;
}

std::size_t lineCount(Session& session, const InvoicePrintRequest& r) {
  engine::Table* lines = session.workspace().byAlias(r.family.lines);
  return lines ? rows::findAll(*lines, {{"unq", r.unq}}).size() : 0;
}

// An empty key is turned down before the search, so a header row with a blank key cannot pass for
// the document.
bool headerExists(Session& session, const InvoicePrintRequest& r) {
  engine::Table* headers = session.workspace().byAlias(r.family.header);
  return headers && !r.unq.empty() && rows::find(*headers, {{"unq", r.unq}});
}

}  // namespace

std::string templateFor(Session& session, const InvoicePrintRequest& r) {
  if (!headerExists(session, r)) return {};
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const BookFacts book = bookFacts(session, r.bookCode);
  TemplateRequest t;
  t.kind = r.kind;
  t.compcode = g.compcode;
  t.formatsFolder = (std::filesystem::path(session.globals().installFolder) / "formats").string();
  t.branchcode = session.globals().branchcode;
  t.layoutVariant = r.layoutVariant;
  t.challanOption = r.option == 2 && g.instsrno1 == "KQ1113" && r.kind == "SLI";
  t.gstBook = book.gst;
  t.bookType = book.type;
  t.multiLine = isMultiLine(r.bookCode, book.type, lineCount(session, r));
  t.bookFile = book.filename;
  return invoiceTemplate(t);
}

PrintResult printInvoice(Session& session, const InvoicePrintRequest& r, PrintMode mode) {
  // Filling and saving the copy takes a second or more: the user sees that
  // the system works (LibreOffice and lp then show their own wait window).
  BusyScope busy(session.ui(), mode == PrintMode::Print ? kPrintingText : kPreparingText);
  const std::string path = templateFor(session, r);
  if (path.empty()) return {};  // the document is gone: nothing to print, nothing to say
  // With an error code, a path that cannot be examined gives false instead of an exception, so it
  // is reported as not found too.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    session.ui().message("Print file " + path + " Not Found !!", "ORV::Error", MsgIcon::Stop);
    return {};
  }
  const BookFacts book = bookFacts(session, r.bookCode);
  InvoiceFillContext c;
  c.family = r.family;
  c.unq = r.unq;
  c.kind = r.kind;
  c.bookType = book.type;
  c.series = book.series;
  c.copyLabel = r.copyLabel;
  c.layoutVariant = r.layoutVariant;
  c.instsrno1 = data::companyGlobals(session).instsrno1;
  // A GST book's document is never multi-line; only KQ1110 in layout
  // variant 3 prints multi-line vehicle documents product by product.
  const bool multi = !book.gst && c.instsrno1 == "KQ1110" && r.layoutVariant == 3 &&
                     isMultiLine(r.bookCode, book.type, lineCount(session, r));
  // The callback holds `session`, `c` and `multi` by reference, so it may run only while this
  // function is still active.
  return printRun(session, path, mode, [&](report::xlobj& x) {
    if (multi) CmdMultiLnPrint(session, x, c);
    else BILLPRINT(session, x, c);
  });
}

}  // namespace orv::programs::print
