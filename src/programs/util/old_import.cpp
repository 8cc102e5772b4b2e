/*
 * Brings the masters of an old data folder into the open company: tax categories, transporters,
 * agents, schedules, accounts, cities and books. The old tables are found and checked first; one
 * merge class then goes over them twice, once to count into a plan and once to write inside a
 * single unit. Rows are matched by name, with the rate for categories and the address and city for
 * accounts, and the merges record which company code each old code became. Their order matters,
 * because accounts and books look up codes recorded earlier. A stop, a cancelled lock wait or an
 * engine error before the commit is reported as a refusal.
 */
#include "programs/util/old_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/rights.h"
#include "engine/path.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/amount.h"
#include "lib/locks.h"
#include "programs/masters/books.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/codes.h"
#include "programs/masters/tax_category.h"

namespace orv::programs::util {

namespace {

namespace fs = std::filesystem;
using engine::Table;

// A run stopped before its commit: the unit rolls back.
struct OldImportStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string trimmedText(std::string_view text) { return std::string(engine::trim(text)); }

// The key by which names are matched. The unsigned char keeps tolower defined for bytes above 127.
std::string lowerTrimmed(std::string_view text) {
  std::string out = trimmedText(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// A UTF-8 text cut to `width` characters, never inside a character.
std::string cutTo(std::string_view text, std::size_t width) {
  std::size_t chars = 0, i = 0;
  while (i < text.size() && chars < width) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte of a character tells its length: one byte below 0x80, two below 0xE0, three
    // below 0xF0, otherwise four. An accented letter of two bytes so counts as one character.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  // A character broken off at the end of the text can carry i past it, hence the min.
  return std::string(text.substr(0, std::min(i, text.size())));
}

// One comma-separated value: quotes around it dropped.
std::string unquoted(std::string_view value) {
  std::string v = trimmedText(value);
  // The length test keeps a single quote character from serving as both ends.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// The company's work-area alias of an old table's stem.
std::string aliasOf(std::string_view stem) {
  static const std::map<std::string, std::string, std::less<>> aliases = {
      {"mstcat", "stc"}, {"mtpt", "tpt"}, {"magt", "agt"}, {"msch", "sch"}, {"mas", "mas"}, {"mbook", "bk"}, {"marea", "ara"}};
  // A stem without an entry is its own alias.
  const auto it = aliases.find(stem);
  return it == aliases.end() ? std::string(stem) : it->second;
}

Table& companyTable(Session& session, std::string_view stem) {
  Table* t = session.workspace().byAlias(aliasOf(stem));
  if (t == nullptr) throw engine::UsageError("table " + std::string(stem) + " is not open");
  return *t;
}

// The fields the run cannot do without, per old table.
std::vector<std::string> neededFields(std::string_view stem) {
  // Lists what the load insists on. Fields such as strate and cst are not here, so the merges test
  // for them before reading.
  if (stem == "mas") return {"code", "name", "add1", "city"};
  if (stem == "mstcat" || stem == "mtpt" || stem == "magt" || stem == "msch" || stem == "mbook") return {"code", "name"};
  if (stem == "twslh" || stem == "tpurh") return {"unq", "date", "bn"};
  if (stem == "tcbl" || stem == "tjll") return {"unq", "date", "amt"};
  return {"unq"};
}

// Text, number, date or logical: what a field's type letter holds.
char kindOf(char type) {
  switch (type) {
    // Several type letters share one kind, so an integer field and a numeric one count as alike
    // when the load compares types.
    case 'N': case 'F': case 'I': case 'Y': case 'B': return 'N';
    case 'D': case 'T': return 'D';
    case 'L': return 'L';
    default: return 'C';
  }
}

}  // namespace

// ---------------------------------------------------------------- DATAPATH.TXT

std::vector<OldDataPathEntry> parseDataPathText(std::string_view text) {
  // A byte order mark would otherwise become part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<OldDataPathEntry> out;
  // The first line is dropped whatever it holds, so an entry written there is not seen.
  bool heading = true;
  std::size_t start = 0;
  // `start` moves one past the line end, so a last line without a newline is still read and the
  // loop then stops. A text that ends in a newline gives one more empty line, which has no comma
  // and is passed over.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (heading) {
      heading = false;
      continue;
    }
    // The first comma alone splits the line, so a path may contain commas.
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    // Trimmed again after the cut, because the quotes may have held blanks and the cut may end on
    // one.
    OldDataPathEntry e{trimmedText(cutTo(unquoted(line.substr(0, comma)), 2)),
                       trimmedText(cutTo(unquoted(line.substr(comma + 1)), 50))};
    if (e.firmcode.empty() && e.path.empty()) continue;
    out.push_back(std::move(e));
    if (end == text.size()) break;
  }
  return out;
}

// A file that is missing or cannot be opened, or that has no entry for the company's code, gives
// an empty text. The first entry with the code wins, compared without case.
std::string proposedOldFolder(Session& session) {
  const std::string& install = session.globals().installFolder;
  const auto file = engine::resolvePath((fs::path(install) / "DATAPATH.TXT").string());
  if (!file) return {};
  std::ifstream in(*file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  const std::string code = lowerTrimmed(data::companyGlobals(session).compcode);
  for (const OldDataPathEntry& e : parseDataPathText(text.str()))
    if (lowerTrimmed(e.firmcode) == code) return e.path;
  return {};
}

// ---------------------------------------------------------------- loading

Table& OldData::table(std::string_view name) const {
  const auto it = tables.find(name);
  if (it == tables.end()) throw engine::UsageError("old table " + std::string(name) + " is not loaded");
  return *it->second;
}

// The checks go from the folder to its tables to their fields. The first failure fills `problem`
// and returns with `data` empty, so a caller gets either the whole set of tables or a reason.
OldImportLoad loadOldData(Session& session, std::string_view folderText) {
  OldImportLoad out;
  const std::string text = trimmedText(folderText);
  if (text.empty()) {
    out.problem = "Old Data Path is blank";
    return out;
  }
  // A relative folder is one of the installation folder (where DATAPATH.TXT lies).
  fs::path folder = data::dataFolderOf(text);
  if (folder.is_relative()) folder = data::dataFolderOf((fs::path(session.globals().installFolder) / folder).string());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.problem = "Old data folder " + text + " does not exist";
    return out;
  }
  // is_directory does not show that the folder may be listed; opening an iterator on it does.
  fs::directory_iterator probe(folder, ec);
  if (ec) {
    out.problem = "Old data folder " + text + " cannot be read: " + ec.message();
    return out;
  }
  const data::CompanyGlobals& g = data::companyGlobals(session);
  // Compares the folders themselves and not their spelling, so the company's own folder is
  // recognised through a link or another form of its path.
  if (fs::equivalent(folder, g.folder, ec)) {
    out.problem = "Old data folder " + text + " is the open company's own folder";
    return out;
  }
  auto old = std::make_unique<OldData>();
  old->folder = folder.string();
  for (const char* stem : kOldImportTables) {
    // A company code of 01 and the stem mas give 01MAS.DBF.
    const std::string wanted = (folder / (g.compcode + upper(stem) + ".DBF")).string();
    const auto file = engine::resolvePath(wanted);
    if (!file) {
      out.problem = wanted + ": missing";
      return out;
    }
    std::unique_ptr<Table> t;
    try {
      t = Table::open(*file, engine::OpenMode::ReadOnly);
    } catch (const engine::EngineError& e) {
      out.problem = e.what();
      return out;
    }
    // A table opened read only reports exactly this reason; another text means a further obstacle,
    // and the load stops with it. The test is on the wording, so both sides must keep the same
    // text.
    if (t->readOnlyReason() != "opened to be read only") {
      out.problem = *file + ": " + t->readOnlyReason();
      return out;
    }
    // Warnings do not stop the load; runOldImport writes these notes at the head of its log.
    for (const std::string& w : t->warnings()) old->notes.push_back(w);
    const Table& ours = companyTable(session, stem);
    for (const std::string& field : neededFields(stem)) {
      const int i = t->fieldIndex(field);
      if (i < 0) {
        out.problem = *file + ": field " + upper(field) + " is missing";
        return out;
      }
      // A needed field that the company's table lacks gives -1 and passes the type check. Index 0
      // in the next statement just keeps the lookup in range for that case.
      const int j = ours.fieldIndex(field);
      const char had = t->fields()[static_cast<std::size_t>(i)].type;
      // A date goes into a date or a date kept as text; a number only into a number.
      const char want = kindOf(ours.fields()[static_cast<std::size_t>(j < 0 ? 0 : j)].type);
      // A date into a text field or a text into a date field passes here, while a number into a
      // text field is refused.
      const bool dateAsText = (want == 'C' && kindOf(had) == 'D') || (want == 'D' && kindOf(had) == 'C');
      if (j >= 0 && kindOf(had) != want && !dateAsText) {
        out.problem = *file + ": field " + upper(field) + " is of type " + std::string(1, had) +
                      ", which cannot be taken as the company's type " +
                      std::string(1, ours.fields()[static_cast<std::size_t>(j)].type);
        return out;
      }
    }
    old->tables.emplace(stem, std::move(t));
  }
  // Handed over once every table has passed, so a partly loaded set does not get out.
  out.data = std::move(old);
  return out;
}

// ---------------------------------------------------------------- the run

void OldImportRun::log(const std::string& line) {
  result.log.push_back(line);
  if (progress.log) progress.log(line);
}

void OldImportRun::step(const std::string& name) {
  if (progress.step) progress.step(name);
}

// Stops by throwing, so the call leaves the merge without reaching the commit. The account and
// city loops call it once per row.
void OldImportRun::checkStop() {
  if (progress.stopRequested && progress.stopRequested())
    throw OldImportStop("The import was stopped; nothing was imported");
}

namespace {

// A merge pass over the masters; with `write` false it only counts (the
// plan), with `write` true it writes inside the run's unit.
struct MastersMerge {
  MastersMerge(OldImportRun& r, OldImportPlan* p) : run(r), plan(p) {}
  OldImportRun& run;
  OldImportPlan* plan = nullptr;  // counting pass
  // One pointer decides the mode: with a plan the pass counts, without one it writes. Code that
  // uses `plan` must therefore be on the counting side.
  bool write() const { return plan == nullptr; }
  Session& session() { return run.session; }

  // Rows of an old table, visible ones in table order.
  template <typename Visit>
  void eachOld(Table& t, Visit visit) {
    // Drops the table's filter and order and leaves it at its end. The visitor must not move the
    // same table, which is why the merges collect record numbers first and go to the rows
    // afterwards.
    t.setFilter({});
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) visit(t.record());
  }

  // Values of the old rows `recnos` that the company's table `ours` would cut
  // or could not take, and number fields that hold no number.
  void checkValues(Table& old, Table& ours, const std::set<std::uint32_t>& recnos, const std::string& master) {
    // Only the counting pass checks values. runOldImport makes a plan before it writes and turns
    // back if anything is refused there.
    if (plan == nullptr || recnos.empty()) return;
    for (std::uint32_t n : recnos) {
      old.go(n);
      const engine::Record r = old.record();
      for (std::size_t i = 0; i < old.fields().size(); ++i) {
        const engine::Field& f = old.fields()[i];
        // Looks at numeric text fields that the company has too; a blank one is accepted.
        if ((f.type != 'N' && f.type != 'F') || ours.fieldIndex(f.name) < 0) continue;
        const std::string raw = trimmedText(r.raw(static_cast<int>(i)));
        if (!raw.empty() && !Decimal::parse(raw))
          plan->refused.push_back(master + " " + r.trimmed("name") + ": " + upper(f.name) + " \"" + raw +
                                  "\" is not a number");
      }
    }
    // The rows are appended on trial to a scratch cursor with the company's layout, so the
    // conversion itself reports what it would cut or refuse and the company's table is not
    // touched.
    engine::Cursor scratch(ours.fields(), "scratch");
    old.setFilter([&](const engine::Record& r) { return recnos.count(r.recno()) > 0; });
    const std::vector<engine::AppendIssue> issues = scratch.appendFrom(old);
    old.setFilter({});
    for (const engine::AppendIssue& issue : issues) {
      old.go(issue.sourceRecno);
      const std::string line = master + " " + old.trimmed("name") + ": " + upper(issue.field) + " \"" +
                               trimmedText(issue.value) + "\" " + issue.problem;
      (issue.problem == "cut" ? plan->cut : plan->refused).push_back(line);
    }
  }

  // The code a master's new row gets; a full code space stops the run.
  std::string drawn(std::optional<std::string> code, const std::string& master) {
    // In the write pass the exception leaves the unit uncommitted, so rows added earlier in the
    // run go too.
    if (!code) throw OldImportStop("No more codes are free in " + master + "; nothing was imported");
    return *code;
  }

  // ---- tax categories: name and rate
  void categories() {
    run.step("STC");
    Table& old = run.old.table("mstcat");
    Table& ours = companyTable(session(), "mstcat");
    struct Known {
      std::string name;
      Decimal rate;
      std::string code;
      std::uint32_t recno;
    };
    std::vector<Known> known;
    eachOld(ours, [&](const engine::Record& r) {
      known.push_back({lowerTrimmed(r.text("name")), Decimal::ofStored(r.raw(r.table().fieldIndex("strate"))),
                       r.trimmed("code"), r.recno()});
    });
    std::optional<TableLock> lock;
    // Held to the end of the method, over both the drawing of codes and the appending of rows. The
    // counting pass takes no lock.
    if (write()) lock.emplace(session(), ours);
    std::set<std::uint32_t> added;
    // The index is negative when the old table has no such field, and the rate then falls back to
    // a default Decimal.
    const int rateField = old.fieldIndex("strate");
    const int cstField = old.fieldIndex("cst");
    std::vector<std::uint32_t> rows;
    eachOld(old, [&](const engine::Record& r) { rows.push_back(r.recno()); });
    for (std::uint32_t n : rows) {
      old.go(n);
      const engine::Record r = old.record();
      const std::string name = r.trimmed("name");
      const Decimal rate = rateField >= 0 ? Decimal::ofStored(r.raw(rateField)) : Decimal();
      const Decimal cst = cstField >= 0 ? Decimal::ofStored(r.raw(cstField)) : Decimal();
      const std::string oldCode = r.trimmed("code");
      // The name alone is not enough: two categories called "GST" at 12 and 18 are different rows.
      const auto match = std::find_if(known.begin(), known.end(),
                                      [&](const Known& k) { return k.name == lowerTrimmed(name) && k.rate == rate; });
      const bool found = match != known.end();
      // `match` points into `known`, and the push_back below can move its elements, so what is
      // needed is copied out first.
      const std::uint32_t matchRecno = found ? match->recno : 0;
      const std::string matchCode = found ? match->code : std::string();
      std::vector<std::pair<std::string, engine::Value>> values = {
          {"name", name}, {"strate", engine::Value(rate.toNumber())}, {"cst", engine::Value(cst.toNumber())}};
      if (!found) {
        added.insert(n);
        std::string code;
        if (write()) {
          code = drawn(masters::nextTaxCategoryCode(session(), masters::TaxKind::Taxable), "the tax categories");
          // The number comes from the company's next code and the letter from the old one: if T07
          // is drawn for an old code E01, the new row becomes E07.
          code[0] = oldCode.empty() ? code[0] : static_cast<char>(std::toupper(static_cast<unsigned char>(oldCode[0])));
          values.insert(values.begin(), {"code", code});
          ours.appendRecord(values);
          run.log(name + ": tax category added as " + code + "; it needs its posting accounts");
          ++run.result.added;
        } else {
          ++plan->categories;
        }
        // Entered at once, so a second old row of the same name and rate meets this one and is not
        // added again. In the counting pass it has no code and no record number yet.
        known.push_back({lowerTrimmed(name), rate, code, write() ? ours.recno() : 0});
      } else if (write()) {
        // The rate is equal already, so what a match changes is the spelling of the name and the
        // cst value.
        ours.go(matchRecno);
        ours.replace(values);
      }
      // In the not-found case the new row is the last of `known`, pushed just above.
      run.category[oldCode] = found ? matchCode : known.back().code;
    }
    checkValues(old, ours, added, "Tax category");
  }

  // ---- transporters and agents: name; the old name written back
  void codeMaster(const char* step, const char* stem, int width, const char* master,
                  std::map<std::string, std::string>& carried) {
    // `carried` is the transporter or the agent map of the run, which accounts() reads later.
    run.step(step);
    Table& old = run.old.table(stem);
    Table& ours = companyTable(session(), stem);
    std::unordered_map<std::string, std::pair<std::string, std::uint32_t>> known;
    // If the company has a name twice, the first row in table order is the one matched.
    eachOld(ours, [&](const engine::Record& r) { known.try_emplace(lowerTrimmed(r.text("name")), r.trimmed("code"), r.recno()); });
    std::optional<TableLock> lock;
    if (write()) lock.emplace(session(), ours);
    std::vector<std::uint32_t> rows;
    eachOld(old, [&](const engine::Record& r) { rows.push_back(r.recno()); });
    std::set<std::uint32_t> added;
    for (std::uint32_t n : rows) {
      old.go(n);
      const std::string stored = old.text("name");
      const std::string key = lowerTrimmed(stored);
      auto it = known.find(key);
      if (it == known.end()) {
        added.insert(n);
        std::string code;
        if (write()) {
          code = drawn(masters::nextCode(session(), ours, "code", width), master);
          ours.appendRecord({{"code", code}, {"name", stored}});
          run.log(trimmedText(stored));
          ++run.result.added;
        } else {
          // This method serves two masters, and a stem other than mtpt counts as agents; a third
          // master would need its own branch here.
          ++(std::string_view(stem) == "mtpt" ? plan->transporters : plan->agents);
        }
        // The new name is entered straight away, so a repeat of it in the old table is matched to
        // this row.
        it = known.try_emplace(key, code, write() ? ours.recno() : 0).first;
      } else if (write()) {
        ours.go(it->second.second);
        ours.replace("name", stored);
      }
      carried[old.trimmed("code")] = it->second.first;
    }
    checkValues(old, ours, added, master);
  }

  // ---- schedules: name
  void schedules() {
    // Unlike transporters and agents, a schedule that is matched by name is left as the company
    // has it; just its code is recorded.
    run.step("SCH");
    Table& old = run.old.table("msch");
    Table& ours = companyTable(session(), "msch");
    std::unordered_map<std::string, std::string> known;
    eachOld(ours, [&](const engine::Record& r) { known.try_emplace(lowerTrimmed(r.text("name")), r.trimmed("code")); });
    std::optional<TableLock> lock;
    if (write()) lock.emplace(session(), ours);
    std::vector<std::uint32_t> rows;
    eachOld(old, [&](const engine::Record& r) { rows.push_back(r.recno()); });
    std::set<std::uint32_t> added;
    for (std::uint32_t n : rows) {
      old.go(n);
      const engine::Record r = old.record();
      const std::string name = r.trimmed("name");
      auto it = known.find(lowerTrimmed(name));
      if (it == known.end()) {
        added.insert(n);
        std::string code;
        if (write()) {
          const std::string oldCode = r.trimmed("code");
          // The old code's first letter is passed on to the numbering, with B standing in for a
          // blank code.
          code = drawn(masters::nextScheduleCode(session(), ours, oldCode.empty() ? 'B' : oldCode[0]), "the schedules");
          std::vector<std::pair<std::string, engine::Value>> values = {{"code", code}, {"name", name}};
          // The schedule's kind and side, so its accounts are placed in the
          // trial balance as they were.
          for (const char* f : {"anex", "schtype", "pschtype", "ord"})
            if (old.hasField(f) && ours.hasField(f)) values.emplace_back(f, r.value(f));
          ours.appendRecord(values);
          run.log(name);
          ++run.result.added;
        } else {
          ++plan->schedules;
        }
        it = known.try_emplace(lowerTrimmed(name), code).first;
      }
      run.schedule[r.trimmed("code")] = it->second;
    }
    checkValues(old, ours, added, "Schedule");
  }

  // The line break keeps the parts apart, so a name "AB" with address "C" does not give the same
  // key as a name "A" with address "BC".
  static std::string accountKey(const engine::Record& r) {
    return lowerTrimmed(r.text("name")) + '\n' + lowerTrimmed(r.text("add1")) + '\n' + lowerTrimmed(r.text("city"));
  }
  // These account codes belong to books: accounts() leaves them out, and books() records the old
  // book code plus BBB against the new one.
  static bool bookAccount(std::string_view code) {
    return code.size() >= 3 && upper(std::string(code.substr(code.size() - 3))) == "BBB";
  }

  // A code of an old account carried over through its master's merge;
  // blank, counted and logged when the old master has no such row.
  std::string carried(const std::map<std::string, std::string>& map, const std::string& oldCode,
                      const std::string& account, const char* master) {
    // A blank code was blank before, so it is carried as blank without a line in the plan or the
    // log.
    if (oldCode.empty()) return {};
    const auto it = map.find(oldCode);
    if (it != map.end()) return it->second;
    const std::string line = account + ": " + master + " code " + oldCode + " has no row in the old " + master +
                             "s; it is left blank";
    // The plan lists the line for the question put to the user; the write pass logs it instead.
    if (plan) plan->blankCodes.push_back(line);
    else run.log(line);
    return {};
  }

  // ---- accounts: name, first address line and city
  std::vector<std::uint32_t> accountsAdded;  // the company's new account rows
  // Picks the new accounts first, then appends them with their transporter, schedule and agent
  // codes translated, and at the end records codes for the old accounts that were matched. The
  // three maps must therefore be filled before this runs.
  void accounts() {
    run.step("MAS");
    run.step("Account Master");
    Table& old = run.old.table("mas");
    Table& ours = companyTable(session(), "mas");
    std::unordered_map<std::string, std::string> known;
    eachOld(ours, [&](const engine::Record& r) { known.try_emplace(accountKey(r), r.trimmed("code")); });
    std::optional<TableLock> lock;
    if (write()) lock.emplace(session(), ours);
    std::vector<std::uint32_t> rows;
    eachOld(old, [&](const engine::Record& r) { rows.push_back(r.recno()); });
    std::set<std::uint32_t> added;
    for (std::uint32_t n : rows) {
      old.go(n);
      const std::string key = accountKey(old.record());
      // Passes over accounts the company has, repeats within the old table, and the accounts of
      // books.
      if (known.count(key) || bookAccount(old.trimmed("code"))) continue;
      added.insert(n);
      // The code is not known yet; the value is filled in when the company's table is read again
      // below.
      known.emplace(key, "");
    }
    if (plan) {
      plan->accounts = static_cast<int>(added.size());
      // carried() is called here for the lines it puts into the plan, and its results are dropped.
      for (std::uint32_t n : added) {
        old.go(n);
        const std::string who = old.trimmed("name");
        carried(run.transporter, old.trimmed("f_mtpt"), who, "transporter");
        carried(run.schedule, old.trimmed("f_msch"), who, "schedule");
        carried(run.agent, old.trimmed("f_magt"), who, "agent");
        cityOf(old.record());
      }
      checkValues(old, ours, added, "Account");
      return;
    }
    // The old rows converted to the company's layout in one go, then given
    // their codes one by one (a new code counts the rows added before it).
    engine::Cursor converted(ours.fields(), "oldmas");
    old.setFilter([&](const engine::Record& r) { return added.count(r.recno()) > 0; });
    converted.appendFrom(old);
    old.setFilter({});
    std::uint64_t done = 0;
    // `added` is sorted by record number and the old table has no order set, so the converted rows
    // come in the same sequence. Both are advanced together; an order set on the old table would
    // pair rows with the wrong codes.
    auto source = added.begin();
    for (converted.goTop(); !converted.eof(); converted.skip(), ++source) {
      run.checkStop();
      old.go(*source);
      const engine::Record r = converted.record();
      const std::string name = r.trimmed("name");
      std::vector<std::pair<std::string, engine::Value>> values;
      for (std::size_t i = 0; i < ours.fields().size(); ++i)
        values.emplace_back(ours.fields()[i].name, r.value(static_cast<int>(i)));
      // Replaces a value already in the list; a field the company's table does not have is passed
      // over.
      auto set = [&](const char* field, const std::string& value) {
        for (auto& v : values)
          if (engine::equalsIgnoreCase(v.first, field)) v.second = value;
      };
      const std::string code = drawn(masters::nextAccountCode(session(), ours, name), "the accounts");
      set("code", code);
      set("f_mtpt", carried(run.transporter, old.trimmed("f_mtpt"), name, "transporter"));
      set("f_msch", carried(run.schedule, old.trimmed("f_msch"), name, "schedule"));
      set("f_magt", carried(run.agent, old.trimmed("f_magt"), name, "agent"));
      ours.appendRecord(values);
      accountsAdded.push_back(ours.recno());
      run.account[old.trimmed("code")] = code;
      run.log(name + " " + r.trimmed("city"));
      ++run.result.added;
      if (run.progress.file) run.progress.file(++done, added.size());
    }
    // Old accounts met by a company account carry over to it.
    eachOld(ours, [&](const engine::Record& r) { known[accountKey(r)] = r.trimmed("code"); });
    // try_emplace leaves the codes given in the loop above and adds the old accounts that were
    // already in the company or repeat another one.
    eachOld(old, [&](const engine::Record& r) {
      const auto it = known.find(accountKey(r));
      if (it != known.end() && !bookAccount(r.trimmed("code"))) run.account.try_emplace(r.trimmed("code"), it->second);
    });
  }

  // ---- cities the added accounts name that the city list lacks
  std::set<std::string> citiesCounted;
  // Used by the counting pass, as it adds to the plan. `citiesCounted` spares another walk of the
  // city list and keeps a city named by several accounts from counting more than once.
  void cityOf(const engine::Record& account) {
    const std::string city = account.trimmed("city");
    if (city.empty() || citiesCounted.count(city)) return;
    Table& cities = companyTable(session(), "marea");
    bool present = false;
    eachOld(cities, [&](const engine::Record& r) { present = present || r.trimmed("name") == city; });
    citiesCounted.insert(city);
    if (!present) ++plan->cities;
  }
  // Works from the account rows just appended, so it has to follow accounts().
  void cities() {
    run.step("ARA");
    Table& accountsTable = companyTable(session(), "mas");
    Table& cityTable = companyTable(session(), "marea");
    std::set<std::string> present;
    eachOld(cityTable, [&](const engine::Record& r) { present.insert(r.trimmed("name")); });
    std::uint64_t done = 0;
    for (std::uint32_t n : accountsAdded) {
      run.checkStop();
      accountsTable.go(n);
      const engine::Record r = accountsTable.record();
      const std::string city = r.trimmed("city");
      // insert reports success for a city not met before, so a new one is saved once, with the
      // pin, distance and state fields of the first added account that names it.
      if (!city.empty() && present.insert(city).second) {
        masters::RowValues fields = {{"name", city}};
        for (const char* f : {"pin", "disct", "kms", "f_mstate"})
          if (accountsTable.hasField(f)) fields.emplace_back(f, r.value(f));
        // The blank code asks for a new city; an empty result stops the run as a full code space
        // does.
        drawn(masters::saveCity(session(), "", fields), "the cities");
        ++run.result.added;
      }
      if (run.progress.file) run.progress.file(++done, accountsAdded.size());
    }
  }

  // ---- books: name; an added one through the book master's own save
  void books() {
    run.step("BK");
    Table& old = run.old.table("mbook");
    Table& ours = companyTable(session(), "mbook");
    std::unordered_map<std::string, std::string> known;
    eachOld(ours, [&](const engine::Record& r) { known.try_emplace(lowerTrimmed(r.text("name")), r.trimmed("code")); });
    std::vector<std::uint32_t> rows;
    eachOld(old, [&](const engine::Record& r) { rows.push_back(r.recno()); });
    std::set<std::uint32_t> added;
    for (std::uint32_t n : rows) {
      old.go(n);
      const engine::Record r = old.record();
      const std::string name = r.trimmed("name");
      const std::string oldCode = r.trimmed("code");
      auto it = known.find(lowerTrimmed(name));
      if (it == known.end()) {
        added.insert(n);
        // An empty old code gives a blank, which is none of the four letters and is refused below.
        const char kind = oldCode.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(oldCode[0])));
        if (std::string_view("CBSP").find(kind) == std::string_view::npos) {
          const std::string line = "Book " + name + ": code " + oldCode + " is of no kind (C, B, S or P)";
          // As a plan entry this keeps the import from starting; the exception stops a write pass
          // that meets such a book all the same.
          if (plan) plan->refused.push_back(line);
          else throw OldImportStop(line + "; nothing was imported");
          continue;
        }
        std::string code;
        if (write()) {
          masters::BookEntry entry;
          entry.kind = kind;
          entry.name = name;
          for (const char* f : {"city", "f_mbrnch", "bktype", "filename", "series", "cscr", "cmnl", "rof", "invtype",
                                "itemlmt", "gstbook", "gstrev", "prdmfg", "retbus", "entrate", "kmtrate"}) {
            if (!old.hasField(f) || !ours.hasField(f)) continue;
            const engine::Value v = r.value(f);
            // A number outside the book's choices is left out of the entry and logged, so one odd
            // setting does not stop the import.
            if (v.isNumber() && !masters::bookCodeInRange(kind, f, v.asNumber())) {
              run.log("Book " + name + ": " + upper(f) + " " + v.asText() + " is no choice of the book; left as new");
              continue;
            }
            entry.fields.emplace_back(f, v);
          }
          // The old schedule code is translated through the map; one that was not carried becomes
          // blank.
          entry.fields.emplace_back("f_msch", run.schedule.count(r.trimmed("f_msch")) ? run.schedule[r.trimmed("f_msch")]
                                                                                      : std::string());
          if (old.hasField("opbal")) entry.opbal = r.number("opbal");
          code = drawn(masters::saveBook(session(), entry), "the books");
          run.log(name);
          ++run.result.added;
          // If old book S01 is saved as S04, then account S01BBB is recorded as S04BBB.
          run.account[oldCode + "BBB"] = code + "BBB";
        } else {
          ++plan->books;
        }
        it = known.try_emplace(lowerTrimmed(name), code).first;
      } else {
        // A matched book keeps the company's code and settings; its account is recorded unless the
        // old code is there already.
        run.account.try_emplace(oldCode + "BBB", it->second + "BBB");
      }
      run.book[oldCode] = it->second;
    }
    checkValues(old, ours, added, "Book");
  }

  // Accounts need the transporter, agent and schedule maps, cities need the accounts just added,
  // and books need the schedule map. The counting pass leaves cities() out because accounts()
  // counts them as it goes.
  void all() {
    categories();
    codeMaster("TPT", "mtpt", 3, "the transporters", run.transporter);
    codeMaster("AGT", "magt", 6, "the agents", run.agent);
    schedules();
    accounts();
    if (write()) cities();
    books();
  }
};

// The company's masters stay where the screens left them (order, row).
struct OldImportPlaces {
  // Destroyed together with the struct, so the places are given back on a normal return and on an
  // exception alike.
  std::vector<std::unique_ptr<engine::TablePlace>> kept;
  explicit OldImportPlaces(Session& session) {
    for (const char* stem : {"mstcat", "mtpt", "magt", "msch", "mas", "marea", "mbook"})
      kept.push_back(std::make_unique<engine::TablePlace>(companyTable(session, stem)));
  }
};

}  // namespace

// Refused values are not shown here, since runOldImport turns them down with a list of its own.
std::string OldImportPlan::question() const {
  std::string text = "The old data adds:\nTax categories: " + std::to_string(categories) +
                     "\nTransporters: " + std::to_string(transporters) + "\nAgents: " + std::to_string(agents) +
                     "\nSchedules: " + std::to_string(schedules) + "\nAccounts: " + std::to_string(accounts) +
                     "\nCities: " + std::to_string(cities) + "\nBooks: " + std::to_string(books);
  if (!blankCodes.empty()) {
    text += "\n\nCodes that come in blank:";
    for (const std::string& line : blankCodes) text += "\n" + line;
  }
  if (!cut.empty()) {
    text += "\n\nTexts that will be cut:";
    for (const std::string& line : cut) text += "\n" + line;
  }
  return text + "\n\nStart the import?";
}

// Runs the same merge as the import, with no callbacks and a result that is thrown away. New rows
// have blank codes in the maps, so those maps serve for counting and are dropped with the run.
OldImportPlan planOldImport(Session& session, const OldData& old) {
  OldImportPlan plan;
  OldImportPlaces places(session);
  OldImportProgress quiet;
  OldImportResult unused;
  OldImportRun run{session, old, quiet, unused, {}, {}, {}, {}, {}, {}};
  MastersMerge merge{run, &plan};
  merge.all();
  return plan;
}

OldImportResult runOldImport(Session& session, const OldData& old, OldImportProgress progress) {
  OldImportResult result;
  data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, "spcact", "1")) {
    result.refusal = "You are not authorized";
    return result;
  }
  // Planned again here, so the refusals rest on the tables as they stand now and not on a plan
  // made earlier for the question.
  const OldImportPlan plan = planOldImport(session, old);
  if (!plan.refused.empty()) {
    result.refusal = "The old data holds values that cannot be taken; nothing was imported:";
    for (const std::string& line : plan.refused) result.refusal += "\n" + line;
    return result;
  }
  OldImportPlaces places(session);
  OldImportRun run{session, old, progress, result, {}, {}, {}, {}, {}, {}};
  for (const std::string& note : old.notes) run.log(note);
  try {
    // Opened before the first merge and committed after the last, so rows in the different masters
    // stand or fall together.
    engine::Unit unit(companyTable(session, "mas"));
    MastersMerge merge{run, nullptr};
    merge.all();
    // The document and voucher steps join here, in this unit, reading the
    // carried codes of `run`.
    unit.commit();
    result.done = true;
  } catch (const OldImportStop& stop) {
    // These three kinds of exception become a refusal text; another kind passes on to the caller,
    // with the unit still uncommitted.
    result.refusal = stop.what();
  } catch (const LockCancelled&) {
    result.refusal = "A lock wait was cancelled; nothing was imported";
  } catch (const engine::EngineError& e) {
    result.refusal = std::string(e.what()) + "; nothing was imported";
  }
  if (!result.done) {
    // The rows that were logged and counted have been rolled back, so neither the lines nor the
    // number may be reported.
    result.log.clear();
    result.added = 0;
  }
  return result;
}

}  // namespace orv::programs::util
