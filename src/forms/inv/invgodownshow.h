#pragma once
// The godown register browser `invgodownshow`: the rows of one godown and
// kind (inward `tgdin` or outward `tgdout`) in a grid by date and key,
// placed on the last row after every rebuild; "Add (F2)", "Edit (F3)",
// "Del (F4)" and "Exit"; a date box and "Search" that finds the first row
// of a date. Add and Edit open the entry `invgodownprdadd`.
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/stock/godown_register.h"

namespace orv::forms::inv {

// What the godown selection hands over: `gdwnCd21`, `bkSub21`, `menuid1`.
struct GodownBrowse {
  std::string gdwnCd21;
  programs::stock::GodownKind bkSub21 = programs::stock::GodownKind::Inward;
  std::string menuid1;
};

class invgodownshow : public QDialog {
  Q_OBJECT
 public:
  invgodownshow(Shell& shell, GodownBrowse call, QWidget* parent = nullptr);

  void rebuild();
  void add();
  void edit();
  void del();
  // "Search": the first row of the date box's date, the focus to the grid.
  void search();

  const std::vector<programs::stock::GodownRow>& rows() const { return rows_; }
  int currentRow() const;
  // `invfll`: the register table in use.
  const char* invfll() const { return programs::stock::godownTable(call_.bkSub21); }

  controls::mygrid* grid;
  controls::txt* txtdate;
  controls::btn *cmdsearch, *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void openEntry(bool addmode, const std::string& unq);
  Shell& shell_;
  GodownBrowse call_;
  controls::ScreenContext ctx_;
  std::vector<programs::stock::GodownRow> rows_;
};

void openinvgodownshow(Shell& shell, const GodownBrowse& call);

}  // namespace orv::forms::inv
