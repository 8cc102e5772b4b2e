/*
 * Sets a bill's stored rates against the broker's and lets the user decide, rate by rate, which to
 * take over. checkRates() is the way in: it returns the stored rates at once if nothing differs,
 * and otherwise runs the dialog and returns its result. That result starts as the stored rates and
 * is replaced only in update(), so leaving in another way changes nothing. The tick boxes and
 * rows_ run in parallel, one box for each difference in the same order.
 */
#include "forms/shares/s_chkval.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMoveEvent>

#include "forms/masters/master_list.h"

namespace orv::forms::shares {

namespace ps = programs::shares;

namespace {

// A rate seven characters wide with two decimals.
QString shown(const Decimal& d) { return QString::fromStdString(d.rounded(2).text()).rightJustified(7); }

}  // namespace

s_chkval::s_chkval(Shell&, const ps::ShareRates& stored, const std::vector<ps::RateDifference>& rows)
    : result(stored), stored_(stored), rows_(rows) {
  setObjectName("s_chkval");
  setWindowTitle("Values Difference");
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Old Values", this), 0, 1);
  grid->addWidget(new QLabel("New Values", this), 0, 2);
  grid->addWidget(new QLabel("Update", this), 0, 3);
  int r = 1;
  for (const ps::RateDifference& d : rows_) {
    // The numeric value of the rate is the index of its caption, so the order of kRateNames must
    // match it.
    grid->addWidget(new QLabel(ps::kRateNames[static_cast<std::size_t>(d.rate)], this), r, 0);
    for (auto [col, value] : {std::pair{1, d.stored}, std::pair{2, d.broker}}) {
      auto* l = new QLabel(shown(value), this);
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->setFont(QFont("Monospace"));
      grid->addWidget(l, r, col);
    }
    auto* tick = new QCheckBox(this);
    tick->setObjectName(QString("chk%1").arg(r));
    ticks.push_back(tick);
    grid->addWidget(tick, r, 3);
    // Looks at all the boxes again, since clearing one may leave others ticked. cmdupdate is
    // created after this loop, so no box may be toggled before then.
    connect(tick, &QCheckBox::toggled, this, [this] {
      bool any = false;
      for (QCheckBox* t : ticks) any = any || t->isChecked();
      cmdupdate->setEnabled(any);
    });
    ++r;
  }
  cmdupdate = new controls::btn(this, "cmdupdate", "Update");
  cmdexit = new controls::btn(this, "cmdexit", "Exit");
  cmdupdate->setEnabled(false);
  for (controls::btn* b : {cmdupdate, cmdexit}) b->setAutoDefault(true);
  // r now stands one past the last difference: with three of them in rows 1 to 3, the buttons go
  // in row 4.
  grid->addWidget(cmdupdate, r, 1);
  grid->addWidget(cmdexit, r, 2);
  connect(cmdupdate, &QPushButton::clicked, this, [this] { update(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  if (!ticks.empty()) ticks.front()->setFocus();
}

void s_chkval::update() {
  std::vector<bool> ticked;
  for (QCheckBox* t : ticks) ticked.push_back(t->isChecked());
  result = ps::ratesChosen(stored_, rows_, ticked);
  accept();
}

// Not movable: the window goes back where it was first shown.
void s_chkval::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Moves before the window is visible belong to its placement and are not held against it.
  if (!isVisible()) return;
  if (!placed_) {
    place_ = pos();
    placed_ = true;
  } else if (pos() != place_) {
    // This raises another move event; once pos() equals place_ nothing more is done, which ends
    // the exchange.
    move(place_);
  }
}

// Esc does not close it: only "Update" and "Exit" do.
void s_chkval::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

ps::ShareRates checkRates(Shell& shell, const ps::ShareRates& stored, const ps::ShareRates& broker) {
  const std::vector<ps::RateDifference> rows = ps::rateDifferences(stored, broker);
  if (rows.empty()) return stored;
  s_chkval dialog(shell, stored, rows);
  masters::runModal(shell.session, dialog);
  return dialog.result;
}

}  // namespace orv::forms::shares
