// The registration and related charges of a vehicle sale as posting plans:
// the party's side of each charge, the narration, one plan per date.
#include "programs/posting/registration_charges.h"

#include "programs/posting/posting_keys.h"
#include "engine/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::programs::posting {
namespace {

// Stands in for the account lookup the planners take as an argument. The party and the other
// accounts get different names, so a narration shows whose name it carries: R00002 reads "A/C
// R00002".
std::string nameOf(const std::string& code) { return code == "P00001" ? "RAM" : "A/C " + code; }

// The same three charges run once per side, so only the signs may differ between the cases; dates,
// accounts and narrations must stay the same.
TEST(RegistrationCharges, EachChargeTakesItsSideItsDateAndTheOtherSidesName) {
  struct Case {
    const char* what;
    ChargeSide side;
    // In paise and signed: a debit is negative and a credit positive, so 500 rupees debited to the
    // party is -50000.
    std::int64_t partyPaise;  // the party's row
  };
  const Case cases[] = {
      {"registration, insurance, fees and a debit other charge", ChargeSide::PartyDebit, -50000},
      {"wallet, hypothecation and a credit other charge", ChargeSide::PartyCredit, 50000},
  };
  for (const Case& c : cases) {
    RegistrationCharges in;
    in.party = "P00001";
    in.key = registrationChargeKey("000007");
    // The blanks around the reference must not reach the narration, which is expected to start
    // directly with "12,13".
    in.reference = " 12,13 ";
    in.date = "20240615";
    in.branch = "000001";
    // The first charge brings its own date, 20240612. The other two have none and would fall on
    // 20240615, but the fees amount is zero, so only the insurance gets there.
    in.charges = {{"Registration A/c", "R00002", Amount::rupees(500), "20240612", "R9", c.side},
                  {"Fees A/c", "F00009", Amount::rupees(0), "", "F1", c.side},
                  {"Insurance A/c", "I00001", Amount::rupees(500), "", "", c.side}};
    const std::vector<PostingPlan> plans = fartopost(in, nameOf);
    // ASSERT rather than EXPECT, because plans[0] and plans[1] are indexed below and a shorter
    // list would be read past its end.
    ASSERT_EQ(plans.size(), 2u) << c.what << ": one plan per date, the charge without an amount left out";
    EXPECT_EQ(plans[0].date, "20240612") << c.what;
    EXPECT_EQ(plans[1].date, "20240615") << c.what << ": a charge without a date takes the document's";
    for (const PostingPlan& p : plans) {
      EXPECT_EQ(p.key, "RTO000007");
      EXPECT_EQ(p.branch, "000001");
      EXPECT_FALSE(p.removeLedger) << "the caller removes the key's rows";
      // A charge makes a pair of rows, the party's first and the charge account's second with the
      // opposite sign, so each plan sums to zero.
      ASSERT_EQ(p.ledger.size(), 2u) << c.what;
      EXPECT_EQ(p.ledger[0].account, "P00001");
      EXPECT_EQ(p.ledger[0].amt, Amount::fromPaise(c.partyPaise)) << c.what;
      EXPECT_EQ(p.ledger[1].amt, -Amount::fromPaise(c.partyPaise)) << c.what;
      EXPECT_TRUE(refusalOf(p).empty()) << refusalOf(p);
    }
    // Reference, comma, the charge's own number, a space, then the name of the opposite account:
    // the party's row names R00002 and the account's row names RAM.
    EXPECT_EQ(plans[0].ledger[0].desa, "12,13,R9 A/C R00002");
    EXPECT_EQ(plans[0].ledger[1].desa, "12,13,R9 RAM");
    // The fees would have shared this date, so finding the insurance account here, in a plan of
    // two rows, shows that the zero charge left no rows.
    EXPECT_EQ(plans[1].ledger[1].account, "I00001");
  }
}

// A charge that has an amount but a blank account still yields a plan. It isn't dropped silently:
// the refusal text names the charge.
TEST(RegistrationCharges, AChargeWithoutItsAccountRefusesThePlan) {
  RegistrationCharges in;
  in.party = "P00001";
  in.key = registrationChargeKey("000001");
  in.date = "20240615";
  in.charges = {{"Registration A/c", "", Amount::rupees(100), "", "", ChargeSide::PartyDebit}};
  const auto plans = fartopost(in, nameOf);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_NE(refusalOf(plans[0]).find("Registration A/c"), std::string::npos) << refusalOf(plans[0]);
  // Input without charges gives no plan at all, rather than an empty or refused one.
  EXPECT_TRUE(fartopost({}, nameOf).empty());
}

}  // namespace
}  // namespace orv::programs::posting

namespace orv::programs::posting {
namespace {

// A document header holding the on-road charge fields.
engine::Cursor chargeHeader() {
  std::vector<engine::Field> fields = {{"unq", 'C', 6},      {"f_mas", 'C', 6},    {"psno", 'C', 20},
                                       {"date", 'C', 8},     {"f_mbrnch", 'C', 6}, {"bunq", 'C', 6},
                                       {"oldrto", 'N', 1}};
  // These four lists run in parallel: the same position in each gives one charge's amount, date,
  // number and account field.
  for (const char* g : {"rto", "insu", "fees", "wallet", "hpn", "othamt"}) fields.push_back({g, 'N', 10, 2});
  for (const char* g : {"rtodt", "insudt", "feesdt", "walletdt", "hpndt", "othdt"}) fields.push_back({g, 'C', 8});
  for (const char* g : {"rtono", "insuno", "feesno", "walletno", "hpnno", "othno"}) fields.push_back({g, 'C', 15});
  for (const char* g : {"rdr_mas", "ins_mas", "fee_mas", "wallet_mas", "hpn_mas", "oth_mas"})
    fields.push_back({g, 'C', 6});
  // Only the other charge carries a side in the header, 1 for debit to the party; the tests below
  // expect credit for 2 and 0.
  fields.push_back({"oth_cd", 'N', 1});
  return engine::Cursor(fields);
}

// Registration and wallet have no date of their own, so both take the header's and share one plan.
// The charges left unfilled add no rows.
TEST(OnRoadCharges, ADocumentsChargesComeInOrderOnItsOwnKeyAndBranch) {
  engine::Cursor h = chargeHeader();
  h.appendRecord({{"unq", engine::Value("000042")}, {"f_mas", engine::Value("P00001")},
                  {"psno", engine::Value(" 17 ")}, {"date", engine::Value("20240610")},
                  {"f_mbrnch", engine::Value("000003")}, {"rto", engine::Value(std::string("-550.00"))},
                  {"rdr_mas", engine::Value("R00001")}, {"wallet", engine::Value(std::string("50.00"))},
                  {"wallet_mas", engine::Value("W00001")}, {"walletno", engine::Value(" W7 ")}});
  // The one header is planned both ways; only the key's prefix may change, CHP for a challan and
  // RTO for a sales document, each followed by the unq.
  for (bool challan : {false, true}) {
    SCOPED_TRACE(challan ? "challan" : "sales document");
    const std::vector<PostingPlan> plans = planOnRoadCharges(h, challan, nameOf);
    ASSERT_EQ(plans.size(), 1u);
    const PostingPlan& p = plans[0];
    EXPECT_EQ(p.key, challan ? "CHP000042" : "RTO000042");
    EXPECT_EQ(p.branch, "000003") << "the document's branch, not the working one";
    EXPECT_EQ(p.date, "20240610");
    ASSERT_EQ(p.ledger.size(), 4u);
    const std::pair<const char*, std::int64_t> want[] = {
        {"P00001", -55000}, {"R00001", 55000}, {"P00001", 5000}, {"W00001", -5000}};
    // Registration comes before the wallet. The stored -550.00 counts as 550.00 and debits the
    // party -55000, while the wallet's 50.00 credits the party 5000.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(p.ledger[i].account, want[i].first) << i;
      EXPECT_EQ(p.ledger[i].amt, Amount::fromPaise(want[i].second)) << i << ": a negative amount posts as positive";
    }
    // Row 2 is the party's side of the wallet charge: psno serves as the reference, and it and the
    // wallet number both lose their blanks.
    EXPECT_EQ(p.ledger[2].desa, "17,W7 A/C W00001");
    EXPECT_TRUE(refusalOf(p).empty()) << refusalOf(p);
  }
}

TEST(OnRoadCharges, TheOtherChargesSideAndABlankAccountAndABilledChallan) {
  struct Case {
    const char* what;
    int side;
    const char* account;
    std::int64_t partyPaise;
    const char* refusal;
  };
  const Case cases[] = {
      {"OTHERS DR debits the customer", 1, "O00001", -10000, ""},
      {"OTHERS CR credits the customer", 2, "O00001", 10000, ""},
      {"side 0 counts as CR", 0, "O00001", 10000, ""},
      {"no account refuses, naming the charge", 1, "", -10000, "Other Charges A/c Not Found, Document Not Posted"},
  };
  for (const Case& c : cases) {
    engine::Cursor h = chargeHeader();
    h.appendRecord({{"unq", engine::Value("000005")}, {"f_mas", engine::Value("P00001")},
                    {"date", engine::Value("20240610")}, {"othamt", engine::Value(std::string("100.00"))},
                    {"oth_mas", engine::Value(c.account)}, {"oth_cd", engine::Value(static_cast<double>(c.side))}});
    const std::vector<PostingPlan> plans = planOnRoadCharges(h, false, nameOf);
    ASSERT_EQ(plans.size(), 1u) << c.what;
    // The blank-account case must also have both rows: a refused plan is still built in full, and
    // the refusal is worked out from it.
    ASSERT_EQ(plans[0].ledger.size(), 2u) << c.what;
    EXPECT_EQ(plans[0].ledger[0].amt, Amount::fromPaise(c.partyPaise)) << c.what;
    EXPECT_EQ(refusalOf(plans[0]), c.refusal) << c.what;
  }
  struct Billed {
    const char* bunq;
    int oldrto;
    bool posted;
  };
  // A challan's charges are posted while bunq is blank. Once it is filled they are not, unless
  // oldrto is 1.
  for (const Billed& b : {Billed{"", 0, true}, Billed{"000009", 0, false}, Billed{"000009", 1, true}}) {
    engine::Cursor h = chargeHeader();
    h.appendRecord({{"unq", engine::Value("000005")}, {"bunq", engine::Value(b.bunq)},
                    {"oldrto", engine::Value(static_cast<double>(b.oldrto))}});
    EXPECT_EQ(challanChargesPosted(h), b.posted) << "bunq '" << b.bunq << "' oldrto " << b.oldrto;
  }
}

}  // namespace
}  // namespace orv::programs::posting
