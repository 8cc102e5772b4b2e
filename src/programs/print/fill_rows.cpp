/*
 * Reads rows from the session's open tables and turns them into cells of a report template. The
 * lookups find rows by the value of one field and give them back as Row objects, which are empty
 * when nothing was found, so callers chain one lookup into the next without checks. The tax
 * summary runs in two steps: categorySums groups a document's tax rows by category, then
 * writeTaxSummary prints the groups and returns the next row. The GST places work the same way,
 * gathered first and then written to the names the template has.
 */
#include "programs/print/fill_rows.h"

#include <algorithm>
#include <map>

#include "engine/text.h"
#include "lib/rows.h"

namespace orv::programs::print::fill {

using engine::Value;

std::string Row::text(std::string_view f) const {
  if (!r_) return {};
  std::string t = r_->text(f);
  // For a text of blanks alone find_last_not_of gives npos, and adding 1 wraps to 0, so the whole
  // text goes. "AB  " finds position 1 and is cut from 2.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

std::string Row::r_text_full(std::string_view f) const {
  if (!r_) return {};
  std::string t = r_->text(f);
  const int i = r_->table().fieldIndex(f);
  if (i >= 0) {
    // The max keeps a text already longer than the field width from being cut; "AB" in a field of
    // width 5 gains three blanks. An unknown field has a negative index and is left as read.
    t.resize(std::max<std::size_t>(t.size(), static_cast<std::size_t>(r_->table().fields()[i].width)), ' ');
  }
  return t;
}

engine::Table* tableOf(Session& s, std::string_view alias) { return s.workspace().byAlias(alias); }

Row lookup(Session& s, std::string_view alias, std::string_view value, std::string_view field) {
  engine::Table* t = tableOf(s, alias);
  if (!t || engine::trim(value).empty()) return {};
  // The find leaves the table standing on the match, which is the record read next; the table's
  // position has therefore moved for whoever uses it afterwards.
  if (!rows::find(*t, {{field, value}})) return {};
  return Row(t->record());
}

std::vector<Row> rowsOf(engine::Table* t, std::string_view field, std::string_view value) {
  std::vector<Row> out;
  if (!t || engine::trim(value).empty()) return out;
  // The record numbers are collected before the loop moves the table, so moving it cannot disturb
  // the search.
  for (std::uint32_t recno : rows::findAll(*t, {{field, value}})) {
    t->go(recno);
    out.emplace_back(t->record());
  }
  return out;
}

std::vector<Row> rowsOf(Session& s, std::string_view alias, std::string_view field, std::string_view value) {
  return rowsOf(tableOf(s, alias), field, value);
}

namespace {
Row stateOfGstin(Session& s, std::string_view gstin) {
  const std::string_view t = engine::trim(gstin);
  // Fewer than two characters hold no state code, and substr would hand a shorter text to the
  // lookup.
  if (t.size() < 2) return {};
  return lookup(s, "mstate", t.substr(0, 2), "tincode");
}
void putWhenPresent(report::xlobj& x, std::string_view name, const Value& v) {
  if (x.hasname(name)) x.setnamed(name, v);
}
}  // namespace

GstPlaces gstPlaces(Session& s, std::string_view companyGstin, const Row& account, std::string_view gstin) {
  GstPlaces p;
  p.company = stateOfGstin(s, companyGstin);
  // The steps run from the strongest evidence to the weakest, each one tried while the party is
  // still empty. A missing account has type 0 and a blank state, so it falls through to the GSTIN.
  if (account.number("atype") != 11) p.party = lookup(s, "mstate", account.trimmed("f_mstate"));
  if (!p.party) p.party = stateOfGstin(s, gstin);
  if (!p.party) p.party = p.company;
  return p;
}

void writeGstPlaces(report::xlobj& x, const std::string& compcity, const GstPlaces& p) {
  putWhenPresent(x, "COMPCITY", Value(compcity));
  putWhenPresent(x, "CSTATE", Value(p.company.trimmed("name")));
  putWhenPresent(x, "CSTCODE", Value(p.company.trimmed("tincode")));
  putWhenPresent(x, "PSTATE", Value(p.party.trimmed("name")));
  putWhenPresent(x, "PSTCODE", Value(p.party.trimmed("tincode")));
  // Without a state row the text is left empty instead of printing a bare " ()".
  putWhenPresent(x, "POS", Value(p.party ? p.party.trimmed("name") + " (" + p.party.trimmed("tincode") + ")" : std::string()));
  putWhenPresent(x, "RCM", Value("No"));
}

void writeRow(report::xlobj& x, long row, const RowCells& cells) {
  for (const auto& [column, value] : cells) x.setvalue(column + std::to_string(row), value);
}

std::vector<CategorySum> categorySums(Session& s, std::string_view taxesAlias, std::string_view unq,
                                      Amount firstRowExtra) {
  std::map<std::string, CategorySum> byCode;
  bool first = true;
  for (const Row& r : rowsOf(s, taxesAlias, "unq", unq)) {
    const bool firstRow = first;
    // The first row counts as used before its category is looked up, so the extra does not move on
    // to a later row.
    first = false;
    Row category = lookup(s, "stc", r.trimmed("f_mstcat"));
    if (!category) continue;
    CategorySum& sum = byCode[category.trimmed("code")];
    sum.code = category.trimmed("code");
    sum.name = category.trimmed("name");
    sum.free = sum.code.rfind('F', 0) == 0;
    sum.rate = category.number("strate");
    sum.taxable += r.amount("tsale") + (firstRow ? firstRowExtra : Amount());
    sum.tax += r.amount("lstamt");
    sum.sgst += r.amount("sgstamt");
    sum.cgst += r.amount("cgstamt");
    sum.igst += r.amount("igstamt");
  }
  std::vector<CategorySum> out;
  for (const auto& [code, sum] : byCode) {
    // Taxable values of 100 and -100 in one category cancel out, and its row is dropped whatever
    // its tax sums are.
    if (!sum.taxable.isZero()) out.push_back(sum);
  }
  // The map yields the categories by code, and the stable sort keeps that order among equal names.
  std::stable_sort(out.begin(), out.end(),
                   [](const CategorySum& a, const CategorySum& b) { return a.name < b.name; });
  return out;
}

long writeTaxSummary(report::xlobj& x, long row, const std::vector<CategorySum>& sums, SummaryColumns columns) {
  auto cell = [&](const char* col, const Value& v) { x.setvalue(std::string(col) + std::to_string(row), v); };
  for (const CategorySum& sum : sums) {
    cell("R", Value(sum.name));
    cell("S", Value(sum.taxable.toNumber()));
    cell("T", sum.free ? Value(" ") : Value(sum.tax.toNumber()));
    if (columns.split) {
      cell("U", Value(sum.sgst.toNumber()));
      cell("V", Value(sum.cgst.toNumber()));
      cell("W", Value(sum.igst.toNumber()));
    }
    // The rates beside the amounts (AN SGST, AO CGST, AP IGST): a sale
    // within the state splits the rate in halves, one outside it bears the
    // whole rate as IGST.
    if (columns.rates && !sum.free && sum.rate != 0) {
      // Only IGST without SGST and CGST counts as outside the state. A rate of 18 then gives 18 in
      // AP; otherwise 9 each in AN and AO, also when all three taxes are zero.
      const bool inter = !sum.igst.isZero() && sum.sgst.isZero() && sum.cgst.isZero();
      const Value half =
          inter ? Value("") : Value(Decimal::quotient(Decimal::ofNumber(sum.rate), Decimal::whole(2), 4).toNumber());
      cell("AN", half);
      cell("AO", half);
      cell("AP", inter ? Value(sum.rate) : Value(""));
    }
    ++row;
  }
  return row;
}

}  // namespace orv::programs::print::fill
