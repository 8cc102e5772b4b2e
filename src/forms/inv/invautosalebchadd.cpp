/*
 * Lets the user tick vehicles in a stock list and hands the ticked ones back to the caller. The
 * ticks and the search text live in pick_; the list is a picture of it, rebuilt after each tick.
 * Keys pressed in the list or the search box pass through eventFilter() first, which turns them
 * into ticks and searches. The result is set only on saving, and cancelling empties it.
 */
#include "forms/inv/invautosalebchadd.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace pl = programs::lines;

invautosalebchadd::invautosalebchadd(Shell& shell, std::vector<pl::OfferedVehicle> vehicles, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "INVAUTOSALEBCHADD.SCX"),
      pick_(std::move(vehicles)) {
  setObjectName("invautosalebchadd");
  ctx_.attach(this);
  setWindowTitle(kVehiclePickCaption);
  // No close box: the two buttons leave the window.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  lstchassis = new controls::clist(this, "lstchassis");
  lstchassis->title = "Chessis Stock List (Select by Sapce Key) ";
  lstchassis->setColnos(4);
  lstchassis->setColwdth("70,220,220,70");
  lstchassis->setColhdng("PDI No ,Chessis,Engine No,Selected");
  lstchassis->setMinimumHeight(280);
  // The list and the search box are both watched, since eventFilter() gives Space, letters and
  // Enter their meaning before the widgets see them.
  lstchassis->list1->installEventFilter(this);
  txtsearch = new controls::txt(this, "txtsearch");
  txtsearch->setMaxLength(9);
  txtsearch->installEventFilter(this);
  txttotal = new controls::txt(this, "txttotal", controls::txt::Kind::Number);
  txttotal->setDecimals(0);
  txttotal->setReadOnly(true);
  txttotal->setFocusPolicy(Qt::NoFocus);
  lblnotfound = new QLabel(this);
  lblnotfound->setObjectName("lblnotfound");
  cmdsave = new controls::btn(this, "cmdsave", "&Save && Exit");
  cmdcancel = new controls::btn(this, "cmdcancel", "&Cancel Entry");
  connect(cmdsave, &QPushButton::clicked, this, [this] { saveAndExit(); });
  connect(cmdcancel, &QPushButton::clicked, this, [this] { cancelEntry(); });

  auto* search = new QHBoxLayout;
  auto* searchLabel = new QLabel("Search ", this);
  searchLabel->setBuddy(txtsearch);
  search->addWidget(searchLabel);
  search->addWidget(txtsearch);
  auto* totalLabel = new QLabel("Total Qty Selected", this);
  search->addSpacing(20);
  search->addWidget(totalLabel);
  search->addWidget(txttotal);
  search->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdcancel);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(lstchassis, 1);
  box->addLayout(search);
  box->addWidget(lblnotfound);
  box->addLayout(buttons);
  setTabOrder(lstchassis->list1, txtsearch);
  setTabOrder(txtsearch, cmdsave);
  setTabOrder(cmdsave, cmdcancel);

  fill();
  if (!pick_.rows().empty()) lstchassis->list1->setCurrentRowIndex(0);
  lstchassis->list1->setFocus();
  setMinimumSize(660, 420);
  resize(680, 460);
}

// Rebuilds the whole list from pick_, so the highlighted row is noted first and set again
// afterwards. At the first call there is nothing to restore, and the constructor picks row 0
// itself. f_mbatch goes into the cursor but is not among the shown columns.
void invautosalebchadd::fill() {
  const int keep = highlighted();
  engine::Cursor rows({{"pdino", 'C', 7, 0}, {"chassis", 'C', 30, 0}, {"engno", 'C', 30, 0}, {"tik", 'C', 1, 0},
                       {"f_mbatch", 'C', 9, 0}},
                      "SaleBchList");
  for (std::size_t i = 0; i < pick_.rows().size(); ++i) {
    const pl::OfferedVehicle& v = pick_.rows()[i];
    rows.appendRecord({{"pdino", std::to_string(v.pdiNo)},
                       {"chassis", v.chassis},
                       {"engno", v.engine},
                       {"tik", pick_.ticked(static_cast<int>(i)) ? "#" : ""},
                       {"f_mbatch", v.code}});
  }
  lstchassis->list1->setRows(rows, {"pdino", "chassis", "engno", "tik"});
  if (keep >= 0) lstchassis->list1->setCurrentRowIndex(keep);
  txttotal->setValue(engine::Value(static_cast<double>(pick_.tickedCount())));
}

int invautosalebchadd::highlighted() const { return lstchassis->list1->currentRowIndex(); }

// Without a highlighted row nothing happens. After a tick the focus moves to the search box, ready
// for the next vehicle.
void invautosalebchadd::toggleCurrent() {
  const int row = highlighted();
  if (row < 0) return;
  pick_.toggle(row);
  fill();
  txtsearch->setFocus();
}

// A miss leaves highlight and focus where they are; a hit moves both to the found row, where Space
// can tick it.
void invautosalebchadd::searchEntered() {
  const std::optional<int> row = pick_.find(txtsearch->text().toStdString());
  if (!row) {
    // A wait window that does not stop the screen: gone at the next key.
    lblnotfound->setText("Entry Not Found");
    return;
  }
  lblnotfound->clear();
  lstchassis->list1->setCurrentRowIndex(*row);
  lstchassis->list1->setFocus();
}

void invautosalebchadd::saveAndExit() {
  chosen_ = pick_.chosen();
  accept();
}

void invautosalebchadd::cancelEntry() {
  chosen_.clear();
  reject();
}

bool invautosalebchadd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!lblnotfound->text().isEmpty()) lblnotfound->clear();
    if (watched == lstchassis->list1) {
      if (key->key() == Qt::Key_Space) {
        toggleCurrent();
        return true;
      }
      const QString t = key->text();
      // Codes 33 to 122 run from '!' to 'z': 'M' (77) is searched for, while '{' (123) and control
      // keys go on to the list. A character in the range is swallowed even when nothing matches,
      // so the list's own key handling never gets it.
      if (t.size() == 1 && t[0].unicode() >= 33 && t[0].unicode() <= 122) {
        if (const std::optional<int> row = pick_.typed(static_cast<char>(t[0].unicode()))) {
          txtsearch->setText(QString::fromStdString(pick_.search));
          lstchassis->list1->setCurrentRowIndex(*row);
        }
        return true;
      }
    }
    // Covers the main and the keypad Enter. Returning true keeps the key from QDialog, where Enter
    // can press a default button and close the window.
    if (watched == txtsearch && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      pick_.search = txtsearch->text().toStdString();
      searchEntered();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog would answer Escape with reject() alone; going through cancelEntry() also empties
// chosen_, as the button does.
void invautosalebchadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancelEntry();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The screen works on its own copy of the vehicles. The dialog's result code is not read, so a
// cancelled pick reaches the caller as an empty list.
std::vector<std::string> openinvautosalebchadd(Shell& shell, const std::vector<pl::OfferedVehicle>& vehicles) {
  invautosalebchadd screen(shell, vehicles);
  masters::runModal(shell.session, screen);
  return screen.chosen();
}

}  // namespace orv::forms::inv
