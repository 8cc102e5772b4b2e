#pragma once
// Broker bills in the ledger (`s_lgrpst`, `s_post`). A share document of
// type "T" is a broker's bill; it is posted as two ledger rows under the
// demat account's code followed by the document's key ("X01000007"), dated
// with the bill's date, in the document's branch: the broker's account
// takes the bill amount as typed (`billamt`, credit when positive, a net
// purchase) and the broker's posting account its negative. A bill amount of
// 0 leaves the bill no rows. Transfers (types "I", "O") are never posted.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::shares {

// What the posting of one bill reads of its header (`stph`).
struct ShareBill {
  std::string unq;       // the document's key, six digits
  std::string demat;     // `f_smbook`
  std::string bn;        // the broker's invoice number
  std::string billdate;  // yyyymmdd
  Amount billamt;        // as typed, signed
  std::string broker;    // `f_mas`: the broker row's code (`smtax.code`)
  std::string branch;    // `f_mbrnch`
};

// The two accounts of a broker row (`smtax.f_mas`, `smtax.f_masp`).
struct BrokerAccounts {
  std::string account;  // the broker's own account
  std::string posting;  // the contra account of its bills
};

// The ledger key of a share document: demat code + document key.
std::string shareBillKey(std::string_view demat, std::string_view unq);
// The numeric value of the leading digits of a bill number, blanks before
// them skipped ("17/A" gives 17); 0 when it begins with anything else.
std::int64_t leadingNumber(std::string_view bn);

// The bill's posting as a plan: its key's earlier rows removed and, unless
// the bill amount is 0, the broker row then the posting row. A broker row
// without an account leaves a row with a blank account, which refuses the
// plan (posting::refusalOf).
posting::PostingPlan planShareBill(const ShareBill& bill, const BrokerAccounts& broker);

// The bill of the current row of a share header table.
ShareBill shareBillOf(const engine::Record& header);
// The accounts of broker row `code` (blank when there is no such row).
BrokerAccounts brokerAccounts(Session& session, std::string_view code);

// Every broker bill of `stph` whose bill date lies within [yearBegin,
// yearEnd] (blank bounds: open), planned in table order; `outside` is told
// the key of every other broker bill (a bill of an earlier year carried
// into this year's folder keeps what it has, and posts nothing here).
std::vector<posting::PostingPlan> planShareBills(Session& session, const std::string& yearBegin,
                                                 const std::string& yearEnd,
                                                 const std::function<void(const std::string&)>& outside = {});

// `s_lgrpst`: posts the broker bill `unq` of `stph` again as it stands, in
// one unit (joining the caller's when there is one). Returns the refusal
// (a missing broker account), empty when posted; nothing is written then.
// A document that is not a broker bill, or is not there, posts nothing.
std::string postShareBill(Session& session, std::string_view unq);

}  // namespace orv::programs::shares
