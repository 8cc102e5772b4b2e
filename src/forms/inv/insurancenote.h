#pragma once
// `inv/insurancenote`: "INSURANCE COVERNOTE", the browser of the cover
// notes (menu id `vinsunote`): the list of every note (page "Covernote
// List") with the selected note's details (page "Covernote Detail"), and
// "Add (F2)", "Edit (F3)", "Del (F4)", "Exit". Add and Edit open
// `insurancenoteadd`; Del removes the note with its ledger rows. F2, F3 and
// F4 act wherever the focus is.
#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <map>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/posting/cover_note_posting.h"

namespace orv::forms::inv {

class insurancenote : public QDialog {
  Q_OBJECT
 public:
  explicit insurancenote(Shell& shell, QWidget* parent = nullptr);

  void add();
  void edit();
  void del();
  // Reads the list again and selects the remembered note, else the last.
  void reload();
  // Makes row `row` of the list current, its details shown.
  void selectRow(int row);
  // The key of the selected note; blank for none.
  std::string current() const;
  const std::vector<programs::posting::CoverNoteRow>& rows() const { return rows_; }
  // The details page's boxes, by their caption's field.
  std::map<std::string, controls::txt*> details;

  controls::lbl* lblheading;
  QTabWidget* pages;
  controls::clist* lstnotes;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showDetails();
  Shell& shell_;
  controls::ScreenContext ctx_;
  std::vector<programs::posting::CoverNoteRow> rows_;
  std::string remembered_;  // the note to select after a reload
  std::string unq21_;       // the selected note
};

// The menu's `vinsunote`.
void openinsurancenote(Shell& shell);

}  // namespace orv::forms::inv
