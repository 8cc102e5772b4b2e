#pragma once
// The ledger list of an account and the boxes under it, as the ledger
// screen and the annexure's ledger both show them: the lines with their
// running balance, the opening and closing balances and the period's
// debits and credits, and the current line's narration and linked book.
#include <QGridLayout>
#include <QVBoxLayout>
#include <string>
#include <string_view>
#include <vector>

#include "controls/clist.h"
#include "controls/txt.h"
#include "lib/session.h"
#include "programs/accounts/ledger.h"

namespace orv::forms::accr {

class LedgerPanel {
 public:
  controls::clist* lstledger = nullptr;
  controls::txt* txtopening = nullptr;
  controls::txt* txtclosing = nullptr;
  controls::txt* txtcredits = nullptr;
  controls::txt* txtdebits = nullptr;
  controls::txt* txtnar[4] = {};
  controls::txt* txtbook = nullptr;

 protected:
  // Adds the list (column widths `widths`) and the boxes under it to `box`;
  // the boxes' grid is returned for the screen's own, to be added to `box`
  // after them.
  QGridLayout* buildLedgerPanel(QWidget* page, QVBoxLayout* box, const char* widths);
  // The lines into the list, dates as dd/mm/yyyy (`longDates`) or
  // dd/mm/yy, the first line made current.
  void fillLedgerList(const std::vector<programs::accounts::LedgerLine>& lines, bool longDates,
                      const char* cursorName);
  // The balances of the shown period.
  void showLedgerTotals(const programs::accounts::AccountLedger& shown);
  // The current line's narration and linked book; the line, or nullptr
  // when none is current.
  const programs::accounts::LedgerLine* showLedgerLine(Session& session,
                                                       const std::vector<programs::accounts::LedgerLine>& lines);
};

// A box that shows and is never typed into or reached by Tab.
controls::txt* readOnlyBox(QWidget* parent, const QString& name,
                           controls::txt::Kind kind = controls::txt::Kind::Text);

}  // namespace orv::forms::accr
