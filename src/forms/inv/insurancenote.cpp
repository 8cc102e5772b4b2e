/*
 * Lists the cover notes and shows the selected one in full on a second page, with add, edit and
 * delete behind rights checks. A reload reads the rows, fills the list and picks a row; selectRow
 * turns that row into the key unq21_, and showDetails reads the note by that key. Edit and delete
 * act on unq21_, and the three actions end in a reload. Across it, remembered_ carries the key to
 * select again.
 */
#include "forms/inv/insurancenote.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/inv/insurancenoteadd.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/note_browser.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/lines/vehicle_details.h"

namespace orv::forms::inv {

namespace pp = programs::posting;
namespace pl = programs::lines;

namespace {

// Gives blank when no table is open under the alias, so the box stays empty instead of the screen
// failing on a null table.
std::string nameIn(Session& session, const char* alias, const std::string& code) {
  engine::Table* t = session.workspace().byAlias(alias);
  return t == nullptr ? std::string() : rows::fieldByCode(*t, code);
}

// The details page: caption and the field its box shows.
const note_browser::DetailField kDetails[] = {
    {"Date", "date"},          {"Serial No.", "slno"},       {"Cover Note No.", "coverno"},
    {"Debit Party", "debit"},  {"Credit Party", "credit"},   {"Customer", "pname"},
    {"Address", "padd1"},      {"City", "pcity"},            {"Make", "make"},
    {"Model", "model"},        {"PDI No.", "pdi"},           {"Chessis", "chassis"},
    {"Price", "price"},        {"Less %", "lesspr"},         {"Less", "less"},
    {"Total", "total1"},       {"Basic Pre %", "basicpr"},   {"Basic Premium", "basic"},
    {"Others", "other"},       {"Total ", "total2"},         {"Tax %", "taxpr"},
    {"Tax", "tax"},            {"Amount", "amount"},
};

}  // namespace

insurancenote::insurancenote(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INSURANCENOTE.SCX") {
  setObjectName("insurancenote");
  ctx_.attach(this);
  setWindowTitle("Insurance Covernote");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);
  lblheading = new controls::lbl(this, "lblheading", "INSURANCE COVERNOTE");
  top->addWidget(lblheading);
  pages = new QTabWidget(this);
  pages->setObjectName("pgfcovernote");
  auto* listPage = new QWidget(pages);
  listPage->setObjectName("pglist");
  auto* listBox = new QVBoxLayout(listPage);
  lstnotes = new controls::clist(listPage, "lstnotes");
  lstnotes->title = "Inurance Covernote List";
  // The widths, the headings and the cells built in reload must all have six entries in the same
  // order.
  lstnotes->setColnos(6);
  lstnotes->setColwdth("85,60,230,230,130,110");
  lstnotes->setColhdng("Date,SLNO,Debit Party,Credit Party,Cover Note,Amount");
  lstnotes->setMinimumHeight(300);
  lstnotes->InteractiveChange = [this] { selectRow(lstnotes->list1->currentRowIndex()); };
  listBox->addWidget(lstnotes, 1);
  pages->addTab(listPage, "Covernote List");
  // The boxes made here land in details under the field names of kDetails, and showDetails finds
  // them by those names.
  note_browser::addDetailsPage(pages, "Covernote Detail", kDetails, 12, 160, 360, {"chassis", "pdi"}, details);
  top->addWidget(pages, 1);

  const masters::ListButtons b = masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); },
                                                                 [this] { del(); }, {}});
  cmdadd = b.add;
  cmdedit = b.edit;
  cmddel = b.del;
  cmdexit = b.exit;
  note_browser::addButtonRow(top, {cmdadd, cmdedit, cmddel, cmdexit});
  line_parts::tabChain({lstnotes->list1, cmdadd, cmdedit, cmddel, cmdexit});
  // The list holds the focus most of the time, so its key events are routed through eventFilter to
  // reach the function keys.
  lstnotes->list1->installEventFilter(this);
  lstnotes->start();
  // Has to wait until the list and the detail boxes exist, because it fills the one and, through
  // selectRow, the other.
  reload();
  lstnotes->list1->setFocus();
}

// The cells are made in the order of rows_, so a row number of the list is also an index into
// rows_. Sorting or filtering one without the other would select the wrong note.
void insurancenote::reload() {
  rows_ = pp::coverNoteList(shell_.session);
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows_.size());
  for (const pp::CoverNoteRow& r : rows_)
    cells.push_back({c8toc(r.date), std::to_string(r.slno), r.debitName, r.creditName, r.coverno, r.amount.text()});
  controls::fillTextRows(lstnotes, {"Date", "SLNO", "Debit Party", "Credit Party", "Cover Note", "Amount"},
                         "85,60,230,230,130,110", cells);
  selectRow(note_browser::rowAfterReload(rows_, remembered_));
}

// The key is set before the details are shown, since showDetails reads the note by unq21_.
void insurancenote::selectRow(int row) {
  unq21_ = note_browser::selectListRow(*lstnotes, rows_, row);
  showDetails();
}

std::string insurancenote::current() const { return unq21_; }

// The boxes are cleared before the read, so when no note is found for the key the page is blank
// and does not keep the previous note. The totals are worked out here from the note's figures:
// basic 1000.00, other 50.00 and tax 189.00 show a second total of 1050.00 and an amount of
// 1239.00.
void insurancenote::showDetails() {
  for (auto& [field, box] : details) box->clear();
  const std::optional<pp::CoverNote> n = pp::readCoverNote(shell_.session, unq21_);
  if (!n) return;
  Session& s = shell_.session;
  // The map's [] adds a null pointer for an unknown name, so a name passed to set must also stand
  // in kDetails.
  auto set = [&](const char* field, const std::string& text) { details[field]->setText(QString::fromStdString(text)); };
  set("date", c8toc(n->date));
  set("slno", std::to_string(n->slno));
  set("coverno", n->coverno);
  set("debit", nameIn(s, "mas", n->debit));
  set("credit", nameIn(s, "mas", n->credit));
  set("pname", n->pname);
  set("padd1", n->padd1);
  set("pcity", n->pcity);
  set("make", nameIn(s, "cmp", n->make));
  set("model", nameIn(s, "prd", n->model));
  // The vehicle's lines are built afresh from its record.
  if (const auto v = pl::vehicleDetails(s, n->vehicle)) {
    set("pdi", pl::pdiLine(*v));
    set("chassis", pl::vehicleText(*v));
  }
  set("price", n->price.text());
  set("lesspr", n->lesspr.text());
  set("less", n->less.text());
  set("total1", (n->price - n->less).text());
  set("basicpr", n->basicpr.text());
  set("basic", n->basic.text());
  set("other", n->other.text());
  set("total2", (n->basic + n->other).text());
  set("taxpr", n->taxpr.text());
  set("tax", n->tax.text());
  set("amount", (n->basic + n->other + n->tax).text());
}

void insurancenote::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "136")) return;
  // The dots take the place of a key while a note is new, and true asks for add mode.
  const CoverNoteHandOver back = openinsurancenoteadd(shell_, {"......", true});
  // The entry hands back a key no note has: the list goes to its last row.
  remembered_ = back.unq21;
  reload();
}

// The right is checked before the selection, so a user without it is turned away even when no note
// is selected. The key is remembered before the entry opens, so the reload returns to the same
// note whether it was saved or left.
void insurancenote::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "146")) return;
  if (unq21_.empty()) return;
  remembered_ = unq21_;
  openinsurancenoteadd(shell_, {unq21_, false});
  reload();
}

// Nothing is removed without the right, a selected note and a confirmed question. remembered_ is
// left as it was; if it names the deleted note, the reload falls back to the last row.
void insurancenote::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "1")) return;
  if (unq21_.empty()) return;
  if (!note_browser::confirmDelete(shell_.session, pp::kCoverNoteDeleteQuestion)) return;
  pp::deleteCoverNote(shell_.session, unq21_);
  reload();
}

// The list's function keys are tried first, then Esc, and what is left goes to QDialog.
void insurancenote::keyPressEvent(QKeyEvent* event) {
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}})) return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returning true keeps the key from also reaching the list. The cast relies on isListFunctionKey
// accepting key events alone.
bool insurancenote::eventFilter(QObject* watched, QEvent* event) {
  if (masters::isListFunctionKey(event)) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The browser is a local object and is gone when the modal run returns.
void openinsurancenote(Shell& shell) {
  insurancenote screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
