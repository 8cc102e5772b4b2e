#pragma once
// The table verification screen `utilvrfdbf` ("DATABASE VERIFICATION"):
// walks through the tables of the structure catalogue in alphabetical
// order, creates the company's missing tables, and stops at each table
// whose fields differ from the catalogue, listing the missing fields, the
// fields of another type or width, and the extra fields. Before the user
// answers "Yes" it lists the values that rebuilding the table would cut or
// could not convert; "Yes" then rebuilds the table keeping its rows (the old
// file stays as a backup, ".OLD" or the next free ".OL1", ...), "No" leaves
// it as it is.
//
// The tables must be closed in this seat. A table the check stops at is held
// for exclusive use until the answer, so no other seat writes into it
// meanwhile; a table another seat has open is reported by name and skipped.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/structure_catalogue.h"
#include "forms/dispatch.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv::forms {

class utilvrfdbf : public QDialog {
  Q_OBJECT
 public:
  // Reads the catalogue (smdata.str in the installation folder). When it is
  // missing: "Verification DATABASE dose not exist" and the screen is
  // closed at once (exec() returns without showing it).
  explicit utilvrfdbf(Shell& shell, QWidget* parent = nullptr);
  ~utilvrfdbf() override;

  int exec() override;

  // START: checks from the selected table on.
  void start();
  // Continue: with "Yes" rebuilds the table the check stopped at, then
  // goes on with the next one.
  void proceed();
  void exitScreen();

  bool closed() const { return closed_; }
  // The table the check stopped at; empty while not waiting.
  const std::string& waitingAt() const { return waitingStem_; }
  QComboBox* tables() const { return tables_; }
  QListWidget* missingList() const { return missing_; }
  QListWidget* mismatchList() const { return mismatch_; }
  QListWidget* extraList() const { return extra_; }
  QListWidget* issueList() const { return issues_; }
  QRadioButton* yes() const { return yes_; }
  QRadioButton* no() const { return no_; }
  QGroupBox* confirmPanel() const { return confirm_; }
  QPushButton* startButton() const { return start_; }

 private:
  void checkFrom(int index);
  // Compares one table; true when the check must wait for the user.
  bool check(const std::string& stem);
  void clearLists();
  void closeScreen();

  Shell& shell_;
  std::string cataloguePath_;
  data::StructureCatalogue catalogue_;
  std::vector<std::string> stems_;
  std::optional<data::PendingRebuild> pending_;
  std::string waitingStem_;
  bool closed_ = false;

  QComboBox* tables_;
  QTabWidget* pages_;
  QListWidget* missing_;
  QListWidget* mismatch_;
  QListWidget* extra_;
  QListWidget* issues_;
  QGroupBox* confirm_;
  QRadioButton* yes_;
  QRadioButton* no_;
  QPushButton* continue_;
  QPushButton* start_;
  QPushButton* exit_;
};

}  // namespace orv::forms
