#pragma once
// Scheme and trade discount by product (`anaschsalsum`): per product the
// scheme and trade discount received on purchase-side lines and given on
// sales-side lines in a period, the balance carried in from the lines since
// the scheme start and the balance at the end. Every book and branch of
// both sides counts; a return line counts against its side (the note-line
// rule of the registers). Nothing is written to the company's tables; the
// caller shows the workbook.
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::programs::registers {

inline constexpr const char* kSchemeStart = "20100401";
// Installation KQ1124 counts from this day whatever From is entered.
inline constexpr const char* kSchemeStartKQ1124 = "20140701";

struct SchemeDiscountOptions {
  std::string from, to;     // yyyymmdd
  std::string installation;  // `instsrno1`
};

struct SchemeDiscountRow {
  std::string product;  // code, trimmed
  std::string name;
  Amount schop, schpur, schsal, trdop, trdpur, trdsal;
  Amount schemeBalance() const { return schop + schpur - schsal; }
  Amount tradeBalance() const { return trdop + trdpur - trdsal; }
};

struct SchemeDiscountRun {
  std::string from;  // the From the report took
  std::vector<SchemeDiscountRow> rows;  // in the order printed
};

// The rows in print order: the period's purchases by name, then the
// products first met in the period's sales, the earlier purchases and the
// earlier sales, each by name.
SchemeDiscountRun schemeDiscountRows(Session& session, const SchemeDiscountOptions& o);
// The rows and the total row, always written (an empty period gives the
// headings and an empty total).
SchemeDiscountRun printSchemeDiscount(Session& session, report::xmlobj& x, const SchemeDiscountOptions& o);

}  // namespace orv::programs::registers
