#pragma once
// `invprint`: the screen "Invoice Printing" of a sales-side book, opened by
// the document browser's Print. It prints or shows the browser's current
// document, or prints every document ticked on its six selection pages,
// one after another (the rules live in programs/print).
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/btn.h"
#include "controls/clist.h"
#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/txt.h"
#include "forms/dispatch.h"
#include "programs/print/invoice_selection.h"
#include "programs/print/print_dispatch.h"

namespace orv::forms::inv {

// What the browser hands over before it opens the screen.
struct InvoicePrintHandover {
  std::string bkcode21;           // book code
  std::string unq21;              // key of the browser's current document
  std::string bksub21 = "SLI";    // document kind
  programs::print::DocumentFamily family;
  int layoutVariant = 0;
};

class invprint : public QDialog {
 public:
  invprint(Shell& shell, const InvoicePrintHandover& handover);

  // The buttons' actions, in the order the screen offers them.
  void printSelected();
  void printCurrent();
  void previewCurrent();
  // "Select" of each page.
  void selectByNumber();
  void selectByDate();
  void selectByAgent();
  void selectByTransporter();
  // Space on a list row: toggles its tick (also in the work list).
  void toggle(controls::clist* list);
  void showPartyList();

  const programs::print::InvoiceWorkList& workList() const { return list_; }
  const std::string& current() const { return current_; }
  const InvoicePrintHandover& handover() const { return handover_; }

  QTabWidget* pgf;
  QComboBox* cmbcopy;
  QRadioButton *optinvoice, *optchallan, *opttransport;
  controls::txt *txtinvfrom, *txtinvupto, *txtdatefrom, *txtdateupto;
  controls::txt *txtagtfrom, *txtagtupto, *txttptfrom, *txttptupto;
  controls::dropdownlst *cmbagent, *cmbtransport;
  controls::clist *lstinv, *lstdate, *lstcustom, *lstparty, *lstagent, *lsttransport;
  controls::btn *cmdprintsel, *cmdprint, *cmdpreview, *cmdexit;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  programs::print::InvoicePrintRequest request() const;
  void fill(controls::clist* list, const std::vector<programs::print::InvoiceListRow>& rows,
            bool partyFirst = false);
  void redraw();

  Shell& shell_;
  InvoicePrintHandover handover_;
  controls::ScreenContext ctx_;
  programs::print::InvoiceWorkList list_;
  std::vector<programs::print::InvoiceListRow> agentRows_, transportRows_;
  std::string current_;
};

// Opens the screen modally.
void openinvprint(Shell& shell, const InvoicePrintHandover& handover);

// The document browser's Print: the print screen, unless the book's layout
// or the installation names a print program outside the system. None of
// those exists here: their documents go to the print screen too, after a
// note that says so (ORV::Info). Nothing happens for a book whose code does
// not begin with "S".
void printFromBrowser(Shell& shell, const InvoicePrintHandover& handover,
                      const programs::print::DispatchInput& dispatch);

}  // namespace orv::forms::inv
