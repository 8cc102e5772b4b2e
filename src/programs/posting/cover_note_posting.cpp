/*
 * Moves cover notes between their `vins` rows and CoverNote, works out their premium, checks them
 * and writes them together with their ledger rows. A save runs withPremium and coverNoteFault
 * first, then under the lock of `vins` settles the key, builds the plan with planCoverNote and
 * asks refusalOf, and only after that writes the row and calls applyPlan, so a refusal comes
 * before the first write. A delete hands applyPlan a plan that only removes. The list and the
 * rebuild read rows through the same noteOf, and the rebuild shares planCoverNote with the save,
 * so both lay out the ledger rows alike.
 */
#include "programs/posting/cover_note_posting.h"

#include <algorithm>
#include <tuple>

#include "data/open_year.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/lines/line_save.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The largest figure of an N10.2 field, and of the percentage fields.
constexpr std::int64_t kMoneyLimitPaise = 999999999;  // 9999999.99
// Both ends are allowed, so 0 and 9999999.99 pass and a negative figure does not. A note whose
// final amount is zero is refused separately in coverNoteFault.
bool moneyFits(const Amount& a) { return a.paise() >= 0 && a.paise() <= kMoneyLimitPaise; }
// The rounding test refuses a value with more decimals than the field keeps: 5.125 with `decimals`
// 2 no longer equals itself once rounded, so it is refused instead of being stored as another
// percentage.
bool percentFits(const Decimal& d, int decimals, const Decimal& most) {
  return !d.negative() && d.rounded(decimals) == d && d <= most;
}

// Gives a blank name for a code without an account; coverNoteList relies on that to fall back to
// the code.
std::string nameIn(engine::Table& mas, const std::string& code) { return rows::fieldByCode(mas, code); }

// Keys, codes and the date lose blanks at both ends, but free text only at the right, so a leading
// space the user typed survives an edit. Money and percentages are read from the stored text, not
// through `number`.
CoverNote noteOf(const engine::Record& r) {
  CoverNote n;
  n.unq = r.trimmed("unq");
  n.slno = static_cast<std::int64_t>(r.number("slno"));
  n.date = r.trimmed("date");
  n.coverno = std::string(engine::trimRight(r.text("coverno")));
  n.debit = r.trimmed("f_mas");
  n.credit = r.trimmed("f_mas2");
  n.make = r.trimmed("f_mcmpny");
  n.model = r.trimmed("f_mprd");
  n.vehicle = r.trimmed("f_mbatch");
  n.pname = std::string(engine::trimRight(r.text("pname")));
  n.padd1 = std::string(engine::trimRight(r.text("padd1")));
  n.pcity = std::string(engine::trimRight(r.text("pcity")));
  n.chessdtl = std::string(engine::trimRight(r.text("chessdtl")));
  n.poltype = static_cast<int>(r.number("poltype"));
  n.price = Amount::ofStored(r.text("price"));
  n.lesspr = Decimal::ofStored(r.text("lesspr"));
  n.less = Amount::ofStored(r.text("less"));
  n.basicpr = Decimal::ofStored(r.text("basicpr"));
  n.basic = Amount::ofStored(r.text("basic"));
  n.other = Amount::ofStored(r.text("other"));
  n.tax = Amount::ofStored(r.text("tax"));
  n.taxpr = Decimal::ofStored(r.text("taxpr"));
  n.amount = Amount::ofStored(r.text("amount"));
  return n;
}

// The key `unq` is left out on purpose: an edit replaces these fields and so cannot change the
// key, while saveCoverNote adds it itself for a new row. A field added to CoverNote has to be
// entered here and in noteOf, or it is lost between save and read.
RowValues noteValues(const CoverNote& n) {
  return {{"date", Value(n.date)},
          {"amount", Value(n.amount.text())},
          {"f_mas", Value(n.debit)},
          {"slno", Value(static_cast<double>(n.slno))},
          {"coverno", Value(n.coverno)},
          {"f_mas2", Value(n.credit)},
          {"f_mcmpny", Value(n.make)},
          {"f_mprd", Value(n.model)},
          {"f_mbatch", Value(n.vehicle)},
          {"price", Value(n.price.text())},
          {"lesspr", Value(n.lesspr.text())},
          {"less", Value(n.less.text())},
          {"basic", Value(n.basic.text())},
          {"other", Value(n.other.text())},
          {"tax", Value(n.tax.text())},
          {"pname", Value(n.pname)},
          {"padd1", Value(n.padd1)},
          {"pcity", Value(n.pcity)},
          {"chessdtl", Value(n.chessdtl)},
          {"poltype", Value(static_cast<double>(n.poltype))},
          {"basicpr", Value(n.basicpr.text())},
          {"taxpr", Value(n.taxpr.text())}};
}

// A field the table does not have counts as width 0, so the length check in saveCoverNote then
// passes only blank text for it.
int widthOf(const engine::Table& t, const char* field) {
  const int i = t.fieldIndex(field);
  return i < 0 ? 0 : t.fields()[static_cast<std::size_t>(i)].width;
}

}  // namespace

Amount roundedPercent(const Amount& base, const Decimal& pct) {
  // The product is formed before the one division, which rounds to 0 decimals: 45250.00 at 1.7 %
  // gives 769.25 and so 769.00.
  return Amount::of(Decimal::quotient(base.toDecimal() * pct, Decimal::whole(100), 0));
}

// Each step works on the rounded result of the one before, so the order matters. Price 50000, less
// 5 %, basic 1.705 %, others 50 and tax 12.36 % give less 2500, total1 47500, basic 810 (from
// 809.875), total2 860, tax 106 (from 106.296) and amount 966.
CoverPremium coverPremium(const Amount& price, const Decimal& lessPct, const Decimal& basicPct, const Amount& other,
                          const Decimal& taxPct) {
  CoverPremium p;
  p.less = roundedPercent(price, lessPct);
  p.total1 = price - p.less;
  p.basic = roundedPercent(p.total1, basicPct);
  p.total2 = p.basic + other;
  p.tax = roundedPercent(p.total2, taxPct);
  p.amount = p.total2 + p.tax;
  return p;
}

// Changes only the four results and none of the inputs, so running it again gives the same note.
// That is why saveCoverNote and coverNoteFault can both call it.
CoverNote withPremium(CoverNote n) {
  const CoverPremium p = coverPremium(n.price, n.lesspr, n.basicpr, n.other, n.taxpr);
  n.less = p.less;
  n.basic = p.basic;
  n.tax = p.tax;
  n.amount = p.amount;
  return n;
}

PostingPlan planCoverNote(const CoverNote& note, const std::string& debitName, const std::string& creditName,
                          const std::string& branch) {
  PostingPlan plan;
  plan.key = coverNoteKey(note.unq);
  plan.date = trimmed(note.date);
  plan.branch = branch;
  // The rows of an earlier save under the same key go first, so an edited note does not end up
  // posted twice.
  plan.removeLedger = true;
  const std::string narration = "Cover note: " + std::string(engine::trimRight(note.coverno));
  LedgerRow debit;
  debit.account = trimmed(note.debit);
  debit.label = "Debit Party A/c";
  // In the ledger a debit is negative and a credit positive. Both rows take the same magnitude, so
  // a note of 966 posts -966 and +966 and always balances; `desa` of each row names the other
  // party.
  debit.amt = -note.amount.magnitude();
  debit.desa = creditName;
  debit.desb = narration;
  LedgerRow credit;
  credit.account = trimmed(note.credit);
  credit.label = "Credit Party A/c";
  credit.amt = note.amount.magnitude();
  credit.desa = debitName;
  credit.desb = narration;
  plan.ledger = {std::move(debit), std::move(credit)};
  return plan;
}

// The first fault found is the one returned, so the order of the tests decides which box the user
// is sent to. The typed inputs are tested before the figures worked out from them, which keeps an
// overlarge price from being reported as an overlarge amount.
CoverNoteFault coverNoteFault(const CoverNote& in, const data::CompanyGlobals& company) {
  const CoverNote n = withPremium(in);
  if (n.slno < 0 || n.slno > 9999999) return {"Serial No. takes at most 7 digits, Please Check!", "slno"};
  if (std::string refusal = data::openYearDateRefusal(company, trimmed(n.date)); !refusal.empty())
    return {refusal, "date"};
  if (engine::trimRight(n.coverno).size() > 15) return {"Cover No. takes at most 15 characters, Please Check!", "coverno"};
  if (!moneyFits(n.price)) return {"Price must lie from 0 to 9999999.99, Please Check!", "price"};
  if (!percentFits(n.lesspr, 2, Decimal(9999, 2))) return {"Less % must lie from 0 to 99.99, Please Check!", "lesspr"};
  if (!percentFits(n.basicpr, 3, Decimal(99999, 3)))
    return {"Basic Pre % must lie from 0 to 99.999, Please Check!", "basicpr"};
  if (!moneyFits(n.other)) return {"Others must lie from 0 to 9999999.99, Please Check!", "other"};
  if (!percentFits(n.taxpr, 2, Decimal(9999, 2))) return {"Tax % must lie from 0 to 99.99, Please Check!", "taxpr"};
  // Inputs that each fit can still give a result that does not: a basic of 8100000 and others of
  // 2000000 make 10100000 before tax, beyond the field.
  for (const Amount* a : {&n.less, &n.basic, &n.tax, &n.amount})
    if (!moneyFits(*a)) return {"Amount is beyond 9999999.99, Please Check!", "amount"};
  if (n.amount.isZero()) return {kCoverNoteZero, "amount"};
  if (n.poltype < 1 || n.poltype > 3) return {"Choose the policy type New, Old or Renew", "poltype"};
  return {};
}

CoverNoteSave saveCoverNote(Session& session, const CoverNote& in, bool add) {
  CoverNoteSave out;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kCoverNoteMenu, add ? "136" : "146")) {
    out.rightsRefused = true;
    return out;
  }
  CoverNote note = withPremium(in);
  // Tested on the recomputed note and before the tables are locked, so a note with a bad entry
  // never holds up another seat.
  if (CoverNoteFault f = coverNoteFault(note, g); !f.message.empty()) {
    out.refusal = f.message;
    return out;
  }
  engine::Table& vins = detail::openTable(session, "vins");
  engine::Table& mas = detail::openTable(session, "mas");
  for (const auto& [field, text] : {std::pair<const char*, const std::string*>{"pname", &note.pname},
                                    {"padd1", &note.padd1}, {"pcity", &note.pcity}, {"chessdtl", &note.chessdtl}})
    if (static_cast<int>(engine::trimRight(*text).size()) > widthOf(vins, field)) {
      out.refusal = std::string(field == std::string("chessdtl") ? "Chessis Details" : "Customer") +
                    " takes at most " + std::to_string(widthOf(vins, field)) + " characters, Please Check!";
      return out;
    }
  detail::KeepPlace keepV(vins);
  // The lock is taken inside the unit. From here to the first write the function can still refuse
  // (no key left, note not found, plan refused), and each of those returns leaves `vins` and the
  // ledger as they were.
  engine::Unit unit(vins);
  TableLock lock(session, vins);
  std::uint32_t row = 0;
  if (add) {
    // Under the lock, rows marked deleted counted: no other seat draws it,
    // and a deleted note's key (whose rows went with it) is not given again.
    const std::optional<std::string> key = lines::drawKey(vins, "unq", 6);
    if (!key) {
      out.refusal = "No more cover notes can be numbered (the keys are used up)";
      return out;
    }
    note.unq = *key;
  } else {
    // An edit looks its note up again under the lock, since another seat may have deleted it while
    // it was on the screen.
    const auto rows = detail::recordsWith(vins, "unq", note.unq, [](const engine::Record&) { return true; });
    if (rows.empty()) {
      out.refusal = "Cover Note Not Found";
      return out;
    }
    row = rows.front();
  }
  // Planned only now because the ledger key is built from `note.unq`, which a new note does not
  // have until its key is drawn.
  const PostingPlan plan =
      planCoverNote(note, nameIn(mas, note.debit), nameIn(mas, note.credit), session.globals().branchcode);
  if (std::string refusal = refusalOf(plan); !refusal.empty()) {
    out.refusal = refusal;
    return out;
  }
  RowValues values = noteValues(note);
  if (add) {
    values.insert(values.begin(), std::make_pair(std::string("unq"), Value(note.unq)));
    vins.appendRecord(values);
  } else {
    vins.go(row);
    vins.replace(values);
  }
  applyPlan(session, plan);
  // Comes after both the `vins` row and the ledger rows, so the note and its posting take effect
  // together.
  unit.commit();
  out.unq = note.unq;
  return out;
}

bool deleteCoverNote(Session& session, const std::string& unq) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kCoverNoteMenu, "1")) return false;
  engine::Table& vins = detail::openTable(session, "vins");
  detail::KeepPlace keepV(vins);
  engine::Unit unit(vins);
  TableLock lock(session, vins);
  const auto rows = detail::recordsWith(vins, "unq", unq, [](const engine::Record&) { return true; });
  if (rows.empty()) return false;
  // Every row with this key is deleted, not just the first, because the ledger rows they share are
  // removed below.
  for (std::uint32_t r : rows) {
    vins.go(r);
    vins.deleteRecord();
  }
  PostingPlan removal;
  removal.key = coverNoteKey(unq);
  removal.removeLedger = true;
  removal.removesOnly = true;
  applyPlan(session, removal);
  unit.commit();
  return true;
}

std::optional<CoverNote> readCoverNote(Session& session, const std::string& unq) {
  return detail::readByKey<CoverNote>(session, "vins", unq, noteOf);
}

std::int64_t nextCoverSerial(Session& session) { return detail::nextAfterLatest(session, "vins", "slno"); }

std::vector<CoverNoteRow> coverNoteList(Session& session) {
  std::vector<CoverNoteRow> out;
  engine::Table* vins = session.workspace().byAlias("vins");
  if (vins == nullptr) return out;
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keep(*vins);
  vins->setOrder("");
  for (vins->goTop(); !vins->eof(); vins->skip()) {
    const CoverNote n = noteOf(vins->record());
    CoverNoteRow row;
    row.unq = n.unq;
    row.date = n.date;
    row.slno = n.slno;
    row.coverno = n.coverno;
    row.amount = n.amount;
    // An account that is gone shows as its code: the note and its ledger
    // rows are still there.
    row.debitName = nameIn(mas, n.debit);
    if (row.debitName.empty()) row.debitName = n.debit;
    row.creditName = nameIn(mas, n.credit);
    if (row.creditName.empty()) row.creditName = n.credit;
    out.push_back(std::move(row));
  }
  // Dates are yyyymmdd text, so comparing them as strings gives calendar order.
  std::stable_sort(out.begin(), out.end(), [](const CoverNoteRow& a, const CoverNoteRow& b) {
    return std::tie(a.date, a.slno, a.unq) < std::tie(b.date, b.slno, b.unq);
  });
  return out;
}

// Posts the stored amount as it stands, without withPremium and without asking refusalOf, so a
// plan with a blank party is handed to the caller like the others.
std::vector<PostingPlan> planCoverNotes(Session& session,
                                        const std::function<std::string(const std::string&)>& accountName,
                                        const std::function<std::string(const std::string&)>& branchOf,
                                        const std::string& fallbackBranch) {
  std::vector<PostingPlan> out;
  engine::Table* vins = session.workspace().byAlias("vins");
  if (vins == nullptr) return out;
  detail::KeepPlace keep(*vins);
  vins->setOrder("");
  for (vins->goTop(); !vins->eof(); vins->skip()) {
    const CoverNote n = noteOf(vins->record());
    std::string branch = branchOf(coverNoteKey(n.unq));
    if (trimmed(branch).empty()) branch = fallbackBranch;
    out.push_back(planCoverNote(n, accountName(n.debit), accountName(n.credit), branch));
  }
  return out;
}

}  // namespace orv::programs::posting
