/*
 * Takes a note from its key to a filled workbook. The header row gives the kind and the date,
 * these choose a template name, the name is matched to a file on disk, and printRun works on that
 * file with BILLPRINT as the filler. Print Selected sends each ticked key through printNote, so
 * both ways of printing choose templates alike. The functions keep nothing between calls: the ui,
 * the company settings and the lookups are reached through the session.
 */
#include "programs/print/note_print.h"

#include <cctype>
#include <filesystem>

#include "data/company_globals.h"
#include "engine/text.h"
#include "programs/inv/document_context.h"
#include "programs/print/fill_rows.h"
#include "programs/print/note_fill.h"

namespace orv::programs::print {
namespace {

namespace fs = std::filesystem;

// Folds byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string lower(std::string t) {
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

}  // namespace

// Kind 3 changes sides with the era: DRNOTE before GST, CRNOTE2G after. A kind outside 1 to 5,
// such as 0, falls through to the debit template.
std::string noteTemplateName(int crdtype, bool gstEra) {
  if (gstEra) {
    if (crdtype == 1) return "CRNOTEG.XLS";
    if (crdtype == 2 || crdtype == 3) return "CRNOTE2G.XLS";
    return "DRNOTEG.XLS";
  }
  if (crdtype == 1) return "CRNOTE.XLS";
  if (crdtype == 2) return "CRNOTE2.XLS";
  return "DRNOTE.XLS";
}

std::string noteTemplatePath(const std::string& formatsFolder, const std::string& name) {
  const std::string stem = lower(fs::path(name).stem().string());
  std::error_code ec;
  std::string old;
  // With the error_code forms a missing or unreadable folder ends the loop and gives "" instead of
  // throwing.
  for (fs::directory_iterator it(formatsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string file = lower(it->path().filename().string());
    if (file == stem + ".xlsx") return it->path().string();
    // Only remembered, not returned: directory order is unspecified, so the .xlsx of the same stem
    // may still follow.
    if (file == stem + ".xls") old = it->path().string();
  }
  return old;
}

std::string noteTemplateFor(Session& session, const NotePrintRequest& r) {
  const fill::Row note = fill::lookup(session, r.family.header, r.unq, "unq");
  // printNote reads the empty name as Gone, before any template is looked for.
  if (!note) return {};
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const bool gst = inv::isGstEra(g.GSTAPPLY, g.GSTDATE, note.text("date"));
  return noteTemplateName(static_cast<int>(note.number("crdtype")), gst);
}

NotePrinted printNote(Session& session, const NotePrintRequest& r, PrintMode mode) {
  BusyScope busy(session.ui(), mode == PrintMode::Print ? kPrintingText : kPreparingText);
  const std::string name = noteTemplateFor(session, r);
  if (name.empty()) return NotePrinted::Gone;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string formats = (fs::path(session.globals().installFolder) / "formats").string();
  const std::string path = noteTemplatePath(formats, name);
  if (path.empty()) {
    session.ui().message(kNoTemplateMessage, "ORV::Error", MsgIcon::Stop);
    return NotePrinted::NoTemplate;
  }
  NoteFillContext c;
  c.family = r.family;
  c.unq = r.unq;
  const int bktype = static_cast<int>(fill::lookup(session, "bk", r.bookCode).number("bktype"));
  // The range is checked before the cast, so a number such as 0 or 6 becomes None.
  c.bookType = bktype >= 1 && bktype <= 5 ? static_cast<BookType>(bktype) : BookType::None;
  c.layoutVariant = r.layoutVariant;
  c.instsrno1 = g.instsrno1;
  long rows = 0;
  // The lambda sets rows during the fill and printRun holds its address, so the count is
  // meaningful only once the fill has run.
  const PrintResult result = printRun(
      session, path, mode, [&](report::xlobj& x) { rows = BILLPRINT(session, x, c).itemRows; }, &rows);
  return result.filled ? NotePrinted::Printed : NotePrinted::NotFilled;
}

std::vector<std::string> printSelectedNotes(Session& session, const InvoiceWorkList& list,
                                            const NotePrintRequest& base, PrintMode mode) {
  std::vector<std::string> missed;
  const std::vector<std::string> keys = list.ticked();
  if (keys.empty()) {
    session.ui().message("No Invoice selected to print", "ORV:Error", MsgIcon::Stop);
    return missed;
  }
  BusyScope busy(session.ui(), mode == PrintMode::Print ? kPrintingText : kPreparingText);
  for (const std::string& unq : keys) {
    // A fresh copy of the base for each key, so only unq differs between the notes.
    NotePrintRequest r = base;
    r.unq = unq;
    if (printNote(session, r, mode) == NotePrinted::Printed) continue;
    for (const InvoiceListRow& row : list.rows()) {
      if (row.unq == unq) missed.push_back(std::string(engine::trim(row.bn)));
    }
  }
  if (!missed.empty()) {
    std::string text = "Notes not printed: ";
    for (std::size_t i = 0; i < missed.size(); ++i) text += (i ? ", " : "") + missed[i];
    session.ui().message(text, "ORV:Error", MsgIcon::Stop);
  }
  return missed;
}

InvoiceWorkList noteWorkList(Session& session, const DocumentFamily& family, const std::string& bookCode,
                             const std::string& branchcode) {
  InvoiceWorkList list = InvoiceWorkList::build(session, family, bookCode, branchcode);
  list.takePartiesFromAccounts(session);
  return list;
}

bool datesGiven(Session& session, const std::string& from, const std::string& upto) {
  if (!engine::trim(from).empty() && !engine::trim(upto).empty()) return true;
  session.ui().message("Date Upto cant be less than Date From", "ORV:Error", MsgIcon::Stop);
  return false;
}

bool selectNotesByDate(Session& session, InvoiceWorkList& list, const std::string& from, const std::string& upto) {
  // The && keeps selectByDate from running when a box is blank.
  return datesGiven(session, from, upto) && list.selectByDate(session, from, upto);
}

}  // namespace orv::programs::print
