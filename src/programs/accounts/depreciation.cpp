/*
 * Works out the year's depreciation of the fixed assets, stores it in the account master, prints
 * it as a workbook and posts it as a journal voucher. The arithmetic in chartDepreciation uses no
 * session; depreciationChart feeds it ledger rows and saves the result. The posting takes the
 * chart and the setup from its caller and reads neither again. Rates come from the assets passed
 * in, so a changed rate counts in the chart whether or not it has been saved. Amounts are signed
 * throughout, debit negative.
 */
#include "programs/accounts/depreciation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/globals.h"
#include "lib/locks.h"
#include "programs/accounts/money.h"
#include "programs/journal/journal_save.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

constexpr std::uint32_t kDateRecord = 13;
constexpr std::uint32_t kAccountRecord = 18;
constexpr const char* kMark = "1";  // `copy` of the depreciation voucher's lines

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

// The unsigned char matters: tolower is undefined for the negative values a plain char can hold
// beyond ASCII.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The words are found in either case and inside longer text, so "Goods Returned" counts as a
// disposal.
bool disposal(const std::string& narration) {
  const std::string n = lower(narration);
  return n.find("return") != std::string::npos || n.find("sale") != std::string::npos;
}

// "20240930" gives month 9 and is first half; "20241001" and January to March are not. A date too
// short to hold a month falls in the second half.
bool firstHalf(const std::string& date) {
  if (date.size() < 6) return false;
  const int month = std::atoi(date.substr(4, 2).c_str());
  return month >= 4 && month <= 9;
}

// base x rate / 100, exact.
Decimal percentOf(const Amount& base, const Decimal& rate) {
  // Six places lose nothing for rates of up to two decimals: 1000.55 at 12.25 is 12256.7375 over
  // 100, or 122.567375.
  return Decimal::quotient(base.toDecimal() * rate, Decimal::whole(100), 6);
}

Amount nonNegative(const Amount& a) { return a.negative() ? Amount() : a; }

// The records of `mpara` by number; a short table gets blank records first.
// Written under the table's lock, which the caller's unit keeps to its end
// (the last of the posting's locks).
void setPara(Session& session, std::uint32_t record, const std::vector<std::pair<std::string, Value>>& values) {
  Table& para = companyTable(session, "mpara");
  engine::TablePlace keep(para);
  engine::Unit unit(para);
  // Taken before the record count is read, so two sessions cannot both find the table short and
  // both append blanks.
  TableLock lock(session, para);
  while (para.recordCount() < record) para.appendBlank();
  para.go(record);
  para.replace(values);
  unit.commit();
}

}  // namespace

// Sums the movements by account and half-year, then makes one line an asset. With opening -100000,
// a May debit of 20000, a June sale of 5000, a December debit of 10000 and rates 10 and 5: first
// additions 15000, 11500 on 115000 plus 500 on 10000, depreciation 12000, before 125000, net
// 113000.
DepreciationChart chartDepreciation(const std::vector<DepreciationAsset>& assets,
                                    const std::vector<AssetMovement>& movements) {
  // Index 0 is April to September, 1 the rest of the year. Both sides are held as positive sums.
  struct Halves {
    Amount additions[2], disposals[2];
  };
  std::map<std::string, Halves> byAccount;
  for (const AssetMovement& m : movements) {
    Halves& h = byAccount[trimmed(m.account)];
    const int half = firstHalf(m.date) ? 0 : 1;
    // A debit is an addition. A credit counts only when its narration marks a disposal, so a
    // credit like those of postDepreciation, narrated with the depreciation account's name, stays
    // out of the base unless that name holds one of the words.
    if (m.amt.negative()) h.additions[half] += m.amt.magnitude();
    else if (m.amt.positive() && disposal(m.narration)) h.disposals[half] += m.amt;
  }
  DepreciationChart chart;
  for (const DepreciationAsset& a : assets) {
    DepreciationLine l;
    l.code = a.code;
    l.name = a.name;
    l.opening = a.opening.magnitude();
    l.fullRate = a.fullRate;
    l.halfRate = a.halfRate;
    // An asset without movements gets a zero entry here, so its line rests on the opening alone.
    const Halves& h = byAccount[trimmed(a.code)];
    // Disposals beyond the half's additions are dropped, not carried to the opening or the other
    // half: 5000 added and 8000 sold gives 0.
    l.firstAdditions = nonNegative(h.additions[0] - h.disposals[0]);
    l.secondAdditions = nonNegative(h.additions[1] - h.disposals[1]);
    const Amount fullBase = l.opening + l.firstAdditions;
    l.fullDepreciation = percentOf(fullBase, a.fullRate);
    l.halfDepreciation = percentOf(l.secondAdditions, a.halfRate);
    // Rounded once, on the sum: 10.40 and 10.40 make 20.80 and so 21, where rounding each first
    // would give 20.
    l.depreciation = Amount::of((l.fullDepreciation + l.halfDepreciation).rounded(0));
    l.before = fullBase + l.secondAdditions;
    l.net = l.before - l.depreciation.magnitude();
    chart.openingTotal += a.opening;
    chart.beforeTotal += l.before;
    chart.depreciationTotal += l.depreciation.magnitude();
    chart.netTotal += l.net;
    chart.lines.push_back(std::move(l));
  }
  return chart;
}

// Reads the schedules first, because an account is a fixed asset only through its schedule's type.
// The caller must test `refusal`: without a depreciation account, `account` is empty although
// `assets` may be filled.
DepreciationSetup readDepreciationSetup(Session& session) {
  DepreciationSetup s;
  std::set<std::string> fixedSchedules;
  {
    Table& sch = companyTable(session, "sch");
    engine::TablePlace keep(sch);
    sch.setOrder("");
    for (sch.goTop(); !sch.eof(); sch.skip())
      if (static_cast<int>(sch.record().number("schtype")) == 4) fixedSchedules.insert(sch.record().trimmed("code"));
  }
  Table& mas = companyTable(session, "mas");
  engine::TablePlace keep(mas);
  mas.setOrder("");
  std::vector<std::pair<std::string, std::string>> depreciationAccounts;
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const engine::Record r = mas.record();
    const std::string code = r.trimmed("code");
    if (code.empty()) continue;
    if (static_cast<int>(r.number("atype")) == 14) depreciationAccounts.emplace_back(code, r.trimmed("name"));
    if (fixedSchedules.count(r.trimmed("f_msch")))
      s.assets.push_back({code, r.trimmed("name"), Amount::ofStored(r.text("opbal")), Decimal::ofStored(r.text("deprt")),
                          Decimal::ofStored(r.text("deprt1"))});
  }
  if (depreciationAccounts.empty()) {
    s.refusal = "No Depriciation A/c defined in Master";
    return s;
  }
  // Pairs sort by code first, so of D00002 and D00001 the account used is D00001, wherever they
  // stand in the master.
  std::sort(depreciationAccounts.begin(), depreciationAccounts.end());
  s.account = depreciationAccounts.front().first;
  s.accountName = depreciationAccounts.front().second;
  if (s.assets.empty()) {
    s.refusal = "No Fixed Assets to Calculate Depriciation";
    return s;
  }
  std::stable_sort(s.assets.begin(), s.assets.end(),
                   [](const DepreciationAsset& a, const DepreciationAsset& b) { return a.name < b.name; });
  return s;
}

// The map points into `assets`, which must not change meanwhile; of two entries with one code the
// last wins.
void saveDepreciationRates(Session& session, const std::vector<DepreciationAsset>& assets) {
  std::map<std::string, const DepreciationAsset*> byCode;
  for (const DepreciationAsset& a : assets) byCode[a.code] = &a;
  Table& mas = companyTable(session, "mas");
  engine::TablePlace keep(mas);
  // Every asset's rates change together, read and written under the
  // master's lock.
  engine::Unit unit(mas);
  TableLock lock(session, mas);
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    auto it = byCode.find(mas.record().trimmed("code"));
    if (it == byCode.end()) continue;
    const DepreciationAsset& a = *it->second;
    // Accounts whose stored rates already match are not written again.
    if (Decimal::ofStored(mas.record().text("deprt")) == a.fullRate &&
        Decimal::ofStored(mas.record().text("deprt1")) == a.halfRate)
      continue;
    mas.replace({{"deprt", Value(a.fullRate.rounded(2).text())}, {"deprt1", Value(a.halfRate.rounded(2).text())}});
  }
  mas.flush();
  unit.commit();
}

// Reads the ledger rows of the assets, computes the chart, then updates the master. Only accounts
// in `assets` are touched.
DepreciationChart depreciationChart(Session& session, const std::vector<DepreciationAsset>& assets) {
  std::set<std::string> codes;
  for (const DepreciationAsset& a : assets) codes.insert(a.code);
  std::vector<AssetMovement> movements;
  {
    Table& lgr = companyTable(session, "lgr");
    engine::TablePlace keep(lgr);
    lgr.setOrder("");
    const int fMas = lgr.fieldIndex("f_mas"), date = lgr.fieldIndex("date"), amt = lgr.fieldIndex("amt");
    // The four narration lines are joined with no space, so a word broken across two of them is
    // still recognised by disposal. A line with a negative index is skipped.
    const int lines[4] = {lgr.fieldIndex("desa"), lgr.fieldIndex("desb"), lgr.fieldIndex("des3"), lgr.fieldIndex("des4")};
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      const engine::Record r = lgr.record();
      const std::string code(engine::trim(r.raw(fMas)));
      if (!codes.count(code)) continue;
      std::string narration;
      for (int f : lines)
        if (f >= 0) narration += std::string(engine::trim(r.raw(f)));
      movements.push_back({code, std::string(engine::trim(r.raw(date))), Amount::ofStored(r.raw(amt)), narration});
    }
  }
  DepreciationChart chart = chartDepreciation(assets, movements);
  std::map<std::string, Amount> depreciation;
  // Assets with no depreciation are entered too, as 0, so a figure left by an earlier run is
  // overwritten.
  for (const DepreciationLine& l : chart.lines) depreciation[l.code] = l.depreciation.magnitude();
  Table& mas = companyTable(session, "mas");
  engine::TablePlace keep(mas);
  // The assets' depreciation amounts change together.
  engine::Unit unit(mas);
  TableLock lock(session, mas);
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    auto it = depreciation.find(mas.record().trimmed("code"));
    if (it == depreciation.end()) continue;
    if (Amount::ofStored(mas.record().text("depamount")) == it->second) continue;
    mas.replace("depamount", Value(it->second.text()));
  }
  mas.flush();
  unit.commit();
  return chart;
}

// Layout and headings are set before pg_head, then each row is filled and printed by pg_line. A
// new column needs a change to kColumns, the widths, the headings, the asset row and, if summed,
// the total row.
void writeDepreciationChart(const DepreciationChart& chart, report::xmlobj& x) {
  constexpr long kColumns = 11;
  x.nocolums = kColumns;
  x.colhdngrows = 2;
  x.pgorient = "Landscape";
  x.pagelmt = 48;
  x.pml = 1;
  x.pagetitle_t = 6;
  x.sh = 6;
  x.ar = 6;
  x.pg_varclear();
  report::ReportState& r = x.state();
  const double widths[kColumns] = {120, 60, 60, 40, 60, 60, 40, 60, 60, 60, 60};
  for (long i = 1; i <= kColumns; ++i) {
    r.colidx(i, 1) = Value(static_cast<double>(i));
    r.colidx(i, 2) = Value(widths[i - 1]);
  }
  r.hdng = "DEPRECIATION CHART ";
  // The upper headings stand at the first column of each half's group: 3 to 5, and 6 to 8.
  r.colhdng1[3] = "Upto 30 September";
  r.colhdngs1[3] = "Str_Colh2-B,2";
  r.colhdng1[6] = "After 30 September";
  r.colhdngs1[6] = "Str_Colh2-B,2";
  const char* headings[kColumns] = {"Fixed Assets Name ", "Opening Balance", "Purchased",
                                    "Dep.% of 12 Months", "Dep. of 12 Months", "Purchased",
                                    "Dep.% of 6 Months", "Dep. of 6 Months", "Before Depreciation",
                                    "Total Depreciation", "Net Balance"};
  for (long i = 1; i <= kColumns; ++i) r.colhdng2[i] = headings[i - 1];
  x.pg_head();

  auto number = [](const Decimal& d) { return Value(d.toNumber()); };
  auto amount = [](const Amount& a) { return Value(a.magnitude().toNumber()); };
  for (const DepreciationLine& l : chart.lines) {
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    r.xmlrow1[1] = Value(l.name);
    r.xmlrow1[2] = amount(l.opening);
    r.xmlrow1[3] = amount(l.firstAdditions);
    r.xmlrow1[4] = number(l.fullRate);
    r.xmlrow1[5] = number(l.fullDepreciation.negative() ? -l.fullDepreciation : l.fullDepreciation);
    r.xmlrow1[6] = amount(l.secondAdditions);
    r.xmlrow1[7] = number(l.halfRate);
    r.xmlrow1[8] = number(l.halfDepreciation.negative() ? -l.halfDepreciation : l.halfDepreciation);
    r.xmlrow1[9] = amount(l.before);
    r.xmlrow1[10] = amount(l.depreciation);
    r.xmlrow1[11] = amount(l.net);
    r.nolnprint = 1;
    x.pg_line();
  }
  // The total row fills columns 1, 2 and 9 to 11 only; without this clearing, the last asset's
  // figures would remain in columns 3 to 8.
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[1] = Value("Total : -");
  // This total is a signed sum, so its sign is dropped here: -50000 prints as 50000.
  r.xmlrow1[2] = amount(chart.openingTotal);
  r.xmlrow1[9] = amount(chart.beforeTotal);
  r.xmlrow1[10] = Value(chart.depreciationTotal.toNumber());
  r.xmlrow1[11] = Value(chart.netTotal.toNumber());
  r.nolnprint = 1;
  x.pg_ftline();
}

std::string lastDepreciationDate(Session& session) {
  Table& para = companyTable(session, "mpara");
  engine::TablePlace keep(para);
  // A table too short to hold the record means no posting date was stored, and gives an empty
  // text.
  if (para.recordCount() < kDateRecord) return {};
  para.go(kDateRecord);
  return trimmed(para.date("date"));
}

// Checks the date, builds the lines, then writes voucher and `mpara` records in one unit. The
// chart must come from the same setup, whose account takes the debit.
DepreciationPosting postDepreciation(Session& session, const DepreciationSetup& setup,
                                     const DepreciationChart& chart, const std::string& date) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  DepreciationPosting out;
  const std::string d = trimmed(date);
  // Dates compare as text, which is right for yyyymmdd. A blank year limit is not applied.
  if (d.empty() || (!trimmed(g.dtbegfyr).empty() && d < trimmed(g.dtbegfyr)) ||
      (!trimmed(g.dtendfyr).empty() && d > trimmed(g.dtendfyr))) {
    out.refusal = "Date is out of Financial year ";
    return out;
  }
  // A locked period is refused before anything is written, the posting
  // date and account included.
  if (!trimmed(g.ACCTLOCKDT).empty() && d <= trimmed(g.ACCTLOCKDT)) {
    out.refusal = journal::kCantEdit;
    return out;
  }
  std::vector<journal::JournalLine> lines;
  if (!chart.depreciationTotal.isZero()) {
    journal::JournalLine debit;
    debit.account = setup.account;
    // The total is the sum of the same magnitudes credited below, so the voucher balances: credits
    // of 12000 and 3000 face a debit of -15000.
    debit.amt = -chart.depreciationTotal;
    debit.narration[0] = "Depreciation Charged on ";
    debit.narration[1] = "Fixed Assets";
    lines.push_back(debit);
    std::vector<const DepreciationLine*> byCode;
    for (const DepreciationLine& l : chart.lines)
      if (!l.depreciation.isZero()) byCode.push_back(&l);
    // Sorts pointers, leaving the chart itself in name order for printing.
    std::stable_sort(byCode.begin(), byCode.end(),
                     [](const DepreciationLine* a, const DepreciationLine* b) { return a->code < b->code; });
    for (const DepreciationLine* l : byCode) {
      journal::JournalLine credit;
      credit.account = l->code;
      credit.amt = l->depreciation.magnitude();
      credit.narration[0] = setup.accountName.substr(0, 30);
      lines.push_back(credit);
    }
  }
  // The voucher and the records of the posting change together.
  engine::Unit unit(companyTable(session, "tjll"));
  if (!lines.empty()) {
    const journal::JournalSave saved =
        journal::replaceMarkedVoucher(session, kMark, d, session.globals().branchcode, lines);
    // Returning before the commit leaves the `mpara` records as they were, still naming the last
    // accepted posting.
    if (!saved.saved()) {
      out.refusal = saved.refusal;
      return out;
    }
    out.key = saved.key;
  }
  setPara(session, kDateRecord, {{"date", Value::date(d)}});
  setPara(session, kAccountRecord, {{"code", Value(setup.account)}});
  unit.commit();
  return out;
}

}  // namespace orv::programs::accounts
