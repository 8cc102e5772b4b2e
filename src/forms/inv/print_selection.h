#pragma once
// What the invoice and note print screens share: the selection pages every
// one opens with ("Inv. No. Wise", "Date Wise", "Custom Selection", "Party
// Wise"), their lists and how a list shows the work list and its ticks.
#include <QTabWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/txt.h"
#include "lib/session.h"
#include "programs/print/invoice_selection.h"

namespace orv::forms::inv::print_selection {

// The list columns of a document list, and their widths.
inline const char* const kHeadings = "Inv.No,Date,Amount,Party,City, Sel.";
inline const char* const kWidths = "65,85,100,210,100,15";

// A list of six columns titled `title`, its "List" underlined for Alt+L.
controls::clist* makeList(QWidget* page, const char* name, const char* title, const char* headings,
                          const char* widths);

// A date box of today.
controls::txt* dateBox(QWidget* page, const char* name);

// A page of the tab widget.
QWidget* addPage(QTabWidget* pgf, const char* name, const char* caption);

// The box's text as stored, trailing blanks off.
std::string stored(const controls::txt* box);

// The code of the master's first visible row by name ("" for none).
std::string firstByName(Session& session, const std::string& alias);

// The four pages every print screen opens with, in this order.
struct Pages {
  controls::txt *invfrom, *invupto, *datefrom, *dateupto;
  controls::clist *inv, *date, *custom, *party;
  controls::btn *numberSelect, *dateSelect;
};
Pages addPages(QTabWidget* pgf);

// The ranges a print screen opens with: from the current document up to the
// book's highest number and latest date.
void openingRanges(const programs::print::InvoiceWorkList& list, const std::string& current, const Pages& pages);

// Shows `rows` in `list` (party and city first on the Party Wise page).
void fill(controls::clist* list, const std::vector<programs::print::InvoiceListRow>& rows, bool partyFirst = false);

// `rows` take the ticks of the work list's rows of the same documents.
void takeTicks(std::vector<programs::print::InvoiceListRow>& rows, const programs::print::InvoiceWorkList& list);

// The key of the document of the list's current row ("" for none).
std::string currentKey(const controls::clist* list);

}  // namespace orv::forms::inv::print_selection
