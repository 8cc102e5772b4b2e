#pragma once
// The note entry screen: `scrinvshowadd` for credit and debit notes to
// parties (book SCR, sales family) and, given a PCR context, the same
// screen as `pcrinvshowadd` for notes received from suppliers (book PCR,
// purchase family). What differs between the two is the layout of
// programs/notes/note_entry.h.
//
// The header band ("Invoice Header": date, number, party, agent, Type,
// contra account, "A/c Post", the supplier's reference, Save and Exit), the
// line lists of the kinds ("Item Information", one shown for the Type on
// screen) with the line buttons ("Controls "), and the footer ("Amt
// Calculations, LR Details": amounts, lorry receipt, remarks, TDS). The
// header is saved through programs/notes saveNote, the totals are notecalc,
// a line is deleted and the entry left through note_entry.h. The lines are
// entered on the note line screens, opened through the session's
// DocumentScreens::lineScreens by name; a missing one says "This option is
// not available in this version".
//
// Keys (seen before the controls, outside open drop-down lists): F2 add a
// line, F3 edit the chosen one, F4 delete it, Esc to the footer and then
// out of the entry, Enter on the last remark line ends the entry.
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/lbl.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "forms/inv/document_screens.h"
#include "programs/inv/document_context.h"
#include "programs/notes/note_entry.h"
#include "programs/notes/note_save.h"
#include "programs/notes/note_totals.h"

namespace orv::forms::inv {

class scrinvshowadd : public QDialog {
  Q_OBJECT
 public:
  scrinvshowadd(Shell& shell, const programs::inv::DocumentContext& context, const NoteHandOver& handOver,
                QWidget* parent = nullptr);
  ~scrinvshowadd() override;

  // ---- the algorithm's steps
  void refreshEntry();       // titles, values, proposals, totals, defaults, focus
  void partyChosen();        // the party list was left or changed
  void kindChosen(int kind); // the kind switch (0: none chosen)
  bool cmdsave();            // "Save": true when the header was stored
  void cmdexit();            // "Exit"
  void cmdcalc(bool store = true);  // totals: shown, and stored and posted when `store`
  void refreshLines();       // every line list, and the enabling
  void lineAdd();
  void lineEdit();
  void lineDel();
  void escape(QWidget* from = nullptr);  // the Esc key on `from` (else the focused control)
  void endOfEntry();         // the last remark line was left

  // ---- state
  const programs::inv::DocumentContext& context() const { return ctx_; }
  const programs::notes::NoteScreenLayout& layout() const { return layout_; }
  const std::string& noteKey() const { return unq_; }
  bool adding() const { return adding_; }
  bool openedForAdding() const { return openedForAdding_; }
  // Opened for a note that is not stored in the working branch: the
  // screen said so and closes without showing or writing anything.
  bool refusedOpen() const { return refusedOpen_; }
  int kindOnScreen() const;
  // Rows of the list of the kind on screen.
  int linesOfKind() const;
  std::string eunq;  // the current line key

  // ---- controls
  controls::lbl *lblhead, *lblbook;
  controls::txt *date, *bn, *refno, *refdate, *refamt;
  controls::dropdownlst *partylst, *agentlst, *contralst, *tptlst, *tdslst;
  QButtonGroup *kindopt, *acpostopt;
  std::array<QRadioButton*, 5> kindButtons{};
  QRadioButton *acpostYes, *acpostNo;
  // the line lists: return, discount, rate difference, other; the serial
  // rows of the current line; the tax-category summary
  controls::clist *retlist, *disclist, *ratelist, *otherlist, *seriallist, *taxlist;
  QStackedWidget* lists;
  controls::txt *totamt, *totdisc, *totpcs;
  std::map<std::string, controls::txt*> salesBoxes, purchaseBoxes, lrBoxes, tdsBoxes;
  controls::txt* bndiff;
  QGroupBox *headBox, *itemBox, *footBox, *saldtl, *purdtl, *frtdtl, *lrdtl, *tdsdtl;
  controls::btn *cmdadd, *cmdedit, *cmddel, *cmdsavebtn, *cmdexitbtn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;  // Esc of the dialog is the screen's own Esc
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void loadValues();
  void propose();
  void setBelowHeaderEnabled(bool on);
  void showFigures(const programs::notes::NoteFigures& x);
  void showTaxList();
  void showSerials();
  void openLineScreen(bool add);
  programs::notes::NoteEntry headerEntry() const;
  programs::notes::NoteFooter footer() const;
  void showFooter(const programs::notes::NoteFooter& f);
  bool inFooter(const QWidget* w) const;
  controls::clist* listOfKind() const;
  int listIndex(int kind) const;
  void startNewNote();
  void tellRefusal(const std::string& refusal);
  // Whether the user may change the note (the add or edit right of the
  // book's menu id): asked at the first change, told once.
  bool mayChange(bool tell = true);

  Shell& shell_;
  controls::ScreenContext screenctx_;
  programs::inv::DocumentContext ctx_;
  programs::notes::NoteScreenLayout layout_;
  NoteHandOver handOver_;
  std::string unq_;
  bool openedForAdding_ = true, adding_ = true, showrun_ = true;
  bool refusedOpen_ = false;
  bool closing_ = false;
  int trade_ = 0;
  std::string lastParty_, lastContra_;
  std::string crno1_;  // the stored reference of kinds 4 and 5, kept through a Save
  std::string chosenParty_;
  std::array<std::vector<std::string>, 4> keys_;  // line keys of each list, as shown
  std::string refusalShown_;
  std::optional<bool> mayChange_;
  bool refreshing_ = false;
};

// The browser's Add and Edit and the ledger's drill-down: runs the screen
// modally for the context's book (SCR or PCR).
void openscrinvshowadd(Shell& shell, const programs::inv::DocumentContext& context, const NoteHandOver& handOver);

// Registers the note entry screens in the session's openers.
void registerNoteEntryScreens(Session& session);

}  // namespace orv::forms::inv
