/*
 * Builds the production sheet: the finished lines of a date range are read with their raw rows,
 * flattened to one printed row per raw row, and written to the report object. productionSheetRun
 * chains these steps and stops with a message when no line is found. The rows of one finished line
 * must stay next to each other throughout, because the printing compares neighbouring keys to
 * decide what to leave blank and where a group ends. The threaded scans only collect record
 * numbers; fields and names are read afterwards on the calling thread.
 */
#include "programs/production/production_sheet.h"

#include <algorithm>
#include <map>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/rows.h"
#include "programs/production/production.h"

namespace orv::programs::production {

namespace {

using engine::Table;
using engine::Value;

std::string cut(const std::string& text) { return text.substr(0, 30); }

Decimal stored(const engine::Record& r, const char* field) { return Decimal::ofStored(r.text(field)); }

}  // namespace

// Gives the lines by date. Without tpurl or prd the list is empty; without tsopl the lines still
// come, with no raw rows.
std::vector<SheetLine> sheetLines(Session& session, const SheetOptions& o) {
  std::vector<SheetLine> out;
  Table* lines = session.workspace().byAlias("tpurl");
  Table* raw = session.workspace().byAlias("tsopl");
  Table* prd = session.workspace().byAlias("prd");
  if (lines == nullptr || prd == nullptr) return out;
  // For this one installation a line finds its raw rows through its bnunq instead of its eunq.
  const bool byLink = engine::trim(data::companyGlobals(session).instsrno1) == "KR1106";
  std::map<std::string, std::string> names;
  // A code that is not found is kept with a blank name, so it is searched only once. The returned
  // reference stays valid because a std::map does not move its entries when others are added.
  auto nameOf = [&](const std::string& code) -> const std::string& {
    auto it = names.find(code);
    if (it != names.end()) return it->second;
    std::string name;
    rows::orderBy(*prd, "code");
    if (!code.empty() && rows::find(*prd, {{"code", code}}, "code")) name = prd->trimmed("name");
    return names.emplace(code, name).first->second;
  };

  // The lines picked by book, range and product in one record-order scan
  // on threads of their own (raw field texts, no row copied), then read in
  // stored order.
  lines->setFilter({});
  const int cBook = lines->fieldIndex("f_mbook"), cDate = lines->fieldIndex("date"),
            cProduct = lines->fieldIndex("f_mprd");
  constexpr unsigned kParts = 4;
  std::vector<std::vector<std::uint32_t>> picked(kParts);
  // Each part writes only to its own vector, so the threads need no lock. Reading the vectors by
  // part number relies on the parts following record order.
  engine::query::scanRecords(*lines, kParts, [&](unsigned part, const engine::Record& r) {
    if (engine::trim(r.raw(cBook)) != kBook) return;
    const std::string_view date = engine::trim(r.raw(cDate));
    // Dates are yyyymmdd text, so comparing text compares days; both ends of the range are
    // included.
    if (date < o.from || date > o.to) return;
    if (!o.product.empty() && engine::trim(r.raw(cProduct)) != o.product) return;
    picked[part].push_back(r.recno());
  });
  std::vector<std::string> links;
  const std::uint32_t keep = lines->recno();
  for (const std::vector<std::uint32_t>& part : picked)
    for (std::uint32_t recno : part) {
      lines->go(recno);
      const engine::Record r = lines->record();
      SheetLine l;
      l.eunq = r.trimmed("eunq");
      l.date = r.trimmed("date");
      // Holds the product code until the loop after the scan replaces it with the name.
      l.name = r.trimmed("f_mprd");
      l.batch = r.trimmed("batch");
      l.getpqty = r.logical("getpqty");
      l.pqty = stored(r, "pqty");
      l.pqtyf = stored(r, "pqtyf");
      l.qty = stored(r, "qty");
      out.push_back(std::move(l));
      // Kept in step with out, so links[i] belongs to out[i]. The key is read from out.back()
      // because l has been moved from.
      links.push_back(byLink ? r.trimmed("bnunq") : out.back().eunq);
    }
  // go() moved the table's current record; it is put back only if the old position is a real
  // record number.
  if (keep >= 1 && keep <= lines->recordCount()) lines->go(keep);
  for (SheetLine& l : out) l.name = nameOf(l.name);

  // The raw rows of the picked lines, in stored order.
  if (raw != nullptr && !out.empty()) {
    std::map<std::string, std::vector<std::size_t>> wanted;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (!links[i].empty()) wanted[links[i]].push_back(i);
    raw->setFilter({});
    const int rBook = raw->fieldIndex("f_mbook"), rEunq = raw->fieldIndex("eunq");
    std::vector<std::vector<std::uint32_t>> found(kParts);
    engine::query::scanRecords(*raw, kParts, [&](unsigned part, const engine::Record& r) {
      if (engine::trim(r.raw(rBook)) != kRawBook) return;
      if (wanted.count(std::string(engine::trim(r.raw(rEunq))))) found[part].push_back(r.recno());
    });
    for (const std::vector<std::uint32_t>& part : found)
      for (std::uint32_t recno : part) {
        raw->go(recno);
        const engine::Record r = raw->record();
        for (std::size_t i : wanted.at(r.trimmed("eunq")))
          out[i].raws.push_back({r.trimmed("f_mprd"), r.trimmed("batch"), stored(r, "pqty"), stored(r, "pqtyf")});
      }
    for (SheetLine& l : out)
      for (SheetRaw& m : l.raws) m.name = nameOf(m.name);
  }
  // Must follow the raw rows, since wanted holds positions in the unsorted list. The stable sort
  // keeps lines of one date in stored order.
  std::stable_sort(out.begin(), out.end(), [](const SheetLine& a, const SheetLine& b) { return a.date < b.date; });
  return out;
}

// A line with three raw rows gives three rows repeating its finished columns; a line with none
// gives one row with the issued side blank.
std::vector<SheetRow> sheetRows(const std::vector<SheetLine>& lines) {
  std::vector<SheetRow> out;
  for (const SheetLine& l : lines) {
    SheetRow finished;
    finished.date = c8toc(l.date);
    finished.recPrd = cut(l.name);
    finished.recBch = cut(l.batch);
    // With pqty 2, pqtyf 5 and qty 29, the flag set gives 2 boxes and 5 loose; otherwise recQty
    // stays unset and 29 goes under Loose.
    if (l.getpqty) {
      finished.recQty = l.pqty;
      finished.recQtyf = l.pqtyf.rounded(0);
    } else {
      finished.recQtyf = l.qty.rounded(0);
    }
    finished.eUnq = l.eunq;
    if (l.raws.empty()) out.push_back(finished);
    for (const SheetRaw& m : l.raws) {
      SheetRow row = finished;
      row.isuPrd = cut(m.name);
      row.isuBch = cut(m.batch);
      row.isuQty = m.pqty;
      row.isuQtyf = m.pqtyf.rounded(0);
      out.push_back(row);
    }
  }
  return out;
}

void printProductionSheet(report::xmlobj& x, const std::vector<SheetRow>& rows, const SheetOptions& o) {
  const std::pair<const char*, double> columns[] = {
      {"Date   ", 55},  {"Received From Production ", 100}, {"Lot No.", 100}, {"Box Qty", 60}, {"Loose", 60},
      {"Issued to Production", 100}, {"Lot No.", 100}, {"Box Qty", 60}, {"Loose", 60}};
  x.nocolums = 9;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.pagelmt = 52;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (long c = 1; c <= 9; ++c) {
    s.colhdng1[c] = columns[c - 1].first;
    s.colidx(c, 1) = Value(static_cast<double>(c));
    s.colidx(c, 2) = Value(columns[c - 1].second);
  }
  const std::string range = "From " + c8toc(o.from) + "  To " + c8toc(o.to);
  s.hdng = "Production Sheet";
  s.hdng1 = o.product.empty() ? range : "Product : " + o.productName + range;
  x.pg_head();

  // A zero quantity prints as an empty cell.
  auto number = [](const Decimal& d) { return d.isZero() ? Value(std::string()) : Value(d.toNumber()); };
  std::string lastDate, lastLine;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SheetRow& r = rows[i];
    // Emptied for each row, so that cells skipped below stay blank instead of repeating the row
    // before.
    s.xmlrow1.clear();
    s.xmlrows1.clear();
    if (r.date != lastDate) s.xmlrow1[1] = Value(r.date);
    // The finished columns print on the first row of a line only. A second line of the same date
    // shows its product but no date.
    if (r.eUnq != lastLine) {
      s.xmlrow1[2] = Value(r.recPrd);
      s.xmlrow1[3] = Value(r.recBch);
      s.xmlrow1[4] = r.recQty ? number(*r.recQty) : Value(std::string());
      s.xmlrow1[5] = number(r.recQtyf);
    }
    s.xmlrow1[6] = Value(r.isuPrd);
    s.xmlrow1[7] = Value(r.isuBch);
    s.xmlrow1[8] = number(r.isuQty);
    s.xmlrow1[9] = number(r.isuQtyf);
    s.xmlrows1[4] = "No_Cell4";
    s.xmlrows1[5] = "No_Cell8";
    s.xmlrows1[8] = "No_Cell4";
    s.xmlrows1[9] = "No_Cell8";
    s.nolnprint = 1;
    x.pg_line();
    lastDate = r.date;
    lastLine = r.eUnq;
    // An empty line after the last row of each finished line.
    if (i + 1 == rows.size() || rows[i + 1].eUnq != r.eUnq) x.newline();
  }
  // A last row without values, styled across all nine columns, closes the sheet.
  s.xmlrow1.clear();
  s.xmlrows1.clear();
  for (long c = 1; c <= 9; ++c) s.xmlrows1[c] = "Str_Colh2-B";
  s.nolnprint = 1;
  x.pg_line();
}

// Returns an empty string when nothing was found, after telling the user; the report object is
// then untouched.
std::string productionSheetRun(Session& session, report::xmlobj& x, const SheetOptions& options) {
  const std::vector<SheetLine> lines = sheetLines(session, options);
  if (lines.empty()) {
    session.ui().message(kNoTransaction, "ORV::Info", MsgIcon::Stop, MsgButtons::Ok);
    return {};
  }
  printProductionSheet(x, sheetRows(lines), options);
  return x.xmlshow();
}

}  // namespace orv::programs::production
