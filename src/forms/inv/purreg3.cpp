/*
 * Lets the user pick a purchase book and two dates, then writes Purchase Register 3 as a workbook
 * and shows it. The constructor loads the books into books_ and the combo box in the same order,
 * and print uses the combo's index to find the book's code. openpurreg3 runs the screen modally
 * and keeps it only for that one call.
 */
#include "forms/inv/purreg3.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "report/xmlobj.h"

namespace orv::forms::inv {

namespace pi = programs::inv;

namespace {
// Gives the box's value without trailing blanks. An all-blank value becomes "", because npos + 1
// wraps to 0 and everything is erased.
std::string stored(const controls::txt* box) {
  std::string t = box->value().asText();
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}
}  // namespace

purreg3::purreg3(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "PURREG3.SCX") {
  setObjectName("purreg3");
  ctx_.attach(this);
  setWindowTitle("Purchase Register 3");
  auto* g = new QGridLayout(this);
  auto* title = new QLabel("Purchase Register 3", this);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  title->setFont(f);
  g->addWidget(title, 0, 0, 1, 4);
  cmbbook = new QComboBox(this);
  cmbbook->setObjectName("cmbbook");
  cmbbook->setMinimumWidth(260);
  books_ = pi::purchaseBooks(shell.session);
  // Items are added in the order of books_ and the combo is not sorted, so item 2 is books_[2].
  // Sorting or filtering one without the other would print the wrong book.
  for (const auto& b : books_) cmbbook->addItem(QString::fromStdString(b.name));
  g->addWidget(new QLabel("SELECT BOOK", this), 1, 0);
  g->addWidget(cmbbook, 1, 1, 1, 3);
  txtfrom = new controls::txt(this, "txtfrom", controls::txt::Kind::Date);
  txtto = new controls::txt(this, "txtto", controls::txt::Kind::Date);
  for (auto* box : {txtfrom, txtto}) {
    box->datecheck = false;
    box->setValue(engine::Value::date(Date::today().stored()));
    box->setFixedWidth(100);
  }
  g->addWidget(new QLabel("From", this), 2, 0);
  g->addWidget(txtfrom, 2, 1);
  g->addWidget(new QLabel("To", this), 2, 2);
  g->addWidget(txtto, 2, 3);
  auto* buttons = new QHBoxLayout;
  cmdprint = new controls::btn(this, "cmdprint", "Print");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  buttons->addStretch(1);
  buttons->addWidget(cmdprint);
  buttons->addWidget(cmdexit);
  g->addLayout(buttons, 3, 0, 1, 4);
  connect(cmdprint, &QPushButton::clicked, this, [this] { print(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  cmbbook->setFocus();
}

void purreg3::print() {
  // The index is -1 while the combo is empty, so it is checked before it is used on books_.
  const int at = cmbbook->currentIndex();
  if (at < 0 || at >= static_cast<int>(books_.size())) {  // the company has no purchase book
    cmbbook->setFocus();
    return;
  }
  // The dates go on as they are typed: this screen does not check that they are filled or in
  // order.
  const std::string from = stored(txtfrom), to = stored(txtto);
  // A new workbook object is made for each print, so nothing carries over from the register
  // printed before. It is shown only after purchaseRegister3 has filled it.
  report::xmlobj xmlobj(shell_.session, shell_.company);
  pi::purchaseRegister3(shell_.session, xmlobj, books_[static_cast<std::size_t>(at)].code, from, to);
  xmlobj.xmlshow();
}

void purreg3::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void openpurreg3(Shell& shell) {
  purreg3 screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
