#pragma once
// `gdwnprdaddissue`: one issue line of a godown issue memo (book GDI), the
// goods of one owner party put into the godown: item, owner party, pack,
// quantity, weight, stamp, remark and rate. Opened by the memo entry's Add
// (it then takes line after line until Exit) and Edit (it closes after one
// save). The save is programs/stock/godown_storage.h's; after every saved
// line the hand-over's `lineSaved` lets the entry recalculate and rebuild
// its list. Esc is Exit.
#include <QDialog>
#include <QKeyEvent>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"

namespace orv::forms::inv {

class gdwnprdaddissue : public QDialog {
  Q_OBJECT
 public:
  gdwnprdaddissue(Shell& shell, const LineHandOver& handOver, QWidget* parent = nullptr);
  ~gdwnprdaddissue() override;

  bool cmdsave();  // "Save": true when the line was stored
  void packLeft(); // leaving the pack list in add mode takes the pack's rate

  bool adding() const { return adding_; }
  // The key of the line saved last (blank: none yet).
  const std::string& lastSaved() const { return saved_; }

  controls::dropdownlst *cmbitem = nullptr, *cmbparty = nullptr, *cmbpack = nullptr;
  controls::txt *txtqty = nullptr, *txtweight = nullptr, *txtstamp = nullptr, *txtremark = nullptr,
                *txtrate = nullptr;
  controls::btn *cmdsavebtn = nullptr, *cmdexit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load();
  void clearForNext();

  Shell& shell_;
  controls::ScreenContext ctx_;
  LineHandOver handOver_;
  std::string unq_, eunq_, saved_;
  bool adding_ = true;
  bool closing_ = false;
};

void opengdwnprdaddissue(Shell& shell, const LineHandOver& handOver);

}  // namespace orv::forms::inv
