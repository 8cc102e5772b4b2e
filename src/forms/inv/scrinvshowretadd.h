#pragma once
// `scrinvshowretadd` "Sold Bills (Sales Retrun)": the link of a party
// return line to the sales bill it returns. "Last Sold Bills" lists the
// party's sales of the product (programs/lines/return_bills.h soldBills);
// leaving the list copies the chosen sale's bill number, date, amount and
// tax into the boxes (an empty list clears them); "Description" is the
// return's own. Save stores the five values on the line, refused when the
// bill (of the open books) has not that much left to take back, the screen
// staying; Exit (and Esc) close writing nothing, the line keeping the link
// it had.
//
// Opened before the line's save (`beforeSave`), the screen writes nothing:
// Save checks the quantity being saved against what the chosen bill has
// left (refused, the screen staying) and hands the link to the line's
// save, which stores it with the line; Exit saves the line without a bill.
//
// Keys: Tab and Enter move from the list through the boxes to Save and
// Exit; Alt+S saves, Alt+X leaves.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/lines/return_bills.h"

namespace orv::forms::inv {

// The hand-over of the return line screen.
struct BillLinkCall {
  std::string unq21, eunq21, prdCd21, masCd21;
  // Before the line's save: the quantity about to be saved (free goods with
  // it, in `unit` of `pack`); `eunq21` is the edited line, blank for a new one.
  bool beforeSave = false;
  Decimal qty{}, qtyf{};
  std::string pack{}, unit{};
};

class scrinvshowretadd : public QDialog {
  Q_OBJECT
 public:
  scrinvshowretadd(Shell& shell, const programs::inv::DocumentContext& context, const BillLinkCall& call,
                   QWidget* parent = nullptr);

  // Leaving "Last Sold Bills".
  void listLeft();
  // True when the link was written, or before the line's save taken (the
  // screen then closes).
  bool save();
  // The link taken before the line's save (none until Save took one).
  const std::optional<programs::lines::BillLink>& picked() const { return picked_; }
  void exitScreen();
  // The link as the boxes hold it.
  programs::lines::BillLink typed() const;
  const std::vector<programs::lines::SoldBill>& bills() const { return bills_; }

  controls::clist* lstbills;
  controls::txt *txtbn, *txtbndt, *txtamt, *txttax, *txtdesa;
  controls::btn *cmdsave, *cmdexit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Shell& shell_;
  programs::inv::DocumentContext context_;
  BillLinkCall call_;
  controls::ScreenContext ctx_;
  std::vector<programs::lines::SoldBill> bills_;
  std::optional<programs::lines::BillLink> picked_;
};

// Opens the link of a saved return line when the note's stored kind is a
// return (1); does nothing otherwise.
void openscrinvshowretadd(Shell& shell, const programs::inv::DocumentContext& context, const BillLinkCall& call);

// Before a return line's save (`call.beforeSave`): the bill chosen on the
// screen when the note's stored kind is a return (1) and Save took one;
// none when it is no return note or the screen was left by Exit.
std::optional<programs::lines::BillLink> pickReturnBill(Shell& shell, const programs::inv::DocumentContext& context,
                                                        const BillLinkCall& call);

}  // namespace orv::forms::inv
