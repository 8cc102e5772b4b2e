#include "programs/util/cess_update.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/inv/document_context.h"
#include "programs/posting/farepl.h"
#include "programs/posting/ledger_rebuild.h"

namespace orv::programs::util {

namespace {

using engine::Table;

Table& openTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

int fieldOf(const Table& t, std::string_view name) {
  const int i = t.fieldIndex(name);
  if (i < 0) throw engine::UsageError("table " + t.name() + " has no field " + std::string(name));
  return i;
}

// One category of a document's lines: the cess they add up to, and
// whether a summary row of it was met.
struct CategoryCess {
  std::string code;
  Amount cess;
  bool summarised = false;
};

struct Side {
  bool sales;
  const char* header;
  const char* lines;
  const char* summary;
};

// Works one side: the lines grouped by document and category in one pass,
// the summary rows compared in another, then the differing rows written
// and their documents posted again, all in one unit.
void updateSide(Session& session, const Side& side, CessUpdateResult& out) {
  Table& header = openTable(session, side.header);
  Table& lines = openTable(session, side.lines);
  Table& summary = openTable(session, side.summary);
  Table& categories = openTable(session, "stc");
  engine::TablePlace keepH(header), keepL(lines), keepS(summary), keepC(categories);

  engine::Unit unit(header);
  // The totals' order, so a document save on another seat and this run
  // never wait on each other in a circle.
  TableLock lockH(session, header);
  TableLock lockL(session, lines);
  TableLock lockS(session, summary);

  std::unordered_set<std::string> known;
  categories.setFilter({});
  categories.setOrder("");
  for (categories.goTop(); !categories.eof(); categories.skip()) known.insert(categories.trimmed("code"));

  // Live documents by key, with their header's record.
  std::unordered_map<std::string, std::uint32_t> live;
  header.setFilter({});
  header.setOrder("");
  const int hUnq = fieldOf(header, "unq");
  live.reserve(header.recordCount());
  for (header.goTop(); !header.eof(); header.skip())
    live.emplace(engine::trimmed(header.record().raw(hUnq)), header.recno());

  // Lines: a document's lines mostly stand together, so the last one's
  // entry is kept at hand.
  std::unordered_map<std::string, std::vector<CategoryCess>> byDocument;
  byDocument.reserve(live.size());
  lines.setFilter({});
  lines.setOrder("");
  const int lUnq = fieldOf(lines, "unq"), lCat = fieldOf(lines, "f_mstcat"), lCess = fieldOf(lines, "scstamt");
  std::string lastUnq;
  std::vector<CategoryCess>* last = nullptr;
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    const engine::Record r = lines.record();
    const std::string_view unq = engine::trim(r.raw(lUnq));
    if (last == nullptr || unq != lastUnq) {
      if (!live.count(std::string(unq))) {
        last = nullptr;
        lastUnq.clear();
        continue;  // a line of a deleted or missing document
      }
      lastUnq.assign(unq);
      last = &byDocument[lastUnq];
    }
    const std::string_view code = engine::trim(r.raw(lCat));
    CategoryCess* entry = nullptr;
    for (CategoryCess& c : *last)
      if (c.code == code) entry = &c;
    if (entry == nullptr) {
      if (!known.count(std::string(code))) continue;  // a category the master lacks adds to nothing
      last->push_back({std::string(code), Amount(), false});
      entry = &last->back();
    }
    entry->cess += Amount::ofStored(r.raw(lCess));
  }

  // Summary rows: the first of each category with lines takes their total.
  summary.setFilter({});
  summary.setOrder("");
  const int sUnq = fieldOf(summary, "unq"), sCat = fieldOf(summary, "f_mstcat"), sCess = fieldOf(summary, "cessamt");
  std::vector<Table::RowValues> writes;
  std::unordered_set<std::string> changedKeys;
  for (summary.goTop(); !summary.eof(); summary.skip()) {
    const engine::Record r = summary.record();
    const auto doc = byDocument.find(std::string(engine::trim(r.raw(sUnq))));
    if (doc == byDocument.end()) continue;
    const std::string_view code = engine::trim(r.raw(sCat));
    for (CategoryCess& c : doc->second) {
      if (c.code != code || c.summarised) continue;
      c.summarised = true;
      if (Amount::ofStored(r.raw(sCess)) != c.cess) {
        writes.push_back({summary.recno(), {{"cessamt", engine::Value(c.cess.text())}}});
        changedKeys.insert(doc->first);
      }
      break;
    }
  }

  // Documents in header order: what changed and what has no summary row.
  std::vector<CessUpdateResult::Document> changedDocs;
  for (header.goTop(); !header.eof(); header.skip()) {
    const engine::Record r = header.record();
    const std::string unq = engine::trimmed(r.raw(hUnq));
    const auto doc = byDocument.find(unq);
    if (doc == byDocument.end()) continue;
    const CessUpdateResult::Document d{side.sales, unq, r.trimmed("f_mbook"), r.trimmed("bn"), r.trimmed("date")};
    if (changedKeys.count(unq)) changedDocs.push_back(d);
    for (const CategoryCess& c : doc->second)
      if (!c.summarised && !c.cess.isZero()) out.withoutSummary.push_back({d, c.code, c.cess});
  }
  if (writes.empty()) return;  // the unit ends empty

  summary.replaceRecords(writes);
  inv::DocumentContext context;
  context.family = side.sales ? inv::DocumentFamily::Sales : inv::DocumentFamily::Purchase;
  context.invflh = side.header;
  context.invflh2 = side.summary;
  std::vector<CessUpdateResult::Refused> refused;
  for (const CessUpdateResult::Document& d : changedDocs) {
    const std::string kind = posting::rebuildKindOf(side.sales, d.book);
    if (kind.empty()) continue;  // a book whose documents are not posted
    const posting::PostingResult r =
        posting::farepl(session, context, d.unq, kind, posting::RefusalShown::Caller);
    if (r.outcome == posting::PostingOutcome::Refused) refused.push_back({d, r.message});
  }
  unit.commit();
  out.rowsChanged += static_cast<int>(writes.size());
  out.changed.insert(out.changed.end(), changedDocs.begin(), changedDocs.end());
  // A refused posting keeps its old rows; the header is marked so the
  // document is listed until a posting goes through.
  for (const CessUpdateResult::Refused& r : refused) posting::markUnposted(session, context, r.document.unq);
  out.repostRefused.insert(out.repostRefused.end(), refused.begin(), refused.end());
}

std::string documentLine(const CessUpdateResult::Document& d) {
  return std::string(d.sales ? "Sales " : "Purchase ") + d.book + " No. " + d.bn + " (" + d.unq + ")";
}

}  // namespace

CessUpdateResult cessUpdate(Session& session) {
  CessUpdateResult out;
  updateSide(session, {false, "tpurh", "tpurl", "tpurh2"}, out);
  updateSide(session, {true, "twslh", "twsll", "twslh2"}, out);
  return out;
}

std::string cessUpdateReport(const CessUpdateResult& result) {
  std::string text = "Process Over";
  if (result.changed.empty()) {
    text += "\nNo cess changed.";
  } else {
    text += "\nCess updated in " + std::to_string(result.rowsChanged) + " row(s) of " +
            std::to_string(result.changed.size()) + " document(s).";
  }
  if (!result.withoutSummary.empty()) {
    text += "\n\nCess not kept (no summary row of its tax category):";
    for (const CessUpdateResult::Unkept& u : result.withoutSummary)
      text += "\n" + documentLine(u.document) + " category " + u.category + " cess " + u.cess.text();
  }
  if (!result.repostRefused.empty()) {
    text += "\n\nNot posted again:";
    for (const CessUpdateResult::Refused& r : result.repostRefused)
      text += "\n" + documentLine(r.document) + ": " + r.message;
  }
  return text;
}

}  // namespace orv::programs::util
