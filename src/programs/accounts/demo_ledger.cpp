/*
 * Builds a large demo company whose ledger, cash book and outstanding table agree with one
 * another. Invoices are generated first and written as debit and credit pairs; with receipts asked
 * for, they are also kept in memory per party, as are the receipts. The cash rows and the bill
 * settlements are then written from those lists, so the tables must be filled in this order. Each
 * of the three is filled without tags and indexed once at the end. The random seeds are fixed, so
 * equal arguments on the same demo year give equal figures.
 */
#include "programs/accounts/demo_ledger.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "data/installation.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "data/structure_catalogue.h"
#include "engine/table.h"
#include "lib/amount.h"
#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

using engine::Table;
using engine::Value;

// Pads with zeros to at least `width`, so digits(1, 6) gives "000001"; a longer number is not cut.
std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// Opens a company table exclusively with its registry tags.
std::unique_ptr<Table> openWithTags(const std::string& data, const char* stem, bool tags) {
  // With `tags` false the caller must define the tags and reindex after its appends, as the bulk
  // loads below do.
  auto t = Table::open(data::tableFile(data, "DT", stem), engine::OpenMode::Exclusive);
  if (tags) t->defineTags(data::engineTags(*data::findTable(stem)));
  return t;
}

}  // namespace

DemoLedger buildDemoLedger(const std::string& dir, long rows, int accounts, long receipts) {
  data::buildDemo(dir);
  DemoLedger result;
  {
    auto years = Table::open((std::filesystem::path(dir) / "controls" / "actyears.dbf").string());
    years->goTop();
    result.dataFolder = (std::filesystem::path(dir) / years->trimmed("datapath")).lexically_normal().string();
    result.yearStart = years->text("datestrt");
    result.yearEnd = years->text("dateend");
    // Anything but eight characters is not a YYYYMMDD text, so the field is read as a date
    // instead.
    if (result.yearStart.size() != 8) result.yearStart = years->date("datestrt");
    if (result.yearEnd.size() != 8) result.yearEnd = years->date("dateend");
  }
  const std::string& data = result.dataFolder;
  // One account is the sales account. At least one party is kept, since the draws below take a
  // remainder by this count.
  const int parties = std::max(1, accounts - 1);
  {
    auto mas = openWithTags(data, "mas", true);
    for (int p = 0; p < parties; ++p) {
      const std::string n = digits(10001 + p, 5);
      mas->appendRecord({{"code", Value("P" + n)}, {"name", Value("PARTY " + n)}, {"f_msch", Value("B02")},
                         {"city", Value(p % 2 ? "PUNE" : "NASIK")}, {"atype", Value(1)},
                         {"outvw", Value(receipts > 0)}});
    }
    mas->flush();
  }
  const Date start = Date::fromStored(result.yearStart);
  // Two rows per invoice, rounded up: 5 rows asked for make 3 invoices and 6 rows.
  const long documents = (rows + 1) / 2;
  // Per party its bills in date order, for the settlements.
  struct Bill {
    std::string key, bn, date;
    std::int64_t open;  // paise
  };
  // Stays empty without receipts, so it may be indexed only when `receipts` is above zero.
  std::vector<std::vector<Bill>> bills(receipts > 0 ? parties : 0);
  struct Receipt {
    std::string key, date;
    int party;
    std::int64_t paise;
  };
  std::vector<Receipt> paid;
  {
    // Rows appended without tags, then the tags built once from them.
    auto ledger = openWithTags(data, "zlgr", false);
    std::uint64_t seed = 88172645463325252ull;
    for (long d = 0; d < documents; ++d) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      // From 10000 to 999999 paise, that is 100.00 to 9999.99, so no invoice is zero.
      const std::int64_t paise = 10000 + static_cast<std::int64_t>(seed % 990000);
      const Amount amount = Amount::fromPaise(paise);
      const std::string key = digits(d + 1, 6);
      const int p = static_cast<int>((seed >> 20) % parties);
      const std::string party = "P" + digits(10001 + p, 5);
      // Spreads the invoices evenly over days 0 to 364: of 1000, number 500 falls on day 182. The
      // dates never go back, which leaves each party's bills oldest first for the settlements.
      const std::string date = start.addDays(d * 365 / std::max(1L, documents)).stored();
      const std::string bill = "SL/" + key;
      // Debits are stored negative and credits positive, so this row and the next cancel out under
      // the same `unq`.
      ledger->appendRecord({{"unq", Value("S01" + key)}, {"date", Value(date)}, {"f_mas", Value(party)},
                            {"amt", Value((-amount).text())}, {"cd", Value("D")}, {"desa", Value("BILL NO. " + bill)},
                            {"vn", Value(static_cast<double>(d + 1))}, {"bn", Value(bill)},
                            {"duedate", Value::date(date)}, {"f_mbrnch", Value("000000")}, {"f_mbook", Value("S01")}});
      ledger->appendRecord({{"unq", Value("S01" + key)}, {"date", Value(date)}, {"f_mas", Value("S00001")},
                            {"amt", Value(amount.text())}, {"cd", Value("C")}, {"desa", Value("BILL NO. " + bill)},
                            {"desb", Value(party)}, {"vn", Value(static_cast<double>(d + 1))},
                            {"f_mbrnch", Value("000000")}, {"f_mbook", Value("S01")}});
      if (receipts > 0) bills[static_cast<std::size_t>(p)].push_back({"S01" + key, bill, date, paise});
    }
    // The receipts: the party's credit row; the cash book's own account
    // has no ledger rows (its row is the cash book's).
    std::uint64_t rseed = 2463534242ull;
    for (long r = 0; r < receipts; ++r) {
      rseed ^= rseed << 13, rseed ^= rseed >> 7, rseed ^= rseed << 17;
      // The dates are drawn at random, so voucher order is not date order. Amounts run from
      // 1000.00 to 20999.99, often more than one bill.
      Receipt rc{digits(r + 1, 6), start.addDays(static_cast<long>(rseed % 365)).stored(),
                 static_cast<int>((rseed >> 20) % parties), 100000 + static_cast<std::int64_t>(rseed % 2000000)};
      ledger->appendRecord({{"unq", Value("C01" + rc.key)}, {"date", Value(rc.date)},
                            {"f_mas", Value("P" + digits(10001 + rc.party, 5))},
                            {"amt", Value(Amount::fromPaise(rc.paise).text())}, {"cd", Value("C")},
                            {"desa", Value("CASH RECEIVED")}, {"vn", Value(static_cast<double>(r + 1))},
                            {"f_mbrnch", Value("000000")}, {"f_mbook", Value("C01")}});
      paid.push_back(std::move(rc));
    }
    ledger->defineTags(data::engineTags(*data::findTable("zlgr")));
    ledger->reindex();
  }
  if (receipts > 0) {
    auto cash = openWithTags(data, "tcbl", false);
    for (long r = 0; r < receipts; ++r) {
      const Receipt& rc = paid[static_cast<std::size_t>(r)];
      cash->appendRecord({{"unq", Value(rc.key)}, {"f_mbook", Value("C01")},
                          {"f_mas", Value("P" + digits(10001 + rc.party, 5))}, {"date", Value(rc.date)},
                          {"vn", Value(static_cast<double>(r + 1))}, {"vndt", Value(rc.date)}, {"cd", Value("C")},
                          {"amt", Value(Amount::fromPaise(rc.paise).text())}, {"desa", Value("CASH RECEIVED")},
                          {"f_mbrnch", Value("000000")}});
    }
    cash->defineTags(data::engineTags(*data::findTable("tcbl")));
    cash->reindex();

    // The outstanding: each bill's row, then per receipt (in date order)
    // its settlements against the party's oldest bills open on its date,
    // the rest on account.
    auto olgr = openWithTags(data, "olgr", false);
    long written = 0;
    auto row = [&](const std::string& party, const std::string& unq, const std::string& bn, const std::string& bndt,
                   const std::string& date, const std::string& due, std::int64_t paise, const char* idxkey) {
      olgr->appendRecord({{"unq", Value(unq)}, {"f_mas", Value(party)}, {"bn", Value(bn)}, {"bndt", Value(bndt)},
                          {"date", Value(date)}, {"duedate", Value::date(due)},
                          {"amt", Value(Amount::fromPaise(paise).text())}, {"idxkey", Value(idxkey)},
                          {"cd", Value(paise < 0 ? "D" : "C")}, {"f_mbrnch", Value("000000")}});
      ++written;
    };
    // Must come before the settlements, which reduce `open`; here it is still the full bill
    // amount.
    for (int p = 0; p < parties; ++p)
      for (const Bill& b : bills[static_cast<std::size_t>(p)])
        row("P" + digits(10001 + p, 5), b.key, b.bn, b.date, b.date, b.date, -b.open, "");
    // Sorts positions instead of the receipts, and receipts of one day keep their voucher order.
    std::vector<std::size_t> order(paid.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return paid[a].date < paid[b].date; });
    // Per party, the first bill not yet fully settled. It only moves forward, which works because
    // both bills and receipts are taken in date order.
    std::vector<std::size_t> oldest(static_cast<std::size_t>(parties), 0);
    for (std::size_t i : order) {
      const Receipt& rc = paid[i];
      const std::string party = "P" + digits(10001 + rc.party, 5);
      std::vector<Bill>& own = bills[static_cast<std::size_t>(rc.party)];
      std::size_t& b = oldest[static_cast<std::size_t>(rc.party)];
      std::int64_t rest = rc.paise;
      // Stops at the first bill dated after the receipt. For example, 1500.00 against open bills
      // of 1000.00 and 900.00 takes 1000.00, then 500.00, and leaves 400.00 open for the party's
      // next receipt.
      while (rest > 0 && b < own.size() && own[b].date <= rc.date) {
        const std::int64_t take = std::min(rest, own[b].open);
        row(party, "C01" + rc.key, own[b].bn, own[b].date, rc.date, own[b].date, take, "1");
        own[b].open -= take;
        rest -= take;
        if (own[b].open == 0) ++b;
      }
      // Keeps the receipt's outstanding rows adding up to its ledger credit. The far-off bill date
      // sorts after any real bill, and the remainder is not set against later invoices.
      if (rest > 0) row(party, "C01" + rc.key, "On A/c", "99991231", rc.date, "", rest, "");
    }
    olgr->defineTags(data::engineTags(*data::findTable("olgr")));
    olgr->reindex();
    result.outstandingRows = written;
  }
  // Counts the receipts' ledger rows as well as the invoice pairs; the cash-book rows are left
  // out.
  result.rows = documents * 2 + receipts;
  result.receiptRows = receipts;
  result.accounts = parties + 1;
  return result;
}

}  // namespace orv::programs::accounts
