#include "programs/posting/registration_charges.h"

#include <functional>

#include "engine/text.h"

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

}  // namespace orv::programs::posting
