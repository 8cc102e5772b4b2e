#pragma once
// The dealer-wise annexures' pieces: the dealer text of each form (built
// from the stored, blank-padded name, city and TIN fields by the form's own
// character counts, so its exact blanks decide which bills total together),
// the dealer list totalled on dealer text + TIN in plain byte order, the
// purchase party tests, the purchase book list by the capital-goods mark and
// the VAT-on-labour adjustment of a sales bill.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/vat/bill_scan.h"

namespace orv::programs::vat {

// --- Text of stored fields (UTF-8; counts are characters, not bytes) ---

// Leading blanks removed (trailing blanks kept).
std::string_view withoutLeadingBlanks(std::string_view s);
// The first n characters (all of a shorter text).
std::string firstChars(std::string_view s, std::size_t n);
// The first n characters, padded with blanks to n.
std::string paddedTo(std::string_view s, std::size_t n);

// --- The party of a bill, as the account master stores it ---

struct DealerParty {
  std::string name, city, rstno;  // as stored, blank padded
  int atype = 0;                  // 11 cash sales, 12 cash purchases
  bool outofstat = false, vatdealer = false;
};

// The account master by code (codes trimmed), read once per run.
std::unordered_map<std::string, DealerParty> dealerParties(Session& session);

// What a dealer text is made of: the bill's own name, city and TIN (as
// stored) and its party's. A party missing from the master is blank.
struct DealerSource {
  int atype = 0;
  std::string billName, billCity, billTin;
  std::string partyName, partyCity, partyTin;
};

// A dealer text and TIN as the work list holds them: the text cut or padded
// to 50 characters and the TIN to 11, so that trailing blanks never part
// two rows while blanks inside (or leading) do.
struct DealerKey {
  std::string name, tin;
};
inline constexpr std::size_t kDealerNameChars = 50, kDealerTinChars = 11;

// VAT 07-A: a cash purchase (type 12) with a name on the bill: its name's
// first 30 characters after the leading blanks, a blank, its city's first
// 15 after the leading blanks; TIN the first 11 of the bill's TIN after
// the leading blanks. Otherwise the party's name's first 28 characters as
// stored, a blank, its city's first 15 after the leading blanks; TIN the
// first 11 of its `rstno`.
DealerKey vat07aDealer(const DealerSource& s);
// VAT 07 NEW: the first 28 characters of the bill's name (cash purchase
// with a name on the bill) or of the party's, no city; TIN the first 11 of
// the bill's TIN or of the party's `rstno`, no blanks removed.
DealerKey vat07newSupplier(const DealerSource& s);
// VAT 08 A: a cash sale (type 11) with a name on the bill: the bill's
// name's first 30 characters after the leading blanks and its TIN's first
// 11 after the leading blanks; otherwise the party's name's first 28 and
// its `rstno`'s first 11. No city.
DealerKey vat08aBuyer(const DealerSource& s);
// VAT 07-A of 14-7-2014: a cash purchase with a name on the bill: the name
// without leading blanks cut or padded to 30, a blank, the city without
// leading blanks cut to 15; TIN without leading blanks cut to 11.
// Otherwise the party's name cut or padded to 28, a blank, its city
// without leading blanks cut to 15; TIN its `rstno` cut to 11.
DealerKey vat07a140714Dealer(const DealerSource& s);

// --- The dealer list ---

struct DealerRow {
  std::string party;  // the party code of the (first) bill
  DealerKey key;
  Amount value, vat;
};

// One row per distinct dealer text + TIN (compared byte for byte: letter
// case and blanks part rows), in ascending byte order of the text and then
// the TIN, with the values and VAT summed.
std::vector<DealerRow> groupDealers(std::vector<DealerRow> rows);

// --- Purchase party tests ---

enum class PurchaseType { WithinState = 1, OutOfState = 2, All = 3 };

// VAT 07-A and VAT 07 NEW. Within the state: neither the bill nor its party
// is marked out of state. Out of state: the bill or its party is (the entry
// screen sets the bill's mark from the party's, so the party test alone
// would miss those bills). All: every bill.
bool vat07aKeeps(PurchaseType type, bool billOutOfState, bool partyOutOfState);

enum class InputCredit { Allowed = 1, NotAllowed = 2 };

// VAT 07-A of 14-7-2014, on the party alone: within the state the party is
// not out of state and its dealer flag is on (credit allowed) or off (not
// allowed); out of state the party is; all takes every party. The credit
// choice counts only within the state.
bool vat07a140714Keeps(PurchaseType type, InputCredit credit, bool partyOutOfState, bool vatdealer);

// --- Purchase books ---

enum class GoodsKind { OtherThanCapital = 1, Capital = 2, All = 3 };

// The codes of the purchase books P0.. to P5.. whose capital-goods mark
// (`prdmfg`) fits `kind`, in the book master's order. The fixed codes (PUR,
// POB, PTR, PCR, PRP) and books P6.. and above are never among them.
std::vector<std::string> purchaseBooks(Session& session, GoodsKind kind);
bool isPurchaseBookCode(std::string_view code);

// --- VAT on labour and freight ---

// The header's labour and freight amount: addamt - less + labour - discount.
Amount labourAmount(const Bill& bill);

// Which of a bill's category sums takes the labour amount (an index into
// `totals`): when some category of the bill is not free (F), the first in
// code order whose code begins with T and whose value is not zero;
// otherwise the first in code order whose value is not zero. None when no
// category qualifies (the amount is dropped).
std::optional<std::size_t> labourTarget(std::span<const CategoryTotal> totals,
                                        const std::vector<TaxCategory>& categories);

}  // namespace orv::programs::vat
