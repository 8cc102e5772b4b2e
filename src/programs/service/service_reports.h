#pragma once
// The service centre's two reports on its memos: the log of one serial unit
// through the four service books, and the stock ledger of one model and
// one memo party with its opening, running balance and workbook. Both read
// only, over every branch.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::service {

// ---- the serial service log

// A serial of a model: its code, the serial and the reference number.
struct ModelSerial {
  std::string code, batch, rsn;  // trimmed
};

// The serials of `model` in the serial master, by serial.
std::vector<ModelSerial> modelSerials(Session& session, const std::string& model);

struct ServiceLogRow {
  std::string billNo;   // the last six characters of the memo number
  std::string date;     // dd/mm/yy
  std::string qty;      // five characters wide
  std::string party;    // the memo party's name
  std::string goodsOf;  // the name of the party whose goods the row carries; blank when it names none
  std::string status;   // "Issue To" or "Rec. From"
  std::string inAc;     // "Ser.Centre" or "Retailer"
};

// "Issue To" for a book ending in I, else "Rec. From".
std::string serviceStatus(std::string_view book);
// "Ser.Centre" when the book's second letter is C, else "Retailer".
std::string serviceInAccount(std::string_view book);

// Every serial row of `serial` on the memos of all branches and books, by
// date, rows of one date in entry order. A row whose memo party has no
// account is left out.
std::vector<ServiceLogRow> serialServiceLog(Session& session, const std::string& serial);

// ---- the service stock ledger

struct ServiceLedgerOptions {
  std::string model, party;  // codes
  std::string from, to;      // yyyymmdd, both included
};

struct ServiceLedgerLine {
  std::string date;   // yyyymmdd
  std::string memo;   // the memo number as stored; "Opening..." on the opening line
  Decimal opening, received, issued, balance;
  std::string goodsOf;  // the name of the line's goods party, blank when none
};

struct ServiceLedger {
  std::string modelName, partyName, partyAdd1, partyCity;  // trimmed
  std::vector<ServiceLedgerLine> lines;  // the opening line first
  Decimal opening, received, issued;
  Decimal closing() const { return lines.empty() ? Decimal() : lines.back().balance; }
};

// Receipts are books WCR and WRR, issues WCI and WRI; other books do not
// count. Lines of every branch.
ServiceLedger serviceStockLedger(Session& session, const ServiceLedgerOptions& options);

void printServiceStockLedger(report::xmlobj& x, const ServiceLedger& ledger);

// View: the ledger written and opened; returns the workbook's file.
std::string serviceStockLedgerRun(Session& session, report::xmlobj& x, const ServiceLedgerOptions& options);

}  // namespace orv::programs::service
