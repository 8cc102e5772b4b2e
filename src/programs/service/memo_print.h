#pragma once
// The memo print workbook: one memo laid out for paper in 14 fixed columns.
// Every page opens with a heading block (company, memo number and date,
// party); up to 24 line rows (a serial-kept line takes a second row for its
// first serial) fill a page, a full page ends with "Continued in next
// page.." and "C/F" and a page break, and the next opens with its heading
// block and "B/F"; the last page is filled to 25 rows and ends with the
// footer block (total quantity, amounts, the net amount in words, the
// signature line). A memo without lines prints 25 empty rows and the
// footer.
//
// The service memos and the godown storage memos share the layout; which
// fields fill the number, tax, rate and amount cells is data
// (MemoPrintFields).
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "report/xmlobj.h"

namespace orv::programs::service {

// Where a family's print takes its cells from.
struct MemoPrintFields {
  const char* number = "bn";  // the header's number field
  bool series = true;         // the book's series prefixes the number
  // The line's tax cell: blank for the tax category's rate ("V.F." for a
  // category not taxed or not found), else the line field shown as text.
  const char* taxField = "";
  const char* rate = "rate";  // the line's rate cell
  const char* amount = "amt"; // the line's amount cell; blank: always empty
  bool serialRows = true;     // serial-kept lines print their first serial
};
MemoPrintFields serviceMemoPrint();
// Godown storage memos: `slno` as the number, the line's `challan` in the
// tax cell, `weight` as the rate, no amount, no serial rows.
MemoPrintFields godownMemoPrint();

// One line of the print.
struct MemoPrintLine {
  std::string product;
  std::string tax;     // the tax cell's text
  Decimal qty, rate;
  std::string amount;  // the amount cell's text ("" empty)
  bool serialRow = false;
  std::string serial;  // the first serial's text (18 characters at most)
};

// What the print shows; amounts exact, dates yyyymmdd (blank: none).
struct MemoPrintInput {
  std::string compname, caddr, caddr2, ccity, cphn1, cfax, ctin;
  std::string number, date, grno, grdt, transporter, duedate;
  bool cash = false;
  std::string name, add1, add2, city, pin, phone1, phone2, rstno;  // the party block's sources
  Amount amt, less, discount, disc, labour, addamt, lstamt, roamt, netamt;
  Decimal total;  // the browser's "Total"
  std::vector<MemoPrintLine> lines;
};

// Reads memo `unq` of the context's family (no header: an empty memo whose
// footer shows zeros) with the company settings; `total` is the browser's
// "Total".
MemoPrintInput readMemoPrint(Session& session, const inv::DocumentContext& context, std::string_view unq,
                             const Decimal& total, const MemoPrintFields& fields);

// Lays the memo out in `x` (its setup and cells; the caller shows it).
void layMemoPrint(report::xmlobj& x, const MemoPrintInput& memo);

// The browser's Print: reads, lays out and shows the workbook.
void printMemo(Session& session, const inv::DocumentContext& context, std::string_view unq, const Decimal& total,
               const MemoPrintFields& fields);

}  // namespace orv::programs::service
