/*
 * Fills the demo company with godown data by running the register's own save under a scripted user
 * interface. The two godown rows are written directly and committed first, because the save
 * refuses a godown it cannot find. Ten inward entries follow, and the keys they return let the
 * three outward entries name the units they take. A refused entry ends the run with an exception.
 */
#include "programs/stock/godown_demo.h"

#include <stdexcept>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/godown_register.h"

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
  // Subtracting the smaller of length and width keeps the size from wrapping when the number is
  // too long; 880000 at width 9 becomes 000880000.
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

  {
    engine::Unit unit(godowns);
    TableLock lock(session, godowns);
    godowns.appendRecord({{"code", Value("G00001")}, {"name", Value("MAIN GODOWN")}});
    godowns.appendRecord({{"code", Value("G00002")}, {"name", Value("TRANSPORT GODOWN")}});
    godowns.flush();
    unit.commit();
  }
  made.godowns = 2;
  auto save = [&](GodownKind kind, const GodownEntry& entry) {
    const GodownSave saved =
        saveGodownEntry(session, kind, "G00001", kind == GodownKind::Inward ? "gdwnin" : "gdwnout", entry);
    if (!saved.saved) {
      const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
      // Entries saved before the refused one stay, since each save commits by itself.
      throw std::runtime_error("the demo's godown entry was refused" +
                               (messages.empty() ? std::string() : ": " + messages.back().text));
    }
    return saved.unq;
  };
  // Ten phones received for the firm's customers: six smart phones in two
  // colours and four basic handsets.
  struct Received {
    const char* product;
    const char* color;
  };
  const Received units[] = {{"S00001", "BLACK"}, {"S00001", "BLACK"}, {"S00001", "BLUE"},  {"S00001", "BLACK"},
                            {"S00001", "BLUE"},  {"S00001", "BLACK"}, {"M00001", "GREY"},  {"M00001", "GREY"},
                            {"M00001", "RED"},   {"M00001", "GREY"}};
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) {
    GodownEntry entry;
    // Integer division puts four units on a day: indexes 0 to 3 fall 2 days after the start, 4 to
    // 7 fall 3 days after, 8 and 9 fall 4 days after.
    entry.date = start.addDays(2 + i / 4).stored();
    entry.make = "001";
    entry.model = units[i].product;
    entry.color = units[i].color;
    entry.serial = "IMEI35" + digits(880000 + i, 9);
    entry.person = "RAMESH";
    entry.grCon = "GR/" + std::to_string(101 + i / 4);
    keys.push_back(save(GodownKind::Inward, entry));
    ++made.received;
  }
  // Three go out again, each outward row taking its inward unit.
  for (int k = 0; k < 3; ++k) {
    const std::size_t inward = static_cast<std::size_t>(k * 3);  // units 1, 4 and 7
    GodownEntry entry;
    entry.date = start.addDays(12 + k).stored();
    entry.make = "001";
    // The model must be the inward unit's own product or the save refuses it; colour and serial
    // are left out because the save copies them from the inward row.
    entry.model = units[inward].product;
    entry.unit = keys[inward];
    entry.person = "RAMESH";
    entry.grCon = "ANAND MOBILE CENTRE";
    save(GodownKind::Outward, entry);
    ++made.issued;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::stock
