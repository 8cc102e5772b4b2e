/*
 * Turns the six vehicle charges held in a document's header row into balanced ledger rows, and
 * lets those charges be read as one entry, saved and posted again. chargesOfHeader reads the row,
 * fartopost groups the charges into plans by date, and planOnRoadCharges joins the two.
 * saveOnRoadCharges writes the entry into the header first and plans from that stored row, so the
 * ledger follows what the document holds. The functions taking a header table read the row it
 * stands on, so the caller must position it beforehand.
 */
#include "programs/posting/registration_charges.h"

#include <functional>

#include "engine/text.h"
#include "programs/posting/posting_keys.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/locks.h"
#include "lib/rows.h"
#include "programs/posting/table_access.h"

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
    // The amount field stands for its group: where the table lacks it, the date, number and
    // account fields are not read either.
    if (!header.hasField(g.amount)) continue;
    RegistrationCharge c;
    c.label = g.label;
    c.amount = Amount::ofStored(r.text(g.amount));
    if (c.amount.isZero()) continue;
    c.date = r.trimmed(g.date);
    c.number = r.trimmed(g.number);
    c.account = r.trimmed(g.account);
    // Registration, insurance and fees keep the default side, PartyDebit. The other charge debits
    // the party just when `oth_cd` exists and is 1; a missing field or another value such as 0 or
    // 2 credits it.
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
    // The document's date is used as given, while a charge's own date is trimmed. The caller
    // should pass it trimmed, as planOnRoadCharges does, or the same day could end up in two
    // plans.
    const std::string date = engine::trim(c.date).empty() ? in.date : engine::trimmed(c.date);
    PostingPlan* plan = nullptr;
    for (PostingPlan& p : plans)
      if (p.date == date) plan = &p;
    if (plan == nullptr) {
      plans.emplace_back();
      // The pointer is taken after the vector has grown and is looked up afresh for each charge,
      // since a later emplace_back may move the plans.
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
    // The account gets the opposite sign, so each pair sums to zero. A fee of 500.00 gives -500.00
    // on the party and 500.00 here; a wallet amount of 200.00 gives 200.00 on the party and
    // -200.00 here.
    onAccount.amt = -party;
    onAccount.desa = head + accountName(in.party);
    plan->ledger.push_back(std::move(onParty));
    plan->ledger.push_back(std::move(onAccount));
  }
  return plans;
}

// Planning and removal both take the key from here, so the rows removed on a new save are the ones
// an earlier save wrote.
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

namespace {

struct ChargeFields {
  const char *caption, *amount, *date, *number, *account;
};
// The order is that of OnRoadEntry::charges: reading, saving and the captions all use the same
// index, so moving a row here would put amounts into another charge's fields.
constexpr ChargeFields kCharges[6] = {
    {"R.T.O.", "rto", "rtodt", "rtono", "rdr_mas"},          {"INSURANCE", "insu", "insudt", "insuno", "ins_mas"},
    {"FEES", "fees", "feesdt", "feesno", "fee_mas"},         {"WALLET", "wallet", "walletdt", "walletno", "wallet_mas"},
    {"HYP.WITH", "hpn", "hpndt", "hpnno", "hpn_mas"},        {"OTHERS", "othamt", "othdt", "othno", "oth_mas"},
};

engine::Value amountValue(const Amount& a) { return engine::Value(a.text()); }

// Zero charges are written too, so clearing an amount in the entry clears it in the header.
// Amounts lose their sign (-500.00 is stored as 500.00), because the direction comes from the kind
// of charge and `oth_cd`. Fields are tested against the table passed in, which lets the same entry
// go to tables with different fields.
std::vector<std::pair<std::string, engine::Value>> headerValues(const engine::Table& h, const OnRoadEntry& e) {
  std::vector<std::pair<std::string, engine::Value>> v;
  for (int i = 0; i < 6; ++i) {
    const ChargeFields& f = kCharges[i];
    const OnRoadCharge& c = e.charges[i];
    if (!h.hasField(f.amount)) continue;
    v.emplace_back(f.amount, amountValue(c.amount.magnitude()));
    v.emplace_back(f.date, engine::Value(engine::trimmed(c.date)));
    v.emplace_back(f.number, engine::Value(c.number));
    v.emplace_back(f.account, engine::Value(engine::trimmed(c.account)));
  }
  if (h.hasField("oth_cd")) v.emplace_back("oth_cd", engine::Value(static_cast<double>(e.otherSide == 1 ? 1 : 2)));
  if (h.hasField("onroad")) v.emplace_back("onroad", amountValue(e.onroad));
  if (h.hasField("downpay")) v.emplace_back("downpay", amountValue(e.downpay));
  return v;
}

std::string nameIn(engine::Table& mas, const std::string& code) { return rows::fieldByCode(mas, code); }

}  // namespace

// An index outside 0 to 5 gives an empty caption instead of reading past the table.
const char* onRoadCaption(int charge) { return charge >= 0 && charge < 6 ? kCharges[charge].caption : ""; }

OnRoadEntry readOnRoad(const engine::Table& h) {
  OnRoadEntry e;
  const engine::Record r = h.record();
  for (int i = 0; i < 6; ++i) {
    const ChargeFields& f = kCharges[i];
    if (!h.hasField(f.amount)) continue;
    OnRoadCharge& c = e.charges[i];
    c.amount = Amount::ofStored(r.text(f.amount));
    c.date = r.trimmed(f.date);
    // The default becomes part of the entry, so saving it back stores the document's date in a
    // field that was blank.
    if (c.date.empty()) c.date = r.trimmed("date");
    c.number = std::string(engine::trimRight(r.text(f.number)));
    c.account = r.trimmed(f.account);
  }
  if (h.hasField("oth_cd")) e.otherSide = r.number("oth_cd") == 1 ? 1 : 2;
  if (h.hasField("onroad")) e.onroad = Amount::ofStored(r.text("onroad"));
  if (h.hasField("downpay")) e.downpay = Amount::ofStored(r.text("downpay"));
  return e;
}

std::string saveOnRoadCharges(Session& session, const std::string& alias, const std::string& unq,
                              const OnRoadEntry& entry) {
  const bool challan = alias == "topenh";
  engine::Table& h = detail::openTable(session, alias);
  engine::Table& lgr = detail::openTable(session, "lgr");
  engine::Table& mas = detail::openTable(session, "mas");
  detail::KeepPlace keepH(h), keepL(lgr);
  const std::vector<std::uint32_t> rows =
      detail::recordsWith(h, "unq", unq, [](const engine::Record&) { return true; });
  if (rows.empty()) return "Document Not Found";
  std::string refusal;
  {
    engine::Unit unit(h);
    TableLock headLock(session, h);
    TableLock lgrLock(session, lgr);
    h.go(rows.front());
    // The header is written before the plans are checked because planOnRoadCharges reads the
    // charges from this row. A refusal therefore has to undo it.
    h.replace(headerValues(h, entry));
    if (!challan)
      if (engine::Table* challans = session.workspace().byAlias("topenh")) {
        detail::KeepPlace keepC(*challans);
        TableLock lockC(session, *challans);
        // The values are built again for each challan table row from the same entry, and only
        // header fields are touched here.
        for (std::uint32_t c : detail::recordsWith(*challans, "bunq", unq, [](const engine::Record&) { return true; })) {
          challans->go(c);
          challans->replace(headerValues(*challans, entry));
        }
      }
    // Everything below reads the current row of the header table, so it is set again after the
    // writes.
    h.go(rows.front());
    // An invoice is posted in every case. A challan already billed and not marked `oldrto` 1 gets
    // its header changed and its old rows removed, but no new ones.
    const bool posted = !challan || challanChargesPosted(h);
    std::vector<PostingPlan> plans;
    if (posted) plans = planOnRoadCharges(h, challan, [&](const std::string& code) { return nameIn(mas, code); });
    // All plans are checked before the first one is applied, and the first refusal found is the
    // one returned.
    for (const PostingPlan& p : plans)
      if (refusal.empty()) refusal = refusalOf(p);
    if (refusal.empty()) {
      // The removal is a plan of its own, applied once ahead of the others. Charges dated on two
      // days give two plans under one key, and a removal inside the second would take away the
      // rows of the first. With no charges left, this plan alone clears the old rows.
      PostingPlan removal;
      removal.key = onRoadKey(h, challan);
      removal.removeLedger = true;
      applyPlan(session, removal);
      for (const PostingPlan& p : plans) applyPlan(session, p);
      unit.commit();
    } else {
      // Undoes the header and any challans written above, so a refused entry leaves no trace.
      unit.rollback();
    }
  }
  return refusal;
}

}  // namespace orv::programs::posting
