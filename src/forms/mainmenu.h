#pragma once
// The main menu `mainmenu`: the user's menu page and the message page, the
// alphabetical list of the user's items, and the dispatch of a chosen menu
// id. Leaving it (Exit, or the end of a utility) closes work areas 2 to
// 1000: every table of the company and the working menu table.
#include <QDialog>
#include <functional>
#include <string>

#include "forms/dispatch.h"
#include "programs/menu_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orv::controls {
class flc;
class streeview;
}

namespace orv::forms {

class mainmenu : public QDialog {
  Q_OBJECT
 public:
  // `pages` are the files of the user's menu build; with `showPages` false
  // the two page hosts are left out (no WebEngine).
  mainmenu(Shell& shell, const programs::MenuPages& pages, bool showPages = true,
           QWidget* parent = nullptr);
  ~mainmenu() override;

  // A choice: what setting the hidden box `mnurtntxt` does. Finds the item
  // (trimmed, ignoring case), moves the list to it, switches to exact text
  // comparison and dispatches the id in lower case. Every call counts, the
  // same id twice included.
  void choose(const std::string& value);
  // Exit: empties the list, closes work areas 2 to 1000, closes the screen.
  void exitMenu();

  // Opens a dispatch row's screen (tests put theirs here; empty: the row's
  // own `open`).
  ScreenOpener opener;
  // The verification screen of Verify Files (default: utilvrfdbf, modal).
  std::function<void(Session&)> runVerification;

  bool exited() const { return exited_; }
  const DispatchOutcome& lastOutcome() const { return last_; }
  QTreeWidget* mnulist() const { return list_; }
  QLineEdit* searchBox() const { return search_; }
  QLabel* notFound() const { return notFound_; }
  controls::streeview* Streeview1() const { return menuPage_; }
  controls::streeview* msg_ie() const { return messagePage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // Esc and the window's close: nothing, unless the menu was exited.
  void reject() override;
  // Enter in the "Option Choosed" box or on the list: the list's current
  // item is chosen.
  void chooseCurrent();

 private:
  void refresh();
  void fillList();
  void selectInList(const std::string& menuid);
  void search(const QString& text);
  void runUtility(const DispatchEntry& entry);
  void showWorking(bool on);

  Shell& shell_;
  controls::streeview* menuPage_ = nullptr;
  controls::streeview* messagePage_ = nullptr;
  QTreeWidget* list_;
  QLineEdit* search_;
  QLabel* notFound_;
  controls::flc* working_;
  QPushButton* exit_;
  DispatchOutcome last_{DispatchResult::NoAction};
  bool exited_ = false;
};

}  // namespace orv::forms
