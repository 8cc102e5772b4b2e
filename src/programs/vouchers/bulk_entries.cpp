#include "programs/vouchers/bulk_entries.h"

#include <algorithm>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/posting/posting_plan.h"
#include "programs/vouchers/voucher_plan.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::vouchers {
namespace {

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The day `day` of the month of `d`, or the month's last day when the month
// is shorter.
Date dayOfMonth(const Date& d, int day) {
  const int last = LastDateOfMonth(d).day();
  return Date(d.year(), d.month(), std::min(day, last));
}

Amount drawn(const BulkEntryInput& in, BulkDraws& draws) {
  const Amount a = in.amount.magnitude();
  return in.amountType == 'V' ? draws.variable(a) : a;
}

BulkEntryResult refused(std::string message, std::string focus = {}) {
  BulkEntryResult r;
  r.refusal = std::move(message);
  r.focus = std::move(focus);
  return r;
}

bool onOrBefore(const std::string& lockDate, const std::string& date) {
  return !trimmed(lockDate).empty() && trimmed(date) <= trimmed(lockDate);
}

}  // namespace

Amount BulkDraws::variable(const Amount& amount) {
  const std::int64_t low = amount.scaled(9, 10).paise();
  const std::int64_t high = amount.scaled(11, 10).paise();
  std::uniform_int_distribution<std::int64_t> band(std::min(low, high), std::max(low, high));
  return Amount::fromPaise(band(engine_)).roundedToRupee();
}

int BulkDraws::day(int low, int high) {
  // Drawn in hundredths of a day, then taken to the nearest day.
  std::uniform_int_distribution<int> band(low * 100, high * 100);
  return (band(engine_) + 50) / 100;
}

std::vector<BulkVoucher> bulkSeries(const BulkEntryInput& in, BulkDraws& draws) {
  std::vector<BulkVoucher> out;
  const Date from = Date::fromStored(in.from);
  const Date to = Date::fromStored(in.to);
  if (from.empty()) return out;
  const Date firstLow = trimmed(in.firstMonthFrom).empty() ? from : Date::fromStored(in.firstMonthFrom);
  const Date firstHigh = trimmed(in.firstMonthTo).empty() ? from : Date::fromStored(in.firstMonthTo);

  if (in.kind == 'R') {
    const Date start = firstLow.empty() ? from : firstLow;
    out.push_back({start.stored(), in.amount.magnitude()});
    for (Date d = start.addDays(1); !to.empty() && d <= to; d = d.addDays(1))
      if (d.day() == start.day()) out.push_back({d.stored(), in.amount.magnitude()});
    return out;
  }
  if (in.postingType != 'M') {
    Date d = from;
    do {
      out.push_back({d.stored(), Amount() - drawn(in, draws)});
      d = d.addDays(1);
    } while (!to.empty() && d <= to);
    return out;
  }
  if (firstLow.empty() || firstHigh.empty()) return out;
  const int d1 = firstLow.day(), d2 = firstHigh.day();
  if (d2 < d1) return out;
  const Date lastMonth = to.empty() ? from : to;
  for (Date month(from.year(), from.month(), 1); month <= lastMonth; month = nextMonth(month)) {
    const int day = d2 - d1 <= 1 ? d2 : draws.day(d1, d2);
    out.push_back({dayOfMonth(month, day).stored(), Amount() - drawn(in, draws)});
  }
  return out;
}

BulkEntryResult smexprep(Session& session, const BulkEntryInput& in, BulkDraws& draws, std::string_view menuid) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  if (!data::getrights(session, g.usercd, menuid, "136")) return refused("You are not authorized");
  if (onOrBefore(g.ACCTLOCKDT, in.from)) return refused("Invalid Date Invoked !!     ", "from");
  if (in.amount.isZero()) return refused("Zero amount not acceptable", "amount");
  if (trimmed(in.account).empty()) return refused("Error in A/c Name, Please check", "account");
  if (trimmed(in.book).empty()) return refused("Error in A/c Book, Please check", "book");

  const std::vector<BulkVoucher> series = bulkSeries(in, draws);
  if (series.empty()) return refused("No voucher falls in these dates: nothing was posted");
  // Every date is checked before anything is written: a series is written
  // whole or not at all.
  for (const BulkVoucher& v : series) {
    if ((!trimmed(g.dtbegfyr).empty() && v.date < trimmed(g.dtbegfyr)) ||
        (!trimmed(g.dtendfyr).empty() && v.date > trimmed(g.dtendfyr)))
      return refused("The voucher of " + c8toc(v.date) + " falls outside the financial year: nothing was posted");
    if (onOrBefore(g.ACCTLOCKDT, v.date))
      return refused("The voucher of " + c8toc(v.date) +
                     " falls on or before the accounts lock date: nothing was posted");
  }

  VoucherInput base;
  base.book = trimmed(in.book);
  base.account.code = trimmed(in.account);
  base.narration[0] = in.narration1;
  base.narration[1] = in.narration2;
  base.branch = trimmed(in.branch);
  base.date = series.front().date;
  fillFromCompany(session, base);
  if (base.account.code.empty()) return refused("Error in A/c Name, Please check", "account");
  // A series is posted on account: no bill is settled and no instalment
  // allocated by it (the vouchers can be adjusted one by one afterwards).
  base.billWise = false;
  base.instalmentAccount = false;
  base.unpaid.clear();

  std::vector<posting::PostingPlan> plans;
  plans.reserve(series.size());
  for (const BulkVoucher& v : series) {
    VoucherInput one = base;
    one.date = v.date;
    one.receipt = !v.amount.negative();
    one.amount = v.amount.magnitude();
    posting::PostingPlan p = planVoucher(one);
    if (const std::string refusal = posting::refusalOf(p); !refusal.empty()) {
      BulkEntryResult r = refused(refusal + " (" + c8toc(v.date) + ")");
      return r;
    }
    plans.push_back(std::move(p));
  }

  engine::Table* tcbl = session.workspace().byAlias("tcbl");
  engine::Table* lgr = session.workspace().byAlias("lgr");
  engine::Table* olgr = session.workspace().byAlias("olgr");
  if (tcbl == nullptr || lgr == nullptr || olgr == nullptr)
    return refused("The cash book or the ledger is not open: nothing was posted");
  BulkEntryResult result;
  engine::Unit unit(*tcbl);
  // One holding of the locks for the whole series: every key is drawn and
  // written while no other seat can post. Taken in the order every posting
  // takes them (ledger, bill rows, cash book), so a voucher saved on
  // another seat meanwhile waits for this series, never on it.
  TableLock ledgerLock(session, *lgr);
  TableLock billLock(session, *olgr);
  TableLock cashLock(session, *tcbl);
  for (const posting::PostingPlan& p : plans) {
    result.lastKey = posting::applyPlan(session, p);
    ++result.written;
  }
  unit.commit();
  return result;
}

}  // namespace orv::programs::vouchers
