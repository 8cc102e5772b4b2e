#pragma once
// `s_stklgr` "Stock Ledger": the movements of one share across every demat
// account over a period, shown as a list with the running balance; "Export
// to Excel" writes what was last shown. Also the share list the portfolio's
// report screens share.
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/exit_only_dialog.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/shares/share_reports.h"
#include "report/xmlobj.h"

namespace orv::forms::shares {

// Fills `list` with `shares` (name, listed-in when `listed`, the holding),
// each row's data its code; starts on the first.
void fillShareList(QComboBox* list, const std::vector<programs::shares::ShareChoice>& shares, bool listed);

// A report screen of the portfolio, left by Exit or Esc.
class ShareReportScreen : public controls::ExitOnlyDialog {
 public:
  ShareReportScreen(Shell& shell, const char* name, const char* screenFile);

 protected:
  // The chosen share of `list` among `shares` (empty when none).
  programs::shares::ShareChoice chosen(const QComboBox* list) const;
  Shell& shell_;
  controls::ScreenContext ctx_;
  report::xmlobj xmlobj_;
  std::vector<programs::shares::ShareChoice> shares_;
};

class s_stklgr : public ShareReportScreen {
 public:
  explicit s_stklgr(Shell& shell);
  // "Show": the ledger of the chosen share and dates; false when a date is
  // missing (the cursor on it).
  bool show();
  // "Export to Excel": the workbook of the rows shown; its file.
  std::string exportRows();
  const std::vector<programs::shares::StockLedgerRow>& rows() const { return rows_; }

  QComboBox* cboshare = nullptr;
  controls::txt *txtfrom = nullptr, *txtto = nullptr;
  QLabel* lbltitle = nullptr;
  QTreeWidget* lstledger = nullptr;
  controls::btn *cmdshow = nullptr, *cmdexport = nullptr, *cmdexit = nullptr;

 private:
  std::vector<programs::shares::StockLedgerRow> rows_;
  programs::shares::ShareChoice shown_;
};

void opens_stklgr(Shell& shell);

}  // namespace orv::forms::shares
