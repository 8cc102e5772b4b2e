#pragma once
// `register`: the sales or purchase register ("SALES REGISTER" /
// "PURCHASE REGISTER"), by the `runType` the account registers menu hands
// over when it opens the screen ("SALE" the sales register, any other value
// the purchase register; the kind stays fixed while the screen is open).
// And `gstsalreg`, the GST sales register the same menu opens: a period,
// Print and Exit.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/registers/registers.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// The book list of a register screen: the books whose code begins with
// `letter`, by name, one column 350 wide.
controls::dropdownlst* bookList(QWidget* parent, const char* name, char letter);
// The name a book list shows for its chosen code ("" when none); the same
// of any list whose cursor has `code` and `name`.
std::string bookListName(controls::dropdownlst* list);
// The party list of a report screen: the accounts whose schedule is one of
// the trade debtors' or creditors' (`debsch`, `crdsch`), by name; one
// column (the name, 350 wide) or three (name, first address line, city);
// its value the account code.
controls::dropdownlst* partyList(QWidget* parent, const char* name, int columns);
// The period (From the first day of the open year, To today), "Book Wise"
// and the book list of `letter`'s books, disabled until Book Wise is
// ticked, in rows 0 to 2 of `g`.
struct RegisterChoices {
  controls::date* date = nullptr;
  QCheckBox* bookWise = nullptr;
  controls::dropdownlst* book = nullptr;
};
RegisterChoices registerChoices(QWidget* screen, QGridLayout* g, const data::CompanyGlobals& company, char letter);
// The checks of a period's dates: a box without a real date is refused
// ("Invalid From Date" / "Invalid To Date"), the focus on it.
bool periodOk(Session& session, controls::date* date);
// A report screen's title label, large and bold.
QLabel* heading(QWidget* parent, const char* name, const QString& text);

class register_ : public controls::ExitOnlyDialog {
 public:
  explicit register_(Shell& shell);

  // "Print": the register of the options as they stand, written and opened.
  programs::registers::RegisterRun print();
  // The options Print reads.
  programs::registers::RegisterOptions options();
  bool sales() const { return runtype_ == "SALE"; }

  QLabel* lblheading = nullptr;
  controls::date* date = nullptr;
  QCheckBox* chkbookwise = nullptr;
  controls::dropdownlst* cmbbook = nullptr;
  QCheckBox* chkdetails = nullptr;
  QCheckBox* chkdaytotal = nullptr;
  QCheckBox* chkrepeat = nullptr;
  controls::txt* txtregno = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;
  std::string bkCd;  // the register's book: the code the list shows

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::string runtype_;
};

class gstsalreg : public controls::ExitOnlyDialog {
 public:
  explicit gstsalreg(Shell& shell);
  // "Print": false when a date was refused (the message said).
  bool print();

  controls::date* date = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openregister(Shell& shell);
void opengstsalreg(Shell& shell);

}  // namespace orv::forms::invr
