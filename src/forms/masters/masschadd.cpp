/*
 * Enters or edits one schedule. The constructor takes mode and code from the session's hand-over,
 * which must be filled before the screen is built, and for an edit loads the matching record.
 * save() turns the combo positions back into stored numbers and the head letter, then passes the
 * entry to pm::saveSchedule. After an add started from a list the screen stays open for the next
 * schedule.
 */
#include "forms/masters/masschadd.h"

#include <QFormLayout>

#include "programs/masters/code_masters.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;

namespace {
// Used in both directions: save() turns the combo index into the letter, and the constructor finds
// the index from the code's first letter. Index 0, "ASSETS", is B and index 1, "LIBILITIES", is A,
// so the letters do not run alphabetically and must be reordered along with the combo items.
constexpr char kHeadLetters[] = {'B', 'A', 'D', 'C'};  // in the order of the head list
}

masschadd::masschadd(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASSCHADD.SCX") {
  setObjectName("masschadd");
  setWindowTitle("Schedule Master");
  setModal(true);
  ctx_.attach(this);
  const controls::MasterHandover& h = controls::masterHandover(shell.session);
  addmode = h.addmode;
  frmmaster = h.frmmaster;
  code = addmode ? std::string() : pm::trimmed(h.code21);
  auto* form = new QFormLayout(this);
  txtname = new controls::txt(this, "txtname");
  txtname->setMaxLength(40);
  cmbhead = new QComboBox(this);
  cmbhead->addItems({"ASSETS", "LIBILITIES", "PROFIT & LOSS A/C", "TRADING A/C"});
  txtanex = new controls::txt(this, "txtanex");
  txtanex->setMaxLength(1);
  cmbtype = new QComboBox(this);
  cmbtype->addItems({"Trade Debtors", "Trade Creditors", "Capital", "Fix Assets", "Others"});
  cmbside = new QComboBox(this);
  cmbside->addItems({"Debit Side", "Credit Side"});
  txtord = new controls::txt(this, "txtord", controls::txt::Kind::Number);
  form->addRow("Name", txtname);
  form->addRow("Under  Head", cmbhead);
  form->addRow("Anexure", txtanex);
  form->addRow("SET SECHEDULE AS", cmbtype);
  form->addRow("", cmbside);
  form->addRow("Order In Printing", txtord);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  form->addRow(cmdsave, cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  // The side matters for trading and profit and loss heads only.
  connect(cmbhead, &QComboBox::currentIndexChanged, this, [this](int i) { cmbside->setVisible(i >= 2); });

  cmbtype->setCurrentIndex(4);
  txtord->setValue(engine::Value(0));
  // Set by hand because the head already stands at index 0 and no change signal comes for it. If
  // the record loaded below has a D or C head, the signal connected above shows the side again.
  cmbside->setVisible(false);
  if (addmode) return;
  pm::withRow(pm::openMaster(shell.session, "sch"), [&](const engine::Record& r) { return r.trimmed("code") == code; },
              [&](const engine::Record& r) {
                for (int i = 0; i < 4; ++i)
                  if (!code.empty() && code[0] == kHeadLetters[i]) cmbhead->setCurrentIndex(i);
                // Stored types 1 to 5 stand at positions 0 to 4. A number outside that range, such
                // as 0 or 9, falls back to position 4, "Others".
                const int type = static_cast<int>(r.number("schtype"));
                cmbtype->setCurrentIndex(type >= 1 && type <= 5 ? type - 1 : 4);
                cmbside->setCurrentIndex(r.number("pschtype") == 2 ? 1 : 0);
                txtord->setValue(r.value("ord"));
                txtname->setText(QString::fromStdString(r.trimmed("name")));
                txtanex->setText(QString::fromStdString(r.trimmed("anex")));
              });
  // The head is the first letter of the code, so it can't change for an existing schedule.
  cmbhead->setEnabled(false);
}

bool masschadd::save() {
  pm::ScheduleEntry entry;
  entry.code = addmode ? std::string() : code;
  entry.head = kHeadLetters[cmbhead->currentIndex()];
  entry.name = txtname->text().toUpper().toStdString();
  entry.anex = txtanex->text().toUpper().toStdString();
  entry.schtype = cmbtype->currentIndex() + 1;
  // The side is stored as 1 or 2 even when the combo is hidden, since a hidden combo keeps its
  // position.
  entry.pschtype = cmbside->currentIndex() + 1;
  entry.ord = static_cast<int>(txtord->value().asNumber());
  const std::optional<std::string> saved = pm::saveSchedule(shell_.session, entry);
  if (!saved) return false;
  // The list reads code21 afterwards to return to the edited row.
  if (!addmode) controls::masterHandover(shell_.session).code21 = *saved;
  txtname->setText("");
  // Only the name has been cleared, so head, type, side, annexure and order carry over to the next
  // schedule.
  if (addmode && frmmaster) return true;
  accept();
  return true;
}

}  // namespace orv::forms::masters
