#pragma once
// The production entry `invproductionshowadd`: one production receipt's
// number ("Sr.No.") and date, its finished-goods lines ("Production
// Details", added and edited through `invproductionprdadd`, F2/F3/F4) and
// the raw material of the selected line ("Use Item Details", through
// `invproductionprdaddrw`). A new receipt's header is inserted by its first
// Save, which opens the first finished line at once; the finished-line
// buttons stay disabled until then. The carry step `cmdCalc` copies the
// header's date and number onto every row of the receipt; it runs at
// opening, after a header save of an existing receipt and after every line
// save. Exit removes a header that no finished line carries.
#include <QDialog>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/production/production.h"

namespace orv::forms::inv {

class invproductionshowadd : public QDialog {
  Q_OBJECT
 public:
  // `unq21` blank with `addmode21`: a new receipt.
  invproductionshowadd(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21,
                       bool addmode21, QWidget* parent = nullptr);
  ~invproductionshowadd() override;

  // The header's Save; false when refused.
  bool save();
  // The carry step with the number and date on the screen.
  void cmdCalc();
  void addLine();
  void editLine();
  void deleteLine();
  void addRaw();
  void editRaw();
  void deleteRaw();
  void exitScreen();

  // The lists again; the selected line and raw row stay selected while listed.
  void refreshLines();
  void refreshRaw();

  const std::string& unq() const { return unq_; }
  bool addMode() const { return addmode_; }
  std::string inveunq, invseunq;  // the selected finished line and raw row ("" none)
  const programs::inv::DocumentContext& context() const { return ctx_; }

  controls::lbl *lblbook, *lblhead;
  controls::txt *txtslno, *txtdate;
  controls::clist *prodList, *rawProdList;
  controls::btn *cmdsave, *cmdexit, *cmdadd, *cmdedit, *cmddel, *cmdrawadd, *cmdrawedit, *cmdrawdel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  long number() const;
  std::string date() const;
  void enableLines(bool on);
  Shell& shell_;
  controls::ScreenContext screen_;
  programs::inv::DocumentContext ctx_;
  std::string unq_;
  bool addmode_;
  std::vector<std::string> lineKeys_, rawKeys_;
  bool closing_ = false;
};

// Opens the entry for receipt `unq` (blank: a new receipt), as the
// browser's Edit and Add do.
void openinvproductionshowadd(Shell& shell, const std::string& unq);
// Opens the finished-line (`raw` false) or raw-material screen of receipt
// `unq` to add to its first finished line, on an entry screen of its own
// that is not shown.
void openProductionLine(Shell& shell, const std::string& unq, bool raw);

}  // namespace orv::forms::inv
