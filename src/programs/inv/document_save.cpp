/*
 * Saves the header and the amount lines of an inventory document, tidies up when the entry screen
 * is left, and proposes the number, date and party of the next one. cmdsave settles the
 * out-of-state mark, then the rights and the checks that need no lock; under the header table's
 * lock it reads the stored numbers, draws the key and writes the row in one unit. Refusals are
 * carried out of the locked block, so no message waits for the user while others are kept out.
 * cmdexit hands a header without lines to deleteDocument. The table walks here move record
 * pointers, so callers position a row again before reading it.
 */
#include "programs/inv/document_save.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/number.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "lib/number_format.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_rows.h"
#include "programs/masters/accounts.h"

namespace orv::programs::inv {

namespace {

using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;

using engine::trimmed;

// The sales-side number text: the number right-aligned in ten characters,
// so that comparing texts compares numbers.
std::string numberText(long n) {
  std::string s = std::to_string(n);
  // Nine becomes nine blanks and "9", ten becomes eight blanks and "10"; a blank sorts below a
  // digit, so 9 comes before 10. A text of ten or more characters stays whole.
  if (s.size() < 10) s.insert(0, 10 - s.size(), ' ');
  return s;
}

// Leading digits count and the rest is dropped: "12A" gives 12, and a blank or a text that starts
// with a letter gives 0.
long numberOf(std::string_view text) { return std::atol(trimmed(text).c_str()); }

bool installationIn(const data::CompanyGlobals& g, std::initializer_list<const char*> codes) {
  const std::string code = trimmed(g.instsrno1);
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

void show(Session& session, const std::string& text, const char* title = "ORV:Error", MsgIcon icon = MsgIcon::Stop) {
  session.ui().message(text, title, icon, MsgButtons::Ok);
}

// A refusal of the checks: the message is shown by the caller once no lock is held.
struct Refusal {
  SaveOutcome outcome;
  std::string focus;
  // An empty text makes the refusal silent: refuse then returns the outcome and focus without a
  // message.
  std::string text;
  std::string title = "ORV:Error";
  MsgIcon icon = MsgIcon::Stop;
};

SaveResult refuse(Session& session, const Refusal& r) {
  if (!r.text.empty()) session.ui().message(r.text, r.title, r.icon, MsgButtons::Ok);
  SaveResult out;
  out.outcome = r.outcome;
  out.focus = r.focus;
  return out;
}

// The account master's row of `code`, positioned; nullptr when absent.
Table* accountRow(Session& session, std::string_view code) {
  // The master is left standing on the first match. A caller that needs its old place there must
  // keep it first, as gstinOutOfState does.
  Table* mas = optionalTable(session, "mas");
  if (mas == nullptr || trimmed(code).empty()) return nullptr;
  const auto rows = findRows(*mas, "code", code);
  if (rows.empty()) return nullptr;
  mas->go(rows.front());
  return mas;
}

std::string balanceWords(double balance) {
  // The sign is shown by the word alone: a balance of -1500 reads 1500.00 DR, one of 1500 reads
  // 1500.00 CR, and zero has neither word.
  std::string s = orv::fixedWidth(std::abs(balance), 12, 2);
  if (balance > 0) s += " CR";
  else if (balance < 0) s += " DR";
  else s += " ";
  return s;
}

// The documents of the context's book in the working branch, as the
// numbering reads them: key, date, number.
struct Stored {
  std::string unq, date;
  long number = 0;
};
std::vector<Stored> booksDocuments(Table& header, const DocumentContext& c, std::string_view branch,
                                   NumberField field) {
  std::vector<Stored> out;
  // The order is put back after the walk but the record pointer is not: the header table is left
  // at its end, so callers must go to a row before they read or replace one.
  const std::string order = header.order();
  header.setOrder("");
  for (header.goTop(); !header.eof(); header.skip()) {
    if (header.trimmed("f_mbook") != c.bkcode21 || header.trimmed("f_mbrnch") != branch) continue;
    Stored s{header.trimmed("unq"), header.trimmed("date"), 0};
    // slno is a numeric field, while psno and bn hold text that has to be parsed.
    if (field == NumberField::slno) s.number = static_cast<long>(header.number("slno"));
    else s.number = numberOf(header.text(field == NumberField::psno ? "psno" : "bn"));
    out.push_back(std::move(s));
  }
  header.setOrder(order);
  return out;
}

// The highest all-digit `unq` of every row, those marked deleted included, + 1.
std::optional<std::string> nextKey(Table& header) {
  const std::string order = header.order();
  const bool shown = header.showDeleted();
  header.setOrder("");
  // A deleted document's key still counts, so a new document cannot take it over and pick up rows
  // that carry the old key. The setting is put back below, since the other searches rely on the
  // caller's view.
  header.setShowDeleted(true);
  long high = 0;
  for (header.goTop(); !header.eof(); header.skip()) {
    const std::string u = header.trimmed("unq");
    if (!u.empty() && std::all_of(u.begin(), u.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      high = std::max(high, std::atol(u.c_str()));
  }
  header.setShowDeleted(shown);
  header.setOrder(order);
  // The key has six places: a highest key of 41 gives 42 and 999998 gives 999999, but from 999999
  // on there is no next key and the caller must refuse.
  if (high >= 999999) return std::nullopt;
  return orv::strz(static_cast<double>(high + 1), 6);
}

// The fields of the header boxes, by kind, as the row stores them.
Values headerFields(const DocumentContext& c, const EntryLayout& layout, const HeaderEntry& e) {
  // cmdsave uses this one list for both the append and the replace. The key, branch and bktype are
  // left out and set only on the append, so an edit cannot move a document to another branch.
  Values v;
  const auto put = [&v](const char* f, Value x) { v.emplace_back(f, std::move(x)); };
  put("date", trimmed(e.date));
  put("f_mas", trimmed(e.party));
  put("cscr", e.cscr);
  put("duedate", trimmed(e.dueDate));
  put("f_mbook", c.bkcode21);
  put("name", e.name);
  put("add", e.address);
  put("city", e.city);
  put("tin", trimmed(e.gstin));
  put("phone", trimmed(e.phone));
  // OUT OF STATE is kept on every kind, so that opening a challan, a stock
  // out or a rental issue again splits its tax as it was entered.
  put("outofst", e.outOfState);
  if (isSalesSide(c.kind)) {
    put("f_magt", trimmed(e.agent));
    put("dlno", trimmed(e.dlno));
    put("fname", trimmed(e.fname));
    put("add1", trimmed(e.address2));
    if (layout.numberField == NumberField::psno) {
      put("psno", numberText(e.number));
      if (c.kind == DocumentKind::SIP) {
        put("pono", static_cast<double>(e.pono));
        put("podate", trimmed(e.podate));
      }
    } else {
      // Here psno takes the typed challan numbers, while in the branch above it holds the
      // document's own number. The layout therefore has to agree with the way the book's rows were
      // stored.
      put("bn", numberText(e.number));
      put("psno", e.challanNos);
    }
  } else {
    // On the purchase side bn is the supplier's number, kept as typed; the document's own number
    // goes to slno, which cmdsave adds.
    put("bn", e.supplierBill);
    put("bdate", trimmed(e.billDate));
    put("billamt", e.billAmount);
    // Without the debit account box a blank is written, which also clears an account kept by an
    // earlier save.
    put("drcode", layout.askDbAc ? trimmed(e.drAccount) : std::string());
  }
  return v;
}

std::string logText(const DocumentContext& c, const SaveOptions& o, long number, const HeaderEntry& e) {
  auto tn = [](double x) { return orv::TN(x, 12, 2); };
  return "(" + trimmed(o.userName) + ")Save Cmd:" + trimmed(c.book.name) + ", Invoice No.=" + std::to_string(number) +
         ", A/c=" + trimmed(e.partyName) + "," + trimmed(e.name) + "(" + (e.outOfState ? "O/s" : "W/s") + ")" +
         ", Gross=" + tn(e.gross) + ",Sgst=" + tn(e.sgst) + ",Cgst=" + tn(e.cgst) + ",Igst=" + tn(e.igst) +
         ",NetAmount=" + tn(e.net);
}

// The checks that need no stored document rows, in their order.
std::optional<Refusal> headerChecks(Session& session, const DocumentContext& c, const EntryLayout& layout,
                                    bool isNew, const HeaderEntry& e) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  if (onOrBeforeLockDate(session, e.date))
    return Refusal{SaveOutcome::LockDate, "date", "Invalid Date Invoked !!     ", "ORV::Info", MsgIcon::Exclamation};
  // The limit is tested for new documents of these two kinds only, and not when cscr is 2, the
  // value cmdexit treats as cash.
  if (isNew && (c.kind == DocumentKind::SLI || c.kind == DocumentKind::SIP) && e.cscr != 2) {
    if (Table* mas = accountRow(session, e.party)) {
      const double limit = mas->number("crlimit");
      // A limit of zero, or one not marked valid, means that the party has no limit.
      if (limit != 0 && mas->logical("LMTVALID")) {
        // This counts stored rows up to the entry's own date. With a limit of 10000, a balance of
        // -10500 is refused, while -10000 and any credit balance pass.
        const double balance = partyBalance(session, e.party, session.globals().branchcode, e.date);
        // Debit balances are negative: compare the debit in paise.
        if (-Amount::ofNumber(balance) > Amount::ofNumber(limit))
          return Refusal{SaveOutcome::CreditLimit, "party",
                         "Party's crossed the credit limit of " + orv::TN(limit, 14, 2) + ", current balance is " +
                             balanceWords(balance)};
      }
    }
  }
  // A blank party reaches this point because accountRow finds no row for it, which passes over the
  // credit check above.
  if (trimmed(e.party).empty())
    return Refusal{SaveOutcome::NoParty, "party", "Error in party name please check"};
  if (layout.askDbAc && trimmed(e.drAccount).empty())
    return Refusal{SaveOutcome::NoDrAccount, "drAccount", "Error in Debit A/c, please check"};
  // The agent is asked for only where the list is shown and can be used:
  // purchase-side headers never store one, and a disabled list keeps the
  // party's default agent, which may be none.
  if (layout.agent && layout.agentEnabled && trimmed(e.agent).empty())
    return Refusal{SaveOutcome::NoAgent, "agent", "Error in agent/sales man name please check"};
  if (trimmed(e.date).empty()) return Refusal{SaveOutcome::NoDate, "date", "Blank Date Not Allowed"};
  if (c.book.gstbook == 1 && !g.GSTAPPLY) return Refusal{SaveOutcome::GstOff, "date", kGstOffRefusal};
  return std::nullopt;
}

// The back-date and duplicate checks of a new sales-side number, on the
// rows as stored under the lock.
std::optional<Refusal> numberChecks(Session& session, const DocumentContext& c, const EntryLayout& layout,
                                    const std::vector<Stored>& docs, const HeaderEntry& e) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const bool challan = layout.numberField == NumberField::psno;
  // The exemption lifts only the back-date rule, and the list for bills is longer than the one for
  // challans. The duplicate check below holds for every installation.
  const bool exempt = challan ? installationIn(g, {"KQ1110", "KQ1114", "KQ1116"})
                              : installationIn(g, {"KQ1110", "KQ1124", "KQ1114", "KQ1116", "KQ1126"});
  // The latest document is the one with the highest date and, within that date, the highest
  // number. An empty book has none, so its first number may carry any date.
  if (!exempt && !docs.empty()) {
    const Stored* latest = &docs.front();
    for (const Stored& d : docs)
      if (d.date > latest->date || (d.date == latest->date && d.number >= latest->number)) latest = &d;
    // If the latest is number 57 on the 10th, number 58 dated the 9th is refused, but 58 dated the
    // 10th passes. Number 56 dated the 9th also passes here and is refused below only if it is
    // taken.
    if (e.number > latest->number && trimmed(e.date) < latest->date)
      return Refusal{SaveOutcome::BackDate, "number", "Bill No not acceptable in back date entry"};
  }
  for (const Stored& d : docs)
    if (d.number == e.number)
      return Refusal{SaveOutcome::Duplicate, "number", challan ? "Duplicate Challan No." : "Duplicate Bill No."};
  (void)c;
  return std::nullopt;
}

// A purchase bill of any book or branch with the same supplier bill number,
// bill date and party.
bool samePurchaseBillExists(Session& session, const DocumentContext& c, const HeaderEntry& e) {
  const std::string bill = trimmed(e.supplierBill);
  // A bill without a supplier number has nothing to be compared by, so the user is not asked about
  // it.
  if (bill.empty()) return false;
  Table& header = requiredTable(session, c.invflh);
  const std::string order = header.order();
  header.setOrder("");
  bool found = false;
  for (header.goTop(); !header.eof() && !found; header.skip())
    found = header.trimmed("bn") == bill && header.trimmed("bdate") == trimmed(e.billDate) &&
            header.trimmed("f_mas") == trimmed(e.party) && isNumberedPurchaseBook(header.trimmed("f_mbook"));
  header.setOrder(order);
  return found;
}

}  // namespace

// Adds the party's ledger rows in the branch, up to and including the date, to its opening balance
// there. A table that is not open adds nothing. Credits are positive and debits negative, which
// the credit limit check relies on.
double partyBalance(Session& session, std::string_view party, std::string_view branch, std::string_view date) {
  const std::string p = trimmed(party), b = trimmed(branch), d = trimmed(date);
  // The sum is kept as an Amount and turned into a double once at the end, so that many rows do
  // not build up binary rounding errors.
  Amount sum;
  if (Table* ledger = optionalTable(session, "lgr")) {
    const std::string order = ledger->order();
    ledger->setOrder("");
    for (ledger->goTop(); !ledger->eof(); ledger->skip())
      if (ledger->trimmed("f_mas") == p && ledger->trimmed("f_mbrnch") == b && ledger->trimmed("date") <= d)
        sum += Amount::ofStored(ledger->text("amt"));
    ledger->setOrder(order);
  }
  if (Table* opening = optionalTable(session, "masot"))
    for (std::uint32_t r : findRows(*opening, "code", p)) {
      opening->go(r);
      if (opening->trimmed("f_mbrnch") == b) {
        sum += Amount::ofStored(opening->text("opbal"));
        // One opening row per branch counts; a second one for the same party would otherwise be
        // added twice.
        break;
      }
    }
  return sum.toNumber();
}

// Sums the rows of books whose code starts with C, up to and including the date. Unlike
// partyBalance it adds no opening row.
double cashBookBalance(Session& session, std::string_view branch, std::string_view date) {
  const std::string b = trimmed(branch), d = trimmed(date);
  Amount sum;
  if (Table* cash = optionalTable(session, "tcbl")) {
    const std::string order = cash->order();
    cash->setOrder("");
    for (cash->goTop(); !cash->eof(); cash->skip())
      if (cash->trimmed("f_mbook").starts_with('C') && cash->trimmed("f_mbrnch") == b && cash->trimmed("date") <= d)
        sum += Amount::ofStored(cash->text("amt"));
    cash->setOrder(order);
  }
  return sum.toNumber();
}

// The words run opposite to balanceWords: a positive cash book is DR and a negative one CR. Do not
// merge the two.
std::string cashBookBalanceText(double balance) {
  return orv::fixedWidth(std::abs(balance), 15, 2) + (balance > 0 ? " DR" : balance < 0 ? " CR" : "");
}

// The typed GSTIN goes before the one in the party's master row. No result means that neither is
// filled or that the place cannot be told, and cmdsave then keeps the mark as the user set it.
std::optional<bool> gstinOutOfState(Session& session, const HeaderEntry& e) {
  std::string gstin = trimmed(e.gstin);
  if (gstin.empty())
    if (Table* mas = optionalTable(session, "mas")) {
      const std::uint32_t at = mas->recno();  // the caller's place in the master is kept
      if (accountRow(session, trimmed(e.party)) != nullptr && mas->hasField("gstin")) gstin = mas->trimmed("gstin");
      // The old position may lie outside the stored rows, for instance past the end, and then
      // there is no record to return to.
      if (at >= 1 && at <= mas->recordCount()) mas->go(at);
    }
  if (gstin.empty()) return std::nullopt;
  const std::optional<masters::GstinPlace> place = masters::gstinPlace(session, gstin);
  if (!place) return std::nullopt;
  return place->outOfState;
}

SaveResult cmdsave(Session& session, const DocumentContext& c, const EntryLayout& layout, std::string_view unqIn,
                   const HeaderEntry& typed, const SaveOptions& o) {
  // Work goes on with a copy, because a mark derived from the GSTIN overrules the typed one in the
  // stored row as well as in the log.
  HeaderEntry e = typed;
  if (const std::optional<bool> byGstin = gstinOutOfState(session, typed)) e.outOfState = *byGstin;
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string unq = trimmed(unqIn);
  // A blank key means a new document. This decides the rights asked for, the credit and number
  // checks, and whether a row is appended or replaced.
  const bool isNew = unq.empty();
  if (!data::getrights(session, g.usercd, o.menuid, isNew ? "136" : "146"))
    return SaveResult{SaveOutcome::NotAuthorized, "", "", 0, false};
  if (auto r = headerChecks(session, c, layout, isNew, e)) return refuse(session, *r);

  // The purchase bill's question comes before any lock is taken.
  if (isNew && c.kind == DocumentKind::PUR && samePurchaseBillExists(session, c, e)) {
    const MsgAnswer a = session.ui().message(
        "Please Check, This Bill No Already Exist\r\nWant to Continue..", "ORV:Confirm", MsgIcon::Question,
        MsgButtons::YesNo, 2);
    // Any answer but Yes stops the save. The text is empty because the user has just answered the
    // question and needs no second message.
    if (a != MsgAnswer::Yes) return refuse(session, {SaveOutcome::BillNotConfirmed, "date", ""});
  }

  const std::string branch = trimmed(session.globals().branchcode);
  Table& header = requiredTable(session, c.invflh);
  SaveResult out;
  std::optional<Refusal> refusal;
  long number = e.number;
  std::string key = unq;
  {
    // One unit of work: the header row and what it draws are written whole.
    engine::Unit unit(header);
    // The lock sits in an optional so that a stopped wait can be caught here while a lock that was
    // obtained lives on to the end of the block.
    std::optional<TableLock> lock;
    try {
      lock.emplace(session, header);
    } catch (const LockCancelled&) {
      return SaveResult{SaveOutcome::Cancelled, "", "", 0, false};
    }
    if (isNew) {
      // The numbers are read under the lock, so nobody can take the same one between this reading
      // and the append.
      const std::vector<Stored> docs = booksDocuments(header, c, branch, layout.numberField);
      if (layout.numberField == NumberField::slno) {
        long high = 0;
        for (const Stored& d : docs) high = std::max(high, d.number);
        // The purchase side ignores the number on the screen: stored numbers 1, 2 and 5 give 6,
        // and an empty book gives 1.
        number = high + 1;
      } else {
        refusal = numberChecks(session, c, layout, docs, e);
      }
      std::optional<std::string> drawn;
      if (!refusal) {
        // The key is drawn only once the number has been accepted, and under the same lock, so two
        // saves cannot draw the same key.
        drawn = nextKey(header);
        if (!drawn)
          refusal = Refusal{SaveOutcome::Cancelled, "", "No more document keys: " + c.invflh + " is full"};
      }
      if (!refusal) {
        key = *drawn;
        HeaderEntry stored = e;
        stored.number = number;
        Values row = {{"unq", key}, {"f_mbrnch", branch}, {"bktype", c.bkType}};
        if (layout.numberField == NumberField::slno) row.emplace_back("slno", static_cast<double>(number));
        for (auto& f : headerFields(c, layout, stored)) row.push_back(std::move(f));
        // An invoice's L.R. date starts as its date.
        if (c.kind == DocumentKind::SLI) row.emplace_back("grdt", trimmed(e.date));
        header.appendRecord(row);
        out.created = true;
      }
    } else {
      // The key alone does not settle the row: it must also belong to the working branch. If
      // several rows do, the last one is taken.
      std::optional<std::uint32_t> at;
      for (std::uint32_t r : findRows(header, "unq", unq)) {
        header.go(r);
        if (header.trimmed("f_mbrnch") == branch) at = r;
      }
      if (!at) {
        refusal = Refusal{SaveOutcome::NotFound, "", ""};
      } else {
        // The search may have stopped on another branch's row, so the chosen row is positioned
        // again before it is overwritten.
        header.go(*at);
        Values fields = headerFields(c, layout, e);
        if (layout.numberField == NumberField::slno) fields.emplace_back("slno", static_cast<double>(number));
        header.replace(fields);
      }
    }
    // With a refusal the unit ends without a commit.
    if (!refusal) unit.commit();
  }
  if (refusal) return refuse(session, *refusal);

  // The log is written after the commit, with the number and key as drawn, so a refused or
  // cancelled save leaves no entry.
  writeTrnLog(session, c.bkcode21, key, o.menuid, isNew ? "Add" : "Edit", logText(c, o, number, e));
  out.outcome = SaveOutcome::Saved;
  out.unq = key;
  out.number = number;
  return out;
}

// Runs the back-date and duplicate checks of a bill number ahead of the save; an empty text means
// that the number is acceptable. No lock is taken, so the answer can go out of date, and cmdsave
// checks again under the lock.
std::string newInvoiceNumberRefusal(Session& session, const DocumentContext& c, long number, std::string_view date) {
  EntryLayout layout;
  // This choice makes the stored numbers come from bn and selects the bill's exemptions and
  // message texts.
  layout.numberField = NumberField::bn;
  HeaderEntry e;
  e.number = number;
  e.date = trimmed(date);
  const std::string branch = trimmed(session.globals().branchcode);
  const auto docs = booksDocuments(requiredTable(session, c.invflh), c, branch, layout.numberField);
  const auto r = numberChecks(session, c, layout, docs, e);
  return r ? r->text : std::string();
}

std::size_t lineCount(Session& session, const DocumentContext& c, std::string_view unq) {
  return findRows(requiredTable(session, c.invfll), "unq", unq).size();
}

ExitResult cmdexit(Session& session, const DocumentContext& c, std::string_view unqIn, bool addMode) {
  ExitResult out;
  const std::string unq = trimmed(unqIn);
  // A document that is still being added, or has no key, has nothing stored to tidy up.
  if (addMode || unq.empty()) return out;
  Table& header = requiredTable(session, c.invflh);
  const auto rows = findRows(header, "unq", unq);
  if (rows.empty()) return out;
  header.go(rows.front());
  // Party and cash mark are read now because the header may be deleted below, while the instalment
  // steps still need both.
  const std::string party = header.trimmed("f_mas");
  const bool cash = header.number("cscr") == 2;
  const std::size_t lines = lineCount(session, c, unq);
  if (lines == 0) {
    // The browser's delete: the header with its H2, HSN, consignee,
    // ledger, outstanding, cash-book and instalment rows, as one unit.
    out.headerDeleted = deleteDocument(session, c, unq) == DeleteResult::Deleted;
  }
  bool instalmentParty = false;
  if (Table* mas = accountRow(session, party)) instalmentParty = mas->logical("instac");
  // Instalment rows carry the book code in front of the document key in their unq field: book AB
  // and key 000042 would give AB000042. The bare key would not find them.
  const std::string key = c.bkcode21 + unq;
  Table* plans = optionalTable(session, c.insFlhi);
  Table* plan = optionalTable(session, c.insFlh3);
  if (!instalmentParty && plans != nullptr && plan != nullptr) {
    // The plan's header and its instalments go together or not at all.
    engine::Unit unit(*plans);
    std::optional<TableLock> l1, l2;
    try {
      l1.emplace(session, *plans);
      l2.emplace(session, *plan);
    } catch (const LockCancelled&) {
      // A stopped wait leaves the plan untouched, but the result still tells whether the header
      // was deleted before.
      return out;
    }
    const std::size_t n = deleteRows(*plans, "unq", key) + deleteRows(*plan, "unq", key);
    unit.commit();
    out.instalmentsDropped = n > 0;
  }
  // The instalment step applies to a credit invoice with lines whose party is marked for
  // instalments. It stays due until a plan exists for this same party with at least one instalment
  // row, so changing the party on the header makes it due again.
  if (lines > 0 && c.kind == DocumentKind::SLI && !cash && instalmentParty) {
    bool complete = false;
    if (plans != nullptr && plan != nullptr) {
      const auto heads = findRows(*plans, "unq", key);
      if (!heads.empty()) {
        plans->go(heads.front());
        complete = plans->trimmed("f_mas") == party && !findRows(*plan, "unq", key).empty();
      }
    }
    out.instalmentStepDue = !complete;
  }
  return out;
}

bool outOfStateOnOpen(Session& session, const DocumentContext& c, std::string_view unq) {
  Table& header = requiredTable(session, c.invflh);
  const auto rows = findRows(header, "unq", unq);
  if (rows.empty()) return false;
  header.go(rows.front());
  // The mark kept with the document goes before the party's present one, so a later change in the
  // master does not alter how an old document opens. The master is asked only where the header
  // table lacks the field.
  if (header.hasField("outofst")) return header.logical("outofst");
  const std::string party = header.trimmed("f_mas");
  if (Table* mas = accountRow(session, party)) return mas->logical("outofstat");
  return false;
}

Proposal proposeNew(Session& session, const DocumentContext& c) {
  Proposal p;
  Table& header = requiredTable(session, c.invflh);
  const std::string branch = trimmed(session.globals().branchcode);
  EntryLayout probe;
  // The choice must match where cmdsave stores the number of each kind, or the proposal would be
  // counted from the wrong column.
  probe.numberField = isSalesSide(c.kind)
                          ? (c.kind == DocumentKind::SIP || c.kind == DocumentKind::SJC ? NumberField::psno
                                                                                         : NumberField::bn)
                          : NumberField::slno;
  const std::vector<Stored> docs = booksDocuments(header, c, branch, probe.numberField);
  // The first document of a book and branch gets the proposal's default values.
  if (docs.empty()) return p;
  const Stored* last = &docs.front();
  for (const Stored& d : docs)
    if (d.date > last->date || (d.date == last->date && d.number >= last->number)) last = &d;
  p.date = last->date;
  // Stored holds no party and the walk left the table at its end, so the latest document's row is
  // looked up again, in the working branch.
  for (std::uint32_t r : findRows(header, "unq", last->unq)) {
    header.go(r);
    if (header.trimmed("f_mbrnch") == branch) p.party = header.trimmed("f_mas");
  }
  if (probe.numberField == NumberField::slno) {
    long high = 0;
    for (const Stored& d : docs) high = std::max(high, d.number);
    p.number = high + 1;
  } else {
    // The sales side counts on from the latest document, not from the highest number: if the
    // latest is 12 and an earlier date holds 15, it proposes 13, where the purchase side would
    // give 16. Nothing is reserved, so cmdsave checks or draws the number again.
    p.number = last->number + 1;
  }
  return p;
}

}  // namespace orv::programs::inv

namespace orv::programs::inv {

// The product is worked out in decimal amounts, not doubles: 1000 at a rate of 18 gives 180.
double taxAt(double base, double rate) {
  return Amount::ofNumber(base).percent(Decimal::ofNumber(rate)).toNumber();
}

AmountLineResult saveAmountLine(Session& session, const DocumentContext& c, std::string_view unqIn,
                                std::string_view eunqIn, const AmountLine& l, int itemLimit) {
  AmountLineResult out;
  const std::string unq = trimmed(unqIn);
  std::string eunq = trimmed(eunqIn);
  if (trimmed(l.category).empty()) {
    show(session, "error in tax category ");
    out.outcome = AmountLineOutcome::NoCategory;
    return out;
  }
  // The test uses the same conversion that stores the amount below, so what counts as zero here is
  // what would be stored as zero.
  if (Amount::ofNumber(l.amt).isZero()) {
    show(session, "Zero Amont Not Allowed");
    out.outcome = AmountLineOutcome::ZeroAmount;
    return out;
  }
  const bool purchase = !isSalesSide(c.kind);
  Table& lines = requiredTable(session, c.invfll);
  Values v = {{"f_mstcat", trimmed(l.category)}, {"amt", Amount::ofNumber(l.amt).text()}, {"lstamt", l.lstamt}};
  // A GST line and an older tax line fill different fields. A replace writes just the fields of
  // its own sort and leaves the others as they were.
  if (l.gst) {
    v.emplace_back("plst", l.plst);
    v.emplace_back("desa", l.desa.substr(0, 30));
    v.emplace_back("hsncode", l.hsncode.substr(0, 10));
  } else {
    v.emplace_back("f_mgrp", trimmed(l.group));
    v.emplace_back("tdisctype", 2);
    v.emplace_back("tdisc", l.discount);
    v.emplace_back("tdiscamt", l.discount);
    v.emplace_back("ttype", "");
    v.emplace_back("taxon", l.taxon);
    v.emplace_back("cstamt", l.cstamt);
    if (purchase) {
      v.emplace_back("plst", l.plst);
      v.emplace_back("pcst", l.pcst);
    }
  }
  // Only noted under the lock; the message follows once the block has released it.
  bool full = false;
  {
    std::optional<TableLock> lock;
    try {
      lock.emplace(session, lines);
    } catch (const LockCancelled&) {
      out.outcome = AmountLineOutcome::Cancelled;
      return out;
    }
    if (eunq.empty()) {
      const std::string order = lines.order();
      const bool shown = lines.showDeleted();
      lines.setOrder("");
      // Deleted lines count too, so that a key once used is not given to another line.
      lines.setShowDeleted(true);
      long long high = 0;
      for (lines.goTop(); !lines.eof(); lines.skip()) {
        const std::string k = lines.trimmed("eunq");
        if (!k.empty() && std::all_of(k.begin(), k.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
          high = std::max(high, std::atoll(k.c_str()));
      }
      lines.setShowDeleted(shown);
      lines.setOrder(order);
      // Line keys have nine places, so 999999999 is the last one that can be given out.
      if (high >= 999999999LL) {
        full = true;
      } else {
        eunq = orv::strz(static_cast<double>(high + 1), 9);
        Values row = {{"unq", unq}, {"eunq", eunq}, {"f_mbook", c.bkcode21}};
        row.insert(row.end(), v.begin(), v.end());
        lines.appendRecord(row);
      }
    } else {
      bool found = false;
      for (std::uint32_t r : findRows(lines, "eunq", eunq)) {
        lines.go(r);
        // A line key found under another document is passed over, so a wrong pair of keys ends as
        // NotFound and overwrites nothing.
        if (lines.trimmed("unq") != unq) continue;
        lines.replace(v);
        found = true;
      }
      if (!found) out.outcome = AmountLineOutcome::NotFound;
    }
    // Flushed while the lock is still held, so that the next holder finds the new line when it
    // looks for the highest key.
    lines.flush();
  }
  if (full) {
    show(session, ("No more line keys: " + c.invfll + " is full").c_str());
    out.outcome = AmountLineOutcome::KeysFull;
    return out;
  }
  if (out.outcome != AmountLineOutcome::Saved) return out;
  out.eunq = eunq;
  // Tested after a new line only, and that line stays saved: with a limit of 10 the tenth line
  // brings the message. A limit of zero means none.
  if (trimmed(eunqIn).empty() && itemLimit > 0 &&
      findRows(lines, "unq", unq).size() >= static_cast<std::size_t>(itemLimit)) {
    show(session, "Invoice Item Limit is Over", "ORV::Info", MsgIcon::Exclamation);
    out.itemLimitReached = true;
  }
  return out;
}

}  // namespace orv::programs::inv
