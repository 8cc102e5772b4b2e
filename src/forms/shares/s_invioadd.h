#pragma once
// `s_invioadd` "Transfer Inward" / "Transfer Outward": shares arriving in a
// demat account or leaving it without a broker's bill. The reduced twin of
// the bill entry: a header (serial, date, opening stock, the party the
// shares come from or go to), lines entered on `s_invladd`, and two remark
// lines. Its totals step writes the header's party, account, type, date
// and opening mark into every line and posts nothing. Leaving a transfer
// without lines deletes it.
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

class s_invioadd : public QDialog {
 public:
  // `type` "I" or "O"; `unq` blank adds a transfer.
  s_invioadd(Shell& shell, const std::string& demat, const std::string& type, const std::string& unq);

  QLabel* lbltitle = nullptr;
  QLineEdit *txtslno = nullptr, *txtadd1 = nullptr, *txtcity = nullptr;
  controls::txt* txtdate = nullptr;
  QComboBox *cboopening = nullptr, *cboparty = nullptr;
  QLabel* lblparty = nullptr;
  controls::btn *cmdsave = nullptr, *cmdexit = nullptr;
  QTreeWidget* lstitems = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr;
  QLineEdit *txtshares = nullptr, *txtamount = nullptr, *txttotal = nullptr, *txtrema = nullptr, *txtremb = nullptr;
  QGroupBox *grplines = nullptr, *grpfooter = nullptr;
  std::string invunq;  // the transfer's key, blank until the first save
  bool addmode = true;

  bool saveHeader();
  void calc();  // the totals step
  void addLine();
  void editLine();
  void deleteLine();
  void leave();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { leave(); }

 private:
  void open();
  void loadParties();
  void showParty();
  void fillLines();
  void enableParts();
  void setTitle();
  void lineOpened(const std::optional<programs::shares::ShareLine>& line);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string demat_, type_;
  std::vector<programs::shares::ShareLine> lines_;
};

}  // namespace orv::forms::shares
