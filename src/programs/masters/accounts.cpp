/*
 * Checks and saves accounts of `mas`, and answers the questions the other masters ask about names,
 * schedules and book accounts. A save works on its own copy of the screen's fields, adjusts them
 * by schedule type and GSTIN, and takes the table lock only once they have passed. The schedule
 * type is read from the `sch` table but the party test from comma lists in the company globals, so
 * the two have to be kept in step. An edit ends by reading the stored row back into `maslog`,
 * whose rows the log readers sort by time stamp.
 */
#include "programs/masters/accounts.h"

#include <algorithm>
#include <ctime>
#include <functional>

#include "data/company_globals.h"
#include "data/gst.h"
#include "engine/error.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::masters {

namespace {

// The pointer leads into `fields` itself, so it holds only until the next set or drop on that
// list. Null means the field was not sent at all, which is not the same as sent blank.
const engine::Value* valueOf(const RowValues& fields, std::string_view name) {
  for (const auto& [field, value] : fields)
    if (field == name) return &value;
  return nullptr;
}

std::string textOf(const RowValues& fields, std::string_view name) {
  const engine::Value* v = valueOf(fields, name);
  return v ? trimmed(v->asText()) : std::string();
}

// Overwrites the first entry of that name, or appends one when there is none, so a field set here
// reaches the record write even if the screen left it out.
void set(RowValues& fields, const std::string& name, const engine::Value& value) {
  for (auto& [field, v] : fields)
    if (field == name) {
      v = value;
      return;
    }
  fields.emplace_back(name, value);
}

void drop(RowValues& fields, std::string_view name) {
  std::erase_if(fields, [&](const auto& f) { return f.first == name; });
}

void stop(Session& session, const std::string& text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop);
}

// Local time as 14 digits, the fifteenth byte being for the closing null. Fixed width with the
// largest unit first lets the log readers sort stamps as plain text.
std::string stampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[15];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

}  // namespace

engine::Table& openMaster(Session& session, std::string_view alias) {
  engine::Table* table = session.workspace().byAlias(alias);
  if (table == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *table;
}

// Names are compared exactly, case included. A blank `exceptCode`, as for a new row, leaves no row
// out; on an edit it keeps a row from clashing with itself.
bool sameNameExists(engine::Table& table, std::string_view name, std::string_view exceptCode,
                    std::string_view codeField) {
  const std::string wanted = trimmed(name);
  const std::string except = trimmed(exceptCode);
  return findRow(table, [&](const engine::Record& r) {
           return trimmed(r.text("name")) == wanted && (except.empty() || r.trimmed(codeField) != except);
         }) != 0;
}

bool warnSameName(Session& session, engine::Table& table, std::string_view name,
                  std::string_view exceptCode, std::string_view codeField) {
  if (!sameNameExists(table, name, exceptCode, codeField)) return false;
  session.ui().message(trimmed(name) + " Already Exists", "Duplicate Entry");
  return true;
}

int scheduleType(Session& session, std::string_view code) {
  engine::Table& schedules = openMaster(session, "sch");
  const std::string wanted = trimmed(code);
  int type = 0;
  // A blank code is answered without a search, so a row with a blank code cannot lend its type.
  if (wanted.empty()) return 0;
  withRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == wanted; },
          [&](const engine::Record& r) { type = static_cast<int>(r.number("schtype")); });
  return type;
}

bool isPartySchedule(Session& session, std::string_view code) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string wanted = trimmed(code);
  if (wanted.empty()) return false;
  // The lists lead each code with a comma, as in ",001,002". The comma added at the end lets the
  // last code match too, and the commas around the wanted code keep "01" from matching inside
  // "001".
  auto listed = [&](const std::string& list) { return (list + ",").find("," + wanted + ",") != std::string::npos; };
  return listed(g.debsch) || listed(g.crdsch);
}

std::optional<GstinPlace> gstinPlace(Session& session, std::string_view gstin) {
  const std::string number = trimmed(gstin);
  const std::string company = trimmed(data::companyGlobals(session).CGSTIN);
  // Both GSTINs are tested before their first two characters are cut off and compared; without a
  // usable pair the caller gets nothing rather than a wrong "in state".
  if (company.size() < 2 || !data::gstinValid(number)) return std::nullopt;
  GstinPlace place;
  const std::string state = number.substr(0, 2);
  place.outOfState = state != company.substr(0, 2);
  // With `mstate` not open, or no row for these two digits, the state code stays blank while
  // `outOfState` still holds; saveAccount then keeps the state the screen sent.
  if (engine::Table* states = session.workspace().byAlias("mstate"))
    withRow(*states, [&](const engine::Record& r) { return r.trimmed("tincode") == state; },
            [&](const engine::Record& r) { place.stateCode = r.trimmed("code"); });
  return place;
}

bool isBookAccount(Session& session, std::string_view code) {
  const std::string account = trimmed(code);
  // "C01BBB" splits into book "C01" and the suffix. The suffix alone does not decide: an ordinary
  // account ending in "BBB" stays editable unless such a book exists.
  if (account.size() != 6 || account.compare(3, 3, "BBB") != 0) return false;
  engine::Table* books = session.workspace().byAlias("bk");
  if (books == nullptr) return false;
  const std::string book = account.substr(0, 3);
  return findRow(*books, [&](const engine::Record& r) { return r.trimmed("code") == book; }) != 0;
}

AccountSave saveAccount(Session& session, const AccountEntry& entry) {
  engine::Table& accounts = openMaster(session, "mas");
  const data::CompanyGlobals& g = data::companyGlobals(session);
  RowValues fields = entry.fields;
  // The key comes from `entry.code` or from nextAccountCode, so a code among the fields must not
  // reach the record write.
  drop(fields, "code");
  const std::string name = textOf(fields, "name");
  if (name.empty()) {
    stop(session, "Blank Name Not Allowed");
    return {"", AccountFault::BlankName};
  }
  set(fields, "name", name);
  // A field that was not sent skips its range check. Fractions are refused as well: 2.5 cut to 2
  // no longer equals itself.
  if (const engine::Value* kind = valueOf(fields, "atype"); kind && !accountTypeInRange(kind->asNumber())) {
    stop(session, "Treat Account As: choose one of the account types");
    return {"", AccountFault::OutOfRange};
  }
  if (const engine::Value* kind = valueOf(fields, "gstaxac"); kind && !gstTaxKindInRange(kind->asNumber())) {
    stop(session, "GST Tax A/c: choose one of its five kinds");
    return {"", AccountFault::OutOfRange};
  }
  const bool adding = trimmed(entry.code).empty();
  // saveBook writes this row's name, schedule and opening balance from the book, so an edit here
  // would put the two out of step.
  if (!adding && isBookAccount(session, entry.code)) {
    stop(session, "ACCOUNT BOOKS CAN'T EDIT");
    return {"", AccountFault::BookAccount};
  }

  const std::string schedule = textOf(fields, "f_msch");
  const ScheduleType type = scheduleTypeOf(scheduleType(session, schedule));
  const std::string gstin = textOf(fields, "gstin");
  // On a schedule that is not a party's, the GSTIN is stored as typed, trimmed but without the
  // check.
  if (!gstin.empty() && isParty(type)) {
    if (!data::gstinValid(gstin)) {
      stop(session, "OFFLINE VALIDATION: Error in GSTIN");
      return {"", AccountFault::InvalidGstin};
    }
    if (const std::optional<GstinPlace> place = gstinPlace(session, gstin)) {
      set(fields, "outofstat", place->outOfState);
      if (!place->stateCode.empty()) set(fields, "f_mstate", place->stateCode);
    }
  }
  // Written only when the screen sent it; otherwise an edit would blank the stored GSTIN.
  if (valueOf(fields, "gstin")) set(fields, "gstin", gstin);

  // Agent, group, transporter and financier belong to parties only.
  if (sellsOnCredit(type)) {
    // Blanks are set even for fields the screen did not send, so an account moved to another
    // schedule loses values that no longer apply.
    if (!carriesFinanciers(businessTypeOf(g.BUSSTYPE))) set(fields, "f_mhyp", std::string());
  } else {
    // Of the four, a creditor keeps only its agent; other accounts in this branch lose them all.
    if (type != ScheduleType::Creditors) set(fields, "f_magt", std::string());
    set(fields, "f_magm", std::string());
    set(fields, "f_mtpt", std::string());
    set(fields, "f_mhyp", std::string());
  }
  // The value is read out before set runs, since appending `instig` can move the list and leave
  // `loan` pointing at nothing.
  if (const engine::Value* loan = valueOf(fields, "instac")) set(fields, "instig", loan->asLogical());
  // Dropped, not blanked: the write then leaves the stored state and distance alone. This also
  // discards a state just taken from the GSTIN when the schedule is missing from the party lists.
  if (!isPartySchedule(session, schedule)) {
    drop(fields, "f_mstate");
    drop(fields, "kms");
  }

  // The same-name warning is a message: it is shown before the lock is
  // taken, so no other seat waits on this one's answer.
  if (adding) warnSameName(session, accounts, name, "");
  // Held until the return. Drawing the code and appending the row must stay under one lock, or two
  // seats could draw the same code.
  TableLock lock(session, accounts);
  std::string code = trimmed(entry.code);
  if (adding) {
    const std::optional<std::string> next = nextAccountCode(session, accounts, name);
    if (!next) return {"", AccountFault::CodesFull};
    code = *next;
    RowValues row = fields;
    row.insert(row.begin(), {"code", code});
    accounts.appendRecord(row);
  } else {
    // The row is looked up only now, under the lock, and the table is moved to it because replace
    // writes the current row.
    const std::uint32_t recno = findRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == code; });
    if (recno == 0) throw engine::ValueError("mas: no account " + code);
    accounts.go(recno);
    accounts.replace(fields);
  }
  accounts.flush();
  // Runs after the write because logAccount reads the row back from the table. Only the "After
  // Edit:" row is made here; a "Before Edit:" row needs its own logAccount call before the save.
  if (!adding) logAccount(session, code, true);
  return {code, AccountFault::None};
}

// Yields "(" + user + ")After Edit:" + name and a comma, then the address, GSTIN, billing and
// in-or-out-of-state parts, parted by bare carriage returns.
std::string accountLogText(std::string_view user, const engine::Record& a, bool after) {
  const std::string cr(1, '\r');
  return "(" + trimmed(user) + (after ? ")After Edit:" : ")Before Edit:") + a.trimmed("name") + "," + cr +
         a.trimmed("add1") + "," + a.trimmed("add2") + "," + a.trimmed("city") + cr + "GSTIN:" +
         a.trimmed("gstin") + cr + "Bill by Bill:" + (a.logical("outvw") ? "Yes" : "No") + cr +
         (a.logical("outofstat") ? "O/s" : "W/s");
}

void logAccount(Session& session, std::string_view code, bool after) {
  engine::Table& accounts = openMaster(session, "mas");
  engine::Table* log = session.workspace().byAlias("maslog");
  // Logging is optional: with `maslog` not open the edit stands and leaves no trace.
  if (log == nullptr) return;
  const std::string wanted = trimmed(code);
  std::string text;
  withRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == wanted; },
          [&](const engine::Record& r) { text = accountLogText(data::companyGlobals(session).uname, r, after); });
  // The text of a found row starts with at least "(", so an empty one can only mean that no
  // account has this code.
  if (text.empty()) return;
  TableLock lock(session, *log);
  log->appendRecord({{"code", wanted}, {"date", stampNow()}, {"mas", "amas"}, {"task", "Edit"}, {"dtl", text}});
  log->flush();
}

std::vector<std::string> masterLogEntries(Session& session, std::string_view menuid, std::string_view code) {
  std::vector<std::pair<std::string, std::string>> rows;  // stamp, text
  engine::Table* log = session.workspace().byAlias("maslog");
  if (log == nullptr) return {};
  const std::string id = trimmed(menuid);
  const std::string wanted = trimmed(code);
  eachRow(*log, [&](const engine::Record& r) {
    if (r.trimmed("mas") == id && r.trimmed("code") == wanted) rows.emplace_back(r.text("date"), r.memo("dtl"));
  });
  // Stamps count whole seconds; the stable sort keeps rows of the same second in the order they
  // were read.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& row : rows) out.push_back(std::move(row.second));
  return out;
}

std::string masterLogText(Session& session, std::string_view menuid, std::string_view code) {
  struct Entry {
    std::string stamp, task, dtl;
  };
  std::vector<Entry> rows;
  engine::Table* log = session.workspace().byAlias("maslog");
  if (log == nullptr) return {};
  const std::string id = trimmed(menuid);
  const std::string wanted = trimmed(code);
  eachRow(*log, [&](const engine::Record& r) {
    if (r.trimmed("mas") == id && r.trimmed("code") == wanted)
      rows.push_back({r.text("date"), r.trimmed("task"), r.memo("dtl")});
  });
  std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
  std::string text;
  for (const Entry& e : rows) {
    const std::string& d = e.stamp;
    // Cuts yyyymmddhhmmss by position: day at 6, month at 4, year at 0, time from 8. A shorter
    // stamp would make substr throw, so such a row shows its task and text without a date.
    if (d.size() >= 14)
      text += d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) + ", " + d.substr(8, 2) + ":" +
              d.substr(10, 2) + ":" + d.substr(12, 2);
    text += "\r\nTask:" + e.task + "\r\n" + e.dtl + "\r\n\r\n";
  }
  return text;
}

int settleAccountType(Session& session, std::string_view code) {
  engine::Table& accounts = openMaster(session, "mas");
  const std::string wanted = trimmed(code);
  const std::uint32_t recno = findRow(accounts, [&](const engine::Record& r) { return r.trimmed("code") == wanted; });
  if (recno == 0) return 0;
  const std::uint32_t saved = accounts.recno();
  accounts.go(recno);
  int type = static_cast<int>(accounts.number("atype"));
  if (type == 0) {
    // The first look was made without a lock, so the row is read again under it, and a type
    // another seat has stored meanwhile is kept instead of being overwritten with 1.
    RecordLock lock(session, accounts, recno);
    accounts.go(recno);
    if (accounts.number("atype") == 0) accounts.replace("atype", 1);
    accounts.flush();
    type = static_cast<int>(accounts.number("atype"));
  }
  // One past the last record is a legal resting place (end of file), hence the + 1; a position
  // outside that range is not restored.
  if (saved >= 1 && saved <= accounts.recordCount() + 1) accounts.go(saved);
  return type;
}

}  // namespace orv::programs::masters
