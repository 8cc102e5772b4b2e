// The registration and related charges of a vehicle sale as posting plans:
// the party's side of each charge, the narration, one plan per date.
#include "programs/posting/registration_charges.h"

#include "programs/posting/posting_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::programs::posting {
namespace {

std::string nameOf(const std::string& code) { return code == "P00001" ? "RAM" : "A/C " + code; }

TEST(RegistrationCharges, EachChargeTakesItsSideItsDateAndTheOtherSidesName) {
  struct Case {
    const char* what;
    ChargeSide side;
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
    in.reference = " 12,13 ";
    in.date = "20240615";
    in.branch = "000001";
    in.charges = {{"Registration A/c", "R00002", Amount::rupees(500), "20240612", "R9", c.side},
                  {"Fees A/c", "F00009", Amount::rupees(0), "", "F1", c.side},
                  {"Insurance A/c", "I00001", Amount::rupees(500), "", "", c.side}};
    const std::vector<PostingPlan> plans = fartopost(in, nameOf);
    ASSERT_EQ(plans.size(), 2u) << c.what << ": one plan per date, the charge without an amount left out";
    EXPECT_EQ(plans[0].date, "20240612") << c.what;
    EXPECT_EQ(plans[1].date, "20240615") << c.what << ": a charge without a date takes the document's";
    for (const PostingPlan& p : plans) {
      EXPECT_EQ(p.key, "RTO000007");
      EXPECT_EQ(p.branch, "000001");
      EXPECT_FALSE(p.removeLedger) << "the caller removes the key's rows";
      ASSERT_EQ(p.ledger.size(), 2u) << c.what;
      EXPECT_EQ(p.ledger[0].account, "P00001");
      EXPECT_EQ(p.ledger[0].amt, Amount::fromPaise(c.partyPaise)) << c.what;
      EXPECT_EQ(p.ledger[1].amt, -Amount::fromPaise(c.partyPaise)) << c.what;
      EXPECT_TRUE(refusalOf(p).empty()) << refusalOf(p);
    }
    EXPECT_EQ(plans[0].ledger[0].desa, "12,13,R9 A/C R00002");
    EXPECT_EQ(plans[0].ledger[1].desa, "12,13,R9 RAM");
    EXPECT_EQ(plans[1].ledger[1].account, "I00001");
  }
}

TEST(RegistrationCharges, AChargeWithoutItsAccountRefusesThePlan) {
  RegistrationCharges in;
  in.party = "P00001";
  in.key = registrationChargeKey("000001");
  in.date = "20240615";
  in.charges = {{"Registration A/c", "", Amount::rupees(100), "", "", ChargeSide::PartyDebit}};
  const auto plans = fartopost(in, nameOf);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_NE(refusalOf(plans[0]).find("Registration A/c"), std::string::npos) << refusalOf(plans[0]);
  EXPECT_TRUE(fartopost({}, nameOf).empty());
}

}  // namespace
}  // namespace orv::programs::posting
