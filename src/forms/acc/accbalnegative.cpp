/*
 * Shows the negative-balance rows of one book in a modal list. The constructor does all the work:
 * it builds the controls, computes the listing and fills the list from it, and afterwards the
 * screen only waits to be closed.
 */
#include "forms/acc/accbalnegative.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/acc/book_list.h"
#include "forms/masters/master_list.h"

namespace orv::forms::acc {

accbalnegative::accbalnegative(Shell& shell, const std::string& book, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "ACCBALNEGATIVE.SCX") {
  setObjectName("accbalnegative");
  ctx_.attach(this);
  setWindowTitle("Negative Balance");
  setModal(true);
  lstbook = new controls::clist(this, "lstbook");
  lstbook->title = "Book List";
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  auto* box = new QVBoxLayout(this);
  box->addWidget(lstbook, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  // Computed once, for the branch the session is in now; the member keeps the rows for listing(),
  // and nothing here refreshes them.
  listing_ = programs::vouchers::negativeBalanceListing(shell.session, book, shell.session.globals().branchcode);
  fillList(lstbook, bookColumns(), kBookWidths, bookLines(listing_));
  setMinimumSize(860, 420);
  resize(980, 520);
  lstbook->list1->setFocus();
}

void openaccbalnegative(Shell& shell, const std::string& book) {
  accbalnegative screen(shell, book);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
