#pragma once
// The bill scan of the VAT reports: one pass over a side's document headers
// and one over its tax-category summaries, held in memory for the run (the
// run's private copy: nothing is written, the live tables keep their order
// and position), giving the selected bills with each bill's summary rows
// summed per tax category. The reports then take their figures from a
// bill's category totals by the category's kind (the code's first letter:
// T taxable, F free, P tax paid) and its exact rate.
//
// Rates are whole hundredths of a per cent (12.5 % is 1250), read from the
// category master's decimal text; no rate is ever compared as a double.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "lib/fixed_text.h"
#include "lib/session.h"

namespace orv::programs::vat {

// A rate in hundredths of a per cent.
using Rate = std::int64_t;
constexpr Rate percent(std::int64_t whole, std::int64_t hundredths = 0) { return whole * 100 + hundredths; }
// "5", "12.5", "14.25": the rate as a person writes it.
std::string rateText(Rate rate);

enum class Side { Sales, Purchases };

struct BillScan;
struct Selection;

struct TaxCategory {
  std::string code;  // trimmed; its first letter gives the kind
  Rate rate = 0;
  std::string name{};  // trimmed
  char kind() const { return code.empty() ? ' ' : code.front(); }
};

// The header amounts the reports read, by name.
enum class HeaderAmount {
  amt, disc, discount, less, schamt, cstamt, octamt, incdamt, addamt, labour, roamt, frtamt, lstamt, netamt,
  tdiscamt, exduty, billamt,
};
inline constexpr std::size_t kHeaderAmounts = 17;

// One bill's sums of one tax category of the master.
struct CategoryTotal {
  std::size_t category = 0;  // index into BillScan::categories
  Amount value, vat;         // taxable value (tsale / tpur) and lstamt
};

// A party or book of the masters, as the scan found it.
struct PartyInfo {
  std::string name, tin;
  int atype = 0;  // 11 cash sales, 12 cash purchases
  std::uint32_t index = 0;  // its place among the scan's parties (0 .. BillScan::partyCount() - 1)
};

// The widths of the header's key fields a bill keeps in place (a table
// whose fields are wider is refused by the scan with a clear error).
inline constexpr std::size_t kBillUnqChars = 6, kBillDateChars = 8, kBillBookChars = 3, kBillCodeChars = 6,
                             kBillNumberChars = 10;

struct Bill {
  std::uint32_t recno = 0;  // the header's record number, for fields the scan does not keep
  FixedText<kBillUnqChars> unq;     // trimmed
  FixedText<kBillDateChars> date;   // yyyymmdd as stored
  FixedText<kBillBookChars> book;   // trimmed
  FixedText<kBillCodeChars> party, branch;  // trimmed
  FixedText<kBillNumberChars> bn;   // as stored: ten characters, numbers right-aligned
  bool outofst = false;
  int crdtype = 0;
  // The header's own party particulars: kept for bills of the cash sales and
  // cash purchase accounts (types 11 and 12), which carry the other party's
  // there; blank for every other bill.
  std::string name, city, tin;
  std::string storedName;  // the same bills' `name` as stored (blank padded)
  // The bill's first summary row (in the order written) names a category
  // the master does not hold.
  bool firstRowOutsideMaster = false;
  // The taxable value of the bill's summary rows whose category the master
  // does not hold: no category's, but still part of the bill's value.
  Amount outsideValue;
  std::array<Amount, kHeaderAmounts> amounts{};

  Amount header(HeaderAmount a) const { return amounts[static_cast<std::size_t>(a)]; }
  // The account master's name and TIN of the party, the book master's
  // series; blank when the master has no such row.
  const std::string& partyName() const;
  const std::string& partyTin() const;
  const std::string& series() const;
  // The party as the scan found it in the account master; null when the
  // master has no such row.
  const PartyInfo* partyInfo() const { return party_; }

 private:
  friend BillScan scanBills(Session&, Side, const Selection&);
  const PartyInfo* party_ = nullptr;
  const std::string* series_ = nullptr;
  std::uint32_t first_ = 0, count_ = 0;  // its rows of BillScan::totals
  friend struct BillScan;
};

enum class StateChoice { Any, WithinState, OutOfState };
enum class BillOrder { Date, DateThenNumber };

// Which bills a report lists.
struct Selection {
  std::string from, to;  // yyyymmdd, inclusive; From after To selects nothing
  // A book code qualifies when it begins with one of these (two letters
  // for a family of books, a whole code for one book).
  std::vector<std::string> books;
  StateChoice state = StateChoice::Any;
  bool headerVat = false;     // header lstamt not zero
  bool netAmount = false;     // header netamt not zero
  bool partyTin = false;      // the party's TIN in the account master not blank
  std::optional<int> crdtype;  // the note kind
  BillOrder order = BillOrder::DateThenNumber;
};

struct BillScan {
  std::vector<TaxCategory> categories;  // the master's, in record order
  std::vector<Bill> bills;              // selected, in the selection's order
  // Every bill's category sums, a bill's rows together, categories in the
  // order first met.
  std::vector<CategoryTotal> totals;
  // The masters' rows the bills point to (shared by copies of the scan).
  std::shared_ptr<const void> masters;

  // A bill's category sums.
  std::span<const CategoryTotal> totalsOf(const Bill& bill) const {
    return {totals.data() + bill.first_, bill.count_};
  }

  // How many parties the scan read from the account master.
  std::size_t partyCount() const;
  // Whether the master holds a category at exactly this rate.
  bool hasRate(Rate rate) const;
  // The sum over a bill's categories that pass `take` of their values, or
  // of their VAT.
  Amount value(const Bill& bill, const std::function<bool(const TaxCategory&)>& take) const;
  Amount vat(const Bill& bill, const std::function<bool(const TaxCategory&)>& take) const;
};

// Taxable value and VAT of a bill's categories at one of `rates` exactly.
std::function<bool(const TaxCategory&)> atRates(std::vector<Rate> rates);
// Categories of one kind (code beginning `letter`), optionally at one rate.
std::function<bool(const TaxCategory&)> ofKind(char letter, std::optional<Rate> rate = std::nullopt);
// Every category.
bool anyCategory(const TaxCategory&);

// The tax category master, in record order.
std::vector<TaxCategory> taxCategories(Session& session);

// Reads the side's headers (`twslh` / `tpurh`) and summaries (`twslh2` /
// `tpurh2`) once, keeps the bills `selection` asks for and sums their
// summary rows per category. A summary row whose category is not in the
// master adds nothing; a party or book missing from its master leaves its
// names blank. Throws engine::UsageError when a table is not open.
BillScan scanBills(Session& session, Side side, const Selection& selection);

}  // namespace orv::programs::vat
