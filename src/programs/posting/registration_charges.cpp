#include "programs/posting/registration_charges.h"

#include <functional>

#include "engine/text.h"
#include "programs/posting/posting_keys.h"

namespace orv::programs::posting {

std::vector<RegistrationCharge> chargesOfHeader(const engine::Table& header) {
  struct Group {
    const char* label;
    const char *amount, *date, *number, *account;
  };
  static const Group groups[] = {
      {"Registration A/c", "rto", "rtodt", "rtono", "rdr_mas"},
      {"Insurance A/c", "insu", "insudt", "insuno", "ins_mas"},
      {"Fees A/c", "fees", "feesdt", "feesno", "fee_mas"},
      {"Wallet A/c", "wallet", "walletdt", "walletno", "wallet_mas"},
      {"Hypothecation A/c", "hpn", "hpndt", "hpnno", "hpn_mas"},
      {"Other Charges A/c", "othamt", "othdt", "othno", "oth_mas"},
  };
  std::vector<RegistrationCharge> out;
  const engine::Record r = header.record();
  for (const Group& g : groups) {
    if (!header.hasField(g.amount)) continue;
    RegistrationCharge c;
    c.label = g.label;
    c.amount = Amount::ofStored(r.text(g.amount));
    if (c.amount.isZero()) continue;
    c.date = r.trimmed(g.date);
    c.number = r.trimmed(g.number);
    c.account = r.trimmed(g.account);
    const std::string amount = g.amount;
    if (amount == "wallet" || amount == "hpn") c.side = ChargeSide::PartyCredit;
    else if (amount == "othamt")
      c.side = header.hasField("oth_cd") && r.number("oth_cd") == 1 ? ChargeSide::PartyDebit : ChargeSide::PartyCredit;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<PostingPlan> fartopost(const RegistrationCharges& in,
                                   const std::function<std::string(const std::string&)>& accountName) {
  std::vector<PostingPlan> plans;
  const std::string reference = engine::trimmed(in.reference);
  for (const RegistrationCharge& c : in.charges) {
    if (c.amount.isZero()) continue;
    const std::string date = engine::trim(c.date).empty() ? in.date : engine::trimmed(c.date);
    PostingPlan* plan = nullptr;
    for (PostingPlan& p : plans)
      if (p.date == date) plan = &p;
    if (plan == nullptr) {
      plans.emplace_back();
      plan = &plans.back();
      plan->key = in.key;
      plan->date = date;
      plan->branch = in.branch;
    }
    // The party's side: a debit adds to what it owes.
    const Amount party = c.side == ChargeSide::PartyDebit ? -c.amount.magnitude() : c.amount.magnitude();
    const std::string head = reference + "," + engine::trimmed(c.number) + " ";
    LedgerRow onParty;
    onParty.account = in.party;
    onParty.label = "Party A/c";
    onParty.amt = party;
    onParty.desa = head + accountName(c.account);
    LedgerRow onAccount;
    onAccount.account = c.account;
    onAccount.label = c.label;
    onAccount.amt = -party;
    onAccount.desa = head + accountName(in.party);
    plan->ledger.push_back(std::move(onParty));
    plan->ledger.push_back(std::move(onAccount));
  }
  return plans;
}

std::string onRoadKey(const engine::Table& header, bool challan) {
  const std::string unq = header.trimmed("unq");
  return challan ? challanChargeKey(unq) : registrationChargeKey(unq);
}

bool challanChargesPosted(const engine::Table& h) {
  const bool billed = h.hasField("bunq") && !h.trimmed("bunq").empty();
  return !billed || (h.hasField("oldrto") && h.number("oldrto") == 1);
}

std::vector<PostingPlan> planOnRoadCharges(const engine::Table& header, bool challan,
                                           const std::function<std::string(const std::string&)>& accountName) {
  RegistrationCharges charges;
  charges.party = header.trimmed("f_mas");
  charges.key = onRoadKey(header, challan);
  charges.reference = header.hasField("psno") ? header.trimmed("psno") : std::string();
  charges.date = header.trimmed("date");
  charges.branch = header.hasField("f_mbrnch") ? header.trimmed("f_mbrnch") : std::string();
  charges.charges = chargesOfHeader(header);
  return fartopost(charges, accountName);
}

}  // namespace orv::programs::posting
