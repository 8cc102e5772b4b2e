/*
 * Keeps vehicle registrations and the receipts linked to them, and posts a registration to the
 * ledger as one debit and one credit. Saving goes from the rights check through validation to a
 * locked unit, in which the record, the receipt link and the ledger rows change together. A
 * receipt is pending while its `unq_vrto` is empty and taken once that holds a registration's key.
 * Registration rows are formed in planRegistration alone, which the save, the toggles and the bulk
 * planning share. Saving or deleting a receipt posts nothing.
 */
#include "programs/posting/registration_posting.h"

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
#include "programs/posting/cover_note_posting.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }
std::string rightTrimmed(std::string_view s) { return std::string(engine::trimRight(s)); }

constexpr std::int64_t kMoneyLimitPaise = 999999999;  // N10.2: 9999999.99
// Both ends are included: 0.00 and 9999999.99 pass, while a negative amount or 10000000.00 does
// not. Zero totals are refused separately by the callers that need it.
bool moneyFits(const Amount& a) { return a.paise() >= 0 && a.paise() <= kMoneyLimitPaise; }

std::string nameIn(engine::Table& mas, const std::string& code) { return rows::fieldByCode(mas, code); }

// A date belongs to the open year when the check has nothing to say against it, so the refusal
// text itself is dropped here.
bool inOpenYear(const data::CompanyGlobals& g, const std::string& date) {
  return data::openYearDateRefusal(g, trimmed(date)).empty();
}

// Codes and dates are trimmed on both sides so that they compare equal to keys elsewhere; names,
// the address and the registration number lose only trailing blanks. A field added here also
// belongs in registrationValues, or a save will not store it.
Registration registrationOf(const engine::Record& r) {
  Registration n;
  n.unq = r.trimmed("unq");
  n.slno = static_cast<std::int64_t>(r.number("slno"));
  n.date = r.trimmed("date");
  n.regno = rightTrimmed(r.text("regno"));
  n.debit = r.trimmed("f_mas");
  n.credit = r.trimmed("f_mas2");
  n.make = r.trimmed("f_mcmpny");
  n.model = r.trimmed("f_mprd");
  n.vehicle = r.trimmed("f_mbatch");
  n.pname = rightTrimmed(r.text("pname"));
  n.padd1 = rightTrimmed(r.text("padd1"));
  n.pcity = rightTrimmed(r.text("pcity"));
  n.chessdtl = rightTrimmed(r.text("chessdtl"));
  n.price = Amount::ofStored(r.text("price"));
  n.rtoper = Decimal::ofStored(r.text("rtoper"));
  n.rto = Amount::ofStored(r.text("rto"));
  n.green = Amount::ofStored(r.text("green"));
  n.regfee = Amount::ofStored(r.text("regfee"));
  n.smart = Amount::ofStored(r.text("smart"));
  n.numplate = Amount::ofStored(r.text("numplate"));
  n.hypfee = Amount::ofStored(r.text("hypfee"));
  n.offexp = Amount::ofStored(r.text("offexp"));
  n.oth = Amount::ofStored(r.text("oth"));
  n.amount = Amount::ofStored(r.text("amount"));
  n.postyn = static_cast<int>(r.number("postyn"));
  n.recno = static_cast<std::int64_t>(r.number("recno"));
  n.recdate = r.trimmed("recdate");
  n.recamt = Amount::ofStored(r.text("recamt"));
  return n;
}

// The key `unq` is left out on purpose of use: an edit replaces these fields and cannot change the
// key, while an addition puts it in front itself.
RowValues registrationValues(const Registration& n) {
  return {{"date", Value(n.date)},
          {"recdate", Value(n.recdate)},
          {"amount", Value(n.amount.text())},
          {"f_mas", Value(n.debit)},
          {"slno", Value(static_cast<double>(n.slno))},
          {"regno", Value(n.regno)},
          {"f_mas2", Value(n.credit)},
          {"f_mcmpny", Value(n.make)},
          {"f_mprd", Value(n.model)},
          {"f_mbatch", Value(n.vehicle)},
          {"price", Value(n.price.text())},
          {"pname", Value(n.pname)},
          {"padd1", Value(n.padd1)},
          {"pcity", Value(n.pcity)},
          {"chessdtl", Value(n.chessdtl)},
          {"postyn", Value(static_cast<double>(n.postyn))},
          {"recno", Value(static_cast<double>(n.recno))},
          {"recamt", Value(n.recamt.text())},
          {"rto", Value(n.rto.text())},
          {"green", Value(n.green.text())},
          {"rtoper", Value(n.rtoper.text())},
          {"regfee", Value(n.regfee.text())},
          {"smart", Value(n.smart.text())},
          {"numplate", Value(n.numplate.text())},
          {"hypfee", Value(n.hypfee.text())},
          {"offexp", Value(n.offexp.text())},
          {"oth", Value(n.oth.text())}};
}

RegistrationReceipt receiptOf(const engine::Record& r) {
  RegistrationReceipt c;
  c.unq = r.trimmed("unq");
  c.recno = static_cast<std::int64_t>(r.number("recno"));
  c.date = r.trimmed("date");
  c.account = r.trimmed("f_mas");
  c.amt = Amount::ofStored(r.text("amt"));
  c.registration = r.trimmed("unq_vrto");
  return c;
}

// Gives the first record with this key, or 0 when there is none; callers must test for 0 before
// moving to the row.
std::uint32_t rowOf(engine::Table& t, const std::string& unq) {
  const auto rows = detail::recordsWith(t, "unq", unq, [](const engine::Record&) { return true; });
  return rows.empty() ? 0 : rows.front();
}

// The plan of `r` as its save, Space and F10 post it.
PostingPlan planOf(Session& session, engine::Table& mas, const Registration& r) {
  // The branch is the session's own, so saving or toggling posts under the branch in use at that
  // moment; planRegistrations lets its caller choose the branch instead.
  const data::CompanyGlobals& g = data::companyGlobals(session);
  return planRegistration(r, nameIn(mas, r.debit), nameIn(mas, r.credit), session.globals().branchcode,
                          inOpenYear(g, r.date));
}

// Every receipt linked to `unq` released.
void releaseReceipts(engine::Table& receipts, const std::string& unq) {
  // The matching records are collected before the loop starts, so blanking the very field they
  // were found by does not disturb the search.
  for (std::uint32_t r :
       detail::recordsWith(receipts, "unq_vrto", unq, [](const engine::Record&) { return true; })) {
    receipts.go(r);
    receipts.replace("unq_vrto", Value(std::string()));
  }
}

}  // namespace

// The tax is a percentage of the price, rounded by roundedPercent: a price of 50000.00 at 6
// percent gives 3000.00.
Amount registrationRto(const Amount& price, const Decimal& rtoPct) { return roundedPercent(price, rtoPct); }

// Whatever `rto` and `amount` the caller filled in is replaced, so the total cannot disagree with
// its parts. The price only serves to work out the tax and is not added: tax 3000.00, registration
// fee 600.00 and smart 200.00 make 3800.00.
Registration withRegistrationAmount(Registration r) {
  r.rto = registrationRto(r.price, r.rtoper);
  r.amount = r.rto + r.green + r.regfee + r.smart + r.numplate + r.hypfee + r.offexp + r.oth;
  return r;
}

PostingPlan planRegistration(const Registration& r, const std::string& debitName, const std::string& creditName,
                             const std::string& branch, bool inYear) {
  PostingPlan plan;
  plan.key = vehicleRegistrationKey(r.unq);
  plan.date = trimmed(r.date);
  plan.branch = branch;
  // Set before the early return, so posting again replaces the key's earlier rows and an unposted
  // registration still loses the ones it had.
  plan.removeLedger = true;
  // Only 1 means posted; both 0, which a toggle writes, and 2, which a save writes, lead to a plan
  // without rows. So does a date outside the open year.
  if (r.postyn != 1 || !inYear) {
    plan.removesOnly = true;
    return plan;
  }
  const std::string narration = "Veh.Reg.No: " + rightTrimmed(r.regno);
  LedgerRow debit;
  debit.account = trimmed(r.debit);
  debit.label = "Debit Party A/c";
  // A debit is negative and a credit positive, and magnitude() keeps that so whatever the sign of
  // the total. A total of 3800.00 gives -3800.00 and 3800.00, each row naming the other party.
  debit.amt = -r.amount.magnitude();
  debit.desa = creditName;
  debit.desb = narration;
  LedgerRow credit;
  credit.account = trimmed(r.credit);
  credit.label = "Credit Party A/c";
  credit.amt = r.amount.magnitude();
  credit.desa = debitName;
  credit.desb = narration;
  plan.ledger = {std::move(debit), std::move(credit)};
  return plan;
}

// Returns the first fault found, with the name of the field it concerns; an empty message means
// the registration can be saved. The total is worked out again here, so a caller may pass an entry
// whose `rto` and `amount` are not yet filled in.
RegistrationFault registrationFault(const Registration& in, const data::CompanyGlobals& company) {
  const Registration r = withRegistrationAmount(in);
  if (r.slno < 0 || r.slno > 9999999) return {"Serial No. takes at most 7 digits, Please Check!", "slno"};
  if (std::string refusal = data::openYearDateRefusal(company, trimmed(r.date)); !refusal.empty())
    return {refusal, "date"};
  // Trailing blanks do not count towards the 15, in line with how the number is read back.
  if (engine::trimRight(r.regno).size() > 15) return {"Reg No. takes at most 15 characters, Please Check!", "regno"};
  if (!moneyFits(r.price)) return {"Price must lie from 0 to 9999999.99, Please Check!", "price"};
  // Comparing the rate with itself rounded to three decimals catches finer input: 7.125 passes,
  // while 7.1255 changes when rounded and is refused. The upper limit, 99999 with three decimals,
  // is 99.999.
  if (r.rtoper.negative() || r.rtoper.rounded(3) != r.rtoper || Decimal(99999, 3) < r.rtoper)
    return {"RTO % must lie from 0 to 99.999, Please Check!", "rtoper"};
  for (const Amount* a : {&r.green, &r.regfee, &r.smart, &r.numplate, &r.hypfee, &r.offexp, &r.oth})
    if (!moneyFits(*a)) return {"A charge must lie from 0 to 9999999.99, Please Check!", "charges"};
  // Each charge may fit while their sum does not: 6000000.00 and 5000000.00 make 11000000.00,
  // which is over the limit.
  if (!moneyFits(r.rto) || !moneyFits(r.amount)) return {"Amount is beyond 9999999.99, Please Check!", "amount"};
  if (r.amount.isZero()) return {kRegistrationZero, "amount"};
  if (r.recno < 0 || r.recno > 9999999) return {"Receipt No takes at most 7 digits, Please Check!", "recno"};
  if (!moneyFits(r.recamt)) return {"Receipt Amt must lie from 0 to 9999999.99, Please Check!", "recamt"};
  // The receipt date may stay blank, but once given it must lie in the open year like the
  // registration's date.
  if (!trimmed(r.recdate).empty())
    if (std::string refusal = data::openYearDateRefusal(company, trimmed(r.recdate)); !refusal.empty())
      return {refusal, "recdate"};
  return {};
}

// Rights and input are checked before any table is opened. The result is told by its fields: `unq`
// is filled in only after the commit, `refusal` says why nothing was saved, and `receiptNotValid`
// is a notice that does not stop the save.
RegistrationSave saveRegistration(Session& session, const Registration& in, bool add) {
  RegistrationSave out;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kRegistrationMenu, add ? "136" : "146")) {
    out.rightsRefused = true;
    return out;
  }
  Registration r = withRegistrationAmount(in);
  // A save stores either 1 or 2, so any other mark, including the 0 left by a toggle, becomes 2
  // and stays unposted.
  if (r.postyn != 1) r.postyn = 2;
  if (RegistrationFault f = registrationFault(r, g); !f.message.empty()) {
    out.refusal = f.message;
    return out;
  }
  engine::Table& vrto = detail::openTable(session, "vrto");
  engine::Table& receipts = detail::openTable(session, "vrtorc");
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keepR(vrto), keepC(receipts);
  engine::Unit unit(vrto);
  TableLock lockR(session, vrto);
  TableLock lockC(session, receipts);
  std::uint32_t row = 0;
  if (add) {
    // The key is drawn while the table lock is held and before the record is appended, because the
    // receipt link and the ledger key are both built on it.
    const std::optional<std::string> key = lines::drawKey(vrto, "unq", 6);
    if (!key) {
      out.refusal = "No more registrations can be numbered (the keys are used up)";
      return out;
    }
    r.unq = *key;
  } else {
    row = rowOf(vrto, r.unq);
    if (row == 0) {
      out.refusal = "Registration Not Found";
      return out;
    }
  }
  // The receipt, read under the receipts' lock: one linked meanwhile by
  // another seat is no longer pending.
  std::uint32_t receipt = 0;
  {
    detail::KeepPlace keep(receipts);
    receipts.setOrder("");
    for (receipts.goTop(); !receipts.eof() && receipt == 0; receipts.skip()) {
      const engine::Record c = receipts.record();
      const std::string link = c.trimmed("unq_vrto");
      // A receipt fits when it is on the debit party, carries the entered receipt number and is
      // free. On an edit, one already linked to this same registration also counts, so saving
      // again without changes still finds it.
      if (c.trimmed("f_mas") == trimmed(r.debit) && static_cast<std::int64_t>(c.number("recno")) == r.recno &&
          (link.empty() || (!add && link == r.unq)))
        receipt = c.recno();
    }
  }
  out.receiptNotValid = receipt == 0;
  RowValues values = registrationValues(r);
  if (add) {
    // Only a new record carries its key among the values; the edit below keeps the one it has.
    values.insert(values.begin(), std::make_pair(std::string("unq"), Value(r.unq)));
    vrto.appendRecord(values);
  } else {
    vrto.go(row);
    vrto.replace(values);
  }
  if (receipt != 0) {
    // Earlier links are released first, so changing the receipt number leaves the registration
    // with just the new receipt. Without a match this step is skipped and existing links stay as
    // they are.
    releaseReceipts(receipts, r.unq);
    receipts.go(receipt);
    receipts.replace("unq_vrto", Value(r.unq));
  }
  const PostingPlan plan = planOf(session, mas, r);
  // The accounts are checked only now, after the record and the link are written, so a refusal
  // must roll both back.
  if (std::string refusal = refusalOf(plan); !refusal.empty()) {
    unit.rollback();
    out.refusal = refusal;
    // Nothing was saved, so the notice about the receipt is withdrawn and the caller sees the
    // refusal alone.
    out.receiptNotValid = false;
    return out;
  }
  applyPlan(session, plan);
  unit.commit();
  out.unq = r.unq;
  return out;
}

// False covers both a missing right and an unknown key. The record, the receipt links and the
// ledger rows go in one unit, and the receipts released here are pending again and can be used for
// another registration.
bool deleteRegistration(Session& session, const std::string& unq) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kRegistrationMenu, "1")) return false;
  engine::Table& vrto = detail::openTable(session, "vrto");
  engine::Table& receipts = detail::openTable(session, "vrtorc");
  detail::KeepPlace keepR(vrto), keepC(receipts);
  engine::Unit unit(vrto);
  TableLock lockR(session, vrto);
  TableLock lockC(session, receipts);
  const std::uint32_t row = rowOf(vrto, unq);
  if (row == 0) return false;
  vrto.go(row);
  vrto.deleteRecord();
  releaseReceipts(receipts, unq);
  PostingPlan removal;
  removal.key = vehicleRegistrationKey(unq);
  removal.removeLedger = true;
  // There is no registration left to post, so the plan only takes away the rows under its key.
  removal.removesOnly = true;
  applyPlan(session, removal);
  unit.commit();
  return true;
}

namespace {

// Flips the posting of the registration at `row`, when it is of the open
// year (another year's keeps its mark and gets no rows here) and its rows
// can be written (both parties named). False when it is left as it was.
bool flip(Session& session, engine::Table& vrto, engine::Table& mas, std::uint32_t row) {
  vrto.go(row);
  Registration r = registrationOf(vrto.record());
  if (!inOpenYear(data::companyGlobals(session), r.date)) return false;
  // Posted (1) becomes 0, and anything else, 0 or 2 alike, becomes 1.
  r.postyn = r.postyn == 1 ? 0 : 1;
  const PostingPlan plan = planOf(session, mas, r);
  // Tested before the first write, so a refused registration needs no rollback. The bulk toggle
  // relies on this to pass over it and keep the others in the same unit.
  if (!refusalOf(plan).empty()) return false;
  vrto.go(row);
  vrto.replace("postyn", Value(static_cast<double>(r.postyn)));
  applyPlan(session, plan);
  return true;
}

}  // namespace

bool toggleRegistration(Session& session, const std::string& unq) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kRegistrationMenu, "146")) return false;
  engine::Table& vrto = detail::openTable(session, "vrto");
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keep(vrto);
  engine::Unit unit(vrto);
  TableLock lock(session, vrto);
  const std::uint32_t row = rowOf(vrto, unq);
  if (row == 0) return false;
  const bool flipped = flip(session, vrto, mas, row);
  // Committing is right even when nothing was flipped, since flip writes only after all its checks
  // have passed.
  unit.commit();
  return flipped;
}

// Turns each registration round by itself instead of bringing them all to one state: with two
// posted and one not, the outcome is one posted and two not, provided none is passed over. True
// means that the run took place, not that a record changed.
bool toggleAllRegistrations(Session& session) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kRegistrationMenu, "146")) return false;
  engine::Table& vrto = detail::openTable(session, "vrto");
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keep(vrto);
  engine::Unit unit(vrto);
  TableLock lock(session, vrto);
  // The record numbers are gathered first because flip moves the table and rewrites rows, which
  // would upset a walk still under way.
  std::vector<std::uint32_t> rows;
  vrto.setOrder("");
  for (vrto.goTop(); !vrto.eof(); vrto.skip()) rows.push_back(vrto.recno());
  for (std::uint32_t row : rows) flip(session, vrto, mas, row);
  unit.commit();
  return true;
}

std::optional<Registration> readRegistration(Session& session, const std::string& unq) {
  return detail::readByKey<Registration>(session, "vrto", unq, registrationOf);
}

std::int64_t nextRegistrationSerial(Session& session) { return detail::nextAfterLatest(session, "vrto", "slno"); }

std::vector<RegistrationRow> registrationList(Session& session) {
  std::vector<RegistrationRow> out;
  engine::Table* vrto = session.workspace().byAlias("vrto");
  // A table that is not open gives an empty list and not an error.
  if (vrto == nullptr) return out;
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keep(*vrto);
  vrto->setOrder("");
  for (vrto->goTop(); !vrto->eof(); vrto->skip()) {
    const Registration r = registrationOf(vrto->record());
    RegistrationRow row{r.unq, r.date, r.slno, r.postyn == 1, nameIn(mas, r.debit), nameIn(mas, r.credit), r.regno,
                        r.amount};
    // An account without a name is shown by its code, so the row can still be told apart.
    if (row.debitName.empty()) row.debitName = r.debit;
    if (row.creditName.empty()) row.creditName = r.credit;
    out.push_back(std::move(row));
  }
  // Serial numbers compare as numbers, so 9 comes before 10 on the same date; the key decides
  // between equal serials and keeps the order fixed.
  std::stable_sort(out.begin(), out.end(), [](const RegistrationRow& a, const RegistrationRow& b) {
    return std::tie(a.date, a.slno, a.unq) < std::tie(b.date, b.slno, b.unq);
  });
  return out;
}

// Forms the plans without applying them. Each record yields one, so an unposted registration or
// one from another year appears as a plan that only removes.
std::vector<PostingPlan> planRegistrations(Session& session,
                                           const std::function<std::string(const std::string&)>& accountName,
                                           const std::function<std::string(const std::string&)>& branchOf,
                                           const std::string& fallbackBranch) {
  std::vector<PostingPlan> out;
  engine::Table* vrto = session.workspace().byAlias("vrto");
  if (vrto == nullptr) return out;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  detail::KeepPlace keep(*vrto);
  vrto->setOrder("");
  for (vrto->goTop(); !vrto->eof(); vrto->skip()) {
    const Registration r = registrationOf(vrto->record());
    // The branch is asked for by ledger key, and a blank answer falls back to the given branch.
    std::string branch = branchOf(vehicleRegistrationKey(r.unq));
    if (trimmed(branch).empty()) branch = fallbackBranch;
    out.push_back(planRegistration(r, accountName(r.debit), accountName(r.credit), branch, inOpenYear(g, r.date)));
  }
  return out;
}

// ---- receipts

std::optional<RegistrationReceipt> pendingReceiptOf(Session& session, const std::string& account) {
  engine::Table* receipts = session.workspace().byAlias("vrtorc");
  // A blank account is turned away here, as it would otherwise match a pending receipt stored
  // without a party.
  if (receipts == nullptr || trimmed(account).empty()) return std::nullopt;
  detail::KeepPlace keep(*receipts);
  receipts->setOrder("");
  for (receipts->goTop(); !receipts->eof(); receipts->skip()) {
    const engine::Record c = receipts->record();
    // The first free receipt met in the walk is the answer, even if the account has several.
    if (c.trimmed("f_mas") == trimmed(account) && c.trimmed("unq_vrto").empty()) return receiptOf(c);
  }
  return std::nullopt;
}

// The checks run before the table is opened, and `unq` in the result is set only after the commit.
// The link field is not taken from the caller: `registration` in the entry has no effect here,
// because links are made and released on the registration's side.
ReceiptSave saveReceipt(Session& session, const RegistrationReceipt& c, bool add) {
  ReceiptSave out;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kReceiptMenu, add ? "136" : "146")) {
    out.rightsRefused = true;
    return out;
  }
  if (c.recno < 0 || c.recno > 9999999) {
    out.refusal = "Serial No. takes at most 7 digits, Please Check!";
    return out;
  }
  if (std::string refusal = data::openYearDateRefusal(g, trimmed(c.date)); !refusal.empty()) {
    out.refusal = refusal;
    return out;
  }
  if (!moneyFits(c.amt)) {
    out.refusal = "Amount must lie from 0 to 9999999.99, Please Check!";
    return out;
  }
  if (c.amt.isZero()) {
    out.refusal = kRegistrationZero;
    return out;
  }
  engine::Table& receipts = detail::openTable(session, "vrtorc");
  detail::KeepPlace keep(receipts);
  engine::Unit unit(receipts);
  TableLock lock(session, receipts);
  const RowValues values = {{"date", Value(trimmed(c.date))},
                            {"amt", Value(c.amt.text())},
                            {"f_mas", Value(trimmed(c.account))},
                            {"recno", Value(static_cast<double>(c.recno))}};
  std::string unq = c.unq;
  if (add) {
    const std::optional<std::string> key = lines::drawKey(receipts, "unq", 6);
    if (!key) {
      out.refusal = "No more receipts can be numbered (the keys are used up)";
      return out;
    }
    unq = *key;
    RowValues row = values;
    row.insert(row.begin(), std::make_pair(std::string("unq"), Value(unq)));
    // A new receipt starts without a link, which makes it pending.
    row.emplace_back("unq_vrto", Value(std::string()));
    receipts.appendRecord(row);
  } else {
    const std::uint32_t row = rowOf(receipts, unq);
    if (row == 0) {
      out.refusal = "Receipt Not Found";
      return out;
    }
    receipts.go(row);
    receipts.replace(values);  // its link stays
  }
  unit.commit();
  out.unq = unq;
  return out;
}

// Removes the receipt record only; a registration that was linked to it keeps its own copy of the
// receipt number, date and amount.
bool deleteReceipt(Session& session, const std::string& unq) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, kReceiptMenu, "1")) return false;
  engine::Table& receipts = detail::openTable(session, "vrtorc");
  detail::KeepPlace keep(receipts);
  engine::Unit unit(receipts);
  TableLock lock(session, receipts);
  const std::uint32_t row = rowOf(receipts, unq);
  if (row == 0) return false;
  receipts.go(row);
  receipts.deleteRecord();
  unit.commit();
  return true;
}

std::optional<RegistrationReceipt> readReceipt(Session& session, const std::string& unq) {
  return detail::readByKey<RegistrationReceipt>(session, "vrtorc", unq, receiptOf);
}

std::int64_t nextReceiptNumber(Session& session) { return detail::nextAfterLatest(session, "vrtorc", "recno"); }

std::vector<ReceiptRow> receiptList(Session& session, ReceiptFilter filter) {
  std::vector<ReceiptRow> out;
  engine::Table* receipts = session.workspace().byAlias("vrtorc");
  if (receipts == nullptr) return out;
  engine::Table& mas = detail::openTable(session, "mas");
  engine::Table* vrto = session.workspace().byAlias("vrto");
  detail::KeepPlace keep(*receipts);
  receipts->setOrder("");
  for (receipts->goTop(); !receipts->eof(); receipts->skip()) {
    const RegistrationReceipt c = receiptOf(receipts->record());
    // Received keeps linked receipts and Pending keeps free ones; any other filter value lets both
    // through.
    if ((filter == ReceiptFilter::Received && c.registration.empty()) ||
        (filter == ReceiptFilter::Pending && !c.registration.empty()))
      continue;
    ReceiptRow row{c.unq, c.date, c.recno, nameIn(mas, c.account), c.amt, ""};
    if (row.party.empty()) row.party = c.account;
    // The registration number is an extra: if the registrations table is not open or the linked
    // record is gone, the column stays empty and the receipt is still listed.
    if (!c.registration.empty() && vrto != nullptr) {
      detail::KeepPlace keepV(*vrto);
      detail::eachWith(*vrto, "unq", c.registration, [&](const engine::Record& r) {
        row.registration = rightTrimmed(r.text("regno"));
        return false;
      });
    }
    out.push_back(std::move(row));
  }
  std::stable_sort(out.begin(), out.end(), [](const ReceiptRow& a, const ReceiptRow& b) {
    return std::tie(a.date, a.recno, a.unq) < std::tie(b.date, b.recno, b.unq);
  });
  return out;
}

}  // namespace orv::programs::posting
