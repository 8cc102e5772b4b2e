/*
 * Bills one party's pending challans or job cards as a single invoice, and supplies the lists and
 * the proposed number and date for choosing them. smchallan2inv first makes the checks that need
 * no lock, then opens one unit, locks the tables and reads the sources again into ChallanRead
 * records. From those it draws keys, writes header, lines and details, has cmdcalc total and post
 * them, and marks the sources as billed. A refusal met under the locks is only recorded: later
 * stages are skipped, the unit is rolled back, and the user is told once the locks are gone. New
 * rows keep the old row keys in `bnunq`, and firstBilledChallan follows that link backwards.
 */
#include "programs/inv/smchallan2inv.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_rows.h"
#include "programs/inv/document_save.h"
#include "programs/inv/due_challan.h"
#include "programs/lines/line_save.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/registration_charges.h"

namespace orv::programs::inv {

namespace {

using engine::Table;
using engine::Value;
using engine::trimmed;
using Values = std::vector<std::pair<std::string, Value>>;

constexpr const char* kMenuId = "chtoinv";

// The header amounts the invoice takes as the sum over its challans.
constexpr const char* kSummed[] = {"less", "discount", "addamt", "labour", "cramt1",
                                   "dramt1", "insuramt", "rtoamt", "hypamt"};
// The header texts the invoice takes from the last challan that has one.
constexpr const char* kLastFilled[] = {"remark", "remarkb", "dlno", "tin", "covernote", "f_mhyp", "f_magt",
                                       "duedate"};
// The last challan with a filled value wins here too, field by field, unless the user's typed
// particulars replace the whole set.
constexpr const char* kParticulars[] = {"name", "fname", "add", "add1", "city", "phone"};
// The vehicle-dealer charges, taken from the one challan that carries them.
constexpr const char* kCharges[] = {
    "onroad",   "downpay", "rto",      "rtodt",   "rtono",    "rdr_mas",    "insu",    "insudt",  "insuno",
    "ins_mas",  "fees",    "feesdt",   "feesno",  "fee_mas",  "wallet",     "walletdt", "walletno", "wallet_mas",
    "hpn",      "hpndt",   "hpnno",    "hpn_mas", "othamt",   "othno",      "othdt",   "oth_cd",  "oth_mas"};
// The amounts among kCharges whose being non-zero shows that a challan carries charges. An amount
// added to kCharges but not here would be lost on a challan where it is the only one.
constexpr const char* kChargeAmounts[] = {"onroad", "downpay", "rto", "insu", "fees", "wallet", "hpn", "othamt"};
// Line fields a copy never takes: the source's billing marks and ticks,
// and the keys and header copies the invoice gives it.
const std::set<std::string> kNotCopied = {"bill", "sqty", "tik", "unq", "eunq", "bn", "date", "bnunq", "cheunq"};
// The only fields a copied line detail carries.
constexpr const char* kDetailFields[] = {"f_mcmpny", "psno", "f_mas", "f_mbook", "f_mbatch", "f_mprd",
                                         "f_magt", "f_mgrp", "f_mbrnch"};

// Right-aligns the number in ten characters, so 123 is stored as seven blanks and "123"; a longer
// number is left whole.
std::string numberText(long n) {
  std::string s = std::to_string(n);
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

// An empty text is not a number here, so the std::stoll calls guarded by this test never get an
// empty or non-digit string.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A table without the field counts as zero, so rows lacking a free-goods column go through the
// same arithmetic.
Decimal quantityOf(const engine::Record& r, std::string_view field) {
  return r.table().hasField(field) ? Decimal::ofStored(r.text(field)) : Decimal();
}

// A source row still to be billed and how much of it: its charged and its
// free goods (`sqty` counts both).
ChallanDue dueGoodsOf(const engine::Record& r) {
  // The `bill` mark outranks the quantities: a marked row has nothing due whatever its `sqty`
  // says.
  if (r.logical("bill")) return ChallanDue{};
  return challanDue(quantityOf(r, "qty"), quantityOf(r, "qtyf"), quantityOf(r, "sqty"));
}
Decimal dueOf(const engine::Record& r) { return dueGoodsOf(r).total(); }

// A refusal held back for later. Inside the locked part it is stored rather than shown, because a
// message box waiting for the user would keep the tables locked.
struct Refusal {
  ConversionOutcome outcome;
  std::string text;
  std::string title = "ORV::Error";
  MsgIcon icon = MsgIcon::Stop;
};

// One source serial row to bill. `recno` finds the row again when it is marked, and `erunq`
// becomes the `bnunq` of the new detail.
struct DetailCopy {
  std::uint32_t recno = 0;
  std::string erunq, batch;
  Decimal due;
  Values fields;
};
// One source line to bill, with fields already reduced to what is still due. `eunq` is the
// source's key, kept as the link; the invoice line gets a key of its own.
struct LineCopy {
  std::uint32_t recno = 0;
  std::string eunq;
  Decimal due;   // charged and free goods
  Decimal free;  // of them, the free goods
  Values fields;
  std::vector<DetailCopy> details;
};
// One source document as read under the locks. The later stages work from this record and `recno`,
// so the locks must last until the marking is done.
struct ChallanRead {
  std::uint32_t recno = 0;
  std::string unq, psno;
  bool keepsCharges = false;  // `oldrto` 1: its pending-charge rows stay
  std::vector<LineCopy> lines;
};

// Answers from the cache after the first lookup of a code, as many lines may share a product. An
// unknown product, or no product table, counts as not kept by lot.
bool productLotwise(Table* prd, std::map<std::string, bool>& cache, const std::string& code) {
  auto it = cache.find(code);
  if (it != cache.end()) return it->second;
  bool lotwise = false;
  if (prd != nullptr)
    for (std::uint32_t r : findRows(*prd, "code", code)) {
      prd->go(r);
      lotwise = prd->logical("lotwise");
    }
  cache.emplace(code, lotwise);
  return lotwise;
}

// Used as a callback while charges are being posted, so it puts `mas` back where it was. An
// unknown code gives a blank name.
std::string accountName(Session& session, const std::string& code) {
  Table* mas = optionalTable(session, "mas");
  if (mas == nullptr) return {};
  engine::TablePlace keep(*mas);
  for (std::uint32_t r : findRows(*mas, "code", code)) {
    mas->go(r);
    return mas->trimmed("name");
  }
  return {};
}

// The amount `amt` of a row carried for `due` of its `qty`.
Value partOf(const engine::Record& r, std::string_view field, const Decimal& due, const Decimal& qty) {
  const Amount whole = Amount::ofStored(r.text(field));
  // A full share is returned untouched, and a zero quantity also takes the whole amount, which
  // avoids dividing by zero. Otherwise 3 due out of 4 on an amount of 100 carries 75.
  if (due == qty || qty.isZero()) return Value(whole.text());
  return Value(whole.times(due, qty).text());
}

}  // namespace

// Gives the next free number of a key field, counting deleted rows too, or nothing when the width
// is used up. It reserves nothing: the caller must hold the table's lock until its rows are
// appended.
std::optional<long long> nextKeyNumber(Table& table, std::string_view field, int width) {
  long long limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  bool tagged = false;
  for (const auto& n : table.tagNames()) tagged = tagged || engine::equalsIgnoreCase(n, field);
  // Without a tag on the field there is no sorted walk to use, and drawKey finds the number
  // instead.
  if (!tagged) {
    const auto key = lines::drawKey(table, field, width);
    if (!key) return std::nullopt;
    return std::stoll(*key);
  }
  // Keys are zero-filled, so the highest full-width live key is the tag's
  // last all-digit key of that width; a shorter digit key that is higher
  // sorts after it, so the walk back from the end meets it first.
  engine::TablePlace keep(table);
  const bool shown = table.showDeleted();
  table.setShowDeleted(false);
  table.setOrder(std::string(field));
  long long highest = 0;
  std::uint32_t at = 0;
  for (table.goBottom(); !table.bof() && table.recno() >= 1 && !table.eof(); table.skip(-1)) {
    const std::string key = table.trimmed(field);
    // Keys with letters or of excess width are passed over. With "000120" and "7" in the tag, the
    // walk back meets "7" first, then "000120", which raises the highest to 120 and ends the loop.
    if (!allDigits(key) || static_cast<int>(key.size()) > width) continue;
    if (std::stoll(key) > highest) {
      highest = std::stoll(key);
      at = table.recno();
    }
    if (static_cast<int>(key.size()) == width) break;
  }
  // Every key is drawn above all rows, deleted ones included, so a row
  // marked deleted with a higher key was appended after that one: only the
  // rows after it are read.
  table.setOrder("");
  table.setShowDeleted(true);
  // `at` is the row of the highest live key. If there was none it is still 0, and the whole table
  // is read from row 1.
  for (std::uint32_t n = at + 1; n <= table.recordCount(); ++n) {
    table.go(n);
    const std::string key = table.trimmed(field);
    if (allDigits(key) && static_cast<int>(key.size()) <= width) highest = std::max(highest, std::stoll(key));
  }
  table.setShowDeleted(shown);
  // For width 6 the limit is 1000000, so 999999 is the last number given out; after it the result
  // is empty.
  if (highest + 1 >= limit) return std::nullopt;
  return highest + 1;
}

// Proposes the number after the book's latest invoice, together with that invoice's date. A book
// without invoices gets today's date and the default number of InvoiceProposal.
InvoiceProposal proposeInvoice(Session& session, std::string_view book) {
  InvoiceProposal p;
  p.date = Date::today().stored();
  Table& h = requiredTable(session, "twslh");
  engine::TablePlace keep(h);
  h.setOrder("");
  std::string lastDate;
  long lastNumber = 0;
  bool any = false;
  const std::string wanted = trimmed(book);
  for (h.goTop(); !h.eof(); h.skip()) {
    if (h.trimmed("f_mbook") != wanted) continue;
    const std::string date = h.trimmed("date");
    const long number = std::atol(h.trimmed("bn").c_str());
    // The latest date decides first and the number only breaks a tie. Invoices 12 of 20240401 and
    // 15 of 20240403 lead to 16 on 20240403.
    if (!any || date > lastDate || (date == lastDate && number >= lastNumber)) {
      lastDate = date;
      lastNumber = number;
      any = true;
    }
  }
  if (any) {
    p.number = lastNumber + 1;
    p.date = lastDate;
  }
  return p;
}

// A challan is pending while its `bunq` is blank, the field smchallan2inv fills on billing. The
// branch is the session's own and not a parameter, matching the test made again at conversion.
std::vector<PendingChallan> pendingChallans(Session& session, std::string_view book, std::string_view party) {
  std::vector<PendingChallan> out;
  Table& h = requiredTable(session, "topenh");
  engine::TablePlace keep(h);
  h.setOrder("");
  const std::string b = trimmed(book), p = trimmed(party), branch = trimmed(session.globals().branchcode);
  for (h.goTop(); !h.eof(); h.skip()) {
    if (h.trimmed("f_mbook") != b || h.trimmed("f_mas") != p || !h.trimmed("bunq").empty()) continue;
    if (h.trimmed("f_mbrnch") != branch) continue;
    out.push_back({h.trimmed("unq"), h.text("psno"), h.trimmed("date"), Amount::ofStored(h.text("netamt"))});
  }
  // Sorted by numeric value, so "9" comes before "10"; equal numbers stay in table order.
  std::stable_sort(out.begin(), out.end(), [](const PendingChallan& a, const PendingChallan& c) {
    return std::atol(a.psno.c_str()) < std::atol(c.psno.c_str());
  });
  return out;
}

// Uses the same pending test as pendingChallans, so a party listed here has at least one challan
// there. The set lists a party with several challans once.
std::vector<PendingParty> pendingParties(Session& session, std::string_view book) {
  std::set<std::string> codes;
  {
    Table& h = requiredTable(session, "topenh");
    engine::TablePlace keep(h);
    h.setOrder("");
    const std::string b = trimmed(book), branch = trimmed(session.globals().branchcode);
    for (h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("f_mbook") == b && h.trimmed("bunq").empty() && h.trimmed("f_mbrnch") == branch)
        codes.insert(h.trimmed("f_mas"));
  }
  std::vector<PendingParty> out;
  Table* mas = optionalTable(session, "mas");
  for (const std::string& code : codes) {
    // The code stands in for the name until a party record is found, so a party without one can
    // still be chosen.
    PendingParty party{code, code, "", ""};
    if (mas != nullptr) {
      engine::TablePlace keep(*mas);
      for (std::uint32_t r : findRows(*mas, "code", code)) {
        mas->go(r);
        party.name = mas->trimmed("name");
        party.add1 = mas->trimmed("add1");
        party.city = mas->trimmed("city");
      }
    }
    out.push_back(std::move(party));
  }
  // Parties sharing a name stay in code order, because the set delivers the codes sorted and the
  // sort is stable.
  std::stable_sort(out.begin(), out.end(),
                   [](const PendingParty& a, const PendingParty& b) { return a.name < b.name; });
  return out;
}

// Finds the first challan an invoice was made from: the invoice line's `bnunq` leads to a challan
// line, and that line's `unq` to its header. The result is blank when no link holds.
std::string firstBilledChallan(Session& session, const DocumentContext& invoice, std::string_view unqIn) {
  const std::string unq = trimmed(unqIn);
  Table& h = requiredTable(session, invoice.invflh);
  Table& l = requiredTable(session, invoice.invfll);
  Table* sh = optionalTable(session, "topenh");
  Table* sl = optionalTable(session, "topenl");
  if (sh == nullptr || sl == nullptr) return {};
  engine::TablePlace keepH(h), keepL(l), keepSh(*sh), keepSl(*sl);
  const auto heads = findRows(h, "unq", unq);
  if (heads.empty()) return {};
  h.go(heads.front());
  // `thru` "J" marks an invoice made from job cards, whose lines point into other tables than the
  // challan tables searched here.
  if (h.trimmed("thru") == "J") return {};
  for (std::uint32_t r : findRows(l, "unq", unq)) {
    l.go(r);
    const std::string from = l.trimmed("bnunq");
    if (from.empty()) continue;
    for (std::uint32_t s : findRows(*sl, "eunq", from)) {
      sl->go(s);
      const std::string challan = sl->trimmed("unq");
      for (std::uint32_t c : findRows(*sh, "unq", challan)) {
        sh->go(c);
        // The link must hold in both directions: a challan that does not name this invoice in
        // `bunq` is passed over and the search goes on.
        if (sh->trimmed("bunq") == unq) return challan;
      }
    }
  }
  return {};
}

// Returns the outcome and, only on success, the new invoice's key. Whatever can change between
// choosing and saving is tested again under the locks, so the caller's list may be stale without
// harm.
ConversionResult smchallan2inv(Session& session, const ConversionRequest& rq) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  ConversionResult out;
  // Shows the message and fills the result in one step. It is called only before the locks are
  // taken or after they are released.
  const auto refuse = [&](const Refusal& r) {
    session.ui().message(r.text, r.title, r.icon, MsgButtons::Ok);
    out.outcome = r.outcome;
    out.message = r.text;
    out.unq.clear();
    return out;
  };
  if (!data::getrights(session, g.usercd, kMenuId, "136")) {
    out.outcome = ConversionOutcome::NotAuthorized;
    return out;
  }
  if (rq.challans.empty()) return refuse({ConversionOutcome::NoChallan, kNoChallanSelected});
  const std::string typedNumber = trimmed(rq.number);
  // The digit and length tests come first because std::stoll would throw on other text or on a
  // number too large for it. "000" passes them and is refused as zero.
  if (!allDigits(typedNumber) || typedNumber.size() > 10 || std::stoll(typedNumber) == 0)
    return refuse({ConversionOutcome::BadNumber, kBadInvoiceNumber, "ORV:Error"});
  const long number = std::stol(typedNumber);
  const std::string date = trimmed(rq.date);
  // The date must come back unchanged from the round trip, so a value that parses to nothing or to
  // a different day is refused.
  if (Date::fromStored(date).empty() || Date::fromStored(date).stored() != date)
    return refuse({ConversionOutcome::BadDate, kBadInvoiceDate, "ORV:Error"});
  // A blank year bound sets no limit on its side. Dates compare as text, which is right because
  // yyyymmdd sorts by time.
  if ((!trimmed(g.dtbegfyr).empty() && date < trimmed(g.dtbegfyr)) ||
      (!trimmed(g.dtendfyr).empty() && date > trimmed(g.dtendfyr)))
    return refuse({ConversionOutcome::OutOfYear,
                   "Date is out of Financial year " + c8toc(g.dtbegfyr) + " To " + c8toc(g.dtendfyr),
                   "ORV:Error"});
  if (onOrBeforeLockDate(session, date))
    return refuse({ConversionOutcome::LockDate, "Invalid Date Invoked !!     ", "ORV::Info", MsgIcon::Exclamation});

  const bool jobCards = rq.source == DocumentKind::SJC;
  const std::string book = trimmed(rq.book);
  const std::string party = trimmed(rq.party);
  const std::string branch = trimmed(session.globals().branchcode);
  const DocumentContext src = routeDocument(session, jobCards ? DocumentKind::SJC : DocumentKind::SIP, book, kMenuId);
  const DocumentContext inv = routeDocument(session, DocumentKind::SLI, book, "salinv");

  Table& h = requiredTable(session, inv.invflh);
  Table& l = requiredTable(session, inv.invfll);
  Table& ld = requiredTable(session, inv.invflld);
  Table& h2 = requiredTable(session, inv.invflh2);
  Table* hh = optionalTable(session, inv.InvFlhH);
  Table& sh = requiredTable(session, src.invflh);
  Table& sl = requiredTable(session, src.invfll);
  Table* sld = optionalTable(session, src.invflld);
  Table* lgr = optionalTable(session, "lgr");
  Table* prd = optionalTable(session, "prd");
  Table* batches = optionalTable(session, "BATCH");

  std::optional<Refusal> refusal;
  std::string unq;
  std::string psnoList;
  {
    // Declared before the unit and the locks, so these are destroyed last: the tables return to
    // their places after the unit has ended.
    engine::TablePlace keepH(h), keepL(l), keepLd(ld), keepSh(sh), keepSl(sl);
    // One unit for the whole conversion; its locks, in the order the
    // document delete takes them, are held until it ends.
    engine::Unit unit(h);
    std::vector<TableLock> locks;
    try {
      // Optional tables that are absent are skipped, but the order of the others must stay, or two
      // users could each wait for a table the other holds.
      for (Table* t : {&h, &l, &ld, &h2, hh, &sh, &sl, sld, lgr, optionalTable(session, "olgr"),
                       optionalTable(session, "tcbl"), prd, batches})
        if (t != nullptr) locks.emplace_back(session, *t);
    } catch (const LockCancelled&) {
      // Nothing has been written at this point, so leaving the block releases the locks already
      // taken and there is nothing to undo.
      out.outcome = ConversionOutcome::Cancelled;
      return out;
    }

    // The challans as stored now, read under the locks.
    std::vector<ChallanRead> challans;
    std::map<std::string, Amount> sums;
    std::map<std::string, Value> last;
    std::string dueFrom;  // the date of the challan whose due date the invoice takes
    std::optional<std::uint32_t> chargesFrom;
    std::map<std::string, bool> lotwise;
    bool anyDue = false;
    for (const std::string& keyIn : rq.challans) {
      const std::string key = trimmed(keyIn);
      const auto rows = findRows(sh, "unq", key);
      if (rows.empty()) {
        refusal = Refusal{ConversionOutcome::NotFound, kChallanGone};
        break;
      }
      sh.go(rows.front());
      const engine::Record r = sh.record();
      // Another user may have billed the challan since it was listed; this reading under the lock
      // is the one that counts.
      if (!r.trimmed("bunq").empty()) {
        refusal = Refusal{ConversionOutcome::AlreadyBilled, kAlreadyGenerated};
        break;
      }
      if (r.trimmed("f_mas") != party || r.trimmed("f_mbook") != book || r.trimmed("f_mbrnch") != branch) {
        refusal = Refusal{ConversionOutcome::NotConvertible, kNotConvertible};
        break;
      }
      // The challan's own date is tested as well as the invoice's, because billing writes to the
      // challan.
      if (onOrBeforeLockDate(session, r.trimmed("date"))) {
        refusal = Refusal{ConversionOutcome::LockDate, kCantEdit, "ORV::Info", MsgIcon::Information};
        break;
      }
      // This stands before the sums so that a key given twice does not add its header amounts,
      // charges and lines a second time.
      if (std::any_of(challans.begin(), challans.end(), [&](const ChallanRead& c) { return c.unq == key; }))
        continue;  // a key given twice is taken once
      ChallanRead c;
      c.recno = rows.front();
      c.unq = key;
      c.psno = trimmed(r.text("psno"));
      c.keepsCharges = r.number("oldrto") == 1;
      for (const char* f : kSummed) sums[f] += Amount::ofStored(r.text(f));
      // A later challan overrides an earlier one only where it has a value; a blank never clears
      // what was found before.
      for (const char* f : kLastFilled)
        if (!r.trimmed(f).empty()) last[f] = r.value(f);
      // Set under the same condition as `last["duedate"]`, so the two always come from the same
      // challan and the credit days worked out below fit together.
      if (!r.trimmed("duedate").empty()) dueFrom = r.trimmed("date");
      for (const char* f : kParticulars)
        if (!r.trimmed(f).empty()) last[f] = r.value(f);
      bool charges = false;
      for (const char* f : kChargeAmounts) charges = charges || !Amount::ofStored(r.text(f)).isZero();
      if (charges) {
        // The header has a single place for each charge's date, number and account, so the charges
        // of two challans cannot be merged and the conversion is refused.
        if (chargesFrom) {
          refusal = Refusal{ConversionOutcome::SeveralCharges, kSeveralCharges};
          break;
        }
        chargesFrom = c.recno;
      }
      // The rows still due, in their stored order.
      for (std::uint32_t lr : findRows(sl, "unq", key)) {
        sl.go(lr);
        const engine::Record line = sl.record();
        LineCopy copy;
        copy.recno = lr;
        copy.eunq = line.trimmed("eunq");
        const Decimal qty = quantityOf(line, "qty");
        const bool perSerial = productLotwise(prd, lotwise, line.trimmed("f_mprd"));
        bool serialRows = false;
        if (sld != nullptr)
          for (std::uint32_t dr : findRows(*sld, "eunq", copy.eunq)) {
            sld->go(dr);
            const engine::Record d = sld->record();
            // A detail found by the line's key must also carry this challan's key, or it is left
            // alone.
            if (d.trimmed("unq") != key) continue;
            // Set before the due test, so a line whose serials are all billed still counts as kept
            // by serial and comes out with nothing due, instead of falling back on the line's own
            // figures.
            serialRows = true;
            const Decimal due = dueOf(d);
            if (due.isZero() || due.negative()) continue;
            DetailCopy dc;
            dc.recno = dr;
            dc.erunq = d.trimmed("erunq");
            dc.batch = d.trimmed("f_mbatch");
            dc.due = due;
            for (const char* f : kDetailFields) dc.fields.emplace_back(f, d.value(f));
            copy.details.push_back(std::move(dc));
          }
        if (perSerial && serialRows) {
          // A serial-kept line is as due as its serial rows are.
          for (const DetailCopy& dc : copy.details) copy.due = copy.due + dc.due;
        } else {
          const ChallanDue goods = dueGoodsOf(line);
          copy.due = goods.total();
          copy.free = goods.free;
        }
        // A line with nothing left is neither copied nor marked again later.
        if (copy.due.isZero() || copy.due.negative()) continue;
        const Decimal taken = qty + quantityOf(line, "qtyf");  // what the challan row took out
        // Fields are matched by lower-cased name, not by position, as the two tables may differ in
        // layout; a field the invoice table lacks is dropped.
        for (std::size_t i = 0; i < line.table().fields().size(); ++i) {
          std::string name = line.table().fields()[i].name;
          std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
          if (kNotCopied.count(name) != 0 || !l.hasField(name)) continue;
          copy.fields.emplace_back(name, line.value(static_cast<int>(i)));
        }
        if (!(copy.due == taken)) {
          // A row billed in part before: the copy carries what is left, its
          // charged goods at their share of the amounts, its free goods,
          // and the weight of both.
          const Decimal charged = copy.due - copy.free;
          // The shares are worked out from the source row, not from values already changed in this
          // loop. With `qty` 10, `amt` 500 and 6 charged goods left, the copy gets quantity 6 and
          // amount 300.
          for (auto& [name, value] : copy.fields) {
            if (name == "qty") value = Value(charged.toNumber());
            else if (name == "amt" || name == "tdiscamt" || name == "schamt" || name == "eamt")
              value = partOf(line, name, charged, qty);
            else if (name == "qtyf")
              value = Value(copy.free.toNumber());
            else if (name == "weight")
              value = Value(taken.isZero() ? 0.0
                                           : Decimal::quotient(quantityOf(line, "weight"), copy.due, taken, 3).toNumber());
          }
        }
        anyDue = true;
        c.lines.push_back(std::move(copy));
      }
      challans.push_back(std::move(c));
    }
    if (!refusal && !anyDue) refusal = Refusal{ConversionOutcome::NothingDue, kNothingDue};
    if (!refusal) {
      // Checked under the locks, so no other save can take the number between this test and the
      // append. The outcome is told apart by the exact text "Duplicate Bill No.", so rewording
      // that message would turn duplicates into BackDate.
      const std::string numberRefusal = newInvoiceNumberRefusal(session, inv, number, date);
      if (!numberRefusal.empty())
        refusal = Refusal{numberRefusal == "Duplicate Bill No." ? ConversionOutcome::Duplicate
                                                                : ConversionOutcome::BackDate,
                          numberRefusal, "ORV:Error"};
    }
    // Each key drawn once, under the locks, and counted up.
    std::optional<long long> headerKey, lineKey, detailKey;
    if (!refusal) {
      headerKey = nextKeyNumber(h, "unq", 6);
      lineKey = nextKeyNumber(l, "eunq", 9);
      detailKey = nextKeyNumber(ld, "erunq", 10);
      std::size_t lineCount = 0, detailCount = 0;
      for (const ChallanRead& c : challans)
        for (const LineCopy& lc : c.lines) {
          ++lineCount;
          detailCount += lc.details.size();
        }
      // Room for the whole batch is checked before the first write, since the keys below are
      // simply counted up without another test.
      if (!headerKey || !lineKey || !detailKey || *lineKey + static_cast<long long>(lineCount) > 999999999LL ||
          *detailKey + static_cast<long long>(detailCount) > 9999999999LL)
        refusal = Refusal{ConversionOutcome::KeysFull, "No more document keys: the sales tables are full"};
    }
    if (!refusal) {
      // The number passes through a double, which holds integers of ten digits exactly, so no key
      // is changed on the way.
      unq = orv::strz(static_cast<double>(*headerKey), 6);
      const std::string bn = numberText(number);
      for (const ChallanRead& c : challans) psnoList += (psnoList.empty() ? "" : ",") + c.psno;
      // The header takes only as much of the comma-separated list as its `psno` column holds; the
      // log and the charge posting use the full list.
      const int psnoWidth = [&] {
        const int i = h.fieldIndex("psno");
        return i < 0 ? 10 : h.fields()[static_cast<std::size_t>(i)].width;
      }();
      // `cscr` is 1 here, where cash invoices carry 2. `thru` "J" is what later tells
      // firstBilledChallan that the sources were job cards.
      Values head = {{"unq", unq},         {"bn", bn},         {"date", date},   {"f_mbrnch", branch},
                     {"f_mbook", book},    {"f_mas", party},   {"cscr", 1},      {"bktype", inv.bkType},
                     {"psno", psnoList.substr(0, static_cast<std::size_t>(psnoWidth))},
                     {"thru", std::string(jobCards ? "J" : "")}, {"grdt", date}};
      for (const char* f : kSummed) head.emplace_back(f, sums[f].text());
      if (last.count("duedate") != 0) {
        // A due date is never before the invoice's own date: a challan's
        // due date already past keeps its credit days from the invoice's date.
        const std::string due = engine::trimmed(last["duedate"].asText());
        // A challan of 20240401 due on 20240411 has 10 credit days, so an invoice of 20240420
        // falls due on 20240430. If either date is unreadable, or the due date lies before the
        // challan's, the invoice's own date is used.
        if (due < date) {
          const Date from = Date::fromStored(dueFrom), to = Date::fromStored(due);
          const long days = from.empty() || to.empty() ? 0 : std::max(0L, to.daysSince(from));
          last["duedate"] = Value::date(Date::fromStored(date).addDays(days).stored());
        }
      }
      // This has to follow the adjustment above, because `duedate` is one of these fields.
      for (const char* f : kLastFilled)
        if (last.count(f) != 0) head.emplace_back(f, last[f]);
      // All six typed values are written, blanks included, so a field the user cleared does not
      // come back from a challan.
      if (g.NAMEPSTLGR && rq.typed) {
        const TypedParticulars& t = *rq.typed;
        for (const auto& [f, v] : std::vector<std::pair<const char*, std::string>>{
                 {"name", t.name}, {"fname", t.fname}, {"add", t.add}, {"add1", t.add1}, {"city", t.city},
                 {"phone", t.phone}})
          head.emplace_back(f, trimmed(v));
      } else {
        for (const char* f : kParticulars)
          if (last.count(f) != 0) head.emplace_back(f, last[f]);
      }
      if (chargesFrom) {
        // The charges are read again from the one challan noted earlier, and its empty fields are
        // copied too, so the set stays consistent.
        sh.go(*chargesFrom);
        const engine::Record r = sh.record();
        for (const char* f : kCharges) head.emplace_back(f, r.value(f));
      }
      h.appendRecord(head);

      // Lines and details under new keys, each detail following its own
      // line by the line's old key.
      long long nextLine = *lineKey, nextDetail = *detailKey;
      // The header locks of the two tables once for all their rows.
      std::optional<Table::BatchAppend> lineBatch, detailBatch;
      lineBatch.emplace(l);
      detailBatch.emplace(ld);
      for (ChallanRead& c : challans)
        for (LineCopy& lc : c.lines) {
          const std::string eunq = orv::strz(static_cast<double>(nextLine++), 9);
          Values row = {{"unq", unq}, {"eunq", eunq}, {"date", date}, {"bn", bn},
                        {"bnunq", lc.eunq}, {"cheunq", lc.eunq}};
          // The copied fields are added after the new keys, and kNotCopied keeps those key names
          // out of them, so no field is given two values.
          row.insert(row.end(), lc.fields.begin(), lc.fields.end());
          l.appendRecord(row);
          for (DetailCopy& dc : lc.details) {
            // The detail's quantity is what is still due, which may be less than the source row's
            // `qty`. Its `eunq` is the new line's key, so the pair stays joined on the invoice.
            Values d = {{"unq", unq}, {"eunq", eunq}, {"date", date}, {"bn", bn},
                        {"erunq", orv::strz(static_cast<double>(nextDetail++), 10)},
                        {"bnunq", dc.erunq}, {"qty", dc.due.toNumber()}};
            d.insert(d.end(), dc.fields.begin(), dc.fields.end());
            ld.appendRecord(d);
          }
        }

      // Both batches end here, before loadDocument and cmdcalc work on the same tables.
      detailBatch.reset();
      lineBatch.reset();

      // Totals, HSN rows and the one posting, as the entry screen makes them.
      CmdcalcOptions quiet;
      quiet.addMode = true;  // no message while the locks are held
      quiet.showRefusal = false;
      const DocumentFigures x =
          cmdcalc(session, inv, unq, loadDocument(session, inv, unq).footer, accountsPosting(), quiet);
      // A refused posting comes after the invoice rows were written; the rollback at the end
      // removes them.
      if (!x.postingRefusal.empty())
        refusal = Refusal{ConversionOutcome::PostingRefused, x.postingRefusal, "ORV:Error"};
    }
    if (!refusal) {
      const std::string bn = numberText(number);
      // The sources are marked only once the invoice's posting has been accepted. A filled `bunq`
      // takes the challan off the pending lists and is the link firstBilledChallan verifies.
      for (const ChallanRead& c : challans) {
        sh.go(c.recno);
        sh.replace({{"bunq", unq}, {"bn", bn}, {"bndate", date}});
        for (const LineCopy& lc : c.lines) {
          sl.go(lc.recno);
          // `sqty` is set to the full charged and free quantity rather than increased, so a line
          // billed in part before is now closed completely.
          sl.replace({{"bn", bn},
                      {"bill", true},
                      {"sqty", sl.number("qty") + (sl.hasField("qtyf") ? sl.number("qtyf") : 0.0)}});
          for (const DetailCopy& dc : lc.details) {
            // `sld` needs no null test here: details are collected only when that table exists.
            sld->go(dc.recno);
            sld->replace({{"bn", bn}, {"bill", true}, {"sqty", sld->number("qty")}});
            // The serial is now sold by the invoice, as the stock count reads it.
            if (batches != nullptr && !dc.batch.empty())
              for (std::uint32_t br : findRows(*batches, "code", dc.batch)) {
                batches->go(br);
                // The serial passes to the invoice only while it still names this challan as its
                // sale; one that points elsewhere keeps its owner.
                if (batches->trimmed("saleunq") == c.unq) batches->replace("saleunq", Value(unq));
              }
          }
        }
        // The challan's pending charge rows go once it is billed, except where `oldrto` was 1.
        if (lgr != nullptr && !c.keepsCharges) deleteRows(*lgr, "unq", posting::challanChargeKey(c.unq));
      }
      if (g.BUSSTYPE == 4 && lgr != nullptr) {
        const std::string key = posting::registrationChargeKey(unq);
        // Rows already under this key are removed first, so the charges cannot be posted twice for
        // one invoice.
        deleteRows(*lgr, "unq", key);
        const auto heads = findRows(h, "unq", unq);
        // The header is looked up again because chargesOfHeader reads the current row, and the
        // work since the append may have moved the table.
        h.go(heads.front());
        posting::RegistrationCharges charges;
        charges.party = party;
        charges.key = key;
        charges.reference = psnoList;
        charges.date = date;
        charges.branch = branch;
        charges.charges = posting::chargesOfHeader(h);
        for (const posting::PostingPlan& plan :
             posting::fartopost(charges, [&](const std::string& code) { return accountName(session, code); })) {
          // Plans are applied one at a time, so a refusal may follow plans already applied; the
          // rollback below undoes those as well.
          if (const std::string r = posting::refusalOf(plan); !r.empty()) {
            refusal = Refusal{ConversionOutcome::PostingRefused, r, "ORV:Error"};
            break;
          }
          posting::applyPlan(session, plan);
        }
      }
    }
    if (refusal) {
      // Undoes the invoice, its posting and the marks on the sources together, so no challan is
      // left marked for an invoice that does not exist.
      unit.rollback();
      unq.clear();
    } else {
      unit.commit();
    }
  }
  // Reached after the block has closed, so the message waits for the user with no table locked.
  if (refusal) return refuse(*refusal);
  // Written after the commit, so the log names only conversions that stand.
  writeTrnLog(session, book, unq, kMenuId, "Add",
              "(" + trimmed(g.uname) + ")Converted from " + (jobCards ? "Job Card" : "Challan") + " No.=" + psnoList +
                  ", Invoice No.=" + std::to_string(number));
  out.outcome = ConversionOutcome::Converted;
  out.unq = unq;
  return out;
}

}  // namespace orv::programs::inv
