#pragma once
// `invcash_recpay`: "Cash Invoices Due & Receipt" of the browser's sales
// book. Lists the book's cash invoices, lets the user mark each received
// with an amount and a date (stored on the invoice header as the grid's
// cell moves, or at once with F10), shows the totals and prints the list.
#include <QDialog>
#include <QRadioButton>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/report_controls.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/side_receipts.h"

class QCheckBox;

namespace orv::forms::inv {

class invcash_recpay : public QDialog {
 public:
  invcash_recpay(Shell& shell, const programs::inv::DocumentContext& context);

  // "Load Data": the list again with the present choices.
  void loadData();
  // F10 on the grid's current row.
  void markCurrent();
  // Enter in "Bill Search".
  void billSearch();
  void print();

  const std::vector<programs::inv::CashRow>& rows() const { return rows_; }
  const std::string& heading() const { return heading_; }

  controls::txt *txtfrom, *txtto, *txtbillfrom, *txtbillto, *txtbillsearch;
  controls::txt *txtbillamt, *txtrecamt, *txtdueamt;
  QRadioButton *optpending, *optreceived, *optall;
  controls::btn *cmdload, *cmdprint, *cmdexit;
  QCheckBox* chkallcols;
  controls::mygrid* grid;

  // Grid columns by field (logical index).
  enum Column { ColBn, ColBndt, ColNetamt, ColMasname, ColMascity, ColRecyn, ColHypdate, ColHyprec, ColCount };

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void fillGrid();
  void showRow(int row);
  void showTotals();
  void takeCell(int row, int column);
  // Writes the row to its header when it differs from what was stored.
  void storeRow(int row);
  programs::inv::CashListQuery query() const;

  Shell& shell_;
  programs::inv::DocumentContext context_;
  controls::ScreenContext ctx_;
  std::vector<programs::inv::CashRow> rows_, stored_;
  std::string heading_;
  long printColumns_ = 0;  // remembered from the last print with every visible column
  bool filling_ = false;
};

}  // namespace orv::forms::inv
