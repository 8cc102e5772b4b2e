// Outstanding dues: FIFO from the ledger, bill by bill from the outstanding
// table, on-account set-off, retention, days, credit days, interest, ageing,
// the document amount, the party selection and the pending challans. Every
// expected figure is reckoned by hand in the case's comment.
#include "programs/accounts/dues.h"

#include <functional>
#include <sstream>

#include "accounts_fixture.h"
#include "lib/date.h"

namespace orv::programs::accounts::testing {
namespace {

struct PartyRow {
  std::string code, name{};
  double opbal = 0;
  bool outvw = false;
  double intrate = 0;
  int crday = 0;
  std::string agent{}, group{}, city{}, financier{};
};

class DuesTest : public AccountsCompany {
 public:
  void SetUp() override {
    AccountsCompany::SetUp();
    reset();
  }
  // Every table the dues read, empty again, and the setting FIFO off.
  void reset() {
    for (const char* alias : {"mas", "lgr", "olgr", "topenh", "agt", "agm", "ara"}) clear(alias);
    globals().FIFO = false;
    globals().dtbegfyr = "20240401";
  }
  using AccountsCompany::account;
  using AccountsCompany::globals;
  void party(const PartyRow& p) {
    add("mas", {{"code", Value(p.code)}, {"name", Value(p.name.empty() ? "PARTY " + p.code : p.name)},
                {"f_msch", Value("B01")}, {"opbal", Value(p.opbal)}, {"outvw", Value(p.outvw)},
                {"intrate", Value(p.intrate)}, {"crday", Value(p.crday)}, {"f_magt", Value(p.agent)},
                {"f_magm", Value(p.group)}, {"city", Value(p.city)}, {"f_mhyp", Value(p.financier)}});
  }
  // A bill row of the outstanding table, or with `idxkey` "1" a settlement.
  void olgr(const std::string& account, const std::string& unq, const std::string& bn, const std::string& bndt,
            const std::string& date, double amt, const std::string& idxkey = "", const std::string& duedate = "",
            double disc = 0, double intr = 0, double tds = 0, double bcomm = 0) {
    add("olgr", {{"unq", Value(unq)}, {"f_mas", Value(account)}, {"bn", Value(bn)}, {"bndt", Value(bndt)},
                 {"date", Value(date)}, {"amt", Value(amt)}, {"idxkey", Value(idxkey)},
                 {"duedate", Value::date(duedate)}, {"disc", Value(disc)}, {"intr", Value(intr)},
                 {"tds", Value(tds)}, {"bcomm", Value(bcomm)}, {"cd", Value(amt < 0 ? "D" : "C")}});
  }
  void dueLedger(const std::string& account, const std::string& date, double amt, const std::string& unq,
                 const std::string& duedate = "") {
    ledger(account, date, amt, unq);
    if (!duedate.empty()) table("lgr").replace("duedate", Value::date(duedate));
  }
};

DuesOptions partyWise(std::vector<std::string> parties, const std::string& asOn = "20240531") {
  DuesOptions o;
  o.maswise = true;
  o.parties = std::move(parties);
  o.date = asOn;
  return o;
}

// party key bndt/date amount, days, interest, slab (1 to 3, 4 over the
// last bound, - for a zero row) and document amount.
std::string rendered(const DueRow& r) {
  std::ostringstream s;
  const int slab = !r.ag1.isZero() ? 1 : !r.ag2.isZero() ? 2 : !r.ag3.isZero() ? 3 : !r.ago.isZero() ? 4 : 0;
  s << r.f_mas << ' ' << r.unq << ' ' << r.bndt << '/' << r.date << ' ' << r.amt << " d" << r.oday << " i"
    << r.intr << " s" << (slab ? std::to_string(slab) : "-") << " o" << r.oamt;
  return s.str();
}

struct DuesCase {
  const char* name;
  std::function<void(DuesTest&)> fixture;
  DuesOptions options;
  std::vector<std::string> rows;
};

DuesOptions with(DuesOptions o, const std::function<void(DuesOptions&)>& change) {
  change(o);
  return o;
}

const std::vector<DuesCase>& cases() {
  static const std::vector<DuesCase> all = {
      // Opening 500 + 1000 consumed by 1200 leaves 300 of the 1 April bill
      // (60 days: slab 2) and the 1 May bill whole (30 days: slab 1).
      {"fifo opening and two bills against one receipt",
       [](DuesTest& t) {
         t.party({.code = "P00001", .opbal = -500});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.dueLedger("P00001", "20240501", -2000, "S01000002");
         t.dueLedger("P00001", "20240510", 1200, "C01000001");
       },
       partyWise({"P00001"}),
       {"P00001 S01000001 20240401/20240401 300.00 d60 i0.00 s2 o1000.00",
        "P00001 S01000002 20240501/20240501 2000.00 d30 i0.00 s1 o2000.00"}},
      // 1000 against 600 + 800: the bill is paid, 400 of the second receipt
      // is left; a credit total is not listed by default.
      {"fifo receipts beyond the bills are not listed by default",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.dueLedger("P00001", "20240410", 600, "C01000001");
         t.dueLedger("P00001", "20240420", 800, "C01000002");
       },
       partyWise({"P00001"}), {}},
      // The same with "All Parties (Credit Amount)": -400 from 20 April,
      // 41 days; at 18 %: 400 × 18 / 100 / 365 × 41 = 8.09, so -8.
      {"fifo advance carries the second receipt's key and negative interest",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.dueLedger("P00001", "20240410", 600, "C01000001");
         t.dueLedger("P00001", "20240420", 800, "C01000002");
       },
       with(partyWise({"P00001"}), [](DuesOptions& o) { o.allParty = true; }),
       {"P00001 C01000002 20240420/20240420 -400.00 d41 i-8.00 s2 o-800.00"}},
      {"fifo with zero rows keeps the paid bill",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.dueLedger("P00001", "20240410", 600, "C01000001");
         t.dueLedger("P00001", "20240420", 800, "C01000002");
       },
       with(partyWise({"P00001"}), [](DuesOptions& o) { o.allpartywithzero = true; }),
       {"P00001 S01000001 20240401/20240401 0.00 d60 i0.00 s- o1000.00",
        "P00001 C01000002 20240420/20240420 -400.00 d41 i0.00 s2 o-800.00"}},
      // 1000 exactly paid by the first receipt; 200 comes off the next bill.
      {"fifo receipt equal to the oldest bill moves on to the next",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.dueLedger("P00001", "20240415", -500, "S01000002");
         t.dueLedger("P00001", "20240420", 1000, "C01000001");
         t.dueLedger("P00001", "20240425", 200, "C01000002");
       },
       partyWise({"P00001"}), {"P00001 S01000002 20240415/20240415 300.00 d46 i0.00 s2 o500.00"}},
      // Lines after the as-on date are left out: the 1 June receipt does not count.
      {"fifo lines after the as-on date do not count",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240501", -1000, "S01000001");
         t.dueLedger("P00001", "20240601", 1000, "C01000001");
       },
       partyWise({"P00001"}), {"P00001 S01000001 20240501/20240501 1000.00 d30 i0.00 s1 o1000.00"}},
      // A sales invoice writes its round-off, sales and tax rows before the
      // party's: the document amount is the party's own row, 1180.
      {"document amount is the party's row of the invoice",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.account("R00001", "D01");
         t.account("S00001", "C01");
         t.dueLedger("R00001", "20240501", 0.40, "S01000001");
         t.dueLedger("S00001", "20240501", 1000, "S01000001");
         t.dueLedger("P00001", "20240501", -1180, "S01000001");
         t.dueLedger("P00001", "20240520", 180, "C01000001");
       },
       partyWise({"P00001"}), {"P00001 S01000001 20240501/20240501 1000.00 d30 i0.00 s1 o1180.00"}},
      // Payable: the credit opening 400 and the purchase of 1000 are bills,
      // the payment of 600 takes the opening and 200 of the purchase.
      {"payable credit lines are bills and payments receipts",
       [](DuesTest& t) {
         t.party({.code = "P00003", .opbal = 400});
         t.dueLedger("P00003", "20240410", 1000, "P01000001");
         t.dueLedger("P00003", "20240420", -600, "B01000001");
       },
       with(partyWise({"P00003"}), [](DuesOptions& o) { o.rcvbl = false; }),
       {"P00003 P01000001 20240410/20240410 800.00 d51 i0.00 s2 o1000.00"}},
      // 10000 at 18 % for 20 days: 98.63, stored 99.
      {"interest for 20 days rounds up to 99",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240511", -10000, "S01000001");
       },
       partyWise({"P00001"}), {"P00001 S01000001 20240511/20240511 10000.00 d20 i99.00 s1 o10000.00"}},
      // 2875.00 at 18 % for 73 days is exactly 103.50: half away from zero, 104.
      {"interest of exactly half a rupee rounds away from zero to 104",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240401", -2875, "S01000001");
       },
       partyWise({"P00001"}, "20240613"), {"P00001 S01000001 20240401/20240401 2875.00 d73 i104.00 s3 o2875.00"}},
      // As on 31/05, bill of 01/05, credit days 10: 30 - 10 = 20 days, and
      // 10000 × 18 % for 20 days is 99; without "Over Due Days Print" 30
      // days (147.95: 148) whatever the credit days.
      {"credit days come off the days with over due days print",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240501", -10000, "S01000001");
       },
       with(partyWise({"P00001"}), [](DuesOptions& o) { o.crdays = 10; }),
       {"P00001 S01000001 20240501/20240501 10000.00 d20 i99.00 s1 o10000.00"}},
      {"credit days do not count without over due days print",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240501", -10000, "S01000001");
       },
       with(partyWise({"P00001"}),
            [](DuesOptions& o) {
              o.crdays = 10;
              o.odp = false;
            }),
       {"P00001 S01000001 20240501/20240501 10000.00 d30 i148.00 s1 o10000.00"}},
      // Credit days from the master: 25 of the party, not the typed 10.
      {"credit days from the master",
       [](DuesTest& t) {
         t.party({.code = "P00001", .crday = 25});
         t.dueLedger("P00001", "20240501", -100, "S01000001");
       },
       with(partyWise({"P00001"}),
            [](DuesOptions& o) {
              o.crdays = 10;
              o.crdayfrm = true;
            }),
       {"P00001 S01000001 20240501/20240501 100.00 d5 i0.00 s1 o100.00"}},
      // As on 30/06: 91, 90, 31 and 30 days fall in slabs 4, 3, 2 and 1.
      {"ageing bounds are inclusive",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240331", -10, "S01000001");
         t.dueLedger("P00001", "20240401", -20, "S01000002");
         t.dueLedger("P00001", "20240530", -30, "S01000003");
         t.dueLedger("P00001", "20240531", -40, "S01000004");
       },
       partyWise({"P00001"}, "20240630"),
       {"P00001 S01000001 20240331/20240331 10.00 d91 i0.00 s4 o10.00",
        "P00001 S01000002 20240401/20240401 20.00 d90 i0.00 s3 o20.00",
        "P00001 S01000003 20240530/20240530 30.00 d31 i0.00 s2 o30.00",
        "P00001 S01000004 20240531/20240531 40.00 d30 i0.00 s1 o40.00"}},
      // 30 days less 35 credit days: -5 days, the first slab, no interest.
      {"negative days fall in the first slab",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240531", -40, "S01000001");
       },
       with(partyWise({"P00001"}, "20240630"), [](DuesOptions& o) { o.crdays = 35; }),
       {"P00001 S01000001 20240531/20240531 40.00 d-5 i0.00 s1 o40.00"}},
      // Bill by bill: 1000 against 900 + 100 TDS, 950 + 50 discount, 1050
      // less 50 interest: all paid, nothing listed; 600 alone: 400 due.
      {"bill by bill tds settles the bill",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -1000);
         t.olgr("P00001", "C01000001", "1", "20240401", "20240410", 900, "1", "", 0, 0, 100);
       },
       partyWise({"P00001"}), {}},
      {"bill by bill discount settles the bill",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -1000);
         t.olgr("P00001", "C01000001", "1", "20240401", "20240410", 950, "1", "", 50);
       },
       partyWise({"P00001"}), {}},
      {"bill by bill interest received settles the bill",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -1000);
         t.olgr("P00001", "C01000001", "1", "20240401", "20240410", 1050, "1", "", 0, 50);
       },
       partyWise({"P00001"}), {}},
      // The settlement is written before the bill row: the tag still puts
      // the bill row first, and the document amount is the bill's own row.
      {"bill by bill part payment leaves 400",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "C01000001", "     1", "20240401", "20240410", 600, "1");
         t.olgr("P00001", "S01000001", "     1", "20240401", "20240401", -1000);
       },
       partyWise({"P00001"}), {"P00001 S01000001 20240401/20240401 400.00 d60 i0.00 s2 o1000.00"}},
      // An on-account receipt of 300 and no on-account debit: the bill
      // stays at 1000 and -300 is added on the receipt's date (21 days).
      {"bill by bill on-account receipt becomes an advance row",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -1000);
         t.olgr("P00001", "C01000002", "On A/c", "99991231", "20240510", 300);
       },
       partyWise({"P00001"}),
       {"P00001 S01000001 20240401/20240401 1000.00 d60 i0.00 s2 o1000.00",
        "P00001 C01000002 20240510/20240510 -300.00 d21 i0.00 s1 o-300.00"}},
      // An on-account debit of 500 less the on-account receipt of 300
      // (bank commission 20 off the receipt: 280): 220 stays due.
      {"on-account debit net of on-account receipt and commission",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "J01000001", "ON A/C", "99991231", "20240405", -500);
         t.olgr("P00001", "C01000002", "On A/c", "99991231", "20240510", 300, "", "", 0, 0, 0, -20);
       },
       partyWise({"P00001"}), {"P00001 J01000001 20240405/20240405 220.00 d56 i0.00 s2 o500.00"}},
      // Two parties with the same bill number and date keep their own bills.
      {"bill by bill runs do not cross parties",
       [](DuesTest& t) {
         t.party({.code = "P00001", .name = "A PARTY", .outvw = true});
         t.party({.code = "P00002", .name = "B PARTY", .outvw = true});
         t.olgr("P00001", "S01000001", "7", "20240401", "20240401", -1000);
         t.olgr("P00002", "S01000002", "7", "20240401", "20240401", -700);
         t.olgr("P00002", "C01000001", "7", "20240401", "20240402", 200, "1");
       },
       partyWise({"P00002", "P00001"}),
       {"P00001 S01000001 20240401/20240401 1000.00 d60 i0.00 s2 o1000.00",
        "P00002 S01000002 20240401/20240401 500.00 d60 i0.00 s2 o700.00"}},
      // The FIFO setting on: the olgr rows of bills are not used, but its
      // on-account rows still count beside the ledger: 1000 and -300.
      {"fifo counts olgr on-account rows in addition to the ledger",
       [](DuesTest& t) {
         t.globals().FIFO = true;
         t.party({.code = "P00001", .outvw = true});
         t.dueLedger("P00001", "20240401", -1000, "S01000001");
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -1000);
         t.olgr("P00001", "C01000002", "On A/c", "99991231", "20240510", 300);
       },
       partyWise({"P00001"}),
       {"P00001 S01000001 20240401/20240401 1000.00 d60 i0.00 s2 o1000.00",
        "P00001 C01000002 20240510/20240510 -300.00 d21 i0.00 s1 o0.00"}},
      // Rows 100, 200 and -50 (an overpaid bill) in summary: one row of 250
      // with the -50 row's key and dates.
      {"party summary only sums into the last row's key",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -100);
         t.olgr("P00001", "S01000002", "2", "20240501", "20240501", -200);
         t.olgr("P00001", "S01000003", "3", "20240510", "20240510", -300);
         t.olgr("P00001", "C01000001", "3", "20240510", "20240515", 350, "1");
       },
       with(partyWise({"P00001"}), [](DuesOptions& o) { o.sumonly = true; }),
       {"P00001 S01000003 20240510/20240510 250.00 d21 i0.00 s1 o300.00"}},
      // By due date: the invoice due 01/06 is 14 days over on 15/06;
      // 600 × 18 % for 14 days: 4.14, so 4.
      {"by due date an invoice counts from its due date",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240501", -1000, "S01000001", "20240601");
         t.dueLedger("P00001", "20240420", 400, "C01000001");
       },
       with(partyWise({"P00001"}, "20240615"), [](DuesOptions& o) { o.bybndt = false; }),
       {"P00001 S01000001 20240501/20240501 600.00 d14 i4.00 s1 o1000.00"}},
      // The voucher left over has no due date and counts from its own date
      // (20/04: 56 days), not from an empty date; 400 × 18 % for 56 days:
      // 11.05, so -11.
      {"by due date a row without one counts from its own date",
       [](DuesTest& t) {
         t.party({.code = "P00001", .intrate = 18});
         t.dueLedger("P00001", "20240501", -1000, "S01000001", "20240601");
         t.dueLedger("P00001", "20240420", 1400, "C01000001");
       },
       with(partyWise({"P00001"}, "20240615"),
            [](DuesOptions& o) {
              o.bybndt = false;
              o.allParty = true;
            }),
       {"P00001 C01000001 20240420/20240420 -400.00 d56 i-11.00 s2 o-1400.00"}},
      // By due date in the outstanding table: the bill due 01/07 and its
      // settlement (which carries the bill's due date) are after 15/06 and
      // left out; the on-account receipt has no due date and counts.
      {"by due date olgr rows follow their bill's due date",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240501", "20240501", -1000, "", "20240701");
         t.olgr("P00001", "C01000001", "1", "20240501", "20240510", 400, "1", "20240701");
         t.olgr("P00001", "S01000002", "2", "20240502", "20240502", -800, "", "20240601");
         t.olgr("P00001", "C01000002", "On A/c", "99991231", "20240520", 100);
       },
       with(partyWise({"P00001"}, "20240615"), [](DuesOptions& o) { o.bybndt = false; }),
       {"P00001 S01000002 20240502/20240502 800.00 d14 i0.00 s1 o800.00",
        "P00001 C01000002 20240520/20240520 -100.00 d26 i0.00 s1 o-100.00"}},
      // Above Due Days 30: only the row 60 days over (the 30-day one is not
      // over by more than 30).
      {"above due days keeps the rows overdue by more",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240401", -100, "S01000001");
         t.dueLedger("P00001", "20240501", -200, "S01000002");
       },
       with(partyWise({"P00001"}), [](DuesOptions& o) { o.abdue = 30; }),
       {"P00001 S01000001 20240401/20240401 100.00 d60 i0.00 s2 o100.00"}},
      // A "SIP" row in the shared ledger is another seat's and passed over;
      // the seat's own pending challan of 700 joins the FIFO lines.
      {"pending challans are the seat's own lines",
       [](DuesTest& t) {
         t.party({.code = "P00001"});
         t.dueLedger("P00001", "20240401", -100, "S01000001");
         t.dueLedger("P00001", "20240405", -5000, "SIP000009");
         t.dueLedger("P00001", "20240406", -6000, "CSH000009");
       },
       with(partyWise({"P00001"}),
            [](DuesOptions& o) {
              o.pending = {{"P00001", "20240505", "SIP000001", Amount::fromPaise(-70000), "CHALLAN NO. :1", "000000"},
                           {"P00001", "20240605", "SIP000002", Amount::fromPaise(-90000), "CHALLAN NO. :2", "000000"}};
            }),
       {"P00001 S01000001 20240401/20240401 100.00 d60 i0.00 s2 o100.00",
        "P00001 SIP000001 20240505/20240505 700.00 d26 i0.00 s1 o700.00"}},
      // Bill by bill, a pending challan is a bill of its own among the
      // party's bills by date.
      {"bill by bill pending challan joins as a bill",
       [](DuesTest& t) {
         t.party({.code = "P00001", .outvw = true});
         t.olgr("P00001", "S01000001", "1", "20240401", "20240401", -100);
         t.olgr("P00001", "S01000002", "2", "20240510", "20240510", -200);
       },
       with(partyWise({"P00001"}),
            [](DuesOptions& o) { o.pending = {{"P00001", "20240505", "SIP000001", Amount::fromPaise(-30000), "", "000000"}}; }),
       {"P00001 S01000001 20240401/20240401 100.00 d60 i0.00 s2 o100.00",
        "P00001 SIP000001 20240505/20240505 300.00 d26 i0.00 s1 o300.00",
        "P00001 S01000002 20240510/20240510 200.00 d21 i0.00 s1 o200.00"}},
  };
  return all;
}

TEST_F(DuesTest, EachCaseGivesItsHandReckonedRows) {
  for (const DuesCase& c : cases()) {
    reset();
    c.fixture(*this);
    std::vector<std::string> got;
    for (const DueRow& r : computeDues(session, c.options)) got.push_back(rendered(r));
    EXPECT_EQ(got, c.rows) << c.name;
  }
}

TEST(DuesInterest, ReckonedExactlyAndRoundedOnce) {
  struct Case {
    const char* name;
    Amount amount;
    Decimal rate;
    long days;
    Amount interest;
  } cases[] = {
      {"98.63 up to 99", Amount::rupees(10000), Decimal(18, 0), 20, Amount::rupees(99)},
      {"103.50 exactly up to 104", Amount::fromPaise(287500), Decimal(18, 0), 73, Amount::rupees(104)},
      {"-103.50 down to -104", Amount::fromPaise(-287500), Decimal(18, 0), 73, Amount::rupees(-104)},
      // 102.4958... would read 102.50 at the paisa and 103 after a second rounding.
      {"one rounding, not two", Amount::fromPaise(207840), Decimal(1800, 2), 100, Amount::rupees(102)},
      {"fractional rate 12.5", Amount::rupees(7300), Decimal(125, 1), 40, Amount::rupees(100)},
      {"no days", Amount::rupees(10000), Decimal(18, 0), 0, Amount()},
      {"negative days", Amount::rupees(10000), Decimal(18, 0), -3, Amount()},
      {"no rate", Amount::rupees(10000), Decimal(0, 2), 30, Amount()},
  };
  for (const Case& c : cases) EXPECT_EQ(dueInterest(c.amount, c.rate, c.days), c.interest) << c.name;
}

TEST(DuesOptionsCheck, BadBoxesAreNamedAndNothingIsComputed) {
  struct Case {
    const char* name;
    std::function<void(DuesOptions&)> change;
    const char* box;  // "" when the options are sound
  } cases[] = {
      {"sound", [](DuesOptions&) {}, ""},
      {"ageing equal bounds", [](DuesOptions& o) { o.ag2 = 30; }, "Ageing"},
      {"ageing falling bounds", [](DuesOptions& o) { o.ag3 = 45; }, "Ageing"},
      {"negative first bound", [](DuesOptions& o) { o.ag1 = -1; }, "Ageing"},
      {"negative credit days", [](DuesOptions& o) { o.crdays = -1; }, "Cr. Days"},
      {"negative above due days", [](DuesOptions& o) { o.abdue = -2; }, "Above Due Days"},
      {"no date", [](DuesOptions& o) { o.date = "        "; }, "As On Date"},
  };
  for (const Case& c : cases) {
    DuesOptions o = partyWise({"P00001"});
    c.change(o);
    const auto refusal = checkDuesOptions(o);
    EXPECT_EQ(refusal ? refusal->box : "", c.box) << c.name;
    if (refusal) { EXPECT_NE(refusal->message.find(c.box), std::string::npos) << c.name; }
  }
}

TEST_F(DuesTest, RefusedOptionsComputeNothing) {
  party({.code = "P00001"});
  dueLedger("P00001", "20240401", -100, "S01000001");
  DuesOptions o = partyWise({"P00001"});
  o.ag2 = 20;
  EXPECT_THROW(computeDues(session, o), std::invalid_argument);
}

// The parties each filter selects, in the loop's order.
TEST_F(DuesTest, PartySelectionFollowsTheFirstTickedFilter) {
  add("agt", {{"code", Value("AG0001")}, {"name", Value("AGENT ONE")}});
  add("agt", {{"code", Value("AG0002")}, {"name", Value("AGENT TWO")}});
  add("agm", {{"code", Value("G01")}, {"name", Value("GROUP ONE")}});
  add("agm", {{"code", Value("G02")}, {"name", Value("GROUP TWO")}});
  add("ara", {{"code", Value("A01")}, {"name", Value("PUNE")}});
  add("ara", {{"code", Value("A02")}, {"name", Value("NASIK")}});
  party({.code = "P00001", .name = "ZETA", .agent = "AG0001", .group = "G01", .city = "PUNE", .financier = "H00001"});
  party({.code = "P00002", .name = "ALPHA", .agent = "AG0001", .group = "G02", .city = "NASIK"});
  party({.code = "P00003", .name = "BETA", .agent = "AG0002", .group = "G01", .city = "NASIK", .financier = "H00001"});
  for (const char* p : {"P00001", "P00002", "P00003"}) dueLedger(p, "20240501", -100, "S01000001");

  struct Case {
    const char* name;
    std::function<void(DuesOptions&)> change;
    std::vector<std::string> parties;
  } cases[] = {
      {"nothing ticked", [](DuesOptions& o) { o.maswise = false; }, {}},
      {"agents in the given order, each agent's parties by name",
       [](DuesOptions& o) {
         o.maswise = false;
         o.agtwise = true;
         o.agents = {"AG0002", "AG0001"};
       },
       {"P00003", "P00002", "P00001"}},
      {"agent with group ticked, no combining code: the agent alone",
       [](DuesOptions& o) {
         o.agtwise = o.agmwise = true;
         o.agents = {"AG0001"};
         o.groups = {"G01"};
       },
       {"P00002", "P00001"}},
      {"agent narrowed by group under KQ1110",
       [](DuesOptions& o) {
         o.agtwise = o.agmwise = true;
         o.agents = {"AG0001"};
         o.groups = {"G01"};
         o.instsrno = "KQ1110";
       },
       {"P00001"}},
      {"agent narrowed by area under KQ1114",
       [](DuesOptions& o) {
         o.agtwise = o.arawise = true;
         o.agents = {"AG0001"};
         o.areas = {"A02"};
         o.instsrno = "KQ1114";
       },
       {"P00002"}},
      {"party ticks by name", [](DuesOptions& o) { o.parties = {"P00003", "P00001"}; }, {"P00003", "P00001"}},
      {"area by the city name",
       [](DuesOptions& o) {
         o.maswise = false;
         o.arawise = true;
         o.areas = {"A02"};
       },
       {"P00002", "P00003"}},
      {"area narrowed by group under KQ1110",
       [](DuesOptions& o) {
         o.maswise = false;
         o.arawise = o.agmwise = true;
         o.areas = {"A02"};
         o.groups = {"G01"};
         o.instsrno = "KQ1110";
       },
       {"P00003"}},
      {"group",
       [](DuesOptions& o) {
         o.maswise = false;
         o.agmwise = true;
         o.groups = {"G01"};
       },
       {"P00003", "P00001"}},
      {"group and financier ticked: the group",
       [](DuesOptions& o) {
         o.maswise = false;
         o.agmwise = o.hypwise = true;
         o.groups = {"G02"};
         o.financiers = {"H00001"};
       },
       {"P00002"}},
      {"financier",
       [](DuesOptions& o) {
         o.maswise = false;
         o.hypwise = true;
         o.financiers = {"H00001"};
       },
       {"P00003", "P00001"}},
  };
  for (const Case& c : cases) {
    DuesOptions o = partyWise({});
    c.change(o);
    std::vector<std::string> got;
    for (const DueRow& r : computeDues(session, o)) got.push_back(r.f_mas);
    EXPECT_EQ(got, c.parties) << c.name;
  }
}

// Many parties are read in one pass over the tables, few by seeks: both
// give the same rows.
TEST_F(DuesTest, OnePassAndSeeksGiveTheSameDues) {
  std::vector<std::string> codes;
  for (int i = 1; i <= 80; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "P%05d", i);
    codes.push_back(code);
    party({.code = code, .opbal = -double(i), .outvw = i % 2 == 0});
    dueLedger(code, "20240401", -100.0 * i, "S010" + std::string(code + 1));
    dueLedger(code, "20240501", 50.0 * i + 1, "C010" + std::string(code + 1));
    olgr(code, "S010" + std::string(code + 1), "1", "20240401", "20240401", -100.0 * i);
    olgr(code, "C010" + std::string(code + 1), "1", "20240401", "20240501", 30.0 * i, "1");
  }
  DuesOptions many = partyWise(codes);
  many.allpartywithzero = true;
  std::vector<std::string> all;
  for (const DueRow& r : computeDues(session, many)) all.push_back(rendered(r));
  std::vector<std::string> one;
  for (const std::string& c : codes) {
    DuesOptions o = many;
    o.parties = {c};
    for (const DueRow& r : computeDues(session, o)) one.push_back(rendered(r));
  }
  EXPECT_EQ(all, one);
  ASSERT_GE(all.size(), 80u);
  // P00001 FIFO: opening 1 + bill 100 against 51: the opening goes, 50 of the bill stays.
  EXPECT_EQ(all[0], "P00001 OPB------ 20240401/20240401 0.00 d60 i0.00 s- o0.00");
  EXPECT_EQ(all[1], "P00001 S01000001 20240401/20240401 50.00 d60 i0.00 s2 o100.00");
}

// Past 100,000 rows a table is read in parts on threads. A party's rows
// from every part come together in record order: with many rows on one
// date, the order of a party's bills and receipts decides which bills stay
// open (FIFO), and a bill's rows come from rows far apart in the table.
TEST_F(DuesTest, RowsReadInPartsKeepEachPartysRecordOrder) {
  constexpr int kParties = 65, kRounds = 1560;  // 101,400 rows in each table
  std::vector<std::string> codes;
  for (int i = 1; i <= kParties; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "P%05d", i);
    codes.push_back(code);
    party({.code = code, .opbal = -double(i), .outvw = true, .intrate = 12});
  }
  engine::Table& lgr = table("lgr");
  engine::Table& olgr = table("olgr");
  const Date first(2024, 4, 1);
  auto billNo = [](int round, int p) {
    char bn[12];
    std::snprintf(bn, sizeof bn, "A%09d", (round * 7919 + p * 104729) % 1000000000);
    return std::string(bn);
  };
  for (int k = 0; k < kRounds; ++k) {
    // A handful of dates, out of order: most dates hold many rows.
    const std::string date = first.addDays((k * 37) % 11).stored();
    for (int p = 0; p < kParties; ++p) {
      const std::string& code = codes[static_cast<std::size_t>(p)];
      char unq[12];
      const bool receipt = k % 3 == 2;
      std::snprintf(unq, sizeof unq, "%s%06d", receipt ? "C01" : "S01", (k * kParties + p) % 1000000);
      const Amount amt = Amount::fromPaise(receipt ? 15000 + 7 * p + k % 13 : -(10000 + 100 * (k % 7) + p));
      lgr.appendRecord({{"unq", Value(unq)}, {"date", Value(date)}, {"f_mas", Value(code)},
                        {"amt", Value(amt.text())}, {"cd", Value(amt.cd())}, {"f_mbrnch", Value("000000")}});
      // Bill by bill: a bill row, or a settlement of the bill of the round
      // before (which sits a party's worth of rows back, or a part away).
      const int bill = receipt ? k - 1 : k;
      const std::string bndt = first.addDays((bill * 37) % 11).stored();
      const Amount open = receipt ? Amount::fromPaise(4000 + p) : amt;
      olgr.appendRecord({{"unq", Value(unq)}, {"f_mas", Value(code)}, {"bn", Value(billNo(bill, p))},
                         {"bndt", Value(bndt)}, {"date", Value(date)}, {"amt", Value(open.text())},
                         {"idxkey", Value(receipt ? "1" : "")}, {"cd", Value(open.cd())}});
    }
  }
  ASSERT_GT(lgr.recordCount(), 100000u);
  for (const bool fifo : {true, false}) {
    globals().FIFO = fifo;
    DuesOptions many = partyWise(codes);
    many.allParty = true;
    std::vector<std::string> all;
    for (const DueRow& r : computeDues(session, many)) all.push_back(rendered(r) + " " + r.bn + " " + r.duedate.str());
    std::vector<std::string> one;
    for (const std::string& c : codes) {
      DuesOptions o = many;
      o.parties = {c};
      for (const DueRow& r : computeDues(session, o)) one.push_back(rendered(r) + " " + r.bn + " " + r.duedate.str());
    }
    EXPECT_EQ(all, one) << (fifo ? "FIFO" : "bill by bill");
    // Every party keeps open bills: more rows than parties.
    EXPECT_GT(all.size(), static_cast<std::size_t>(kParties) * 10) << (fifo ? "FIFO" : "bill by bill");
  }
}

TEST_F(DuesTest, PendingChallansAreTheUnbilledOnesOfEveryBranch) {
  add("topenh", {{"unq", Value("000001")}, {"f_mas", Value("P00001")}, {"date", Value("20240502")},
                 {"netamt", Value(1234.5)}, {"psno", Value("   17")}, {"f_mbrnch", Value("000002")}});
  add("topenh", {{"unq", Value("000002")}, {"f_mas", Value("P00001")}, {"date", Value("20240503")},
                 {"netamt", Value(99.0)}, {"psno", Value("18")}, {"bunq", Value("000005")}});
  add("topenh", {{"unq", Value("000003")}, {"f_mas", Value("P00002")}, {"date", Value("20240504")},
                 {"netamt", Value(0.0)}, {"psno", Value("19")}});
  const TemporaryLines lines = pendingChallanLines(session);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].unq, "SIP000001");
  EXPECT_EQ(lines[0].account, "P00001");
  EXPECT_EQ(lines[0].date, "20240502");
  EXPECT_EQ(lines[0].amt, Amount::fromPaise(-123450));
  EXPECT_EQ(lines[0].desa, "CHALLAN NO. :17");
  EXPECT_EQ(lines[0].branch, session.globals().branchcode);
  EXPECT_EQ(lines[1].unq, "SIP000003");  // a challan of zero keeps its line
  EXPECT_TRUE(lines[1].amt.isZero());
  // Reading them writes nothing into the shared ledger.
  engine::Table& lgr = table("lgr");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) EXPECT_NE(lgr.text("unq").substr(0, 3), "SIP");
}

}  // namespace
}  // namespace orv::programs::accounts::testing
