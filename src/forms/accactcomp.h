#pragma once
// Start-up and the company-selection screen.
//
// `faset` fixes the working environment of the run and gives the globals
// their start values. `accactcomp` lists the company-years of the
// installation (controls/actyears.dbf, work area 1, alias act_years) and
// opens the chosen one: the company's tables, the branch and years in the
// window caption, the user (with the login screen when the user has a
// stored password), the user's menu and the main menu. When the list holds
// a single company-year it is opened at once and leaving its main menu ends
// the screen.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/company_opening.h"
#include "forms/dispatch.h"
#include "programs/menu_page.h"

class QTreeWidget;
class QLabel;
class QPushButton;

namespace orv::forms {

class mainmenu;
class passget;

// The menu-group selector the installation sets in orv.ini ("softrun=N")
// in its folder; 4 when the file or the line is missing or not a number.
int startupSoftrun(const std::string& installFolder);

// Sets the installation's file modes for what the seat creates, removes the
// temporary files older than a day from excel/ and tempdata/, closes every
// table, sets prefix text comparison (the start-up mode) and
// gives the company and menu globals their start values: the financial year
// and the report dates today, the user and branch blank, `softrun` and
// `cloudHost` (the host of the GST cloud service address) from the
// installation. Run once, before the company list is shown.
void faset(Session& session, data::CompanyGlobals& company, MenuGlobals& menu);

// One row of the company-year list.
using CompanyYearRow = data::CompanyYearRow;

class accactcomp : public QDialog {
  Q_OBJECT
 public:
  // Opens the company-year list in work area 1 (after closing areas 1 to
  // 299). A missing list leaves the screen with nothing to choose.
  explicit accactcomp(Shell& shell, QWidget* parent = nullptr);
  ~accactcomp() override;

  // Shows the screen modally; with a single company-year, opens it at once
  // and closes when its main menu closes.
  int exec() override;
  // Fills the list and takes the single-row shortcut; exec() runs it as the
  // screen is shown.
  void start();

  // Opens the company-year of a list row (0-based), as a double click and
  // Enter on the row do.
  // Returns false when it did not open (the table opening failed, the
  // login was left).
  bool openYear(int row);
  // Exit: closes the list and every table, and the screen.
  void exitScreen();

  // The modal steps; tests put scripted ones in their place. The defaults
  // exec() the screen. `runLogin` returns true when the user logged in.
  std::function<bool(passget&)> runLogin;
  std::function<void(mainmenu&)> runMenu;
  // The verification screen for a company without its tables (default:
  // utilvrfdbf, modal).
  std::function<void(Session&)> verifyTables;
  // Whether the main menu shows its two pages (tests without WebEngine
  // leave them out).
  bool menuPages = true;

  const std::vector<CompanyYearRow>& years() const { return years_; }
  QTreeWidget* list() const { return list_; }
  // The application caption: "ORV : ACCOUNTS" and, once a company is
  // chosen, its name, branch and years.
  const std::string& caption() const { return caption_; }
  bool exited() const { return exited_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillList();
  void setCaption(const std::string& caption);

  Shell& shell_;
  std::vector<CompanyYearRow> years_;
  std::unique_ptr<programs::SeatFolder> seat_;
  QTreeWidget* list_;
  QPushButton* exit_;
  std::string caption_;
  bool exited_ = false;
};

}  // namespace orv::forms
