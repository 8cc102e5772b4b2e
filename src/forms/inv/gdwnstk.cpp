#include "forms/inv/gdwnstk.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/table.h"
#include "engine/text.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace ps = programs::stock;

namespace {

std::unique_ptr<engine::Cursor> godownPartyCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 90, 0}, {"code", 'C', 6, 0}});
  for (const ps::GodownStorageParty& p : ps::godownParties(session))
    out->appendRecord({{"name", p.name + "  " + p.add1 + "  " + p.city}, {"code", p.code}});
  return out;
}

std::unique_ptr<engine::Cursor> productCursor(Session& session) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"name", 'C', 60, 0}, {"code", 'C', 6, 0}});
  if (engine::Table* prd = session.workspace().byAlias("prd")) {
    std::vector<std::pair<std::string, std::string>> rows;
    prd->setOrder("");
    for (prd->goTop(); !prd->eof(); prd->skip()) rows.emplace_back(prd->trimmed("name"), prd->trimmed("code"));
    std::stable_sort(rows.begin(), rows.end());
    for (const auto& [name, code] : rows) out->appendRecord({{"name", name}, {"code", code}});
  }
  return out;
}

// One issue line as a row: first what the page looks it up by, then what
// is left, the pack and the owner.
std::unique_ptr<engine::Cursor> holdingCursor(const std::vector<ps::GodownHolding>& rows, bool byChallan) {
  auto out = std::make_unique<engine::Cursor>(std::vector<engine::Field>{{"line", 'C', 200, 0}, {"code", 'C', 9, 0}});
  for (const ps::GodownHolding& h : rows) {
    std::string text = (byChallan ? h.productName : h.challan) + " / " + h.left.rounded(3).text() + " / " +
                       h.packName + " / " + h.ownerName;
    if (byChallan) text += " / " + h.stamp + " / " + h.remark;
    out->appendRecord({{"line", text}, {"code", h.eunq}});
  }
  return out;
}

void listOf(controls::dropdownlst* list, const char* alias, const char* order, int width) {
  list->ialias = alias;
  list->iorder = order;
  list->codevalue = "code";
  list->cols = 1;
  list->colwidth = std::to_string(width);
  list->setMinimumWidth(width);
}

controls::txt* readOnlyBox(QWidget* parent, const char* name, int bytes) {
  auto* box = new controls::txt(parent, name);
  box->setMaxLength(bytes);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

gdwnstk::gdwnstk(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "GDWNSTK.SCX") {
  setObjectName("gdwnstk");
  ctx_.attach(this);
  setWindowTitle("Godown Stock Position");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);

  cmbgodown = new controls::dropdownlst(this, "cmbgodown");
  cmbgodown->source = [](Session& s) { return godownPartyCursor(s); };
  listOf(cmbgodown, "cgdwnstkparty", "name", 520);
  cmbgodown->interchange = [this] { godown_ = std::string(engine::trim(cmbgodown->seleval())); };

  pages = new QTabWidget(this);
  pages->setObjectName("pgfstock");
  auto* challanPage = new QWidget(pages);
  txtchallan = new controls::txt(challanPage, "txtchallan");
  txtchallan->setMaxLength(10);
  txtchallan->lostevent = [this] { rebuildChallanPage(); };
  cmbchallanline = new controls::dropdownlst(challanPage, "cmbchallanline");
  cmbchallanline->source = [this](Session&) { return holdingCursor(byChallan_, true); };
  listOf(cmbchallanline, "cgdwnstkchallan", "line", 560);
  txtstamp1 = readOnlyBox(challanPage, "txtstamp1", 30);
  txtremark1 = readOnlyBox(challanPage, "txtremark1", 50);
  cmbchallanline->interchange = [this] { follow(cmbchallanline, byChallan_, txtstamp1, txtremark1); };
  auto* challanForm = new QFormLayout(challanPage);
  challanForm->addRow(new controls::lbl(challanPage, "lblchallan", "Challan No."), txtchallan);
  challanForm->addRow(new controls::lbl(challanPage, "lblchallanline", "Item / Qty / Pack / Party"), cmbchallanline);
  challanForm->addRow(new controls::lbl(challanPage, "lblstamp1", "Stamp"), txtstamp1);
  challanForm->addRow(new controls::lbl(challanPage, "lblremark1", "Remark"), txtremark1);
  pages->addTab(challanPage, "Entry by Challan");

  auto* itemPage = new QWidget(pages);
  cmbitem = new controls::dropdownlst(itemPage, "cmbitem");
  cmbitem->source = [](Session& s) { return productCursor(s); };
  listOf(cmbitem, "cgdwnstkitem", "name", 400);
  cmbitem->interchange = [this] { rebuildItemPage(); };
  cmbitemline = new controls::dropdownlst(itemPage, "cmbitemline");
  cmbitemline->source = [this](Session&) { return holdingCursor(byItem_, false); };
  listOf(cmbitemline, "cgdwnstkitemline", "line", 560);
  txtstamp2 = readOnlyBox(itemPage, "txtstamp2", 30);
  txtremark2 = readOnlyBox(itemPage, "txtremark2", 50);
  cmbitemline->interchange = [this] { follow(cmbitemline, byItem_, txtstamp2, txtremark2); };
  auto* itemForm = new QFormLayout(itemPage);
  itemForm->addRow(new controls::lbl(itemPage, "lblitem", "Item"), cmbitem);
  itemForm->addRow(new controls::lbl(itemPage, "lblitemline", "Challan No. / Qty / Pack / Party"), cmbitemline);
  itemForm->addRow(new controls::lbl(itemPage, "lblstamp2", "Stamp"), txtstamp2);
  itemForm->addRow(new controls::lbl(itemPage, "lblremark2", "Remark"), txtremark2);
  pages->addTab(itemPage, "Entry by Item");

  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* top = new QFormLayout;
  top->addRow(new controls::lbl(this, "lblgodown", "Party/Godown"), cmbgodown);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  auto* box = new QVBoxLayout(this);
  box->addLayout(top);
  box->addWidget(pages, 1);
  box->addLayout(buttons);

  // The godown list starts on its first account; then both pages' lists.
  cmbgodown->setSourcetype(3);
  cmbgodown->setSeleval(cmbgodown->cursor() != nullptr && cmbgodown->cursor()->count() > 0
                            ? (cmbgodown->cursor()->goTop(), cmbgodown->cursor()->trimmed("code"))
                            : std::string());
  godown_ = std::string(engine::trim(cmbgodown->seleval()));
  cmbitem->setSourcetype(3);
  cmbitem->setSelevalNew("");
  byChallan_ = ps::godownHoldingsByChallan(shell_.session, "", godown_, true);
  cmbchallanline->setSourcetype(3);
  cmbchallanline->setSelevalNew("");
  cmbitemline->setSourcetype(3);
  rebuildItemPage();

  // The tab order is the order of making: godown, the pages and their boxes, Exit.
  resize(760, 420);
  cmbgodown->setFocus();
}

void gdwnstk::rebuildChallanPage() {
  byChallan_ = ps::godownHoldingsByChallan(shell_.session, txtchallan->text().toStdString(), godown_, true);
  cmbchallanline->refresh();
  cmbchallanline->setSeleval(byChallan_.empty() ? std::string() : byChallan_.front().eunq);
  follow(cmbchallanline, byChallan_, txtstamp1, txtremark1);
}

void gdwnstk::rebuildItemPage() {
  byItem_ = ps::godownHoldingsOfProduct(shell_.session, std::string(engine::trim(cmbitem->seleval())), godown_, true);
  cmbitemline->refresh();
  cmbitemline->setSeleval(byItem_.empty() ? std::string() : byItem_.front().eunq);
  follow(cmbitemline, byItem_, txtstamp2, txtremark2);
}

void gdwnstk::follow(controls::dropdownlst* list, const std::vector<ps::GodownHolding>& rows, controls::txt* stamp,
                     controls::txt* remark) {
  std::string code(engine::trim(list->seleval()));
  // A list just rebuilt stands on its first row.
  if (code.empty() && !rows.empty()) code = rows.front().eunq;
  stamp->clear();
  remark->clear();
  for (const ps::GodownHolding& h : rows)
    if (h.eunq == code) {
      stamp->setText(QString::fromStdString(h.stamp));
      remark->setText(QString::fromStdString(h.remark));
    }
}

void gdwnstk::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void opengdwnstk(Shell& shell) {
  gdwnstk screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
