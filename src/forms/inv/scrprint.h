#pragma once
// `scrprint`: the screen "Invoice Printing" of the notes to parties (book
// SCR), opened by the note browser's Print. Print Current fills the
// template of the browser's current note and opens the copy in the
// spreadsheet program, where it is printed; Print Selected does so for
// every note ticked on its five selection pages (the rules live in
// programs/print/note_print.h).
#include <QDialog>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/print/note_print.h"

namespace orv::forms::inv {

// What the note browser hands over before it opens the screen.
struct NotePrintHandover {
  std::string bkcode21 = "SCR";   // book code
  std::string unq21;              // key of the browser's current note
  programs::print::DocumentFamily family;
  int layoutVariant = 0;
};

class scrprint : public QDialog {
 public:
  scrprint(Shell& shell, const NotePrintHandover& handover);

  void printSelected();
  void printCurrent();
  // "Select" of each page.
  void selectByNumber();
  void selectByDate();
  void selectByAgent();
  // Space on a list row: toggles its tick (also in the work list).
  void toggle(controls::clist* list);
  // What the Date Wise and Party Wise pages show each time they are shown.
  void showDateList();
  void showPartyList();

  const programs::print::InvoiceWorkList& workList() const { return list_; }
  const NotePrintHandover& handover() const { return handover_; }

  QTabWidget* pgf;
  controls::txt *txtinvfrom, *txtinvupto, *txtdatefrom, *txtdateupto, *txtagtfrom, *txtagtupto;
  controls::dropdownlst* cmbagent;
  controls::clist *lstinv, *lstdate, *lstcustom, *lstparty, *lstagent;
  controls::btn *cmdprintsel, *cmdprint, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  programs::print::NotePrintRequest request() const;
  void fill(controls::clist* list, const std::vector<programs::print::InvoiceListRow>& rows,
            bool partyFirst = false);
  void redraw();

  Shell& shell_;
  NotePrintHandover handover_;
  controls::ScreenContext ctx_;
  programs::print::InvoiceWorkList list_;
  // The Date Wise page's own list (unticked when shown; the work list's
  // ticks after its Select) and the agent page's selected notes.
  std::vector<programs::print::InvoiceListRow> dateRows_, agentRows_;
  bool dateSelected_ = false;
};

// Opens the screen modally.
void openscrprint(Shell& shell, const NotePrintHandover& handover);

// The note browser's Print of a note to a party: the screen on the
// browser's family and the company's layout variant. Notes from suppliers
// (PCR) are not printed.
void printNoteFromBrowser(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21);

// Installs printNoteFromBrowser as the note browser's Print.
void registerNotePrint(Session& session);

}  // namespace orv::forms::inv
