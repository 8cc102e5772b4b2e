#pragma once
// Printing one sales-side document through its template, as the invoice
// print screen does for its current document and for each ticked one: the
// header found by key (silently nothing when it is gone), the book's kind,
// series, GST flag and own file read from the book master, the template
// chosen, its absence reported, then the print run with the standard fill.
#include <string>

#include "lib/session.h"
#include "programs/print/invoice_fill.h"
#include "programs/print/print_run.h"

namespace orv::programs::print {

// The copy labels of the print screen, in the order it offers them.
inline constexpr const char* kCopyLabels[] = {"Orignal", "Duplicate", "Third Copy", "Fourth Copy",
                                              "Fifth Copy"};

struct InvoicePrintRequest {
  std::string bookCode;            // bkcode21
  std::string unq;                 // unq21
  std::string kind = "SLI";        // bksub21
  DocumentFamily family;
  std::string copyLabel = "Orignal";
  int option = 1;                  // 1 "Invoice", 2 "Challan/Performa Invoice", 3 "Transport Copy"
  int layoutVariant = 0;
};

// The template the request's document prints from ("" when its header is
// not found).
std::string templateFor(Session& session, const InvoicePrintRequest& request);

// The working indicator's text while documents are printed or prepared
// for the screen.
inline constexpr const char* kPrintingText = "Printing, please wait ...";
inline constexpr const char* kPreparingText = "Preparing the document, please wait ...";

// Prints or shows the document; a missing template shows "Print file " +
// path + " Not Found !!" (stop icon, "ORV::Error") and prints nothing. The
// working indicator shows from start to end (Ui::busy).
PrintResult printInvoice(Session& session, const InvoicePrintRequest& request, PrintMode mode);

}  // namespace orv::programs::print
