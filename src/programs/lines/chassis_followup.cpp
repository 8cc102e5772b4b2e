/*
 * Lists the vehicles on a book's sale bills, one row per detail line, and writes back follow-up of
 * finance, registration and insurance. loadChassisRows joins bills, lines, details and the masters
 * into rows. applyEdit changes rows in memory, and updateChassisRows compares the edited rows with
 * the loaded ones, so the caller must hold both lists in the same order. Bill fields repeat on
 * each row of a bill and are written once to the bill, while registration fields go to the
 * vehicle's batch record. One filter test, keeps, decides which rows the totals and the print
 * take.
 */
#include "programs/lines/chassis_followup.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "engine/table.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_delete.h"
#include "programs/posting/farepl.h"
#include "programs/posting/table_access.h"

namespace orv::programs::lines {

namespace detail = posting::detail;
using engine::Value;
using K = ChassisFieldKind;

namespace {

// Fields written back and where they live.
constexpr const char* kBillWritten[] = {"hypamt", "hyprec", "hypdate", "hypchq", "rtoamt",
                                        "rtopaid", "rtodate", "insuramt", "inspaid", "covernote"};
// Those the bill's posting reads: a change posts the bill again.
constexpr const char* kPosted[] = {"hypamt", "rtoamt", "insuramt"};

// Returns a pointer into the row, or null for a name that is not an amount. readInto, setTyped and
// applyEdit dereference it after checking only the field's kind, so a new Amount entry in
// chassisFields needs its line here too.
Amount* amountOf(ChassisRow& r, std::string_view f) {
  if (f == "hypamt") return &r.hypamt;
  if (f == "hyprec") return &r.hyprec;
  if (f == "netamt") return &r.netamt;
  if (f == "rtoamt") return &r.rtoamt;
  if (f == "rtopaid") return &r.rtopaid;
  if (f == "insuramt") return &r.insuramt;
  return nullptr;
}

// Maps a field name to a member pointer, so one table serves both reading and writing. Amount
// fields are absent and give null; a Text or Date entry added to chassisFields must be added here
// as well.
std::string* textOf(ChassisRow& r, std::string_view f) {
  static const std::map<std::string_view, std::string ChassisRow::*> fields = {
      {"unq", &ChassisRow::unq},         {"eunq", &ChassisRow::eunq},
      {"erunq", &ChassisRow::erunq},     {"f_mas", &ChassisRow::f_mas},
      {"masname", &ChassisRow::masname}, {"mascity", &ChassisRow::mascity},
      {"hypname", &ChassisRow::hypname}, {"f_mhyp", &ChassisRow::f_mhyp},
      {"hypdate", &ChassisRow::hypdate}, {"hypchq", &ChassisRow::hypchq},
      {"rtodate", &ChassisRow::rtodate}, {"regno", &ChassisRow::regno},
      {"regdate", &ChassisRow::regdate}, {"f_mbatch", &ChassisRow::f_mbatch},
      {"chessis", &ChassisRow::chessis}, {"engineno", &ChassisRow::engineno},
      {"inspaid", &ChassisRow::inspaid}, {"covernote", &ChassisRow::covernote},
      {"bn", &ChassisRow::bn},           {"bndt", &ChassisRow::bndt},
      {"date", &ChassisRow::date},       {"challan", &ChassisRow::challan}};
  const auto it = fields.find(f);
  return it == fields.end() ? nullptr : &(r.*(it->second));
}

// The const_cast picks the overload that returns a pointer; without it the call would resolve to
// this function again. The row is only read. The static empty string gives the returned reference
// something lasting to refer to when the name is no text field.
const std::string& textOf(const ChassisRow& r, std::string_view f) {
  static const std::string none;
  const std::string* t = textOf(const_cast<ChassisRow&>(r), f);
  return t ? *t : none;
}

Amount amountOf(const ChassisRow& r, std::string_view f) {
  const Amount* a = amountOf(const_cast<ChassisRow&>(r), f);
  return a ? *a : Amount();
}

// The largest magnitude an N field of `width` with two decimals holds
// (N12.2: 999999999.99; a minus sign takes one of its places).
bool fitsWidth(const Amount& a, int width) {
  // Counts the characters of the written amount, point and sign included. At width 12,
  // 999999999.99 just fits, 1000000000.00 has 13 characters and does not, and -99999999.99 is the
  // lowest that does.
  const std::string t = a.text();
  return static_cast<int>(t.size()) <= width;
}

// Equality as the table sees it: trailing blanks do not count as a change, since stored text may
// be padded to its field width. Both the search for edits and the test for another seat's changes
// rest on this.
bool sameField(const ChassisRow& a, const ChassisRow& b, std::string_view f) {
  if (chassisField(f).kind == K::Amount) return amountOf(a, f) == amountOf(b, f);
  return engine::trimRight(textOf(a, f)) == engine::trimRight(textOf(b, f));
}

// Turns a row's field into the value to write, by the field's kind: amounts go as their text,
// dates as date values. Dates must be in stored form here, which is how setTyped and the load
// leave them.
Value storedValue(const ChassisRow& r, std::string_view f) {
  const ChassisField& spec = chassisField(f);
  if (spec.kind == K::Amount) return Value(amountOf(r, f).text());
  if (spec.kind == K::Date) return Value::date(textOf(r, f));
  return Value(textOf(r, f));
}

// The stored field of a table row read into a row's field, as the load
// reads it.
void readInto(ChassisRow& r, std::string_view f, const engine::Record& rec, std::string_view stored) {
  const ChassisField& spec = chassisField(f);
  if (spec.kind == K::Amount)
    *amountOf(r, f) = Amount::ofStored(rec.text(stored));
  else if (spec.kind == K::Date)
    *textOf(r, f) = rec.trimmed(stored);
  else
    *textOf(r, f) = std::string(engine::trimRight(rec.text(stored)));
}

// Financier is not in the list because editableColumns gives it the same columns as Default. A
// layout with columns of its own would have to be added, or applyEdit would refuse them.
bool editableSomewhere(std::string_view f) {
  for (ChassisLayout l : {ChassisLayout::Default, ChassisLayout::Rto, ChassisLayout::Insurance}) {
    const auto e = editableColumns(l);
    if (std::find(e.begin(), e.end(), f) != e.end()) return true;
  }
  return false;
}

// Takes the first record with the code. A table that is not open, a blank code or an unknown code
// gives an empty name and leaves the city as it was.
std::string nameOf(engine::Table* table, const std::string& code, std::string* city = nullptr) {
  std::string name;
  if (!table || code.empty()) return name;
  detail::KeepPlace keep(*table);
  detail::eachWith(*table, "code", code, [&](const engine::Record& r) {
    name = r.trimmed("name");
    if (city) *city = r.trimmed("city");
    return false;
  });
  return name;
}

}  // namespace

// One entry per field drives display, typing, comparing and storing. A blank heading bars typing,
// the width bounds typed input, and the last flag tells a field shared by the whole bill (true)
// from one of a single row (false). The bill date is Text because it holds the already formatted
// date, not the stored one.
const std::vector<ChassisField>& chassisFields() {
  static const std::vector<ChassisField> fields = {
      {"unq", "", K::Text, 6, true},
      {"eunq", "", K::Text, 9, false},
      {"erunq", "", K::Text, 10, false},
      {"f_mas", "", K::Text, 6, true},
      {"masname", "Party Name", K::Text, 30, true},
      {"mascity", "City", K::Text, 20, true},
      {"hypname", "Financed By", K::Text, 30, true},
      {"f_mhyp", "", K::Text, 6, true},
      {"hypamt", "Finance Amt", K::Amount, 12, true},
      {"hyprec", "Fin.Pay Rec", K::Amount, 12, true},
      {"hypdate", "Pay Rec Dt", K::Date, 8, true},
      {"hypchq", "Pay Chq.No", K::Text, 12, true},
      {"netamt", "Bill Amount", K::Amount, 12, true},
      {"rtoamt", "Rto Amt", K::Amount, 12, true},
      {"rtopaid", "Rto Paid", K::Amount, 12, true},
      {"rtodate", "Rto P Date", K::Date, 8, true},
      {"regno", "Reg. No", K::Text, 20, false},
      {"regdate", "Reg. Date", K::Date, 8, false},
      {"f_mbatch", "", K::Text, 9, false},
      {"chessis", "Chessis No", K::Text, 30, false},
      {"engineno", "Engine No", K::Text, 30, false},
      {"insuramt", "Insur.Amt", K::Amount, 12, true},
      {"inspaid", "Ins Paid Dt", K::Date, 8, true},
      {"covernote", "Cover Note", K::Text, 30, true},
      {"bn", "Bill No", K::Text, 10, true},
      {"bndt", "Bill Date", K::Text, 10, true},
      {"date", "", K::Text, 8, true},
      {"challan", "Challan No", K::Text, 10, true},
  };
  return fields;
}

// Throws on an unknown name, so a misspelt column fails at once instead of showing as blank.
const ChassisField& chassisField(std::string_view name) {
  for (const ChassisField& f : chassisFields())
    if (name == f.name) return f;
  throw std::invalid_argument("multidata has no field " + std::string(name));
}

// Zero amounts and empty dates show as blank, so a grid cell holds text only where something was
// entered.
std::string shownValue(const ChassisRow& row, std::string_view field) {
  const ChassisField& f = chassisField(field);
  if (f.kind == K::Amount) {
    const Amount a = amountOf(row, field);
    return a.isZero() ? "" : a.text();
  }
  if (f.kind == K::Date) {
    const Date d = Date::fromStored(textOf(row, field));
    return d.empty() ? "" : d.display();
  }
  return textOf(row, field);
}

bool setTyped(ChassisRow& row, std::string_view field, std::string_view typed) {
  // Looks the field up itself because chassisField would throw, while an unknown name here is just
  // a refused entry. Whether the column may be edited is not tested here; applyEdit does that.
  const ChassisField* f = nullptr;
  for (const ChassisField& c : chassisFields())
    if (field == c.name) f = &c;
  if (!f || !*f->heading) return false;
  const std::string text(engine::trim(typed));
  if (f->kind == K::Amount) {
    if (text.empty()) {
      *amountOf(row, field) = Amount();
      return true;
    }
    // Paise at most: a third decimal is refused, not rounded away.
    const std::optional<Decimal> d = Decimal::parse(text);
    // Compares the number with itself rounded to two places: 12.50 passes, 12.345 differs from its
    // rounded value and is refused. The test must come before the conversion to Amount, while the
    // digits as typed are still there.
    if (!d || d->rounded(2) != *d) return false;
    const Amount a = Amount::of(*d);
    if (!fitsWidth(a, f->width)) return false;
    *amountOf(row, field) = a;
    return true;
  }
  if (f->kind == K::Date) {
    const Date d = Date::fromTyped(text);
    // Blank input clears the date. Text that gives no date is refused, so a typing mistake cannot
    // wipe a stored date.
    if (!text.empty() && d.empty()) return false;
    *textOf(row, field) = d.empty() ? "" : d.stored();
    return true;
  }
  // Starts from the text as typed, not the trimmed copy, so leading blanks are kept and count
  // towards the width.
  const std::string kept(engine::trimRight(typed));
  if (static_cast<int>(kept.size()) > f->width) return false;
  *textOf(row, field) = kept;
  return true;
}

// ---- layouts

std::vector<std::string> layoutColumns(ChassisLayout layout) {
  static const std::vector<std::string> defaults = {
      "bn",       "bndt",    "challan",  "masname", "hypname",   "hypamt", "hyprec",
      "hypdate",  "hypchq",  "chessis",  "netamt",  "insuramt",  "inspaid", "covernote",
      "rtoamt",   "rtopaid", "rtodate",  "regno",   "regdate",   "engineno", "mascity"};
  std::vector<std::string> first;
  switch (layout) {
    case ChassisLayout::Default:
      return defaults;
    case ChassisLayout::Financier:
      first = {"bn", "bndt", "challan", "masname", "hypname", "hypamt", "hyprec", "hypdate", "hypchq", "chessis",
               "engineno"};
      break;
    case ChassisLayout::Rto:
      first = {"bn", "bndt", "challan", "masname", "rtoamt", "rtopaid", "rtodate", "regno", "regdate", "chessis",
               "engineno"};
      break;
    case ChassisLayout::Insurance:
      first = {"bn", "bndt", "challan", "masname", "insuramt", "inspaid", "covernote", "chessis", "engineno"};
      break;
  }
  // Appends the default columns not yet named, so every layout offers the same 21 columns and
  // differs only in their order. Insurance, for one, names nine and gets the other twelve here.
  for (const std::string& c : defaults)
    if (std::find(first.begin(), first.end(), c) == first.end()) first.push_back(c);
  return first;
}

// Default and Financier share the last branch. Of the columns named here, only regno and regdate
// belong to the vehicle; the rest are fields of the bill.
std::vector<std::string> editableColumns(ChassisLayout layout) {
  switch (layout) {
    case ChassisLayout::Rto:
      return {"rtoamt", "rtopaid", "rtodate", "regno", "regdate"};
    case ChassisLayout::Insurance:
      return {"insuramt", "inspaid", "covernote"};
    default:
      return {"hypamt", "hyprec", "hypdate", "hypchq"};
  }
}

// The position of each text is the option number that keeps tests and chassisHeading uses to pick
// its wording. Inserting or reordering a text means changing all three together.
std::vector<std::string> filterOptions(ChassisLayout page) {
  switch (page) {
    case ChassisLayout::Financier:
      return {"Payment Received", "Payment Not Received", "Hyp.Amount", "All"};
    case ChassisLayout::Rto:
      return {"Rto Amount Paid",    "Rto Amount Not Paid",    "Reg. Received",
              "Regi. Not Received", "Rto Amount Not Entered", "All"};
    case ChassisLayout::Insurance:
      return {"Insurance Paid",         "Insurance Not Paid",    "Covernote Received",
              "Covernote Not Received", "Insurance Not Entered", "All"};
    default:
      return {};
  }
}

// "All" stands last on each filter page: 3 for Financier, 5 for Rto and Insurance. Default has no
// options and gives -1, which keeps ignores for that layout.
int allOption(ChassisLayout page) { return static_cast<int>(filterOptions(page).size()) - 1; }

bool keeps(const ChassisFilter& f, const ChassisRow& r) {
  switch (f.layout) {
    case ChassisLayout::Default:
      return true;
    case ChassisLayout::Financier: {
      // The financier must match under every option, "All" included. Codes are compared trimmed,
      // so padding does not matter.
      if (engine::trim(r.f_mhyp) != engine::trim(f.financier)) return false;
      switch (f.option) {
        case 0: return !r.hyprec.isZero();
        case 1: return r.hyprec.isZero();
        case 2: return r.hypamt.isZero();
        default: return true;
      }
    }
    case ChassisLayout::Rto: {
      // Options 0 to 3 and "All" take only rows with an RTO amount; option 4 takes exactly those
      // without one. "All" therefore means all charged rows, not the whole list.
      const bool charged = !r.rtoamt.isZero();
      const bool registered = !engine::trim(r.regno).empty();
      switch (f.option) {
        case 0: return charged && !r.rtopaid.isZero();
        case 1: return charged && r.rtopaid.isZero();
        case 2: return charged && registered;
        case 3: return charged && !registered;
        case 4: return !charged;
        default: return charged;
      }
    }
    case ChassisLayout::Insurance: {
      const bool charged = !r.insuramt.isZero();
      // Payment is told by a valid date here, since insurance has no paid amount of its own,
      // unlike RTO with rtopaid.
      const bool paid = !Date::fromStored(r.inspaid).empty();
      const bool noted = !engine::trim(r.covernote).empty();
      switch (f.option) {
        case 0: return charged && paid;
        case 1: return charged && !paid;
        case 2: return charged && noted;
        case 3: return charged && !noted;
        case 4: return !charged;
        default: return charged;
      }
    }
  }
  return true;
}

ChassisTotals chassisTotals(const std::vector<ChassisRow>& rows, const ChassisFilter& filter) {
  ChassisTotals t;
  // Each sum has a count beside it that rises only for amounts other than zero: 500.00, 0 and
  // 200.00 give 700.00 in 2 rows.
  auto add = [](Amount& sum, int& count, const Amount& a) {
    sum = sum + a;
    if (!a.isZero()) ++count;
  };
  for (const ChassisRow& r : rows) {
    if (!keeps(filter, r)) continue;
    add(t.hypamt, t.hypamtRows, r.hypamt);
    add(t.hyprec, t.hyprecRows, r.hyprec);
    add(t.rtoamt, t.rtoamtRows, r.rtoamt);
    add(t.rtopaid, t.rtopaidRows, r.rtopaid);
    add(t.insuramt, t.insuramtRows, r.insuramt);
    // Paid insurance is told by its date, whatever the amount.
    if (!Date::fromStored(r.inspaid).empty()) {
      // Adds the insurance amount because inspaid itself is a date. A row with a paid date and a
      // zero amount raises this count but not insuramtRows.
      t.inspaidAmt = t.inspaidAmt + r.insuramt;
      ++t.inspaidRows;
    }
  }
  return t;
}

std::string chassisHeading(const ChassisFilter& f, const std::string& financierName, bool completeBook,
                           const std::string& from, const std::string& to) {
  const std::string datePart = completeBook ? " Complete Book" : " From " + c8toc(from) + " To " + c8toc(to);
  static const std::vector<std::string> financier = {" Chq. Amount Received ", " Chq. Amount Due ",
                                                     " Hypothication Amount No Entered", " All Entries  "};
  static const std::vector<std::string> rto = {" RTO Amount Paid ",
                                               " RTO Due for Pay ",
                                               " Registration No. Received ",
                                               " Registration Pending ",
                                               " RTO AMOUNT NOT RECEIVED FROM CUSTOMER ",
                                               " All RTO Amount "};
  static const std::vector<std::string> insurance = {" Insurance Amount Paid ",
                                                     " Insurance Due for Pay ",
                                                     " Covernote No. Received ",
                                                     " Covernote Pending ",
                                                     " INSURANCE AMOUNT NOT RECEIVED FROM CUSTOMER ",
                                                     " All INSURANCE Amount "};
  auto option = [&](const std::vector<std::string>& texts) {
    // An option outside the list takes the last text, the "All" wording, in step with the default
    // branches of keeps.
    return f.option >= 0 && f.option < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(f.option)]
                                                                       : texts.back();
  };
  switch (f.layout) {
    case ChassisLayout::Financier:
      return "Invoices List For " + financierName + ", " + option(financier) + datePart;
    case ChassisLayout::Rto:
      return "Invoices List By " + option(rto) + datePart;
    case ChassisLayout::Insurance:
      return "Invoices List By " + option(insurance) + datePart;
    default:
      return "All Invoices List " + datePart;
  }
}

// ---- load

std::vector<ChassisRow> loadChassisRows(Session& session, const inv::DocumentContext& context,
                                        const ChassisQuery& q) {
  std::vector<ChassisRow> rows;
  engine::Table& h = detail::openTable(session, context.invflh);
  engine::Table& l = detail::openTable(session, context.invfll);
  engine::Table& d = detail::openTable(session, context.invflld);
  engine::Table* mas = session.workspace().byAlias("mas");
  engine::Table* hyp = session.workspace().byAlias("hyp");
  engine::Table* batch = session.workspace().byAlias("BATCH");
  detail::KeepPlace keepH(h), keepL(l), keepD(d);

  // The book's bills in date and number order, every branch.
  struct Bill {
    std::uint32_t recno;
    engine::Record rec;
  };
  // The bills are gathered before anything is written or joined, so the walk along the date order
  // is over when the fills below change records.
  std::vector<Bill> bills;
  h.setOrder("date");
  if (q.completeBook) {
    h.goTop();
  } else {
    h.seek(q.from, engine::CompareMode::Exact, true);
  }
  for (; !h.eof(); h.skip()) {
    const engine::Record r = h.record();
    const std::string date = r.trimmed("date");
    // The order is by date, so the first bill past the end date ends the walk. The test stands
    // before the book test, so a bill of another book can end it too. Bills dated on q.to itself
    // are included.
    if (!q.completeBook && date > q.to) break;
    if (r.trimmed("f_mbook") != engine::trim(q.book)) continue;
    bills.push_back({h.recno(), r});
  }

  // A blank financier is the party's: stored on the bill as it is listed.
  std::map<std::string, std::string> partyFinancier;
  // Each party is looked up once and its answer remembered, a blank one included, so many bills of
  // one party cost one search.
  auto financierOfParty = [&](const std::string& party) {
    auto it = partyFinancier.find(party);
    if (it != partyFinancier.end()) return it->second;
    std::string code;
    if (mas && !party.empty()) {
      detail::KeepPlace keep(*mas);
      detail::eachWith(*mas, "code", party, [&](const engine::Record& m) {
        code = m.trimmed("f_mhyp");
        return false;
      });
    }
    return partyFinancier[party] = code;
  };
  std::vector<std::pair<std::size_t, std::string>> fills;
  for (std::size_t i = 0; i < bills.size(); ++i)
    if (bills[i].rec.trimmed("f_mhyp").empty()) {
      const std::string code = financierOfParty(bills[i].rec.trimmed("f_mas"));
      if (!code.empty()) fills.emplace_back(i, code);
    }
  // A unit is opened only when there is something to fill; a list whose bills all have a
  // financier, or whose parties have none, is loaded without writing.
  if (!fills.empty()) {
    engine::Unit unit(h);
    for (auto& [i, code] : fills) {
      RecordLock lock(session, h, bills[i].recno);
      h.go(bills[i].recno);
      // Another seat may have given it one since it was read.
      if (h.trimmed("f_mhyp").empty()) h.replace("f_mhyp", Value(code));
      // Read again whether or not the fill was written, so the list shows the financier the bill
      // now holds, even one set by another seat.
      bills[i].rec = h.record();
    }
    unit.commit();
  }

  for (const Bill& b : bills) {
    // Holds what all rows of the bill have in common and is copied for each vehicle below. A bill
    // without detail rows adds nothing to the list.
    ChassisRow base;
    const engine::Record& r = b.rec;
    base.unq = r.trimmed("unq");
    base.f_mas = r.trimmed("f_mas");
    base.masname = nameOf(mas, base.f_mas, &base.mascity);
    base.f_mhyp = r.trimmed("f_mhyp");
    base.hypname = nameOf(hyp, base.f_mhyp);
    for (const char* f : kBillWritten) readInto(base, f, r, f);
    readInto(base, "netamt", r, "netamt");
    base.bn = r.trimmed("bn");
    base.date = r.trimmed("date");
    base.bndt = c8toc(base.date);
    base.challan = r.trimmed("psno");
    // Worked out once at load. applyEdit refuses such rows and updateChassisRows passes over them,
    // then tests the stored date again before writing a bill.
    base.locked = inv::onOrBeforeLockDate(session, base.date);
    detail::eachWith(l, "unq", base.unq, [&](const engine::Record& line) {
      const std::string eunq = line.trimmed("eunq");
      detail::eachWith(d, "eunq", eunq, [&](const engine::Record& detailRow) {
        ChassisRow row = base;
        row.eunq = eunq;
        row.erunq = detailRow.trimmed("erunq");
        row.f_mbatch = detailRow.trimmed("f_mbatch");
        if (batch && !row.f_mbatch.empty()) {
          detail::KeepPlace keep(*batch);
          // The vehicle's fields sit under other names in the batch table: the registration number
          // in pan, its date in dob. updateChassisRows writes them back by the same pairs. Without
          // a batch record the row is still listed, with these fields blank.
          detail::eachWith(*batch, "code", row.f_mbatch, [&](const engine::Record& v) {
            row.chessis = std::string(engine::trimRight(v.text("batch")));
            row.engineno = std::string(engine::trimRight(v.text("rsn")));
            row.regno = std::string(engine::trimRight(v.text("pan")));
            row.regdate = v.trimmed("dob");
            return false;
          });
        }
        rows.push_back(std::move(row));
        return true;
      });
      return true;
    });
  }
  return rows;
}

bool applyEdit(std::vector<ChassisRow>& rows, std::size_t index, std::string_view field, std::string_view typed) {
  if (index >= rows.size() || rows[index].locked || !editableSomewhere(field)) return false;
  // The entry is tried on a copy, so a refused one leaves the list untouched.
  ChassisRow probe = rows[index];
  if (!setTyped(probe, field, typed)) return false;
  if (!chassisField(field).ofBill) {
    rows[index] = probe;
    return true;
  }
  const std::string unq = rows[index].unq;
  const ChassisRow& typedRow = probe;
  // A bill field is set on every row of the bill, because updateChassisRows expects them to agree.
  // With two vehicles on one bill, an RTO amount typed on the first appears on the second as well.
  for (ChassisRow& r : rows)
    if (r.unq == unq) {
      if (chassisField(field).kind == K::Amount)
        *amountOf(r, field) = amountOf(typedRow, field);
      else
        *textOf(r, field) = textOf(typedRow, field);
    }
  return true;
}

// ---- update

ChassisUpdate updateChassisRows(Session& session, const inv::DocumentContext& context,
                                const std::vector<ChassisRow>& loaded, const std::vector<ChassisRow>& edited) {
  ChassisUpdate out;
  if (loaded.size() != edited.size())
    throw std::invalid_argument("updateChassisRows: the edited rows are not the loaded ones");
  if (!inv::mayDo(session, context, inv::BrowserAction::MultipleUpdate)) {
    out.refusal = "You are not authorized";
    return out;
  }
  // What changed, a bill once (its rows agree on its fields), a vehicle a row.
  // Each changed field of a bill with the row that holds its new value
  // (sibling rows agree when typed through applyEdit; else the last wins).
  struct BillChange {
    // These point into the caller's two lists, which stay unchanged for the whole call, so no rows
    // are copied.
    const ChassisRow* was;
    const ChassisRow* now;
    std::vector<std::pair<std::string, const ChassisRow*>> fields;
  };
  std::vector<BillChange> bills;
  std::map<std::string, std::size_t> billAt;
  struct VehicleChange {
    const ChassisRow* was;
    const ChassisRow* now;
    std::vector<std::string> fields;
  };
  std::vector<VehicleChange> vehicles;
  for (std::size_t i = 0; i < edited.size(); ++i) {
    const ChassisRow& was = loaded[i];
    const ChassisRow& now = edited[i];
    // Rows are paired by position, so a list sorted or filtered between load and update would
    // write one bill's values into another. The keys are checked on each row before any table is
    // opened.
    if (was.unq != now.unq || was.f_mbatch != now.f_mbatch)
      throw std::invalid_argument("updateChassisRows: row " + std::to_string(i) + " is not the loaded one");
    if (was.locked) continue;
    for (const char* f : kBillWritten)
      if (!sameField(was, now, f)) {
        // billAt holds the bill's place in the list, so further rows of the same bill add to one
        // entry and the bill is locked and written once.
        auto [it, fresh] = billAt.try_emplace(now.unq, bills.size());
        if (fresh) bills.push_back({&was, &now, {}});
        auto& fields = bills[it->second].fields;
        auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& p) { return p.first == f; });
        if (field == fields.end())
          fields.emplace_back(f, &now);
        else
          field->second = &now;
      }
    VehicleChange v{&was, &now, {}};
    for (const char* f : {"regno", "regdate"})
      if (!sameField(was, now, f)) v.fields.push_back(f);
    // Registration details live in the batch record, so a row without a batch code has nowhere to
    // store them.
    if (!v.fields.empty() && !now.f_mbatch.empty()) vehicles.push_back(std::move(v));
  }
  if (bills.empty() && vehicles.empty()) return out;

  engine::Table& h = detail::openTable(session, context.invflh);
  engine::Table* batch = session.workspace().byAlias("BATCH");
  detail::KeepPlace keepH(h);
  std::vector<std::string> kept;
  // Names a bill once, however many of its fields or vehicles were kept.
  auto nameKept = [&](const std::string& bn) {
    if (std::find(kept.begin(), kept.end(), bn) == kept.end()) kept.push_back(bn);
  };
  try {
    engine::Unit unit(h);
    // Posting waits until all bills and vehicles are written, and each bill is listed at most once
    // however many of its posted fields changed.
    std::vector<std::string> repost;
    for (const BillChange& b : bills) {
      const std::vector<std::uint32_t> at =
          detail::recordsWith(h, "unq", b.now->unq, [](const engine::Record&) { return true; });
      if (at.empty()) {
        out.missing.push_back(b.now->bn);
        continue;
      }
      // The lock comes before the read, so the values compared below are those the replace will
      // overwrite; read earlier, they could change in between.
      RecordLock lock(session, h, at.front());
      h.go(at.front());
      const engine::Record stored = h.record();
      // Tested again on the stored date, as the date or the lock date may have moved since the
      // list was loaded.
      if (inv::onOrBeforeLockDate(session, stored.trimmed("date"))) continue;
      ChassisRow current = *b.was;
      for (const char* f : kBillWritten) readInto(current, f, stored, f);
      std::vector<std::pair<std::string, Value>> values;
      bool posted = false;
      for (const auto& [f, by] : b.fields) {
        // Compares the stored value with the loaded one, field by field. If the RTO amount was
        // loaded as 500.00, typed as 600.00 and is now stored as 550.00, then 550.00 stays and the
        // bill is named; other changed fields of the bill are still written.
        if (!sameField(current, *b.was, f)) {
          nameKept(b.now->bn);
          continue;
        }
        values.emplace_back(f, storedValue(*by, f));
        // Only the finance, RTO and insurance amounts lead to a new posting. A payment received or
        // a cover note is written to the bill alone.
        for (const char* p : kPosted)
          if (f == p) posted = true;
      }
      if (values.empty()) continue;
      h.replace(values);
      ++out.billsWritten;
      if (posted) repost.push_back(b.now->unq);
    }
    for (const VehicleChange& v : vehicles) {
      if (!batch) break;
      const std::vector<std::uint32_t> at =
          detail::recordsWith(*batch, "code", v.now->f_mbatch, [](const engine::Record&) { return true; });
      if (at.empty()) continue;
      detail::KeepPlace keepB(*batch);
      RecordLock lock(session, *batch, at.front());
      batch->go(at.front());
      const engine::Record stored = batch->record();
      // Starts from the loaded row and overlays the two stored fields, so sameField can apply the
      // same test for another seat's change as it does for bills.
      ChassisRow current = *v.was;
      readInto(current, "regno", stored, "pan");
      readInto(current, "regdate", stored, "dob");
      std::vector<std::pair<std::string, Value>> values;
      for (const std::string& f : v.fields) {
        if (!sameField(current, *v.was, f)) {
          nameKept(v.now->bn);
          continue;
        }
        values.emplace_back(f == "regno" ? "pan" : "dob", storedValue(*v.now, f));
      }
      if (values.empty()) continue;
      batch->replace(values);
      ++out.vehiclesWritten;
    }
    for (const std::string& unq : repost) {
      const posting::PostingResult p =
          posting::farepl(session, context, unq, "SLI", posting::RefusalShown::Caller);
      if (p.outcome == posting::PostingOutcome::Refused) {
        // One refused posting undoes the whole update, vehicles and bills already posted included.
        // The result is reset too, so the caller gets the message without counts of writes that no
        // longer stand.
        unit.rollback();
        out = ChassisUpdate{};
        out.refusal = p.message;
        return out;
      }
      if (p.posted()) ++out.billsPosted;
    }
    unit.commit();
    out.written = true;
  } catch (const LockCancelled&) {
    // Reached when waiting for a lock was cancelled. The commit was never run, so the counts
    // gathered so far are dropped and only the refusal is returned.
    out = ChassisUpdate{};
    out.refusal = "Update Cancelled";
    return out;
  }
  // Filled in only after the commit. The fields named were left alone while the rest was saved, so
  // this can be set on a successful update.
  out.keptByOtherSeat = kept;
  return out;
}

// Gives an empty string when nothing was kept; bills 101 and 105 end the message as "Bill No 101,
// 105".
std::string keptMessage(const ChassisUpdate& u) {
  if (u.keptByOtherSeat.empty()) return "";
  std::string list;
  for (const std::string& bn : u.keptByOtherSeat) list += (list.empty() ? "" : ", ") + bn;
  return "Changed by another user since the list was loaded, kept as stored: Bill No " + list;
}

// ---- print

void printChassisRows(report::xmlobj& x, const std::string& heading, const std::vector<inv::PrintColumn>& columns,
                      long count, const std::vector<ChassisRow>& rows, const ChassisFilter& filter) {
  std::vector<inv::PrintColumn> printed;
  for (long i = 0; i < count; ++i) {
    if (i < static_cast<long>(columns.size())) {
      inv::PrintColumn c = columns[static_cast<std::size_t>(i)];
      // The heading comes from the field table, whatever the caller's column carries; an unknown
      // field name throws here, before anything is printed.
      c.heading = chassisField(c.field).heading;
      printed.push_back(c);
    } else {
      printed.push_back({"", "", 80});  // past the grid: an empty column
    }
  }
  inv::printGridHead(x, heading, "Portrait", printed);
  auto& r = x.state();
  r.nolnprint = 1;
  for (const ChassisRow& row : rows) {
    if (!keeps(filter, row)) continue;
    for (long i = 1; i <= count; ++i) {
      // Report cells are numbered from 1 and the column list from 0, hence the shift by one.
      const inv::PrintColumn& c = printed[static_cast<std::size_t>(i - 1)];
      if (c.field.empty()) {
        r.xmlrow1[i] = Value();
      } else if (chassisField(c.field).kind == K::Amount) {
        const Amount a = amountOf(row, c.field);
        // Amounts go to the report as numbers and other fields as shown text; a zero amount leaves
        // its cell empty, as on the screen.
        r.xmlrow1[i] = a.isZero() ? Value() : Value(a.toNumber());
      } else {
        r.xmlrow1[i] = Value(shownValue(row, c.field));
      }
    }
    x.pg_line();
  }
  // The cells belong to the report's shared state, so they are emptied to keep the last row out of
  // whatever is printed next.
  r.xmlrow1.clear();
}

}  // namespace orv::programs::lines
