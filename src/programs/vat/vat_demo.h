#pragma once
// The VAT-era demo installation (`orv-admin demo --vat DIR`): the demo's
// masters in the year 2016-17 with GST off, VAT tax categories at 1, 4, 5,
// 12.5, 14, 14.5 and 0 %, a free and a tax-paid category, VAT books, dealers
// with and without a TIN, a supplier in the state and one outside it, and
// the first month's sales and purchase bills entered day by day through the
// document save and the line save, totalled by `cmdcalc` and posted, as the
// entry screens save them.
#include <string>

#include "programs/vat/vat_demo_notes.h"

namespace orv::programs::vat {

struct VatDemo {
  int sales = 0, purchases = 0;
  int refusedLines = 0;   // lines the line save refused
  int refusedDocuments = 0;  // headers the document save refused
  int messages = 0;       // messages the programs showed (a refused posting)
  std::string firstMessage;
  std::string from, to;   // the month of the bills, yyyymmdd
  VatDemoNotes notes;     // the month's credit and debit notes, on its last day
};

// Builds it in `dir` (checked as data::demoFolder checks it).
VatDemo buildVatDemo(const std::string& dir);

// For the benchmarks (`orv-admin demo --vat-bills N DIR`): the VAT demo's
// masters and year, and `bills` sales bills spread over the year written
// straight into the header and summary tables (two or three categories a
// bill, one in ten out of the state, one in twenty of a book no VAT report
// reads), without lines or postings. Returns the data folder.
std::string buildVatBills(const std::string& dir, long bills);

}  // namespace orv::programs::vat
