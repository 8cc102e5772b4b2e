#pragma once
// The spare-parts line screens: the service centre's parts lines (a service
// call number and date on sales-side lines) and the automobile dealer's
// parts lines (a gross rate less a discount percentage). What they share
// besides the line pipeline: the item lists by item number and by name, the
// checks of what is typed into the parts boxes, the rate change log rule,
// and the automobile line's figures. The figures are exact (Decimal and
// Amount), so the screens show and the save stores the same values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::lines {

// ---- what is typed

// The widths of the parts boxes as the line table keeps them.
inline constexpr int kCallNoWidth = 15;
inline constexpr int kRemarkWidth = 50;

// The parts boxes as typed: the call (service lines), the gross rate and
// the discount percentage (automobile lines), the remark.
struct PartsInput {
  bool call = false;         // the call boxes are shown
  std::string callno;
  std::string callDate;      // as typed, dd/mm/yyyy
  bool gross = false;        // the gross rate boxes are shown
  Decimal grossRate, discPercent;
  std::string remark;
};
// The first refusal of the parts boxes, with the control the focus goes to
// ("Call No.", "Call Date", "Gross Rate", "Disc.", "Remark"); nullopt when
// all is well. A call date may lie in any year; it must be a real day.
struct PartsRefusal {
  std::string message, focus;
};
std::optional<PartsRefusal> partsInputRefusal(const PartsInput& in);

inline constexpr const char* kCallNoTooLong = "Call No. is longer than 15 characters";
inline constexpr const char* kCallDateInvalid = "Call Date is not a valid date";
inline constexpr const char* kGrossNegative = "Gross Rate cannot be negative";
inline constexpr const char* kDiscOutOfRange = "Disc. must be between 0 and 100";
inline constexpr const char* kRemarkTooLong = "Remark is longer than 50 characters";

// The right a line screen asks of the price master before F2 or F3 in its
// Prices list: edit (6, 4) or all (1); add only (3) and view (5) refused.
inline constexpr const char* kPriceMasterRight = "641";

// ---- call boxes

// Whether the call boxes are shown: sales invoices, challans and job cards.
bool callBoxesShown(inv::DocumentKind kind);
// Whether a line of this book stores a call (books beginning with S).
bool storesCall(std::string_view bookCode);

// ---- rate change log

// Only invoices and challans log a changed rate.
bool rateChangeLogged(inv::DocumentKind kind);
// The rate a line is compared with: adding, the chosen price row's sale
// price (0 without one); editing, the rate the line stored. Both rounded
// to two decimals, as the new rate is.
struct RateChange {
  Decimal oldRate, newRate;
  bool changed() const { return oldRate != newRate; }
};
RateChange rateChange(const Decimal& reference, const Decimal& newRate);

// ---- automobile parts figures

// The tax rate that divides the tax-inclusive rate: on a purchase bill the
// CST % when not 0, else the VAT %; on other books the category's own rate.
Decimal autoTaxRate(bool purchaseBill, const Decimal& cstPercent, const Decimal& vatPercent,
                    const Decimal& categoryRate);

struct AutoFigures {
  Decimal gross;     // two decimals
  Amount discount;   // per unit, gross x disc / 100
  Decimal rate;      // gross - discount
  Amount amount;     // qty x rate
};
// The line worked out again: a tax-inclusive rate not 0 gives the gross
// rate (a taxable category, code beginning with T, divides out its tax
// rate, a tax rate of 0 keeping the gross rate typed; any other category
// takes the inclusive rate); the discount comes off the gross rate and the
// amount is quantity x rate.
AutoFigures autoFigures(const Decimal& inclusive, std::string_view categoryCode, const Decimal& taxRate,
                        const Decimal& typedGross, const Decimal& discPercent, const Decimal& qty);

// VAT % and CST % of an automobile parts line once the category is left: on
// purchase bills and opening stock the party's state decides (a category
// with a CST rate, or a party out of state: CST % the category's CST and
// VAT % 0; else VAT % the category's rate), elsewhere VAT % is the
// category's rate; a category beginning with F gives both 0.
struct PartsPercents {
  Decimal cst, vat;
};
PartsPercents autoTaxPercents(inv::DocumentKind kind, std::string_view categoryCode, const Decimal& categoryRate,
                              const Decimal& categoryCst, bool partyOutOfState);

// ---- item lists

// One row of an item list. The service lists have one row per product;
// the automobile Item No. list one per product, pack and price row.
struct PartsItem {
  std::string icode, name, product;
  std::string hsn;
  std::string pack, packName;  // automobile rows
  Decimal stock;               // service: the working branch's; automobile: all branches'
  bool priced = false;         // automobile rows: a price row stands behind it
  Decimal netprice;
  bool service = false;
};
// The products not kept per serial, with the working branch's stock, in
// item number order (then name). One read of the product master and of
// the branch stock.
std::vector<PartsItem> serviceItems(Session& session);
// The automobile Item No. list: the product packs (`mprdp`) of products not
// kept per serial, each repeated for every price row of the pair (once,
// unpriced, without one), newest price first; the product's stock over
// every branch; ordered by item number, then name. One read of each
// master (product, pack, product pack, price rows).
std::vector<PartsItem> autoItems(Session& session);
// The first row whose item number begins with `prefix`, in any letter
// case; -1 for none or a blank prefix.
int itemByPrefix(const std::vector<PartsItem>& items, std::string_view prefix);
// The automobile row's name column: the product's name and HSN code.
std::string nameWithHsn(const PartsItem& item);

}  // namespace orv::programs::lines
