/*
 * Walks the structure catalogue table by table and lets the user decide on each table whose fields
 * differ from it. The constructor reads the catalogue into the sorted list `stems_`, start()
 * begins the walk in checkFrom(), and check() handles one table. When check() returns true the
 * walk is suspended: `pending_` holds the prepared rebuild and `waitingStem_` the table's name
 * until proceed() commits or drops it and resumes with the next index. Running past the last
 * table, or leaving the screen, ends in closeScreen(), which drops an unanswered rebuild.
 */
#include "forms/util/utilvrfdbf.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "data/fileload.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"

namespace orv::forms {
namespace {

void fill(QListWidget* list, const std::vector<std::string>& names) {
  list->clear();
  for (const auto& n : names) list->addItem(QString::fromStdString(n));
}

}  // namespace

utilvrfdbf::utilvrfdbf(Shell& shell, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      tables_(new QComboBox(this)),
      pages_(new QTabWidget(this)),
      missing_(new QListWidget(this)),
      mismatch_(new QListWidget(this)),
      extra_(new QListWidget(this)),
      issues_(new QListWidget(this)),
      confirm_(new QGroupBox("CONFIRM FOR CHANGE IN DATABASE ", this)),
      yes_(new QRadioButton("Yes", confirm_)),
      no_(new QRadioButton("No", confirm_)),
      continue_(new QPushButton("&Continue", confirm_)),
      start_(new QPushButton("&START", this)),
      exit_(new QPushButton("E&xit", this)) {
  setObjectName("utilvrfdbf");
  setWindowTitle("DATABASE VERIFICATION");
  pages_->addTab(missing_, "Missing Field");
  pages_->addTab(mismatch_, "Type Missmatch");
  pages_->addTab(extra_, "Extra Field");

  auto* confirmLayout = new QVBoxLayout(confirm_);
  auto* issuesLabel = new QLabel("Values the change would cut or cannot convert:", confirm_);
  confirmLayout->addWidget(issuesLabel);
  // The list was created as a child of the dialog; as a child of the group it is enabled and
  // disabled together with the answer buttons.
  issues_->setParent(confirm_);
  confirmLayout->addWidget(issues_);
  auto* answer = new QHBoxLayout;
  answer->addWidget(yes_);
  answer->addWidget(no_);
  answer->addStretch(1);
  answer->addWidget(continue_);
  confirmLayout->addLayout(answer);
  yes_->setChecked(true);

  auto* form = new QFormLayout;
  form->addRow("DATABASE NAME", tables_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addStretch(1);
  buttons->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("DATABASE VERIFICATION", this);
  QFont big = title->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  title->setFont(big);
  layout->addWidget(title);
  layout->addLayout(form);
  layout->addWidget(pages_, 1);
  layout->addWidget(confirm_);
  layout->addLayout(buttons);

  connect(start_, &QPushButton::clicked, this, &utilvrfdbf::start);
  connect(continue_, &QPushButton::clicked, this, &utilvrfdbf::proceed);
  connect(exit_, &QPushButton::clicked, this, &utilvrfdbf::exitScreen);

  cataloguePath_ = shell_.session.globals().installFolder + "/smdata.str";
  const auto resolved = engine::resolvePath(cataloguePath_);
  if (!resolved) {
    shell_.session.ui().message("Verification DATABASE dose not exist", "ORV:Error", MsgIcon::Stop,
                                MsgButtons::Ok);
    // With `closed_` set here, exec() returns Rejected without showing the dialog and start() does
    // nothing. The early return also leaves `stems_` empty.
    closed_ = true;
    return;
  }
  cataloguePath_ = *resolved;
  catalogue_ = data::StructureCatalogue::read(cataloguePath_);
  for (const auto& t : catalogue_.tables()) stems_.push_back(t.stem);
  std::sort(stems_.begin(), stems_.end());
  // unique() removes only neighbouring duplicates, so the sort has to come first. The combo box is
  // filled from the result in the same order, because checkFrom() uses one index for both the
  // combo box and `stems_`.
  stems_.erase(std::unique(stems_.begin(), stems_.end()), stems_.end());
  for (const auto& s : stems_) tables_->addItem(QString::fromStdString(s));
  if (!stems_.empty()) tables_->setCurrentIndex(0);
  tables_->setEnabled(false);
  pages_->setEnabled(false);
  confirm_->setEnabled(false);
}

utilvrfdbf::~utilvrfdbf() = default;

int utilvrfdbf::exec() {
  if (closed_) return QDialog::Rejected;
  return QDialog::exec();
}

void utilvrfdbf::start() {
  if (closed_) return;
  // Start stays disabled from here on; after a stop the walk is carried on by Continue.
  start_->setEnabled(false);
  tables_->setEnabled(true);
  pages_->setEnabled(true);
  checkFrom(tables_->currentIndex());
}

void utilvrfdbf::clearLists() {
  confirm_->setEnabled(false);
  yes_->setChecked(true);
  missing_->clear();
  mismatch_->clear();
  extra_->clear();
  issues_->clear();
}

// Checks tables from `index` until one needs an answer. An empty combo box reports index -1, which
// is raised to 0; with no tables left the loop does not run and the screen closes, which is also
// how the walk ends after the last table.
void utilvrfdbf::checkFrom(int index) {
  for (int i = std::max(index, 0); i < static_cast<int>(stems_.size()); ++i) {
    tables_->setCurrentIndex(i);
    clearLists();
    if (check(stems_[static_cast<size_t>(i)])) return;
  }
  closeScreen();
}

// False means the walk may go on: the table was just created, is not in the catalogue, matches it,
// or raised an engine error that has been shown.
bool utilvrfdbf::check(const std::string& stem) {
  const data::CompanyGlobals& g = shell_.company;
  const std::string file = data::companyFile(g, stem).string();
  const auto existing = engine::resolvePath(file);
  try {
    if (!existing) {
      data::crtdbf(catalogue_, stem, engine::resolveForCreate(file), false);
      return false;
    }
    // The field list is copied and the temporary table is destroyed at the end of this statement,
    // before prepareRebuild() takes the same file.
    std::vector<engine::Field> fields = engine::Table::open(*existing)->fields();
    const data::TableStructure* wanted = catalogue_.find(stem);
    if (!wanted) return false;
    const data::StructureDiff diff = data::compareStructure(wanted->fields, fields);
    // Marks are stored before the comparison result is tested, so a matching table has its result
    // recorded too.
    data::storeMarks(cataloguePath_, stem, diff);
    if (diff.same()) return false;

    fill(missing_, diff.missing());
    fill(mismatch_, diff.mismatched());
    fill(extra_, diff.extra());
    pending_.emplace(data::prepareRebuild(catalogue_, stem, *existing, true));
    for (const engine::AppendIssue& issue : pending_->issues())
      issues_->addItem(QString::fromStdString("row " + std::to_string(issue.sourceRecno) + " " +
                                              issue.field + " \"" + issue.value + "\": " +
                                              issue.problem));
    // Set only after the rebuild is prepared and its issues are listed. An exception before this
    // point leaves the name empty, so proceed() has nothing to act on.
    waitingStem_ = stem;
    confirm_->setEnabled(true);
    yes_->setChecked(true);
    yes_->setFocus();
    return true;
  } catch (const engine::EngineError& e) {
    // A table this seat cannot open or rebuild (held by another seat): it is
    // left as it is and the check goes on.
    shell_.session.ui().message(e.what(), "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    // The exception may come after `pending_` was filled; dropping it keeps a half-prepared
    // rebuild from outliving its table's turn.
    pending_.reset();
    return false;
  }
}

// Does nothing unless the walk is waiting. A failed commit is shown and the walk still goes on, as
// it does after "No".
void utilvrfdbf::proceed() {
  if (waitingStem_.empty()) return;
  if (yes_->isChecked() && pending_) {
    try {
      pending_->commit();
    } catch (const engine::EngineError& e) {
      shell_.session.ui().message(e.what(), "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    }
  }
  // The rebuild is released before the next table is checked; with "No" this discards it
  // uncommitted. The next index is counted from the combo box's current entry.
  pending_.reset();
  waitingStem_.clear();
  checkFrom(tables_->currentIndex() + 1);
}

void utilvrfdbf::closeScreen() {
  pending_.reset();
  waitingStem_.clear();
  closed_ = true;
  done(QDialog::Accepted);
}

void utilvrfdbf::exitScreen() { closeScreen(); }

}  // namespace orv::forms
