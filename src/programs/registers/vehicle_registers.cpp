/*
 * Builds the vehicle registers: the PDI register and its short summary, the PO stock list, the
 * registers by financier, RTO and insurance, the PO challan register and the PO-wise ledger.
 * `readVehicleData` loads the masters and documents into maps keyed by code, line or document, and
 * the registers join a vehicle to its purchase, challan and sale through them. Gathering the rows
 * is kept apart from printing in most registers; printing goes through `startSheet` once and then
 * `line` for each row. Dates are yyyymmdd text and are compared as text.
 */
#include "programs/registers/vehicle_registers.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "data/company_globals.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/accounts/ledger.h"
#include "programs/registers/register_frame.h"
#include "programs/stock/vehicle_place.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

namespace {

namespace tb = vat::tables;
using engine::Value;

// The books of the vehicle registers, by the first two characters.
const std::vector<std::string> kSaleBooks = {"S1", "S0", "S2", "S3", "SL"};
const std::vector<std::string> kPurchaseBooks = {"P1", "P0", "P2", "P3", "PL"};
// This set is used for the stock test, the PDI register and the financier register. The PO stock
// list looks up purchases in the set without PO.
const std::vector<std::string> kPurchaseBooksWithPo = {"P1", "P0", "P2", "P3", "PL", "PO"};
// The return notes that move a vehicle: a party's brings it back in, a
// note to the supplier sends it out.
constexpr std::string_view kPartyReturn = "SCR", kSupplierReturn = "PCR";

using Names = std::unordered_map<std::string, std::string>;

// Gives a reference into `names` or to one shared blank, so the result must not outlive the map. A
// missing code reads as an empty name and is not inserted.
const std::string& nameIn(const Names& names, const std::string& code) {
  static const std::string blank;
  const auto it = names.find(code);
  return it == names.end() ? blank : it->second;
}

// Every visible row of the table under `alias` in stored order; nothing
// when it is not open.
void eachRow(Session& session, const char* alias, const std::function<void(const engine::Table&)>& setup,
             const std::function<void(const engine::Record&)>& visit) {
  // `setup` runs once before the scan to find field positions. When the table is not open neither
  // callback runs, so positions that a caller left unset are not read.
  if (session.workspace().byAlias(alias) == nullptr) return;
  engine::Table& t = tb::whole(session, alias);
  setup(t);
  engine::query::scanRecords(t, 1, [&](unsigned, const engine::Record& r) { visit(r); });
}

// Field positions by name; -1 for a field the table lacks.
struct Fields {
  // Keeps a reference to the table, so it is meant for use inside the setup callback. The
  // positions it gives are plain numbers and may be kept.
  explicit Fields(const engine::Table& t) : t_(t) {}
  int operator()(const char* name) const { return t_.fieldIndex(name); }
  const engine::Table& t_;
};

// This reader and those below accept the -1 of a missing field and give a blank or a zero, so a
// table that lacks a field still yields rows.
std::string textAt(const engine::Record& r, int f) { return f < 0 ? std::string() : tb::textOf(r, f); }
std::string rawAt(const engine::Record& r, int f) {
  return f < 0 ? std::string() : std::string(tb::bare(r.raw(f)));
}
Decimal decimalAt(const engine::Record& r, int f) {
  // A missing field and a blank one both read as zero; the blank is caught here, so `ofStored` is
  // given a text with something in it.
  if (f < 0) return Decimal();
  const std::string_view t = tb::bare(r.raw(f));
  return t.empty() ? Decimal() : Decimal::ofStored(t);
}
Amount amountAt(const engine::Record& r, int f) { return f < 0 ? Amount() : tb::amountOf(r.raw(f)); }
// Rounding to zero places first makes the units whole ones, so a stored 12.00 reads as 12.
long long wholeAt(const engine::Record& r, int f) { return decimalAt(r, f).rounded(0).units(); }

// Maps each code to one field of its row. Of rows sharing a code the first in stored order stays.
// A table without `code` gives an empty map, and one without `field` gives blank values.
Names namesOf(Session& session, const char* alias, const char* field = "name") {
  Names out;
  int fc = -1, fn = -1;
  eachRow(
      session, alias, [&](const engine::Table& t) { fc = t.fieldIndex("code"), fn = t.fieldIndex(field); },
      [&](const engine::Record& r) {
        if (fc >= 0) out.try_emplace(rawAt(r, fc), textAt(r, fn));
      });
  return out;
}

// A serial row of a sale, purchase or challan, as the registers read it.
struct ChassisRow {
  // `unq` leads to the document's header and `eunq` to its line, while `account` is the party on
  // the serial row itself. `recno` is kept so that the stored order can be restored after the rows
  // were grouped by chassis.
  std::string unq, eunq, book, bn, date, account;
  Decimal qty;
  std::uint32_t recno = 0;
};
using ByChassis = std::unordered_map<std::string, std::vector<ChassisRow>>;

// Within a chassis the rows keep their stored order, on which `firstIn` depends.
ByChassis serialRows(Session& session, const char* alias) {
  ByChassis out;
  int fu, fe, fb, fbn, fd, fa, fq, fc;
  eachRow(
      session, alias,
      [&](const engine::Table& t) {
        Fields f(t);
        fu = f("unq"), fe = f("eunq"), fb = f("f_mbook"), fbn = f("bn"), fd = f("date"), fa = f("f_mas"),
        fq = f("qty"), fc = f("f_mbatch");
      },
      [&](const engine::Record& r) {
        std::string chassis = rawAt(r, fc);
        // A blank chassis would gather unrelated rows under one key, so such rows are left out.
        if (chassis.empty()) return;
        out[std::move(chassis)].push_back(
            {rawAt(r, fu), rawAt(r, fe), rawAt(r, fb), textAt(r, fbn), rawAt(r, fd), rawAt(r, fa), decimalAt(r, fq),
             r.recno()});
      });
  return out;
}

// `qty` is that of the whole line, whereas ChassisRow::qty belongs to one serial row. Amounts per
// vehicle use the serial row's quantity; the totals of the PO challan register use this one.
struct LineRow {
  Decimal rate, sprice, netrate, qty;
  std::string bn, date, account, product;
};
// Keyed by `eunq`, the key the serial rows carry. Of two lines with the same key the first in
// stored order stays.
std::unordered_map<std::string, LineRow> linesOf(Session& session, const char* alias) {
  std::unordered_map<std::string, LineRow> out;
  int fe, fr, fs, fn, fq, fbn, fd, fa, fp;
  eachRow(
      session, alias,
      [&](const engine::Table& t) {
        Fields f(t);
        fe = f("eunq"), fr = f("rate"), fs = f("sprice"), fn = f("netrate"), fq = f("qty"), fbn = f("bn"),
        fd = f("date"), fa = f("f_mas"), fp = f("f_mprd");
      },
      [&](const engine::Record& r) {
        out.try_emplace(rawAt(r, fe), LineRow{decimalAt(r, fr), decimalAt(r, fs), decimalAt(r, fn), decimalAt(r, fq),
                                              textAt(r, fbn), rawAt(r, fd), rawAt(r, fa), rawAt(r, fp)});
      });
  return out;
}

// `financier` and `agent` are codes to be looked up, while `bank` is the text shown when the
// financier is not in its master. `hypLines` uses `cscr` to decide whether the balance of
// `account` is wanted.
struct SaleHeader {
  std::string name, add, add1, city, phone, agent, financier, bank, account;
  int cscr = 0;
  Amount hypamt, downpay, onroad, rtoamt, insuramt;
};
// `psno` and `date` are the challan's own number and date, `pono` and `podate` those of the PO. A
// `pono` of 0 stands for no PO: `poChallans` skips such a challan and `hypLines` shows the number
// as blank.
struct ChallanHeader {
  std::string unq, psno, date, podate, bndate, agent, account;
  long long pono = 0;
};

// Everything the vehicle registers read, each table once.
struct VehicleData {
  struct Product {
    // Here `make` is a code; `makes` turns it into the name.
    std::string name, make;
  };
  std::unordered_map<std::string, Product> products;
  Names makes, parties, phones1, phones2, adds1, adds2, cities, partyFinancier, agents, agentAccount, financiers,
      godowns;
  ByChassis sales, purchases, challans;
  std::unordered_map<std::string, LineRow> saleLines, purchaseLines, challanLines;
  std::unordered_map<std::string, SaleHeader> saleHeaders;
  std::unordered_map<std::string, ChallanHeader> challanHeaders;
  bool namedOnBill = false;  // NAMEPSTLGR
};

VehicleData readVehicleData(Session& session) {
  VehicleData d;
  // When set, the buyer's name and phone are those on the bill; otherwise they come from the
  // account.
  d.namedOnBill = data::companyGlobals(session).NAMEPSTLGR;
  {
    int fc, fn, fm;
    eachRow(
        session, "prd",
        [&](const engine::Table& t) { fc = t.fieldIndex("code"), fn = t.fieldIndex("name"), fm = t.fieldIndex("f_mcmpny"); },
        [&](const engine::Record& r) { d.products.try_emplace(rawAt(r, fc), VehicleData::Product{textAt(r, fn), rawAt(r, fm)}); });
  }
  d.makes = namesOf(session, "cmp");
  // `namesOf` takes a single field, so each wanted field of an account is a map of its own, and
  // all of them share the account code as key.
  d.parties = namesOf(session, "mas");
  d.phones1 = namesOf(session, "mas", "phone1");
  d.phones2 = namesOf(session, "mas", "phone2");
  d.adds1 = namesOf(session, "mas", "add1");
  d.adds2 = namesOf(session, "mas", "add2");
  d.cities = namesOf(session, "mas", "city");
  d.partyFinancier = namesOf(session, "mas", "f_mhyp");
  d.agents = namesOf(session, "agt");
  d.agentAccount = namesOf(session, "agt", "f_mas");
  d.financiers = namesOf(session, "hyp");
  d.godowns = namesOf(session, "mgdwn");
  // A document has three levels: serial rows here, lines below, and headers after them. Purchase
  // headers are not loaded, because the registers take a purchase's number, date and party from
  // its line or serial row.
  d.sales = serialRows(session, "twsld");
  d.purchases = serialRows(session, "tpurld");
  d.challans = serialRows(session, "topnld");
  d.saleLines = linesOf(session, "twsll");
  d.purchaseLines = linesOf(session, "tpurl");
  d.challanLines = linesOf(session, "topenl");
  {
    int fu, fn, fa, fa1, fc, fp, fg, fh, fb, fm, fs, fhy, fdp, fo, fr, fi;
    eachRow(
        session, "twslh",
        [&](const engine::Table& t) {
          Fields f(t);
          fu = f("unq"), fn = f("name"), fa = f("add"), fa1 = f("add1"), fc = f("city"), fp = f("phone"),
          fg = f("f_magt"), fh = f("f_mhyp"), fb = f("bank"), fm = f("f_mas"), fs = f("cscr"), fhy = f("hypamt"),
          fdp = f("downpay"), fo = f("onroad"), fr = f("rtoamt"), fi = f("insuramt");
        },
        [&](const engine::Record& r) {
          // Filled by position, so the order must be that of the members of SaleHeader. Two
          // neighbouring texts swapped here would still compile.
          SaleHeader h{textAt(r, fn), textAt(r, fa), textAt(r, fa1), textAt(r, fc), textAt(r, fp), rawAt(r, fg),
                       rawAt(r, fh),  textAt(r, fb), rawAt(r, fm), static_cast<int>(wholeAt(r, fs)),
                       amountAt(r, fhy), amountAt(r, fdp), amountAt(r, fo), amountAt(r, fr), amountAt(r, fi)};
          d.saleHeaders.try_emplace(rawAt(r, fu), std::move(h));
        });
  }
  {
    int fu, fps, fd, fpo, fpd, fbd, fg, fm;
    eachRow(
        session, "topenh",
        [&](const engine::Table& t) {
          Fields f(t);
          fu = f("unq"), fps = f("psno"), fd = f("date"), fpo = f("pono"), fpd = f("podate"), fbd = f("bndate"),
          fg = f("f_magt"), fm = f("f_mas");
        },
        [&](const engine::Record& r) {
          // Also filled by position: `pono` comes last because it is the last member, after the
          // texts.
          ChallanHeader h{rawAt(r, fu), textAt(r, fps), rawAt(r, fd), rawAt(r, fpd), rawAt(r, fbd), rawAt(r, fg),
                          rawAt(r, fm), wholeAt(r, fpo)};
          d.challanHeaders.try_emplace(h.unq, std::move(h));
        });
  }
  return d;
}

// The first row of `rows` in `books`, dated up to `to` when given.
const ChassisRow* firstIn(const ByChassis& rows, const std::string& chassis, const std::vector<std::string>& books,
                         const std::string& to = {}) {
  // Takes the first match in stored order, which need not be the earliest by date; with several
  // sales of one vehicle the later ones are not seen. The pointer leads into `rows` and is good
  // while that map is unchanged. A blank `to` sets no limit.
  const auto it = rows.find(chassis);
  if (it == rows.end()) return nullptr;
  for (const ChassisRow& r : it->second)
    if (inBookSet(r.book, books) && (to.empty() || r.date <= to)) return &r;
  return nullptr;
}

// Whether the chassis' last movement up to `to` brought it in. Movements
// of one date count purchase, challan, sale, party return, supplier return
// in that order, rows of one kind in stored order.
bool standsInStock(const VehicleData& d, const std::string& chassis, const std::string& to) {
  // Keeps the greatest pair of date and rank seen so far, so the three tables need no merging or
  // sorting. A vehicle bought on 20240105, sold on 20240110 and returned by the party that same
  // day ends at (20240110, 3) and stands in stock. Without a movement up to `to` the answer is no.
  bool found = false, in = false;
  std::pair<std::string, int> last;
  auto take = [&](const ByChassis& rows, const std::function<int(const ChassisRow&)>& rank) {
    const auto it = rows.find(chassis);
    if (it == rows.end()) return;
    for (const ChassisRow& r : it->second) {
      const int k = rank(r);
      // A negative rank marks a row in a book that is no movement of this table.
      if (k < 0 || r.date > to) continue;
      const std::pair<std::string, int> at{r.date, k};
      if (!found || at >= last) {
        found = true;
        last = at;
        in = k == 0 || k == 3;
      }
    }
  };
  take(d.purchases, [](const ChassisRow& r) {
    if (inBookSet(r.book, kPurchaseBooksWithPo)) return 0;
    return engine::trim(r.book) == kSupplierReturn ? 4 : -1;
  });
  // A challan already takes the vehicle out, so it is off the stock before its sale bill is made.
  take(d.challans, [](const ChassisRow& r) { return inBookSet(r.book, kSaleBooks) ? 1 : -1; });
  take(d.sales, [](const ChassisRow& r) {
    if (inBookSet(r.book, kSaleBooks)) return 2;
    return engine::trim(r.book) == kPartyReturn ? 3 : -1;
  });
  return found && in;
}

// The serial master's vehicles, in order of PDI number then PDI date.
struct Vehicle {
  // `code` is the key that the serial rows hold in `f_mbatch`, and so the one for lookups;
  // `chassis` is the number printed. `product` and `godown` are codes too.
  std::string code, chassis, engine, colour, product, godown, pdiDate;
  long long pdiNumber = 0;
};
// With `pdiWise` the period is applied here to the PDI date, and a vehicle without that date falls
// below a given From. Otherwise the bounds are not looked at, which is why some callers pass
// blanks.
std::vector<Vehicle> vehicles(Session& session, bool pdiWise, const std::string& from, const std::string& to) {
  std::vector<Vehicle> out;
  int fc, fb, fr, fm, fp, fg, fn, fd;
  eachRow(
      session, "BATCH",
      [&](const engine::Table& t) {
        Fields f(t);
        fc = f("code"), fb = f("batch"), fr = f("rsn"), fm = f("make"), fp = f("f_mprd"), fg = f("f_mgdwn"),
        fn = f("pdino"), fd = f("pdidate");
      },
      [&](const engine::Record& r) {
        Vehicle v{rawAt(r, fc), textAt(r, fb), textAt(r, fr), textAt(r, fm), rawAt(r, fp), rawAt(r, fg), rawAt(r, fd),
                  wholeAt(r, fn)};
        if (v.code.empty()) return;
        if (pdiWise && (v.pdiDate < from || v.pdiDate > to)) return;
        out.push_back(std::move(v));
      });
  // A vehicle without a PDI number reads as 0 and sorts ahead of the numbered ones. The stable
  // sort leaves equal number and date in stored order.
  std::stable_sort(out.begin(), out.end(), [](const Vehicle& a, const Vehicle& b) {
    return std::tie(a.pdiNumber, a.pdiDate) < std::tie(b.pdiNumber, b.pdiDate);
  });
  return out;
}

// The test for a blank code keeps a bill without a financier from matching a master row whose code
// is blank.
std::string financierOf(const VehicleData& d, const SaleHeader& h) {
  const auto it = d.financiers.find(h.financier);
  return it != d.financiers.end() && !h.financier.empty() ? it->second : h.bank;
}

// The separating blank goes in only when both parts have text, so an address of one part is
// returned unchanged.
std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// ---- writing

Value money(const Amount& a) { return Value(a.toNumber()); }

// Has to run before the first `line`. Page settings are given before `pg_varclear` and the
// headings, widths and title after it; `pg_head` comes last because it needs them.
void startSheet(report::xmlobj& x, const std::vector<std::pair<const char*, double>>& columns, std::string title,
                bool autofit = false) {
  x.nocolums = static_cast<long>(columns.size());
  x.colhdngrows = 1;
  x.pagelmt = 52;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.sh = 6;
  x.sv = 0;
  x.autofit = autofit;
  x.pg_varclear();
  report::ReportState& r = x.state();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const long c = static_cast<long>(i + 1);
    r.colhdng1[c] = columns[i].first;
    r.colidx(c, 1) = Value(static_cast<double>(c));
    r.colidx(c, 2) = Value(columns[i].second);
  }
  r.hdng = std::move(title);
  x.pg_head();
}

// One line of `values`; `styles` by column (blank: the writer's default).
void line(report::xmlobj& x, const std::vector<Value>& values, const std::map<long, std::string>& styles = {},
          bool total = false) {
  // The report state keeps these maps between lines, so a cell of the previous line would show up
  // in the next if they were not emptied. Map keys are columns counted from 1, while `values`
  // counts from 0.
  report::ReportState& r = x.state();
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  if (total) r.colhdngs1.clear();
  for (std::size_t i = 0; i < values.size(); ++i) r.xmlrow1[static_cast<long>(i + 1)] = values[i];
  // Styles of a total go to `colhdngs1` and those of an ordinary line to `xmlrows1`, in step with
  // the two writer calls below.
  for (const auto& [c, s] : styles) (total ? r.colhdngs1 : r.xmlrows1)[c] = s;
  r.nolnprint = 1;
  if (total) x.pg_ftline();
  else x.pg_line();
}

std::string periodOf(const std::string& from, const std::string& to) {
  return "FROM " + c8toc(from) + " TO " + c8toc(to);
}

// Returns false so that a print function can show the message and end in one statement.
bool noneFound(Session& session) {
  session.ui().message(kNoTransaction, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
  return false;
}

// Gives a reference into `l`. All would fall to the purchase date as well, so the caller tests for
// All before it filters.
const std::string& datedBy(const LifeLine& l, VehicleDates d) {
  switch (d) {
    case VehicleDates::Pdi: return l.pdiDate;
    case VehicleDates::Challan: return l.cdt;
    case VehicleDates::Sale: return l.sdt;
    default: return l.pdt;
  }
}

}  // namespace

const char* vehicleDatesCaption(VehicleDates d) {
  switch (d) {
    case VehicleDates::All: return "All";
    case VehicleDates::Pdi: return "PDI Date Wise";
    case VehicleDates::Challan: return "Challan Date Wise";
    case VehicleDates::Sale: return "Sales Bill Date Wise";
    case VehicleDates::Purchase: return "Purchase Date Wise";
  }
  return "All";
}

// Pads on the left and cuts nothing: 42 at width 7 becomes five blanks and 42. Zero is written as
// 0, so a caller that wants it blank must test for it first.
std::string rightAligned(long long n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// ---- the PDI register

PdiLists pdiLists(Session& session, const PdiOptions& o, bool period) {
  // Each vehicle becomes one LifeLine, filled from its sale, then its purchase, then its challan,
  // and put in the stock or the main list. The order matters: the challan replaces the salesman
  // and financier set from the sale, and transfers are applied once the lines have their places.
  PdiLists lists;
  const VehicleData d = readVehicleData(session);
  std::unordered_map<std::string, std::pair<bool, std::size_t>> lineOf;  // chassis -> (stock list, place)
  for (const Vehicle& v : vehicles(session, o.dates == VehicleDates::Pdi, o.from, o.to)) {
    LifeLine l;
    l.code = v.code;
    l.pdiNo = rightAligned(v.pdiNumber, 7);
    l.pdiDate = v.pdiDate;
    l.chassis = v.chassis;
    l.engine = v.engine;
    l.colour = v.colour;
    if (const auto p = d.products.find(v.product); p != d.products.end()) {
      l.model = p->second.name;
      l.make = nameIn(d.makes, p->second.make);
    }
    l.godown = nameIn(d.godowns, v.godown);
    const SaleHeader* saleHeader = nullptr;
    if (const ChassisRow* s = firstIn(d.sales, v.code, kSaleBooks)) {
      l.sbn = s->bn;
      l.sdt = s->date;
      const auto line = d.saleLines.find(s->eunq);
      // Multiplies the serial row's quantity by the line's rate: one vehicle at 52000 gives 52000
      // even when its line covers three.
      if (line != d.saleLines.end()) l.samt = Amount::product(s->qty, line->second.rate);
      if (const auto h = d.saleHeaders.find(s->unq); h != d.saleHeaders.end()) {
        saleHeader = &h->second;
        // The buyer is the account of the sale line, not of the header; without a line the code
        // stays blank.
        const std::string account = line != d.saleLines.end() ? line->second.account : std::string();
        l.salname = d.namedOnBill ? saleHeader->name : nameIn(d.parties, account);
        l.mobile = d.namedOnBill ? saleHeader->phone : nameIn(d.phones1, account);
        l.sman = nameIn(d.agents, saleHeader->agent);
        l.hpname = financierOf(d, *saleHeader);
      }
    }
    if (const ChassisRow* p = firstIn(d.purchases, v.code, kPurchaseBooksWithPo)) {
      // Number, date and party come from the line. When the line is missing these stay blank, and
      // `stockSummary` then does not count the vehicle as bought.
      if (const auto line = d.purchaseLines.find(p->eunq); line != d.purchaseLines.end()) {
        l.pbn = line->second.bn;
        l.pdt = line->second.date;
        l.purname = nameIn(d.parties, line->second.account);
        l.pamt = Amount::product(p->qty, line->second.rate);
      }
    }
    if (const ChassisRow* c = firstIn(d.challans, v.code, kSaleBooks)) {
      if (const auto line = d.challanLines.find(c->eunq); line != d.challanLines.end())
        l.chamt = Amount::product(c->qty, line->second.rate);
      if (const auto h = d.challanHeaders.find(c->unq); h != d.challanHeaders.end()) {
        const ChallanHeader& ch = h->second;
        l.cbn = ch.psno;
        l.cdt = ch.date;
        l.pono = ch.pono;
        l.podate = ch.podate;
        l.chname = nameIn(d.parties, ch.account);
        // Replaces the salesman of the bill, even by a blank when the challan's agent is not in
        // the master.
        l.sman = nameIn(d.agents, ch.agent);
        const std::string& hyp = nameIn(d.partyFinancier, ch.account);
        const auto f = d.financiers.find(hyp);
        // The financier set on the challan party's account goes first, and failing that the bill's
        // bank text. Once a challan header is found, the name that `financierOf` gave above is
        // replaced in either case.
        l.hpname = !hyp.empty() && f != d.financiers.end() ? f->second
                   : saleHeader != nullptr                 ? saleHeader->bank
                                                           : std::string();
      }
    }
    // Stock is judged as of To, whereas the documents above were looked up without a date limit. A
    // vehicle sold after To is therefore in the stock list and still shows its sale.
    l.inStock = standsInStock(d, v.code, o.to);
    if (o.onlyStock && !l.inStock) continue;
    auto& list = l.inStock ? lists.stock : lists.main;
    // Records the list and the index, not a pointer, because the lists still grow and may move
    // their elements.
    lineOf[l.code] = {l.inStock, list.size()};
    list.push_back(std::move(l));
  }
  // Godowns: the transfers up to To in order of date, product and chassis;
  // the last one decides.
  std::vector<stock::VehicleMove> moves = stock::readVehicleMoves(session);
  std::stable_sort(moves.begin(), moves.end(), [](const stock::VehicleMove& a, const stock::VehicleMove& b) {
    return std::tie(a.date, a.product, a.vehicle) < std::tie(b.date, b.product, b.vehicle);
  });
  for (const stock::VehicleMove& m : moves) {
    // The moves are sorted by date, so the first one past To ends the walk.
    if (m.date > o.to) break;
    const auto it = lineOf.find(std::string(engine::trim(m.vehicle)));
    if (it == lineOf.end()) continue;
    LifeLine& l = (it->second.first ? lists.stock : lists.main)[it->second.second];
    // Replaces the godown of the serial master; each later transfer overwrites the one before it.
    l.godown = nameIn(d.godowns, std::string(engine::trim(m.to)));
  }
  if (period && o.dates != VehicleDates::All) {
    // True for a line that is to be removed, which includes a line without the chosen date.
    auto out = [&](const LifeLine& l) {
      const std::string& date = datedBy(l, o.dates);
      return date.empty() || date < o.from || date > o.to;
    };
    // Must stay after the transfers, since removing lines shifts the places held in `lineOf`.
    for (auto* list : {&lists.main, &lists.stock}) list->erase(std::remove_if(list->begin(), list->end(), out), list->end());
  }
  return lists;
}

std::vector<StockSumRow> stockSummary(const PdiLists& lists) {
  // The ordered map also sorts the rows by make, model and colour. The counts are independent of
  // each other: a vehicle bought, challaned and sold adds one to all three.
  std::map<std::tuple<std::string, std::string, std::string>, StockSumRow> groups;
  for (const auto* list : {&lists.main, &lists.stock})
    for (const LifeLine& l : *list) {
      StockSumRow& g = groups[{l.make, l.model, l.colour}];
      g.make = l.make, g.model = l.model, g.colour = l.colour;
      const bool bought = !l.pbn.empty();
      if (bought) ++g.total;
      if (!l.cbn.empty()) ++g.challaned;
      if (!l.sbn.empty()) ++g.sold;
      // A vehicle in stock without a purchase number is not counted, so the stock of a group
      // cannot exceed its total.
      if (bought && l.inStock) ++g.stock;
    }
  std::vector<StockSumRow> out;
  for (auto& [key, row] : groups) out.push_back(std::move(row));
  return out;
}

// The period is appended directly, so `title` has to end in a blank: "PDI Register " becomes "PDI
// Register FROM 01/04/2024 TO 30/04/2024".
std::string pdiTitle(const std::string& title, const PdiOptions& o) {
  return o.dates == VehicleDates::All ? title : title + periodOf(o.from, o.to);
}

bool printPdiRegister(Session& session, report::xmlobj& x, const PdiOptions& o) {
  // Stops only when there is no vehicle to look at. If the later filters remove every line, the
  // sheet is still printed with its headings.
  if (vehicles(session, o.dates == VehicleDates::Pdi, o.from, o.to).empty()) return noneFound(session);
  if (o.shortSummary) {
    // The summary asks for the lists without the date filter, so challan, sale and purchase dates
    // outside the period still count. For PDI dates `vehicles` applies the period regardless.
    const std::vector<StockSumRow> rows = stockSummary(pdiLists(session, o, false));
    startSheet(x,
               {{"MAKE", 60}, {"MODEL", 60}, {"COLOUR", 120}, {"TOTAL", 120}, {"TOT.CAHALAN", 120},
                {"TOT.SALE", 80}, {"BAL.STOCK", 60}},
               pdiTitle("Make/Model Stock ", o), true);
    for (const StockSumRow& r : rows)
      line(x, {Value(r.make), Value(r.model), Value(r.colour), Value(static_cast<double>(r.total)),
               Value(static_cast<double>(r.challaned)), Value(static_cast<double>(r.sold)),
               Value(static_cast<double>(r.stock))});
    return true;
  }
  const PdiLists lists = pdiLists(session, o);
  startSheet(x,
             {{"PDI.NO", 60},    {"DATE", 60},      {"MAKE", 120},     {"MODEL ", 120},   {"CHESSIS.NO", 120},
              {"ENGINE. NO", 80}, {"COLOUR", 60},   {"PUR.BN", 60},    {"PUR.DATE", 60},  {"PUR.PARTY", 160},
              {"PUR.AMT", 60},   {"SALE.BN", 60},   {"SALE.DT", 60},   {"SALE.PARTY", 160}, {"SALE AMT", 60},
              {"PO.NO", 60},     {"PO.DATE", 60},   {"CH.NO", 60},     {"CH.DT", 60},     {"CH.PARTY", 160},
              {"CH.AMT", 60},    {"HPN", 160},      {"S.MAN", 160},    {"GODOWN", 160},   {"MOBILE", 160}},
             pdiTitle("PDI Register ", o));
  // These 25 values follow the order of the 25 headings above and are tied to them by position
  // only, so a new column has to go into both.
  auto write = [&](const LifeLine& l) {
    line(x, {Value(l.pdiNo), Value(c8toc(l.pdiDate)), Value(l.make), Value(l.model), Value(l.chassis),
             Value(l.engine), Value(l.colour), Value(l.pbn), Value(c8toc(l.pdt)), Value(l.purname), money(l.pamt),
             Value(l.sbn), Value(c8toc(l.sdt)), Value(l.salname), money(l.samt), Value(rightAligned(l.pono, 5)),
             Value(c8toc(l.podate)), Value(l.cbn), Value(c8toc(l.cdt)), Value(l.chname), money(l.chamt),
             Value(l.hpname), Value(l.sman), Value(l.godown), Value(l.mobile)});
  };
  for (const LifeLine& l : lists.main) write(l);
  // A blank line parts the vehicles not in stock from those in stock. With `onlyStock` the first
  // list is empty and this line comes first.
  x.newline();
  for (const LifeLine& l : lists.stock) write(l);
  return true;
}

std::vector<PoStockRow> poStockRows(Session& session, const PdiOptions& o) {
  // Starts from the challans and not from the vehicles: a vehicle on two challans can appear
  // twice, and one without a challan does not appear.
  const VehicleData d = readVehicleData(session);
  std::unordered_map<std::string, Vehicle> byCode;
  // Read without a period, because the date to be tested depends on the option and may belong to
  // the challan.
  for (Vehicle& v : vehicles(session, false, {}, {})) byCode.try_emplace(v.code, std::move(v));
  struct Found {
    const ChallanHeader* challan;
    const Vehicle* vehicle;
  };
  // Holds pointers into `d` and `byCode`, so neither map may change until the rows are built.
  std::vector<Found> found;
  // Every challan serial row of the period, in stored order.
  std::vector<std::pair<std::string, const ChassisRow*>> rows;
  for (const auto& [chassis, list] : d.challans)
    for (const ChassisRow& r : list) rows.emplace_back(chassis, &r);
  // Walking the hash map gives the chassis in no set order, and the record number brings back that
  // of the table. The stable sort further down keeps it among equal PO numbers, PO dates and PDI
  // numbers.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second->recno < b.second->recno; });
  for (const auto& [chassis, r] : rows) {
    const auto v = byCode.find(chassis);
    const auto h = d.challanHeaders.find(r->unq);
    if (v == byCode.end() || h == d.challanHeaders.end()) continue;
    const ChallanHeader& ch = h->second;
    // The sale date is read from the challan header's `bndate`. The remaining choices, All
    // included, use the PO date, so the period applies under All as well.
    const std::string& date = o.dates == VehicleDates::Pdi       ? v->second.pdiDate
                              : o.dates == VehicleDates::Challan ? ch.date
                              : o.dates == VehicleDates::Sale    ? ch.bndate
                                                                 : ch.podate;
    if (date.empty() || date < o.from || date > o.to) continue;
    found.push_back({&ch, &v->second});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.challan->pono, a.challan->podate, a.vehicle->pdiNumber) <
           std::tie(b.challan->pono, b.challan->podate, b.vehicle->pdiNumber);
  });
  std::vector<PoStockRow> out;
  for (const Found& f : found) {
    const Vehicle& v = *f.vehicle;
    const ChallanHeader& ch = *f.challan;
    // Blank from the start, so a vehicle without a purchase or sale leaves gaps and the later
    // cells keep their columns.
    std::vector<std::string> c(15);
    c[0] = rightAligned(v.pdiNumber, 7);
    c[1] = c8toc(v.pdiDate);
    // Here To limits the purchase, and the sale below as well, unlike in the PDI register.
    if (const ChassisRow* p = firstIn(d.purchases, v.code, kPurchaseBooks, o.to)) {
      c[2] = p->bn;
      c[3] = c8toc(p->date);
      c[4] = nameIn(d.parties, p->account);
    }
    c[5] = rightAligned(ch.pono, 7);
    c[6] = c8toc(ch.podate);
    c[7] = nameIn(d.agents, ch.agent);
    c[8] = ch.psno;
    c[9] = c8toc(ch.date);
    c[10] = nameIn(d.parties, ch.account);
    if (const ChassisRow* s = firstIn(d.sales, v.code, kSaleBooks, o.to)) {
      c[11] = s->bn;
      c[12] = c8toc(s->date);
      const auto h = d.saleHeaders.find(s->unq);
      // The account is taken from the serial row itself, so no sale line is needed.
      c[13] = d.namedOnBill ? (h != d.saleHeaders.end() ? h->second.name : std::string()) : nameIn(d.parties, s->account);
      if (h != d.saleHeaders.end()) c[14] = financierOf(d, h->second);
    }
    out.push_back({std::move(c)});
  }
  return out;
}

bool printPoStock(Session& session, report::xmlobj& x, const PdiOptions& o) {
  const std::vector<PoStockRow> rows = poStockRows(session, o);
  if (rows.empty()) return noneFound(session);
  const char* title = o.dates == VehicleDates::Pdi       ? "PO Wise PDI Register (PDI DATE WISE)"
                      : o.dates == VehicleDates::Challan ? "PO Wise PDI Register (CHALLAN DATE WISE)"
                      : o.dates == VehicleDates::Sale    ? "PO Wise PDI Register (SALES BILL DATE WISE)"
                                                         : "PO Wise PDI Register (PO DATE WISE )";
  // The spreadsheet's default width for the challan party's column.
  startSheet(x,
             {{"PDI.NO", 60}, {"DATE", 60}, {"PUR.BN", 60}, {"PUR.DATE", 60}, {"PUR.PARTY", 160}, {"PO.NO", 60},
              {"PO.DT", 60}, {"AGENT", 160}, {"CH.NO", 60}, {"CH.DT", 60}, {"CH.PARTY", 48}, {"SALE.BN", 160},
              {"SALE.DT", 60}, {"SALE.PARTY", 60}, {"HPN", 160}},
             std::string(title) + periodOf(o.from, o.to));
  for (const PoStockRow& r : rows) {
    std::vector<Value> v;
    for (const std::string& c : r.cells) v.emplace_back(c);
    line(x, v);
  }
  return true;
}

// ---- by financier, RTO and insurance

std::string currentBalanceText(const Amount& balance) {
  // The number is written without its sign, right-aligned to 12 characters, and the sign is told
  // by the letters after it. A balance of -1500 ends in DR, one of 1500 in CR, and zero in
  // neither.
  std::string s = balance.magnitude().text();
  if (s.size() < 12) s.insert(0, 12 - s.size(), ' ');
  return s + " " + (balance.positive() ? "CR" : balance.negative() ? "DR" : "");
}

// No value means that there was no vehicle to look at, which the caller reports with a message. An
// empty list means that the filters left none, and the sheet is then printed without lines.
std::optional<std::vector<HypLine>> hypLines(Session& session, const HypOptions& o) {
  const std::vector<Vehicle> list = vehicles(session, o.dates == VehicleDates::Pdi, o.from, o.to);
  if (list.empty()) return std::nullopt;
  const VehicleData d = readVehicleData(session);
  const std::string branch = session.globals().branchcode;
  std::unordered_map<std::string, Amount> balances;
  // Keeps each party's closing balance, so an account with several vehicles has its ledger read
  // once.
  auto balanceOf = [&](const std::string& party) {
    const auto it = balances.find(party);
    if (it != balances.end()) return it->second;
    // Begins at the lowest date text, so the balance covers everything up to To and not only the
    // period of the register.
    const Amount bal = accounts::accountLedger(session, {party, "00000000", o.to, branch}).closing;
    balances.emplace(party, bal);
    return bal;
  };
  std::vector<HypLine> out;
  for (const Vehicle& v : list) {
    HypLine l;
    if (const auto p = d.products.find(v.product); p != d.products.end()) {
      l.model = p->second.name;
      l.make = nameIn(d.makes, p->second.make);
    }
    l.pdiNo = rightAligned(v.pdiNumber, 7);
    l.pdiDate = v.pdiDate;
    l.chassis = v.chassis;
    l.engine = v.engine;
    // Stays blank without a bill header or when `cscr` is 2; the ledger is then not read for this
    // line.
    std::string balanceParty;
    if (const ChassisRow* s = firstIn(d.sales, v.code, kSaleBooks)) {
      l.sbn = s->bn;
      l.sdt = s->date;
      const auto line = d.saleLines.find(s->eunq);
      if (line != d.saleLines.end()) l.samt = Amount::product(s->qty, line->second.rate);
      if (const auto hi = d.saleHeaders.find(s->unq); hi != d.saleHeaders.end()) {
        const SaleHeader& h = hi->second;
        if (d.namedOnBill) {
          l.salname = h.name;
          l.address = joined(h.add, h.add1);
          l.city = h.city;
          l.mobile = h.phone;
        } else {
          const std::string account = line != d.saleLines.end() ? line->second.account : std::string();
          l.salname = nameIn(d.parties, account);
          l.address = joined(nameIn(d.adds1, account), nameIn(d.adds2, account));
          l.city = nameIn(d.cities, account);
          l.mobile = joined(nameIn(d.phones1, account), nameIn(d.phones2, account));
        }
        const auto f = d.financiers.find(h.financier);
        if (!h.financier.empty() && f != d.financiers.end()) {
          l.hpname = f->second;
          // Set only when the master knows the code. The filter by financier compares this field,
          // so a bill that carries just a bank text does not match a chosen financier.
          l.hypCode = h.financier;
        } else {
          l.hpname = h.bank;
        }
        l.hypamt = h.hypamt;
        l.downpay = h.downpay;
        l.onroad = h.onroad;
        l.rtoamt = h.rtoamt;
        l.insuramt = h.insuramt;
        l.sman = nameIn(d.agents, h.agent);
        if (h.cscr != 2) balanceParty = h.account;
      }
    }
    if (const ChassisRow* p = firstIn(d.purchases, v.code, kPurchaseBooksWithPo)) {
      const auto line = d.purchaseLines.find(p->eunq);
      // Only the date is needed, for the filter by purchase date below; the sheet has no purchase
      // column.
      if (line != d.purchaseLines.end()) l.pdt = line->second.date;
    }
    if (const ChassisRow* c = firstIn(d.challans, v.code, kSaleBooks)) {
      if (const auto h = d.challanHeaders.find(c->unq); h != d.challanHeaders.end()) {
        l.cbn = h->second.psno;
        l.cdt = h->second.date;
        // A missing PO number is shown as blank here, whereas the PDI register prints it as 0.
        l.pono = h->second.pono == 0 ? std::string() : rightAligned(h->second.pono, 10);
        l.podate = h->second.podate;
        l.sman = nameIn(d.agents, h->second.agent);
      }
    }
    if (!balanceParty.empty()) l.bal = balanceOf(balanceParty);
    if (o.dates != VehicleDates::All) {
      const std::string& date = o.dates == VehicleDates::Pdi       ? l.pdiDate
                                : o.dates == VehicleDates::Challan ? l.cdt
                                : o.dates == VehicleDates::Sale    ? l.sdt
                                                                   : l.pdt;
      // A vehicle that lacks the chosen document has a blank date and drops out.
      if (date.empty() || date < o.from || date > o.to) continue;
    }
    if (o.hypWise && l.hypCode != engine::trim(o.financier)) continue;
    out.push_back(std::move(l));
  }
  return out;
}

bool printHypRegister(Session& session, report::xmlobj& x, const HypOptions& o) {
  const std::optional<std::vector<HypLine>> lines = hypLines(session, o);
  if (!lines) return noneFound(session);
  const bool hyp = o.layout == HypLayout::Hypothecation;
  std::vector<std::pair<const char*, double>> columns;
  std::string title;
  switch (o.layout) {
    case HypLayout::Hypothecation:
      columns = {{"HYP BY", 60}, {"HPN AMOUNT", 60}, {"DOWN PAYMENT", 60}, {"ON ROAD", 60}};
      title = "HPN WISE PDI Register ";
      break;
    case HypLayout::Rto:
      columns = {{"RTO AMOUNT", 60}};
      title = "RTO WISE PDI Register ";
      break;
    case HypLayout::Insurance:
      columns = {{"INSURANCE AMT", 60}};
      title = "INSURANCE WISE PDI Register ";
      break;
  }
  // These 19 columns follow the one or four leading ones in every layout. The cells of each line
  // and the width of the total row below depend on that number and order.
  for (const char* h : {"P.O. NO", "P.O. DATE", "CH.NO", "CH.DT", "BILL NO", "BILL DT", "BILL AMT", "SALE.PARTY",
                        "ADDRESS", "CITY", "MOBILE", "MAKE", "MODEL", "PDI NO", "PDI DATE", "CHESSIS.NO",
                        "ENGINE. NO", "CURRENT BAL", "SALES MAN"})
    columns.emplace_back(h, 60);
  if (o.dates != VehicleDates::All) title += periodOf(o.from, o.to);
  if (o.hypWise) {
    const Names financiers = namesOf(session, "hyp");
    title += " OF :" + nameIn(financiers, std::string(engine::trim(o.financier)));
  }
  startSheet(x, columns, title);
  Amount first, hypTotal, downTotal, onroadTotal, billTotal;
  for (const HypLine& l : *lines) {
    std::vector<Value> v;
    if (hyp) {
      v = {Value(l.hpname), money(l.hypamt), money(l.downpay), money(l.onroad)};
      hypTotal += l.hypamt, downTotal += l.downpay, onroadTotal += l.onroad;
    } else {
      // The RTO and insurance layouts differ in this one amount, so they share a single running
      // total.
      const Amount& a = o.layout == HypLayout::Rto ? l.rtoamt : l.insuramt;
      v = {money(a)};
      first += a;
    }
    billTotal += l.samt;
    for (Value c : {Value(l.pono), Value(c8toc(l.podate)), Value(l.cbn), Value(c8toc(l.cdt)), Value(l.sbn),
                    Value(c8toc(l.sdt)), money(l.samt), Value(l.salname), Value(l.address), Value(l.city),
                    Value(l.mobile), Value(l.make), Value(l.model), Value(l.pdiNo), Value(c8toc(l.pdiDate)),
                    Value(l.chassis), Value(l.engine), Value(currentBalanceText(l.bal)), Value(l.sman)})
      v.push_back(std::move(c));
    line(x, v);
  }
  x.newline();
  // BILL AMT is the seventh of the common columns, so it is column 11 after four leading columns
  // and column 8 after one. The total row has 23 or 20 cells accordingly.
  const long lead = hyp ? 4 : 1, bill = lead + 7;
  std::vector<Value> total(static_cast<std::size_t>(lead + 19), Value(""));
  std::map<long, std::string> styles;
  if (hyp) {
    total[0] = Value("Total");
    total[1] = money(hypTotal), total[2] = money(downTotal), total[3] = money(onroadTotal);
    styles = {{1, "Str_Colh3"}, {2, "No_Colh3"}, {3, "No_Colh3"}, {4, "No_Colh3"}};
  } else {
    total[0] = money(first);
    styles = {{1, "No_Colh3"}};
  }
  total[static_cast<std::size_t>(bill - 1)] = money(billTotal);
  styles[bill] = "No_Colh3";
  line(x, total, styles, true);
  return true;
}

// ---- the PO challan register and the PO-wise ledger

namespace {

// The challans with a PO dated from..to, of `agents` when given, in order
// of PO number then PO date.
std::vector<const ChallanHeader*> poChallans(const VehicleData& d, const std::string& from, const std::string& to,
                                             const std::unordered_set<std::string>* agents,
                                             const std::vector<std::string>& order) {
  std::vector<const ChallanHeader*> out;
  for (const std::string& unq : order) {
    // `order` restores the stored order that the hash map does not keep. Each key in it must have
    // a header, since `at` throws otherwise; both are read from `topenh`.
    const ChallanHeader& h = d.challanHeaders.at(unq);
    if (h.pono == 0 || h.podate < from || h.podate > to) continue;
    // A null set means no restriction, while an empty one would let no challan through.
    if (agents != nullptr && !agents->count(h.agent)) continue;
    out.push_back(&h);
  }
  std::stable_sort(out.begin(), out.end(), [](const ChallanHeader* a, const ChallanHeader* b) {
    return std::tie(a->pono, a->podate) < std::tie(b->pono, b->podate);
  });
  return out;
}

// The challan headers' keys in stored order.
std::vector<std::string> challanOrder(Session& session) {
  std::vector<std::string> out;
  int fu = -1;
  eachRow(
      session, "topenh", [&](const engine::Table& t) { fu = t.fieldIndex("unq"); },
      [&](const engine::Record& r) { out.push_back(rawAt(r, fu)); });
  // A key stored twice keeps its first place, as the header map also keeps the first row, so a
  // challan is not listed twice.
  std::unordered_set<std::string> seen;
  out.erase(std::remove_if(out.begin(), out.end(), [&](const std::string& u) { return !seen.insert(u).second; }),
            out.end());
  return out;
}

// The challan serial rows of each challan, in stored order.
struct ChallanSerial {
  // Both are keys: `eunq` of the challan line and `chassis` of the serial master.
  std::string eunq, chassis;
};
// Unlike `serialRows` this groups by challan and keeps rows with a blank chassis, so they still
// get a line in the PO register with the vehicle cells blank.
std::unordered_map<std::string, std::vector<ChallanSerial>> serialsByChallan(Session& session) {
  std::unordered_map<std::string, std::vector<ChallanSerial>> out;
  int fu, fe, fc;
  eachRow(
      session, "topnld",
      [&](const engine::Table& t) { fu = t.fieldIndex("unq"), fe = t.fieldIndex("eunq"), fc = t.fieldIndex("f_mbatch"); },
      [&](const engine::Record& r) { out[rawAt(r, fu)].push_back({rawAt(r, fe), rawAt(r, fc)}); });
  return out;
}

}  // namespace

bool printPoRegister(Session& session, report::xmlobj& x, const PoRegisterOptions& o) {
  const VehicleData d = readVehicleData(session);
  const std::unordered_set<std::string> one = {std::string(engine::trim(o.agent))};
  const std::vector<const ChallanHeader*> challans =
      poChallans(d, o.from, o.to, o.agentWise ? &one : nullptr, challanOrder(session));
  if (challans.empty()) return noneFound(session);
  std::string title = "PO Challan Register " + c8toc(o.from) + " To " + c8toc(o.to);
  if (o.agentWise) title += " For Sales Man/Agent " + nameIn(d.agents, *one.begin());
  startSheet(x,
             {{"PO.NO", 60}, {"DATE", 60}, {"Agent/Sales Man", 160}, {"DP RATE", 60}, {"CH.NO", 60}, {"CH.DT", 60},
              {"CH.PARTY", 160}, {"CH.RATE", 60}, {"SALE.BN", 60}, {"SALE.DT", 60}, {"SALE.PARTY", 160},
              {"PDI.NO", 60}, {"MODEL", 120}, {"CHESSIS.NO", 120}, {"ENGINE. NO", 80}, {"HPN", 160}},
             title);
  std::unordered_map<std::string, Vehicle> byCode;
  for (Vehicle& v : vehicles(session, false, {}, {})) byCode.try_emplace(v.code, std::move(v));
  const auto serials = serialsByChallan(session);
  Amount dpTotal, netTotal, poDp, poNet;
  for (std::size_t i = 0; i < challans.size(); ++i) {
    const ChallanHeader& ch = *challans[i];
    std::unordered_set<std::string> counted;  // challan lines already in the totals
    // A challan without serial rows writes no line and adds nothing to the totals.
    if (const auto rows = serials.find(ch.unq); rows != serials.end())
      for (const ChallanSerial& s : rows->second) {
        std::vector<Value> v(16, Value(""));
        v[0] = Value(rightAligned(ch.pono, 7));
        v[1] = Value(c8toc(ch.podate));
        v[2] = Value(nameIn(d.agents, ch.agent));
        v[4] = Value(ch.psno);
        v[5] = Value(c8toc(ch.date));
        v[6] = Value(nameIn(d.parties, ch.account));
        if (const auto l = d.challanLines.find(s.eunq); l != d.challanLines.end()) {
          const LineRow& line = l->second;
          if (const auto p = d.products.find(line.product); p != d.products.end()) v[12] = Value(p->second.name);
          // The lines show rates per unit, while the total rows show quantity times rate in the
          // same two columns.
          v[3] = Value(line.sprice.toNumber());
          v[7] = Value(line.netrate.toNumber());
          // The quantity is that of the whole challan line, so its value may be added only at its
          // first serial row. A line of 3 vehicles at 50000 prints three rows but raises the total
          // once, by 150000.
          if (counted.insert(s.eunq).second) {
            const Amount dp = Amount::product(line.qty, line.sprice), net = Amount::product(line.qty, line.netrate);
            dpTotal += dp, poDp += dp, netTotal += net, poNet += net;
          }
        }
        if (const auto b = byCode.find(s.chassis); b != byCode.end()) {
          v[11] = Value(rightAligned(b->second.pdiNumber, 7));
          v[13] = Value(b->second.chassis);
          v[14] = Value(b->second.engine);
        }
        if (const ChassisRow* sale = firstIn(d.sales, s.chassis, kSaleBooks)) {
          v[8] = Value(sale->bn);
          v[9] = Value(c8toc(sale->date));
          const auto h = d.saleHeaders.find(sale->unq);
          v[10] = Value(d.namedOnBill ? (h != d.saleHeaders.end() ? h->second.name : std::string())
                                      : nameIn(d.parties, sale->account));
          if (h != d.saleHeaders.end()) v[15] = Value(financierOf(d, h->second));
        }
        line(x, v);
      }
    // Relies on the order by PO number: a PO ends where the next challan has another number.
    // Challans with one number but different PO dates share a subtotal.
    const bool lastOfPo = i + 1 == challans.size() || challans[i + 1]->pono != ch.pono;
    if (o.poTotals && lastOfPo) {
      std::vector<Value> v(16, Value(""));
      v[3] = money(poDp);
      v[7] = money(poNet);
      line(x, v, {{4, "No_Colh1"}, {8, "No_Colh1"}});
      x.newline();
    }
    if (lastOfPo) poDp = poNet = Amount();
  }
  std::vector<Value> total(16, Value(""));
  total[3] = money(dpTotal);
  total[7] = money(netTotal);
  line(x, total, {{4, "No_Colh3"}, {8, "No_Colh3"}}, true);
  return true;
}

// The debits are the challans of the ticked agents, the credits the positive ledger amounts of
// those agents' accounts; no credit is tied to a particular PO. Without challans there is no
// result, even if there are credits.
std::optional<PoLedger> poLedger(Session& session, const PoLedgerOptions& o) {
  const VehicleData d = readVehicleData(session);
  std::unordered_set<std::string> agents, accounts;
  for (const std::string& code : o.ticked) {
    const std::string c(engine::trim(code));
    agents.insert(c);
    const std::string& account = nameIn(d.agentAccount, c);
    // An agent without an account still brings in challans but adds no credits.
    if (!account.empty()) accounts.insert(account);
  }
  const std::vector<const ChallanHeader*> challans = poChallans(d, o.from, o.to, &agents, challanOrder(session));
  if (challans.empty()) return std::nullopt;
  // The lines' DP and net values by challan.
  std::unordered_map<std::string, std::pair<Amount, Amount>> values;
  {
    // The lines held in `d` do not tell their challan, so the table is walked again to sum them by
    // document. The first amount is quantity times `sprice`, the second quantity times `netrate`.
    int fu, fq, fs, fn;
    eachRow(
        session, "topenl",
        [&](const engine::Table& t) {
          fu = t.fieldIndex("unq"), fq = t.fieldIndex("qty"), fs = t.fieldIndex("sprice"), fn = t.fieldIndex("netrate");
        },
        [&](const engine::Record& r) {
          auto& v = values[rawAt(r, fu)];
          const Decimal q = decimalAt(r, fq);
          v.first += Amount::product(q, decimalAt(r, fs));
          v.second += Amount::product(q, decimalAt(r, fn));
        });
  }
  PoLedger out;
  for (const ChallanHeader* h : challans) {
    PoDebit dr{h->pono, numericValue(h->psno), h->podate, h->date, {}, {}};
    // A challan without lines stays in the list with both amounts at their initial value.
    if (const auto v = values.find(h->unq); v != values.end()) dr.dp = v->second.first, dr.mrp = v->second.second;
    out.debits.push_back(dr);
  }
  struct Keyed {
    // Needed for the sort only and dropped when the credits are handed over. With several accounts
    // the dates start again at each one.
    std::string account;
    PoCredit credit;
  };
  std::vector<Keyed> credits;
  int fa, fd, fm, fs;
  eachRow(
      session, "lgr",
      [&](const engine::Table& t) {
        fa = t.fieldIndex("f_mas"), fd = t.fieldIndex("date"), fm = t.fieldIndex("amt"), fs = t.fieldIndex("desa");
      },
      [&](const engine::Record& r) {
        std::string account = rawAt(r, fa);
        if (!accounts.count(account)) return;
        const std::string date = rawAt(r, fd);
        const Amount amt = amountAt(r, fm);
        // A positive ledger amount is a credit, the same sign rule as in `currentBalanceText`;
        // debits and zero amounts are passed over.
        if (date < o.from || date > o.to || !amt.positive()) return;
        credits.push_back({std::move(account), {date, textAt(r, fs), amt}});
      });
  std::stable_sort(credits.begin(), credits.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.account, a.credit.date) < std::tie(b.account, b.credit.date);
  });
  for (Keyed& k : credits) out.credits.push_back(std::move(k.credit));
  return out;
}

bool printPoLedger(Session& session, report::xmlobj& x, const PoLedgerOptions& o) {
  if (o.ticked.empty()) {
    session.ui().message(kSelectAgent, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return false;
  }
  const std::optional<PoLedger> ledger = poLedger(session, o);
  if (!ledger) return noneFound(session);
  const Names agents = namesOf(session, "agt");
  startSheet(x,
             {{"PO.NO", 60}, {"DATE", 60}, {"CH.NO", 60}, {"CH.DATE", 60}, {"DP", 60}, {"MRP", 60},
              {"DESCRIPTION", 160}, {"CREDIT DATE", 60}, {"CREDIT AMT", 60}},
             "PO Wise Ledger : " + c8toc(o.from) + " To " + c8toc(o.to) + " For Sales Man/Agent " +
                 nameIn(agents, std::string(engine::trim(o.titleAgent))));
  Amount dp, mrp, cr;
  // The longer list sets the number of rows and the shorter one runs out in blanks: 3 debits and 5
  // credits make 5 rows, the last two with empty PO and challan cells.
  const std::size_t n = std::max(ledger->debits.size(), ledger->credits.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Value> v(9, Value(""));
    if (i < ledger->debits.size()) {
      const PoDebit& d = ledger->debits[i];
      v[0] = Value(rightAligned(d.pono, 7));
      v[1] = Value(c8toc(d.podate));
      v[2] = Value(rightAligned(d.psno, 7));
      v[3] = Value(c8toc(d.psdt));
      v[4] = money(d.dp);
      v[5] = money(d.mrp);
      dp += d.dp, mrp += d.mrp;
    }
    if (i < ledger->credits.size()) {
      const PoCredit& c = ledger->credits[i];
      v[6] = Value(c.desa);
      v[7] = Value(c8toc(c.date));
      v[8] = money(c.amt);
      cr += c.amt;
    }
    line(x, v);
  }
  x.newline();
  std::vector<Value> total(9, Value(""));
  total[4] = money(dp);
  total[5] = money(mrp);
  total[8] = money(cr);
  line(x, total, {{5, "No_Colh3"}, {6, "No_Colh3"}, {9, "No_Colh3"}}, true);
  return true;
}

}  // namespace orv::programs::registers
