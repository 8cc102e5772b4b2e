/*
 * Fills a demo company's share tables through the same saves the entry screens use, with a
 * scripted ui in place of a user. The masters come first, and the codes they return are passed on
 * to the broker bill and the two transfers, which pick shares by position. Each of the three steps
 * opens its own session on the company directory, reports a refusal in its result and closes the
 * workspace before returning.
 */
#include "programs/shares/share_demo.h"

#include "data/company_globals.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/masters/accounts.h"
#include "programs/shares/share_bills.h"
#include "programs/shares/share_masters.h"
#include "programs/shares/share_transfers.h"

namespace orv::programs::shares {

namespace {

// Carries the name of the master that could not be saved from a nested step to the handler in
// postDemoShares.
struct Refused {
  std::string what;
};

// Throws Refused on a failed save, so a call belongs inside a try block that handles it.
std::string newAccount(Session& session, const char* name, const char* schedule) {
  masters::AccountEntry entry;
  entry.fields = {{"name", engine::Value(name)}, {"f_msch", engine::Value(schedule)}, {"city", engine::Value("PUNE")}};
  const masters::AccountSave saved = masters::saveAccount(session, entry);
  if (!saved.ok()) throw Refused{std::string("the account ") + name};
  return saved.code;
}

}  // namespace

// The order follows the codes: the broker row needs both account codes. The first refusal skips
// the remaining masters, and codes already stored in the result stay there beside the refusal.
DemoShares postDemoShares(const std::string& dir) {
  DemoShares made;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // The masters are dated with the year's first day, as the demo's year is.
  const std::string day = g.dtbegfyr;
  try {
    // Turns an empty result into Refused, so a missing code is not handed to the next save.
    auto must = [](const std::optional<std::string>& code, const char* what) {
      if (!code) throw Refused{what};
      return *code;
    };
    made.demat = must(saveDemat(session, "", kDemoDemat, "ZERODHA BROKING LTD", day), "the demat account");
    made.brokerAccount = newAccount(session, kDemoBroker, "A03");
    made.postingAccount = newAccount(session, kDemoInvestment, "B04");
    made.broker = must(saveBroker(session, "", made.brokerAccount, made.postingAccount), "the broker");
    struct Share {
      const char* name;
      const char* listed;
      bool adjsales;
    };
    // The order is relied on later: index 0 and 1 are traded on the bill, 0 and 2 are transferred.
    // Only INFOSYS is marked for purchase-wise sales, so its sale has to name the purchase it
    // draws on.
    for (const Share& s : {Share{"TATA STEEL LTD", "NSE", false}, Share{"INFOSYS LTD", "NSE", true},
                           Share{"HDFC BANK LTD", "BSE", false}})
      made.shares.push_back(must(saveShare(session, "", s.name, s.listed, s.adjsales, day), s.name));
  } catch (const Refused& r) {
    made.refusal = r.what;
  }
  // Reached after a refusal too, since the handler falls through to here.
  session.workspace().closeAll();
  return made;
}

DemoShareBill postDemoShareBill(const std::string& dir, const DemoShares& portfolio) {
  DemoShareBill made;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  if (portfolio.shares.size() < 2) {
    made.refusal = "the shares";
    session.workspace().closeAll();
    return made;
  }
  const std::string tata = portfolio.shares[0], infosys = portfolio.shares[1];
  ShareHeaderEntry e;
  e.demat = portfolio.demat;
  e.type = "T";
  // Only the serial is taken from the proposal; the date is set below.
  e.slno = proposeShareHeader(session, e.demat, e.type, g.dtbegfyr).slno;
  e.date = e.billdate = Date::fromStored(g.dtbegfyr).addDays(40).stored();
  e.bn = "ZB/1021";
  // 100 × 245.75 + 50 × 1500.75 − 20 × 1599.20 = 67628.50, to the rupee.
  e.billamt = Amount::rupees(67629);
  e.broker = portfolio.broker;
  e.branch = session.globals().branchcode;
  const std::optional<std::string> unq = saveShareHeader(session, "", e, brokerRates(session, e.broker));
  if (!unq) {
    made.refusal = "the broker bill's header";
    session.workspace().closeAll();
    return made;
  }
  made.unq = *unq;
  // Keeps the first refusal. The net amount is overwritten after each saved line, so it ends as
  // the whole bill's net, 67629, equal to the typed invoice amount.
  auto save = [&](const ShareLineEntry& line, const std::vector<SpreadRow>& spread, const char* what) {
    const LineSave saved = saveShareLine(session, *unq, "", line, spread, {});
    if (!saved.ok() && made.refusal.empty()) made.refusal = std::string(what) + ": " + saved.refusal;
    if (saved.ok()) {
      ++made.lines;
      made.netamt = saved.totals.net.text();
    }
    return saved;
  };
  save({tata, 100, *Decimal::parse("245.50"), *Decimal::parse("0.25"), 2, 1}, {}, "the first purchase");
  const LineSave bought =
      save({infosys, 50, *Decimal::parse("1500.00"), *Decimal::parse("0.75"), 2, 1}, {}, "the second purchase");
  if (bought.ok()) {
    // The list covers purchases in every demat account, so the line just saved is found by its
    // key. Taking 20 of its 50 leaves 30, and the take must total the sale's 20 shares.
    std::vector<SpreadRow> spread = gatherSpread(session, infosys, "");
    for (std::size_t i = 0; i < spread.size(); ++i)
      if (spread[i].pUnq == bought.eunq) (void)take(spread, i, 20);
    // The quantity is typed without sign; transaction type 2 makes it a sale.
    save({infosys, 20, *Decimal::parse("1600.00"), *Decimal::parse("0.80"), 1, 2}, spread, "the spread sale");
  }
  // The bill has its lines by now, so leaving writes blank remarks instead of deleting it.
  if (made.refusal.empty()) (void)leaveShareDocument(session, *unq, "", "");
  session.workspace().closeAll();
  return made;
}

DemoShareTransfers postDemoShareTransfers(const std::string& dir, const DemoShares& portfolio) {
  DemoShareTransfers made;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  if (portfolio.shares.size() < 3) {
    made.refusal = "the shares";
    session.workspace().closeAll();
    return made;
  }
  // A transfer as its screen makes it: the header, its one line, leaving.
  auto transfer = [&](const char* type, int days, bool opening, const ShareLineEntry& line, const char* what) {
    TransferHeaderEntry e;
    e.demat = portfolio.demat;
    e.type = type;
    e.date = Date::fromStored(g.dtbegfyr).addDays(days).stored();
    e.party = portfolio.postingAccount;
    e.opening = opening;
    e.branch = session.globals().branchcode;
    e.slno = proposeShareHeader(session, e.demat, e.type, e.date).slno;
    const std::optional<TransferSaved> saved = saveTransferHeader(session, "", e);
    if (!saved) {
      if (made.refusal.empty()) made.refusal = std::string(what) + "'s header";
      // An explicit string, because both returns of the lambda must deduce the same type.
      return std::string();
    }
    // The spread is empty because neither transferred share is marked for purchase-wise sales.
    const LineSave line_ = saveShareLine(session, saved->unq, "", line, {}, {});
    if (!line_.ok() && made.refusal.empty()) made.refusal = std::string(what) + ": " + line_.refusal;
    (void)leaveShareDocument(session, saved->unq, opening ? "HOLDINGS BROUGHT FORWARD" : "", "");
    return saved->unq;
  };
  const std::string tata = portfolio.shares[0], hdfc = portfolio.shares[2];
  made.inward = transfer("I", 0, true, {hdfc, 200, *Decimal::parse("1450.00"), Decimal(), 2, 1},
                         "the opening-stock transfer");
  // Dated 20 days after the broker bill: with that bill posted, 30 of its 100 TATA STEEL shares go
  // out and 70 remain.
  made.outward = transfer("O", 60, false, {tata, 30, *Decimal::parse("250.00"), Decimal(), 2, 2},
                          "the outward transfer");
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::shares
