#pragma once
// The serial pick `invbchadd` (on a party's return note `scrinvbchadd`,
// listing the serials sold out with their stock, its "Qty" kept from one
// serial to the next): a small window without a title bar holding
// the list of serials the line's book may take (programs/lines/
// serial_capture.h offeredSerials), "Qty" of up to three digits, "Save" and
// "Exit". In add mode each Save adds a serial row (with its stock effect)
// and the screen stays for the next one until the line has its count,
// when it asks "Entry Completed Exit "; in change mode it rewrites the row
// and closes. F2/F3 in the list open the serial master for the line's
// product and pack. Esc is Exit; rows saved stay.
#include <QDialog>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"

namespace orv::forms::inv {

// The pick's inputs, under the names the openers set.
struct SerialPickCall {
  std::string unq21, eunq21, prd21;
  int nos21 = 0;           // rows the line needs
  bool addmode21 = true;   // false: change row erunq21
  std::string erunq21;
  std::string batch21;     // the serial of the row being changed
};

class invbchadd : public QDialog {
  Q_OBJECT
 public:
  invbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call,
            QWidget* parent = nullptr);

  // "Save". True when a row was written.
  bool save();
  void exitScreen();
  // Rows the line has now, and their quantity (what the count counts).
  int rowsNow() const;
  int countedNow() const;
  // Add mode: the count was reached and "Entry Completed Exit " answered Yes,
  // so the serial list that opened the pick exits too.
  bool exitList() const { return exitList_; }

  controls::dropdownlst* cmbserial;
  controls::txt* txtqty;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setFrameStyle();
  Shell& shell_;
  programs::inv::DocumentContext context_;
  SerialPickCall call_;
  controls::ScreenContext ctx_;
  bool exitList_ = false;
  bool partyReturn_ = false;
};

// Opens the pick. In add mode a line that already has its rows (a line of
// 0.5 needs none) is not picked for: the question "Entry Completed Exit "
// is asked at once and nothing opens. True when the question was answered
// Yes (the opener's list exits).
bool openinvbchadd(Shell& shell, const programs::inv::DocumentContext& context, const SerialPickCall& call);

}  // namespace orv::forms::inv
