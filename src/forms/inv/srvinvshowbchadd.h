#pragma once
// The serial capture of a service memo line: the list `srvinvshowbchadd`
// of the line's serial rows with "QTY. ENTERED" (rows, a row of Qty 2
// counting once) against "OF TOTAL QTY" (the line's quantity), Add (F2),
// Edit (F3), Del (F4) and Exit (the count must match; F10 leaves at once),
// and the row screen `srvinvbchadd` that picks one serial of the product
// from the serial master with its "Qty". The rows are written through
// programs/service saveMemoSerial (one serial once per line, the header's
// and line's copies in the same unit); no stock or serial master row
// changes.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <string>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/invbchadd.h"
#include "programs/inv/document_context.h"
#include "programs/service/memo_list.h"

namespace orv::forms::inv {

// What the line screen hands to the capture: the line (memo, line,
// product, its quantity as nos21) and the pack, which the serial master's
// entry takes; the capture hands the row screen the chosen row on top.
struct MemoSerialCall {
  SerialPickCall pick;
  std::string pack;
};

inline constexpr const char* kSerialsMissing = "TOTAL SERIAL NOS NOT ENTERD, ENTRY INCOMPLETE";
inline constexpr const char* kSerialsExtra = "EXTRA SERIAL ENTERD, ENTRY INCOMPLETE";

class srvinvshowbchadd : public QDialog {
  Q_OBJECT
 public:
  srvinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoSerialCall& call,
                   QWidget* parent = nullptr);

  void addRow();
  void editRow();
  void deleteRow();
  bool exitList();  // the count check; true when the list closed
  void reload();
  int rows() const { return static_cast<int>(list_.keys.size()); }
  // The row screen's call-back after a saved row: that row is selected.
  void rowSaved(const std::string& erunq);

  controls::clist* lstserials;
  QLabel *lblentered, *lbltotal;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override { exitList(); }

 private:
  bool askCompleted();
  // Opens the row screen; true when it asked the list to exit.
  bool openRow(bool add);

  Shell& shell_;
  programs::inv::DocumentContext context_;
  MemoSerialCall call_;
  controls::ScreenContext ctx_;
  programs::service::MemoSerialList list_;
  std::string current_;  // the row selected, kept through a reload
};

class srvinvbchadd : public QDialog {
  Q_OBJECT
 public:
  // `rowSaved`: the capture's call-back after each saved row.
  srvinvbchadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoSerialCall& call,
               std::function<void(const std::string&)> rowSaved, QWidget* parent = nullptr);

  bool save();  // "Save": true when a row was written
  // Add mode: the count was reached and "Entry Completed Exit " answered
  // Yes, so the capture exits too.
  bool exitList() const { return exitList_; }

  controls::txt* txtqty;
  controls::dropdownlst* cmbserial;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  programs::inv::DocumentContext context_;
  MemoSerialCall call_;
  std::function<void(const std::string&)> rowSaved_;
  controls::ScreenContext ctx_;
  bool exitList_ = false;
};

void opensrvinvshowbchadd(Shell& shell, const programs::inv::DocumentContext& context, const MemoSerialCall& call);

}  // namespace orv::forms::inv
