#include "forms/masters/masrate.h"

#include "programs/masters/prices.h"

namespace orv::forms::masters {

using engine::Value;
namespace pm = programs::masters;

std::string printRateList(Session& session, report::xmlobj& writer) {
  const std::vector<pm::RateListLine> lines = pm::rateListLines(session);
  if (lines.empty()) {
    session.ui().message("Products rate not feeded, Please Check!", "ORV", MsgIcon::Stop);
    return {};
  }
  writer.sh = 6;
  writer.colhdngrows = 1;
  writer.nocolums = 5;
  writer.pg_varclear();
  report::ReportState& r = writer.state();
  const double widths[] = {200, 150, 60, 60, 60};
  const char* headings[] = {"PRODUCT", "PACKING", "RATE", "UNIT RATE", "EFF.DATE"};
  for (long c = 1; c <= 5; ++c) {
    r.colidx(c, 1) = Value(c);
    r.colidx(c, 2) = Value(widths[c - 1]);
    r.colhdng1[c] = headings[c - 1];
  }
  r.xmlrows1[3] = "No_Cell1";
  r.xmlrows1[4] = "No_Cell1";
  r.hdng = "Rate List ";
  writer.pg_head();
  for (const pm::RateListLine& line : lines) {
    r.nolnprint = 1;
    r.xmlrow1[1] = Value(line.product);
    r.xmlrow1[2] = Value(line.pack);
    r.xmlrow1[3] = Value(line.rate);
    r.xmlrow1[4] = Value(line.unitRate);
    r.xmlrow1[5] = Value::date(line.effdate);
    writer.pg_line();
  }
  for (long c = 1; c <= 5; ++c) r.xmlrow1[c] = Value("");
  writer.pg_ftline();
  return writer.xmlshow();
}

}  // namespace orv::forms::masters
