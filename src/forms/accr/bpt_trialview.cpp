/*
 * Shows the stored trial balance as a list of schedules or accounts, with the totals of both sides
 * and their difference. readList is the centre of it: it fills the list and codes_ together, row
 * for row, so that a row index leads to the code that rowChanged, openRow and the account search
 * work with. The radio ids are the ViewStyle values, and the checked radio is the one place where
 * the style is kept. The list shows stored figures, so rebuild and the return from an opened
 * schedule or ledger run trialbld first and read the list after it.
 */
#include "forms/accr/bpt_trialview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lst.h"
#include "forms/accr/annex.h"
#include "forms/accr/lgr_anex.h"
#include <QFontMetrics>
#include <QStyle>
#include "forms/masters/master_list.h"
#include "programs/accounts/ledger.h"
#include "programs/accounts/trialbld.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Field;
using engine::Value;

namespace {

std::string amount12(pa::Paise p) { return pa::amountText(p); }

// Accounts with a balance by name, for the "Account Search" box.
std::unique_ptr<engine::Cursor> searchCursor(Session& session) {
  // The first three fields match the three columns and widths set on cmbsearch; code comes fourth,
  // outside the shown columns, and is the value a choice gives back.
  auto out = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 30, 0}, {"add1", 'C', 30, 0}, {"city", 'C', 20, 0}, {"code", 'C', 6, 0}},
      "tbsearch");
  auto accounts = pa::trialAccounts(session);
  std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& a : accounts)
    out->appendRecord({{"name", Value(a.name)}, {"add1", Value(a.add1)}, {"city", Value(a.city)}, {"code", Value(a.code)}});
  out->goTop();
  return out;
}

}  // namespace

bpt_trialview::bpt_trialview(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "BPT_TRIALVIEW.SCX") {
  setObjectName("bpt_trialview");
  ctx_.attach(this);
  setWindowTitle("TRIAL BALANCE");
  setModal(true);
  auto* box = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* styles = new QGroupBox("Choose Style", this);
  styles->setObjectName("optview");
  auto* row = new QHBoxLayout(styles);
  optview = new QButtonGroup(this);
  const char* captions[] = {"Schedule Wise", "Name Wise", "City+Name Wise"};
  // Ids start at 1 to match ViewStyle: the first caption is ScheduleWise, the third CityNameWise.
  // A caption moved in the array without its enum value would make viewStyle() answer with the
  // wrong style.
  for (int i = 0; i < 3; ++i) {
    auto* option = new QRadioButton(captions[i], styles);
    option->setObjectName(QString("option%1").arg(i + 1));
    optview->addButton(option, i + 1);
    row->addWidget(option);
  }
  top->addWidget(styles);
  top->addWidget(new controls::lbl(this, "lbldate", "As on"));
  txtdate = new controls::txt(this, "txtdate", controls::txt::Kind::Date);
  txtdate->setMaximumWidth(110);
  txtdate->datecheck = false;
  top->addWidget(txtdate);
  cmdrebuild = new controls::btn(this, "cmdrebuild", "&Rebuild Trial Balance");
  top->addWidget(cmdrebuild);
  top->addStretch();
  box->addLayout(top);

  auto* search = new QHBoxLayout;
  search->addWidget(new controls::lbl(this, "lblsearch", "Account Search"));
  cmbsearch = new controls::dropdownlst(this, "cmbsearch");
  cmbsearch->source = [](Session& s) { return searchCursor(s); };
  cmbsearch->ialias = "ctbsearch";
  cmbsearch->iorder = "name";
  cmbsearch->codevalue = "code";
  cmbsearch->cols = 3;
  cmbsearch->colwidth = "250,200,150";
  cmbsearch->invokemaster = true;
  cmbsearch->invokealias = "acc";
  cmbsearch->setMinimumWidth(420);
  search->addWidget(cmbsearch);
  search->addStretch();
  box->addLayout(search);

  // Four columns in the order of the fields readList builds. The widths are only a start;
  // fitColumns replaces them when the list is resized.
  lstannex = new controls::clist(this, "lstannex");
  lstannex->title = "ANNEXURE";
  lstannex->setColnos(4);
  lstannex->setColwdth("300,200,120,120");
  lstannex->setColhdng("Account,City/Annexure,Dr.Balance,Cr.Balance");
  lstannex->setMinimumHeight(300);
  box->addWidget(lstannex, 1);
  lstannex->list1->installEventFilter(this);
  lstannex->InteractiveChange = [this] { rowChanged(); };
  connect(lstannex->list1, &QTreeWidget::itemDoubleClicked, this, [this] { openRow(); });

  auto* totals = new QHBoxLayout;
  txtdr = new controls::txt(this, "txtdr");
  txtcr = new controls::txt(this, "txtcr");
  txtdiffdr = new controls::txt(this, "txtdiffdr");
  txtdiffcr = new controls::txt(this, "txtdiffcr");
  for (controls::txt* t : {txtdr, txtcr, txtdiffdr, txtdiffcr}) {
    t->setReadOnly(true);
    t->setAlignment(Qt::AlignRight);
    t->setFocusPolicy(Qt::NoFocus);
  }
  totals->addWidget(new controls::lbl(this, "lbltotals", "Totals:"));
  totals->addWidget(txtdr);
  totals->addWidget(txtcr);
  lbldiff = new controls::lbl(this, "lbldiff", "Difference in Trial Balance");
  totals->addWidget(lbldiff);
  totals->addWidget(txtdiffdr);
  totals->addWidget(txtdiffcr);
  totals->addStretch();
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  totals->addWidget(cmdexit);
  box->addLayout(totals);

  // idClicked comes from a user's click alone; setChecked in code does not send it, which is why
  // setViewStyle and refreshView call readList themselves.
  connect(optview, &QButtonGroup::idClicked, this, [this](int) { readList(); });
  connect(cmdrebuild, &QPushButton::clicked, this, [this] { rebuild(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { accept(); });
  // The other half of rowChanged: a code chosen in the box moves the list to its row. By schedule
  // the rows hold schedule codes, so an account code must not be looked up among them.
  cmbsearch->interchange = [this] {
    if (viewStyle() == ViewStyle::ScheduleWise) return;
    const std::string code = cmbsearch->seleval();
    for (int i = 0; i < rowCount(); ++i)
      if (codes_[static_cast<std::size_t>(i)] == code) lstannex->list1->setCurrentRowIndex(i);
  };
  cmbsearch->setSourcetype(3);

  // The list shows what the last build stored, so the box shows the date
  // that build was made for; the report date only while nothing recorded one
  // (in a later session `date2` is today, not the figures' date).
  const std::string built = pa::figuresDate(shell.session);
  // Figures built for 20240331 show that date even when date2 is 20240630; trialBalanceDate is
  // asked only when both the recorded date and date2 are empty.
  const std::string date = !built.empty()                ? built
                           : shell.company.date2.empty() ? pa::trialBalanceDate(shell.session)
                                                         : shell.company.date2;
  txtdate->setValue(Value::date(date));
  // Comes after the widgets exist, since readList writes to the list, the totals and the
  // difference line.
  refreshView();
  // As large as the screen, and the user may make it smaller: the columns
  // follow the list's width.
  resize(1000, 640);
  setWindowState(Qt::WindowMaximized);
}

// Example: a list 1000 pixels wide with a frame of 1, a scroll bar of 16 and amount columns of
// 120. inside is 982, room is 982 - 240 - 8 = 734, account gets 734 * 3 / 5 = 440 and other the
// remaining 294. With a room of 300 the least widths 220 and 140 win, 360 together, so the columns
// no longer fit the list.
void bpt_trialview::fitColumns() {
  controls::lst* list = lstannex->list1;
  const QFontMetrics fm(list->font());
  // The amount columns hold the largest balance the field takes; the two
  // name columns share what is left, the account the larger part.
  const int amount = std::max(110, fm.horizontalAdvance("99,99,99,999.99 ") + 12);
  // The list's width less its frame and a vertical scroll bar's room.
  const int inside = list->width() - 2 * list->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int room = inside - 2 * amount - 8;
  const int account = std::max(220, room * 3 / 5);
  const int other = std::max(140, room - account);
  const std::string widths = std::to_string(account) + "," + std::to_string(other) + "," +
                             std::to_string(amount) + "," + std::to_string(amount);
  if (widths == lstannex->colwdth()) return;
  lstannex->setColwdth(widths);
}

bpt_trialview::ViewStyle bpt_trialview::viewStyle() const { return static_cast<ViewStyle>(optview->checkedId()); }
void bpt_trialview::setViewStyle(ViewStyle style) {
  optview->button(static_cast<int>(style))->setChecked(true);
  readList();
}

void bpt_trialview::refreshView() {
  optview->button(1)->setChecked(true);
  cmbsearch->refresh();
  readList();
}

void bpt_trialview::readList() {
  auto rows = std::make_unique<engine::Cursor>(
      std::vector<Field>{{"name", 'C', 40, 0}, {"other", 'C', 20, 0}, {"dr", 'C', 17, 0}, {"cr", 'C', 17, 0}},
      "tbview");
  codes_.clear();
  pa::Paise dr, cr;
  // Writes one row and its code in the same step, so codes_ stays in line with the list. A
  // negative balance is a debit: -500 goes to the Dr. column and adds 500 to dr, while zero or
  // more goes to Cr. The other column gets empty text, not a zero, which is why both amount fields
  // are character fields.
  auto add = [&](const std::string& code, const std::string& name, const std::string& other, pa::Paise balance) {
    rows->appendRecord({{"name", Value(name)}, {"other", Value(other)},
                        {"dr", Value(balance.negative() ? amount12(balance) : std::string())},
                        {"cr", Value(balance.negative() ? std::string() : amount12(balance))}});
    codes_.push_back(code);
    (balance.negative() ? dr : cr) += balance.magnitude();
  };
  if (viewStyle() == ViewStyle::ScheduleWise) {
    auto schedules = pa::trialSchedules(shell_.session);
    std::stable_sort(schedules.begin(), schedules.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& s : schedules) add(s.code, s.name, s.anex, s.balance);
  } else {
    auto accounts = pa::trialAccounts(shell_.session);
    const bool byCity = viewStyle() == ViewStyle::CityNameWise;
    // City breaks ties between equal names in both styles. Zed of Agra comes before Amit of Delhi
    // by city, and after him by name.
    std::stable_sort(accounts.begin(), accounts.end(), [byCity](const auto& a, const auto& b) {
      if (byCity && a.city != b.city) return a.city < b.city;
      if (a.name != b.name) return a.name < b.name;
      return a.city < b.city;
    });
    for (const auto& a : accounts) add(a.code, a.name, a.city, a.balance);
  }
  rows->goTop();
  lstannex->list1->setRows(*rows);
  txtdr->setText(QString::fromStdString(pa::amountText(dr)));
  txtcr->setText(QString::fromStdString(pa::amountText(cr)));
  // The difference is shown on the side that is short: with dr 900 and cr 1000 diff is 100 and
  // goes to the Dr. box, the amount that would make both sides equal. When diff is zero the
  // caption and both boxes are hidden.
  const pa::Paise diff = cr - dr;
  lbldiff->setVisible(!diff.isZero());
  txtdiffdr->setVisible(!diff.isZero());
  txtdiffcr->setVisible(!diff.isZero());
  txtdiffdr->setText(diff.positive() ? QString::fromStdString(pa::amountText(diff)) : QString());
  txtdiffcr->setText(diff.negative() ? QString::fromStdString(pa::amountText(diff)) : QString());
  if (rowCount() > 0) lstannex->list1->setCurrentRowIndex(0);
}

void bpt_trialview::rowChanged() {
  if (viewStyle() == ViewStyle::ScheduleWise) return;
  const int row = lstannex->list1->currentRowIndex();
  if (row >= 0 && row < rowCount()) cmbsearch->setSeleval(codes_[static_cast<std::size_t>(row)]);
}

void bpt_trialview::openRow() {
  const int row = lstannex->list1->currentRowIndex();
  if (row < 0 || row >= rowCount()) return;
  const std::string code = codes_[static_cast<std::size_t>(row)];
  if (viewStyle() == ViewStyle::ScheduleWise) {
    // Both are set before annex is made; grp21 is cleared so that no earlier value stays beside
    // the new schedule.
    menuGlobals(shell_.session).asch21 = code;
    menuGlobals(shell_.session).grp21.clear();
    annex screen(shell_, code, "");
    masters::runModal(shell_.session, screen);
  } else {
    // Returns before the build below: no ledger was opened, so there is nothing to build again
    // for.
    if (pa::isBookAccount(code)) {
      shell_.session.ui().message("Account Books Selected", "ORV:Error", MsgIcon::Stop);
      return;
    }
    lgr_anex screen(shell_, code);
    masters::runModal(shell_.session, screen);
  }
  // Built again as on the date of the figures the view shows (none before
  // any build has recorded one: a blank date would build the openings alone).
  const std::string asOn = pa::statementDate(shell_.session);
  if (!pa::trim(asOn).empty()) pa::trialbld(shell_.session, false, asOn);
  // Unlike rebuild, this leaves date2 and the chosen style as they are, but the current row goes
  // back to the first.
  readList();
}

void bpt_trialview::rebuild() {
  const std::string date = txtdate->value().asText();
  // date2 belongs to the shell's company, so the typed date outlasts this window. refreshView then
  // puts the style back to Schedule Wise.
  shell_.company.date2 = date;
  pa::trialbld(shell_.session, false, date);
  refreshView();
}

void bpt_trialview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool bpt_trialview::eventFilter(QObject* watched, QEvent* event) {
  // A resize is only listened to; it goes on to the base class, so the list still handles it.
  if (watched == lstannex->list1 && event->type() == QEvent::Resize) fitColumns();
  if (watched == lstannex->list1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F5) {
      readList();
      return true;
    }
    if (key->key() == Qt::Key_F3) {
      // F3 opens accounts only; by schedule the key is swallowed without effect.
      if (viewStyle() != ViewStyle::ScheduleWise) openRow();
      return true;
    }
    // Stopped here so that Enter does not go on to the dialog, where QDialog would press its
    // default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      openRow();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace orv::forms::accr
