#pragma once
// The consignee record of a sales invoice or challan (to whom and where the
// goods go, for an e-way bill), the e-way bill number and the generation
// flag of its header. At most one consignee row per document, in the
// family's consignee table: `twslht` for the sales family (SLI, STI, SRI),
// `topnht` for challans (SIP); the other kinds keep none.
//
// Every write checks the user's edit right on the book's menu id and holds
// the lock of what it changes from its check to its last write.
#include <optional>
#include <string>
#include <string_view>

#include "lib/session.h"

namespace orv::programs::print {

struct Consignee {
  std::string name, add1, add2, add3, city, phone, station, state, statecode, gstin, pin;
  double kms = 0;
};

// The consignee table's alias for a document kind ("" for none).
std::string consigneeAlias(std::string_view kind);
// The header table's alias for a document kind: `topenh` for challans,
// `twslh` for the other sales-side kinds.
std::string headerAlias(std::string_view kind);

// The document's consignee row; without one, the defaults from the
// document's party (name, address lines, city, phone1, GSTIN, PIN without
// blanks, distance, and the state's name and GST code from `mstate`).
// std::nullopt when the kind keeps no consignee or the table is not open.
std::optional<Consignee> readConsignee(Session& session, std::string_view kind, const std::string& unq);

// Save of the consignee form: adds the row (unq, book) when the document
// has none, then writes every field (station in capitals, PIN its digits,
// at most six; distance whole, 0 to 9999). Returns false, writing nothing,
// when the kind keeps no consignee or the user lacks the edit right of
// `menuid` ("You are not authorized").
bool saveConsignee(Session& session, std::string_view kind, const std::string& unq,
                   const std::string& bookCode, const Consignee& consignee, std::string_view menuid);

// The Find page's "EWAY BN": the text without leading and trailing blanks,
// at most 12 characters, into the header's `ewaybn` (SLI and SIP only).
bool setEwayBillNumber(Session& session, std::string_view kind, const std::string& unq,
                       std::string_view number, std::string_view menuid);
// "Generate Eway BIll": the header's `genewbn` (SLI and SIP only; other
// kinds write nothing and return false).
bool setGenerateEwayBill(Session& session, std::string_view kind, const std::string& unq, bool on,
                         std::string_view menuid);

}  // namespace orv::programs::print
