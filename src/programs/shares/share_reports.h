#pragma once
// The portfolio's stock reports over the share lines (`stpl`), their
// headers (`stph`), the spreads of sales over purchases (`sstlgr`) and the
// share master: the stock ledger of one share (`s_stklgr`), the
// sale-to-purchase adjustment report of one share (`s_stkadjrpt`) and the
// stock statement of every share (`s_stkgen`). Each reads a table in one
// record-order scan and keeps its work rows in memory, the seat's own; none
// writes a table. Quantities are whole shares, values exact amounts.
//
// Rows of the older share sales lines (`stsl`), when that table is there,
// enter the ledger as outward rows: before the from-date they lower the
// opening balance, inside the period they are outward rows whatever the
// sign they were stored with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::shares {

inline constexpr const char* kProperDateRange = "Please select proper Date range!!";
inline constexpr const char* kNoTransaction = "No Transaction";

// A share as the report screens offer it.
struct ShareChoice {
  std::string code, name, listedin;
  std::int64_t qty = 0;  // the holding now
};
// Every share by name (the stock ledger), or only those sold purchase-wise
// (`adjsales`) in stored order (the adjustment report).
std::vector<ShareChoice> shareChoices(Session& session, bool purchaseWiseOnly);
// "Share : " + name + ",  " + listed-in, both trimmed (the workbooks' subtitle).
std::string shareSubtitle(const ShareChoice& share);

// ---- the stock ledger

// A quantity as the ledger writes it: right-aligned in ten places; a zero
// is eight blanks, a dash and a blank.
std::string ledgerQuantity(std::int64_t n);

struct StockLedgerRow {
  std::string showdate;  // dd/mm/yyyy (blank on the opening row)
  std::string bn;        // the bill number, "Opn " + serial for opening stock
  std::string type;      // T, I, O; "B" the opening row
  std::string qtyin, qtyout, bal;
  Decimal rate;
  std::string name, dematac;  // the party's and the demat account's names
  std::string unq, demat, date, share, account, eunq;
  std::int64_t qty = 0;  // signed
  char idx = '0';        // rank within a day: '0' opening, '1' inward, '2' outward
  bool opening = false;
};
// The ledger of `share` over [from, to] (yyyymmdd) across every demat
// account: the opening row, then the period's rows by date and rank (rows
// of equal rank in the order read), each with its running balance. From
// after To gives the opening row alone.
std::vector<StockLedgerRow> stockLedger(Session& session, std::string_view share, std::string_view from,
                                        std::string_view to);
// "Stock Ledger of : " + name + ", " + listed-in (the list's title).
std::string ledgerTitle(const ShareChoice& share);
// "Export to Excel": the rows as shown.
void writeStockLedger(report::xmlobj& x, const ShareChoice& share, const std::vector<StockLedgerRow>& rows);

// ---- the adjustment report

struct AdjustmentRow {
  std::string purUnq, salUnq, type, bn, date;
  std::int64_t purQty = 0, salQty = 0;
  std::int64_t bal = 0;  // what the purchase line has left after the rows so far
  int tranType = 1;      // 1 a purchase line, 2 a spread of a sale over it
};
// Each purchase or inward line of `share` (every demat account) by date,
// followed by the spreads of sales over it by sale date. Empty when the
// share has no purchase lines.
std::vector<AdjustmentRow> adjustmentRows(Session& session, std::string_view share);
// "View": the workbook of adjustmentRows; "No Transaction" and false when
// there are none (or no share is chosen).
bool printAdjustmentReport(Session& session, report::xmlobj& x, const ShareChoice& share);

// ---- the stock statement

struct StatementRow {
  std::string code, name;
  std::int64_t opnstk = 0, pur = 0, rec = 0, sal = 0, issue = 0, stkbal = 0;
  Amount opnval, purval, recval, salval, issueval;
  Amount stkval;  // stkbal at the average rate of the opening and purchases, to the paisa
};
// `s_stkgen`: one row per share of the master in stored order over
// [from, to]. Lines before the period and lines of opening-stock documents
// make the opening; inward transfers raise the balance but not the average.
std::vector<StatementRow> s_stkgen(Session& session, std::string_view from, std::string_view to);
// The statement's workbook, the shares by name.
void writeStockStatement(report::xmlobj& x, std::vector<StatementRow> rows, std::string_view from,
                         std::string_view to);
// "View": refused ("Please select proper Date range!!") when From is after
// To; otherwise computed and written. False when refused.
bool printStockStatement(Session& session, report::xmlobj& x, std::string_view from, std::string_view to);

}  // namespace orv::programs::shares
