/*
 * Turns a journal voucher held in memory into a posting plan without touching a table. planJournal
 * opens the plan under the ledger key, marks the earlier ledger rows for removal, then walks the
 * lines, adding a main row and up to three pairs of rows for each; bill changes go in last.
 * planJournalRemoval yields a plan that only removes. Both take their key from journalLedgerKey,
 * so a later plan for the same voucher names the same rows.
 */
#include "programs/journal/journal_plan.h"

#include "engine/text.h"

namespace orv::programs::journal {
namespace {

using posting::LedgerRow;
using posting::PostingPlan;

std::string trimmed(const std::string& s) { return std::string(engine::trim(s)); }

std::string cut30(const std::string& s) { return s.size() > 30 ? s.substr(0, 30) : s; }

// The number for the "vide" narrations; nothing when it is zero.
std::string numberSuffix(std::int64_t n) { return n != 0 ? std::to_string(n) : std::string(); }

}  // namespace

Amount JournalVoucher::total() const {
  Amount sum;
  for (const JournalLine& l : lines) sum += l.amt;
  return sum;
}

std::string journalLedgerKey(const std::string& voucherKey) { return std::string(kJournalBook) + trimmed(voucherKey); }

PostingPlan planJournal(const JournalVoucher& voucher, const JournalAccounts& accounts, const BillChange& bills) {
  PostingPlan p;
  p.key = journalLedgerKey(voucher.key);
  p.date = trimmed(voucher.date);
  p.branch = trimmed(voucher.branch);
  p.removeLedger = true;
  p.settlementDate = p.date;
  p.journalLinesSum = voucher.total();

  for (const JournalLine& l : voucher.lines) {
    const std::string cd = l.side();
    // The party's row of a pair takes the figure on the line's own side for
    // a discount and a TDS, and on the other side for interest; the contra
    // row takes the opposite.
    const auto onSide = [&](const Amount& a) { return l.credit() ? a : -a; };
    // The returned reference points into p.ledger and holds only until the next add, which may
    // move the rows. That is why `main` gets its other narrations before a pair is added.
    auto add = [&](const std::string& account, const char* label, const Amount& amt, const std::string& desa,
                   double vn) -> LedgerRow& {
      LedgerRow r;
      r.account = trimmed(account);
      r.label = label;
      r.amt = amt;
      r.desa = cut30(desa);
      r.vn = vn;
      r.cd = cd;
      p.ledger.push_back(std::move(r));
      return p.ledger.back();
    };
    LedgerRow& main = add(l.account, "Party A/c", l.amt, l.narration[0], static_cast<double>(voucher.dvn));
    main.desb = cut30(l.narration[1]);
    main.des3 = cut30(l.narration[2]);
    main.des4 = cut30(l.narration[3]);

    const double vn = static_cast<double>(l.vn);
    // Each pair sums to zero, so the main rows alone decide whether the voucher balances. A credit
    // line of 100.00 with discount 5.00 and interest 2.00 gives the party +100.00, +5.00 and
    // -2.00, the discount account -5.00 and the interest account +2.00. On a debit line the signs
    // of the pairs turn round.
    if (!l.disc.isZero()) {
      std::string discountAccount = accounts.chooseDiscountAccount ? trimmed(l.discac) : std::string();
      if (discountAccount.empty()) discountAccount = accounts.discount;
      add(l.account, "Party A/c", onSide(l.disc), "Discount vide Chq/DD " + numberSuffix(l.vn), vn);
      add(discountAccount, "3 Discount A/c", -onSide(l.disc), l.accountName, vn);
    }
    if (!l.tds.isZero()) {
      std::string tdsAccount = trimmed(l.tdsac);
      if (tdsAccount.empty()) tdsAccount = accounts.tds;
      add(l.account, "Party A/c", onSide(l.tds), "TDS vide " + std::to_string(voucher.dvn), vn);
      add(tdsAccount, "8 TDS A/c", -onSide(l.tds), l.accountName, vn);
    }
    if (!l.intrs.isZero()) {
      add(l.account, "Party A/c", -onSide(l.intrs), "Interest vide Chq/DD " + numberSuffix(l.vn), vn);
      add(accounts.interest, "2 Interest A/c", onSide(l.intrs), l.accountName, vn);
    }
  }

  // The default BillChange leaves this part of the plan empty, so a plain repost asks for no
  // change to the allocations.
  if (!bills.accounts.empty() || !bills.settlements.empty()) {
    for (const std::string& a : bills.accounts)
      if (!trimmed(a).empty()) p.removeBillsOf.push_back(trimmed(a));
    p.billSettlements = bills.settlements;
    for (posting::SettlementRow& s : p.billSettlements)
      if (trimmed(s.branch).empty()) s.branch = p.branch;
  }
  return p;
}

PostingPlan planJournalRemoval(const std::string& voucherKey, const std::string& date, const std::string& branch) {
  PostingPlan p;
  p.key = journalLedgerKey(voucherKey);
  p.date = trimmed(date);
  p.branch = trimmed(branch);
  p.removeLedger = true;
  p.removeBills = true;
  return p;
}

}  // namespace orv::programs::journal
