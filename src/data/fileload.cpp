#include "data/fileload.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "data/installation.h"
#include "data/look_store_file.h"
#include "data/pending_rebuild.h"
#include "data/schema_keys.h"
#include "data/settings.h"
#include "data/structure_catalogue.h"
#include "engine/error.h"
#include "engine/number.h"
#include "engine/path.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "lib/work_areas.h"

namespace orv::data {
namespace {

using engine::OpenMode;
using engine::Table;
using engine::Value;

constexpr const char* kHeadOffice = "000000";

bool fileExists(const std::string& path) { return engine::resolvePath(path).has_value(); }

std::string installationFile(const Session& session, const TableSpec& entry) {
  return session.globals().installFolder + "/" + entry.file;
}

std::string installationFile(const Session& session, std::string_view name) {
  return session.globals().installFolder + "/" + std::string(name);
}

// Visible rows in the current order.
template <class F>
void eachRow(Table& t, F&& f) {
  for (t.goTop(); !t.eof(); t.skip()) f(t);
}

// ---- fix-ups made while opening

bool hasCode(Table& t, std::string_view code) {
  bool found = false;
  eachRow(t, [&](Table& row) {
    if (!found && engine::trim(row.text("code")) == code) found = true;
  });
  return found;
}

// Adds a fixed row once: re-checked under the lock so two seats opening the
// company together add it once between them.
void ensureFixedRow(Session& session, Table& t,
                    const std::vector<std::pair<std::string, Value>>& row) {
  const std::string code = row.front().second.asText();
  if (hasCode(t, code)) return;
  TableLock lock(session, t);
  if (hasCode(t, code)) return;
  t.appendBlank();
  t.replace(row);
}

void defaultSchedules(Session& session, Table& sch) {
  if (sch.count() != 0) return;
  const TableSpec* entry = findInstallationTable("sch");
  if (!entry) return;
  const std::string file = installationFile(session, *entry);
  if (!fileExists(file)) return;
  auto source = Table::open(file);
  TableLock lock(session, sch);
  if (sch.count() == 0) sch.appendFrom(*source);
}

void deleteBlankTaxCategories(Session& session, Table& stc) {
  std::vector<std::uint32_t> blank;
  eachRow(stc, [&](Table& row) {
    if (engine::trim(row.text("code")).empty()) blank.push_back(row.recno());
  });
  if (blank.empty()) return;
  TableLock lock(session, stc);
  for (std::uint32_t recno : blank) {
    stc.go(recno);
    if (!stc.deleted() && engine::trim(stc.text("code")).empty()) stc.deleteRecord();
  }
  stc.goTop();
}

void userName(Table& users, CompanyGlobals& g) {
  g.uname.clear();
  for (users.goTop(); !users.eof(); users.skip()) {
    if (engine::textEquals(users.text("code"), g.usercd, engine::CompareMode::Exact)) {
      g.uname = users.trimmed("name");
      return;
    }
  }
}

// ---- the journal check

// The vouchers, in `unq` order, whose lines do not add up to zero.
struct Unbalanced {
  std::string unq, date, dvn;
};

std::vector<Unbalanced> unbalancedVouchers(Table& tjll) {
  // Totals per voucher are kept in memory: the check reads the journal once
  // and leaves no work file behind.
  const std::string keepOrder = tjll.order();
  tjll.setOrder("unq");
  std::vector<Unbalanced> found;
  std::string current;
  Unbalanced first;
  Amount total;
  bool any = false;
  auto settle = [&] {
    if (any && !total.isZero()) found.push_back(first);
  };
  for (tjll.goTop(); !tjll.eof(); tjll.skip()) {
    const engine::Record r = tjll.record();
    const std::string unq = r.text("unq");
    if (!any || unq != current) {
      settle();
      current = unq;
      first = {std::string(engine::trim(unq)), r.text("date"),
               std::string(engine::trim(r.value("dvn").asText()))};
      total = Amount();
      any = true;
    }
    total += Amount::ofStored(r.text("amt"));
  }
  settle();
  tjll.setOrder(keepOrder);
  tjll.goTop();
  return found;
}

// ---- schedule lists and special accounts

void scheduleLists(Table& sch, CompanyGlobals& g) {
  const std::string keepOrder = sch.order();
  sch.setOrder("");
  std::string deb, crd;
  eachRow(sch, [&](Table& row) {
    const double type = row.number("schtype");
    if (type == 1) deb += "," + row.trimmed("code");
    if (type == 2) crd += "," + row.trimmed("code");
  });
  sch.setOrder(keepOrder);
  sch.goTop();
  g.debsch = deb;
  g.crdsch = crd;
}

void fillStates(Session& session, Table& states) {
  if (states.count() != 0) return;
  const TableSpec* entry = findInstallationTable("states");
  if (!entry) return;
  const std::string file = installationFile(session, *entry);
  if (!fileExists(file)) return;
  auto source = Table::open(file);
  TableLock lock(session, states);
  if (states.count() != 0) return;
  states.appendFrom(*source);
  eachRow(states, [&](Table& row) {
    row.replace("code", Value(strz(row.number("sn"), 6)));
  });
  states.goTop();
}

void specialAccounts(Table& mas, CompanyGlobals& g) {
  std::string* byType[25] = {};
  byType[2] = &g.cdintr;
  byType[3] = &g.cddisc;
  byType[4] = &g.cdless;
  byType[5] = &g.cdsltx;
  byType[6] = &g.cdfrti;
  byType[7] = &g.cdlbr;
  byType[8] = &g.tdsac1;
  byType[9] = &g.cdcomm;
  byType[10] = &g.cdinve;
  byType[11] = &g.cshsls;
  byType[12] = &g.cshpur;
  byType[16] = &g.cdadd;
  byType[17] = &g.tdiscac;
  byType[18] = &g.schdiscac;
  byType[19] = &g.cdroff;
  byType[20] = &g.cdinsur;
  byType[21] = &g.cdrto;
  byType[22] = &g.cdkmttax;
  byType[23] = &g.cdenttax;
  byType[24] = &g.cdrevtx;
  for (std::string* global : byType)
    if (global) global->clear();

  // Lowest code first, whatever the table's current order.
  const std::string keepOrder = mas.order();
  mas.setOrder("code");
  bool seen[25] = {};
  eachRow(mas, [&](Table& row) {
    const double type = row.number("atype");
    if (type < 1 || type > 24 || type != static_cast<int>(type)) return;
    const int t = static_cast<int>(type);
    if (seen[t] || !byType[t]) return;
    seen[t] = true;
    *byType[t] = row.trimmed("code");
  });
  mas.setOrder(keepOrder);
  mas.goTop();
}

// ---- creating, reindexing and opening

std::string refusalText(const std::string& file) {
  return "Reindexing needs every table of the company to itself, but another seat has "
         "the company open (" + file + " is in use). Close the company on every other "
         "seat and try again.";
}

// Fields of types the older layouts cannot hold (date-time, integer,
// currency, double) need the Visual FoxPro layout.
engine::TableLayout layoutFor(const std::vector<engine::Field>& fields) {
  for (const engine::Field& f : fields)
    if (f.type == 'T' || f.type == 'I' || f.type == 'Y' || f.type == 'B')
      return engine::TableLayout::VisualFoxPro;
  return engine::TableLayout::FoxPro;
}

// Exclusive creation: a seat opening the new company at the same moment
// opens the table made here instead of truncating it.
void createTable(const std::string& file, const std::vector<engine::Field>& fields) {
  Table::openOrCreate(file, fields, layoutFor(fields));
}

// Problems the engine met opening (or reading) a table reach the user; a
// table whose header disagrees with its file is opened read-only.
void showTableWarnings(Session& session, const std::string& file, const Table& t) {
  if (t.warnings().empty()) return;
  std::string text = "The table " + file + " is damaged:";
  for (const std::string& w : t.warnings()) text += "\n" + w;
  if (!t.writable()) text += "\nIt is open for reading only; nothing is written to it until it is repaired.";
  session.ui().message(text, "ORV:Warning", MsgIcon::Exclamation, MsgButtons::Ok);
}

// A new company without a verification screen: every table the structure
// catalogue lists and the company lacks is created empty.
void createMissingTables(Session& session, const CompanyGlobals& g) {
  const std::string catalogueFile = installationFile(session, "smdata.str");
  const StructureCatalogue catalogue =
      fileExists(catalogueFile) ? StructureCatalogue::read(catalogueFile) : registryCatalogue();
  createCompanyTables(catalogue, g.folder.string(), g.compcode);
}

// Packs and reindexes every table of the reindex order. Every table is first
// taken for exclusive use; when one cannot be had, nothing is touched.
FileloadResult reindexAll(Session& session, CompanyGlobals& g) {
  FileloadResult result;
  std::vector<std::pair<const TableSpec*, std::unique_ptr<Table>>> held;
  for (const std::string& stem : reindexOrder()) {
    const TableSpec* entry = findTable(stem);
    if (!entry) continue;
    const std::string file = g.file(stem);
    if (!fileExists(file)) continue;  // nothing to pack or index
    try {
      held.emplace_back(entry, Table::open(file, OpenMode::Exclusive));
    } catch (const engine::InUseError&) {
      held.clear();
      result.reindexRefused = true;
      result.busyTable = file;
      session.ui().message(refusalText(file), "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      return result;
    }
  }

  // The parameter table is used by record number: it always has 50 records.
  {
    auto mpara = Table::open(g.file("mpara"));
    if (mpara->recordCount() == 0) {
      TableLock lock(session, *mpara);
      if (mpara->recordCount() == 0)
        for (int i = 0; i < 50; ++i) mpara->appendBlank();
    }
  }

  for (auto& [entry, table] : held) {
    if (entry->packed) table->pack();
    if (!entry->tags.empty()) {
      table->defineTags(tagDefs(*entry, *table));
      table->reindex();
    }
    table.reset();
  }
  result.reindexed = true;
  return result;
}

struct Opened {
  const TableSpec* entry;
  std::string file;
};

// The tables of the opening in work-area order, company and installation
// tables together.
std::vector<Opened> openingList(const Session& session, const CompanyGlobals& g) {
  std::vector<Opened> list;
  for (const TableSpec* entry : openingOrder()) list.push_back({entry, g.file(entry->stem)});
  for (const TableSpec& entry : installationTables())
    if (entry.workArea > 1 && !entry.alias.empty() && entry.opening != Opening::NeverOpened)
      list.push_back({&entry, installationFile(session, entry)});
  std::stable_sort(list.begin(), list.end(), [](const Opened& a, const Opened& b) {
    return a.entry->workArea < b.entry->workArea;
  });
  return list;
}

void fixUps(Session& session, CompanyGlobals& g, const TableSpec& entry, Table& t) {
  const std::string& stem = entry.stem;
  if (stem == "msch") {
    defaultSchedules(session, t);
  } else if (stem == "mstcat") {
    deleteBlankTaxCategories(session, t);
  } else if (stem == "unames") {
    userName(t, g);
  } else if (stem == "mpack") {
    ensureFixedRow(session, t, {{"code", Value(kHeadOffice)}, {"name", Value("Z..Nil")}});
    t.goTop();
  } else if (stem == "psetup") {
    loadsetup(session, g);
  } else if (stem == "mpara") {
    t.setOrder("");
    t.goTop();
    g.instsrno1 = t.trimmed("code");
  } else if (stem == "mbrnch") {
    ensureFixedRow(session, t,
                   {{"code", Value(kHeadOffice)}, {"name", Value("HEAD OFFICE")},
                    {"under", Value("")}});
  }
}

void openAll(Session& session, CompanyGlobals& g) {
  engine::Workspace& ws = session.workspace();
  for (const Opened& o : openingList(session, g)) {
    const TableSpec& entry = *o.entry;
    bool open = false;
    switch (entry.opening) {
      case Opening::Always: open = true; break;
      case Opening::IfFile: open = fileExists(o.file); break;
      case Opening::Type4: open = g.BUSSTYPE == 4 && fileExists(o.file); break;
      case Opening::CreatedIfMissing:
        if (!fileExists(o.file)) createTable(o.file, engineFields(entry));
        open = true;
        break;
      case Opening::NeverOpened: break;
    }
    if (!open) {
      ws.close(entry.workArea);
      continue;
    }
    if (entry.opening == Opening::Always && !fileExists(o.file))
      throw engine::FileError("the company table " + o.file + " is missing");
    ws.open(o.file, entry.alias, entry.workArea);
    Table& t = *ws.at(entry.workArea);
    if (!entry.tags.empty()) t.defineTags(tagDefs(entry, t));
    showTableWarnings(session, o.file, t);
    if (!entry.currentOrder.empty()) t.setOrder(entry.currentOrder);
    if (entry.branchFill) {
      ws.select(entry.workArea);
      BRNCHREPL(session);
    }
    fixUps(session, g, entry, t);
  }
}

}  // namespace

std::filesystem::path dataFolderOf(std::string_view stored) {
  std::string folder = engine::normalizePath(stored);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (const auto found = engine::resolvePath(folder)) return *found;
  return folder;
}

std::filesystem::path companyFile(const CompanyGlobals& globals, std::string_view stem) {
  const std::filesystem::path folder = globals.folder.empty() ? dataFolderOf(globals.path) : globals.folder;
  const std::string name = std::string(engine::trim(globals.compcode)) + engine::upperAscii(stem) + globals.dbf;
  return engine::resolveForCreate((folder / name).string());
}

std::string companyTableFile(const CompanyGlobals& globals, std::string_view stem) {
  return companyFile(globals, stem).string();
}

std::vector<engine::TagDef> tagDefs(const TableSpec& entry, const engine::Table& table) {
  for (const TagSpec& tag : entry.tags)
    for (const KeyPart& part : tag.key)
      if (!table.hasField(part.field))
        throw engine::ValueError("table " + table.path() + " has no field " + part.field +
                                 " for its tag " + tag.name);
  return engineTags(entry);
}

FileloadResult fileload(Session& session, CompanyGlobals& g, bool vrf, bool idx,
                        const FileloadHooks& hooks) {
  engine::Workspace& ws = session.workspace();
  FileloadResult result;

  // Tables are opened shared unless a step asks otherwise; first the data
  // folder and the table-file globals.
  g.folder = dataFolderOf(g.path);
  if (vrf || g.tables.empty()) {
    g.tables.clear();
    for (const TableSpec& entry : companyTables())
      g.tables[entry.stem] = companyTableFile(g, entry.stem);
  }

  // The structure catalogue, written from the registry when the
  // installation has none.
  const std::string catalogueFile = installationFile(session, "smdata.str");
  if (vrf && !fileExists(catalogueFile))
    registryCatalogue().write(engine::resolveForCreate(catalogueFile));

  // The folder's locks must hold between seats, and a unit of work a dead
  // seat left half done is undone before any table is read.
  if (const auto folder = engine::resolvePath(g.folder.string())) {
    const std::string problem = engine::lockProblem(*folder);
    if (!problem.empty()) throw engine::FileError(problem + "; the company is not opened");
    engine::recoverUnits(*folder);
    // A ledger rebuild killed after its pending note is finished before any
    // table is opened; the leftovers of one killed before it go.
    const PendingRebuildOutcome rebuild =
        finishPendingRebuild(*folder, {g.file("zlgr"), g.file("olgr"), g.file("tcbl")});
    if (const std::string refused = pendingRefusalText(*folder, rebuild); !refused.empty())
      session.ui().message(refused, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  }

  // A new company: no sentinel table.
  ws.closeRange(2, 225);
  if (vrf && !fileExists(g.file("tslsh"))) {
    if (hooks.verifyTables) hooks.verifyTables(session);
    else createMissingTables(session, g);
    ws.closeRange(2, 299);
    result.created = true;
    idx = true;
  }

  // Pack and reindex when asked or when the sentinel's index is missing.
  const std::string sentinelIndex = engine::companionPath(g.file("tslsh"), ".cdx");
  if (idx || !fileExists(sentinelIndex)) {
    const FileloadResult r = reindexAll(session, g);
    result.reindexed = r.reindexed;
    result.reindexRefused = r.reindexRefused;
    result.busyTable = r.busyTable;
  }

  // Opening with the fix-ups, the settings load and the look store.
  ws.close(300);
  openAll(session, g);
  // The look store in the layout the controls need: a company from an older
  // installation has a shorter one, which is upgraded here.
  openLookStore(session, g.file("csetup"), 300);
  if (hooks.prepareLookStore && ws.at(300)) hooks.prepareLookStore(session);

  // Journal check: warn of every unbalanced voucher (one line each, in one
  // message), change nothing.
  if (Table* tjll = ws.byAlias("tjll")) {
    const std::vector<Unbalanced> bad = unbalancedVouchers(*tjll);
    if (!bad.empty()) {
      result.unbalancedVoucher = bad.front().unq;
      std::string text;
      for (const Unbalanced& v : bad) {
        result.unbalancedVouchers.push_back(v.unq);
        if (!text.empty()) text += "\n";
        text += "Journal Entry of " + c8toc(v.date) + " " + v.dvn + " uncomplete";
      }
      session.ui().message(text, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    }
  }

  // Optional steps: each runs on its own, and a failure inside one ends that
  // step only (its globals stay as far as it got) so the company still opens.
  try {
    if (Table* sch = ws.byAlias("sch")) scheduleLists(*sch, g);
  } catch (const std::exception&) {
  }
  try {
    if (Table* states = ws.byAlias("mstate")) fillStates(session, *states);
  } catch (const std::exception&) {
  }
  try {
    if (Table* mas = ws.byAlias("mas")) specialAccounts(*mas, g);
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace orv::data
