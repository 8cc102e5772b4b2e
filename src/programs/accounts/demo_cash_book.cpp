/*
 * Builds a demo installation on disk and fills its books in bulk by appending table rows directly,
 * without a voucher save. The first company-year supplies the data folder and the start date, from
 * which the rows are spread over 365 days. Party accounts come first, because the cash and journal
 * rows draw their codes from the same range. One running counter numbers the openings and cash
 * rows, and one generator feeds all amounts and choices, so reordering the draws changes the data.
 * The ledger stays open through both loops and is indexed last.
 */
#include "programs/accounts/demo_cash_book.h"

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

// Pads with zeros but never cuts: 7 at width 6 gives 000007, while a longer number keeps all its
// digits.
std::string digits(long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  return buf;
}

// The stem must be one findTable knows, since its result is dereferenced unchecked. With tags
// false the caller defines them and reindexes after the last append.
std::unique_ptr<Table> openWithTags(const std::string& data, const char* stem, bool tags) {
  auto t = Table::open(data::tableFile(data, "DT", stem), engine::OpenMode::Exclusive);
  if (tags) t->defineTags(data::engineTags(*data::findTable(stem)));
  return t;
}

// A small xorshift: the same rows on every run.
struct Numbers {
  // The seed must not be zero: shifts and exclusive-ors of zero yield zero forever.
  std::uint64_t seed = 88172645463325252ull;
  std::uint64_t next() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  }
};

}  // namespace

DemoCashBook buildDemoCashBook(const std::string& dir, long cashRows, long journalLines, int parties) {
  data::buildDemo(dir);
  DemoCashBook result;
  {
    auto years = Table::open((std::filesystem::path(dir) / "controls" / "actyears.dbf").string());
    years->goTop();
    result.dataFolder = (std::filesystem::path(dir) / years->trimmed("datapath")).lexically_normal().string();
    result.yearStart = years->text("datestrt");
    result.yearEnd = years->text("dateend");
    // A value that is not eight characters long is read again through date(), as Date::fromStored
    // later takes the start in stored form.
    if (result.yearStart.size() != 8) result.yearStart = years->date("datestrt");
    if (result.yearEnd.size() != 8) result.yearEnd = years->date("dateend");
  }
  // Refers into result, so it follows that object's lifetime. The name does not disturb
  // data::findTable, because lookup before :: ignores variables.
  const std::string& data = result.dataFolder;
  // The count is the divisor in party(), so zero must not reach it.
  parties = std::max(1, parties);
  {
    auto mas = openWithTags(data, "mas", true);
    for (int p = 0; p < parties; ++p) {
      const std::string n = digits(10001 + p, 5);
      mas->appendRecord({{"code", Value("P" + n)}, {"name", Value("PARTY " + n)}, {"f_msch", Value("B02")},
                         {"add1", Value("SHOP " + n)}, {"city", Value(p % 2 ? "PUNE" : "NASIK")}, {"atype", Value(1)}});
    }
    mas->flush();
  }
  const Date start = Date::fromStored(result.yearStart);
  Numbers random;
  // The remainder runs from 0 to parties - 1, so each code drawn is one appended above, from
  // P10001 on.
  auto party = [&] { return "P" + digits(10001 + static_cast<long>((random.next() >> 20) % parties), 5); };
  {
    // Rows appended without tags, then the tags built once from them.
    auto tcbl = openWithTags(data, "tcbl", false);
    auto ledger = openWithTags(data, "zlgr", false);
    long key = 0;
    // The books' openings, as the book master writes them, brought in by the capital.
    for (const auto& [book, amount] : {std::pair<const char*, long>{"C01", 50000}, {"B01", 500000}}) {
      const Amount a = Amount::rupees(amount);
      tcbl->appendRecord({{"unq", Value(digits(++key, 6))}, {"f_mbook", Value(book)},
                          {"f_mas", Value(std::string(book) + "BBB")}, {"date", Value(start.stored())},
                          {"amt", Value(a.text())}, {"f_mbrnch", Value("000000")}});
      // Only the credit gets a ledger row; the book's side is its own row in tcbl.
      ledger->appendRecord({{"unq", Value(std::string("OPN") + digits(key, 6))}, {"date", Value(start.stored())},
                            {"f_mas", Value("C00001")}, {"amt", Value(a.text())}, {"cd", Value("C")},
                            {"desa", Value("OPENING OF BOOK " + std::string(book))}, {"f_mbrnch", Value("000000")}});
    }
    // The counter already stands at 2 after the openings, so the first row here is 000003. The
    // openings are not counted in the result.
    for (long n = 0; n < cashRows; ++n) {
      const bool bank = n % 3 == 0;
      const char* book = bank ? "B01" : "C01";
      const bool receipt = random.next() % 5 < 3;
      // Gives 10000 to 2009999 paise, that is 100.00 to 20,099.99 rupees.
      const Amount amount = Amount::fromPaise(static_cast<std::int64_t>(10000 + random.next() % 2000000));
      const Amount commission = bank && !receipt && n % 7 == 0 ? Amount::rupees(25) : Amount();
      const Amount discount = receipt && n % 11 == 0 ? Amount::rupees(10) : Amount();
      // The sign carries the side from here on: positive is a receipt, negative a payment, and
      // cd() is taken from it.
      const Amount amt = receipt ? amount : -amount;
      const std::string unq = digits(++key, 6);
      const std::string account = party();
      // Whole-number division keeps the dates ascending and the offset below 365: row 999 of 1000
      // falls on day 364.
      const std::string date = start.addDays(n * 365 / std::max(1L, cashRows)).stored();
      const std::string desa = (bank ? "Chq." : "Rec.") + std::to_string(n + 1) + " ";
      tcbl->appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(book)}, {"f_mas", Value(account)},
                          {"date", Value(date)}, {"amt", Value(amt.text())}, {"cd", Value(amt.cd())},
                          {"disc", Value(discount.text())}, {"commi", Value(commission.text())},
                          {"vn", Value(static_cast<double>(n + 1))}, {"desa", Value(desa)},
                          {"f_mbrnch", Value("000000")}});
      // The party is credited with a receipt and debited with a payment, net
      // of the commission, which the commission account bears; a discount
      // settles the party against the discount account.
      const Amount partyAmt = amt + commission;
      // All ledger rows of one voucher share the book code plus its number, such as B01000003,
      // which keeps equal numbers of different books apart.
      auto post = [&](const std::string& code, const Amount& a) {
        ledger->appendRecord({{"unq", Value(std::string(book) + unq)}, {"date", Value(date)}, {"f_mas", Value(code)},
                              {"amt", Value(a.text())}, {"cd", Value(a.cd())}, {"desa", Value(desa)},
                              {"vn", Value(static_cast<double>(n + 1))}, {"f_mbrnch", Value("000000")},
                              {"f_mbook", Value(book)}});
      };
      // The ledger rows of a voucher must add up to its cash-book amount: a payment of 1000 with
      // commission 25 posts -975 here and -25 below, together -1000.
      post(account, partyAmt);
      // The demo's chart has no commission account: the discount account bears it.
      if (!commission.isZero()) post("D00001", -commission);
      // These two rows cancel, so the sum still equals the cash received: for 500 with discount 10
      // the party gets 500 and 10, the discount account -10.
      if (!discount.isZero()) {
        post(account, discount);
        post("D00001", -discount);
      }
      (bank ? result.bankRows : result.cashRows)++;
    }
    tcbl->defineTags(data::engineTags(*data::findTable("tcbl")));
    tcbl->reindex();
    auto tjll = openWithTags(data, "tjll", false);
    // Each pass writes two lines, so an odd request is rounded up: 5 gives 6, and the result
    // counts the lines written.
    for (long n = 0; n < journalLines; n += 2) {
      const std::string unq = digits(n / 2 + 1, 6);
      const std::string date = start.addDays(n * 365 / std::max(1L, journalLines)).stored();
      const Amount amount = Amount::fromPaise(static_cast<std::int64_t>(5000 + random.next() % 500000));
      const std::string debit = party();
      // Both lines carry the same number and opposite amounts, so each pair sums to zero.
      for (const auto& [code, a] : {std::pair<std::string, Amount>{debit, -amount}, {"S00001", amount}}) {
        // The dvn runs from 1 to 50 and starts over: the pair at n = 100 gets 1 again.
        tjll->appendRecord({{"unq", Value(unq)}, {"f_mbook", Value("J01")}, {"f_mas", Value(code)},
                            {"date", Value(date)}, {"amt", Value(a.text())}, {"cd", Value(a.cd())},
                            {"dvn", Value(static_cast<double>(n / 2 % 50 + 1))}, {"desa", Value("BEING ADJUSTED")},
                            {"f_mbrnch", Value("000000")}});
        ledger->appendRecord({{"unq", Value("J01" + unq)}, {"date", Value(date)}, {"f_mas", Value(code)},
                              {"amt", Value(a.text())}, {"cd", Value(a.cd())}, {"desa", Value("BEING ADJUSTED")},
                              {"f_mbrnch", Value("000000")}, {"f_mbook", Value("J01")}});
        ++result.journalLines;
      }
    }
    tjll->defineTags(data::engineTags(*data::findTable("tjll")));
    tjll->reindex();
    // Has to wait until here, because the journal loop was still appending to the ledger.
    ledger->defineTags(data::engineTags(*data::findTable("zlgr")));
    ledger->reindex();
  }
  return result;
}

}  // namespace orv::programs::accounts
