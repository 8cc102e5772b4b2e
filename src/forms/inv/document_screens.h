#pragma once
// How the screens of the documents open one another. Each screen receives
// the routed document context and passes it on; no screen reads another's
// routing from process-wide variables.
//
// The screens are opened through the session's openers, which the program
// registers at start-up (registerDocumentScreens) and tests replace with
// recorders. While an opener is empty the choice shows "This option is not
// available in this version" and the caller's screen stays as it was.
#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/screen.h"
#include "forms/dispatch.h"
#include "programs/inv/document_context.h"
#include "programs/inv/side_party_search.h"

namespace orv::forms::inv {

// What the browser hands to the entry screen `invshowadd`.
struct EntryHandOver {
  std::string unq21;      // the document's key; Add: a key no document has
  bool addmode21 = true;  // true Add, false Edit
  bool showrun = true;
  std::string ounq21;     // Edit: the key to show again afterwards
};

// What the note browser or the account ledger hands to the note entry
// screen (`scrinvshowadd`, `pcrinvshowadd`).
struct NoteHandOver {
  std::string unq21;       // the note's key; Add: a key no note has
  bool addmode21 = true;   // true Add, false Edit
  bool showrun = true;     // opened by the note browser
  std::function<void()> refreshBrowser;  // the browser's refresh on Exit (when showrun)
};

// What the entry screen hands to a line-entry screen. `lineSaved` is the
// entry screen's call-back after each saved line: it selects that line,
// refreshes its line list and runs its totals.
struct LineHandOver {
  std::string unq21;            // the document
  std::string eunq21 = "..";    // the line; ".." for a new one
  std::string bkcode21;
  bool addmode21 = true;
  int invItemLimit21 = 0;       // 0 none
  std::string bksubtype;        // the entry screen's kind
  std::function<void(const std::string& eunq)> lineSaved;
  // The line selected in the entry screen's list when the screen opened
  // (a new line may start on its make and model); blank when none.
  std::string listLine;
};

using LineOpener =
    std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const LineHandOver& handOver)>;

using DocumentOpener = std::function<void(Shell& shell, const programs::inv::DocumentContext& context)>;
// A screen acting on one document of the browser (its key in `unq21`).
using DocumentAction =
    std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21)>;

// The side screens of the browser and the entry screen, each opened
// modally with what its opener hands over:
//   invcash_recpay  "Cash Invoices Due & Receipt" for the context's book
//                   (the browser's "Cash Rec/Due");
//   invpartysearch  "Search " over the browser's list of vouchers (F12);
//                   returns `searchUnq21`, the chosen document's key, or
//                   "..." when none was chosen;
//   invprdremadd    "Model Remark Feed": the two remark lines of the item
//                   line `eunq21` of document `unq21` (R on the item list
//                   of a sales invoice).
struct PartySearchHandover {
  std::string unq21;  // the browser's current document
  std::vector<programs::inv::VoucherRow> vouchers;  // the browser's list of vouchers
};
void openinvcash_recpay(Shell& shell, const programs::inv::DocumentContext& context);
std::string openinvpartysearch(Shell& shell, const programs::inv::DocumentContext& context,
                               const PartySearchHandover& handover);
void openinvprdremadd(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21,
                      const std::string& eunq21);

struct DocumentScreens {
  DocumentOpener invshow;
  DocumentOpener duechallantoinv;
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const EntryHandOver& handOver)>
      invshowadd;
  // The single challan conversion: the key of the invoice it made, if any.
  std::function<std::optional<std::string>(Shell& shell, const programs::inv::DocumentContext& context,
                                           const std::string& unq21)>
      duechallantoinvsingle;
  // "Move To Challan": true when the user chose "Go to Challan".
  std::function<bool(Shell& shell, const programs::inv::DocumentContext& context, const std::string& unq21)>
      invtosipmove;
  // The party search over the browser's list of vouchers: the chosen
  // document's key, or "..." when none was chosen.
  std::function<std::string(Shell&, const programs::inv::DocumentContext&, const PartySearchHandover&)>
      invpartysearch = openinvpartysearch;
  // The two remark lines of an item line (R on a sales invoice's item list).
  std::function<void(Shell&, const programs::inv::DocumentContext&, const std::string&, const std::string&)>
      invprdremadd = openinvprdremadd;
  DocumentAction invshow_challan_rtoadd;  // "Contra"
  DocumentAction print;                   // "Print"
  DocumentAction salecerti;               // "Sale Certi."
  DocumentOpener invauto_rto_covernote;   // "Multiple Update"
  DocumentOpener invcash_recpay = openinvcash_recpay;  // "Cash Rec/Due"
  // The line-entry screens by name ("invshowprdadd", "invshowamtadd", ...,
  // programs/inv/entry_layout.h LineScreen); a missing one shows "This
  // option is not available in this version".
  std::map<std::string, LineOpener> lineScreens;
  // The note entry screen of the context's book (SCR or PCR).
  std::function<void(Shell& shell, const programs::inv::DocumentContext& context, const NoteHandOver& handOver)>
      scrinvshowadd;
};

// The openers of a session (one object per seat).
inline DocumentScreens& documentScreens(Session& session) { return session.part<DocumentScreens>(); }

// Runs a document screen modally through the one screen-open function
// (tests put their own runner in masters::ModalScreens).
void runScreen(Session& session, QDialog& screen, controls::ScreenSize size = controls::ScreenSize::Maximized);

// Registers the document screens of this version in the session's openers.
void registerDocumentScreens(Session& session);
// Registers the entry screen and its amount line screens (invshowadd.cpp).
void registerEntryScreens(Session& session);

}  // namespace orv::forms::inv
