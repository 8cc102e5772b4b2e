/*
 * Selects job-card headers or warranty lines by period and branch, joins them to the party and
 * product masters, and lays them out as report rows. jobCardReportRun drives it: a selecting
 * function returns a vector, an empty one ends in a message, and otherwise the matching print
 * function fills the report object before xmlshow is called. Each print function calls setColumns
 * first, brackets every row with beginRow and emitRow, and ends with closingRow. The print
 * functions detect groups by comparing neighbouring entries, so they depend on the order the
 * selecting functions leave.
 */
#include "programs/service/job_card_reports.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::service {

using engine::Record;
using engine::Table;
using engine::Value;

namespace {

// Turns an alias that is not open into an error naming it, so callers can use the reference
// without a null test.
Table& jobCardTable(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::runtime_error(std::string("the table ") + alias + " is not open");
  return *t;
}

// Returns an owned string, so map keys and kept rows do not depend on the record they were read
// from.
std::string trimmedText(std::string_view text) { return std::string(engine::trim(text)); }

// A row's branch test; a blank branch is the head office's, as the other
// branch-wise reports read it.
struct JobCardBranch {
  explicit JobCardBranch(const JobCardOptions& o) : wise(o.branchWise), code(trimmedText(o.branch)) {}
  // With 000000 chosen, rows holding 000000 or blanks pass; with 000002 chosen, a blank row does
  // not. A blank choice under branchWise matches no row, because a blank row is compared as
  // 000000.
  bool takes(std::string_view rowBranch) const {
    if (!wise) return true;
    const std::string_view b = engine::trim(rowBranch);
    return (b.empty() ? std::string_view("000000") : b) == code;
  }
  bool wise;
  std::string code;
};

// One field of every row of a master by its trimmed code.
std::unordered_map<std::string, std::vector<std::string>> masterFields(Session& session, const char* alias,
                                                                      const std::vector<std::string>& fields) {
  std::unordered_map<std::string, std::vector<std::string>> out;
  Table& t = jobCardTable(session, alias);
  const int fCode = t.fieldIndex("code");
  // A single part lets the callback fill one shared map; the scans in several parts give each part
  // its own vector.
  engine::query::scanRecords(t, 1, [&](unsigned, const Record& r) {
    std::vector<std::string> values;
    for (const std::string& f : fields) values.push_back(r.trimmed(f));
    // The first row read wins when a code occurs twice. The values stand in the order of the
    // requested fields, and callers pick them by that position.
    out.try_emplace(trimmedText(r.raw(fCode)), std::move(values));
  });
  return out;
}

// Must run before any row is written. Columns count from 1 in the report state but from 0 in the
// vector, hence the c - 1; captions and titles are filled in after pg_varclear and before pg_head
// prints them.
void setColumns(report::xmlobj& x, const std::vector<std::pair<const char*, double>>& columns, const std::string& title,
                const JobCardOptions& o) {
  x.nocolums = static_cast<long>(columns.size());
  x.colhdngrows = 1;
  x.autofit = false;
  x.sv = 5;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 5;
  x.pg_varclear();
  report::ReportState& s = x.state();
  for (long c = 1; c <= x.nocolums; ++c) {
    s.colhdng1[c] = columns[static_cast<std::size_t>(c - 1)].first;
    s.colidx(c, 1) = Value(static_cast<double>(c));
    s.colidx(c, 2) = Value(columns[static_cast<std::size_t>(c - 1)].second);
  }
  s.hdng = title;
  s.hdng1 = "From:" + c8toc(o.from) + " To:" + c8toc(o.to);
  x.pg_head();
}

// Clears both the cell values and their style names, so that a cell the next row leaves unset does
// not repeat the previous row's.
void beginRow(report::ReportState& s) {
  s.xmlrow1.clear();
  s.xmlrows1.clear();
}

void emitRow(report::xmlobj& x) {
  x.state().nolnprint = 1;
  x.pg_line();
}

void emptyRow(report::xmlobj& x) {
  beginRow(x.state());
  emitRow(x);
}

// The closing row: the footer style, every cell empty.
void closingRow(report::xmlobj& x) {
  beginRow(x.state());
  x.state().nolnprint = 1;
  x.pg_ftline();
}

// The number keeps its stored padding, which the sort and the printed cell rely on; the record
// number is there to break ties.
struct JobHeader {
  std::string party, date, psno;
  Amount netamt;
  bool pending;
  std::uint32_t recno;
};

// The headers of the period and branch (every one, or the pending only).
std::vector<JobHeader> jobHeaders(Session& session, const JobCardOptions& o, bool pendingOnly) {
  Table& h = jobCardTable(session, "tjobh");
  const int fMas = h.fieldIndex("f_mas"), fDate = h.fieldIndex("date"), fPsno = h.fieldIndex("psno"),
            fBunq = h.fieldIndex("bunq"), fBranch = h.fieldIndex("f_mbrnch"), fNet = h.fieldIndex("netamt");
  const JobCardBranch branch(o);
  constexpr unsigned kParts = 8;
  std::vector<std::vector<JobHeader>> pieces(kParts);
  // Each part appends only to its own vector, so the callbacks share no container. The pieces are
  // joined in part order afterwards.
  engine::query::scanRecords(h, kParts, [&](unsigned part, const Record& r) {
    const std::string_view date = r.raw(fDate);
    // A header without an invoice key has not been billed yet.
    const bool pending = engine::trim(r.raw(fBunq)).empty();
    // Both ends of the period are included, and comparing the dates as text is enough because
    // yyyymmdd sorts by day.
    if ((pendingOnly && !pending) || date < o.from || date > o.to || !branch.takes(r.raw(fBranch))) return;
    pieces[part].push_back({trimmedText(r.raw(fMas)), std::string(date), std::string(r.raw(fPsno)),
                            Amount::ofStored(r.raw(fNet)), pending, r.recno()});
  });
  std::vector<JobHeader> out;
  for (auto& piece : pieces)
    for (JobHeader& j : piece) out.push_back(std::move(j));
  return out;
}

}  // namespace

std::vector<PendingJobCard> pendingJobCards(Session& session, const JobCardOptions& o) {
  const std::vector<JobHeader> headers = jobHeaders(session, o, true);
  std::vector<PendingJobCard> out;
  // Returning here spares the scan of the account master when nothing was selected.
  if (headers.empty()) return out;
  const auto names = masterFields(session, "mas", {"name"});
  std::vector<std::pair<PendingJobCard, std::uint32_t>> found;
  for (const JobHeader& j : headers) {
    const auto it = names.find(j.party);
    if (it == names.end()) continue;
    found.push_back({PendingJobCard{it->second[0], j.date, j.psno, j.netamt}, j.recno});
  }
  // The record number comes last because std::sort does not keep equal elements in their order; it
  // fixes the sequence of cards alike in name, date and number. Accounts sharing a name are mixed
  // by date and print as one group.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.party, a.first.date, a.first.psno, a.second) <
           std::tie(b.first.party, b.first.date, b.first.psno, b.second);
  });
  for (auto& f : found) out.push_back(std::move(f.first));
  return out;
}

// Counts by name rather than by code, so two accounts of one name with 2 and 3 cards give a single
// row of 5. The map supplies the name order, and headers whose party has no account are left out.
std::vector<JobCardCount> jobCardTotals(Session& session, const JobCardOptions& o) {
  const std::vector<JobHeader> headers = jobHeaders(session, o, false);
  std::vector<JobCardCount> out;
  if (headers.empty()) return out;
  const auto names = masterFields(session, "mas", {"name"});
  std::map<std::string, long> counts;
  for (const JobHeader& j : headers)
    if (const auto it = names.find(j.party); it != names.end()) ++counts[it->second[0]];
  for (const auto& [name, n] : counts) out.push_back({name, n});
  return out;
}

// Works in passes: the lines are filtered first, then the headers are scanned for the numbers of
// just those lines' cards, and last the masters are joined in. The period and branch tested are
// those stored on the line, not on its header.
std::vector<WarrantyItem> warrantyItems(Session& session, const JobCardOptions& o) {
  Table& l = jobCardTable(session, "tjobl");
  const int fType = l.fieldIndex("ttype"), fDate = l.fieldIndex("date"), fBranch = l.fieldIndex("f_mbrnch"),
            fUnq = l.fieldIndex("unq"), fPrd = l.fieldIndex("f_mprd"), fMas = l.fieldIndex("f_mas"),
            fQty = l.fieldIndex("qty");
  const JobCardBranch branch(o);
  struct Found {
    std::string unq, product, party, date;
    Decimal qty;
    std::uint32_t recno;
  };
  constexpr unsigned kParts = 8;
  std::vector<std::vector<Found>> pieces(kParts);
  engine::query::scanRecords(l, kParts, [&](unsigned part, const Record& r) {
    const std::string_view date = r.raw(fDate);
    if (engine::trim(r.raw(fType)) != "W" || date < o.from || date > o.to || !branch.takes(r.raw(fBranch))) return;
    pieces[part].push_back({trimmedText(r.raw(fUnq)), trimmedText(r.raw(fPrd)), trimmedText(r.raw(fMas)),
                            std::string(date), Decimal::ofStored(r.raw(fQty)), r.recno()});
  });
  std::vector<WarrantyItem> out;
  // Several lines can belong to one card, so the set holds each key once and lets the header scan
  // skip cards without a selected line.
  std::unordered_set<std::string> keys;
  for (const auto& piece : pieces)
    for (const Found& f : piece) keys.insert(f.unq);
  if (keys.empty()) return out;
  // The job-card numbers of the lines' headers.
  std::unordered_map<std::string, std::string> numbers;
  {
    Table& h = jobCardTable(session, "tjobh");
    const int hUnq = h.fieldIndex("unq"), hPsno = h.fieldIndex("psno");
    engine::query::scanRecords(h, 1, [&](unsigned, const Record& r) {
      std::string unq = trimmedText(r.raw(hUnq));
      // The key is looked up before it is moved into the map; the first header read with that key
      // supplies the number.
      if (keys.count(unq)) numbers.try_emplace(std::move(unq), trimmedText(r.raw(hPsno)));
    });
  }
  const auto products = masterFields(session, "prd", {"name", "icode"});
  const auto parties = masterFields(session, "mas", {"name"});
  std::vector<std::pair<WarrantyItem, std::uint32_t>> found;
  for (auto& piece : pieces)
    for (Found& f : piece) {
      const auto p = products.find(f.product);
      const auto m = parties.find(f.party);
      if (p == products.end() || m == parties.end()) continue;
      // A missing header only leaves the job number blank, whereas a missing product or party has
      // already dropped the line.
      const auto n = numbers.find(f.unq);
      // The product values follow the order requested above: position 0 is the name and position 1
      // the icode.
      WarrantyItem w{f.product, p->second[1], p->second[0], n == numbers.end() ? std::string() : n->second,
                     f.date, m->second[0], f.qty};
      found.push_back({std::move(w), f.recno});
    }
  // The number as stored is right-aligned: padded to its width it orders as
  // the stored text does.
  auto stored = [](const std::string& psno) { return std::string(psno.size() < 10 ? 10 - psno.size() : 0, ' ') + psno; };
  // Job numbers were trimmed when read, and as bare text "100" would come before "99"; padded to
  // ten characters, 99 comes first.
  std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
    return std::make_tuple(a.first.productName, a.first.date, stored(a.first.jobNo), a.second) <
           std::make_tuple(b.first.productName, b.first.date, stored(b.first.jobNo), b.second);
  });
  for (auto& f : found) out.push_back(std::move(f.first));
  return out;
}

// Expects the cards sorted by party name. The name is printed only on the first row of its run,
// and an empty row follows the last.
void printPendingJobCards(report::xmlobj& x, const std::vector<PendingJobCard>& cards, const JobCardOptions& o) {
  setColumns(x, {{"PARTY", 250}, {"DATE", 60}, {"CHALLAN NO", 65}, {"AMOUNT", 80}}, "Party Wise Pending Job-Cards", o);
  report::ReportState& s = x.state();
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const PendingJobCard& c = cards[i];
    // The test for the first index must come first, as it keeps i - 1 from reaching before the
    // vector.
    const bool first = i == 0 || cards[i - 1].party != c.party;
    beginRow(s);
    s.xmlrow1[1] = Value(first ? c.party : std::string());
    s.xmlrow1[2] = Value(c8toc(c.date));
    s.xmlrow1[3] = Value(c.psno);
    s.xmlrow1[4] = Value(c.netamt.toNumber());
    emitRow(x);
    if (i + 1 == cards.size() || cards[i + 1].party != c.party) emptyRow(x);
  }
  closingRow(x);
}

// Needs no group breaks, since jobCardTotals has already merged each name into one entry.
void printJobCardTotals(report::xmlobj& x, const std::vector<JobCardCount>& counts, const JobCardOptions& o) {
  setColumns(x, {{"PARTY", 300}, {"JOB CARDS", 60}}, "Party Wise Job-Cards Total", o);
  report::ReportState& s = x.state();
  for (const JobCardCount& c : counts) {
    beginRow(s);
    s.xmlrow1[1] = Value(c.party);
    s.xmlrow1[2] = Value(c.cards);
    s.xmlrows1[2] = "No_Cell9";
    emitRow(x);
  }
  closingRow(x);
}

// Each run of neighbouring items with one product code is closed by a subtotal row and an empty
// row. Quantities 2 and 3 of one code followed by 1 of another give subtotals of 5 and 1.
void printWarrantyItems(report::xmlobj& x, const std::vector<WarrantyItem>& items, const JobCardOptions& o) {
  setColumns(x, {{"CODE", 70}, {"PRODUCT", 150}, {"JOB NO", 60}, {"DATE", 60}, {"QTY", 60}, {"PARTY", 150}},
             "Warrenty Items Report", o);
  report::ReportState& s = x.state();
  Decimal total;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const WarrantyItem& w = items[i];
    beginRow(s);
    s.xmlrow1[1] = Value(w.icode);
    s.xmlrow1[2] = Value(w.productName);
    s.xmlrow1[3] = Value(w.jobNo);
    s.xmlrow1[4] = Value(c8toc(w.date));
    s.xmlrow1[5] = Value(w.qty.toNumber());
    s.xmlrow1[6] = Value(w.party);
    emitRow(x);
    total = total + w.qty;
    // The bound check guards the look at the next item and also makes the last item close its
    // group.
    if (i + 1 < items.size() && items[i + 1].product == w.product) continue;
    beginRow(s);
    s.xmlrow1[5] = Value(total.toNumber());
    s.xmlrows1[5] = "No_Colh1";
    emitRow(x);
    emptyRow(x);
    // The next product's subtotal must start from zero.
    total = Decimal();
  }
  closingRow(x);
}

std::string jobCardReportRun(Session& session, report::xmlobj& x, JobCardReport which, const JobCardOptions& o) {
  // Shows the message and yields the blank file name that the caller returns, before the report
  // object has been touched.
  auto none = [&] {
    session.ui().message("No Transaction Found", "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return std::string();
  };
  switch (which) {
    case JobCardReport::Pending: {
      const auto cards = pendingJobCards(session, o);
      if (cards.empty()) return none();
      printPendingJobCards(x, cards, o);
      break;
    }
    case JobCardReport::Totals: {
      const auto counts = jobCardTotals(session, o);
      if (counts.empty()) return none();
      printJobCardTotals(x, counts, o);
      break;
    }
    case JobCardReport::Warranty: {
      const auto items = warrantyItems(session, o);
      if (items.empty()) return none();
      printWarrantyItems(x, items, o);
      break;
    }
  }
  return x.xmlshow();
}

}  // namespace orv::programs::service
