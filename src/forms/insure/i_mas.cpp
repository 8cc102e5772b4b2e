/*
 * Browses the insurance policies in a list and shows the details of the one stood on. rebuild()
 * reads the policies into rows_, fills the list in the same order and calls selectRow(), which
 * sets at_ and writes the boxes; a move in the list comes back to selectRow() through
 * InteractiveChange. Edit and delete take their policy from current(), so rows_, at_ and the list
 * must stay in step. Buttons and function keys lead to the same add(), edit() and del().
 */
#include "forms/insure/i_mas.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/rights.h"
#include "forms/insure/i_masadd.h"
#include "forms/insure/insurance_parts.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::insure {

namespace pi = programs::insurance;

// A letter other than G or L gives a blank caption.
std::string policyTypeCaption(char policytype) {
  return policytype == 'G' ? "Genaral Insurance" : policytype == 'L' ? "Life Insurance" : "";
}

// A letter outside the five cases gives a blank caption, so such a policy can still be shown.
std::string installmentCaption(char insttype) {
  switch (insttype) {
    case 'M': return "Monthly";
    case 'Q': return "Quarterly";
    case 'H': return "Half-Yearly";
    case 'Y': return "Yearly";
    case 'O': return "One-Time";
    default: return "";
  }
}

i_mas::i_mas(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "I_MAS.SCX") {
  setObjectName("i_mas");
  ctx_.attach(this);
  setWindowTitle("Insurance Master");
  setModal(true);
  setWindowState(Qt::WindowMaximized);
  auto* top = new QVBoxLayout(this);
  lblheading = new controls::lbl(this, "lblheading", "Insurance Master");
  top->addWidget(lblheading);
  auto* body = new QHBoxLayout;
  lstpolicy = new controls::clist(this, "lstpolicy");
  lstpolicy->title = "Policies";
  lstpolicy->setColnos(1);
  lstpolicy->setColwdth("300");
  lstpolicy->setColhdng("Policy Name & No.");
  lstpolicy->setMinimumWidth(320);
  lstpolicy->setMinimumHeight(300);
  // The list already stands on the new row here, so selectRow() only records it and fills the
  // boxes.
  lstpolicy->InteractiveChange = [this] { selectRow(lstpolicy->list1->currentRowIndex()); };
  body->addWidget(lstpolicy, 1);
  auto* form = new QFormLayout;
  // The first text is the field key: "amt" names the widgets txtamt and lblamt, and shown() finds
  // the box by it. selectRow() writes to these keys and expects each to exist, so a key renamed
  // here must be renamed there too.
  const std::pair<const char*, const char*> boxes[] = {
      {"name", "Policy Name & No."},        {"company", "Company Name"},
      {"policytype", "Policy Type"},        {"amt", "Policy Amount"},
      {"idate", "Issue Date"},              {"insttype", "Installment Type"},
      {"mamt", "Maturity Amount"},          {"mdate", "Maturity Date"},
      {"pamt", "Premium Amount"},           {"duedate", "Next Premium Due Date"},
      {"warnbef", "Warn Before (in Days)"}, {"warnaft", "Warn After (in Days)"},
      {"remark", "Remark"},                 {"remark2", ""},
      {"agtname", "Agent Name"},            {"agtcode", "Agent Code"},
      {"tableno", "Policy Table No."}};
  for (const auto& [field, caption] : boxes) {
    controls::txt* box = shownBox(this, ("txt" + std::string(field)).c_str(), 280);
    shown_.emplace_back(field, box);
    form->addRow(new controls::lbl(this, ("lbl" + std::string(field)).c_str(), caption), box);
  }
  body->addLayout(form, 1);
  top->addLayout(body, 1);
  const masters::ListButtons b =
      masters::makeListButtons(this, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}});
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
  QWidget* order[] = {lstpolicy->list1, cmdadd, cmdedit, cmddel, cmdexit};
  for (std::size_t k = 1; k < std::size(order); ++k) setTabOrder(order[k - 1], order[k]);
  // Function keys pressed while the inner list has the focus reach the screen through
  // eventFilter().
  lstpolicy->list1->installEventFilter(this);
  lstpolicy->start();
  // Comes after the detail boxes are in shown_, because filling the list also writes the first
  // policy into them.
  rebuild();
  lstpolicy->list1->setFocus();
}

// Searches by field key without the "txt" prefix; an unknown key gives nullptr.
controls::txt* i_mas::shown(const std::string& field) const {
  for (const auto& [name, box] : shown_)
    if (name == field) return box;
  return nullptr;
}

// With at_ at -1 the code is blank, which edit() and del() take as nothing to work on.
std::string i_mas::current() const {
  return at_ >= 0 && at_ < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(at_)].code : std::string();
}

// The cells are pushed in the order of rows_, so list row k is rows_[k]. The earlier position is
// not kept.
void i_mas::rebuild() {
  rows_ = pi::policiesByName(shell_.session);
  std::vector<std::vector<std::string>> cells;
  for (const pi::Policy& p : rows_) cells.push_back({p.name});
  controls::fillTextRows(lstpolicy, {"Policy Name & No."}, "300", cells);
  at_ = -1;
  selectRow(rows_.empty() ? -1 : 0);
}

// A row outside rows_ means no selection: with three policies, row 3 or row -1 sets at_ to -1 and
// empties the boxes.
void i_mas::selectRow(int row) {
  const bool inside = row >= 0 && row < static_cast<int>(rows_.size());
  // Moves the list only when it stands elsewhere, as it may after a call from code.
  if (inside && lstpolicy->list1->currentRowIndex() != row) lstpolicy->list1->setCurrentRowIndex(row);
  at_ = inside ? row : -1;
  // Gives p something to refer to when no row is chosen; put() then writes blanks, so defaults
  // such as the day counts do not appear.
  const pi::Policy none;
  const pi::Policy& p = inside ? rows_[static_cast<std::size_t>(row)] : none;
  auto put = [&](const char* field, const std::string& text) {
    shown(field)->setText(QString::fromStdString(inside ? text : std::string()));
  };
  put("name", p.name);
  put("company", p.company);
  put("policytype", policyTypeCaption(p.policytype));
  put("amt", p.amt.text());
  put("idate", c8toc(p.idate));
  put("insttype", installmentCaption(p.insttype));
  put("mamt", p.mamt.text());
  // A policy may have no maturity or due date; a blank one is shown blank without going through
  // c8toc().
  put("mdate", p.mdate.empty() ? std::string() : c8toc(p.mdate));
  put("pamt", p.pamt.text());
  put("duedate", p.duedate.empty() ? std::string() : c8toc(p.duedate));
  put("warnbef", std::to_string(p.warnbef));
  put("warnaft", std::to_string(p.warnaft));
  put("remark", p.remark);
  put("remark2", p.remark2);
  put("agtname", p.agtname);
  put("agtcode", p.agtcode);
  put("tableno", p.tableno);
}

// Rebuilds whether the entry was saved or left, so the list ends on the first policy, not on the
// one just edited.
void i_mas::openEntry(bool adding) {
  openi_masadd(shell_, {adding, adding ? std::string("xxxxxx") : current()});
  rebuild();
}

void i_mas::add() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pi::kPolicyMenu, "136")) return;
  openEntry(true);
}

void i_mas::edit() {
  if (!data::getrights(shell_.session, shell_.company.usercd, pi::kPolicyMenu, "146")) return;
  if (current().empty()) return;
  openEntry(false);
}

// Checks run in order: the right, a chosen policy, then its payments. The question is asked only
// when all three pass. Answering No still rebuilds, which moves the list back to the first policy.
void i_mas::del() {
  Session& session = shell_.session;
  if (!data::getrights(session, shell_.company.usercd, pi::kPolicyMenu, "1")) return;
  const std::string code = current();
  if (code.empty()) return;
  if (pi::policyHasPayments(session, code)) {
    session.ui().message(pi::kTransactionExists, "ORV :: Message", MsgIcon::Stop);
    return;
  }
  if (session.ui().message("Want to Delete this Record !! ", "ORV :: Message", MsgIcon::Question, MsgButtons::YesNo,
                           2) == MsgAnswer::Yes)
    pi::deletePolicy(session, code);
  rebuild();
}

void i_mas::keyPressEvent(QKeyEvent* event) {
  if (masters::handleListKey(*event, {[this] { add(); }, [this] { edit(); }, [this] { del(); }, {}})) return;
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returning true keeps the list from acting on the same key after the screen has handled it.
bool i_mas::eventFilter(QObject* watched, QEvent* event) {
  if (masters::isListFunctionKey(event)) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void openi_mas(Shell& shell) {
  i_mas screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::insure
