#pragma once
// The demo month's cash documents: cash sales (cash memos of the sales
// book) and cash purchases, saved, totalled and posted as the entry screens
// do, so that the cash book holds cash sales, cash received with invoices
// and cash purchases day by day. Adds the cash sales and cash purchase
// accounts (types 11 and 12) their posting needs when the company has none.
#include "data/company_globals.h"
#include "lib/date.h"
#include "lib/session.h"

namespace orv::programs::accounts {

struct DemoCashDocuments {
  int sales = 0, purchases = 0;
  int refusedLines = 0;
};

DemoCashDocuments postDemoCashDocuments(Session& session, data::CompanyGlobals& g, const Date& start);

}  // namespace orv::programs::accounts
