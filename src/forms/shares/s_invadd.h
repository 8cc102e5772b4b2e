#pragma once
// `s_invadd` "Shares Transaction": a broker's bill of one demat account,
// its header, its lines (each entered on `s_invladd`) and its footer. The
// header's first save writes the whole row and opens the first line; a
// bill saved again with the same broker runs the rate check (`s_chkval`).
// Every saved or deleted line, every footer box left and Esc run the
// totals step, which posts the bill. Leaving a bill without lines deletes
// it with its ledger rows; after a new bill "Continue - (Yes) else (No)"
// opens the next.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/shares/share_bills.h"

namespace orv::forms::shares {

class s_invadd : public QDialog {
 public:
  // `unq` blank adds a bill.
  s_invadd(Shell& shell, const std::string& demat, const std::string& unq);

  controls::txt *txtdate = nullptr, *txtbilldate = nullptr;
  QLineEdit *txtslno = nullptr, *txtbn = nullptr, *txtbillamt = nullptr, *txtadd1 = nullptr, *txtcity = nullptr;
  QComboBox* cbobroker = nullptr;
  controls::btn *cmdsave = nullptr, *cmdexit = nullptr;
  QTreeWidget* lstitems = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr;
  QLabel* lblinfo = nullptr;
  QLineEdit *txtshares = nullptr, *txtamount = nullptr, *txtbrokerage = nullptr;
  QLineEdit *txtsubtotal = nullptr, *txtstt = nullptr, *txtaddamt = nullptr, *txtless = nullptr,
            *txtsrvtax = nullptr, *txtroff = nullptr, *txtnet = nullptr, *txtrema = nullptr, *txtremb = nullptr;
  QGroupBox *grplines = nullptr, *grpfooter = nullptr;
  std::string invunq;  // the bill's key, blank until the first save
  bool addmode = true;
  bool continueadd = false;

  bool saveHeader();
  void calc();  // the totals step
  void addLine();
  void editLine();
  void deleteLine();
  void leave();
  programs::shares::ShareFooter footer() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { leave(); }

 private:
  void open();
  void loadBrokers();
  void showBroker();
  void fillLines();
  void enableParts();
  void lineOpened(const std::optional<programs::shares::ShareLine>& line);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string demat_;
  std::vector<programs::shares::ShareLine> lines_;
};

// Opens the entry for `demat`, adding (`unq` blank) or editing a bill.
void openShareBill(Shell& shell, const std::string& demat, const std::string& unq);

}  // namespace orv::forms::shares
