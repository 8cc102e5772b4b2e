/*
 * Gathers the accounts that share one schedule or party group, with their stored closing balances,
 * and lays them out as a four-column report. annexure reads the account master into a list with
 * its totals, annexurePrint writes that list without going back to the master, and
 * annexureSchedules and annexureGroups supply the codes to choose from. The table walks clear the
 * order under a KeepPlace, and the results are sorted in memory.
 */
#include "programs/accounts/annexure.h"

#include <algorithm>

#include "data/company_globals.h"
#include "programs/accounts/tbal_print.h"
#include "programs/accounts/trialbld.h"

namespace orv::programs::accounts {
namespace {

using engine::Value;

std::vector<AnnexureChoice> byName(std::vector<AnnexureChoice> rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AnnexureChoice& a, const AnnexureChoice& b) { return a.name < b.name; });
  return rows;
}

}  // namespace

Annexure annexure(Session& session, AnnexureMode mode, const std::string& code) {
  Annexure out;
  const std::string wanted = trim(code);
  // An empty code stops here; it would otherwise match every account whose schedule or group is
  // blank.
  if (wanted.empty()) return out;
  engine::Table& accounts = companyTable(session, "mas");
  KeepPlace keep(accounts);
  accounts.setOrder("");
  const char* field = mode == AnnexureMode::BySchedule ? "f_asch" : "f_magm";
  for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
    if (accounts.trimmed(field) != wanted) continue;
    const Amount balance = Amount::ofStored(accounts.text("clbal"));
    if (balance.isZero()) continue;
    // Each balance goes into one of the two totals without its sign: -500, 300 and -200 give
    // debits 700 and credits 300.
    out.accounts.push_back({accounts.trimmed("code"), accounts.trimmed("name"), accounts.trimmed("city"),
                            accounts.trimmed("add1"), balance});
    (balance.debit() ? out.debits : out.credits) += balance.magnitude();
  }
  // Accounts of the same name are ordered by city, and with the same city they keep the table's
  // record order, since the sort is stable.
  std::stable_sort(out.accounts.begin(), out.accounts.end(), [](const AnnexureAccount& a, const AnnexureAccount& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.city < b.city;
  });
  return out;
}

std::vector<AnnexureChoice> annexureSchedules(Session& session) {
  std::vector<AnnexureChoice> rows;
  for (const TrialSchedule& s : trialSchedules(session)) rows.push_back({s.code, s.name});
  return byName(std::move(rows));
}

std::vector<AnnexureChoice> annexureGroups(Session& session) {
  std::vector<AnnexureChoice> rows;
  // The group table is looked up by alias and may not be open; the list is then empty, with no
  // error.
  if (engine::Table* groups = session.workspace().byAlias("agm")) {
    KeepPlace keep(*groups);
    groups->setOrder("");
    for (groups->goTop(); !groups->eof(); groups->skip()) rows.push_back({groups->trimmed("code"), groups->trimmed("name")});
  }
  return byName(std::move(rows));
}

AnnexurePrinted annexurePrint(Session& session, report::xmlobj& x, const Annexure& list, const std::string& subject,
                              long lastRow) {
  AnnexurePrinted printed;
  if (list.accounts.empty()) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop);
    return printed;
  }
  x.nocolums = 4;
  x.colhdngrows = 1;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.pgorient = "Portrait";
  x.pml = 1.25;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const double widths[] = {200, 100, 80, 80};
  const char* headings[] = {"ACCOUNT", "CITY", "DEBIT ", "CREDIT"};
  for (long c = 1; c <= 4; ++c) {
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(widths[c - 1]);
    r.colhdng1[c] = headings[c - 1];
  }
  r.hdng = "ANNEXURE";
  r.hdng1 = "Annexure of " + subject;
  x.pg_head();
  std::size_t written = 0;
  for (const AnnexureAccount& a : list.accounts) {
    // lastaddrow is the row about to be written, so a row equal to lastRow is still filled and the
    // loop stops at the next.
    if (r.lastaddrow > lastRow) break;
    const long row = r.lastaddrow;
    x.setvalue(row, 1, Value(a.name));
    x.setvalue(row, 2, Value(a.city));
    x.setvalue(row, 3, Value(a.balance.debit() ? amountText(a.balance) : std::string()));
    x.setvalue(row, 4, Value(a.balance.debit() ? std::string() : amountText(a.balance)));
    x.newline();
    ++written;
  }
  // With 120 accounts and 100 written, leftOut is 20.
  printed.leftOut = static_cast<long>(list.accounts.size() - written);
  if (printed.leftOut > 0) {
    const std::string note = report::rowLimitText(lastRow, printed.leftOut, "account", "accounts");
    x.setvalue(r.lastaddrow, 1, Value(note), "", Value(3.0));
    x.newline();
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[1] = Value("Totals:");
  r.xmlrow1[2] = Value(".");
  // The totals come from the list and not from the rows written, so they cover the accounts left
  // out as well.
  r.xmlrow1[3] = Value(list.debits.toNumber());
  r.xmlrow1[4] = Value(list.credits.toNumber());
  r.nolnprint = 1;
  x.pg_ftline();
  printed.workbook = true;
  printed.lastRow = r.lastaddrow - 1;
  return printed;
}

LedgerScope annexureLedgerScope(Session& session, const std::string& account) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  return {account, g.dtbegfyr, statementDate(session), ""};
}

}  // namespace orv::programs::accounts
