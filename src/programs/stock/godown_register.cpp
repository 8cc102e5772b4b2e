/*
 * Keeps a register of units received into godowns and taken out again, with one table for each
 * direction. An outward row names its inward row in inunq, and the inward row carries the quantity
 * out with the key and date of the outward row, so stock is worked out as qty less qty_out. Saving
 * or deleting an outward row therefore changes both tables, under both locks and in one unit of
 * work. The listing and loading functions supply what a user picks from, and the save and the
 * delete look the rows up again under the locks because that view may have gone stale.
 */
#include "programs/stock/godown_register.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/lines/line_save.h"

namespace orv::programs::stock {

namespace {

using engine::Table;
using engine::Value;
using engine::trimmed;

// The widths the entry takes; what is stored is upper case.
constexpr std::size_t kSerialWidth = 16, kPartyWidth = 30, kColorWidth = 15;

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// `d` shown with exactly `decimals` decimals.
std::string withDecimals(const Decimal& d, int decimals) {
  Decimal r = d.rounded(decimals);
  std::int64_t units = r.units();
  // Rounding may leave fewer decimals than asked for, so the units are scaled up: 1 with scale 0
  // becomes 100 units at scale 2, which reads 1.00.
  for (int s = r.scale(); s < decimals; ++s) units *= 10;
  return Decimal(units, decimals).text();
}

// A quantity without trailing zeros ("1", "0.5").
std::string plain(const Decimal& d) {
  std::string t = d.text();
  // Zeros are cut only behind a decimal point, so 10 stays 10 while 1.00 becomes "1." and then 1.
  // A negative value that cuts down to -0 is returned as 0.
  if (t.find('.') != std::string::npos) {
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t.empty() || t == "-0" ? "0" : t;
}

std::unordered_map<std::string, std::string> namesOf(Session& session, const char* alias) {
  std::unordered_map<std::string, std::string> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  // emplace keeps the first name met for a code, so a later duplicate code changes nothing.
  for (t->goTop(); !t->eof(); t->skip()) out.emplace(t->trimmed("code"), t->trimmed("name"));
  return out;
}

bool inMaster(Session& session, const char* alias, std::string_view code) {
  Table* t = session.workspace().byAlias(alias);
  // A blank code counts as not found, even if the master should hold a row with a blank code.
  if (t == nullptr || trimmed(code).empty()) return false;
  engine::TablePlace keep(*t);
  return rows::find(*t, {{"code", code}}, "code");
}

Decimal stored(const Table& t, const char* field) { return Decimal::ofStored(t.record().text(field)); }
// A unit received as 1 has balance 1 until it is issued, then 1 - 1 = 0.
Decimal balanceOf(const Table& in) { return stored(in, "qty") - stored(in, "qty_out"); }

void stop(Session& session, const std::string& text, const char* title = "ORV::Error") {
  session.ui().message(text, title, MsgIcon::Stop, MsgButtons::Ok);
}

// Frees the inward unit an outward row held: its quantity out less the
// row's quantity, the out key and date emptied. The inward row is current.
void freeUnit(Table& in, const Decimal& qty) {
  // The quantity is subtracted from what is stored, so with 1 out and a row of 1 the field returns
  // to 0 and the balance to 1.
  in.replace({{"qty_out", Value((stored(in, "qty_out") - qty).text())},
              {"outunq", Value(std::string())},
              {"outdate", Value(std::string())}});
}

}  // namespace

std::optional<GodownKind> godownKindOf(std::string_view bksub) {
  const std::string_view k = engine::trim(bksub);
  if (k == "GIN") return GodownKind::Inward;
  if (k == "GOUT") return GodownKind::Outward;
  return std::nullopt;
}
const char* godownKindCode(GodownKind kind) { return kind == GodownKind::Inward ? "GIN" : "GOUT"; }
const char* godownTable(GodownKind kind) { return kind == GodownKind::Inward ? "tgdin" : "tgdout"; }

bool godownTablesPresent(Session& session) {
  auto& w = session.workspace();
  // The save and the delete dereference tgdin and tgdout with no null test of their own, so they
  // must call this first.
  if (w.byAlias("tgdin") && w.byAlias("tgdout") && w.byAlias("mgdwn")) return true;
  session.ui().message("Run Verify File from Utility, then Run this Option", "ORV", MsgIcon::Stop, MsgButtons::Ok);
  return false;
}

std::vector<std::pair<std::string, std::string>> godownsByName(Session& session) {
  std::vector<std::pair<std::string, std::string>> out;
  Table* t = session.workspace().byAlias("mgdwn");
  if (t == nullptr) return out;
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) out.emplace_back(t->trimmed("code"), t->trimmed("name"));
  // Godowns with equal names stay in the order the table gave them.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

std::vector<GodownRow> godownRows(Session& session, GodownKind kind, std::string_view godownView) {
  std::vector<GodownRow> out;
  Table* t = session.workspace().byAlias(godownTable(kind));
  if (t == nullptr) return out;
  const std::string godown = trimmed(godownView);
  const auto makes = namesOf(session, "cmp");
  std::unordered_map<std::string, std::pair<std::string, std::string>> products;  // code -> name, make
  if (Table* p = session.workspace().byAlias("prd")) {
    engine::TablePlace keep(*p);
    p->setOrder("");
    for (p->goTop(); !p->eof(); p->skip()) products.emplace(p->trimmed("code"), std::pair{p->trimmed("name"), p->trimmed("f_mcmpny")});
  }
  engine::TablePlace keep(*t);
  t->setOrder("");
  for (t->goTop(); !t->eof(); t->skip()) {
    const engine::Record r = t->record();
    if (r.trimmed("f_mgdwn") != godown) continue;
    const auto product = products.find(r.trimmed("f_mprd"));
    // Rows are joined to the product and then to that product's make; a row with no match in
    // either master is left out of the list.
    if (product == products.end()) continue;
    const auto make = makes.find(product->second.second);
    if (make == makes.end()) continue;
    GodownRow row;
    row.unq = r.trimmed("unq");
    row.dateStored = r.trimmed("date");
    row.date = c8toc(row.dateStored);
    // The code comes from the make stored on the entry, while the name shown below comes from the
    // product's present make, so the two can differ if the product was moved to another make.
    row.makeCode = r.trimmed("f_mcmpny");
    row.modelCode = product->first;
    row.make = make->second;
    row.model = product->second.first;
    row.batch = r.trimmed("batch");
    row.qty = withDecimals(Decimal::ofStored(r.text("qty")), 1);
    row.person = r.trimmed("person");
    row.taxi = r.trimmed("taxi");
    row.mobile = r.trimmed("mobile");
    row.grCon = r.trimmed("gr_con");
    row.color = r.trimmed("color");
    if (kind == GodownKind::Inward) {
      // The mark shows a link in both directions: an inward row gets it once some quantity is out,
      // an outward row when it names an inward unit.
      row.issued = !Decimal::ofStored(r.text("qty_out")).isZero();
      row.mark = row.issued ? "$" : " ";
    } else {
      row.mark = r.trimmed("inunq").empty() ? " " : "$";
    }
    out.push_back(std::move(row));
  }
  std::stable_sort(out.begin(), out.end(), [](const GodownRow& a, const GodownRow& b) {
    // Stored dates compare as text; the key settles the order within a day, so the list comes out
    // the same on each call.
    if (a.dateStored != b.dateStored) return a.dateStored < b.dateStored;
    return a.unq < b.unq;
  });
  return out;
}

int firstRowOfDate(const std::vector<GodownRow>& rows, std::string_view date) {
  const std::string d = trimmed(date);
  // Only an exact date matches: a day without entries gives -1, not the next later row.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].dateStored == d) return static_cast<int>(i);
  return -1;
}

std::vector<OfferedUnit> offeredUnits(Session& session, std::string_view godownView, std::string_view modelView,
                                      std::string_view editUnq) {
  std::vector<OfferedUnit> out;
  Table* in = session.workspace().byAlias("tgdin");
  if (in == nullptr) return out;
  const std::string godown = trimmed(godownView), model = trimmed(modelView);
  std::string held;
  if (!trimmed(editUnq).empty())
    if (const std::optional<GodownEntry> e = loadGodownEntry(session, GodownKind::Outward, editUnq)) held = e->unit;
  engine::TablePlace keep(*in);
  in->setOrder("");
  for (in->goTop(); !in->eof(); in->skip()) {
    const std::string unq = in->trimmed("unq");
    const Decimal balance = balanceOf(*in);
    const bool own = !held.empty() && unq == held;
    // The held unit passes whatever its balance, godown or model. It was received as 1 and issued
    // as 1, so its balance is 0 and the ordinary test would drop it from the list of the very
    // entry that uses it.
    if (!own && (in->trimmed("f_mgdwn") != godown || in->trimmed("f_mprd") != model || balance.isZero())) continue;
    out.push_back({unq, in->trimmed("batch"), in->trimmed("color"), balance, withDecimals(balance, 2)});
  }
  std::stable_sort(out.begin(), out.end(), [](const OfferedUnit& a, const OfferedUnit& b) { return a.batch < b.batch; });
  return out;
}

std::optional<GodownEntry> loadGodownEntry(Session& session, GodownKind kind, std::string_view unq) {
  Table* t = session.workspace().byAlias(godownTable(kind));
  if (t == nullptr || trimmed(unq).empty()) return std::nullopt;
  engine::TablePlace keep(*t);
  if (!rows::find(*t, {{"unq", unq}}, "unq")) return std::nullopt;
  GodownEntry e;
  e.date = t->trimmed("date");
  e.make = t->trimmed("f_mcmpny");
  e.model = t->trimmed("f_mprd");
  e.qty = plain(stored(*t, "qty"));
  e.serial = t->trimmed("batch");
  if (kind == GodownKind::Outward) e.unit = t->trimmed("inunq");
  e.person = t->trimmed("person");
  e.taxi = t->trimmed("taxi");
  e.mobile = t->trimmed("mobile");
  e.grCon = t->trimmed("gr_con");
  e.color = t->trimmed("color");
  return e;
}

GodownSave saveGodownEntry(Session& session, GodownKind kind, std::string_view godownView, std::string_view menuid,
                           const GodownEntry& typed, std::string_view editUnqView) {
  GodownSave result;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string editUnq = trimmed(editUnqView), godown = trimmed(godownView);
  const bool adding = editUnq.empty(), outward = kind == GodownKind::Outward;
  // Lack of the right returns an unsaved result with no field to focus, unlike the refusals below,
  // which show a message and name the field to return to.
  if (!data::getrights(session, g.usercd, menuid, adding ? "136" : "146")) return result;
  if (!godownTablesPresent(session)) return result;
  auto refuse = [&](const std::string& text, GodownField field, const char* title = "ORV::Error") {
    stop(session, text, title);
    result.focus = field;
    return result;
  };
  if (!inMaster(session, "mgdwn", godown)) return refuse("No Godown defined or selected, please check", GodownField::Date);
  const Date day = Date::fromStored(typed.date);
  // The bounds are compared as stored text and both end days are allowed.
  if (day.empty() || typed.date < g.dtbegfyr || typed.date > g.dtendfyr)
    return refuse("Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr), GodownField::Date);
  const std::string make = trimmed(typed.make), model = trimmed(typed.model);
  if (!inMaster(session, "cmp", make)) return refuse("Error in Make List", GodownField::Make);
  if (!inMaster(session, "prd", model)) return refuse("Error in Model List", GodownField::Model);
  const std::optional<Decimal> parsed = Decimal::parse(typed.qty);
  // Text that does not parse becomes zero and is refused as such. A negative quantity loses its
  // sign, so -1 is taken as 1; 0.5 passes and 1.5 is refused.
  Decimal qty = parsed.value_or(Decimal());
  if (qty.negative()) qty = -qty;
  if (qty.isZero()) return refuse("Qty cant be zero", GodownField::Qty);
  if (qty > Decimal::whole(1)) return refuse("Qty allowed = 1 ", GodownField::Qty);
  const std::string serial = upper(trimmed(typed.serial));
  // Serial rules apply to inward entries alone, since an outward entry takes its batch from the
  // unit it issues.
  if (!outward && serial.empty()) return refuse("Enter Model Serial No", GodownField::Serial);
  if (!outward && serial.size() > kSerialWidth) return refuse("Serial No allowed upto 16 characters", GodownField::Serial);
  const std::string unit = trimmed(typed.unit);
  if (outward && unit.empty()) return refuse("Error in Batch List", GodownField::Unit);
  const std::string person = upper(trimmed(typed.person)), taxi = upper(trimmed(typed.taxi)),
                    mobile = upper(trimmed(typed.mobile)), grCon = upper(trimmed(typed.grCon));
  std::string color = upper(trimmed(typed.color));
  for (const auto& [text, field] : {std::pair{&person, GodownField::Person}, std::pair{&taxi, GodownField::Taxi},
                                    std::pair{&mobile, GodownField::Mobile}, std::pair{&grCon, GodownField::GrCon}})
    if (text->size() > kPartyWidth) return refuse("Allowed upto 30 characters", field);
  if (color.size() > kColorWidth) return refuse("Color allowed upto 15 characters", GodownField::Color);

  Table& in = *session.workspace().byAlias("tgdin");
  Table& out = *session.workspace().byAlias("tgdout");
  Table& entries = outward ? out : in;
  engine::Unit work(in);
  // Both tables are locked even for an inward entry, and in the same order as in the delete, so
  // two seats cannot each hold one table while waiting for the other.
  TableLock lockIn(session, in), lockOut(session, out);

  // The row being edited, read again under the locks.
  std::optional<std::uint32_t> editRow;
  std::string heldUnit;
  Decimal heldQty;
  if (!adding) {
    if (!rows::find(entries, {{"unq", editUnq}}, "unq")) return refuse("Entry not found, Please Check", GodownField::Date);
    editRow = entries.recno();
    // An issued unit is closed to editing because the outward row carries copies of its batch and
    // colour, which an edit here would leave behind.
    if (!outward && !stored(in, "qty_out").isZero())
      return refuse("Item Issued for this entry, Cant edit", GodownField::Date, "ORV");
    if (outward) {
      heldUnit = out.trimmed("inunq");
      heldQty = stored(out, "qty");
    }
  }
  std::string batch = serial;
  std::optional<std::uint32_t> unitRow;
  if (outward) {
    // The unit is checked again under the locks; it must still exist and belong to the godown and
    // model of this entry.
    if (!rows::find(in, {{"unq", unit}}, "unq") || in.trimmed("f_mgdwn") != godown || in.trimmed("f_mprd") != model)
      return refuse("Error in Batch List", GodownField::Unit);
    // The row number is kept because finding the previously held unit below moves this table's
    // current record.
    unitRow = in.recno();
    Decimal allowed = balanceOf(in);
    // The entry's own quantity is given back before the limit is tested. Saving the same unit
    // again has balance 0 plus 1 held, so 1 is allowed; without this step it would be refused.
    if (unit == heldUnit) allowed = allowed + heldQty;
    if (qty > allowed) return refuse("Maximum Qty Allowed : " + plain(allowed), GodownField::Unit);
    batch = in.trimmed("batch");
    color = in.trimmed("color");
    // The old link undone on the unit the row held.
    if (!heldUnit.empty() && rows::find(in, {{"unq", heldUnit}}, "unq")) freeUnit(in, heldQty);
  }

  std::string unq = editUnq;
  if (adding) {
    // Running out of keys can refuse an add only, and an add has no old link to undo at this
    // point.
    const std::optional<std::string> key = lines::drawKey(entries, "unq", 9);
    if (!key) return refuse("No more entry numbers are free", GodownField::Date);
    unq = *key;
    // A new row starts with just its key, and the replace below then fills new and edited rows
    // alike.
    entries.appendRecord({{"unq", Value(unq)}});
  } else {
    entries.go(*editRow);
  }
  std::vector<std::pair<std::string, Value>> values = {
      {"date", Value(typed.date)}, {"f_mcmpny", Value(make)}, {"f_mprd", Value(model)},
      {"qty", Value(qty.text())},  {"person", Value(person)}, {"batch", Value(batch)},
      {"taxi", Value(taxi)},       {"mobile", Value(mobile)}, {"gr_con", Value(grCon)},
      {"f_mgdwn", Value(godown)},  {"color", Value(color)}};
  if (outward) values.push_back({"inunq", Value(unit)});
  entries.replace(values);
  if (outward) {
    in.go(*unitRow);
    // qty_out is read after the old link was undone, so keeping the same unit gives 1 - 1 + 1 = 1
    // and does not count the issue twice.
    in.replace({{"outunq", Value(unq)},
                {"outdate", Value(typed.date)},
                {"qty_out", Value((stored(in, "qty_out") + qty).text())}});
  }
  in.flush();
  out.flush();
  work.commit();
  result.saved = true;
  result.unq = unq;
  return result;
}

bool mayAddGodownEntry(Session& session, std::string_view menuid) {
  return data::getrights(session, data::companyGlobals(session).usercd, menuid, "136");
}

bool mayEditGodownEntry(Session& session, GodownKind kind, std::string_view menuid, std::string_view unq) {
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "146")) return false;
  Table* t = session.workspace().byAlias(godownTable(kind));
  if (t == nullptr || trimmed(unq).empty()) return false;
  engine::TablePlace keep(*t);
  if (!rows::find(*t, {{"unq", unq}}, "unq")) return false;
  // An early check before the user starts typing; the save makes it again under the locks, as the
  // unit may be issued in between.
  if (kind == GodownKind::Inward && !stored(*t, "qty_out").isZero()) {
    stop(session, "Item Issued for this entry, Cant edit", "ORV");
    return false;
  }
  return true;
}

bool deleteGodownEntry(Session& session, GodownKind kind, std::string_view menuid, std::string_view unqView) {
  const std::string unq = trimmed(unqView);
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "1")) return false;
  if (unq.empty() || !godownTablesPresent(session)) return false;
  Table& in = *session.workspace().byAlias("tgdin");
  Table& out = *session.workspace().byAlias("tgdout");
  Table& entries = kind == GodownKind::Outward ? out : in;
  // Reads the current inward record, so it is valid only straight after the find that positions
  // that table.
  const auto issued = [&] {
    return kind == GodownKind::Inward && !stored(in, "qty_out").isZero();
  };
  {
    // This first look spares the user a question about an entry that is gone or cannot be deleted,
    // and the table's place is kept while doing it.
    engine::TablePlace keep(entries);
    if (!rows::find(entries, {{"unq", unq}}, "unq")) return false;
    if (issued()) {
      stop(session, "Item Issued for this entry, Cant delete", "ORV");
      return false;
    }
  }
  // Asked before the locks, so that no seat waits on this one's answer.
  if (session.ui().message("Are you sure to Delete this entry", "ORV::Confirm", MsgIcon::Exclamation,
                           MsgButtons::YesNo, 2) != MsgAnswer::Yes)
    return false;
  engine::Unit work(in);
  TableLock lockIn(session, in), lockOut(session, out);
  // Another seat may have deleted or issued the entry while the question was open, so both checks
  // are repeated now that the tables are locked.
  if (!rows::find(entries, {{"unq", unq}}, "unq")) return false;
  if (issued()) {
    stop(session, "Item Issued for this entry, Cant delete", "ORV");
    return false;
  }
  const std::uint32_t row = entries.recno();
  if (kind == GodownKind::Outward) {
    const std::string inunq = out.trimmed("inunq");
    const Decimal qty = stored(out, "qty");
    // The link and quantity are read from the outward row before it is deleted, and the unit then
    // goes back into stock. If the inward row no longer exists, the outward row is still deleted.
    if (!inunq.empty() && rows::find(in, {{"unq", inunq}}, "unq")) freeUnit(in, qty);
  }
  entries.go(row);
  entries.deleteRecord();
  in.flush();
  out.flush();
  work.commit();
  return true;
}

}  // namespace orv::programs::stock
