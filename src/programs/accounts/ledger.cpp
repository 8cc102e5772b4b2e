/*
 * Works out one account's ledger in memory from the year opening, the stored `lgr` rows and the
 * seat's temporary lines, and decides which screen a ledger line leads to. accountLedger starts
 * from yearOpening, scans the account's rows once and hands temporary lines to mergeTemporary,
 * which recomputes the balances. dueChallanLines and cashBillLines build such lines; a caller
 * swaps them into its held list with replaceTemporaryLines and passes that list back in. Tables
 * are only read, and a KeepPlace is taken on each before its order or position is changed. Amounts
 * are signed, debits negative.
 */
#include "programs/accounts/ledger.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/value.h"
#include "lib/large_block.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

// Cuts or fills a code to exactly `width` characters, because fields and index keys are compared
// at full width: "A12" at width 6 becomes "A12" and three blanks.
std::string padded(const std::string& code, std::size_t width) {
  std::string s = code.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// Drops blanks inside the text as well as at its ends: "A 12 " gives "A12".
std::string withoutBlanks(std::string text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Merges the seat's temporary lines of the scope into a ledger worked out
// from the stored rows: those before the period into the opening, the
// others by date and key after stored rows of the same date and key; the
// running balances and totals are worked out again. Nothing to do (the
// usual case) costs one pass over `temporary`.
void mergeTemporary(AccountLedger& result, const LedgerScope& scope, const std::string& key,
                    const TemporaryLines& temporary) {
  const std::string branch = padded(scope.branch, 6);
  Paise before;
  std::vector<LedgerLine> extra;
  for (const TemporaryLine& t : temporary) {
    // Dates are yyyymmdd text, so comparing the strings compares the dates.
    if (padded(t.account, 6) != key || t.date > scope.to) continue;
    if (!scope.branch.empty() && padded(t.branch, 6) != branch) continue;
    // An earlier line shows no row, but its amount must still reach the opening, as accountLedger
    // does for stored rows.
    if (t.date < scope.from) {
      before += t.amt;
      continue;
    }
    LedgerLine& line = extra.emplace_back();
    line.date = t.date;
    // Brought to the 9 characters of a ledger key for the comparison with stored keys. recno stays
    // 0, which marks a line without a stored row.
    line.unq = padded(t.unq, 9);
    line.amt = t.amt;
    line.desa = t.desa;
  }
  // With no line to show and nothing net to carry in, the ledger already worked out stands as it
  // is.
  if (extra.empty() && before.isZero()) return;
  auto byDateAndKey = [](const LedgerLine& a, const LedgerLine& b) {
    return a.date != b.date ? a.date < b.date : a.unq < b.unq;
  };
  // std::merge needs both ranges sorted by the same comparison. The stable sort keeps lines of
  // equal date and key in the order given, so a cash bill's debit stays before its credit.
  std::stable_sort(extra.begin(), extra.end(), byDateAndKey);
  std::vector<LedgerLine> merged;
  merged.reserve(result.lines.size() + extra.size());
  // On equal date and key the stored row (the first range) comes first.
  std::merge(std::make_move_iterator(result.lines.begin()), std::make_move_iterator(result.lines.end()),
             std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()), std::back_inserter(merged),
             byDateAndKey);
  // The opening takes in the earlier lines before `running` starts from it: opening 100.00, an
  // earlier debit of 30.00 and a first credit of 50.00 give an opening of 70.00 and a first
  // balance of 120.00.
  result.opening += before;
  // The totals restart from zero because the loop below counts the stored rows again along with
  // the new ones.
  result.debits = result.credits = Paise();
  Paise running = result.opening;
  for (LedgerLine& line : merged) {
    running += line.amt;
    (line.amt.negative() ? result.debits : result.credits) += line.amt.magnitude();
    line.bal = running;
  }
  result.lines = std::move(merged);
}

}  // namespace

// The company opening is found by the 6-character account code, a branch opening by account and
// branch joined into a 12-character key. No matching row, or no `masot` table in the workspace,
// counts as a zero opening.
Paise yearOpening(Session& session, const std::string& account, const std::string& branch) {
  if (branch.empty()) {
    Table& accounts = companyTable(session, "mas");
    KeepPlace keep(accounts);
    accounts.setOrder("code");
    if (!accounts.seek(padded(account, 6), engine::CompareMode::Exact)) return Paise();
    return paiseOf(accounts.text("opbal"));
  }
  Table* openings = session.workspace().byAlias("masot");
  if (openings == nullptr) return Paise();
  KeepPlace keep(*openings);
  openings->setOrder("code");
  if (!openings->seek(padded(account, 6) + padded(branch, 6), engine::CompareMode::Exact)) return Paise();
  return paiseOf(openings->text("opbal"));
}

AccountLedger accountLedger(Session& session, const LedgerScope& scope, const TemporaryLines& temporary) {
  AccountLedger result;
  result.opening = yearOpening(session, scope.account, scope.branch);
  Table& ledger = companyTable(session, "lgr");
  KeepPlace keep(ledger);
  ledger.setOrder("code");
  const std::string key = padded(scope.account, 6);
  // An empty account would pad to six blanks and could match rows whose account is blank, so it is
  // kept out here and again before the merge.
  if (!scope.account.empty() && ledger.seek(key, engine::CompareMode::Prefix)) {
    const int fMas = ledger.fieldIndex("f_mas"), fDate = ledger.fieldIndex("date"), fAmt = ledger.fieldIndex("amt"),
              fBranch = ledger.fieldIndex("f_mbrnch"), fUnq = ledger.fieldIndex("unq"),
              fDesa = ledger.fieldIndex("desa"), fDesb = ledger.fieldIndex("desb"), fDes3 = ledger.fieldIndex("des3"),
              fDes4 = ledger.fieldIndex("des4");
    const std::string branch = padded(scope.branch, 6);
    const std::string_view to(scope.to), from(scope.from);
    // Plain ASCII reads the same in every code page: taken as stored, and
    // only its trimmed length copied (most narrations fit a short string).
    auto trimmedText = [](const engine::Record& r, int field) {
      const std::string_view stored = engine::trimRight(r.raw(field));
      for (char c : stored)
        if (static_cast<unsigned char>(c) >= 0x80) {
          std::string t = r.text(field);
          t.resize(engine::trimRight(t).size());
          return t;
        }
      return std::string(stored);
    };
    // The key count takes in the account's rows of every date and branch, so it is an upper bound
    // for the lines added below.
    reserveLarge(result.lines, ledger.keyCount(key));
    Paise running;
    bool started = false;
    // The scan may stop at the first row past `to` because the `code` order holds an account's
    // rows by date.
    ledger.scanWhile(
        [&](const engine::Record& r) { return r.raw(fMas) == key && r.raw(fDate) <= to; },
        [&](const engine::Record& r) {
          if (!scope.branch.empty() && r.raw(fBranch) != branch) return;
          const Paise amt = paiseOf(r.raw(fAmt));
          const std::string_view date = r.raw(fDate);
          if (date < from) {
            result.opening += amt;
            return;
          }
          // The running balance starts at the first row of the period. Rows before `from` come
          // earlier in date order, so by then the opening is complete.
          if (!started) {
            running = result.opening;
            started = true;
          }
          running += amt;
          (amt.negative() ? result.debits : result.credits) += amt.magnitude();
          LedgerLine& line = result.lines.emplace_back();
          line.recno = r.recno();
          line.date = date;
          line.unq = r.text(fUnq);
          line.amt = amt;
          line.desa = trimmedText(r, fDesa);
          line.desb = trimmedText(r, fDesb);
          line.des3 = trimmedText(r, fDes3);
          line.des4 = trimmedText(r, fDes4);
          line.bal = running;
        });
  }
  // Stands outside the seek block so that an account with temporary lines but no stored rows still
  // gets them.
  if (!scope.account.empty() && !temporary.empty()) mergeTemporary(result, scope, key, temporary);
  // Read after the merge, which can change both the opening and the last balance. A period without
  // rows closes at its opening.
  result.closing = result.lines.empty() ? result.opening : result.lines.back().bal;
  return result;
}

// Writes the magnitude without sign or thousands separators: 123456 paise gives "1234.56" behind
// five blanks. From 1000000000.00 up the text is longer than 12 characters and is kept whole.
std::string amountText(Paise amount) {
  char buf[32];
  const std::int64_t a = amount.magnitude().paise();
  std::snprintf(buf, sizeof buf, "%12lld.%02lld", static_cast<long long>(a / 100), static_cast<long long>(a % 100));
  // 12 characters in all, the decimals included.
  std::string s(buf);
  // The format pads the rupees alone to 12, which makes 15 characters with the decimals, so the
  // blanks are stripped and the padding is counted again over the whole text.
  std::string digits = s.substr(s.find_first_not_of(' '));
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), ' ');
  return digits;
}

std::string balanceText(Paise balance) { return amountText(balance) + (balance.negative() ? " Dr" : " Cr"); }

LedgerDrill ledgerDrillDown(Session& session, const std::string& account, const LedgerLine& line, DrillKeys keys) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  LedgerDrill drill;
  std::string key = line.unq;
  // Filled to 9 characters so that the substrings and the single-character tests below have
  // something to read even for a short or empty key.
  key.resize(9, ' ');
  drill.book = key.substr(0, 3);
  drill.unq = key.substr(3, 6);
  const std::string& p = drill.book;
  const bool voucher = p[0] == 'C' || p[0] == 'B' || p[0] == 'J';
  // CSH begins with C like a cash voucher, so it needs its own exclusion.
  if (keys == DrillKeys::VouchersOnly && (!voucher || p == "CSH")) return drill;

  // The key's date is that of its first ledger row.
  std::string date = line.date;
  bool autoposted = false;
  {
    Table& ledger = companyTable(session, "lgr");
    KeepPlace keep(ledger);
    ledger.setOrder("unq");
    // A key without a stored row, as a temporary line has, leaves the line's own date for the lock
    // check.
    if (ledger.seek(key, engine::CompareMode::Exact)) date = ledger.text("date");
    // A row posted by another entry (a work chart's advance) carries its
    // posting key: its voucher key opens no voucher.
    for (; !ledger.eof() && ledger.text("unq") == key; ledger.skip())
      if (!ledger.trimmed("pstunq").empty()) autoposted = true;
  }
  const char first = p[0];
  // The first letter alone picks the lock date. Keys such as INS or RTR fall in neither group and
  // meet none.
  const bool inventory = first == 'P' || first == 'S';
  const bool accounts = first == 'C' || first == 'B' || first == 'J';
  // The lock date itself is locked: 20240331 refuses that day and lets 20240401 through. An empty
  // lock date locks nothing.
  if ((inventory && !g.INVTLOCKDT.empty() && date <= g.INVTLOCKDT) ||
      (accounts && !g.ACCTLOCKDT.empty() && date <= g.ACCTLOCKDT)) {
    session.ui().message("Invalid Date Invoked !!     ", "ORV::Info", MsgIcon::Exclamation);
    drill.kind = LedgerDrill::Kind::Refused;
    return drill;
  }
  auto open = [&](const char* screen, const char* menuid) {
    drill.kind = LedgerDrill::Kind::Open;
    drill.screen = screen;
    drill.menuid = menuid;
  };
  const std::string two = p.substr(0, 2);
  // Whole prefixes are tested before the general `accounts` case, because CHP and CSH also begin
  // with C and would otherwise be taken for cash vouchers.
  if (p == "CHP" || p == "RTO") {
    open("inv/invshow_challan_rtoadd", "");
  } else if (first == 'S' && two != "S7" && two.size() == 2 && two[1] >= '0' && two[1] <= '9') {
    open("inv/invshowadd", "salinv");
  } else if (p == "SCR") {
    open("inv/scrinvshowadd", "crdrdealer");
  } else if (p == "PCR") {
    open("inv/pcrinvshowadd", "partycrdr");
  } else if (first == 'P' && two[1] >= '0' && two[1] <= '7') {
    open("inv/invshowadd", "incombill");
  } else if (p == "INS") {
    open("inv/insurancenoteadd", "");
  } else if (p == "RTR") {
    open("inv/rtoadd", "vrtoreg");
  } else if (p == "CSH") {
    // The screen's temporary cash-memo line: no cash book voucher to open.
  } else if (accounts) {
    const char* menuid = first == 'C' ? "cashbk" : first == 'B' ? "bankbk" : "jrnbvc";
    if (!data::getrights(session, g.usercd, menuid, "146")) {
      drill.kind = LedgerDrill::Kind::Refused;
      return drill;
    }
    // Three cases count as automatic: the document part of the key begins with three blanks, the
    // account and the key share their first three characters, or a row of the key carries a
    // posting key.
    if (drill.unq.substr(0, 3) == "   " || account.substr(0, 3) == p || autoposted) {
      session.ui().message("Autoposted Entry found, Cann't Edit", "ORV:Error", MsgIcon::Stop);
      drill.kind = LedgerDrill::Kind::Refused;
      return drill;
    }
    open(first == 'J' ? "acc/jrnlshowadd" : "acc/accshowadd", menuid);
  }
  return drill;
}

TemporaryLines dueChallanLines(Session& session) {
  // The last sales document's date, in date and bill-number order.
  std::string lastKey;
  if (Table* sales = session.workspace().byAlias("twslh")) {
    KeepPlace keep(*sales);
    sales->setOrder("");
    for (sales->goTop(); !sales->eof(); sales->skip()) {
      std::string k = sales->text("date") + sales->text("bn");
      if (k > lastKey) lastKey = k;
    }
  }
  // Only the date part of the greatest key is used. Without sales rows it is empty, and then any
  // non-empty bndate compares as later.
  const std::string last = lastKey.substr(0, std::min<std::size_t>(8, lastKey.size()));
  TemporaryLines out;
  if (Table* challans = session.workspace().byAlias("topenh")) {
    KeepPlace keep(*challans);
    challans->setOrder("");
    for (challans->goTop(); !challans->eof(); challans->skip()) {
      // With a last sales date of 20240310, a challan billed on 20240310 is skipped, while one
      // billed on 20240312 or not billed still gives a line.
      if (!challans->trimmed("bunq").empty() && !(challans->text("bndate") > last)) continue;
      TemporaryLine l;
      l.account = challans->text("f_mas");
      l.date = challans->text("date");
      l.unq = "SIP" + challans->text("unq");
      l.amt = -paiseOf(challans->number("netamt"));
      l.desa = "CHALLAN NO. :" + withoutBlanks(challans->text("psno"));
      l.branch = session.globals().branchcode;
      out.push_back(std::move(l));
    }
  }
  return out;
}

TemporaryLines cashBillLines(Session& session) {
  TemporaryLines out;
  if (Table* sales = session.workspace().byAlias("twslh")) {
    KeepPlace keep(*sales);
    sales->setOrder("");
    for (sales->goTop(); !sales->eof(); sales->skip()) {
      if (static_cast<int>(sales->number("cscr")) != 2) continue;
      const Paise net = paiseOf(sales->number("netamt"));
      const std::string bill = withoutBlanks(sales->text("bn"));
      // Both lines share date and key and cancel out: a bill of 500.00 gives -500.00 and then
      // 500.00, so the closing stays the same while debits and credits each grow by 500.00.
      for (int side = 0; side < 2; ++side) {
        TemporaryLine l;
        l.account = sales->text("f_mas");
        l.date = sales->text("date");
        l.unq = "CSH" + sales->text("unq");
        l.amt = side == 0 ? -net : net;
        l.desa = (side == 0 ? "CASH MEMO NO. :" : "CASH RECEIVED OF :") + bill;
        l.branch = session.globals().branchcode;
        out.push_back(std::move(l));
      }
    }
  }
  return out;
}

int replaceTemporaryLines(TemporaryLines& held, const std::string& prefix, TemporaryLines fresh) {
  // Removing the old lines of the prefix first keeps a repeated posting from doubling them; lines
  // of other prefixes stay.
  std::erase_if(held, [&](const TemporaryLine& l) { return l.unq.rfind(prefix, 0) == 0; });
  const int count = static_cast<int>(fresh.size());
  for (TemporaryLine& l : fresh) held.push_back(std::move(l));
  return count;
}

}  // namespace orv::programs::accounts
