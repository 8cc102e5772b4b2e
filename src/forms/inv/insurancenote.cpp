#include "forms/inv/insurancenote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/inv/insurancenoteadd.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/lines/vehicle_details.h"

namespace orv::forms::inv {

namespace pp = programs::posting;
namespace pl = programs::lines;

namespace {

std::string nameIn(Session& session, const char* alias, const std::string& code) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || std::string(engine::trim(code)).empty()) return {};
  engine::TablePlace keep(*t);
  return rows::find(*t, {{"code", code}}, "code") ? t->trimmed("name") : std::string();
}

// The details page: caption and the field its box shows.
const std::pair<const char*, const char*> kDetails[] = {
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
  lstnotes->setColnos(6);
  lstnotes->setColwdth("85,60,230,230,130,110");
  lstnotes->setColhdng("Date,SLNO,Debit Party,Credit Party,Cover Note,Amount");
  lstnotes->setMinimumHeight(300);
  lstnotes->InteractiveChange = [this] { selectRow(lstnotes->list1->currentRowIndex()); };
  listBox->addWidget(lstnotes, 1);
  pages->addTab(listPage, "Covernote List");
  auto* detailPage = new QWidget(pages);
  detailPage->setObjectName("pgdetail");
  auto* grid = new QGridLayout(detailPage);
  int i = 0;
  for (const auto& [caption, field] : kDetails) {
    auto* box = new controls::txt(detailPage, QString("txtd") + field);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    const bool wide = std::string(field) == "chassis" || std::string(field) == "pdi";
    box->setMinimumWidth(wide ? 360 : 160);
    details[field] = box;
    const int row = i % 12, column = (i / 12) * 2;
    grid->addWidget(new controls::lbl(detailPage, QString("lbld") + field, caption), row, column);
    grid->addWidget(box, row, column + 1);
    ++i;
  }
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(12, 1);
  pages->addTab(detailPage, "Covernote Detail");
  top->addWidget(pages, 1);

  const masters::ListButtons b = masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); },
                                                                 [this] { del(); }, {}});
  cmdadd = b.add;
  cmdedit = b.edit;
  cmddel = b.del;
  cmdexit = b.exit;
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(cmdadd), static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmddel),
                     static_cast<QWidget*>(cmdexit)})
    buttons->addWidget(w);
  buttons->addStretch(1);
  top->addLayout(buttons);
  QWidget* order[] = {lstnotes->list1, cmdadd, cmdedit, cmddel, cmdexit};
  for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
  lstnotes->list1->installEventFilter(this);
  lstnotes->start();
  reload();
  lstnotes->list1->setFocus();
}

void insurancenote::reload() {
  rows_ = pp::coverNoteList(shell_.session);
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows_.size());
  for (const pp::CoverNoteRow& r : rows_)
    cells.push_back({c8toc(r.date), std::to_string(r.slno), r.debitName, r.creditName, r.coverno, r.amount.text()});
  controls::fillTextRows(lstnotes, {"Date", "SLNO", "Debit Party", "Credit Party", "Cover Note", "Amount"},
                         "85,60,230,230,130,110", cells);
  int at = static_cast<int>(rows_.size()) - 1;
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (!remembered_.empty() && rows_[k].unq == remembered_) at = static_cast<int>(k);
  selectRow(at);
}

void insurancenote::selectRow(int row) {
  if (row >= 0 && row < static_cast<int>(rows_.size()) && lstnotes->list1->currentRowIndex() != row)
    lstnotes->list1->setCurrentRowIndex(row);
  unq21_ = row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)].unq : std::string();
  showDetails();
}

std::string insurancenote::current() const { return unq21_; }

void insurancenote::showDetails() {
  for (auto& [field, box] : details) box->clear();
  const std::optional<pp::CoverNote> n = pp::readCoverNote(shell_.session, unq21_);
  if (!n) return;
  Session& s = shell_.session;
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
  const CoverNoteHandOver back = openinsurancenoteadd(shell_, {"......", true});
  // The entry hands back a key no note has: the list goes to its last row.
  remembered_ = back.unq21;
  reload();
}

void insurancenote::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "146")) return;
  if (unq21_.empty()) return;
  remembered_ = unq21_;
  openinsurancenoteadd(shell_, {unq21_, false});
  reload();
}

void insurancenote::del() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pp::kCoverNoteMenu, "1")) return;
  if (unq21_.empty()) return;
  if (shell_.session.ui().message(pp::kCoverNoteDeleteQuestion, "ORV::Confirm", MsgIcon::Question, MsgButtons::YesNo,
                                  2) != MsgAnswer::Yes)
    return;
  pp::deleteCoverNote(shell_.session, unq21_);
  reload();
}

void insurancenote::keyPressEvent(QKeyEvent* event) {
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}})) return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool insurancenote::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4) {
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void openinsurancenote(Shell& shell) {
  insurancenote screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
