/*
 * Browses the vehicle registrations: a list of them on one page and the selected one's details on
 * the other, with buttons and keys to add, edit, delete and change posting. rows_ mirrors the
 * list, and unq21_ is the key of the selected row, on which edit, del and togglePosting act. Each
 * action that may change data ends in reload, which reads the rows again, fills the list and
 * selects a row with the help of remembered_. Selecting a row sets unq21_ and then redraws the
 * details from the stored registration.
 */
#include "forms/inv/rto.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/inv/line_screen_parts.h"
#include "forms/inv/note_browser.h"
#include "forms/inv/rtoadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/lines/vehicle_details.h"

namespace orv::forms::inv {

namespace pp = programs::posting;
namespace pl = programs::lines;

namespace {

// Looks a code up in the table of that alias and gives its name, or "" when the table is not open.
std::string nameIn(Session& session, const char* alias, const std::string& code) {
  engine::Table* t = session.workspace().byAlias(alias);
  return t == nullptr ? std::string() : rows::fieldByCode(*t, code);
}

// Each pair is a label and the key under which the box is kept in `details`. showDetails fills the
// boxes by these keys, so a key changed here must be changed there too.
const note_browser::DetailField kDetails[] = {
    {"Date", "date"},           {"Serial No.", "slno"},     {"REG. No", "regno"},        {"Amount", "amount"},
    {"Debit Party", "debit"},   {"Credit Party", "credit"}, {"Price", "price"},          {"RTO %", "rtoper"},
    {"RTO", "rto"},             {"Hyp Fee", "hypfee"},      {"Num Plate", "numplate"},   {"Smart Card", "smart"},
    {"Reg.Fee", "regfee"},      {"Green Tax", "green"},     {"Others", "oth"},           {"Office Exp", "offexp"},
    {"Receipt No", "recno"},    {"Receipt Date", "recdate"}, {"Receipt Amt", "recamt"},  {"Customer", "pname"},
    {"Address", "padd1"},       {"City", "pcity"},          {"Make", "make"},            {"Model", "model"},
    {"Chessis", "chassis"},     {"PDI No.", "pdi"},
};
const char* kHeadings = "Date,SLNO,Posting,Debit Party,Credit Party,Veh.Reg.No,Amount";
const char* kWidths = "80,80,60,300,200,100,100";

}  // namespace

rto::rto(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "RTO.SCX") {
  setObjectName("rto");
  ctx_.attach(this);
  setWindowTitle("Vehicle Registration");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);
  lblheading = new controls::lbl(this, "lblheading", "VEHICLE REGISTRATION");
  top->addWidget(lblheading);
  pages = new QTabWidget(this);
  pages->setObjectName("pgfregistration");
  auto* listPage = new QWidget(pages);
  listPage->setObjectName("pglist");
  auto* listBox = new QVBoxLayout(listPage);
  lstregs = new controls::clist(listPage, "lstregs");
  lstregs->title = "Vehicle Registration List";
  lstregs->setColnos(7);
  lstregs->setColwdth(kWidths);
  lstregs->setColhdng(kHeadings);
  lstregs->setMinimumHeight(300);
  // Moving through the list reloads the details at once, so unq21_ follows the highlighted row.
  lstregs->InteractiveChange = [this] { selectRow(lstregs->list1->currentRowIndex()); };
  listBox->addWidget(lstregs, 1);
  pages->addTab(listPage, "Reg.No List");
  // The detail boxes must exist before the first reload below, because that selects a row and
  // fills them.
  note_browser::addDetailsPage(pages, "Registration Details", kDetails, 13, 140, 300, {"chassis", "pdi"}, details);
  top->addWidget(pages, 1);
  const masters::ListButtons b =
      masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
  cmdadd = b.add;
  cmdedit = b.edit;
  cmddel = b.del;
  cmdexit = b.exit;
  note_browser::addButtonRow(top, {cmdadd, cmdedit, cmddel, cmdexit});
  line_parts::tabChain({lstregs->list1, cmdadd, cmdedit, cmddel, cmdexit});
  // The list normally has the focus, so its keys are caught by eventFilter before the list itself
  // acts on them.
  lstregs->list1->installEventFilter(this);
  lstregs->start();
  reload();
  lstregs->list1->setFocus();
}

void rto::reload() {
  rows_ = pp::registrationList(shell_.session);
  std::vector<std::vector<std::string>> cells;
  // The cells follow the order of kHeadings, and one row of cells is made for each entry of rows_,
  // so a list row number is also an index into rows_.
  for (const pp::RegistrationRow& r : rows_)
    cells.push_back({c8toc(r.date), std::to_string(r.slno), r.posted ? "Yes" : "", r.debitName, r.creditName, r.regno,
                     r.amount.text()});
  controls::fillTextRows(lstregs, {"Date", "SLNO", "Posting", "Debit Party", "Credit Party", "Veh.Reg.No", "Amount"},
                         kWidths, cells);
  // remembered_ is the key last worked on, so the selection can return to that registration even
  // if its row number has changed.
  selectRow(note_browser::rowAfterReload(rows_, remembered_));
}

void rto::selectRow(int row) {
  // The key is taken from rows_ by row number, so rows_ and the list must have been filled
  // together, as reload does.
  unq21_ = note_browser::selectListRow(*lstregs, rows_, row);
  showDetails();
}

void rto::showDetails() {
  // The boxes are cleared first, so when no registration is found for unq21_ the page is blank and
  // does not show the previous one.
  for (auto& [field, box] : details) box->clear();
  const std::optional<pp::Registration> n = pp::readRegistration(shell_.session, unq21_);
  if (!n) return;
  Session& s = shell_.session;
  // `details[field]` makes a null entry for a key that is not there, and the call through it would
  // then fail, so only keys from kDetails may be passed.
  auto set = [&](const char* field, const std::string& text) { details[field]->setText(QString::fromStdString(text)); };
  set("date", c8toc(n->date));
  set("slno", std::to_string(n->slno));
  set("regno", n->regno);
  set("amount", n->amount.text());
  set("debit", nameIn(s, "mas", n->debit));
  set("credit", nameIn(s, "mas", n->credit));
  set("price", n->price.text());
  set("rtoper", n->rtoper.text());
  set("rto", n->rto.text());
  set("hypfee", n->hypfee.text());
  set("numplate", n->numplate.text());
  set("smart", n->smart.text());
  set("regfee", n->regfee.text());
  set("green", n->green.text());
  set("oth", n->oth.text());
  set("offexp", n->offexp.text());
  set("recno", std::to_string(n->recno));
  set("recdate", n->recdate.empty() ? std::string() : c8toc(n->recdate));
  set("recamt", n->recamt.text());
  set("pname", n->pname);
  set("padd1", n->padd1);
  set("pcity", n->pcity);
  set("make", nameIn(s, "cmp", n->make));
  set("model", nameIn(s, "prd", n->model));
  // Chassis and PDI come from the vehicle's own record and not from the registration; when that
  // vehicle is not found, both boxes stay blank.
  if (const auto v = pl::vehicleDetails(s, n->vehicle)) {
    set("chassis", pl::vehicleText(*v));
    set("pdi", pl::pdiLine(*v));
  }
}

void rto::add() {
  // The right is checked before the entry screen opens; a refusal leaves the list as it was.
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kRegistrationMenu, "136")) return;
  // In add mode the key is only the marker "...", since the registration has no key yet.
  remembered_ = openrtoadd(shell_, {"...", true}).unq21;
  reload();
}

void rto::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kRegistrationMenu, "146")) return;
  // unq21_ is empty when no row is selected, as in an empty list, and there is then nothing to
  // open.
  if (unq21_.empty()) return;
  remembered_ = openrtoadd(shell_, {unq21_, false}).unq21;
  reload();
}

void rto::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kRegistrationMenu, "1")) return;
  if (unq21_.empty()) return;
  // The right and the selection are checked before the question, so the user is asked only about a
  // delete that can be tried.
  if (!note_browser::confirmDelete(shell_.session, "Are you sure to Delete this voucher    ")) return;
  pp::deleteRegistration(shell_.session, unq21_);
  reload();
}

void rto::togglePosting() {
  if (unq21_.empty()) return;
  // Remembered before the reload, so the same registration is selected again and Space can flip it
  // back.
  remembered_ = unq21_;
  pp::toggleRegistration(shell_.session, unq21_);
  reload();
}

void rto::toggleAll() {
  if (rows_.empty()) return;
  // One key-press changes every registration's posting: asked first.
  if (shell_.session.ui().message(pp::kToggleAllQuestion, "ORV::Confirm", MsgIcon::Question, MsgButtons::YesNo, 2) !=
      MsgAnswer::Yes)
    return;
  pp::toggleAllRegistrations(shell_.session);
  reload();
}

void rto::keyPressEvent(QKeyEvent* event) {
  // The fourth action is left empty; Escape is handled just below.
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}})) return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool rto::eventFilter(QObject* watched, QEvent* event) {
  // The list's function keys go to the screen's own key handler, and returning true keeps the list
  // from handling them a second time.
  if (masters::isListFunctionKey(event)) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Space and F10 act on posting only when pressed in the list; on a button Space still presses
    // the button.
    if (watched == lstregs->list1 && key == Qt::Key_Space) {
      togglePosting();
      return true;
    }
    if (watched == lstregs->list1 && key == Qt::Key_F10) {
      toggleAll();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openrto(Shell& shell) {
  rto screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
