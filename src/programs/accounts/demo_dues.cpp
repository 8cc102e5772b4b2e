#include "programs/accounts/demo_dues.h"

#include "engine/table.h"
#include "programs/accounts/money.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

// Appends the row of `code` to the master under `alias` unless it is there.
void ensure(Session& session, const char* alias, const std::string& code,
            const std::vector<std::pair<std::string, Value>>& row) {
  Table& t = companyTable(session, alias);
  KeepPlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return;
  t.appendRecord(row);
  t.flush();
}

}  // namespace

void prepareDemoCustomers(Session& session) {
  ensure(session, "agt", "000002", {{"code", Value("000002")}, {"name", Value("RAJESH SHAH")}, {"city", Value("PUNE")}});
  ensure(session, "agm", "R01", {{"code", Value("R01")}, {"name", Value("RETAIL DEALERS")}});
  ensure(session, "ara", "001", {{"code", Value("001")}, {"name", Value("PUNE")}, {"pin", Value("411005")}});
  struct Customer {
    const char* code;
    const char* agent;
    double intrate;
    int crday;
    bool billWise;
  };
  // Anand Mobile settles bill by bill (the demo's bank receipt is against
  // two of its invoices); Mehta Telecom first in, first out.
  const Customer customers[] = {{"A00001", "000002", 18, 15, true}, {"M00001", "000001", 18, 30, false}};
  Table& mas = companyTable(session, "mas");
  KeepPlace keep(mas);
  mas.setOrder("code");
  for (const Customer& c : customers) {
    if (!mas.seek(c.code, engine::CompareMode::Exact)) continue;
    mas.replace({{"f_magt", Value(c.agent)}, {"f_magm", Value("R01")}, {"intrate", Value(c.intrate)},
                 {"crday", Value(c.crday)}, {"outvw", Value(c.billWise)}});
  }
  mas.flush();
}

}  // namespace orv::programs::accounts
