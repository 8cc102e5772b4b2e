#pragma once
// `duechallantoinvsingle`: "Challan To Invoice", the browser's "Conv. To
// Inv" on a pending challan or job card. Proposes the invoice number and
// date, shows (with NAMEPSTLGR on) the document's name and address for
// editing, and converts that one document into a sales invoice of its book.
// The converter reads the document again under its locks, so a challan
// billed by another seat since the browser listed it is refused there.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <optional>
#include <string>

#include "controls/btn.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/inv/document_screens.h"

namespace orv::forms::inv {

class duechallantoinvsingle : public QDialog {
 public:
  duechallantoinvsingle(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21);

  // The proposal and the document read again; "Add to Invoice" is off when
  // the document is gone.
  void refreshScreen();
  // Runs the conversion; closes the screen when the invoice was made.
  void addToInvoice();
  // `genInvUnq21`: the invoice made, if any.
  const std::optional<std::string>& made() const { return made_; }

  QLabel* lbldocument;
  controls::txt *txtbn, *txtdate;
  QGroupBox* grpname;
  controls::txt *txtname, *txtfname, *txtadd, *txtadd1, *txtcity, *txtphone;
  controls::btn *cmdadd, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  programs::inv::DocumentContext context_;
  std::string unq21_;
  std::string party_;
  controls::ScreenContext ctx_;
  std::optional<std::string> made_;
};

std::optional<std::string> openduechallantoinvsingle(Shell& shell, const programs::inv::DocumentContext& context,
                                                     const std::string& unq21);

}  // namespace orv::forms::inv
