/*
 * Decides which program prints a document, from its layout variant, book type and installation
 * code, and gives the text to show when that program is not installed. The target from printTarget
 * is what fallbackNote takes, and an empty text means there is nothing to tell. The sale
 * certificate has a path of its own, read first and then written through a report object.
 */
#include "programs/print/print_dispatch.h"

#include "data/company_globals.h"
#include "programs/inv/side_sale_certificate.h"
#include "report/xmlobj.h"

namespace orv::programs::print {

bool printEnabled(std::string_view bookCode) { return !bookCode.empty() && bookCode.front() == 'S'; }

// The first match wins: at the installation with its own program, variant 9 still gives
// InstallationProgram, but variant 7 for spare parts gives CompanyGstProgram unless INVINEXCL is
// set.
PrintTarget printTarget(const DispatchInput& in) {
  if (in.layoutVariant == 7 && !in.INVINEXCL && in.bookType == BookType::SpareParts) {
    return PrintTarget::CompanyGstProgram;
  }
  if (in.instsrno1 == "KQ1124") return PrintTarget::InstallationProgram;
  if (in.layoutVariant == 9) return PrintTarget::CompanyProgram1;
  if (in.layoutVariant == 10) return PrintTarget::CompanyProgram2;
  return PrintTarget::PrintScreen;
}

std::string fallbackNote(PrintTarget target) {
  switch (target) {
    case PrintTarget::PrintScreen: return {};
    case PrintTarget::CompanyGstProgram:
      return "The text-mode invoice program of this layout is not installed: the invoice prints "
             "through its template.";
    case PrintTarget::InstallationProgram:
      return "The print program of this installation is not installed: the document prints "
             "through its template.";
    case PrintTarget::CompanyProgram1:
    case PrintTarget::CompanyProgram2:
      return "The company's own print program is not installed: the document prints through "
             "its template.";
  }
  return {};
}

bool saleCertificateShown(std::string_view bksub, int bkType) { return bksub == "SLI" && bkType == 4; }

std::string printSaleCertificate(Session& session, const inv::DocumentContext& context, const std::string& unq) {
  // Without a key nothing is read and the result is empty.
  if (unq.empty()) return {};
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const inv::SaleCertificateData d = inv::readSaleCertificate(session, context, unq);
  report::xmlobj xmlobj(session, g);
  inv::writeSaleCertificate(xmlobj, d, g.instsrno1);
  return xmlobj.xmlshow();
}

}  // namespace orv::programs::print
