#pragma once
// The link of a party return line (book SCR) to the sales bill it returns:
// the party's sales of the product a return can name, the link stored on
// the line (`sr_bn`, `sr_bndt`, `sr_amt`, `sr_tax`, `desa`), and the rule
// that a bill takes back no more than it sold.
//
// Both reads go through the lines' `mas` order (party, product, date), so
// they touch only the party's rows of the product.
//
// The rule: when the link names a bill of the open books (a line of book
// SL or S0 to S6 of the note's party holding the product, with that bill
// number and date), the goods of every return line already linked to that
// bill and product, with the line being linked, must not exceed what the
// bill's lines of the product sold, counted in minor units (so returns in
// pieces against a sale in boxes compare like with like). A bill not found
// in the open books (an earlier year's) is taken as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/lines/line_save.h"

namespace orv::programs::lines {

// A book whose lines a return can be linked to: SL and S0 to S6.
bool isBillBook(std::string_view bookCode);

// One sale of the product to the party, as the sold-bills list shows it.
struct SoldBill {
  std::string bn, date;  // date yyyymmdd
  Decimal qty, rate;
  Amount amt, tax;       // the line's amount and its tax (`lstamt`)
  std::string eunq, desa;
};
// The party's sale lines of the product, by date then bill number; empty
// for a blank party or product.
std::vector<SoldBill> soldBills(Session& session, const inv::DocumentContext& context, std::string_view party,
                                std::string_view product);

// The link as typed or stored. `date` yyyymmdd, blank for none.
struct BillLink {
  std::string bn, date;
  Amount amt, tax;
  std::string desa;
  bool operator==(const BillLink&) const = default;
};
// The link stored on line `eunq` (nullopt when the line is not there).
std::optional<BillLink> storedBillLink(Session& session, const inv::DocumentContext& context, std::string_view eunq);

// What a bill sold of a product to a party and what returns linked to it
// took back, in minor units; `found` false when no line of a bill book has
// that number and date.
struct BillRoom {
  bool found = false;
  double sold = 0, returned = 0;
};
// `exceptLine`: the return line being linked or edited, not counted among
// the returns.
BillRoom billRoom(Session& session, const inv::DocumentContext& context, std::string_view party,
                  std::string_view product, std::string_view bn, std::string_view date, std::string_view exceptLine);

// The refusal of a return of `qty` (in `unit` of `pack`, sign ignored, free
// goods `qtyf` with it) against a bill: "Qty is more than sold on Bill No
// 12, left to return : 1.00" in the pack's stock notation; empty when it
// fits, the bill number is blank or the bill is not in the open books.
std::string returnBeyondBill(Session& session, const inv::DocumentContext& context, std::string_view party,
                             std::string_view product, const BillLink& link, std::string_view exceptLine,
                             const Decimal& qty, const Decimal& qtyf, std::string_view pack, std::string_view unit);
inline constexpr const char* kBeyondBill = "Qty is more than sold on Bill No ";

// The same rule on an edit of return line `eunq` of note `unq` that is
// linked to a bill: the entry's quantity (free goods with it, in its unit
// and pack) against what the linked bill has left; empty when it fits or
// the line has no link.
std::string linkedReturnRefusal(Session& session, const inv::DocumentContext& context, std::string_view unq,
                                std::string_view eunq, const LineEntry& entry);

// Saves the link on return line `eunq` of the note: the bill number (up to
// 10 characters), date, amount, tax and the description trimmed (up to 50).
// Under the lock of the note's lines the line is read again and the rule
// above applied to its stored quantity; a refusal is shown ("ORV:Error")
// after the lock is released and nothing is written. True when written.
bool saveBillLink(Session& session, const inv::DocumentContext& context, std::string_view eunq, BillLink link);

// The note's stored kind (`crdtype` of the header): 1 is a return.
int noteKind(Session& session, const inv::DocumentContext& context, std::string_view unq);
// The note's party (`f_mas` of the header).
std::string noteParty(Session& session, const inv::DocumentContext& context, std::string_view unq);

}  // namespace orv::programs::lines
