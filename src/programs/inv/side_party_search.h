#pragma once
// The party search of the document browser and the line remark of the entry
// screen: the rules behind the screens `invpartysearch` and `invprdremadd`.
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::inv {

// A row of the browser's list of vouchers, as the search reads it.
struct VoucherRow {
  std::string date;   // dd/mm/yyyy (purchase books: the supplier's bill date)
  std::string bn;     // bill number (purchase books: the supplier's)
  std::string psno;   // challan number (sales-side books)
  std::string name;   // party name
  double netamt = 0;  // purchase books: the supplier's bill amount
  std::string unq;
};

// A row of the result list, columns "Date", "No", "Name", "Amount".
struct PartyHit {
  std::string date, no, name;
  double amount = 0;
  std::string unq;
};

// The rows whose party name contains the trimmed text (case-sensitive;
// an empty text matches nothing), in party-name order. "No" is the challan
// number for challans, the bill number otherwise.
std::vector<PartyHit> searchParties(const std::vector<VoucherRow>& vouchers, DocumentKind kind,
                                    std::string_view text);

// ---- line remark

inline constexpr std::size_t kRemarkWidth = 40;

// A remark line as the box keeps it: capitals, at most 40 characters.
std::string remarkText(std::string_view typed);

struct LineRemark {
  bool found = false;
  std::string desa, desb;
};

// The two remark lines of the item line `eunq` of the context's line table.
LineRemark readRemark(Session& session, const DocumentContext& context, std::string_view eunq);

enum class RemarkStore { Stored, NotAuthorized, DateLocked, Missing, Cancelled };

// Writes both remark lines (made capitals, cut to 40) to the line `eunq`
// after the edit-rights check for the context's menu id, under the line's
// record lock, the line read again under it; a line dated on or before the
// inventory lock date is not changed.
RemarkStore saveRemark(Session& session, const DocumentContext& context, std::string_view eunq,
                       std::string_view desa, std::string_view desb);

}  // namespace orv::programs::inv
