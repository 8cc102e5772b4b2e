/*
 * Runs one screen class for two styles of serial register. The opener passes the style, and the
 * constructor reads the sales or purchase kind from the analysis hand-over; together they decide
 * the titles, the book list and the options. print() checks the period, takes the options as they
 * stand, has the register written, shows it and returns the run.
 */
#include "forms/invr/salregstyle3.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/invr/cmana.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;

namespace {

const char* screenName(pr::SerialStyle style) { return style == pr::SerialStyle::Four ? "salregstyle4" : "salregstyle3"; }

}  // namespace

salregstyle::salregstyle(Shell& shell, pr::SerialStyle style)
    : shell_(shell),
      style_(style),
      ctx_(shell.session, shell.company, style == pr::SerialStyle::Four ? "SALREGSTYLE4.SCX" : "SALREGSTYLE3.SCX"),
      xmlobj_(shell.session, shell.company) {
  setObjectName(screenName(style));
  ctx_.attach(this);
  // The kind is the menu's runType as the screen opens.
  runtype_ = analysisHandOver(shell.session).runType == "SALE" ? "SALE" : "PURCHASE";
  // The window title goes by style first and by kind only for style 3, while the heading and the
  // book list go by kind alone. sales() reads runtype_, so that must be set before this point.
  const bool four = style == pr::SerialStyle::Four;
  setWindowTitle(four ? "Sales Register Style 4" : sales() ? "Sales Register Style 3" : "Purchase Register 2");
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lblheading = heading(this, "lblheading", sales() ? "SALES REGISTER" : "PURCHASE REGISTER");
  box->addWidget(lblheading, 0, Qt::AlignHCenter);
  auto* g = new QGridLayout;
  const RegisterChoices choices = registerChoices(this, g, shell.company, sales() ? 'S' : 'P');
  date = choices.date;
  chkbookwise = choices.bookWise;
  cmbbook = choices.book;
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addLayout(g);
  centre->addStretch(1);
  box->addLayout(centre);
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  // Leaving the list keeps the chosen book's code.
  cmbbook->interchange = [this] { bkCd = cmbbook->seleval(); };
  date->Date1->setFocus();
}

pr::SerialOptions salregstyle::options() {
  pr::SerialOptions o;
  o.style = style_;
  o.sales = sales();
  o.from = date->from().stored();
  o.to = date->to().stored();
  o.bookWise = chkbookwise->isChecked();
  // The list is read again here, so the book is right even if Print is pressed before interchange
  // has run. The code and name are filled whether or not Book Wise is ticked; bookWise carries the
  // tick separately.
  bkCd = cmbbook->seleval();
  o.book = bkCd;
  o.bookName = bookListName(cmbbook);
  o.busstype = static_cast<int>(shell_.company.BUSSTYPE);
  o.qtyDecimal = static_cast<int>(shell_.company.QTYDECIMAL);
  return o;
}

pr::SerialRun salregstyle::print() {
  // A refused period returns a default run before xmlobj_ is touched. The Print button ignores the
  // result, which serves code that calls print() itself.
  if (!periodOk(shell_.session, date)) return {};
  const pr::SerialRun run = pr::printSerialRegister(shell_.session, xmlobj_, options());
  xmlobj_.xmlshow();
  return run;
}

// The run type has to be handed over before this call, because the constructor reads it once.
void opensalregstyle3(Shell& shell) {
  salregstyle screen(shell, pr::SerialStyle::Three);
  masters::runModal(shell.session, screen);
}

void opensalregstyle4(Shell& shell) {
  salregstyle screen(shell, pr::SerialStyle::Four);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
