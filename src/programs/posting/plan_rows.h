#pragma once
// Shared pieces of the planners: the row builder, the per-category work
// totals of one posting (in memory, so two postings never share them), the
// grouping of categories by tax rate, and the narrations and labels.
#include <map>
#include <string>
#include <vector>

#include "lib/amount.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting::detail {

// Account type numbers of the special accounts, for their labels.
enum AccountType {
  kDiscount = 3,
  kFreight = 6,
  kLabour = 7,
  kCashSales = 11,
  kCashPurchase = 12,
  kAdditional = 16,
  kRoundOff = 19,
  kInsurance = 20,
  kRto = 21,
  kKmt = 22,
  kEntryTax = 23,
  kReverseTax = 24,
};

std::string typeLabel(int type);
std::string categoryLabel(const char* what, const std::string& code);
inline const char* kPartyLabel = "Party A/c";

// A document figure read from its field, taken at the paisa.
inline Amount amountOf(double figure) { return Amount::ofNumber(figure); }
inline Amount amountOf(const Amount& figure) { return figure; }
// An amount on the side a planner's factor (+1 or -1) gives it.
inline Amount signedBy(double factor, const Amount& a) { return factor < 0 ? -a : a; }

// Appends ledger rows to a plan.
class Rows {
 public:
  explicit Rows(PostingPlan& plan) : plan_(plan) {}
  // A row written only when its amount is not zero.
  LedgerRow* add(const std::string& account, const std::string& label, const Amount& amt, const std::string& desa);
  // A figure read from a document field, taken at the paisa.
  LedgerRow* add(const std::string& account, const std::string& label, double amt, const std::string& desa) {
    return add(account, label, Amount::ofNumber(amt), desa);
  }
  // A row written whatever its amount.
  LedgerRow& always(const std::string& account, const std::string& label, const Amount& amt, const std::string& desa);

 private:
  PostingPlan& plan_;
};

// A work total of one posting, summed exactly: each figure added is taken
// at the paisa; read as the two-decimal number a row takes.
class WorkTotal {
 public:
  WorkTotal& operator=(double v) {
    sum_ = Amount::ofNumber(v);
    return *this;
  }
  WorkTotal& operator+=(double v) {
    sum_ += Amount::ofNumber(v);
    return *this;
  }
  WorkTotal& operator-=(double v) {
    sum_ -= Amount::ofNumber(v);
    return *this;
  }
  WorkTotal& operator=(const Amount& a) {
    sum_ = a;
    return *this;
  }
  WorkTotal& operator+=(const Amount& a) {
    sum_ += a;
    return *this;
  }
  WorkTotal& operator-=(const Amount& a) {
    sum_ -= a;
    return *this;
  }
  WorkTotal& operator+=(const WorkTotal& o) {
    sum_ += o.sum_;
    return *this;
  }
  operator double() const { return sum_.toNumber(); }
  Amount amount() const { return sum_; }
  Amount operator-() const { return -sum_; }
  Amount operator+(const WorkTotal& o) const { return sum_ + o.sum_; }

 private:
  Amount sum_;
};

// The work totals of one tax category for one posting.
struct Totals {
  WorkTotal sales;  // taxable or purchase value
  WorkTotal tax;
  WorkTotal cess;
  WorkTotal sgst, cgst, igst;
  WorkTotal kmt, entry;
  bool any() const;
};

// The work totals of the document's categories, looked up by code, walked
// in the master's (code) order.
class CategoryTotals {
 public:
  explicit CategoryTotals(const std::vector<Category>& categories) : categories_(categories) {}
  // The totals of `code`; nullptr when the master has no such category.
  Totals* of(const std::string& code);
  // Each category with any non-zero total, in code order.
  template <class Visit>
  void each(Visit visit) const {
    for (const Category& c : categories_) {
      auto it = totals_.find(c.code);
      if (it != totals_.end() && it->second.any()) visit(c, it->second);
    }
  }
  // The categories in ascending order of tax rate (equal rates in code
  // order); with `merge` one entry per rate, with summed totals and the
  // accounts of its first category.
  std::vector<std::pair<const Category*, Totals>> byRate(bool merge) const;

 private:
  const std::vector<Category>& categories_;
  std::map<std::string, Totals> totals_;
};

// The message refusing a document whose summary names a missing category.
std::string missingCategory(const std::string& code);

// The ledger key, date and branch of a plan for the document.
PostingPlan startPlan(const PostingInput& in);

// "series/" when the book has a series, else "".
std::string seriesPrefix(const PostingInput& in);
// " - " + the agent's short name under KQ1110, KQ1114 and KQ1116, else "".
std::string agentSuffix(const PostingInput& in);
// The document's number: `psno` for a challan, `bn` otherwise, trimmed
// (for narrations and `vn`).
std::string documentNumber(const PostingInput& in);
// The same as the header stores it (sales numbers right-aligned in ten
// characters, so that bills of one date sort in number order): the `bn` of
// party rows and bill rows.
std::string storedNumber(const PostingInput& in);
// A narration with the document's bill number etc. for party rows of
// registration, insurance, exchange and finance: number, then "- Ch:" +
// challans + " " + party name when `psno` is set, else " " + party name.
std::string partyNarration(const PostingInput& in);
// True when the party's dues are kept bill by bill.
bool billWise(const PostingInput& in);
// The installation code is one of the listed ones.
bool installationIs(const PostingInput& in, std::initializer_list<const char*> codes);
// `slno` as a whole number without blanks.
std::string serialText(double slno);

// Pieces both eras share (sales_posting.cpp): the cash receipt of a sale,
// the party rows and bill row of a sale, the registration, insurance,
// exchange and finance rows, the TDS pair of a note, and the plan of a note
// that is not to be posted.
void postCashReceipt(const PostingInput& in, PostingPlan& p, const std::string& nr);
void postSaleParty(const PostingInput& in, PostingPlan& p, Rows& rows, const std::string& nr);
void postVehicleRows(const PostingInput& in, Rows& rows);
void postTdsPair(const PostingInput& in, Rows& rows);
PostingPlan noteNotPosted(const PostingInput& in);

// Pieces of the purchase side both eras share (purchase_posting.cpp).
PostingPlan zeroBill(const PostingInput& in);
void cashPurchase(const PostingInput& in, PostingPlan& p, double f);
std::pair<std::string, std::string> purchaseAccount(const PostingInput& in, const Category& c, bool bill,
                                                    bool outOfStateAllowed);
void supplierRows(const PostingInput& in, PostingPlan& p, Rows& rows, const Amount& amt, const std::string& nr);
std::string returnNarration(const PostingInput& in, const char* head);

}  // namespace orv::programs::posting::detail
