#pragma once
// `invauto_rto_covernote`: "Multiple Update of Chessis Records" of a
// vehicle sales book, opened by the document browser's "Multiple Update".
// One grid row a chassis sold; the finance, registration and insurance
// follow-up of each is edited in place, filtered by financier, RTO state or
// insurance state, written back in one step and printed. The rules live in
// programs/lines/chassis_followup.h.
#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/editgrid.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"
#include "programs/lines/chassis_followup.h"

namespace orv::forms::inv {

class invauto_rto_covernote : public QDialog {
 public:
  invauto_rto_covernote(Shell& shell, const programs::inv::DocumentContext& context);

  // "Filter Date Wise (All Data Default)": the rows again, edits dropped.
  void loadData();
  // "All Data (Complete Book Default)" and each page's "All Data".
  void defaultLayout();
  // "Selected Financer Only", "Set Filter" of the RTO and insurance pages.
  void filterLayout(programs::lines::ChassisLayout page);
  // "Update Data & Load Default Data".
  void updateData();
  void print();

  const std::vector<programs::lines::ChassisRow>& rows() const { return rows_; }
  const programs::lines::ChassisFilter& filter() const { return filter_; }
  const std::string& heading() const { return heading_; }
  const programs::lines::ChassisTotals& totals() const { return totals_; }

  controls::txt *txtfrom, *txtto, *txtnocol;
  QCheckBox *chkcomplete, *chkallcols;
  controls::btn *cmdload, *cmdalldata, *cmdupdate, *cmdprint, *cmdexit;
  controls::editgrid* grid;
  QTabWidget* pages;
  QListWidget* lsthyp;
  std::vector<QRadioButton*> opthyp, optrto, optins;
  controls::btn *cmdhypfilter, *cmdhypall, *cmdrtofilter, *cmdrtoall, *cmdinsfilter, *cmdinsall;
  controls::txt *txthypamt, *txthypent, *txthyprec, *txthyprecent;
  controls::txt *txtrtoamt, *txtrtoent, *txtrtopaid, *txtrtopaident;
  controls::txt *txtinsamt, *txtinsent, *txtinspaid, *txtinspaident;

 private:
  void fillGrid();
  void applyLayout(programs::lines::ChassisLayout layout);
  void showTotals();
  int chosen(const std::vector<QRadioButton*>& options) const;
  bool typedCell(int row, int column, const QString& text);

  Shell& shell_;
  programs::inv::DocumentContext context_;
  controls::ScreenContext ctx_;
  std::string book_;
  std::vector<programs::lines::ChassisRow> rows_, loaded_;
  programs::lines::ChassisFilter filter_;
  programs::lines::ChassisTotals totals_;
  std::string heading_;
};

void openinvauto_rto_covernote(Shell& shell, const programs::inv::DocumentContext& context);

}  // namespace orv::forms::inv
