/*
 * Works out the effect of saving or deleting a voucher as a plan in memory. planVoucher checks the
 * input, fills the book row or rows, derives the ledger rows from the same signed amounts, then
 * adds settlements and instalment allocations. A refusal comes back as a plan that holds just the
 * message. A removal sets the same removal marks as an edit but adds no new rows. The part that
 * reads tables is allocateUnderLocks, a function stored in the plan to be called later.
 */
#include "programs/vouchers/voucher_plan.h"

#include "programs/vouchers/instalment_post.h"

#include <algorithm>

#include "engine/text.h"
#include "lib/date.h"
#include "programs/posting/posting_keys.h"

namespace orv::programs::vouchers {
namespace {

using posting::LedgerRow;
using posting::VoucherBookRow;

std::string trimmed(const std::string& s) { return std::string(engine::trim(s)); }

std::string cut30(const std::string& s) { return s.size() > 30 ? s.substr(0, 30) : s; }

// Dates are yyyymmdd text, so comparing the strings compares the days: with lock 20240331, the day
// 20240331 is locked and 20240401 is not. A blank lock date or a blank date locks nothing.
bool locked(const std::string& lockDate, const std::string& date) {
  const std::string lock = trimmed(lockDate);
  const std::string d = trimmed(date);
  return !lock.empty() && !d.empty() && d <= lock;
}

// The digits are checked before std::stol, so the conversion cannot throw. "000123" passes, while
// "123" and "000000" fail.
bool validKey(const std::string& key) {
  const std::string k = trimmed(key);
  if (k.size() != 6 || k.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stol(k) > 0;
}

PostingPlan refused(std::string message) {
  PostingPlan p;
  p.refusal = std::move(message);
  return p;
}

// Appends a ledger row of the voucher (every row carries the book and the
// voucher number).
LedgerRow& row(PostingPlan& p, const VoucherInput& in, const NamedAccount& account, const char* label,
               const Amount& amt, std::string desa) {
  LedgerRow r;
  r.account = account.code;
  r.label = label;
  r.amt = amt;
  r.desa = cut30(desa);
  r.vn = static_cast<double>(in.number);
  r.f_mbook = in.book;
  p.ledger.push_back(std::move(r));
  // The reference points into the vector, so it holds just until the next row is appended; callers
  // finish their narration lines before they call again.
  return p.ledger.back();
}

}  // namespace

bool isBankBook(const std::string& book) { return !book.empty() && book[0] == 'B'; }

// A contra's account code is the other book's three characters followed by "BBB": "C01BBB" stands
// for the book C01.
bool isContra(const VoucherInput& in) {
  const std::string a = trimmed(in.account.code);
  return a.size() == 6 && a.substr(3) == "BBB";
}

std::string tdsNarration(bool bankBook, std::int64_t number) {
  return std::string("T.D.S. vide ") + (bankBook ? "Chq/DD " : "R.No.") + std::to_string(number);
}

std::string firstNarrationLine(const std::string& typed, bool bankBook, std::int64_t number,
                               const std::string& bankName, const std::string& chequeDate,
                               const std::string& agentShortName) {
  std::string line = number != 0 ? std::string(bankBook ? "Chq." : "Rec.") + std::to_string(number) + " " : typed;
  if (!trimmed(bankName).empty()) line += trimmed(bankName) + " ";
  if (!trimmed(chequeDate).empty()) line += "Dt:" + c8toc8(trimmed(chequeDate));
  if (!trimmed(agentShortName).empty()) line += "-" + trimmed(agentShortName);
  return cut30(line);
}

std::vector<posting::InstalmentAllocation> allocateInstalments(const std::vector<UnpaidInstalment>& unpaid,
                                                               const Amount& amount, const std::string& account,
                                                               const std::string& date) {
  std::vector<posting::InstalmentAllocation> out;
  Amount remaining = amount;
  const Date paid = Date::fromStored(date);
  for (std::size_t i = 0; i < unpaid.size(); ++i) {
    // With three dues of 100.00, an amount of 150.00 gives 100.00, then 50.00, and stops. A
    // payment of -80.00 is smaller than the first due, so the first instalment takes all of it. An
    // amount above the total of the dues leaves its excess unallocated.
    if (i > 0 && remaining.paise() <= 0) break;
    const UnpaidInstalment& u = unpaid[i];
    const Amount share = u.due <= remaining ? u.due : remaining;
    posting::InstalmentAllocation a{u.eunq, u.eiunq, u.unq, account, u.bn, u.book, u.bndt, u.cd, share, 0};
    const Date due = Date::fromStored(u.instdate);
    if (!paid.empty() && !due.empty()) a.lpdays = static_cast<int>(paid.daysSince(due));
    out.push_back(a);
    remaining -= share;
  }
  return out;
}

PostingPlan planVoucher(const VoucherInput& in) {
  // An old date alone also counts as an edit, so a voucher that has lost its key is refused by
  // validKey below and not saved as new. Both dates are checked against the lock, or an edit could
  // move a voucher out of the locked period.
  const bool editing = !trimmed(in.voucherKey).empty() || !trimmed(in.oldDate).empty();
  if (locked(in.lockDate, in.date) || (editing && locked(in.lockDate, in.oldDate)))
    return refused("Invalid Date Invoked !!     ");
  if (in.amount.isZero()) return refused("Zero amount not acceptable");
  const bool contra = isContra(in);
  const bool billWise = !in.fifo && in.billWise && !contra;
  // The adjustment must match the present figures: 1000.00 with a commission of 20.00 needs 980.00
  // spread. Changing either figure afterwards makes the adjustment stale and the save is refused.
  if (billWise && (!in.adjustedAmount || *in.adjustedAmount != in.amount - in.commission))
    return refused("Please Adjust Bill To Bill First");
  if (trimmed(in.account.code).empty()) return refused("error in a/c name, please check");
  if (editing && !validKey(in.voucherKey)) return refused("Error in Entry Please Edit Directly from Book");
  for (const Amount* a : {&in.amount, &in.discount, &in.interest, &in.commission, &in.tds})
    if (a->negative()) return refused("Negative amount not acceptable");

  const bool bank = isBankBook(in.book);
  auto signedBy = [&](const Amount& a) { return in.receipt ? a : Amount() - a; };
  // A contra carries only its amount; so does a cash book's commission.
  const Amount D = contra ? Amount() : in.discount;
  const Amount I = contra ? Amount() : in.interest;
  const Amount T = contra ? Amount() : in.tds;
  const Amount K = (contra || !bank) ? Amount() : in.commission;

  PostingPlan p;
  p.voucher.emplace();
  PostingPlan::Voucher& v = *p.voucher;
  v.book = trimmed(in.book);
  v.voucherKey = editing ? trimmed(in.voucherKey) : std::string();
  v.removeRows = editing;
  p.key = editing ? posting::documentKey(in.book, in.voucherKey) : std::string();
  p.date = trimmed(in.date);
  p.branch = trimmed(in.branch);
  p.removeLedger = editing;
  p.removeBills = editing;
  p.settlementDate = p.date;

  VoucherBookRow r;
  r.book = v.book;
  r.account = trimmed(in.account.code);
  r.amt = signedBy(in.amount);
  r.vn = in.number;
  r.vndt = trimmed(in.chequeDate);
  r.disc = D;
  r.intrs = I;
  r.commi = K;
  r.tds = T;
  r.desa = cut30(in.narration[0]);
  r.desb = cut30(in.narration[1]);
  r.des3 = cut30(in.narration[2]);
  r.des4 = cut30(in.narration[3]);
  r.tdsac = T.isZero() ? std::string() : trimmed(in.tdsAccount.code);
  // The reference binds to one of two members of `in`, so no copy is made; a blank choice on the
  // screen falls back to the company's account.
  const NamedAccount& discAc = in.chooseDiscountAccount && !trimmed(in.discountAccount.code).empty()
                                   ? in.discountAccount
                                   : in.companyDiscount;
  r.discac = D.isZero() ? std::string() : trimmed(discAc.code);
  r.bank = cut30(trimmed(in.bankName));
  r.clrdate = trimmed(in.clearingDate);
  r.branch = p.branch;
  r.agent = trimmed(in.agent);
  v.rows.push_back(r);

  // The mirror row swaps book and account and negates the amount: a receipt of 500.00 in B01 from
  // "C01BBB" adds a row in C01 with account "B01BBB" and -500.00.
  if (contra) {
    VoucherBookRow m;
    m.book = r.account.substr(0, 3);
    m.account = v.book + "BBB";
    m.amt = Amount() - r.amt;
    m.vn = r.vn;
    m.vndt = r.vndt;
    m.disc = r.disc;
    m.desa = r.desa;
    m.desb = r.desb;
    m.branch = trimmed(in.otherBookBranch);
    m.agent = r.agent;
    v.rows.push_back(m);
    return p;  // a contra has no ledger rows
  }

  // The party row, net of the commission (and of the interest while
  // INT_LESPST is on, which nets it into this one row).
  Amount party = signedBy(in.amount - K);
  // Take a receipt with A 1000, D 50, I 20, K 10 and T 30. The party rows are 990, 50, -20 and 30,
  // in all 1050; with interestLess the first is 970 and the -20 row is left out, again 1050. The
  // other accounts get -50, 20, 10 and -30, so all rows together come to A, and toAllocate below
  // is 1050 too.
  if (in.interestLess) party -= signedBy(I);
  LedgerRow& pr = row(p, in, in.account, "Party A/c", party, in.narration[0]);
  pr.desb = cut30(in.narration[1]);
  pr.des3 = cut30(in.narration[2]);
  pr.des4 = cut30(in.narration[3]);
  auto narrated = [&](LedgerRow& lr) {
    lr.desb = cut30(in.narration[0]);
    lr.des3 = cut30(in.narration[1]);
    lr.des4 = cut30(in.narration[2]);
  };
  // The discount, interest, commission and TDS accounts' rows name the
  // party, so each account's ledger shows whose they are.
  if (!D.isZero()) {
    narrated(row(p, in, in.account, "Party A/c", signedBy(D), "DISCOUNT A/C"));
    row(p, in, discAc, "3 Discount A/c", Amount() - signedBy(D), in.account.name);
  }
  if (!I.isZero()) {
    if (!in.interestLess) narrated(row(p, in, in.account, "Party A/c", Amount() - signedBy(I), "INTEREST A/C"));
    row(p, in, in.interestAccount, "1 Interest A/c", signedBy(I), in.account.name);
  }
  if (!K.isZero()) {
    LedgerRow& c = row(p, in, in.commissionAccount, "Bank Commission A/c", signedBy(K), in.account.name);
    c.desb = cut30(in.narration[0]);
  }
  if (!T.isZero()) {
    row(p, in, in.account, "Party A/c", signedBy(T), tdsNarration(bank, in.number));
    row(p, in, in.tdsAccount, "TDS A/c", Amount() - signedBy(T), in.account.name);
  }

  if (billWise) {
    p.billSettlements = in.settlements;
    for (posting::SettlementRow& st : p.billSettlements)
      if (st.branch.empty()) st.branch = p.branch;
  }
  if (in.instalmentTables) {
    v.reallocate = true;
    v.instalmentAccounts.push_back(r.account);
    // When an edit moves the voucher to another account, the old account is listed as well, since
    // its instalments lose this voucher's allocation.
    if (!trimmed(in.oldAccount).empty() && trimmed(in.oldAccount) != r.account)
      v.instalmentAccounts.push_back(trimmed(in.oldAccount));
    const Amount toAllocate = signedBy(in.amount) + D - I - K + T;
    if (in.instalmentAccount) v.instalments = allocateInstalments(in.unpaid, toAllocate, r.account, p.date);
    if (in.instalmentParty) {
      const std::string account = r.account, date = p.date;
      // The amount, account and date are captured by value because the function runs after
      // planVoucher has returned and its locals are gone. It reads the unpaid instalments afresh,
      // as another seat may have settled some since `in` was filled.
      v.allocateUnderLocks = [toAllocate, account, date](Session& session, const std::string& key) {
        std::vector<UnpaidInstalment> open;
        if (!unpaidInstalments(session, account, key, open)) return std::vector<posting::InstalmentAllocation>();
        return allocateInstalments(open, toAllocate, account, date);
      };
    }
  }
  return p;
}

PostingPlan planVoucherRemoval(const std::string& book, const std::string& voucherKey, const std::string& date,
                               const std::string& account, const std::string& lockDate, bool instalmentTables) {
  if (locked(lockDate, date)) return refused("Invalid Date Invoked !!     ");
  if (!validKey(voucherKey)) return refused("Error in Entry Please Edit Directly from Book");
  PostingPlan p;
  p.key = posting::documentKey(book, voucherKey);
  p.date = trimmed(date);
  p.removeLedger = true;
  p.removeBills = true;
  p.voucher.emplace();
  p.voucher->book = trimmed(book);
  p.voucher->voucherKey = trimmed(voucherKey);
  p.voucher->removeRows = true;
  // Without an account there is nothing to name for summing again, so the reallocation is left
  // off.
  if (instalmentTables && !trimmed(account).empty()) {
    p.voucher->reallocate = true;
    p.voucher->instalmentAccounts.push_back(trimmed(account));
  }
  return p;
}

}  // namespace orv::programs::vouchers
