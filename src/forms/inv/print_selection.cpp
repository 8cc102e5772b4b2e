/*
 * Builds the four selection pages of a print screen and carries invoice rows and their ticks
 * between the work list and the lists shown. addPages creates the widgets, openingRanges puts the
 * starting numbers and dates into their boxes, and fill draws rows into a list with each
 * document's key hidden in the first cell, where currentKey reads it back. Ticks are held in the
 * rows and not in the widgets, so after takeTicks a list has to be filled again before it shows
 * them. Nothing is kept here between calls.
 */
#include "forms/inv/print_selection.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "lib/date.h"

namespace orv::forms::inv::print_selection {

using engine::Value;
namespace pp = programs::print;

controls::clist* makeList(QWidget* page, const char* name, const char* title, const char* headings,
                          const char* widths) {
  auto* list = new controls::clist(page, name);
  // "...&List": Alt+L reaches the list of the page shown (the title is its
  // buddy), where Space ticks the current row.
  const std::string plain = title;
  // The last "List" is the one marked, so "Date Wise Invoice List" becomes "Date Wise Invoice
  // &List". A title without the word stays as it is and gets no shortcut.
  const std::size_t at = plain.rfind("List");
  list->title = at == std::string::npos ? plain : plain.substr(0, at) + "&" + plain.substr(at);
  list->setColnos(6);
  list->setColwdth(widths);
  list->setColhdng(headings);
  return list;
}

controls::txt* dateBox(QWidget* page, const char* name) {
  auto* box = new controls::txt(page, name, controls::txt::Kind::Date);
  box->setValue(Value::date(Date::today().stored()));
  box->setFixedWidth(100);
  return box;
}

QWidget* addPage(QTabWidget* pgf, const char* name, const char* caption) {
  auto* p = new QWidget(pgf);
  p->setObjectName(name);
  pgf->addTab(p, caption);
  return p;
}

std::string stored(const controls::txt* box) {
  std::string t = box->value().asText();
  // For text that is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole text is erased and the result is "".
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string firstByName(Session& session, const std::string& alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (!t) return {};
  std::string code, name;
  bool any = false;
  // The scan moves the record pointer of the workspace's own table, so the position is noted here
  // and put back after the loop.
  const std::uint32_t saved = t->recno();
  for (t->goTop(); !t->eof(); t->skip()) {
    const std::string n = t->trimmed("name");
    // The flag lets the first row in whatever its name is, since no name sorts below the empty
    // starting one. The strict comparison keeps the earlier row when two names are equal.
    if (!any || n < name) {
      any = true;
      name = n;
      code = t->trimmed("code");
    }
  }
  // A position outside 1..recordCount is not restored, and the table then stays at its end.
  if (saved >= 1 && saved <= t->recordCount()) t->go(saved);
  return code;
}

Pages addPages(QTabWidget* pgf) {
  Pages pages{};
  // "Inv. No. Wise"
  QWidget* p1 = addPage(pgf, "page1", "Inv. No. Wise");
  auto* g1 = new QGridLayout(p1);
  pages.invfrom = new controls::txt(p1, "txtinvfrom", controls::txt::Kind::Number);
  pages.invupto = new controls::txt(p1, "txtinvupto", controls::txt::Kind::Number);
  for (auto* box : {pages.invfrom, pages.invupto}) {
    box->setMaxLength(6);
    box->setDecimals(0);
    box->setFixedWidth(100);
  }
  pages.numberSelect = new controls::btn(p1, "cmdinvsel", "Select");
  g1->addWidget(new QLabel("Inv. No. From", p1), 0, 0);
  g1->addWidget(pages.invfrom, 0, 1);
  g1->addWidget(new QLabel("Inv.No. Upto", p1), 0, 2);
  g1->addWidget(pages.invupto, 0, 3);
  g1->addWidget(pages.numberSelect, 0, 4);
  pages.inv = makeList(p1, "lstinv", "Invoice List", kHeadings, kWidths);
  g1->addWidget(pages.inv, 1, 0, 1, 6);
  // Column 5 holds no box and takes the spare width, which keeps the boxes and the button together
  // at the left.
  g1->setColumnStretch(5, 1);
  g1->setRowStretch(1, 1);

  // "Date Wise"
  QWidget* p2 = addPage(pgf, "page2", "Date Wise");
  auto* g2 = new QGridLayout(p2);
  pages.datefrom = dateBox(p2, "txtdatefrom");
  pages.dateupto = dateBox(p2, "txtdateupto");
  pages.dateSelect = new controls::btn(p2, "cmddatesel", "Select");
  g2->addWidget(new QLabel("Date From", p2), 0, 0);
  g2->addWidget(pages.datefrom, 0, 1);
  g2->addWidget(new QLabel("Date Upto", p2), 0, 2);
  g2->addWidget(pages.dateupto, 0, 3);
  g2->addWidget(pages.dateSelect, 0, 4);
  pages.date = makeList(p2, "lstdate", "Date Wise Invoice List", kHeadings, kWidths);
  g2->addWidget(pages.date, 1, 0, 1, 6);
  g2->setColumnStretch(5, 1);
  g2->setRowStretch(1, 1);

  // "Custom Selection"
  QWidget* p3 = addPage(pgf, "page3", "Custom Selection");
  auto* g3 = new QVBoxLayout(p3);
  g3->addWidget(new QLabel("Select / Unselect by Space Key  [F10 to UnSelect All]", p3));
  pages.custom = makeList(p3, "lstcustom", "Invoice List", kHeadings, kWidths);
  g3->addWidget(pages.custom, 1);

  // "Party Wise"
  QWidget* p4 = addPage(pgf, "page4", "Party Wise");
  auto* g4 = new QVBoxLayout(p4);
  pages.party = makeList(p4, "lstparty", "Party Wise Invoice List", "Party,City,Inv.No,Date,Amount,Sel.",
                         "210,100,65,85,100,15");
  g4->addWidget(pages.party, 1);
  return pages;
}

void openingRanges(const pp::InvoiceWorkList& list, const std::string& current, const Pages& pages) {
  // When no row has the key `current`, both "from" boxes keep the values they already had.
  for (const auto& r : list.rows()) {
    if (r.unq == current) {
      pages.invfrom->setValue(Value(static_cast<double>(pp::numberValue(r.bn))));
      pages.datefrom->setValue(Value::date(r.storedDate));
    }
  }
  // The front row is taken as the upper end without comparing, so this relies on the work list
  // having its newest document first.
  if (!list.rows().empty()) {
    pages.invupto->setValue(Value(static_cast<double>(pp::numberValue(list.rows().front().bn))));
    pages.dateupto->setValue(Value::date(list.rows().front().storedDate));
  }
}

void fill(controls::clist* list, const std::vector<pp::InvoiceListRow>& rows, bool partyFirst) {
  list->list1->clear();
  for (const auto& r : rows) {
    QStringList cells;
    // The cell order must match the headings given to makeList: party and city lead on the Party
    // Wise page and follow the amount elsewhere, with the tick last in both.
    if (partyFirst) cells << r.name.c_str() << r.city.c_str();
    cells << r.bn.c_str() << r.date.c_str() << r.netamt.c_str();
    if (!partyFirst) cells << r.name.c_str() << r.city.c_str();
    cells << (r.tik ? "#" : " ");
    auto* item = new QTreeWidgetItem(cells);
    // The key sits under UserRole in column 0 whichever field that column shows, so currentKey
    // works the same for both layouts.
    item->setData(0, Qt::UserRole, QString::fromStdString(r.unq));
    list->list1->addTopLevelItem(item);
  }
  list->list1->setColumnWidths(list->colwdth());
}

void takeTicks(std::vector<pp::InvoiceListRow>& rows, const pp::InvoiceWorkList& list) {
  for (auto& row : rows) {
    for (const auto& w : list.rows()) {
      // A row whose document is not in the work list keeps the tick it had.
      if (w.unq == row.unq) row.tik = w.tik;
    }
  }
}

std::string currentKey(const controls::clist* list) {
  QTreeWidgetItem* item = list->list1->currentItem();
  return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

}  // namespace orv::forms::inv::print_selection
