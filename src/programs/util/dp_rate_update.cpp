/*
 * Fills a grid with challan lines, their prices and purchase order values, checks what the user
 * typed, and writes the changes back. dealerPriceRows joins four tables in memory and stores
 * record numbers and stored values in each row. Those rows return as the loaded half of the edits,
 * and saveDealerPrices compares them with the tables under lock before it queues a write. The
 * three problem functions run first over the whole edit list, so one refused value ends the save
 * before a table is opened. TablePlace guards hold the tables' places, since the scans clear
 * filters and orders.
 */
#include "programs/util/dp_rate_update.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/inv/document_delete.h"

namespace orv::programs::util {

namespace {

using engine::Table;
using engine::Value;

constexpr const char* kMenuId = "dprateupd";
// `topenl.sprice` is N15.5: nine places before the point.
constexpr int kPriceWidth = 15, kPriceDecimals = 5;
constexpr std::size_t kOrderDigits = 6;  // `topenh.pono` N6

Table& openTable(Session& session, std::string_view alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

// Loading and the later comparison both use this text: a stored 1234 becomes "1234" and a stored 0
// becomes blank. If one side formatted it differently, an untouched order number would look
// changed by another user.
std::string orderNumberText(const engine::Record& r) {
  const Decimal n = Decimal::ofStored(r.text("pono"));
  return n.isZero() ? std::string() : n.rounded(0).text();
}

std::string orderDateText(const engine::Record& r) { return engine::trimmed(r.date("podate")); }

// Clears the filter and order and leaves the table at its end, so the caller must hold a place
// guard on it.
std::unordered_set<std::string> codesOf(Table& t) {
  std::unordered_set<std::string> out;
  t.setFilter({});
  t.setOrder("");
  const int code = t.fieldIndex("code");
  for (t.goTop(); !t.eof(); t.skip()) out.insert(engine::trimmed(t.record().raw(code)));
  return out;
}

// Positions `t` on the live row `recno` when it still has `key` in
// `field`, else on the row of that key wherever it now is; false when gone.
bool locate(Table& t, std::uint32_t recno, std::string_view field, const std::string& key) {
  // The remembered record number is a shortcut, accepted only when the key on that row still
  // matches. A number of 0 or past the last record goes straight to the search.
  if (recno >= 1 && recno <= t.recordCount()) {
    t.go(recno);
    if (!t.eof() && !t.deleted() && t.trimmed(field) == key) return true;
  }
  return rows::find(t, {{field, key}});
}

std::string rowName(const DealerPriceRow& r) { return "Challan " + r.psno + " of " + c8toc(r.date); }

}  // namespace

std::vector<DealerPriceRow> dealerPriceRows(Session& session) {
  Table& header = openTable(session, "topenh");
  Table& lines = openTable(session, "topenl");
  Table& accounts = openTable(session, "mas");
  Table& products = openTable(session, "prd");
  engine::TablePlace keepH(header), keepL(lines), keepA(accounts), keepP(products);

  const std::string lockDate(engine::trim(data::companyGlobals(session).INVTLOCKDT));
  struct Head {
    std::uint32_t recno;
    std::string psno, date, pono, podate;
  };
  std::unordered_map<std::string, Head> heads;
  header.setFilter({});
  header.setOrder("");
  for (header.goTop(); !header.eof(); header.skip()) {
    const engine::Record r = header.record();
    // emplace keeps the first header row if a key occurs twice.
    heads.emplace(r.trimmed("unq"),
                  Head{header.recno(), r.trimmed("psno"), r.trimmed("date"), orderNumberText(r), orderDateText(r)});
  }
  std::unordered_map<std::string, std::string> parties, models;
  // One loop reads both masters into code-to-name maps, so the line scan below needs no table
  // searches. The first row of a repeated code wins.
  for (auto [t, names] : {std::pair{&accounts, &parties}, std::pair{&products, &models}}) {
    t->setFilter({});
    t->setOrder("");
    const int code = t->fieldIndex("code");
    for (t->goTop(); !t->eof(); t->skip()) {
      const engine::Record r = t->record();
      names->emplace(engine::trimmed(r.raw(code)), r.trimmed("name"));
    }
  }

  std::vector<DealerPriceRow> out;
  lines.setFilter({});
  lines.setOrder("");
  const int fUnq = lines.fieldIndex("unq"), fMas = lines.fieldIndex("f_mas"), fPrd = lines.fieldIndex("f_mprd");
  for (lines.goTop(); !lines.eof(); lines.skip()) {
    const engine::Record r = lines.record();
    const auto head = heads.find(engine::trimmed(r.raw(fUnq)));
    if (head == heads.end()) continue;
    const auto party = parties.find(engine::trimmed(r.raw(fMas)));
    if (party == parties.end()) continue;
    const auto model = models.find(engine::trimmed(r.raw(fPrd)));
    if (model == models.end()) continue;
    const Head& h = head->second;
    DealerPriceRow row;
    row.eunq = r.trimmed("eunq");
    row.unq = head->first;
    row.lineRecno = lines.recno();
    row.headerRecno = h.recno;
    row.psno = h.psno;
    row.date = h.date;
    row.party = party->second;
    row.model = model->second;
    row.sprice = Decimal::ofStored(r.text("sprice"));
    row.pono = h.pono;
    row.podate = h.podate;
    // Dates are yyyymmdd text, so comparing strings compares days: with a lock date of 20240331, a
    // challan of 20240331 is locked and one of 20240401 is not. A blank lock date or blank challan
    // date locks nothing.
    row.locked = !lockDate.empty() && !h.date.empty() && h.date <= lockDate;
    out.push_back(std::move(row));
  }
  // Rows were collected in record order, and the stable sort keeps that order among the lines of
  // one challan.
  std::stable_sort(out.begin(), out.end(), [](const DealerPriceRow& a, const DealerPriceRow& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.psno < b.psno;
  });
  return out;
}

std::string dealerPriceProblem(const std::string& sprice) {
  const std::optional<Decimal> d = Decimal::parse(sprice);
  if (!d) return "Dealer Price must be a number";
  if (d->negative()) return "Dealer Price cannot be below 0";
  // A value that changes when rounded to five places would not be stored as typed: 12.12345
  // passes, 12.123456 is refused.
  if (d->rounded(kPriceDecimals) != *d) return "Dealer Price has too many decimals";
  const std::string text = d->text();
  // The places before the point are the point's position, or the whole length when there is none.
  // The limit is 15 - 5 - 1 = 9, so 999999999.5 passes and 1000000000 is refused.
  if (std::min(text.find('.'), text.size()) > static_cast<std::size_t>(kPriceWidth - kPriceDecimals - 1))
    return "Dealer Price is too large";
  return {};
}

std::string orderNumberProblem(const std::string& pono) {
  const std::string_view digits = engine::trim(pono);
  // all_of is true for empty text, which lets a blank order number through as "none".
  if (digits.size() > kOrderDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return "P.O. NO. must be at most six digits";
  return {};
}

std::string orderDateProblem(const std::string& podate) {
  const std::string_view d = engine::trim(podate);
  if (d.empty()) return {};
  const Date date = Date::fromStored(d);
  // The date must also write back as the same text, so a spelling that Date reads as some other
  // stored form is refused.
  if (date.empty() || date.stored() != d) return "P.O. DATE is not a date";
  return {};
}

// Works in three stages: check the typed values and the right, compare each edit with the tables
// while queueing writes, then write both queues and commit. A refusal ends the whole save, while a
// conflict on one row is noted in kept and the other edits go on.
DealerPriceSave saveDealerPrices(Session& session, const std::vector<DealerPriceEdit>& edits) {
  DealerPriceSave out;
  for (const DealerPriceEdit& e : edits) {
    std::string problem;
    if (e.sprice) problem = dealerPriceProblem(*e.sprice);
    if (problem.empty() && e.pono) problem = orderNumberProblem(*e.pono);
    if (problem.empty() && e.podate) problem = orderDateProblem(*e.podate);
    if (!problem.empty()) {
      out.refusal = problem + " (" + rowName(e.loaded) + ")";
      return out;
    }
  }
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kMenuId, "146")) {
    out.refusal = "You are not authorized";
    return out;
  }
  if (edits.empty()) return out;

  Table& header = openTable(session, "topenh");
  Table& lines = openTable(session, "topenl");
  Table& products = openTable(session, "prd");
  engine::TablePlace keepH(header), keepL(lines), keepP(products);
  engine::Unit unit(header);
  // The locks come before the stored values are read, so what the comparisons below see still
  // holds when the queued writes run.
  TableLock lockH(session, header);
  TableLock lockL(session, lines);
  header.setFilter({});
  lines.setFilter({});
  header.setOrder("");
  lines.setOrder("");
  const std::unordered_set<std::string> live = codesOf(products);

  std::vector<Table::RowValues> lineWrites, headerWrites;
  // Several edited lines can belong to one challan, whose order number and date are stored once in
  // the header. The first edit carrying either value decides for the challan, so two such lines
  // give one header write or one conflict message.
  std::unordered_set<std::string> challansDone;
  auto keep = [&](const DealerPriceRow& r, const std::string& why) { out.kept.push_back(rowName(r) + ": " + why); };
  for (const DealerPriceEdit& e : edits) {
    const DealerPriceRow& r = e.loaded;
    if (!locate(header, r.headerRecno, "unq", r.unq)) {
      keep(r, "the challan is no longer there");
      continue;
    }
    // The lock test uses the date stored now, not the loaded one, because the challan may have
    // been redated since the grid was filled.
    const std::string date = header.trimmed("date");
    if (inv::onOrBeforeLockDate(session, date)) {
      keep(r, "dated on or before the lock date");
      continue;
    }
    const std::uint32_t headerRecno = header.recno();
    // Price and purchase order are judged separately: a price conflict does not stop the same
    // edit's order values from being queued.
    if (e.sprice) {
      if (!locate(lines, r.lineRecno, "eunq", r.eunq) || !live.count(lines.trimmed("f_mprd"))) {
        keep(r, "the line or its product is no longer there");
      } else if (Decimal::ofStored(lines.text("sprice")) != r.sprice) {
        keep(r, "Dealer Price changed by another user");
      } else {
        lineWrites.push_back({lines.recno(), {{"sprice", Value(*e.sprice)}}});
      }
    }
    if ((e.pono || e.podate) && !challansDone.count(r.unq)) {
      challansDone.insert(r.unq);
      header.go(headerRecno);
      const engine::Record h = header.record();
      // Both values are compared even when one is edited, so a change by another user to either
      // keeps the header as it stands.
      if (orderNumberText(h) != r.pono || orderDateText(h) != r.podate) {
        keep(r, "P.O. changed by another user");
        continue;
      }
      std::vector<std::pair<std::string, Value>> values;
      // A blank order number is stored as 0, which orderNumberText turns back into blank on the
      // next load.
      if (e.pono) values.emplace_back("pono", Value(e.pono->empty() ? std::string("0") : *e.pono));
      if (e.podate) values.emplace_back("podate", Value(*e.podate));
      headerWrites.push_back({headerRecno, std::move(values)});
    }
  }
  // Nothing is written until each edit has been checked; empty queues are skipped.
  if (!lineWrites.empty()) lines.replaceRecords(lineWrites);
  if (!headerWrites.empty()) header.replaceRecords(headerWrites);
  unit.commit();
  out.linesWritten = static_cast<int>(lineWrites.size());
  out.challansWritten = static_cast<int>(headerWrites.size());
  return out;
}

}  // namespace orv::programs::util
