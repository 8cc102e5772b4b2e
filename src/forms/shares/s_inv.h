#pragma once
// `s_inv`: the share documents of one demat account and type, one at a time
// with its lines: "Add (F2)", "Edit (F3)", "Del (F4)", "Previous (PgUp)",
// "Next (PgDwn)", "Search" (by invoice number, F7 clears it, or by
// invoice date) and "Exit". A broker bill whose net amount is not its typed
// amount shows "** Bill Diff **", blinking red and black every 450 ms.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <vector>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/shares/share_bills.h"

namespace orv::forms::shares {

// What the browser of each type shows and checks rights on.
struct ShareBook {
  std::string type;   // "T", "I", "O"
  std::string label;  // "Shares Transaction", "Transfer Inward", "Transfer Outward"
  std::string menu;   // rights: "shrpur", "shrstkin", "shrstkout"
};
ShareBook shareBookOf(const std::string& type);

class s_inv : public QDialog {
 public:
  s_inv(Shell& shell, const std::string& demat, const std::string& type);

  QLabel *lbltitle = nullptr, *lbldiff = nullptr;
  QLineEdit *txtslno = nullptr, *txtdate = nullptr, *txtbn = nullptr, *txtbilldate = nullptr, *txtbillamt = nullptr,
            *txtbroker = nullptr, *txtadd1 = nullptr, *txtcity = nullptr;
  QTreeWidget* lstitems = nullptr;
  QLineEdit *txtqtytot = nullptr, *txtamttot = nullptr;
  QLineEdit *txtamt = nullptr, *txtstt = nullptr, *txtadd = nullptr, *txtless = nullptr, *txtbrokerage = nullptr,
            *txtsrvtax = nullptr, *txtroamt = nullptr, *txtnetamt = nullptr, *txtrema = nullptr, *txtremb = nullptr;
  QGroupBox* grpsearch = nullptr;
  QLineEdit* txtsrchbn = nullptr;
  controls::txt* txtsrchdate = nullptr;
  controls::btn *cmdadd = nullptr, *cmdedit = nullptr, *cmddel = nullptr, *cmdprev = nullptr, *cmdnext = nullptr,
                *cmdsearch = nullptr, *cmdexit = nullptr;
  QTimer* blink = nullptr;

  void add();
  void edit();
  void del();
  void previous();
  void next();
  void search();
  void searchByNumber();
  void searchByDate();
  void blinkOnce();  // one tick of the "** Bill Diff **" blink
  // The document shown (its index in the list); nullopt when none.
  std::optional<std::size_t> shown() const { return at_; }
  const std::vector<programs::shares::ShareDocument>& documents() const { return docs_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void read(const std::string& keep);  // the documents again; `keep` blank shows the last
  void show(std::optional<std::size_t> at);
  void endSearch();
  bool allowed(const char* level);
  void openEntry(const std::string& unq);
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::string demat_;
  ShareBook book_;
  std::vector<programs::shares::ShareDocument> docs_;
  std::optional<std::size_t> at_;
  bool red_ = false;
};

// Opens the transfer entry (`s_invioadd`, in s_invioadd.cpp).
void openShareTransfer(Shell& shell, const std::string& demat, const std::string& type, const std::string& unq);

}  // namespace orv::forms::shares
