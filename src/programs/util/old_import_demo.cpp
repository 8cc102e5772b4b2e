/*
 * Builds a small old data folder beside a demo company, so the import has rows that match the
 * company and rows that are new to it. writeDemoOldData opens the demo company, picks a customer,
 * a cash book and their schedules through firstRow, and closes the tables before it writes
 * anything. writeOldTables then creates each table the import reads, with the layout oldFieldsOf
 * gives it. DATAPATH.TXT comes last and points the company at the new folder.
 */
#include "programs/util/old_import_demo.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/util/old_import.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Field;
using engine::Table;
using engine::Value;
using Row = std::vector<std::pair<std::string, Value>>;

// The older layouts of the tables the import reads.
std::vector<Field> oldFieldsOf(std::string_view stem) {
  const std::vector<Field> document = {{"unq", 'C', 6, 0}, {"date", 'D', 8, 0}, {"bn", 'C', 10, 0},
                                       {"f_mas", 'C', 6, 0}, {"f_mbook", 'C', 3, 0}, {"amt", 'N', 10, 0}};
  if (stem == "mstcat") return {{"code", 'C', 3, 0}, {"name", 'C', 25, 0}, {"strate", 'N', 5, 2}, {"cst", 'N', 5, 2}};
  if (stem == "mtpt") return {{"code", 'C', 3, 0}, {"name", 'C', 30, 0}};
  if (stem == "magt") return {{"code", 'C', 6, 0}, {"name", 'C', 30, 0}};
  if (stem == "msch")
    return {{"code", 'C', 3, 0}, {"name", 'C', 40, 0}, {"anex", 'C', 1, 0}, {"schtype", 'N', 1, 0},
            {"pschtype", 'N', 1, 0}, {"ord", 'N', 2, 0}};
  if (stem == "mas")
    return {{"code", 'C', 6, 0},  {"name", 'C', 25, 0},   {"f_msch", 'C', 3, 0}, {"add1", 'C', 30, 0},
            {"city", 'C', 15, 0}, {"pin", 'C', 10, 0},    {"f_magt", 'C', 6, 0}, {"f_mtpt", 'C', 3, 0},
            {"opbal", 'N', 10, 0}};
  if (stem == "mbook")
    return {{"code", 'C', 3, 0}, {"name", 'C', 30, 0}, {"city", 'C', 15, 0}, {"f_msch", 'C', 3, 0},
            {"bktype", 'N', 1, 0}};
  if (stem == "twslh" || stem == "tpurh") return document;
  if (stem == "tcbl" || stem == "tjll")
    return {{"unq", 'C', 6, 0}, {"date", 'D', 8, 0}, {"amt", 'N', 10, 0}, {"f_mas", 'C', 6, 0}, {"desa", 'C', 40, 0}};
  // The line and second header tables (twsll, twslh2, tpurl, tpurh2) end up here. So does any stem
  // not tested above, so a new table with its own layout needs its own branch.
  return {{"unq", 'C', 6, 0}, {"f_mstcat", 'C', 3, 0}, {"amt", 'N', 10, 0}};
}

// Throws on a missing alias, so callers can use the reference without a null test.
Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError(std::string("the table ") + alias + " is not open");
  return *t;
}

// The first row of `alias` that `test` takes, fields by name.
Row firstRow(Session& session, const char* alias, const std::function<bool(const engine::Record&)>& test) {
  Table& t = tableOf(session, alias);
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    if (!test(t.record())) continue;
    Row row;
    for (const Field& f : t.fields()) row.emplace_back(f.name, t.value(f.name));
    return row;
  }
  // Finding no match is an error, not an empty row: callers use the fields without checking.
  throw engine::UsageError(std::string("the demo has no row of ") + alias + " to carry");
}

// Field names match in any case. A field the row lacks gives the same empty text as a blank one.
std::string textOf(const Row& row, const char* field) {
  for (const auto& [name, value] : row)
    if (engine::equalsIgnoreCase(name, field)) return std::string(engine::trim(value.asText()));
  return {};
}

}  // namespace

// Files are named company code plus upper-case stem: code "X1" and stem "mas" give X1MAS.DBF. A
// stem without an entry in `rows` still gets its table, with no records, because the import
// refuses a folder that lacks one.
void writeOldTables(const fs::path& folder, const std::string& compcode, const OldTableRows& rows) {
  fs::create_directories(folder);
  for (const char* stem : kOldImportTables) {
    std::string upper = stem;
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto t = Table::create((folder / (compcode + upper + ".DBF")).string(), oldFieldsOf(stem),
                           engine::TableLayout::DBase3);
    const auto it = rows.find(stem);
    if (it != rows.end())
      for (const Row& row : it->second) t->appendRecord(row);
    t->flush();
  }
}

// Failures inside the try come back in `refusal`, and the other fields may already be filled then,
// so test it first. Exceptions from openDemoCompany, called before the try, reach the caller.
DemoOldData writeDemoOldData(const std::string& dir) {
  DemoOldData made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    // What the old year shares with the demo: a customer, the cash book,
    // and the schedules of both.
    const Row party = firstRow(session, "mas", [&](const engine::Record& r) {
      // The length test must stay ahead of substr(3), which throws on a code shorter than three
      // characters. "C01BBB" has six but ends in "BBB", so this book account is passed over.
      return !r.trimmed("city").empty() && r.trimmed("code").size() == 6 && r.trimmed("code").substr(3) != "BBB" &&
             g.debsch.find("," + r.trimmed("f_msch")) != std::string::npos;
    });
    // rfind with position 0 tests only the start: "C01" is taken, "BC1" is not.
    const Row cash = firstRow(session, "bk", [](const engine::Record& r) { return r.trimmed("code").rfind("C", 0) == 0; });
    const std::string partySchedule = textOf(party, "f_msch"), cashSchedule = textOf(cash, "f_msch");
    std::vector<Row> schedules;
    for (const std::string& code : {partySchedule, cashSchedule}) {
      // A blank code names no schedule; looking it up could throw and end the whole demo.
      if (code.empty()) continue;
      const Row s = firstRow(session, "sch", [&](const engine::Record& r) { return r.trimmed("code") == code; });
      schedules.push_back({{"code", textOf(s, "code")}, {"name", textOf(s, "name")}});
    }
    // From here on the work uses only the rows already copied and the company code in `g`.
    session.workspace().closeAll();

    made.folder = "olddata/";
    const fs::path folder = fs::path(dir) / "olddata";
    made.accounts = {"OLD YEAR CUSTOMER", "OLD YEAR SUPPLIER"};
    made.book = "OLD YEAR CASH";
    // By the import's matching rules O00001 repeats the customer's name, address line and city and
    // so merges, while O00002 and O00003 are new, with opening balances of either sign. C01BBB is
    // a book account, which is not copied. C01 matches the cash book by name and C02 is added.
    const OldTableRows rows = {
        {"msch", schedules},
        {"mas",
         {{{"code", "O00001"}, {"name", textOf(party, "name")}, {"f_msch", partySchedule}, {"add1", textOf(party, "add1")},
           {"city", textOf(party, "city")}},
          {{"code", "O00002"}, {"name", made.accounts[0]}, {"f_msch", partySchedule}, {"add1", "OLD MARKET"},
           {"city", "SATARA"}, {"pin", "415001"}, {"opbal", Value(2500)}},
          {{"code", "O00003"}, {"name", made.accounts[1]}, {"f_msch", partySchedule}, {"add1", "STATION ROAD"},
           {"city", "SATARA"}, {"pin", "415002"}, {"opbal", Value(-1800)}},
          {{"code", "C01BBB"}, {"name", textOf(cash, "name")}, {"f_msch", cashSchedule}}}},
        {"mbook",
         {{{"code", "C01"}, {"name", textOf(cash, "name")}, {"f_msch", cashSchedule}},
          {{"code", "C02"}, {"name", made.book}, {"f_msch", cashSchedule}, {"city", "SATARA"}}}},
    };
    writeOldTables(folder, g.compcode, rows);
    // Binary mode keeps the written "\r\n" as it is; text mode on Windows would make it "\r\r\n".
    std::ofstream list(fs::path(dir) / "DATAPATH.TXT", std::ios::binary | std::ios::trunc);
    // The heading line is needed because the parser skips the first line. The path stays relative,
    // as in "X1,olddata/".
    list << "firmcode,PATH\r\n" << g.compcode << "," << made.folder << "\r\n";
    if (!list) made.refusal = "DATAPATH.TXT could not be written";
  } catch (const std::exception& e) {
    made.refusal = e.what();
  }
  return made;
}

}  // namespace orv::programs::util
