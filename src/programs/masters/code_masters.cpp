/*
 * Saves the rows of the simpler masters, where a row is little more than a code and a name, and
 * carries some changes on to the tables that depend on them. The usual path is to ask about a
 * repeated name with no lock held, lock the table, then either draw the next code and append or
 * find the row and replace it. Renaming a city also rewrites the party accounts that name it.
 * Saving a schedule does not refresh the party lists in the company globals, so
 * rebuildScheduleLists has to follow when a debtor or creditor schedule is added or changes type.
 */
#include "programs/masters/code_masters.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "data/company_globals.h"
#include "data/gst.h"
#include "engine/error.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/kinds.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::masters {

namespace {

// An absent field and a blank one look the same here; valueOf tells them apart.
std::string textOf(const RowValues& fields, std::string_view name) {
  for (const auto& [field, value] : fields)
    if (field == name) return trimmed(value.asText());
  return {};
}

const engine::Value* valueOf(const RowValues& fields, std::string_view name) {
  for (const auto& [field, value] : fields)
    if (field == name) return &value;
  return nullptr;
}

std::string lowerTrimmed(std::string_view text) {
  std::string out = trimmed(text);
  // The character goes through unsigned char because tolower is undefined for the negative values
  // a plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

void stop(Session& session, const std::string& text, const std::string& title = "ORV:Error") {
  session.ui().message(text, title, MsgIcon::Stop);
}

// Collects the record numbers first and leaves the writing to the caller, since changing a field
// during the walk could move rows under an index and make the walk miss or repeat some. The
// table's position is put back.
std::vector<std::uint32_t> matching(engine::Table& table, const RowTest& test) {
  std::vector<std::uint32_t> out;
  KeepPosition keep(table);
  for (table.goTop(); !table.eof(); table.skip())
    if (test(table.record())) out.push_back(table.recno());
  return out;
}

// Leaves the table standing on `recno` and does not flush; both are left to the caller.
void replaceAt(Session& session, engine::Table& table, std::uint32_t recno, const RowValues& fields) {
  RecordLock lock(session, table, recno);
  table.go(recno);
  table.replace(fields);
}

// Whether a same-named row stops the save (after its message).
bool sameNameStops(Session& session, engine::Table& table, SameName rule, std::string_view name,
                   std::string_view exceptCode) {
  if (rule == SameName::Ignore) return false;
  // The warning stands first in the test so that it is shown under any rule but Ignore, even where
  // the save then goes on.
  return warnSameName(session, table, name, exceptCode) && rule == SameName::Refuse;
}

}  // namespace

std::optional<std::string> saveCodeMasterRow(Session& session, const CodeMaster& master,
                                             std::string_view code, const RowValues& fields) {
  engine::Table& table = openMaster(session, master.alias);
  RowValues row;
  // The code is the key and is added again only for a new row, so an edit cannot change it.
  for (const auto& f : fields)
    if (f.first != "code") row.push_back(f);
  const std::string name = textOf(fields, "name");
  const std::string key = trimmed(code);
  // The same-name message is shown with no lock held; a refusing rule is
  // checked again under the lock, where another seat may just have saved
  // the name.
  const SameName rule = key.empty() ? master.onAdd : master.onEdit;
  if (sameNameStops(session, table, rule, name, key)) return std::nullopt;
  // Optional so that it can be dropped before the second message, which would otherwise keep other
  // seats waiting for an answer.
  std::optional<TableLock> lock(std::in_place, session, table);
  if (rule == SameName::Refuse && sameNameExists(table, name, key)) {
    lock.reset();
    warnSameName(session, table, name, key);
    return std::nullopt;
  }
  if (key.empty()) {
    // Code and row are made under the one lock, so that another seat cannot draw the same code in
    // between. With no code left, nothing is written.
    const std::optional<std::string> next = nextCode(session, table, "code", master.width);
    if (!next) return std::nullopt;
    row.insert(row.begin(), {"code", *next});
    table.appendRecord(row);
    table.flush();
    return next;
  }
  const std::uint32_t recno = findRow(table, [&](const engine::Record& r) { return r.trimmed("code") == key; });
  if (recno == 0) throw engine::ValueError(table.name() + ": no row with code " + key);
  replaceAt(session, table, recno, row);
  table.flush();
  return key;
}

bool transporterAllowed(Session& session, std::string_view name, std::string_view gstin) {
  const std::string number = trimmed(gstin);
  // A transporter may have no GSTIN, but one that is given must pass. It is judged before the
  // name, so when both are wrong only the GSTIN message appears.
  if (!number.empty()) {
    if (number.size() < 15) {
      stop(session, "Invalid GSTIN");
      return false;
    }
    if (!data::gstinValid(number)) {
      stop(session, "OFFLINE VALIDATION: Error in GSTIN");
      return false;
    }
  }
  if (trimmed(name).empty()) {
    stop(session, "Blank Not Allowed");
    return false;
  }
  return true;
}

bool branchNameAllowed(Session& session, std::string_view name) {
  if (!trimmed(name).empty()) return true;
  stop(session, "Name cant be left blank !! Please Check", "ORV::Error");
  return false;
}

// A city is edited by its old name, not its code; a blank old name means an add. An add returns
// the new code, an edit the old name.
std::optional<std::string> saveCity(Session& session, std::string_view oldName, const RowValues& fields) {
  engine::Table& cities = openMaster(session, "ara");
  const std::string name = textOf(fields, "name");
  const std::string old = trimmed(oldName);
  if (old.empty()) {
    if (name.empty()) {
      session.ui().message("Blank Not Allowed", "");
      return std::nullopt;
    }
    return saveCodeMasterRow(session, {"ara", 3, SameName::Refuse, SameName::Ignore}, "", fields);
  }
  RowValues row;
  for (const auto& f : fields)
    if (f.first != "code") row.push_back(f);
  {
    TableLock lock(session, cities);
    // Every city row with the old name is changed, not just the first. The match is exact here,
    // while the accounts below are matched without regard to case.
    for (std::uint32_t recno : matching(cities, [&](const engine::Record& r) { return r.trimmed("name") == old; }))
      replaceAt(session, cities, recno, row);
    cities.flush();
  }
  // The party accounts that name the city by its old name follow it.
  engine::Table& accounts = openMaster(session, "mas");
  // The city's `name` goes into the account's `city`. Of the other four, only those the screen
  // sent are carried, so the rest stay as each account has them.
  RowValues carried = {{"city", name}};
  for (const char* field : {"disct", "pin", "kms", "f_mstate"})
    if (const engine::Value* v = valueOf(fields, field)) carried.emplace_back(field, *v);
  const std::string oldKey = lowerTrimmed(old);
  TableLock lock(session, accounts);
  // Only accounts on a schedule in the debtor or creditor lists follow; others keep the old city
  // text. The city lock is already released, so the two tables are not held together.
  for (std::uint32_t recno : matching(accounts, [&](const engine::Record& r) {
         return lowerTrimmed(r.text("city")) == oldKey && isPartySchedule(session, r.trimmed("f_msch"));
       }))
    replaceAt(session, accounts, recno, carried);
  accounts.flush();
  return old;
}

std::optional<std::string> saveSchedule(Session& session, const ScheduleEntry& entry) {
  engine::Table& schedules = openMaster(session, "sch");
  const std::string name = trimmed(entry.name);
  RowValues row = {{"name", name},
                   {"anex", entry.anex},
                   {"schtype", entry.schtype},
                   {"pschtype", entry.pschtype},
                   {"ord", entry.ord}};
  const std::string key = trimmed(entry.code);
  // The same-name notice comes before the lock (the save goes on after it).
  if (key.empty()) warnSameName(session, schedules, name, "");
  TableLock lock(session, schedules);
  if (key.empty()) {
    // Only a new schedule uses `entry.head`, to draw its code; an edit keeps its code whatever
    // head is sent.
    const std::optional<std::string> next = nextScheduleCode(session, schedules, entry.head);
    if (!next) return std::nullopt;
    row.insert(row.begin(), {"code", *next});
    schedules.appendRecord(row);
    schedules.flush();
    return next;
  }
  const std::uint32_t recno = findRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == key; });
  if (recno == 0) throw engine::ValueError("msch: no schedule " + key);
  replaceAt(session, schedules, recno, row);
  schedules.flush();
  return key;
}

void rebuildScheduleLists(Session& session) {
  engine::Table& schedules = openMaster(session, "sch");
  std::string deb, crd;
  const std::string order = schedules.order();
  // With the index order switched off the rows come in record order; the former order is put back
  // after the walk.
  schedules.setOrder("");
  eachRow(schedules, [&](const engine::Record& r) {
    const ScheduleType type = scheduleTypeOf(r.number("schtype"));
    // Each code is added with its comma in front, giving for example ",001,005". isPartySchedule
    // relies on this form, and an empty list matches no code.
    if (type == ScheduleType::Debtors) deb += "," + r.trimmed("code");
    if (type == ScheduleType::Creditors) crd += "," + r.trimmed("code");
  });
  schedules.setOrder(order);
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.debsch = deb;
  g.crdsch = crd;
}

void setAlternateSchedule(Session& session, std::string_view code, std::string_view alternate) {
  engine::Table& schedules = openMaster(session, "sch");
  const std::string key = trimmed(code);
  const std::string alt = trimmed(alternate);
  std::string altName;
  // A blank alternate clears both the code and the name. An alternate that is not found is still
  // stored, with a blank name.
  if (!alt.empty())
    withRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == alt; },
            [&](const engine::Record& r) { altName = r.trimmed("name"); });
  const std::uint32_t recno = findRow(schedules, [&](const engine::Record& r) { return r.trimmed("code") == key; });
  if (recno == 0) return;
  {
    // replaceAt moves the table, so its position is kept around the write. No table lock is taken;
    // the record lock inside replaceAt covers this single row.
    KeepPosition keep(schedules);
    // `altname` is a copy of the name as it is now; saveSchedule does not update it when the
    // alternate is renamed.
    replaceAt(session, schedules, recno, {{"altsch", alt}, {"altname", altName}});
  }
  schedules.flush();
}

}  // namespace orv::programs::masters
