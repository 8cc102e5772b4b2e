/*
 * Builds the cess part of the demo company by driving the same save, line and posting routines as
 * the programs, under a scripted user interface. postDemoCess opens the company, makes sure a cess
 * account exists, adds a category with cess, picks a free day and saves two invoices on it and the
 * day after. The order matters: the invoices need the category's code. A step that fails throws
 * Refused, which ends the run and becomes the refusal text of the result.
 */
#include "programs/util/cess_demo.h"

#include <algorithm>
#include <cctype>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/masters/accounts.h"

namespace orv::programs::util {
namespace {

using engine::Table;
using engine::Value;

// Thrown by the helpers with the name of what could not be had or saved. postDemoCess catches this
// type alone; other exceptions pass through to its caller.
struct Refused {
  std::string what;
};

Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw Refused{std::string("the table ") + alias};
  return *t;
}

// The company's GST cess account (`gstaxac` 5), made under the schedule of
// its other GST tax accounts when there is none.
void ensureCessAccount(Session& session) {
  Table& mas = tableOf(session, "mas");
  std::string schedule;
  {
    // The block ends before saveAccount, so the table's place is restored by the time the account
    // is saved.
    engine::TablePlace keep(mas);
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      const int kind = static_cast<int>(mas.number("gstaxac"));
      // The schedule is taken from the first tax account that has one, but the scan goes on, as an
      // account of kind 5 may stand further down.
      if (kind == 5) return;
      if (kind >= 1 && schedule.empty()) schedule = mas.trimmed("f_msch");
    }
  }
  masters::AccountEntry entry;
  entry.fields = {{"name", Value("CESS ON GST A/C")}, {"f_msch", Value(schedule.empty() ? "A04" : schedule)},
                  {"gstaxac", Value(5)}};
  if (!masters::saveAccount(session, entry).ok()) throw Refused{"the cess account"};
}

// A category like T02 that also carries a cess of 1 %, under the next free
// code of the taxable kind.
std::string addCessCategory(Session& session) {
  Table& stc = tableOf(session, "stc");
  engine::TablePlace keep(stc);
  stc.setOrder("");
  std::vector<std::pair<std::string, Value>> row;
  int highest = 0;
  for (stc.goTop(); !stc.eof(); stc.skip()) {
    // Only T followed by two digits counts, which also guarantees that stoi gets a number.
    const std::string code = stc.trimmed("code");
    if (code.size() == 3 && code[0] == 'T' && std::isdigit(static_cast<unsigned char>(code[1])) &&
        std::isdigit(static_cast<unsigned char>(code[2])))
      highest = std::max(highest, std::stoi(code.substr(1)));
    // The master's own fields; the scratch totals start at zero.
    if (code == "T02")
      for (const char* f : {"code", "name", "shrtname", "strate", "cst", "scst", "ftype", "cstlst", "f_maso",
                            "f_masp", "f_mass", "f_masc", "f_mast", "f_maspr", "f_masr", "f_maspos", "f_massgst",
                            "f_mascgst", "f_masigst", "f_mascess"})
        row.emplace_back(f, stc.value(f));
  }
  if (row.empty()) throw Refused{"the tax category T02"};
  if (highest >= 99) throw Refused{"a free tax category code"};
  // Two digits are kept by padding: a highest of 7 gives T08, 9 gives T10. At 99 no code is left,
  // hence the refusal above.
  const std::string code = std::string("T") + (highest + 1 < 10 ? "0" : "") + std::to_string(highest + 1);
  // Only these three fields are overwritten; the tax rates and accounts stay as copied from T02.
  for (auto& [field, value] : row) {
    if (field == "code") value = Value(code);
    if (field == "name") value = Value(stc.value("name").asText().substr(0, 10) + " + CESS 1%");
    if (field == "scst") value = Value(1.0);
  }
  engine::Unit unit(stc);
  stc.appendRecord(row);
  unit.commit();
  return code;
}

// A credit invoice to the demo's first customer with one line of the
// category, totalled and posted as the entry's Exit leaves it.
std::string saveInvoice(Session& session, const data::CompanyGlobals& g, const Date& date, const char* product,
                        double rate, const std::string& category) {
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
  inv::HeaderEntry header;
  header.date = date.stored();
  header.party = "A00001";
  header.dueDate = date.addDays(30).stored();
  header.agent = "000001";
  header.cscr = 1;
  header.number = inv::proposeInvoice(session, "S01").number;
  // The header is saved first because the line is stored under the key this returns.
  const inv::SaveResult saved = inv::cmdsave(session, c, inv::entryLayout(c, g), "", header, {c.menuid1, g.usercd});
  if (!saved.saved()) throw Refused{"an invoice with cess"};
  lines::LineEntry line;
  line.product = product;
  line.make = "001";
  line.pack = "000000";
  line.unit = "000001";
  line.category = category;
  // With a quantity of 1 the amount equals the rate, so no multiplication is needed.
  line.qty = 1;
  line.rate = rate;
  line.amt = rate;
  if (!lines::saveLine(session, c, saved.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                       lines::documentTotalsOnly())
           .saved)
    throw Refused{"a line with cess"};
  const inv::DocumentContext posting = inv::routeDocument(session, inv::DocumentKind::SLI, "S01");
  // The session must run on a ScriptedUi; with another interface this reference cast throws.
  ScriptedUi& ui = dynamic_cast<ScriptedUi&>(session.ui());
  // A failed posting is recognised by a message having been shown, so the count before the call is
  // compared with the count after it.
  const std::size_t said = ui.callsOf(ScriptedUi::Kind::Message).size();
  inv::cmdcalc(session, posting, saved.unq, inv::loadDocument(session, posting, saved.unq).footer,
               inv::accountsPosting());
  if (ui.callsOf(ScriptedUi::Kind::Message).size() != said) throw Refused{"the posting of an invoice with cess"};
  return saved.unq;
}

}  // namespace

DemoCess postDemoCess(const std::string& dir) {
  DemoCess made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    ensureCessAccount(session);
    made.category = addCessCategory(session);
    // After the last invoice of the book: its numbers run with the dates.
    std::string last = g.dtbegfyr;
    {
      Table& bills = tableOf(session, "twslh");
      engine::TablePlace keep(bills);
      bills.setOrder("");
      for (bills.goTop(); !bills.eof(); bills.skip())
        if (bills.trimmed("f_mbook") == "S01" && bills.trimmed("date") > last) last = bills.trimmed("date");
    }
    // After the year's first two months, whose sales the demo's salesman
    // and area analyses are read on.
    const std::string third = Date::fromStored(g.dtbegfyr).addDays(60).stored();
    // Stored dates compare as text, so max picks the later one. In a year beginning 1 April,
    // `third` is 31 May: with a last bill of 10 May the first invoice falls on 1 June, with one of
    // 15 June on 16 June.
    const Date day = Date::fromStored(std::max(last, third)).addDays(1);
    made.firstBill = saveInvoice(session, g, day, "M00001", 1450, made.category);
    // One day later, and its number is proposed only after the first bill is saved, so number and
    // date rise together.
    made.secondBill = saveInvoice(session, g, day.addDays(1), "M00001", 1399.5, made.category);
  } catch (const Refused& r) {
    // Steps finished before the refusal are not undone: the category and first bill already made
    // stay, and their codes remain in the result. The last message shown is added as the reason.
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  // Reached after success and after a refusal alike, so the tables are closed in both cases.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::util
