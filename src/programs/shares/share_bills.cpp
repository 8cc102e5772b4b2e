/*
 * Keeps share documents, each a header in stph, its lines in stpl and, for sales of marked shares,
 * rows in sstlgr that say which purchase lines a sale used up. saveShareHeader gives the document
 * its key; gatherSpread and take build a sale's spread, which saveShareLine stores with the line.
 * Saving or deleting a line moves the holding and calls cmdcalc, which totals the lines and posts
 * the bill, inside one unit, so a refusal undoes them together. Purchases that sales drew on
 * cannot be deleted or cut below what was taken. leaveShareDocument removes a document left
 * without lines.
 */
#include "programs/shares/share_bills.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/masters/accounts.h"
#include "programs/masters/codes.h"
#include "programs/masters/master_rows.h"
#include "programs/posting/posting_plan.h"
#include "programs/shares/share_holdings.h"
#include "programs/shares/share_posting.h"
#include "programs/shares/share_sign.h"
#include "programs/shares/share_transfers.h"

namespace orv::programs::shares {

namespace pm = programs::masters;
using engine::Value;

namespace {

using pm::trimmed;

engine::Table& open(Session& session, const char* alias) { return pm::openMaster(session, alias); }

Value V(const Amount& a) { return Value(a.text()); }
Value V(const Decimal& d) { return Value(d.text()); }
// Rounds instead of cutting, so a field read as 99.9999999 counts as 100, not 99.
std::int64_t wholeOf(double stored) { return static_cast<std::int64_t>(std::llround(stored)); }
// Drops the sign, so that a sale's quantity can be compared with the positive takes of its spread.
std::int64_t count(std::int64_t n) { return n < 0 ? -n : n; }

// Whether `text` (a value's stored text) fits a numeric field `width`
// wide with `decimals` decimals.
bool fits(const std::string& text, int width, int decimals) {
  // The point takes one place and a minus sign counts as a character: at width 13 with 2 decimals
  // ten characters remain before the point, so "1234567890.12" fits and "-1234567890.12" does not.
  const std::size_t point = text.find('.');
  const int places = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
  return whole <= (decimals > 0 ? width - decimals - 1 : width) && places <= decimals;
}

void stop(Session& session, const std::string& text, const char* title = "ORV :: Error") {
  session.ui().message(text, title, MsgIcon::Stop);
}

// Visits every visible row of `t` in record order, the table left where it was.
void eachIn(engine::Table& t, const std::function<void(const engine::Record&)>& visit) {
  // The loop steps from the table's current row, so visit must not move t. The order is put back
  // before keep goes out of scope.
  const std::string order = t.order();
  pm::KeepPosition keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) visit(t.record());
  t.setOrder(order);
}

// The record numbers of the visible rows of `t` whose `field` is `value`.
std::vector<std::uint32_t> rowsOf(engine::Table& t, const char* field, const std::string& value) {
  // Gathers the numbers first, so the caller can change or delete the rows without disturbing the
  // walk. Fields are compared trimmed, so value has to come trimmed.
  std::vector<std::uint32_t> out;
  const std::string order = t.order();
  pm::KeepPosition keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed(field) == value) out.push_back(t.recno());
  t.setOrder(order);
  return out;
}

std::uint32_t rowOf(engine::Table& t, const char* field, const std::string& value) {
  const std::vector<std::uint32_t> rows = rowsOf(t, field, value);
  return rows.empty() ? 0 : rows.front();
}

void deleteRows(engine::Table& t, const std::vector<std::uint32_t>& rows) {
  pm::KeepPosition keep(t);
  for (std::uint32_t r : rows) {
    t.go(r);
    t.deleteRecord();
  }
  t.flush();
}

ShareRates ratesOf(const engine::Record& r, const std::array<const char*, 6>& fields) {
  ShareRates out;
  for (std::size_t i = 0; i < fields.size(); ++i) out[i] = Decimal::ofStored(r.text(fields[i]));
  return out;
}
// Paired by position with kDocumentRateFields, minrate with minchrg for one: rateDifferences and
// ratesChosen work by index, so the two lists must keep the same order.
constexpr std::array<const char*, 6> kBrokerRateFields = {"dlvrate", "trdrate", "minrate",
                                                           "srvtax",  "ecess",   "hecess"};
constexpr std::array<const char*, 6> kDocumentRateFields = {"dlvrate",    "trdrate",   "minchrg",
                                                             "srvtaxrate", "ecessrate", "hecessrate"};

// What sale and outward lines took from purchase line `purchase`, other
// than line `except`.
std::int64_t takenFrom(engine::Table& spreads, const std::string& purchase, const std::string& except) {
  // Leaving out a line's own rows lets it be saved again: if lines A and B took 30 and 20, the
  // figure for A is 20.
  std::int64_t taken = 0;
  eachIn(spreads, [&](const engine::Record& r) {
    if (r.trimmed("purunq") == purchase && r.trimmed("unq") != except) taken += wholeOf(r.number("qty"));
  });
  return taken;
}

// What lines outside `own` (sale line keys) took from purchase line `purchase`.
std::int64_t takenByOthers(engine::Table& spreads, const std::string& purchase, const std::set<std::string>& own) {
  // The set covers a whole document, so sales on the document being deleted do not hold back its
  // own purchases.
  std::int64_t taken = 0;
  eachIn(spreads, [&](const engine::Record& r) {
    if (r.trimmed("purunq") == purchase && own.count(r.trimmed("unq")) == 0) taken += wholeOf(r.number("qty"));
  });
  return taken;
}

struct Header {
  std::uint32_t recno = 0;
  std::string unq, demat, type, bn, billdate, date, broker, branch;
  std::int64_t slno = 0;
};
Header headerOf(engine::Table& stph, std::string_view unq) {
  Header h;
  h.recno = rowOf(stph, "unq", trimmed(unq));
  if (h.recno == 0) throw engine::UsageError("no share document " + trimmed(unq));
  pm::KeepPosition keep(stph);
  stph.go(h.recno);
  const engine::Record r = stph.record();
  h.unq = r.trimmed("unq");
  h.demat = r.trimmed("f_smbook");
  h.type = r.trimmed("type");
  h.bn = r.trimmed("bn");
  h.billdate = r.trimmed("billdate");
  h.date = r.trimmed("date");
  h.broker = r.trimmed("f_mas");
  h.branch = r.trimmed("f_mbrnch");
  h.slno = wholeOf(r.number("slno"));
  return h;
}

// A transfer's serial as a reference: right-aligned in ten characters.
std::string serialReference(std::int64_t slno) {
  // 42 becomes eight blanks and "42"; ten digits or more stay as they are.
  std::string s = std::to_string(slno);
  return s.size() >= 10 ? s : std::string(10 - s.size(), ' ') + s;
}

int forcedTrantype(std::string_view docType, int typed) {
  if (docType == "I") return 1;
  if (docType == "O") return 2;
  return typed == 2 ? 2 : 1;
}

// Removes the ledger rows of a share document (the key demat + unq).
void removeLedger(Session& session, const Header& h) {
  // The ledger is cleared by applying the plan of a bill that has its key, book, bill date and
  // branch but nothing else filled in.
  ShareBill none;
  none.unq = h.unq;
  none.demat = h.demat;
  none.billdate = h.billdate;
  none.branch = h.branch;
  posting::applyPlan(session, planShareBill(none, {}));
}

}  // namespace

// ---- rates

ShareRates brokerRates(Session& session, std::string_view code) {
  ShareRates out;
  pm::withRow(
      open(session, "smtax"), [&](const engine::Record& r) { return r.trimmed("code") == trimmed(code); },
      [&](const engine::Record& r) { out = ratesOf(r, kBrokerRateFields); });
  return out;
}

ShareRates documentRates(Session& session, std::string_view unq) {
  ShareRates out;
  pm::withRow(
      open(session, "stph"), [&](const engine::Record& r) { return r.trimmed("unq") == trimmed(unq); },
      [&](const engine::Record& r) { out = ratesOf(r, kDocumentRateFields); });
  return out;
}

std::vector<RateDifference> rateDifferences(const ShareRates& stored, const ShareRates& broker) {
  std::vector<RateDifference> out;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (stored[i] != broker[i]) out.push_back({static_cast<int>(i), stored[i], broker[i]});
  return out;
}

ShareRates ratesChosen(const ShareRates& stored, const std::vector<RateDifference>& rows,
                       const std::vector<bool>& ticked) {
  // Starts from the stored rates, so a row that is unticked or has no tick entry keeps its rate.
  // With differences at rates 0 and 3 and ticks {false, true}, rate 3 takes the broker's value and
  // rate 0 stays.
  ShareRates out = stored;
  for (std::size_t i = 0; i < rows.size() && i < ticked.size(); ++i)
    if (ticked[i]) out[static_cast<std::size_t>(rows[i].rate)] = rows[i].broker;
  return out;
}

// ---- header

ShareHeaderProposal proposeShareHeader(Session& session, std::string_view demat, std::string_view type,
                                       std::string_view today) {
  // Looks at documents of the same book and type. With none yet the proposal is number 1, today
  // and no broker.
  ShareHeaderProposal p;
  std::int64_t highest = 0;
  std::string latest;
  eachIn(open(session, "stph"), [&](const engine::Record& r) {
    if (r.trimmed("f_smbook") != trimmed(demat) || r.trimmed("type") != trimmed(type)) return;
    highest = std::max(highest, wholeOf(r.number("slno")));
    // With >= the later record wins among documents of one date, so the broker comes from the last
    // of them.
    if (latest.empty() || r.trimmed("date") >= latest) {
      latest = r.trimmed("date");
      p.broker = r.trimmed("f_mas");
    }
  });
  p.slno = highest + 1;
  p.date = latest.empty() ? std::string(today) : latest;
  return p;
}

// A blank unq adds a document, another one changes it. Returns the key, or nothing when the amount
// is too wide or no code is free.
std::optional<std::string> saveShareHeader(Session& session, std::string_view unq, const ShareHeaderEntry& e,
                                           const ShareRates& rates) {
  if (!fits(e.billamt.text(), 13, 2)) {
    stop(session, "Inv. Amount can't be more than 10 digits and 2 decimals");
    return std::nullopt;
  }
  engine::Table& stph = open(session, "stph");
  // The opening mark is forced off for type T. Branch and key are not in this list, so changing a
  // header leaves them alone.
  pm::RowValues fields = {{"f_smbook", Value(e.demat)}, {"type", Value(e.type)},
                          {"slno", Value(static_cast<double>(e.slno))}, {"date", Value(e.date)},
                          {"bn", Value(e.bn)},         {"billdate", Value(e.billdate)},
                          {"billamt", V(e.billamt)},   {"f_mas", Value(e.broker)},
                          {"opening", Value(e.type != "T" && e.opening)}};
  for (std::size_t i = 0; i < rates.size(); ++i) fields.emplace_back(kDocumentRateFields[i], V(rates[i]));
  std::string key = trimmed(unq);
  {
    // Held from the choice of the next code to the flush, so two seats cannot be given the same
    // key.
    TableLock lock(session, stph);
    if (key.empty()) {
      const std::optional<std::string> next = pm::nextCode(session, stph, "unq", 6);
      if (!next) return std::nullopt;
      key = *next;
      pm::RowValues row = {{"unq", Value(key)}, {"f_mbrnch", Value(e.branch)}};
      row.insert(row.end(), fields.begin(), fields.end());
      stph.appendRecord(row);
    } else {
      const std::uint32_t recno = rowOf(stph, "unq", key);
      if (recno == 0) throw engine::UsageError("no share document " + key);
      pm::KeepPosition keep(stph);
      stph.go(recno);
      stph.replace(fields);
    }
    stph.flush();
  }
  return key;
}

// ---- totals

ShareTotals shareTotals(const std::vector<TotalsLine>& lines, const ShareFooter& f) {
  // Brokerage is rounded to three decimals after each line and kept apart: it does not enter the
  // net. An amount of 1000.00 with stt 1.00, add 5.00, less 2.00 and srvtax 3.00 gives 1007.00
  // before the round-off.
  ShareTotals t;
  for (const TotalsLine& l : lines) {
    t.shares += l.qty;
    t.amount += l.amt;
    t.brokerage = (t.brokerage + Decimal::whole(l.qty) * l.brokerage).rounded(3);
  }
  const Amount net = t.amount + f.stt + f.add - f.less + f.srvtax;
  t.roundOff = net.roundOff();
  t.net = net + t.roundOff;
  return t;
}

// Totals the stored lines, writes the totals to the header and posts the bill, all in one unit. It
// reads the lines from the table, not from the screen, so a changed line must be stored before the
// call.
TotalsRun cmdcalc(Session& session, std::string_view unq, const ShareFooter& f) {
  TotalsRun run;
  engine::Table& stph = open(session, "stph");
  engine::Table& stpl = open(session, "stpl");
  // A transfer has totals of its own and is never posted.
  if (const std::string type = headerOf(stph, unq).type; type == "I" || type == "O")
    return transferTotals(session, unq);
  engine::Unit unit(stph);
  const Header h = headerOf(stph, unq);
  std::vector<TotalsLine> lines;
  {
    const std::vector<std::uint32_t> rows = rowsOf(stpl, "unq", h.unq);
    pm::KeepPosition keep(stpl);
    for (std::uint32_t r : rows) {
      stpl.go(r);
      lines.push_back({wholeOf(stpl.number("qty")), Amount::ofStored(stpl.text("amt")),
                       Decimal::ofStored(stpl.text("brokerage"))});
      // saveShareHeader does not touch the lines, so this is where a changed broker, book, type or
      // date reaches them, along with the footer's charges.
      stpl.replace({{"stt", V(f.stt)}, {"add", V(f.add)}, {"less", V(f.less)}, {"f_mas", Value(h.broker)},
                    {"f_smbook", Value(h.demat)}, {"type", Value(h.type)}, {"date", Value(h.date)}});
    }
    stpl.flush();
  }
  run.totals = shareTotals(lines, f);
  {
    pm::KeepPosition keep(stph);
    stph.go(h.recno);
    stph.replace({{"stt", V(f.stt)}, {"less", V(f.less)}, {"add", V(f.add)}, {"amt", V(run.totals.amount)},
                  {"brokerage", V(run.totals.brokerage)}, {"srvtaxamt", V(f.srvtax)}, {"ecessamt", V(Amount())},
                  {"hecessamt", V(Amount())}, {"netamt", V(run.totals.net)}, {"roamt", V(run.totals.roundOff)}});
    stph.flush();
  }
  // Posting is given nothing but the key, so the header and lines have to be written first.
  run.refusal = postShareBill(session, h.unq);
  if (!run.refusal.empty()) {
    unit.rollback();
    return run;
  }
  unit.commit();
  return run;
}

// ---- spreads

bool spreadNeeded(Session& session, std::string_view share, int trantype) {
  // Trantype 2 is a sale. A share that is unknown or not marked needs no spread.
  if (trantype != 2) return false;
  bool marked = false;
  pm::withRow(
      open(session, "shrmas"), [&](const engine::Record& r) { return r.trimmed("code") == trimmed(share); },
      [&](const engine::Record& r) {
        const std::string v = r.trimmed("adjsales");
        marked = v == "T" || v == "Y" || v == "t" || v == "y";
      });
  return marked;
}

std::vector<SpreadRow> gatherSpread(Session& session, std::string_view share, std::string_view present) {
  // Lists the purchases of a share that a sale can draw on, with what is left of each. A blank
  // present means a new sale line, and then no take counts as its own.
  const std::string code = trimmed(share), self = trimmed(present);
  struct Doc {
    std::string demat, type, pbn, pbndt;
  };
  std::unordered_map<std::string, Doc> docs;
  eachIn(open(session, "stph"), [&](const engine::Record& r) {
    const std::string type = r.trimmed("type");
    if (type == "T")
      docs[r.trimmed("unq")] = {r.trimmed("f_smbook"), type, r.trimmed("bn"), r.trimmed("billdate")};
    else if (type == "I")
      docs[r.trimmed("unq")] = {r.trimmed("f_smbook"), type, serialReference(wholeOf(r.number("slno"))),
                                r.trimmed("date")};
  });
  std::vector<SpreadRow> rows;
  eachIn(open(session, "stpl"), [&](const engine::Record& r) {
    if (r.trimmed("f_smas") != code || wholeOf(r.number("trantype")) != 1) return;
    auto it = docs.find(r.trimmed("unq"));
    if (it == docs.end()) return;
    SpreadRow s;
    s.pUnq = r.trimmed("eunq");
    s.demat = it->second.demat;
    s.type = it->second.type;
    s.pbn = it->second.pbn;
    s.pbndt = it->second.pbndt;
    s.share = code;
    s.purQty = wholeOf(r.number("qty"));
    rows.push_back(std::move(s));
  });
  // Takes are split into those of the present line and those of the other lines, so that a line
  // being changed does not use up its own balance.
  std::unordered_map<std::string, std::int64_t> others, mine;
  eachIn(open(session, "sstlgr"), [&](const engine::Record& r) {
    const std::int64_t q = wholeOf(r.number("qty"));
    if (!self.empty() && r.trimmed("unq") == self) mine[r.trimmed("purunq")] += q;
    else others[r.trimmed("purunq")] += q;
  });
  for (SpreadRow& s : rows) {
    // bal leaves out the line's own take: 100 bought, 30 taken by others and 20 by this line give
    // salQty 30, bal 70 and qty 20. A purchase without takes gets zeros from the maps.
    s.salQty = others[s.pUnq];
    s.bal = s.purQty - s.salQty;
    s.qty = mine[s.pUnq];
  }
  std::stable_sort(rows.begin(), rows.end(), [](const SpreadRow& a, const SpreadRow& b) {
    return a.pbndt != b.pbndt ? a.pbndt < b.pbndt : a.pUnq < b.pUnq;
  });
  return rows;
}

std::int64_t spreadTotal(const std::vector<SpreadRow>& rows) {
  std::int64_t total = 0;
  for (const SpreadRow& r : rows) total += r.qty;
  return total;
}

// A row that already has a take keeps it, up to the balance. Otherwise the row gets what the sale
// still lacks: for 50 sold with 30 spread elsewhere and a balance of 15 it proposes 15, with a
// balance of 40 it proposes 20.
std::int64_t proposedTake(const std::vector<SpreadRow>& rows, std::size_t row, std::int64_t saleQty) {
  const SpreadRow& r = rows.at(row);
  if (r.qty != 0) return std::min(r.qty, r.bal);
  const std::int64_t left = std::max<std::int64_t>(0, count(saleQty) - spreadTotal(rows));
  return std::min(left, r.bal);
}

// Compares without sign and stores the take as positive; when it is over the balance, the row is
// left as it was.
std::optional<std::string> take(std::vector<SpreadRow>& rows, std::size_t row, std::int64_t qty) {
  SpreadRow& r = rows.at(row);
  if (count(r.bal) < count(qty)) return std::string(kOverBalance);
  r.qty = count(qty);
  return std::nullopt;
}

// ---- lines

Amount lineAmount(const ShareLineEntry& e, std::string_view docType) {
  // Uses the same sign and inputs as saveShareLine, so the amount shown is the amount that will be
  // stored. forcedTrantype gives 1 or 2, which is why the result of ofTrantype is used unchecked.
  const ShareSign sign = *ShareSign::ofTrantype(forcedTrantype(docType, e.trantype));
  return sign.amount(e.shares, e.rate, e.perShare);
}

// Checks the entry before it opens a unit, then checks again under the locks what other seats may
// have changed, and then writes holding, line, spreads and totals in that order. box names the
// field that a refusal concerns.
LineSave saveShareLine(Session& session, std::string_view unq, std::string_view eunq, const ShareLineEntry& e,
                       const std::vector<SpreadRow>& spread, const ShareFooter& footer) {
  LineSave out;
  auto refuse = [&](std::string text, std::string box, const char* title = "ORV :: Error") {
    out.refusal = std::move(text);
    out.box = std::move(box);
    stop(session, out.refusal, title);
    return out;
  };
  engine::Table& stph = open(session, "stph");
  engine::Table& stpl = open(session, "stpl");
  engine::Table& spreads = open(session, "sstlgr");
  const Header h = headerOf(stph, unq);
  const int trantype = forcedTrantype(h.type, e.trantype);
  const ShareSign sign = *ShareSign::ofTrantype(trantype);
  const std::int64_t qty = sign.quantity(e.shares);
  const Decimal rate = e.rate.negative() ? -e.rate : e.rate;
  const Decimal brokerage = sign.brokerage(e.perShare);
  const Amount amount = sign.amount(e.shares, e.rate, e.perShare);
  if (qty == 0) return refuse(kZeroQuantity, "qty");
  if (!fits(std::to_string(qty), 10, 0)) return refuse("Qty can't be more than 10 digits", "qty");
  if (!fits(rate.text(), 13, 2)) return refuse("Rate Per Share can't be more than 10 digits and 2 decimals", "rate");
  if (!fits(brokerage.text(), 9, 3))
    return refuse("Brokerage Per Share can't be more than 5 digits and 3 decimals", "broc");
  if (!fits(amount.text(), 13, 2)) return refuse("Amount can't be more than 10 digits and 2 decimals", "amt");
  const bool needs = spreadNeeded(session, e.share, trantype);
  if (needs && spreadTotal(spread) != count(qty)) return refuse(kSpreadIncomplete, "spread", "ORV::Error");

  const std::string sref = h.type == "T" ? h.bn : serialReference(h.slno);
  const std::string sdate = h.type == "T" ? h.billdate : h.date;
  std::string key = trimmed(eunq);
  const bool adding = key.empty();
  std::string refusal, box;
  {
    engine::Unit unit(stpl);
    TableLock lineLock(session, stpl);
    TableLock spreadLock(session, spreads);
    std::string oldShare;
    if (!adding) {
      const std::uint32_t recno = rowOf(stpl, "eunq", key);
      if (recno == 0) throw engine::UsageError("no share line " + key);
      pm::KeepPosition keep(stpl);
      stpl.go(recno);
      oldShare = stpl.trimmed("f_smas");
      // A purchase line that sales were spread over keeps what they took.
      if (wholeOf(stpl.number("trantype")) == 1) {
        // If sales took 60 of a purchase of 100, it may be cut to 80 but not to 50, and it may not
        // change its share or become a sale.
        const std::int64_t taken = takenFrom(spreads, key, key);
        if (taken > 0 && (oldShare != trimmed(e.share) || trantype != 1 || qty < taken)) {
          refusal = kAdjustedAgainstSales;
          box = "qty";
        }
      }
    }
    // Another seat may have spread the same purchases since the list was
    // made: each take is checked again against the balance now.
    if (refusal.empty() && needs) {
      for (const SpreadRow& s : spread) {
        if (s.qty == 0) continue;
        // Stays at -1 when the line is gone, has another share or is no longer a purchase, so such
        // a take is refused like one that is too large.
        std::int64_t purchased = -1;
        pm::withRow(
            stpl,
            [&](const engine::Record& r) {
              return r.trimmed("eunq") == s.pUnq && r.trimmed("f_smas") == trimmed(e.share) &&
                     wholeOf(r.number("trantype")) == 1;
            },
            [&](const engine::Record& r) { purchased = wholeOf(r.number("qty")); });
        // If 100 were bought and another line has taken 80 since the list was made, a take of 30
        // meets a balance of 20 and is refused; spreadAgain tells the caller that the list is out
        // of date.
        if (purchased < 0 || s.qty > purchased - takenFrom(spreads, s.pUnq, key)) {
          refusal = kSpreadIncomplete;
          box = "spread";
          out.spreadAgain = true;
          break;
        }
      }
    }
    if (refusal.empty()) {
      if (adding) {
        const std::optional<std::string> next = pm::nextCode(session, stpl, "eunq", 10);
        if (!next) {
          unit.rollback();
          out.refusal = "No more codes are free in stpl";
          return out;
        }
        key = *next;
      }
      // Runs before the line is rewritten: it is given the old share but not the old quantity,
      // which at this point still stands in the stored row. A new line passes a blank old share.
      moveHolding(session, {adding, key, adding ? "" : oldShare, trimmed(e.share), qty, false});
      const pm::RowValues fields = {{"f_smas", Value(trimmed(e.share))}, {"rate", V(rate)},
                                    {"qty", Value(static_cast<double>(qty))}, {"amt", V(amount)},
                                    {"brokrgon", Value(e.brokrgon == 2 ? 2 : 1)}, {"brokerage", V(brokerage)},
                                    {"trantype", Value(trantype)}};
      if (adding) {
        pm::RowValues row = {{"unq", Value(h.unq)}, {"eunq", Value(key)}};
        row.insert(row.end(), fields.begin(), fields.end());
        stpl.appendRecord(row);
      } else {
        pm::KeepPosition keep(stpl);
        stpl.go(rowOf(stpl, "eunq", key));
        stpl.replace(fields);
      }
      stpl.flush();
      // The line's old spread is dropped whole and written afresh, so changed takes do not pile
      // up, and a line that no longer needs a spread ends with none.
      deleteRows(spreads, rowsOf(spreads, "unq", key));
      if (needs)
        for (const SpreadRow& s : spread)
          if (s.qty != 0)
            spreads.appendRecord({{"purunq", Value(s.pUnq)}, {"unq", Value(key)}, {"f_smbook", Value(s.demat)},
                                  {"type", Value(h.type)}, {"pbn", Value(s.pbn)}, {"pbndt", Value(s.pbndt)},
                                  {"f_smas", Value(trimmed(e.share))}, {"qty", Value(static_cast<double>(s.qty))},
                                  {"sbn", Value(sref)}, {"sbndt", Value(sdate)}});
      spreads.flush();
      // Comes after the flushes, because it reads the lines back from stpl, this one included.
      const TotalsRun totals = cmdcalc(session, h.unq, footer);
      if (!totals.refusal.empty()) {
        refusal = totals.refusal;
      } else {
        out.totals = totals.totals;
        unit.commit();
      }
    }
    // Settled before the block ends, while both locks are held. cmdcalc may have rolled back
    // already, hence the question whether the unit is still running.
    if (unit.running()) unit.rollback();
  }
  if (!refusal.empty()) {
    out.refusal = refusal;
    out.box = box;
    // The box is shown after the locks are released, so other seats do not wait for it to be
    // answered.
    stop(session, refusal, box == "spread" ? "ORV::Error" : "ORV :: Error");
    return out;
  }
  out.eunq = key;
  return out;
}

// Returns blank when the line was deleted, and also when it was already gone; otherwise the
// reason.
std::string deleteShareLine(Session& session, std::string_view unq, std::string_view eunq, const ShareFooter& footer) {
  engine::Table& stph = open(session, "stph");
  engine::Table& stpl = open(session, "stpl");
  engine::Table& spreads = open(session, "sstlgr");
  const Header h = headerOf(stph, unq);
  const std::string key = trimmed(eunq);
  std::string refusal;
  {
    engine::Unit unit(stpl);
    TableLock lineLock(session, stpl);
    TableLock spreadLock(session, spreads);
    const std::uint32_t recno = rowOf(stpl, "eunq", key);
    if (recno == 0) return {};
    std::string share;
    {
      pm::KeepPosition keep(stpl);
      stpl.go(recno);
      share = stpl.trimmed("f_smas");
      if (wholeOf(stpl.number("trantype")) == 1 && takenFrom(spreads, key, key) > 0) refusal = kAdjustedAgainstSales;
    }
    if (refusal.empty()) {
      // Called while the line is still stored; the blank new share and zero quantity go with the
      // final true, which marks a removal.
      moveHolding(session, {false, key, share, "", 0, true});
      deleteRows(stpl, {recno});
      deleteRows(spreads, rowsOf(spreads, "unq", key));
      const TotalsRun totals = cmdcalc(session, h.unq, footer);
      if (totals.refusal.empty()) unit.commit();
      else refusal = totals.refusal;
    }
    if (unit.running()) unit.rollback();
  }
  if (!refusal.empty()) stop(session, refusal);
  return refusal;
}

// Returns true when the document had no lines and was removed, false when it stays and its remarks
// were saved.
bool leaveShareDocument(Session& session, std::string_view unq, std::string_view rema, std::string_view remb) {
  engine::Table& stph = open(session, "stph");
  engine::Table& stpl = open(session, "stpl");
  const Header h = headerOf(stph, unq);
  engine::Unit unit(stph);
  if (rowOf(stpl, "unq", h.unq) == 0) {
    TableLock lock(session, stph);
    deleteRows(stph, {h.recno});
    removeLedger(session, h);
    unit.commit();
    return true;
  }
  {
    RecordLock lock(session, stph, h.recno);
    pm::KeepPosition keep(stph);
    stph.go(h.recno);
    stph.replace({{"rema", Value(trimmed(rema))}, {"remb", Value(trimmed(remb))}});
    stph.flush();
  }
  unit.commit();
  return false;
}

// Checks all purchase lines before it changes anything, then undoes line by line and takes the
// header and ledger rows last.
std::string deleteShareDocument(Session& session, std::string_view unq) {
  engine::Table& stph = open(session, "stph");
  engine::Table& stpl = open(session, "stpl");
  engine::Table& spreads = open(session, "sstlgr");
  const Header h = headerOf(stph, unq);
  std::string refusal;
  {
    engine::Unit unit(stph);
    TableLock headLock(session, stph);
    TableLock lineLock(session, stpl);
    TableLock spreadLock(session, spreads);
    struct Line {
      std::uint32_t recno;
      std::string eunq, share;
      bool purchase;
    };
    std::vector<Line> lines;
    // A sale that draws on a purchase of the same document goes with it, so takes by these keys do
    // not block the deletion.
    std::set<std::string> own;
    {
      const std::string order = stpl.order();
      pm::KeepPosition keep(stpl);
      stpl.setOrder("");
      for (stpl.goTop(); !stpl.eof(); stpl.skip())
        if (stpl.trimmed("unq") == h.unq) {
          lines.push_back({stpl.recno(), stpl.trimmed("eunq"), stpl.trimmed("f_smas"),
                           wholeOf(stpl.number("trantype")) == 1});
          own.insert(stpl.trimmed("eunq"));
        }
      stpl.setOrder(order);
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.eunq < b.eunq; });
    for (const Line& l : lines)
      if (l.purchase && takenByOthers(spreads, l.eunq, own) > 0) refusal = kAdjustedAgainstSales;
    if (refusal.empty()) {
      for (const Line& l : lines) {
        moveHolding(session, {false, l.eunq, l.share, "", 0, true});
        deleteRows(stpl, {l.recno});
        deleteRows(spreads, rowsOf(spreads, "unq", l.eunq));
      }
      deleteRows(stph, {h.recno});
      removeLedger(session, h);
      unit.commit();
    } else {
      unit.rollback();
    }
  }
  if (!refusal.empty()) stop(session, refusal);
  return refusal;
}

// ---- the browser's reads

std::vector<ShareDocument> shareDocuments(Session& session, std::string_view demat, std::string_view type) {
  struct Account {
    std::string name, add1, city;
  };
  std::unordered_map<std::string, Account> accounts;
  eachIn(open(session, "mas"), [&](const engine::Record& r) {
    accounts.emplace(r.trimmed("code"), Account{r.trimmed("name"), r.trimmed("add1"), r.trimmed("city")});
  });
  std::unordered_map<std::string, std::string> brokers;
  // On type T the document's f_mas is a broker code in smtax, and that row's f_mas names the
  // account; on other types it is the account itself.
  if (trimmed(type) == "T")
    eachIn(open(session, "smtax"),
           [&](const engine::Record& r) { brokers.emplace(r.trimmed("code"), r.trimmed("f_mas")); });
  std::vector<ShareDocument> out;
  eachIn(open(session, "stph"), [&](const engine::Record& r) {
    if (r.trimmed("f_smbook") != trimmed(demat) || r.trimmed("type") != trimmed(type)) return;
    ShareDocument d;
    d.unq = r.trimmed("unq");
    d.type = r.trimmed("type");
    d.date = r.trimmed("date");
    d.bn = r.trimmed("bn");
    d.billdate = r.trimmed("billdate");
    d.account = r.trimmed("f_mas");
    d.rema = r.trimmed("rema");
    d.remb = r.trimmed("remb");
    d.slno = wholeOf(r.number("slno"));
    d.billamt = Amount::ofStored(r.text("billamt"));
    d.amt = Amount::ofStored(r.text("amt"));
    d.stt = Amount::ofStored(r.text("stt"));
    d.add = Amount::ofStored(r.text("add"));
    d.less = Amount::ofStored(r.text("less"));
    d.srvtaxamt = Amount::ofStored(r.text("srvtaxamt"));
    d.roamt = Amount::ofStored(r.text("roamt"));
    d.netamt = Amount::ofStored(r.text("netamt"));
    d.brokerage = Decimal::ofStored(r.text("brokerage"));
    std::string account = d.account;
    if (d.type == "T") {
      auto b = brokers.find(d.account);
      account = b == brokers.end() ? std::string() : b->second;
    }
    auto a = accounts.find(account);
    if (a != accounts.end()) {
      d.name = a->second.name;
      d.add1 = a->second.add1;
      d.city = a->second.city;
    } else {
      d.name = d.account;  // a missing broker or party is listed under its code
    }
    out.push_back(std::move(d));
  });
  // By date, then serial number; equal pairs keep record order.
  std::stable_sort(out.begin(), out.end(), [](const ShareDocument& a, const ShareDocument& b) {
    return a.date != b.date ? a.date < b.date : a.slno < b.slno;
  });
  return out;
}

std::vector<ShareLine> shareLines(Session& session, std::string_view unq) {
  struct Share {
    std::string name, listedin;
  };
  std::unordered_map<std::string, Share> shares;
  eachIn(open(session, "shrmas"),
         [&](const engine::Record& r) { shares.emplace(r.trimmed("code"), Share{r.trimmed("name"), r.trimmed("listedin")}); });
  std::vector<ShareLine> out;
  eachIn(open(session, "stpl"), [&](const engine::Record& r) {
    if (r.trimmed("unq") != trimmed(unq)) return;
    ShareLine l;
    l.eunq = r.trimmed("eunq");
    l.share = r.trimmed("f_smas");
    auto s = shares.find(l.share);
    if (s != shares.end()) {
      l.name = s->second.name;
      l.listedin = s->second.listedin;
    }
    l.qty = wholeOf(r.number("qty"));
    l.rate = Decimal::ofStored(r.text("rate"));
    l.brokerage = Decimal::ofStored(r.text("brokerage"));
    l.amt = Amount::ofStored(r.text("amt"));
    l.brokrgon = static_cast<int>(wholeOf(r.number("brokrgon")));
    l.trantype = static_cast<int>(wholeOf(r.number("trantype")));
    out.push_back(std::move(l));
  });
  std::sort(out.begin(), out.end(), [](const ShareLine& a, const ShareLine& b) { return a.eunq < b.eunq; });
  return out;
}

// Gives the first match in list order. A blank bn finds the first document that has no bill
// number.
std::optional<std::size_t> findByBillNo(const std::vector<ShareDocument>& docs, std::string_view bn) {
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (docs[i].bn == trimmed(bn)) return i;
  return std::nullopt;
}

std::optional<std::size_t> findByBillDate(const std::vector<ShareDocument>& docs, std::string_view billdate) {
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (docs[i].billdate == trimmed(billdate)) return i;
  return std::nullopt;
}

}  // namespace orv::programs::shares
