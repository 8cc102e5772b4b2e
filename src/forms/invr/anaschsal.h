#pragma once
// The sales analyses by bill and party: `anaschsal` ("Sales Scheme
// Distributed": the scheme amounts of a book's bills, bill by bill or per
// party), `anamasbnsal` ("Party Bill Wise Sales": one party's bills) and
// `anamasbnsal_prd` ("Party Bill / Product Wise Sales": their lines, for
// every product or one). Each: the Book list, From and To, View and Exit;
// the menu's branch choice is not applied (every branch is taken).
#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>
#include <functional>
#include <QLabel>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/registers/party_sales.h"
#include "report/xmlobj.h"

namespace orv::forms::invr {

// What the three screens share: the frame, the Book list and the period.
class AnalysisScreen : public controls::ExitOnlyDialog {
 public:
  // False (the message said, the focus on the box) when a date box holds no
  // real date.
  bool periodOk();
  std::string from() const;
  std::string to() const;

  controls::dropdownlst* bkgrpitlst = nullptr;
  controls::txt* date1 = nullptr;
  controls::txt* date2 = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 protected:
  // `book`: the Book list in the first row (without it the row is the
  // screen's own).
  AnalysisScreen(Shell& shell, const char* name, const char* caption, bool book = true);
  // The rows above the dates (the screen's own lists), then the dates, the
  // rows below them and the buttons.
  QGridLayout* grid() const { return grid_; }
  void finish(const std::function<void()>& onView);

  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;

 private:
  QGridLayout* grid_ = nullptr;
  QVBoxLayout* box_ = nullptr;
};

class anaschsal : public AnalysisScreen {
 public:
  explicit anaschsal(Shell& shell);
  programs::registers::SchemeOptions options();
  programs::registers::SchemeRun view();

  QCheckBox* isSummary = nullptr;
};

class anamasbnsal : public AnalysisScreen {
 public:
  // `products`: the bill / product variant (`anamasbnsal_prd`).
  anamasbnsal(Shell& shell, bool products);
  programs::registers::PartySalesOptions options();
  programs::registers::PartySalesRun view();
  bool products() const { return products_; }

  controls::dropdownlst* maslst = nullptr;
  QCheckBox* is_prdwise = nullptr;        // the variant only
  controls::dropdownlst* prdlist = nullptr;  // the variant only

 private:
  bool products_;
};

void openanaschsal(Shell& shell);
void openanamasbnsal(Shell& shell);
void openanamasbnsal_prd(Shell& shell);

}  // namespace orv::forms::invr
