#pragma once
// The day book (`jcbbuk`), the journal register (`jrprpt`) and the bill
// receipts register (`billrecdtl`) screens. They read only; each prints
// through its own report writer.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <optional>

#include "controls/btn.h"
#include "controls/lbl.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/accounts/day_book.h"
#include "report/xmlobj.h"

namespace orv::forms::accr {

// "Last Page No." boxes: a whole number from 0; nullopt (and the message
// said) for anything else.
std::optional<long> lastPageNumber(Session& session, const controls::txt& box);

class jcbbuk : public QDialog {
  Q_OBJECT
 public:
  explicit jcbbuk(Shell& shell);

  // "View": refuses an empty or impossible date with a message; else builds
  // the day book and shows it. False when refused.
  bool view();
  void print();  // "Print": the last View's day book

  const std::optional<programs::accounts::DayBook>& book() const { return book_; }
  // F5 in a list: the list read again from the last View's day book (the
  // shared tables are not read again; View does that).
  void reread(controls::mygrid* list);

  controls::date* DATE1 = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* Btn1 = nullptr;
  controls::btn* cmdexit = nullptr;
  QCheckBox* epage = nullptr;
  controls::txt* lastpg = nullptr;
  controls::txt* hd = nullptr;
  controls::mygrid* lschlst = nullptr;
  controls::mygrid* rschlst = nullptr;
  controls::txt *opbalLeft = nullptr, *opbalRight = nullptr;
  controls::txt *diffLeft = nullptr, *diffRight = nullptr;
  controls::txt *ltot = nullptr, *rtot = nullptr;
  QLabel *opbalLeftLabel = nullptr, *opbalRightLabel = nullptr;
  QLabel *diffLeftLabel = nullptr, *diffRightLabel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(controls::mygrid* list, const std::vector<programs::accounts::DayBookRow>& rows);
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::optional<programs::accounts::DayBook> book_;  // the last View's
};

class jrprpt : public QDialog {
  Q_OBJECT
 public:
  explicit jrprpt(Shell& shell);
  // "Print": true when a workbook was written and shown.
  bool print();

  controls::txt* dtfrm = nullptr;
  controls::txt* dtto = nullptr;
  QButtonGroup* padd = nullptr;
  controls::txt* alastpg = nullptr;
  controls::txt* lstadrow = nullptr;
  controls::btn* cmdprint = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

class billrecdtl : public QDialog {
  Q_OBJECT
 public:
  explicit billrecdtl(Shell& shell);
  // "View": true when a workbook was written and shown.
  bool view();

  controls::txt* from = nullptr;
  controls::txt* to = nullptr;
  controls::btn* cmdview = nullptr;
  controls::btn* cmdexit = nullptr;

 private:
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
};

void openjcbbuk(Shell& shell);
void openjrprpt(Shell& shell);
void openbillrecdtl(Shell& shell);

}  // namespace orv::forms::accr
