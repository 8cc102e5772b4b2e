/*
 * Saves, deletes and reads vouchers of the open company, and works out account balances. A save
 * checks rights and input, confirms that an edited voucher exists and was not posted
 * automatically, completes the input from the company settings and tables, then plans it and
 * applies the plan. A delete takes the same road with a removal plan. Expected failures come back
 * as the refusal text in VoucherSave. The tables are the session's open ones, found by alias, and
 * most lookups go through eachWhere.
 */
#include "programs/vouchers/voucher_save.h"

#include <algorithm>

#include "data/company_globals.h"
#include "data/open_year.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/globals.h"
#include "programs/posting/cash_book.h"
#include "programs/posting/posting_keys.h"
#include "programs/vouchers/instalment_post.h"

namespace orv::programs::vouchers {
namespace {

using engine::Table;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

Table* tableOf(Session& session, const char* alias) { return session.workspace().byAlias(alias); }

// Visits the rows of `alias` whose `field` is `value` (trimmed), through the
// tag of that name when there is one.
template <class Visit>
void eachWhere(Table& t, const char* field, const std::string& value, Visit visit) {
  // The walk goes on from the table's current row after each visit, so a visitor must leave this
  // table where it stands. A visitor also cannot end the walk; its return just moves on to the
  // next row.
  engine::TablePlace keep(t);
  bool tagged = false;
  for (const std::string& name : t.tagNames())
    if (engine::equalsIgnoreCase(name, field)) tagged = true;
  if (tagged) {
    t.setOrder(field);
    const int index = t.fieldIndex(field);
    const auto width = static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(index)].width);
    // The value is fitted to the field's width for the exact seek. Rows with the same key lie
    // together in the tag's order, so the loop can stop at the first different value.
    if (!t.seek(engine::fitText(value, width), engine::CompareMode::Exact)) return;
    for (; !t.eof() && trimmed(t.record().text(field)) == value; t.skip()) visit(t.record());
    return;
  }
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (trimmed(t.record().text(field)) == value) visit(t.record());
}

struct AccountFacts {
  bool found = false;
  std::string name;
  bool outvw = false, instac = false;
};

AccountFacts account(Session& session, const std::string& code) {
  AccountFacts f;
  Table* mas = tableOf(session, "mas");
  if (mas == nullptr || trimmed(code).empty()) return f;
  // Should a code occur twice, the last row visited supplies the facts. An unknown code leaves
  // `found` false and the name empty.
  eachWhere(*mas, "code", trimmed(code), [&](const engine::Record& r) {
    f.found = true;
    f.name = r.trimmed("name");
    f.outvw = r.logical("outvw");
    f.instac = r.logical("instac");
  });
  return f;
}

void name(Session& session, NamedAccount& a) {
  if (!trimmed(a.code).empty()) a.name = account(session, a.code).name;
}

VoucherSave write(Session& session, const PostingPlan& plan) {
  VoucherSave out;
  // A refused plan must not reach applyPlan. A bill settled by someone else in the meantime
  // becomes a refusal with no key; other exceptions pass on to the caller.
  out.refusal = posting::refusalOf(plan);
  if (!out.refusal.empty()) return out;
  try {
    out.key = posting::applyPlan(session, plan);
  } catch (const posting::BillSettledMeanwhile& e) {
    out.refusal = e.what();
    out.key.clear();
  }
  return out;
}

}  // namespace

std::optional<StoredVoucher> readVoucher(Session& session, const std::string& book, const std::string& key) {
  Table* tcbl = tableOf(session, "tcbl");
  if (tcbl == nullptr) return std::nullopt;
  std::optional<StoredVoucher> out;
  eachWhere(*tcbl, "unq", trimmed(key), [&](const engine::Record& r) {
    // The same key can occur in another book, so the book must match too. Once `out` is set, later
    // rows are passed over and the first match stands.
    if (out || r.trimmed("f_mbook") != trimmed(book)) return;
    StoredVoucher v;
    v.book = r.trimmed("f_mbook");
    v.key = r.trimmed("unq");
    v.account = r.trimmed("f_mas");
    v.date = r.trimmed("date");
    v.chequeDate = r.trimmed("vndt");
    v.clearingDate = trimmed(r.date("clrdate"));
    v.agent = r.trimmed("f_magt");
    v.branch = r.trimmed("f_mbrnch");
    v.tdsAccount = r.trimmed("tdsac");
    v.discountAccount = r.trimmed("discac");
    const char* lines[4] = {"desa", "desb", "des3", "des4"};
    for (int i = 0; i < 4; ++i) v.narration[i] = r.trimmed(lines[i]);
    const Amount amt = Amount::ofStored(r.text("amt"));
    v.receipt = !amt.negative();
    v.amount = amt.magnitude();
    v.number = static_cast<std::int64_t>(r.number("vn"));
    v.discount = Amount::ofStored(r.text("disc"));
    v.interest = Amount::ofStored(r.text("intrs"));
    v.commission = Amount::ofStored(r.text("commi"));
    v.tds = Amount::ofStored(r.text("tds"));
    v.bank = r.trimmed("bank");
    v.pstunq = r.trimmed("pstunq");
    out = v;
  });
  return out;
}

void fillFromCompany(Session& session, VoucherInput& in) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  in.fifo = g.FIFO;
  in.chooseDiscountAccount = g.DISCINCBJ;
  in.interestLess = g.INT_LESPST;
  in.lockDate = g.ACCTLOCKDT;
  in.companyDiscount.code = g.cddisc;
  in.interestAccount.code = g.cdintr;
  in.commissionAccount.code = g.cdcomm;
  for (NamedAccount* a : {&in.companyDiscount, &in.interestAccount, &in.commissionAccount, &in.discountAccount,
                          &in.tdsAccount})
    name(session, *a);
  const AccountFacts party = account(session, in.account.code);
  // Blanking an unknown code makes planVoucher refuse with its account message. isContra below
  // sees the result, so a contra's "BBB" account must itself be in the master.
  in.account.code = party.found ? trimmed(in.account.code) : std::string();
  in.account.name = party.name;
  in.billWise = party.outvw;
  if (isContra(in)) {
    in.otherBookBranch.clear();
    if (Table* bk = tableOf(session, "bk"))
      eachWhere(*bk, "code", in.account.code.substr(0, 3),
                [&](const engine::Record& r) { in.otherBookBranch = r.trimmed("f_mbrnch"); });
  }
  // The old date and account come from the stored row and not from the caller, so the lock check
  // and the instalment clean-up work on what is really filed. A clearing date already given is
  // kept.
  if (!trimmed(in.voucherKey).empty())
    if (const auto old = readVoucher(session, in.book, in.voucherKey)) {
      in.oldDate = old->date;
      in.oldAccount = old->account;
      if (in.clearingDate.empty()) in.clearingDate = old->clearingDate;
    }
  in.instalmentTables = tableOf(session, "twslhr") != nullptr && tableOf(session, "twshil") != nullptr;
  in.unpaid.clear();
  in.instalmentAccount = false;
  in.instalmentParty = in.instalmentTables && party.instac && !isContra(in);
  if (in.instalmentParty) {
    const std::string key = trimmed(in.voucherKey).empty() ? std::string() : posting::documentKey(in.book, in.voucherKey);
    in.instalmentAccount = unpaidInstalments(session, in.account.code, key, in.unpaid);
  }
}

namespace {

// Why `in` may not be written as it is given, checked before anything is
// locked: a date that is no real day of the open year, a book that is not
// there, a number or an amount wider than its field. "" when none.
std::string inputRefusal(Session& session, const VoucherInput& in) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (std::string refusal = data::openYearDateRefusal(g, trimmed(in.date)); !refusal.empty()) return refusal;
  bool book = false;
  if (Table* bk = tableOf(session, "bk"))
    if (!trimmed(in.book).empty()) eachWhere(*bk, "code", trimmed(in.book), [&](const engine::Record&) { book = true; });
  if (!book) return kNoBook;
  if (in.number < 0 || in.number > kLargestNumber) return kNumberRefusal;
  Amount all;
  for (const Amount* a : {&in.amount, &in.discount, &in.interest, &in.commission, &in.tds}) {
    // The magnitude is compared so that a large negative figure is caught as well. Five amounts
    // can each pass and still be too large together, which the sum after the loop catches.
    if (a->magnitude() > kLargestAmount) return kAmountTooLarge;
    all += a->magnitude();
  }
  // The party's ledger row holds them together.
  if (all > kLargestAmount) return kAmountTooLarge;
  return {};
}

}  // namespace

// `in` is taken by value because fillFromCompany overwrites parts of it. That call must come
// before planVoucher, which relies on the account names, lock date, old date and unpaid
// instalments it fills in. Everything that can be refused cheaply is refused first.
VoucherSave saveVoucher(Session& session, VoucherInput in, std::string_view menuid) {
  const bool edit = !trimmed(in.voucherKey).empty();
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, edit ? "146" : "136"))
    return {{}, kNotAuthorized};
  if (std::string refusal = inputRefusal(session, in); !refusal.empty()) return {{}, refusal};
  // An edit names a voucher of this book; a key that is not there is not
  // written as a new voucher under a key of its own choosing.
  const auto stored = edit ? readVoucher(session, in.book, in.voucherKey) : std::nullopt;
  if (edit && !stored) return {{}, "Error in Entry Please Edit Directly from Book"};
  if (stored && !stored->pstunq.empty()) return {{}, "Autoposted Entry found, Cann't Edit"};
  fillFromCompany(session, in);
  return write(session, planVoucher(in));
}

VoucherSave deleteVoucher(Session& session, const std::string& book, const std::string& key,
                          std::string_view menuid) {
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "1")) return {{}, kNotAuthorized};
  const auto old = readVoucher(session, book, key);
  if (!old) return {{}, "Error in Entry Please Edit Directly from Book"};
  if (!old->pstunq.empty()) return {{}, "Autoposted Entry found, Cann't Delete"};
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const bool instalments = tableOf(session, "twslhr") != nullptr && tableOf(session, "twshil") != nullptr;
  // The date and account are those of the stored row, so the lock date is tested against the
  // voucher as it is filed.
  return write(session, planVoucherRemoval(book, key, old->date, old->account, g.ACCTLOCKDT, instalments));
}

Amount currentBalance(Session& session, const std::string& code, const std::string& branch,
                      const std::string& date) {
  const std::string account(trimmed(code));
  if (account.size() == 6 && account.compare(3, 3, "BBB") == 0)
    return -posting::bookBalance(session, account.substr(0, 3), trimmed(date));
  Amount sum;
  if (Table* openings = tableOf(session, "masot")) {
    engine::TablePlace keep(*openings);
    openings->setOrder("");
    for (openings->goTop(); !openings->eof(); openings->skip()) {
      const engine::Record r = openings->record();
      if (r.trimmed("code") == trimmed(code) && r.trimmed("f_mbrnch") == trimmed(branch))
        sum += Amount::ofStored(r.text("opbal"));
    }
  }
  if (Table* lgr = tableOf(session, "lgr")) {
    engine::TablePlace keep(*lgr);
    lgr->setOrder("");
    for (lgr->goTop(); !lgr->eof(); lgr->skip()) {
      // Movements up to and including `date` are added to the opening balance, comparing yyyymmdd
      // text. A row with a blank date sorts before any day and is counted.
      const engine::Record r = lgr->record();
      if (r.trimmed("f_mas") == trimmed(code) && r.trimmed("f_mbrnch") == trimmed(branch) &&
          r.trimmed("date") <= trimmed(date))
        sum += Amount::ofStored(r.text("amt"));
    }
  }
  return sum;
}

std::string balanceCaption(const Amount& balance) {
  // Zero belongs to neither side, so it carries no DR or CR.
  if (balance.isZero()) return "0.00";
  return balance.magnitude().text() + (balance.negative() ? " DR" : " CR");
}

}  // namespace orv::programs::vouchers
