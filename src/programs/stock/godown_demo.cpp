#include "programs/stock/godown_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;

Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("table ") + alias + " is not open");
  return *t;
}

std::string digits(long n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), width), '0') + s;
}

}  // namespace

DemoGodowns postDemoGodowns(const std::string& dir) {
  DemoGodowns made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  const Date start = Date::fromStored(g.dtbegfyr);
  Table& godowns = tableOf(session, "mgdwn");
  Table& in = tableOf(session, "tgdin");
  Table& out = tableOf(session, "tgdout");

  engine::Unit unit(in);
  TableLock lockG(session, godowns), lockIn(session, in), lockOut(session, out);
  godowns.appendRecord({{"code", Value("G00001")}, {"name", Value("MAIN GODOWN")}});
  godowns.appendRecord({{"code", Value("G00002")}, {"name", Value("TRANSPORT GODOWN")}});
  made.godowns = 2;
  // Ten phones received for the firm's customers: six smart phones in two
  // colours and four basic handsets.
  struct Unit {
    const char* product;
    const char* color;
  };
  const Unit units[] = {{"S00001", "BLACK"}, {"S00001", "BLACK"}, {"S00001", "BLUE"},  {"S00001", "BLACK"},
                        {"S00001", "BLUE"},  {"S00001", "BLACK"}, {"M00001", "GREY"},  {"M00001", "GREY"},
                        {"M00001", "RED"},   {"M00001", "GREY"}};
  for (int i = 0; i < 10; ++i) {
    in.appendRecord({{"unq", Value(digits(i + 1, 9))},
                     {"date", Value(start.addDays(2 + i / 4).stored())},
                     {"f_mgdwn", Value("G00001")},
                     {"f_mcmpny", Value("001")},
                     {"f_mprd", Value(units[i].product)},
                     {"color", Value(units[i].color)},
                     {"batch", Value("IMEI35" + digits(880000 + i, 9))},
                     {"qty", Value(1.0)},
                     {"person", Value("RAMESH")},
                     {"gr_con", Value("GR/" + std::to_string(101 + i / 4))}});
    ++made.received;
  }
  // Three go out again: the outward row, and the out date, key and
  // quantity on the inward row.
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t inward = static_cast<std::uint32_t>(k * 3 + 1);  // units 1, 4 and 7
    in.go(inward);
    const std::string outDate = start.addDays(12 + k).stored(), outUnq = digits(k + 1, 9);
    out.appendRecord({{"unq", Value(outUnq)},
                      {"date", Value(outDate)},
                      {"f_mgdwn", Value("G00001")},
                      {"f_mcmpny", Value(in.trimmed("f_mcmpny"))},
                      {"f_mprd", Value(in.trimmed("f_mprd"))},
                      {"color", Value(in.trimmed("color"))},
                      {"batch", Value(in.trimmed("batch"))},
                      {"qty", Value(1.0)},
                      {"person", Value("RAMESH")},
                      {"gr_con", Value("ANAND MOBILE CENTRE")},
                      {"inunq", Value(in.trimmed("unq"))}});
    in.replace({{"outdate", Value(outDate)}, {"outunq", Value(outUnq)}, {"qty_out", Value(1.0)}});
    ++made.issued;
  }
  unit.commit();
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::stock
