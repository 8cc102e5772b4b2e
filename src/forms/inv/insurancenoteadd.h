#pragma once
// `inv/insurancenoteadd`: "Insurance Covernote", the entry of one cover note
// (add or edit) with its premium worked out from the vehicle's price on
// leaving each figure, saved and posted by programs/posting/
// cover_note_posting.h. In add mode the screen stays open for the next note
// after each save; in edit mode it closes. Opened by the cover note browser
// and by the account ledger's drill-down on an "INS" row.
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "controls/btn.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/vehicle_choice.h"
#include "programs/posting/cover_note_posting.h"

namespace orv::forms::inv {

// What the browser or the ledger hands over: the note's key (add: a key no
// note has) and the mode. After the screen closes `unq21` holds the key to
// show again: the edited note's, or after add mode a key no note has.
struct CoverNoteHandOver {
  std::string unq21 = "......";
  bool addMode = true;
};

class insurancenoteadd : public QDialog {
  Q_OBJECT
 public:
  insurancenoteadd(Shell& shell, const CoverNoteHandOver& handOver, QWidget* parent = nullptr);
  ~insurancenoteadd() override;

  // The edit right was refused at opening: the screen is not to be shown.
  bool refused() const { return refused_; }
  // "Save": true when the note was saved and posted.
  bool save();
  // The premium worked out again from the boxes (every figure's leaving).
  void calculate();
  // The note as the boxes hold it.
  programs::posting::CoverNote noteOfBoxes() const;
  const CoverNoteHandOver& handOver() const { return handOver_; }

  controls::txt *txtslno, *txtdate, *txtcoverno;
  controls::dropdownlst *cmbdebit, *cmbcredit;
  std::unique_ptr<VehicleChoice> vehicles;
  controls::txt* txtchessdtl;
  QButtonGroup* optpoltype;
  controls::txt *txtpname, *txtpadd1, *txtpcity;
  controls::txt *txtprice, *txtlesspr, *txtless, *txttotal1, *txtbasicpr, *txtbasic, *txtother, *txttotal2,
      *txttaxpr, *txttax, *txtamount;
  controls::btn *cmdsave, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void prepareNew(bool afterSave);
  void load(const programs::posting::CoverNote& note);
  void debitChosen();
  controls::txt* box(const std::string& name) const;

  Shell& shell_;
  controls::ScreenContext ctx_;
  CoverNoteHandOver handOver_;
  bool refused_ = false;
  bool loading_ = false;
};

// Runs the entry screen modally (the rights check of edit mode first: a
// refusal closes it before it shows) and returns what it hands back.
CoverNoteHandOver openinsurancenoteadd(Shell& shell, const CoverNoteHandOver& handOver);

}  // namespace orv::forms::inv
