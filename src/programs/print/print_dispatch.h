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
