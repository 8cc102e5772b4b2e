/*
 * Asks for the depreciation rates of the fixed assets, writes the chart as a workbook and can post
 * the result to the accounts. view runs the steps in order: right, setup and date are checked
 * first, then the rate window changes the asset list in place, and that one list feeds the saved
 * rates and the chart, which in turn feeds the posting. The rate window works on the caller's
 * vector by reference, row i being asset i, so the vector must outlive the window and keep its
 * order and size while it is open.
 */
#include "forms/accr/deprichart.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/text.h"
#include "forms/accr/fbclstkf.h"
#include "forms/masters/master_list.h"

namespace orv::forms::accr {

namespace pa = programs::accounts;
using engine::Value;

namespace {

// A typed rate: 0 to 100 with up to two decimals, else std::nullopt.
std::optional<Decimal> rateOf(const QString& text) {
  const std::string t(engine::trim(text.toStdString()));
  // An empty cell is a rate of zero, not a refusal.
  if (t.empty()) return Decimal();
  const auto d = Decimal::parse(t);
  // 12.345 is refused for its third decimal and 100.01 for its size; 0 and 100 themselves pass.
  if (!d || d->negative() || *d > Decimal::whole(100) || d->rounded(2) != *d) return std::nullopt;
  return *d;
}

// Two decimals always, as the rate fields hold them.
QString rateText(const Decimal& d) { return QString::fromStdString(Amount::of(d.rounded(2)).text()); }

}  // namespace

deprirates::deprirates(Shell& shell, std::vector<pa::DepreciationAsset>& assets, bool readOnly)
    : ctx_(shell.session, shell.company, "DEPRIRATES.SCX"), assets_(assets), readOnly_(readOnly) {
  setObjectName("deprirates");
  ctx_.attach(this);
  setWindowTitle("Set Dep. Percent of Fixed Assets");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  grid = new QTableWidget(static_cast<int>(assets.size()), 3, this);
  grid->setObjectName("grdrates");
  grid->setHorizontalHeaderLabels({"List of Fixed Assets", "Dep. % 12months", "Dep. % 6months"});
  grid->verticalHeader()->hide();
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const int r = static_cast<int>(i);
    auto* name = new QTableWidgetItem(QString::fromStdString(assets[i].name.substr(0, 30)));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    grid->setItem(r, 0, name);
    const Decimal* rates[2] = {&assets[i].fullRate, &assets[i].halfRate};
    for (int c = 0; c < 2; ++c) {
      auto* value = new QTableWidgetItem(rateText(*rates[c]));
      value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (readOnly) value->setFlags(value->flags() & ~Qt::ItemIsEditable);
      grid->setItem(r, c + 1, value);
    }
  }
  if (!assets.empty()) grid->setCurrentCell(0, 1);
  // A rate outside 0 to 100 (or not a number) goes back to what it was.
  connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == 0) return;
    const std::size_t i = static_cast<std::size_t>(item->row());
    if (i >= assets_.size()) return;
    // The rate to fall back on is the one in the asset list, which this window changes only in
    // takeValues. With 15 stored, typing 10 and then 150 brings back 15.00, not 10.00.
    const Decimal& stored = item->column() == 1 ? assets_[i].fullRate : assets_[i].halfRate;
    const auto typed = rateOf(item->text());
    const QString shown = rateText(typed.value_or(stored));
    // setText sends itemChanged again, so the comparison is what ends the round: 7.5 becomes 7.50,
    // and the second call finds the text already equal.
    if (item->text() != shown) item->setText(shown);
  });
  box->addWidget(grid);
  cmdclose = new controls::btn(this, "cmdclose", "&Close");
  box->addWidget(cmdclose);
  connect(cmdclose, &QPushButton::clicked, this, [this] { accept(); });
  fitFiguresGrid(grid, "100.00");
}

// May run twice, from done and again from rateWindow: the second run reads the same cells and
// gives the same rates. A cell that cannot be read as a rate leaves the asset's rate alone, and a
// stored rate of more than two decimals comes back rounded to the two the cell shows.
void deprirates::takeValues() {
  if (readOnly_) return;
  for (std::size_t i = 0; i < assets_.size(); ++i) {
    const int r = static_cast<int>(i);
    if (QTableWidgetItem* item = grid->item(r, 1)) assets_[i].fullRate = rateOf(item->text()).value_or(assets_[i].fullRate);
    if (QTableWidgetItem* item = grid->item(r, 2)) assets_[i].halfRate = rateOf(item->text()).value_or(assets_[i].halfRate);
  }
}

// accept() and reject() both end here, so leaving with Escape keeps the typed rates just as the
// Close button does.
void deprirates::done(int result) {
  takeValues();
  QDialog::done(result);
}

deprichart::deprichart(Shell& shell)
    : shell_(shell), ctx_(shell.session, shell.company, "DEPRICHART.SCX"), xmlobj_(shell.session, shell.company) {
  setObjectName("deprichart");
  ctx_.attach(this);
  setWindowTitle("Depreciation Chart");
  setModal(true);
  // The window changes the vector it is given, so the caller finds the new rates in its own list
  // after the call.
  rateWindow = [this](std::vector<pa::DepreciationAsset>& assets, bool readOnly) {
    deprirates window(shell_, assets, readOnly);
    masters::runModal(shell_.session, window);
    window.takeValues();
  };
  showChart = [](report::xmlobj& x) { x.xmlshow(); };

  auto* grid = new QGridLayout(this);
  int row = 0;
  auto* lblyesno = new controls::lbl(this, "lblyesno", "Post Depreciation in Account");
  // Room for the caption when the pointer turns it bold.
  QFont bold = lblyesno->font();
  bold.setBold(true);
  lblyesno->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(lblyesno->text()) + 8);
  grid->addWidget(lblyesno, row, 0);
  auto* holder = new QWidget(this);
  holder->setObjectName("yesNoOpt");
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  yesNoOpt = new QButtonGroup(this);
  int id = 0;
  for (const char* c : {"Yes", "No"}) {
    auto* b = new QRadioButton(c, holder);
    b->setObjectName(QString("option%1").arg(++id));
    yesNoOpt->addButton(b, id);
    line->addWidget(b);
  }
  line->addStretch();
  yesNoOpt->button(2)->setChecked(true);
  grid->addWidget(holder, row++, 1);
  grid->addWidget(new controls::lbl(this, "lblpostdate", "Date of Account Post"), row, 0);
  postDate = new controls::txt(this, "postDate", controls::txt::Kind::Date);
  postDate->setMaximumWidth(110);
  postDate->setValue(Value::date(pa::lastDepreciationDate(shell.session)));
  grid->addWidget(postDate, row++, 1);
  auto* buttons = new QHBoxLayout;
  cmdView = new controls::btn(this, "cmdView", "&View");
  cmdExit = new controls::btn(this, "cmdExit", "E&xit");
  buttons->addStretch();
  buttons->addWidget(cmdView);
  buttons->addWidget(cmdExit);
  grid->addLayout(buttons, row++, 0, 1, 2);
  grid->setColumnStretch(2, 1);
  connect(yesNoOpt, &QButtonGroup::idClicked, this, [this] { postChosen(); });
  connect(cmdView, &QPushButton::clicked, this, [this] { view(); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { accept(); });
  // Checking "No" in code sends no idClicked, so it takes this call to disable the date box at the
  // start.
  postChosen();
  setMinimumWidth(520);
  adjustSize();
  yesNoOpt->button(2)->setFocus();
}

void deprichart::postChosen() { postDate->setEnabled(yesNoOpt->checkedId() == 1); }

bool deprichart::view() {
  Session& session = shell_.session;
  const bool posting = yesNoOpt->checkedId() == 1;
  // Changing the rates and posting the journal need more than the view right.
  const bool mayChange = data::hasRight(pa::companyTable(session, "udata"), shell_.company.usercd, "depcht", "1346");
  // Without the right the chart can still be viewed with "No"; the rate window is then read only
  // and no rates are saved.
  if (posting && !mayChange) {
    session.ui().message("You are not authorized", "Authorization", MsgIcon::Stop);
    return false;
  }
  pa::DepreciationSetup setup = pa::readDepreciationSetup(session);
  if (!setup.refusal.empty()) {
    // A refusal that comes with the account filled in is taken to mean there are no assets, and
    // closes the screen; without the account the screen stays open.
    const bool noAssets = setup.account.empty() == false;
    session.ui().message(setup.refusal, noAssets ? "ORV::Alert" : "ORV::Error", MsgIcon::Stop);
    if (noAssets) reject();
    return false;
  }
  const std::string date(engine::trim(postDate->value().asText()));
  // The date matters for posting alone; with "No" it is neither checked nor used.
  if (posting && date.empty()) {
    session.ui().message("Date of Account Post is empty", "ORV::Error", MsgIcon::Stop);
    postDate->setFocus();
    return false;
  }
  rateWindow(setup.assets, !mayChange);
  // Saved before the chart and the posting, so the rates stay stored even if the posting is
  // refused below.
  if (mayChange) pa::saveDepreciationRates(session, setup.assets);
  const pa::DepreciationChart chart = pa::depreciationChart(session, setup.assets);
  pa::writeDepreciationChart(chart, xmlobj_);
  showChart(xmlobj_);
  if (!posting) return true;
  const pa::DepreciationPosting posted = pa::postDepreciation(session, setup, chart, date);
  // The chart is already written and shown by now; false here means only that the posting was
  // refused.
  if (!posted.refusal.empty()) {
    session.ui().message(posted.refusal, "ORV::Error", MsgIcon::Stop);
    return false;
  }
  return true;
}

void deprichart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void opendeprichart(Shell& shell) {
  deprichart screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::accr
