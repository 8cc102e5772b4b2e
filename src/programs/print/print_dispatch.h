#pragma once
// Where the document browser's Print sends a sales-side document: the
// invoice print screen with its templates, or one of the print programs
// that some layout variants and one installation name. Those programs are
// not part of this system; a caller sends their documents to the template
// print instead (`printsThroughTemplate`) and says so to the user.
#include <string>
#include <string_view>

#include "programs/print/print_template.h"

namespace orv::programs::print {

enum class PrintTarget {
  PrintScreen,          // the invoice print screen (templates)
  CompanyGstProgram,    // layout variant 7, spare-parts book, INVINEXCL off (asks "Display on Screen")
  InstallationProgram,  // installation KQ1124
  CompanyProgram1,      // layout variant 9
  CompanyProgram2,      // layout variant 10
};

struct DispatchInput {
  std::string bookCode;
  BookType bookType = BookType::None;  // the browser's book type
  int layoutVariant = 0;
  bool INVINEXCL = false;
  std::string instsrno1;
};

// Print is offered for sales-side books only: a book code beginning "S".
bool printEnabled(std::string_view bookCode);

// The first case that applies, in the order the browser tests them.
PrintTarget printTarget(const DispatchInput& input);

// Every target but the print screen is an outside program that does not
// exist here: its documents print through the templates.
inline bool printsThroughTemplate(PrintTarget) { return true; }
inline bool isOutsideProgram(PrintTarget t) { return t != PrintTarget::PrintScreen; }

// The note shown when an outside program's document prints through the
// templates instead.
std::string fallbackNote(PrintTarget target);

}  // namespace orv::programs::print

namespace orv {
class Session;
}
namespace orv::programs::inv {
struct DocumentContext;
}

namespace orv::programs::print {

// "Sale Certi." is shown for sales invoices of vehicle books (book type 4).
bool saleCertificateShown(std::string_view bksub, int bkType);

// Writes the sale certificate of document `unq` (the browser's displayed
// one) and opens it; nothing happens for an empty key (an empty list).
// Returns the workbook's file name, blank when nothing was written.
std::string printSaleCertificate(Session& session, const inv::DocumentContext& context, const std::string& unq);

}  // namespace orv::programs::print
