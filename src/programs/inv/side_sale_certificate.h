#pragma once
// The sale certificate of a sold vehicle (presented with the application
// for its registration): one sheet written through the report writer from
// the displayed invoice, its first line, that line's first serial row, the
// party, the product, the financier, the make and the group.
#include <string>

#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "report/xmlobj.h"

namespace orv::programs::inv {

// What the certificate prints, read from the tables; a missing record
// leaves its values blank.
struct SaleCertificateData {
  std::string bn;      // as stored
  std::string date;    // yyyymmdd
  std::string buyer, fatherName, address1, address2, city, phone;
  std::string conPerson, refPhone, refAdd1, refAdd2;  // the party's, for KQ1108
  std::string financier;  // blank for a "no financier" name
  std::string productName, groupName, makeName;
  std::string chassis, engine, colour, monthYear;
  double ccpower = 0, dozinkg = 0, dozwght = 0;
  double wbase = 0;
  std::string comps4, bxnm, comps3, comps2, comps1;
  std::string compname;
};

// The financier name as printed: blank when it contains "PERS", "NIL",
// "CASH SALES" or "DUE RETAIL" (letters as stored).
std::string certificateFinancier(const std::string& name);

// Reads the data of document `unq` of the context's family; the buyer comes
// from the header for a cash sale or with NAMEPSTLGR on, else from the party.
SaleCertificateData readSaleCertificate(Session& session, const DocumentContext& context, const std::string& unq);

// Places the sheet into `xmlobj` (installation code KQ1108 adds the
// party's reference rows, the temporary address and prints the product as
// the class, without cubic capacity, gross weight and wheel base).
void writeSaleCertificate(report::xmlobj& xmlobj, const SaleCertificateData& data, const std::string& instsrno1);

}  // namespace orv::programs::inv
