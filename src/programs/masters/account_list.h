#pragma once
// The printed account list of one schedule: a workbook titled "ACCOUNT
// LIST" with each account's name, address, city, phones and GSTIN, by name.
#include <string>

#include "data/company_globals.h"
#include "lib/session.h"

namespace orv::programs::masters {

// Writes and opens the account list of `schedule`; returns the workbook's
// file name. Leaves the shared account area in code order, unfiltered.
std::string printAccountList(Session& session, const data::CompanyGlobals& company, const std::string& schedule);

}  // namespace orv::programs::masters
