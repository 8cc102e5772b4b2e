/*
 * Enters the demo follow-up in two sessions that share one scripted screen. The first finds or
 * saves the charge accounts and saves the financier, then closes. The second loads the sales
 * book's rows, edits a copy of them in memory and passes both sets to the update, which stores the
 * differences. A step that fails throws Refused, and the caller gets its text, joined by a message
 * the screen recorded, in the result's refusal.
 */
#include "programs/lines/chassis_followup_demo.h"

#include <algorithm>
#include <vector>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "lib/rows.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/document_context.h"
#include "programs/lines/chassis_followup.h"
#include "programs/masters/accounts.h"
#include "programs/masters/code_masters.h"

namespace orv::programs::lines {
namespace {

using engine::Value;

// Ends the run at the first failed step. It has no standard base class, so only a handler naming
// this type, or a catch-all, receives it.
struct Refused {
  std::string what;
};

engine::Table& tableOf(Session& session, const char* alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw Refused{std::string("the table ") + alias};
  return *t;
}

// A code that is not stored ends the run instead of giving a blank, so no new account is saved
// under a blank schedule for want of its model account.
std::string fieldOf(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = tableOf(session, alias);
  engine::TablePlace keep(t);
  if (!rows::find(t, {{"code", code}}, "code")) throw Refused{std::string(alias) + " has no " + code};
  return t.trimmed(field);
}

// The first account of an account type, as the company's opening finds it;
// a new one in `schedule` when there is none.
std::string accountOfType(Session& session, int type, const char* name, const std::string& schedule) {
  engine::Table& mas = tableOf(session, "mas");
  {
    // The inner scope ends this place keeper before saveAccount below works on the accounts.
    engine::TablePlace keep(mas);
    for (mas.goTop(); !mas.eof(); mas.skip())
      if (mas.number("atype") == type) return mas.trimmed("code");
  }
  masters::AccountEntry entry;
  entry.fields = {{"name", Value(name)}, {"f_msch", Value(schedule)}, {"atype", Value(type)}, {"city", Value("NAGPUR")}};
  const masters::AccountSave saved = masters::saveAccount(session, entry);
  if (!saved.ok()) throw Refused{std::string("the account ") + name};
  return saved.code;
}

}  // namespace

DemoChassisFollowUp postDemoChassisFollowUp(const std::string& dir, const std::string& salesBook) {
  DemoChassisFollowUp made;
  // Declared outside the try, so the messages of both sessions can still be read after a failure
  // has destroyed the session.
  ScriptedUi ui;
  try {
    {
      Session session(ui);
      accounts::openDemoCompany(session, dir);
      // New accounts go under the schedule of an existing account: the two charge accounts under
      // that of K00001, the lender under that of A00001.
      const std::string creditors = fieldOf(session, "mas", "K00001", "f_msch");
      const std::string debtors = fieldOf(session, "mas", "A00001", "f_msch");
      made.rtoAccount = accountOfType(session, 21, "R.T.O. CHARGES", creditors);
      made.insuranceAccount = accountOfType(session, 20, "VEHICLE INSURANCE", creditors);
      masters::AccountEntry lender;
      lender.fields = {{"name", Value(kDemoFinancier)}, {"f_msch", Value(debtors)}, {"city", Value("NAGPUR")}};
      const masters::AccountSave saved = masters::saveAccount(session, lender);
      if (!saved.ok()) throw Refused{"the financier's account"};
      made.financierAccount = saved.code;
      // The financier row points to its account through f_mas, so the account has to be saved
      // first for its code to be known.
      const auto code = masters::saveCodeMasterRow(session, masters::kFinanciers, "",
                                                   {{"name", Value(kDemoFinancier)}, {"f_mas", Value(saved.code)}});
      if (!code) throw Refused{"the financier"};
      made.financier = *code;
      session.workspace().closeAll();
    }
    // Opened again, so that the new accounts are the company's R.T.O. and
    // insurance accounts.
    Session session(ui);
    accounts::openDemoCompany(session, dir);
    const inv::DocumentContext sale = inv::routeDocument(session, inv::DocumentKind::SLI, salesBook, "salinv");
    const std::vector<ChassisRow> loaded = loadChassisRows(session, sale, {salesBook, true, "", ""});
    made.rows = static_cast<int>(loaded.size());
    if (loaded.empty()) throw Refused{"a sold bike in the vehicle book"};
    // The loaded rows stay untouched as the baseline. The update pairs the two lists by position,
    // so rows may be changed here but not added, removed or sorted.
    std::vector<ChassisRow> rows = loaded;
    auto typed = [&](std::size_t row, const char* field, const char* value) {
      if (!applyEdit(rows, row, field, value)) throw Refused{std::string("the cell ") + field};
    };
    typed(0, "rtoamt", "1800");
    typed(0, "insuramt", "2100");
    typed(0, "covernote", "CN/DEMO/1");
    // The first bill's other rows are passed over by their unq. On a later bill of three rows,
    // typing 1950 on the first copies it to the other two, which are then no longer zero and are
    // skipped. A bill that already has an insurance amount keeps it.
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (rows[i].unq != rows[0].unq && rows[i].insuramt.isZero()) typed(i, "insuramt", "1950");
    const ChassisUpdate update = updateChassisRows(session, sale, loaded, rows);
    if (!update.written) throw Refused{"the update: " + update.refusal};
    made.billsPosted = update.billsPosted;
    session.workspace().closeAll();
  } catch (const Refused& r) {
    made.refusal = r.what;
    // The last message is the one nearest to the failure, so it is added to the step's own text.
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  // A run that reached its end still counts as refused if a program showed a message, and here the
  // first one is reported.
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  return made;
}

}  // namespace orv::programs::lines
