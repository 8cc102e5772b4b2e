/*
 * Builds the insurance and the registration register as rows of finished cells and then prints
 * them. `vehicleRegisterLines` picks the documents of the period, reads each in full by its key
 * and puts names, vehicle details and amounts side by side; `printVehicleRegister` sets up the
 * page and headings and writes those rows. Cells are tied to headings by position alone, so the
 * leading cells, the vehicle cells, the amounts, the list of totalled columns and the heading
 * arrays have to change together.
 */
#include "programs/registers/vehicle_doc_registers.h"

#include <cstdio>
#include <optional>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "programs/lines/vehicle_details.h"
#include "programs/posting/cover_note_posting.h"
#include "programs/posting/registration_posting.h"
#include "programs/posting/table_access.h"

namespace orv::programs::registers {

using engine::Value;

namespace {

// The `name` of code `code` in the master open as `alias`; "" when none.
std::string masterName(Session& session, const char* alias, const std::string& code) {
  // A master that is not open, a blank code and a code without a record all give an empty name, so
  // a document whose make or model is gone still gets its row.
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || code.empty()) return {};
  posting::detail::KeepPlace keep(*t);
  std::string name;
  posting::detail::eachWith(*t, "code", code, [&](const engine::Record& r) {
    name = r.trimmed("name");
    return false;
  });
  return name;
}

// Pads with blanks on the left and cuts nothing: 42 at width 5 becomes three blanks and 42, and a
// six-digit number stays whole. The buffer holds the longest 64-bit number at the widths used
// here, 5 and 7.
std::string rightText(long long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, n);
  return buf;
}

Value number(const Amount& a) { return Value(a.toNumber()); }
Value number(const Decimal& d) { return Value(d.toNumber()); }

// Make, model, PDI number, PDI date and the vehicle text of one row.
std::vector<Value> vehicleCells(Session& session, const std::string& make, const std::string& model,
                                const std::string& vehicle) {
  // Returns five cells even when the vehicle is not found, because the columns after them are
  // counted by position. The PDI number is then an empty text and not 0.
  const std::optional<lines::VehicleDetails> v = lines::vehicleDetails(session, vehicle);
  const lines::VehicleDetails shown = v ? *v : lines::VehicleDetails{};
  return {Value(masterName(session, "cmp", make)), Value(masterName(session, "prd", model)),
          v ? Value(static_cast<double>(v->pdiNo)) : Value(std::string()), Value(c8toc(shown.pdiDate)),
          Value(lines::vehicleText(shown))};
}

// Adds the amounts of one line, given from column `first` on, into `totals`
// at the totalled columns (1-based).
void addTotals(std::vector<Amount>& totals, std::size_t first, const std::vector<Amount>& amounts,
               const std::vector<int>& columns) {
  // `c` counts sheet columns from 1, and `first` is the column of amounts[0]. With `first` 14,
  // column 16 reads amounts[2] and adds to totals[15]. A column below `first` would wrap the
  // unsigned index, so `columns` must hold none.
  for (int c : columns) totals[static_cast<std::size_t>(c - 1)] += amounts[static_cast<std::size_t>(c) - first];
}

}  // namespace

std::string vehiclePeriodLine(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
}

VehicleRegisterLines vehicleRegisterLines(Session& session, VehicleRegisterKind kind, const std::string& from,
                                          const std::string& to) {
  VehicleRegisterLines out;
  const bool insurance = kind == VehicleRegisterKind::Insurance;
  // Sheet columns counted from 1. The percentages in 15, 18 and 22, or in 18 for registrations,
  // are absent, and so is the received amount in column 5 of the registration register.
  const std::vector<int> totalled = insurance ? std::vector<int>{14, 16, 17, 19, 20, 21, 23, 24}
                                              : std::vector<int>{17, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  const std::size_t width = insurance ? 24 : 27;
  std::vector<Amount> sums(width);
  // Dates are yyyymmdd text, whose order as text is their order as days.
  auto inRange = [&](const std::string& date) { return date >= from && date <= to; };
  if (insurance) {
    for (const posting::CoverNoteRow& row : posting::coverNoteList(session)) {
      if (!inRange(row.date)) continue;
      // The list row supplies the party names, the document itself the remaining fields. A
      // document that cannot be read is passed over and adds to no total.
      const std::optional<posting::CoverNote> n = posting::readCoverNote(session, row.unq);
      if (!n) continue;
      std::vector<Value> l = {Value(rightText(n->slno, 5)), Value(c8toc(n->date)), Value(n->coverno),
                              Value(row.creditName),       Value(row.debitName),  Value(n->pname),
                              Value(n->padd1),              Value(n->pcity)};
      // Eight cells stand before these five, so they fill columns 9 to 13 and the amounts begin at
      // 14.
      for (Value& v : vehicleCells(session, n->make, n->model, n->vehicle)) l.push_back(std::move(v));
      // Columns 14 to 24; the percentages are not totalled.
      const std::vector<Amount> amounts = {n->price, {}, n->less, n->price - n->less, {}, n->basic,
                                           n->other, n->basic + n->other, {}, n->tax, n->amount};
      for (std::size_t i = 0; i < amounts.size(); ++i) l.push_back(number(amounts[i]));
      // The empty amounts only held these places open. Index 14 is column 15, LESS %; a new
      // leading cell would shift all three indexes.
      l[14] = number(n->lesspr);
      l[17] = number(n->basicpr);
      l[21] = number(n->taxpr);
      addTotals(sums, 14, amounts, totalled);
      out.lines.push_back(std::move(l));
    }
  } else {
    for (const posting::RegistrationRow& row : posting::registrationList(session)) {
      if (!inRange(row.date)) continue;
      const std::optional<posting::Registration> r = posting::readRegistration(session, row.unq);
      if (!r) continue;
      std::vector<Value> l = {Value(rightText(r->slno, 5)),  Value(c8toc(r->date)), Value(rightText(r->recno, 7)),
                              Value(c8toc(r->recdate)),      number(r->recamt),     Value(r->regno),
                              Value(row.creditName),         Value(row.debitName),  Value(r->pname),
                              Value(r->padd1),               Value(r->pcity)};
      // Eleven cells stand before these five, so they fill columns 12 to 16 and the amounts begin
      // at 17.
      for (Value& v : vehicleCells(session, r->make, r->model, r->vehicle)) l.push_back(std::move(v));
      // Columns 17 to 27; the percentage is not totalled.
      const std::vector<Amount> amounts = {r->price,  {},        r->rto,    r->green,  r->regfee, r->smart,
                                           r->numplate, r->hypfee, r->offexp, r->oth, r->amount};
      for (std::size_t i = 0; i < amounts.size(); ++i) l.push_back(number(amounts[i]));
      l[17] = number(r->rtoper);
      addTotals(sums, 17, amounts, totalled);
      out.lines.push_back(std::move(l));
    }
  }
  // Starts as empty text, so columns that are not summed stay blank and do not show a zero.
  out.totals.assign(width, Value(std::string()));
  out.totals[3] = Value("Total");
  for (int c : totalled) out.totals[static_cast<std::size_t>(c - 1)] = number(sums[static_cast<std::size_t>(c - 1)]);
  return out;
}

std::size_t printVehicleRegister(Session& session, report::xmlobj& x, VehicleRegisterKind kind,
                                 const std::string& from, const std::string& to) {
  const bool insurance = kind == VehicleRegisterKind::Insurance;
  const VehicleRegisterLines rows = vehicleRegisterLines(session, kind, from, to);
  static const char* const kInsurance[] = {
      "SLNO NO", "DATE",   "COVERNO",  "CR.PARTY", "DR.PARTY", "NAME",  "ADDRESS", "CITY",
      "MAKE",    "MODEL",  "PDI NO",   "PDI DATE", "REMARK",   "PRICE", "LESS %",  "LESS  ",
      "TOTAL",   "BASIC %", "BASIC",   "OTHER",    "TOTAL",    "TAX %", "TAX",     "AMOUNT"};
  static const char* const kRegistration[] = {
      "SLNO NO", "DATE",    "REC.NO",  "REC.DATE", "REC.AMT",   "REG. NO", "CR.PARTY", "DR.PARTY", "NAME",
      "ADDRESS", "CITY",    "MAKE",    "MODEL",    "PDI NO",    "PDI DATE", "REMARK",  "PRICE",    "RTO %",
      "RTO",     "GREEN TAX", "REG.FEE", "SMART",  "NUM.PLATE", "HYP.FEE", "OFF.EXP",  "OTHER",    "AMOUNT"};
  const long columns = insurance ? 24 : 27;
  x.nocolums = columns;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.pagetitle_t = 7;
  x.sh = 7;
  x.ar = 9;
  x.ac = 1;
  x.pagelmt = 30;
  x.autofit = true;
  x.pg_varclear();
  report::ReportState& r = x.state();
  // The heading arrays hold exactly 24 and 27 names, so `columns` must follow a change to either.
  for (long c = 1; c <= columns; ++c) {
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(60.0);
    r.colhdng1[c] = insurance ? kInsurance[c - 1] : kRegistration[c - 1];
  }
  r.hdng = insurance ? "Vehicle Insurance Register" : "Vehicle Registration Register";
  r.hdng1 = vehiclePeriodLine(from, to);
  x.pg_head();
  auto write = [&](const std::vector<Value>& cells, bool total) {
    // The row maps belong to the report state and outlast a line, so they are emptied before the
    // next one is filled.
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    if (total) r.colhdngs1.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = cells[i];
    r.nolnprint = 1;
    total ? x.pg_ftline() : x.pg_line();
  };
  for (const auto& l : rows.lines) write(l, false);
  write(rows.totals, true);
  return rows.lines.size();
}

}  // namespace orv::programs::registers
