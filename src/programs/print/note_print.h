#pragma once
// Printing credit and debit notes to parties (book SCR) through their
// templates, as the note print screen does: the template by the note's
// kind and tax era, looked up in the installation's formats folder without
// regard to letter case, the print run in show mode with the note fill,
// and Print Selected over the ticked notes of the screen's work list.
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/print/invoice_fill.h"
#include "programs/print/invoice_selection.h"
#include "programs/print/print_run.h"

namespace orv::programs::print {

// The template of a note by kind (`crdtype`) and era: CRNOTE (kind 1),
// CRNOTE2 (2) and DRNOTE (3 to 5) before GST; CRNOTEG (1), CRNOTE2G (2, 3)
// and DRNOTEG (4, 5) in the GST era. The name as the installation's
// templates were first named (".XLS"): noteTemplatePath finds ours.
std::string noteTemplateName(int crdtype, bool gstEra);

// The file in `formatsFolder` for a template name: the name's stem with
// ".xlsx", else with ".xls" (which the print run refuses with the way to
// convert it), letter case ignored either way; "" when there is neither.
std::string noteTemplatePath(const std::string& formatsFolder, const std::string& name);

// What the opener hands over.
struct NotePrintRequest {
  std::string bookCode = "SCR";    // bkcode21
  std::string unq;                 // unq21, the current note
  DocumentFamily family;
  int layoutVariant = 0;
};

// The template name of the request's note by its kind and its era (the
// note date against GSTAPPLY and GSTDATE); "" when the note is gone.
std::string noteTemplateFor(Session& session, const NotePrintRequest& request);

inline constexpr const char* kNoTemplateMessage = "Printing File doesnot Exist";

enum class NotePrinted { Printed, Gone, NoTemplate, NotFilled };

// Print Current: the note's copy filled and opened through the session's
// ui (show mode: a person prints it from the spreadsheet program). A note
// that is gone prints nothing and says nothing; a missing template shows
// "Printing File doesnot Exist" (ORV::Error).
NotePrinted printNote(Session& session, const NotePrintRequest& request, PrintMode mode = PrintMode::Show);

// Print Selected: "No Invoice selected to print" (ORV:Error) when nothing
// is ticked; otherwise every ticked note in list order, each with the
// template Print Current would choose, whatever the kind and the layout
// variant. At the end one message names the notes that were not printed
// ("Notes not printed: 12, 9", ORV:Error). Returns their numbers.
std::vector<std::string> printSelectedNotes(Session& session, const InvoiceWorkList& list,
                                            const NotePrintRequest& base, PrintMode mode = PrintMode::Show);

// The note work list of the screen: the book's notes at the branch whose
// party has an account row, with the account's name and city.
InvoiceWorkList noteWorkList(Session& session, const DocumentFamily& family, const std::string& bookCode,
                             const std::string& branchcode);

// Whether both date boxes of a page hold a date; when not, says "Date Upto
// cant be less than Date From" (ORV:Error).
bool datesGiven(Session& session, const std::string& from, const std::string& upto);

// "Select" of the date pages with an empty date box: refused with "Date
// Upto cant be less than Date From" (ORV:Error), nothing ticked; otherwise
// InvoiceWorkList::selectByDate.
bool selectNotesByDate(Session& session, InvoiceWorkList& list, const std::string& from, const std::string& upto);

}  // namespace orv::programs::print
