/*
 * Posts the employee side of the demo year: accounts first, then three dated work sheets with
 * advances, then one expense voucher. The work goes through the same save calls a user's entry
 * would take, so row keys, rights checks and ledger postings come from those calls. Sheets and
 * voucher are saved in two steps, the heading first, then the figures on the rows read back. A
 * refusal is thrown as `Refused`, ends the run and comes back in the result's `refusal`, while the
 * keys gathered up to then stay in the result.
 */
#include "programs/employees/employee_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/employees/employee_sheets.h"
#include "programs/masters/accounts.h"

namespace orv::programs::employees {
namespace {

using engine::Value;

// Carries the text of a failed step from the helpers to the one catch in postDemoEmployees, which
// turns it into the returned refusal.
struct Refused {
  std::string what;
};

// The first schedule whose code begins with `letter`.
std::string scheduleOf(Session& session, char letter) {
  engine::Table* sch = session.workspace().byAlias("sch");
  if (sch == nullptr) throw Refused{"the schedule table"};
  engine::TablePlace keep(*sch);
  // With no order set the scan goes through the table as stored, so the lowest code is found by
  // comparison: D20 followed by D05 gives D05.
  sch->setOrder("");
  std::string best;
  for (sch->goTop(); !sch->eof(); sch->skip()) {
    const std::string code = sch->trimmed("code");
    if (!code.empty() && code[0] == letter && (best.empty() || code < best)) best = code;
  }
  if (best.empty()) throw Refused{std::string("a schedule beginning ") + letter};
  return best;
}

// The salary flag decides where the account turns up later: with it among the employees, without
// it, under a suitable schedule, among the expense heads.
std::string newAccount(Session& session, const char* name, const std::string& schedule, bool salary) {
  masters::AccountEntry a;
  a.fields = {{"name", Value(name)}, {"f_msch", Value(schedule)}, {"city", Value("NAGPUR")}};
  if (salary) a.fields.emplace_back("salaryac", Value(true));
  const masters::AccountSave saved = masters::saveAccount(session, a);
  if (!saved.ok()) throw Refused{std::string("the account ") + name};
  return saved.code;
}

void check(const EmployeeSave& s, const std::string& what) {
  if (!s.saved()) throw Refused{what + ": " + s.refusal};
}

}  // namespace

DemoEmployees postDemoEmployees(const std::string& dir) {
  DemoEmployees made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    const std::string creditors = scheduleOf(session, 'A');
    // The accounts come before the first sheet because a new sheet gets its rows from the salary
    // accounts that exist at that moment.
    made.employees = {newAccount(session, kDemoSalesman, creditors, true),
                      newAccount(session, "SANJAY MORE", creditors, true)};
    made.heads = {newAccount(session, "STAFF TRAVELLING EXPENSES", scheduleOf(session, 'D'), false),
                  newAccount(session, "STAFF CONVEYANCE EXPENSES", scheduleOf(session, 'D'), false)};
    // Three days of the first month of the year, each salesman on his round.
    const std::string year(engine::trim(g.dtbegfyr));
    // The stored date is year, month, day without separators, so 20250401 gives 202504, and adding
    // "05" makes 20250405.
    const std::string month = year.substr(0, 6);
    struct Day {
      const char* day;
      const char* advance[2];
      const char* place[2];
      long calls[2];
    };
    const Day days[] = {{"05", {"500.00", "0"}, {"ITWARI", "SITABULDI"}, {4, 3}},
                        {"06", {"0", "750.00"}, {"KAMPTEE", "HINGNA"}, {2, 5}},
                        {"08", {"300.00", "250.00"}, {"WADI", "BUTIBORI"}, {6, 1}}};
    for (const Day& d : days) {
      const EmployeeSave sheet = saveSheetDate(session, "", month + d.day, false);
      check(sheet, "the sheet of " + month + d.day);
      // The row keys are drawn inside the save, so the sheet is read back to get rows that
      // saveSheet can match.
      std::optional<Sheet> s = readSheet(session, sheet.unq);
      if (!s) throw Refused{"the sheet just saved"};
      for (SheetRow& r : s->rows)
        for (int k = 0; k < 2; ++k)
          if (r.employee == made.employees[k]) {
            r.advance = *Amount::parse(d.advance[k]);
            r.loc[0] = d.place[k];
            r.work[0] = "ORDER BOOKING";
            r.calls = d.calls[k];
            // Over the three days this comes to 1800.00: 800.00 for the first salesman and 1000.00
            // for the second.
            made.advances += r.advance;
          }
      check(saveSheet(session, *s), "the sheet's advances");
      made.sheets.push_back(sheet.unq);
    }
    // The first salesman's travelling and conveyance against his advances.
    const EmployeeSave voucher = saveExpenseHeader(session, "", month + "09", made.employees[0]);
    check(voucher, "the expense voucher");
    std::optional<ExpenseVoucher> v = readExpenseVoucher(session, voucher.unq);
    if (!v) throw Refused{"the voucher just saved"};
    // Heads other than these two keep 0.00 and post no head row. The voucher's 600.00 stands
    // against the first salesman's 800.00, leaving 200.00.
    for (ExpenseRow& r : v->rows) {
      if (r.head == made.heads[0]) r.amount = Amount::rupees(420);
      if (r.head == made.heads[1]) r.amount = Amount::rupees(180);
    }
    check(saveExpenses(session, *v), "the expenses");
    made.voucher = voucher.unq;
  } catch (const Refused& r) {
    made.refusal = r.what;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::employees
