/*
 * Builds the ledger list with its balance and narration boxes for the screens that inherit
 * LedgerPanel, and fills them from a ledger already worked out. The panel must be built first,
 * since the other methods write to the widgets made there. A screen then fills the list and
 * totals, and asks for the current line's details whenever the row changes. The panel keeps no
 * lines of its own: a row number in the list is an index into the vector the caller passes.
 */
#include "forms/accr/ledger_panel.h"

#include <QTreeWidget>

#include "controls/lbl.h"
#include "controls/lst.h"
#include "engine/table.h"
#include "lib/date.h"
#include "programs/accounts/money.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

controls::txt* readOnlyBox(QWidget* parent, const QString& name, controls::txt::Kind kind) {
  auto* t = new controls::txt(parent, name, kind);
  t->setReadOnly(true);
  t->setFocusPolicy(Qt::NoFocus);
  return t;
}

// The returned grid has no place in `box` yet. Row 3, column 4 stays free, because the Linked Book
// box ends at column 2; lgr_anex puts its Exit button there.
QGridLayout* LedgerPanel::buildLedgerPanel(QWidget* page, QVBoxLayout* box, const char* widths) {
  lstledger = new controls::clist(page, "lstledger");
  lstledger->title = "A/c Ledger";
  lstledger->setColnos(6);
  lstledger->setColwdth(widths);
  lstledger->setColhdng("Date,Partidulars,Debit,Credit,Balance,C/D");
  lstledger->setMinimumHeight(250);
  box->addWidget(lstledger, 1);

  auto* bottom = new QGridLayout;
  bottom->addWidget(new controls::lbl(page, "lblopening", "Opening Balance"), 0, 0);
  txtopening = readOnlyBox(page, "txtopening");
  bottom->addWidget(txtopening, 0, 1);
  txtclosing = readOnlyBox(page, "txtclosing");
  txtcredits = readOnlyBox(page, "txtcredits");
  txtdebits = readOnlyBox(page, "txtdebits");
  bottom->addWidget(txtdebits, 0, 2);
  bottom->addWidget(txtcredits, 0, 3);
  bottom->addWidget(txtclosing, 0, 4);
  bottom->addWidget(new controls::lbl(page, "lblnaration", "Naration"), 1, 0);
  for (int i = 0; i < 4; ++i) {
    txtnar[i] = readOnlyBox(page, QString("txtnar%1").arg(i + 1));
    // Two boxes to a row, each two columns wide: i = 0, 1, 2, 3 go to row and column (1,1), (1,3),
    // (2,1), (2,3).
    bottom->addWidget(txtnar[i], 1 + i / 2, 1 + i % 2 * 2, 1, 2);
  }
  bottom->addWidget(new controls::lbl(page, "lblbook", "Linked Book"), 3, 0);
  txtbook = readOnlyBox(page, "txtbook");
  bottom->addWidget(txtbook, 3, 1, 1, 2);
  return bottom;
}

void LedgerPanel::fillLedgerList(const std::vector<pa::LedgerLine>& lines, bool longDates, const char* cursorName) {
  // Amounts are 12 characters at least and wider when they need it (crores
  // with the paise), so the columns hold the widest the ledger can store.
  engine::Cursor rows({{"date", 'C', longDates ? 10 : 8, 0}, {"desa", 'C', 30, 0}, {"debit", 'C', 17, 0}, {"credit", 'C', 17, 0},
                       {"bal", 'C', 17, 0}, {"cd", 'C', 1, 0}},
                      cursorName);
  // Rows keep the order of `lines`, which showLedgerLine relies on. One of debit and credit holds
  // the amount and the other 12 blanks, while "cd" gives the side of the running balance, not of
  // the line.
  for (const pa::LedgerLine& l : lines)
    rows.appendRecord({{"date", Value(longDates ? c8toc(l.date) : c8toc8(l.date))},
                       {"desa", Value(l.desa)},
                       {"debit", Value(l.amt.debit() ? pa::amountText(l.amt) : std::string(12, ' '))},
                       {"credit", Value(!l.amt.debit() ? pa::amountText(l.amt) : std::string(12, ' '))},
                       {"bal", Value(pa::amountText(l.bal))},
                       {"cd", Value(l.bal.debit() ? "D" : "C")}});
  rows.goTop();
  lstledger->list1->setRows(rows);
  if (!lines.empty()) lstledger->list1->setCurrentRowIndex(0);
}

void LedgerPanel::showLedgerTotals(const pa::AccountLedger& shown) {
  txtopening->setText(QString::fromStdString(pa::balanceText(shown.opening)));
  txtclosing->setText(QString::fromStdString(pa::balanceText(shown.closing)));
  txtcredits->setText(QString::fromStdString(pa::amountOf(shown.credits).text()));
  txtdebits->setText(QString::fromStdString(pa::amountOf(shown.debits).text()));
}

const pa::LedgerLine* LedgerPanel::showLedgerLine(Session& session, const std::vector<pa::LedgerLine>& lines) {
  const int row = lstledger->list1->currentRowIndex();
  for (controls::txt* t : txtnar) t->clear();
  txtbook->clear();
  // The boxes are already cleared here, so an empty list leaves no text from an earlier line.
  if (row < 0 || row >= static_cast<int>(lines.size())) return nullptr;
  const pa::LedgerLine& l = lines[static_cast<std::size_t>(row)];
  const std::string* texts[] = {&l.desa, &l.desb, &l.des3, &l.des4};
  for (int i = 0; i < 4; ++i) txtnar[i]->setText(QString::fromStdString(*texts[i]));
  // The book code is the first three characters without padding: "CB 00017" gives "CB". A blank
  // code skips the seek and leaves the book box empty.
  const std::string book = pa::trim(l.unq.substr(0, 3));
  engine::Table& books = pa::companyTable(session, "bk");
  pa::KeepPlace keep(books);
  books.setOrder("code");
  if (!book.empty() && books.seek(book, engine::CompareMode::Exact))
    txtbook->setText(QString::fromStdString(books.trimmed("name")));
  // Points into the caller's vector, so it is good only until that vector is changed or replaced.
  return &l;
}

}  // namespace orv::forms::accr
