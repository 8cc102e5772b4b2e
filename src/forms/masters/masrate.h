#pragma once
// The price list `masrate` ("Rate Master", heading "PRICE LIST"): the price
// rows of one product's pack, newest first, their add, edit and delete, and
// the company's rate list workbook.
#include <string>

#include "lib/session.h"
#include "report/xmlobj.h"

namespace orv::forms::masters {

// Writes the rate list through `writer` and shows it: "PRODUCT", "PACKING",
// "RATE", "UNIT RATE", "EFF.DATE", six rows frozen at the top. With no price
// row at all it shows "Products rate not feeded, Please Check!" (title
// "ORV") and writes nothing. Returns the workbook file, empty when none.
std::string printRateList(Session& session, report::xmlobj& writer);

}  // namespace orv::forms::masters
