#pragma once
// The cash and bank book reports: the selection form `finbkslc` (menu ids
// `cbkrpt`, `bnkrpt`), which picks one book and a branch choice and opens
// the book print `finbook` or the registers `recpayreg` (receipts or
// payments) and `recpaycnt` (contra). The reports read only; each prints
// through its own report writer and stays open for another print.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <functional>
#include <optional>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/book_print.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

// What the selection form hands to the report it opens.
struct BookChoice {
  std::string book;    // bk21: the chosen book's code
  std::string branch;  // rpt_branchCode: blank for "All Branches"
};

class finbkslc : public QDialog {
  Q_OBJECT
 public:
  explicit finbkslc(Shell& shell);

  // The book and branch chosen; std::nullopt, with "No Books defined or
  // selected, please check" said, when no book is chosen.
  std::optional<BookChoice> choice();

  controls::dropdownlst* bprdlst = nullptr;
  controls::txt* bkcd = nullptr;  // hidden: the chosen code
  controls::branchselect* Branchselect = nullptr;
  controls::btn* cmdfinbook = nullptr;
  controls::btn* cmdrecreg = nullptr;
  controls::btn* cmdpayreg = nullptr;
  controls::btn* cmdcntreg = nullptr;
  controls::btn* cmdexit = nullptr;

  // Opens a report on the choice (tests put their own in its place).
  std::function<void(const char* screen, const BookChoice& choice)> openReport;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void report(const char* screen);
  Shell& shell_;
  controls::ScreenContext ctx_;
};

// The page shared by the book print and the registers.
class BookReportForm : public QDialog {
  Q_OBJECT
 public:
  BookReportForm(Shell& shell, const BookChoice& choice, const char* name, const char* scx, const QString& heading);

  controls::txt* dtfrm = nullptr;
  controls::txt* dtto = nullptr;
  controls::txt* alastpg = nullptr;
  controls::txt* lstadrow = nullptr;  // the last workbook row written
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  // Where a form puts its own options, above "Last Page No.".
  QWidget* options() const { return options_; }
  // The period and first page; false (the box's message said) when a date
  // is empty, impossible or outside the year, or Last Page No. is not a
  // whole number from 0.
  bool input(std::string& from, std::string& to, long& lastPage);
  // Writes the progress box and shows the workbook.
  void showWorkbook();
  void keyPressEvent(QKeyEvent* event) override;

  Shell& shell_;
  BookChoice choice_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;

 private:
  QWidget* options_ = nullptr;
};

class finbook : public BookReportForm {
  Q_OBJECT
 public:
  finbook(Shell& shell, const BookChoice& choice);
  // "Print": true when a workbook was written and shown.
  bool print();

  QButtonGroup* padd = nullptr;        // 1 Only A/c Name, 2 A/c Name With Address
  QButtonGroup* printStyle = nullptr;  // 1 Single Column, 2 Double Column with Day Wise, 3 Plain Format
};

class recpayreg : public BookReportForm {
  Q_OBJECT
 public:
  recpayreg(Shell& shell, const BookChoice& choice, programs::accounts::RegisterKind kind);
  bool print();

 private:
  programs::accounts::RegisterKind regtype_;
};

class recpaycnt : public BookReportForm {
  Q_OBJECT
 public:
  recpaycnt(Shell& shell, const BookChoice& choice);
  bool print();
};

void openfinbkslc(Shell& shell);

}  // namespace orv::forms::accr
