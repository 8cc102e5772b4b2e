// The demo's goods at an outside godown: a warehouse account, a party whose
// goods it stores, an issue of two lines and a receipt of part of one, each
// through the godown storage saves.
#include <stdexcept>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/masters/accounts.h"
#include "programs/stock/godown_storage.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;

// Thrown to abandon the remaining steps, and caught at the end of `postDemoGodownStorage`, which
// turns it into the refusal text. It does not derive from std::exception, so the helpers that
// throw it must be called inside that try block.
struct GodownDemoRefused {
  std::string what;
};

Table& demoTable(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw GodownDemoRefused{std::string("the table ") + alias};
  return *t;
}

// The schedule of the first account whose schedule is of `type` (1
// debtors, 2 creditors).
std::string scheduleOfType(Session& session, int type) {
  // The scan moves the table's own order and position and does not put them back, so no caller may
  // count on the row it stood on before.
  Table& mas = demoTable(session, "mas");
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip())
    if (masters::scheduleType(session, mas.trimmed("f_msch")) == type) return mas.trimmed("f_msch");
  throw GodownDemoRefused{"no account of schedule type " + std::to_string(type)};
}

// The first `n` codes of a master in stored order.
std::vector<std::string> firstCodes(Session& session, const char* alias, std::size_t n) {
  Table& t = demoTable(session, alias);
  std::vector<std::string> out;
  t.setOrder("");
  // Rows with a blank code or name are passed over and do not count towards `n`.
  for (t.goTop(); !t.eof() && out.size() < n; t.skip())
    if (!t.trimmed("code").empty() && !t.trimmed("name").empty()) out.push_back(t.trimmed("code"));
  // A short list is refused here, so callers may use `front()` or index up to `n` - 1 without
  // checking.
  if (out.size() < n) throw GodownDemoRefused{std::string("too few rows in ") + alias};
  return out;
}

}  // namespace

// A refusal undoes nothing: steps saved before it stay stored, and the keys already filled in show
// how far the run got.
DemoGodownStorage postDemoGodownStorage(const std::string& dir) {
  DemoGodownStorage made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    // The schedule is borrowed from an existing account, so the demo must already hold one debtor
    // and one creditor account.
    auto account = [&](const char* name, int scheduleType, const char* city) {
      masters::AccountEntry e;
      e.fields = {{"name", Value(name)}, {"f_msch", Value(scheduleOfType(session, scheduleType))},
                  {"city", Value(city)}};
      const masters::AccountSave saved = masters::saveAccount(session, e);
      if (!saved.ok()) throw GodownDemoRefused{std::string("the account ") + name};
      return saved.code;
    };
    made.godown = account("SAI WAREHOUSING CORPN", 2, "NAGPUR");
    made.owner = account("SHREE GANESH AGENCIES", 1, "WARDHA");
    const std::vector<std::string> products = firstCodes(session, "prd", 2);
    const std::string pack = firstCodes(session, "mpack", 1).front();
    // Both memo dates count from this one: 20 days on for the issue and 35 for the receipt, which
    // so falls 15 days after the goods went in.
    const Date start = Date::fromStored(g.dtbegfyr);

    GodownHeaderEntry issue;
    issue.date = start.addDays(20).stored();
    issue.slno = proposeGodownMemo(session, GodownBook::Issue).slno;
    issue.party = made.godown;
    issue.challan = "WH/101";
    issue.remark = "STORED FOR SHREE GANESH AGENCIES";
    const GodownStorageSave header = saveGodownHeader(session, GodownBook::Issue, "", issue);
    if (!header.saved) throw GodownDemoRefused{"the issue memo"};
    made.issue = header.key;
    std::vector<std::string> issueLines;
    // The two lines add up to 16.5 in `issued`.
    const char* quantities[] = {"10", "6.5"};
    for (std::size_t i = 0; i < 2; ++i) {
      GodownIssueEntry line;
      line.product = products[i];
      line.owner = made.owner;
      line.pack = pack;
      line.qty = Decimal::ofStored(quantities[i]);
      line.weight = Decimal::ofStored(i == 0 ? "25.5" : "13");
      line.stamp = i == 0 ? "SGA-1" : "SGA-2";
      const GodownStorageSave saved = saveGodownIssueLine(session, made.issue, "", line);
      if (!saved.saved) throw GodownDemoRefused{"an issue line"};
      // The receipt names its issue line by this key.
      issueLines.push_back(saved.key);
      made.issued = made.issued + line.qty;
    }
    // Run after the lines are saved, because it copies header fields onto them. It also rewrites
    // the header's remark, so the same text is passed again; a blank would replace it.
    recalcGodownMemo(session, GodownBook::Issue, made.issue, issue.remark, "");

    GodownHeaderEntry receipt;
    receipt.date = start.addDays(35).stored();
    receipt.slno = proposeGodownMemo(session, GodownBook::Receipt).slno;
    receipt.party = made.godown;
    receipt.challan = "WH/R/7";
    const GodownStorageSave back = saveGodownHeader(session, GodownBook::Receipt, "", receipt);
    if (!back.saved) throw GodownDemoRefused{"the receipt memo"};
    made.receipt = back.key;
    GodownReceiveEntry taken;
    // This is the issue's challan, WH/101, not the receipt's own WH/R/7.
    taken.challan = issue.challan;
    taken.issueLine = issueLines.front();
    // Taking 4 of the first line's 10 leaves 6 there; with the untouched 6.5, 12.5 still lies at
    // the godown.
    taken.qty = Decimal::whole(4);
    taken.weight = Decimal::ofStored("10.2");
    if (!saveGodownReceiveLine(session, made.receipt, "", taken).saved) throw GodownDemoRefused{"the receive line"};
    made.received = taken.qty;
    recalcGodownMemo(session, GodownBook::Receipt, made.receipt, "", "");
  } catch (const GodownDemoRefused& x) {
    made.refusal = x.what;
    // The last message shown gives the reason, as in "the issue memo: Duplicate Memo No.".
    const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
    if (!messages.empty()) made.refusal += ": " + messages.back().text;
  }
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::stock
