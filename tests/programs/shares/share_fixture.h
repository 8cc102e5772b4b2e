#pragma once
// The account masters' empty company, opened as the desktop program opens
// it, with its user holding every right, for the share portfolio's
// masters, postings and holdings. Its helpers are public, so that the
// tables of cases can set up rows.
#include <gtest/gtest.h>

#include <string>

#include "../masters/company_fixture.h"
#include "data/company_globals.h"
#include "data/installation.h"

namespace orv::programs::shares::testing {

using masters::testing::Messages;

class ShareCompany : public masters::testing::AccountCompany {
 public:
  void SetUp() override {
    AccountCompany::SetUp();
    data::grantRights(dataFolder.string(), "TT", "ADMIN", "all", 1);
  }
  using AccountCompany::add;
  using AccountCompany::messages;
  using AccountCompany::rowsWith;
  using AccountCompany::session;
  using AccountCompany::table;
  using AccountCompany::ui;
  data::CompanyGlobals& globals() { return data::companyGlobals(session); }
};

}  // namespace orv::programs::shares::testing
