/*
 * Collects the challans of a period whose `bunq` is blank, groups them by party and sets each
 * party's ledger amount beside them, in a workbook. pendingChallanRun drives it: pendingChallans
 * builds the whole list first, and printPendingChallans lays it out only when the list is not
 * empty. The challan table and the ledger are each scanned in parts on threads; every part writes
 * to storage of its own, and the calling thread joins the results. Between those two scans a party
 * is known by its position in the list, which the hash map `at` finds from the party code.
 */
#include "programs/stock/pending_challans.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::stock {

using engine::Record;
using engine::Table;
using engine::Value;

namespace {

Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::runtime_error(std::string("the table ") + alias + " is not open");
  return *t;
}

std::string trimmed(std::string_view text) { return std::string(engine::trim(text)); }

// Fills a code with blanks up to the width its index key needs; a longer code is left as it is,
// not cut.
std::string padded(std::string code, std::size_t width) {
  code.resize(std::max(code.size(), width), ' ');
  return code;
}

Value money(const Amount& a) { return Value(a.toNumber()); }

// A six-character code packed for hashing.
std::uint64_t codeKey(std::string_view code) {
  // The first six bytes, high byte first, with blanks for those a short code lacks: "12" and "12
  // " both give 0x313220202020. So a code finds its party whether or not its trailing blanks are
  // there; bytes after the sixth do not count.
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < 6; ++i) k = (k << 8) | static_cast<unsigned char>(i < code.size() ? code[i] : ' ');
  return k;
}

// The party and the number are kept as stored beside the challan, because the sort compares the
// stored bytes while the challan itself carries the trimmed number.
struct Found {
  std::string party;  // f_mas as stored
  PendingChallan challan;
  std::string psnoStored;
};

}  // namespace

const char* drCr(const Amount& amount) { return amount.negative() ? "Dr" : "Cr"; }

std::vector<PendingParty> pendingChallans(Session& session, const PendingChallanOptions& o) {
  Table& h = tableOf(session, "topenh");
  const int fMas = h.fieldIndex("f_mas"), fDate = h.fieldIndex("date"), fPsno = h.fieldIndex("psno"),
            fBunq = h.fieldIndex("bunq"), fBranch = h.fieldIndex("f_mbrnch"), fNet = h.fieldIndex("netamt"),
            fRto = h.fieldIndex("rtoamt"), fIns = h.fieldIndex("insuramt"), fDue = h.fieldIndex("duedate");
  const std::string branch = padded(o.branch, 6);
  // A row's branch; a blank one is the head office's, as the other stock
  // reports read it.
  const std::string headOffice = padded("000000", 6);
  // Without `branchWise` every row passes. Otherwise the row's six bytes must equal the padded
  // option, so a blank row field matches "000000" and a blank option matches no row.
  auto ofBranch = [&](const Record& r, int field) {
    if (!o.branchWise) return true;
    const std::string_view b = r.raw(field).substr(0, 6);
    return (engine::trim(b).empty() ? std::string_view(headOffice) : b) == branch;
  };
  // The pending challans in parts on threads of their own, joined in
  // record order.
  constexpr unsigned kParts = 8;
  std::vector<std::vector<Found>> pieces(kParts);
  engine::query::scanRecords(h, kParts, [&](unsigned part, const Record& r) {
    const std::string_view date = r.raw(fDate);
    // Dates are compared as yyyymmdd text, which orders as the calendar does: "20240131" is before
    // "20240201". Both ends of the period are kept.
    if (!engine::trim(r.raw(fBunq)).empty() || date < o.from || date > o.to || !ofBranch(r, fBranch)) return;
    Found f;
    f.party = std::string(r.raw(fMas));
    f.challan.date = std::string(date);
    f.psnoStored = std::string(r.raw(fPsno));
    f.challan.psno = trimmed(r.text(fPsno));
    f.challan.amt = Amount::ofStored(r.raw(fNet)) + Amount::ofStored(r.raw(fRto)) + Amount::ofStored(r.raw(fIns));
    const std::string_view due = r.raw(fDue);
    // A blank due date becomes an empty string, which the printing tests for before it formats the
    // date.
    f.challan.duedate = engine::trim(due).empty() ? std::string() : std::string(due);
    pieces[part].push_back(std::move(f));
  });
  // Pointers into `pieces`, which must not grow or move from here until the grouping loop has
  // emptied the challans.
  std::vector<Found*> found;
  for (auto& piece : pieces)
    for (Found& f : piece) found.push_back(&f);
  // By party, date and challan number as stored, rows of one key in record
  // order. Texts of the fields' widths: their bytes zero filled into
  // numbers order as the texts do, when the fields are narrow enough.
  const std::size_t partyWidth = static_cast<std::size_t>(h.fields()[static_cast<std::size_t>(fMas)].width),
                    dateWidth = static_cast<std::size_t>(h.fields()[static_cast<std::size_t>(fDate)].width),
                    psnoWidth = static_cast<std::size_t>(h.fields()[static_cast<std::size_t>(fPsno)].width);
  if (partyWidth <= 8 && dateWidth <= 8 && psnoWidth <= 16) {
    struct Keyed {
      std::uint64_t party, date, psno1, psno2;
      std::uint32_t at;
    };
    auto bytes = [](std::string_view b) {
      std::uint64_t v = 0;
      // High byte first, so that comparing numbers compares texts from the left. The zero fill
      // puts "AB" before "AB ", as a string comparison would; the blank fill of codeKey would make
      // them equal.
      for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (i < b.size() ? static_cast<unsigned char>(b[i]) : 0u);
      return v;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(found.size());
    for (std::uint32_t i = 0; i < found.size(); ++i) {
      const std::string_view psno(found[i]->psnoStored);
      // The number is split over two words: " 123456789" gives " 1234567" and "89". The min keeps
      // substr from throwing on a number shorter than eight bytes.
      keyed.push_back({bytes(found[i]->party), bytes(found[i]->challan.date), bytes(psno),
                       bytes(psno.substr(std::min<std::size_t>(8, psno.size()))), i});
    }
    // std::sort does not keep equal entries in place, so `at`, the position in record order, comes
    // last in the comparison and settles them.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
      return std::tie(a.party, a.date, a.psno1, a.psno2, a.at) < std::tie(b.party, b.date, b.psno1, b.psno2, b.at);
    });
    std::vector<Found*> ordered;
    ordered.reserve(found.size());
    for (const Keyed& k : keyed) ordered.push_back(found[k.at]);
    found = std::move(ordered);
  } else {
    std::stable_sort(found.begin(), found.end(), [](const Found* a, const Found* b) {
      return std::tie(a->party, a->challan.date, a->psnoStored) < std::tie(b->party, b->challan.date, b->psnoStored);
    });
  }

  std::vector<PendingParty> parties;
  std::unordered_map<std::uint64_t, std::size_t> at;
  for (Found* f : found) {
    // The position offered is the one the next push_back fills, so a fresh code and its new entry
    // agree. Positions are stored, not pointers, because `parties` moves as it grows.
    auto [it, fresh] = at.emplace(codeKey(f->party), parties.size());
    if (fresh) {
      PendingParty p;
      p.code = trimmed(f->party);
      parties.push_back(std::move(p));
    }
    PendingParty& p = parties[it->second];
    // The amount is read before the next statement moves the challan away.
    p.challanTotal += f->challan.amt;
    p.challans.push_back(std::move(f->challan));
  }
  if (parties.empty()) return parties;

  // The masters and the openings.
  Table& mas = tableOf(session, "mas");
  {
    engine::TablePlace keep(mas);
    mas.setOrder("code");
    for (PendingParty& p : parties) {
      // A party the master lacks stays in the report with blank texts and no opening; its blank
      // name sorts it to the front.
      if (!mas.seek(padded(p.code, 6), engine::CompareMode::Exact)) continue;
      const Record r = mas.record();
      p.name = r.trimmed("name");
      p.add1 = r.trimmed("add1");
      p.add2 = r.trimmed("add2");
      p.phone1 = r.trimmed("phone1");
      p.phone2 = r.trimmed("phone2");
      if (!o.branchWise) p.ledger = Amount::ofStored(r.raw(mas.fieldIndex("opbal")));
    }
  }
  if (o.branchWise) {
    // The opening of a single branch is looked up by party code and branch together, twelve
    // characters. Unlike the other tables this one may be closed, and the ledger then starts from
    // zero.
    if (Table* masot = session.workspace().byAlias("masot")) {
      engine::TablePlace keep(*masot);
      masot->setOrder("code");
      for (PendingParty& p : parties)
        if (masot->seek(padded(p.code, 6) + branch, engine::CompareMode::Exact))
          p.ledger = Amount::ofStored(masot->record().raw(masot->fieldIndex("opbal")));
    }
  }

  // The parties' ledger sums: one scan in parts on threads, each part its
  // own sums, joined after.
  Table& lgr = tableOf(session, "lgr");
  const int lMas = lgr.fieldIndex("f_mas"), lAmt = lgr.fieldIndex("amt"), lBranch = lgr.fieldIndex("f_mbrnch");
  // hardware_concurrency may return 0 when the count is unknown; at least one part is needed.
  const unsigned parts = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // One row of sums per part and one column per party, so no two threads add to the same amount.
  std::vector<std::vector<Amount>> sums(parts, std::vector<Amount>(parties.size()));
  engine::query::scanRecords(lgr, parts, [&](unsigned part, const Record& r) {
    // The threads only look up in `at`, which no longer changes. Rows of parties without a pending
    // challan are dropped here.
    const auto it = at.find(codeKey(r.raw(lMas)));
    if (it == at.end() || !ofBranch(r, lBranch)) return;
    sums[part][it->second] += Amount::ofStored(r.raw(lAmt));
  });
  for (const auto& part : sums)
    for (std::size_t i = 0; i < parties.size(); ++i) parties[i].ledger += part[i];

  // Only now may the order change: `at` and the columns of `sums` refer to the positions before
  // this sort.
  std::stable_sort(parties.begin(), parties.end(), [](const PendingParty& a, const PendingParty& b) {
    return std::tie(a.name, a.code) < std::tie(b.name, b.code);
  });
  return parties;
}

void printPendingChallans(report::xmlobj& x, const std::vector<PendingParty>& parties,
                          const PendingChallanOptions& o) {
  // Columns 7 and 9 have no heading because they take the Dr or Cr of the amount to their left;
  // column 5 is only a gap.
  const std::pair<const char*, double> columns[] = {{"DATE", 60},       {"CHALLAN NO", 65}, {"AMOUNT", 70},
                                                     {"DUE DATE", 60},   {"", 10},           {"LGR AMOUNT", 75},
                                                     {"", 15},           {"NET DUE", 75},    {"", 15}};
  x.nocolums = 9;
  x.colhdngrows = 1;
  x.pagelmt = 52;
  x.pagetitle_f = 1;
  x.pagetitle_t = 5;
  x.sh = 7;
  x.sv = 5;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (long c = 1; c <= 9; ++c) {
    s.colhdng1[c] = columns[c - 1].first;
    s.colidx(c, 1) = Value(static_cast<double>(c));
    s.colidx(c, 2) = Value(columns[c - 1].second);
  }
  s.hdng = "Party Wise Pending Challan";
  s.hdng1 = "From:" + c8toc(o.from) + " To:" + c8toc(o.to);
  x.pg_head();

  // Empties the row's cells and styles, since a row sets only some columns and the others would
  // otherwise keep the previous row's values.
  auto begin = [&] {
    s.xmlrow1.clear();
    s.xmlrows1.clear();
    s.colhdngs1.clear();
  };
  auto put = [&](long c, const Value& v, const char* style = "") {
    s.xmlrow1[c] = v;
    if (*style) s.xmlrows1[c] = style;
  };
  auto emit = [&] {
    s.nolnprint = 1;
    x.pg_line();
  };
  // An amount without its sign and its side, or nothing for zero.
  auto sided = [&](long c, const Amount& a, const char* style = "") {
    if (a.isZero()) return;
    put(c, money(a.magnitude()), style);
    put(c + 1, Value(drCr(a)), style);
  };
  Amount challans, ledgers;
  for (const PendingParty& p : parties) {
    x.setvalue(s.lastaddrow, 1, Value(p.name + " (" + p.phone1 + "  " + p.phone2 + ")"), "Str_Ar-B-10", Value(7L));
    x.newline();
    x.setvalue(s.lastaddrow, 1, Value(p.add1 + " " + p.add2), "Str_Cell3", Value(7L));
    x.newline();
    for (std::size_t i = 0; i < p.challans.size(); ++i) {
      const PendingChallan& c = p.challans[i];
      begin();
      put(1, Value(c8toc(c.date)));
      put(2, Value(c.psno));
      put(3, money(c.amt));
      put(4, Value(c.duedate.empty() ? std::string() : c8toc(c.duedate)));
      // The ledger amount goes on every challan's row, without a style on the first and with
      // "No_Colh1" on the rest.
      sided(6, p.ledger, i == 0 ? "" : "No_Colh1");
      emit();
    }
    begin();
    if (!p.challanTotal.isZero()) put(3, money(p.challanTotal), "No_Colh1");
    if (p.challans.size() == 1) sided(6, p.ledger, "No_Colh1");
    // With a ledger of 1000.00 and challans of 1500.00 the net is -500.00, shown as 500.00 Dr. It
    // does not go through `sided`, so a zero net still prints, as 0 Cr.
    const Amount net = p.netDue();
    put(8, money(net.magnitude()));
    put(9, Value(drCr(net)));
    emit();
    challans += p.challanTotal;
    ledgers += p.ledger;
  }
  begin();
  s.xmlrow1[1] = Value("Total");
  s.xmlrow1[3] = money(challans);
  s.xmlrow1[6] = money(ledgers);
  // The grand totals keep their sign and get no Dr or Cr, unlike the party rows above.
  s.xmlrow1[8] = money(ledgers - challans);
  s.nolnprint = 1;
  x.pg_ftline();
}

std::string pendingChallanRun(Session& session, report::xmlobj& x, const PendingChallanOptions& o) {
  const std::vector<PendingParty> parties = pendingChallans(session, o);
  if (parties.empty()) {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return {};
  }
  printPendingChallans(x, parties, o);
  return x.xmlshow();
}

}  // namespace orv::programs::stock
