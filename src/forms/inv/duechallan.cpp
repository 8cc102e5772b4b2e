/*
 * Shows one product's due challans in a modal list and hands the chosen rows back to the caller.
 * The constructor loads list_ once; after that the screen is drawn from list_ and ticks_ alone, so
 * a tick changes ticks_ and fill() rebuilds the rows. Row i of the list control stands for
 * list_.rows[i], which is how the cursor row leads back to a challan. picks_ stays empty unless
 * addToInvoice() runs.
 */
#include "forms/inv/duechallan.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "forms/inv/invshowprdadd.h"
#include "forms/masters/master_list.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;

namespace {

// An eight-character date is turned round by position: "20310405" gives "05", "04" and "2031", so
// "05/04/2031". Text of another length, empty included, is shown as stored.
std::string shownDate(const std::string& stored) {
  return stored.size() == 8 ? stored.substr(6, 2) + "/" + stored.substr(4, 2) + "/" + stored.substr(0, 4) : stored;
}

}  // namespace

duechallan::duechallan(Shell& shell, const std::string& product, const std::string& salesman, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "DUECHALLAN.SCX") {
  setObjectName("duechallan");
  ctx_.attach(this);
  setModal(true);
  // Loaded before the list control is set up, because lotwise decides between the six-column and
  // the four-column layout.
  list_ = pinv::dueChallans(shell.session, product, salesman);
  setWindowTitle(QString::fromStdString(list_.caption));

  lstchallans = new controls::clist(this, "lstchallans");
  lstchallans->title = list_.caption;
  if (list_.lotwise) {
    lstchallans->setColnos(6);
    lstchallans->setColwdth("160,120,30,60,90,90");
    lstchallans->setColhdng("Serial,Reference,Tik,Qty,Date,Challan No");
  } else {
    lstchallans->setColnos(4);
    lstchallans->setColwdth("100,30,60,110");
    lstchallans->setColhdng("Date,Tik,Qty,Challan No");
  }
  lstchallans->list1->installEventFilter(this);
  cmdadd = new controls::btn(this, "cmdadd", "&Add to Invoice");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdadd, &QPushButton::clicked, this, [this] { addToInvoice(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdadd);
  buttons->addWidget(cmdexit);
  buttons->addStretch(1);
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel("Space or F10 ticks a row", this));
  box->addWidget(lstchallans, 1);
  box->addLayout(buttons);
  fill();
  if (!list_.rows.empty()) lstchallans->list1->setCurrentRowIndex(0);
  resize(640, 420);
}

void duechallan::fill() {
  std::vector<engine::Field> fields;
  if (list_.lotwise)
    fields = {{"serial", 'C', 30, 0}, {"reference", 'C', 20, 0}, {"tik", 'C', 1, 0},
              {"qty", 'C', 5, 0},     {"date", 'C', 10, 0},      {"psno", 'C', 10, 0}};
  else
    fields = {{"date", 'C', 10, 0}, {"tik", 'C', 1, 0}, {"qty", 'C', 5, 0}, {"psno", 'C', 10, 0}};
  // The fields stand in the same order as the headings set in the constructor; a column added in
  // one place has to be added in the other.
  engine::Cursor c(fields, "cduechallan");
  for (const pinv::DueChallanRow& r : list_.rows) {
    const std::string tik = ticks_.ticked(pinv::tickKey(list_, r)) ? "#" : "";
    if (list_.lotwise)
      c.appendRecord({{"serial", r.serial}, {"reference", r.reference}, {"tik", tik},
                      {"qty", pinv::pendingText(r.pending)}, {"date", shownDate(r.date)}, {"psno", r.psno}});
    else
      c.appendRecord({{"date", shownDate(r.date)}, {"tik", tik}, {"qty", pinv::pendingText(r.pending)}, {"psno", r.psno}});
  }
  // The current row is read before setRows() replaces the contents and is put back afterwards, so
  // ticking does not lose the user's place.
  const int keep = lstchallans->list1->currentRowIndex();
  lstchallans->list1->setRows(c);
  if (keep >= 0 && keep < static_cast<int>(list_.rows.size())) lstchallans->list1->setCurrentRowIndex(keep);
}

void duechallan::toggleTick() {
  const int row = lstchallans->list1->currentRowIndex();
  // A row index outside list_.rows, such as -1 for no current row, leaves the ticks as they are.
  if (row < 0 || row >= static_cast<int>(list_.rows.size())) return;
  ticks_.toggle(pinv::tickKey(list_, list_.rows[static_cast<std::size_t>(row)]));
  fill();
}

void duechallan::addToInvoice() {
  // Gathered before accept() ends the modal run, since the caller reads picks() right after it.
  picks_ = pinv::challanPicks(list_, ticks_, lstchallans->list1->currentRowIndex());
  accept();
}

bool duechallan::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstchallans->list1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true keeps the key from the list's own handling, so one press gives one toggle.
    if (key == Qt::Key_Space || key == Qt::Key_F10) {
      toggleTick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void duechallan::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::vector<pinv::DueChallanRow> openduechallan(Shell& shell, const std::string& product, const std::string& salesman) {
  duechallan screen(shell, product, salesman);
  masters::runModal(shell.session, screen);
  return screen.picks();
}

}  // namespace orv::forms::inv
