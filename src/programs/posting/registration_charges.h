#pragma once
// The registration and related charges of one vehicle sale or challan
// (`fartopost`) as posting plans: for each charge with an amount, one row
// on the party and one on the charge's account, dated with the charge's own
// date (the document's when it has none), in the working branch.
// Registration, insurance and fees are added to what the party owes (party
// debited, account credited); wallet and hypothecation are taken off it
// (party credited, account debited); the other charge debits the party when
// its side is 1 and credits it otherwise. Narration: the reference trimmed,
// ",", the charge's number, a blank and the name of the other side.
//
// The plans remove nothing: the caller removes the key's earlier rows in
// the same unit (a sale's charges are keyed registrationChargeKey, a
// pending challan's challanChargeKey).
#include <functional>
#include <string>
#include <vector>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting {

enum class ChargeSide { PartyDebit, PartyCredit };

struct RegistrationCharge {
  std::string label;    // "Registration A/c", ... for the refusal naming a blank account
  std::string account;  // the charge's account
  Amount amount;
  std::string date;     // yyyymmdd, blank: the document's
  std::string number;
  ChargeSide side = ChargeSide::PartyDebit;
};

struct RegistrationCharges {
  std::string party;
  std::string key;        // the rows' ledger key
  std::string reference;  // begins every narration
  std::string date;       // the document's date, for a charge without one
  std::string branch;
  std::vector<RegistrationCharge> charges;
};

// The charges a document header carries in its registration group (`rto`,
// `rtodt`, `rtono`, `rdr_mas`; `insu` ...; `fees` ...; `wallet` ...; `hpn`
// ...; `othamt`, `othdt`, `othno`, `oth_mas` with `oth_cd`), in that order,
// those without an amount left out. The header is the table's current row.
std::vector<RegistrationCharge> chargesOfHeader(const engine::Table& header);

// One plan per charge date, in the order the dates first occur; none when
// no charge has an amount. `accountName` gives an account's name for the
// narration.
std::vector<PostingPlan> fartopost(const RegistrationCharges& charges,
                                   const std::function<std::string(const std::string&)>& accountName);

// The on-road charges of a vehicle document as fartopost plans it, for the
// header row `header` stands on: a sales document (key "RTO" + its `unq`)
// or, with `challan`, a challan ("CHP" + its `unq`). Party `f_mas`,
// reference the trimmed `psno`, each charge on its own date (the
// document's when blank), every row in the document's own branch. A charge
// without an account is refused by refusalOf, naming the charge. The plans
// remove nothing (see fartopost).
std::vector<PostingPlan> planOnRoadCharges(const engine::Table& header, bool challan,
                                           const std::function<std::string(const std::string&)>& accountName);
// The ledger key of those rows.
std::string onRoadKey(const engine::Table& header, bool challan);
// Whether a challan's charges are posted: unbilled (`bunq` blank) or
// marked `oldrto` 1. A billed challan's charges are carried by its invoice.
bool challanChargesPosted(const engine::Table& challanHeader);

// The on-road charges as the charges window edits them: the six charges in
// the order R.T.O., insurance, fees, wallet, hypothecation, others, with the
// others' side (1 DR, 2 CR), the on-road price and the down payment.
struct OnRoadCharge {
  Amount amount;
  std::string date;  // yyyymmdd
  std::string number;
  std::string account;
};
struct OnRoadEntry {
  OnRoadCharge charges[6];
  int otherSide = 2;
  Amount onroad, downpay;
};
// The captions of the six rows ("R.T.O.", "INSURANCE", ...).
const char* onRoadCaption(int charge);
// The entry as the header row `header` stands on holds it; a charge
// without a date shows the document's.
OnRoadEntry readOnRoad(const engine::Table& header);

// Saves `entry` on the document `unq` of the header table under `alias`
// ("twslh" for a sales invoice, "topenh" for a challan) and posts it again
// in one unit: the amounts as positive figures into the header; for an
// invoice the same into every challan billed into it (`bunq`), whose own
// rows are left alone; the key's ledger rows removed and, for an invoice or
// a challan whose charges are posted, the new ones written. Returns the
// refusal (a charge with an amount but no account, named; a missing
// document), nothing changed then; empty when saved.
std::string saveOnRoadCharges(Session& session, const std::string& alias, const std::string& unq,
                              const OnRoadEntry& entry);

}  // namespace orv::programs::posting
