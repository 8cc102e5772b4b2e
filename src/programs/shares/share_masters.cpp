/*
 * Saves the demat, share and broker masters, deletes brokers, and builds the searches that guard
 * deletions. Demat and share saves take the same path: the user's right, upper-casing and length
 * checks, then saveNamed, which adds or rewrites the row under the table lock. A broker row has an
 * account where the others have a name, so saveBroker does its own checks and its own locked
 * write. What is found wrong under a lock is kept in a local and shown after the locked block has
 * ended.
 */
#include "programs/shares/share_masters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/error.h"
#include "engine/table.h"
#include "lib/locks.h"
#include "programs/masters/accounts.h"
#include "programs/masters/codes.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::shares {

namespace pm = programs::masters;

namespace {

std::string upperTrimmed(std::string_view text) {
  std::string out = pm::trimmed(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

bool allowed(Session& session, const char* menu, bool adding) {
  return data::getrights(session, data::companyGlobals(session).usercd, menu, adding ? "136" : "146");
}

void stop(Session& session, const std::string& text, const std::string& title) {
  session.ui().message(text, title, MsgIcon::Stop);
}

// The entry screens' own refusals of a name, before any lock.
bool nameAllowed(Session& session, const std::string& name, int width, const std::string& place, int placeWidth) {
  // Callers pass text already trimmed, so a name of blanks arrives here empty and is refused.
  if (name.empty()) {
    stop(session, "Can't Save Blank Record", "ORV : Error");
    return false;
  }
  // The length is counted in bytes after trimming: with a width of 15, a name of 15 passes and one
  // of 16 is refused.
  if (static_cast<int>(name.size()) > width) {
    stop(session, "Name can't be longer than " + std::to_string(width) + " characters", "ORV : Error");
    return false;
  }
  if (static_cast<int>(place.size()) > placeWidth) {
    stop(session, "Can't be longer than " + std::to_string(placeWidth) + " characters", "ORV : Error");
    return false;
  }
  return true;
}

// What a save of a named master did under its lock.
enum class Outcome { Saved, Duplicate, Full };

// Adds (code blank) or rewrites a named master's row under the table lock:
// an add refuses a name already held and draws its code with `draw`.
std::optional<std::string> saveNamed(Session& session, engine::Table& table, std::string_view code,
                                     const std::string& name, pm::RowValues fields, pm::RowValues onAdd,
                                     const std::function<std::optional<std::string>(engine::Table&)>& draw) {
  // A blank key means an add. The callers make the same test to choose which right to check, so
  // the two must stay alike.
  const std::string key = pm::trimmed(code);
  Outcome outcome = Outcome::Saved;
  std::string saved;
  {
    // Held from the duplicate test to the flush. Without it two seats could both find the name
    // free, or draw the same code, before either had appended its row.
    TableLock lock(session, table);
    if (key.empty()) {
      if (pm::sameNameExists(table, name, "")) {
        outcome = Outcome::Duplicate;
      } else if (const std::optional<std::string> next = draw(table)) {
        pm::RowValues row = {{"code", *next}};
        // The add-only values are written here and nowhere else, so an edit leaves those fields as
        // they are.
        row.insert(row.end(), onAdd.begin(), onAdd.end());
        row.insert(row.end(), fields.begin(), fields.end());
        table.appendRecord(row);
        saved = *next;
      } else {
        outcome = Outcome::Full;
      }
    } else {
      const std::uint32_t recno = pm::findRow(table, [&](const engine::Record& r) { return r.trimmed("code") == key; });
      // A code that is not in the table is thrown as an error, not shown to the user as a refusal.
      if (recno == 0) throw engine::ValueError(table.name() + ": no row with code " + key);
      pm::KeepPosition keep(table);
      RecordLock row(session, table, recno);
      table.go(recno);
      table.replace(fields);
      saved = key;
    }
    table.flush();
  }
  // The lock is gone by now, so a message waiting for an answer does not hold up other seats. A
  // full code space also returns nullopt, but no message is shown for it here.
  if (outcome == Outcome::Duplicate)
    session.ui().message(name + " Already Exists, Duplicate Entry Not Aceptable", "Duplicate Entry");
  if (outcome != Outcome::Saved) return std::nullopt;
  return saved;
}

double absolute(double v) { return std::fabs(v); }

}  // namespace

std::optional<std::string> saveDemat(Session& session, std::string_view code, std::string_view name,
                                     std::string_view hname, std::string_view today) {
  const bool adding = pm::trimmed(code).empty();
  if (!allowed(session, kDematMenu, adding)) return std::nullopt;
  const std::string n = upperTrimmed(name), place = upperTrimmed(hname);
  if (!nameAllowed(session, n, kDematNameWidth, place, kPlaceWidth)) return std::nullopt;
  engine::Table& table = pm::openMaster(session, "smbook");
  // `edate` is among the add-only values, so a later change of name or place keeps the date the
  // row was added.
  return saveNamed(session, table, code, n, {{"name", n}, {"hname", place}}, {{"edate", std::string(today)}},
                   [&](engine::Table& t) { return pm::nextDematCode(session, t); });
}

std::optional<std::string> saveShare(Session& session, std::string_view code, std::string_view name,
                                     std::string_view listedin, bool adjsales, std::string_view today) {
  const bool adding = pm::trimmed(code).empty();
  if (!allowed(session, kShareMenu, adding)) return std::nullopt;
  const std::string n = upperTrimmed(name), place = upperTrimmed(listedin);
  if (!nameAllowed(session, n, kShareNameWidth, place, kPlaceWidth)) return std::nullopt;
  engine::Table& table = pm::openMaster(session, "shrmas");
  // `qty` is set to 0 on an add only. Moving it to the values written on every save would wipe a
  // share's holding whenever its name was edited.
  return saveNamed(session, table, code, n, {{"name", n}, {"listedin", place}, {"adjsales", adjsales}},
                   {{"edate", std::string(today)}, {"qty", 0}},
                   [&](engine::Table& t) { return pm::nextCode(session, t, "code", 6); });
}

std::optional<std::string> saveBroker(Session& session, std::string_view code, std::string_view account,
                                      std::string_view posting, BrokerSaveRefusal* refusal) {
  const std::string key = pm::trimmed(code);
  const bool adding = key.empty();
  // Shows the message, fills the caller's `refusal` when one was passed, and gives back nullopt,
  // so that a failed check is a single return statement.
  auto refuse = [&](const std::string& text, const std::string& title, const std::string& box) {
    stop(session, text, title);
    if (refusal) *refusal = {text, title, box};
    return std::nullopt;
  };
  // This return does not fill `refusal`, nor does the one for a full code space, so a caller can
  // get nullopt with `refusal` as it was before the call.
  if (!allowed(session, kBrokerMenu, adding)) return std::nullopt;
  engine::Table& table = pm::openMaster(session, "smtax");
  std::string brokerAccount = pm::trimmed(account);
  if (adding && brokerAccount.empty()) return refuse("Error in Broker A/c List           ", "ORV::Error", "broker");
  const std::string postingAccount = pm::trimmed(posting);
  if (postingAccount.empty()) return refuse("Error in Posting A/c List           ", "ORV::Error", "posting");
  static const char* kRates[] = {"dlvrate", "trdrate", "minrate", "srvtax", "schrate", "ecess", "hecess"};
  // Only noted under the lock. The message waits until the block has ended, because `refuse` shows
  // it at once.
  bool duplicate = false;
  std::string saved;
  {
    TableLock lock(session, table);
    if (adding) {
      // A broker is told apart by its account, not by a name, so the account is what must not be
      // there twice. The test shares the lock with the append for the same reason as in saveNamed.
      duplicate = pm::findRow(table, [&](const engine::Record& r) { return r.trimmed("f_mas") == brokerAccount; }) != 0;
      if (!duplicate) {
        const std::optional<std::string> next = pm::nextCode(session, table, "code", 6);
        if (!next) return std::nullopt;
        pm::RowValues row = {
            {"code", *next}, {"f_mas", brokerAccount}, {"f_masp", postingAccount}, {"f_mass", postingAccount}};
        for (const char* rate : kRates) row.emplace_back(rate, 0);
        table.appendRecord(row);
        saved = *next;
      }
    } else {
      const std::uint32_t recno = pm::findRow(table, [&](const engine::Record& r) { return r.trimmed("code") == key; });
      if (recno == 0) throw engine::ValueError("smtax: no broker " + key);
      pm::KeepPosition keep(table);
      RecordLock row(session, table, recno);
      table.go(recno);
      // The broker's own account never changes; its rates are kept as
      // their absolute values.
      pm::RowValues fields = {{"f_masp", postingAccount}, {"f_mass", postingAccount}};
      // A stored -0.5 is written back as 0.5, even when the user changed nothing but the posting
      // account.
      for (const char* rate : kRates) fields.emplace_back(rate, absolute(table.number(rate)));
      table.replace(fields);
      saved = key;
    }
    table.flush();
  }
  if (duplicate) return refuse("This Broker Already Exists", "Duplicate Entry", "broker");
  return saved;
}

std::string lastPostingAccount(Session& session) {
  engine::Table& table = pm::openMaster(session, "smtax");
  std::string best, posting;
  pm::eachRow(table, [&](const engine::Record& r) {
    const std::string code = r.trimmed("code");
    // Codes are compared as text, which is number order only because they have equal width:
    // "000010" is above "000009", but "10" would be below "9". The equal sign lets a later row
    // with the same code win.
    if (code >= best) {
      best = code;
      posting = r.trimmed("f_masp");
    }
  });
  return posting;
}

std::vector<pm::LinkSearch> dematSearches(const std::string& code) {
  return {pm::fieldSearch("stsh", "f_smbook", code, " Sales Invoices"),
          pm::fieldSearch("stph", "f_smbook", code, " Purchase Bills")};
}

std::vector<pm::LinkSearch> shareSearches(const std::string& code) {
  return {pm::fieldSearch("stsl", "f_smas", code, " Sales Invoices"),
          pm::fieldSearch("stpl", "f_smas", code, " Purchase Bills")};
}

std::vector<pm::LinkSearch> brokerSearches(const std::string& code, const std::string& account) {
  pm::LinkSearch older = pm::fieldSearch("stsh", "f_mas", account, "");
  // A transfer's `f_mas` is a party's account, not a broker's code: only
  // broker bills name a broker row.
  pm::LinkSearch bills;
  bills.alias = "stph";
  const std::string wanted = pm::trimmed(code);
  // `wanted` is captured by value because the search is returned and runs after this function has
  // ended. Without the type test, a transfer whose party account happened to equal the broker's
  // code would block the delete.
  bills.refers = [wanted](const engine::Record& r) { return r.trimmed("type") == "T" && r.trimmed("f_mas") == wanted; };
  std::vector<pm::LinkSearch> out = {older, bills};
  for (pm::LinkSearch& s : out) {
    // Both searches get the same words here, which is why the first was built with a blank text.
    s.text = "Account Transacted ";
    s.title = "Accounts";
  }
  return out;
}

bool deleteBroker(Session& session, const std::string& code, const std::string& account) {
  if (!data::getrights(session, data::companyGlobals(session).usercd, kBrokerMenu, "1")) return false;
  engine::Table& table = pm::openMaster(session, "smtax");
  // Rows are deleted by account while the broker bills are searched by code, so `code` and
  // `account` must come from the same broker row.
  return pm::deleteGuarded(session, table, "f_mas", account, brokerSearches(code, account));
}

}  // namespace orv::programs::shares
