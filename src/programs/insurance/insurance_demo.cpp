/*
 * Fills a demo company with two policies and one payment through the ordinary saves, so the rights
 * and checks of those saves apply. The scripted user interface collects their messages. The
 * policies go first because the payment needs the life policy's key, and the first save that fails
 * is named in `refusal`.
 */
#include "programs/insurance/insurance_demo.h"

#include <algorithm>

#include "data/company_globals.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/insurance/insurance_policies.h"

namespace orv::programs::insurance {

DemoInsurance postDemoInsurance(const std::string& dir, const Date& today) {
  DemoInsurance made;
  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // Due a few days ahead within this month, inside the ten warning days.
  const Date due = std::min(today.addDays(7), LastDateOfMonth(today));
  Policy life;
  life.name = kDemoLifePolicy;
  life.company = "LIFE INSURANCE CORP OF INDIA";
  life.policytype = 'L';
  life.amt = Amount::rupees(500000);
  life.mamt = Amount::rupees(750000);
  life.pamt = Amount::rupees(2500);
  life.insttype = 'M';
  // Issue and maturity are counted back from the due date. With 17 June 2025 due, the issue is 17
  // May 2024, and 12 * 15 - 13 = 167 months ahead is 17 May 2039, fifteen years after the issue.
  life.idate = addMonthsClamped(due, -13).stored();
  life.mdate = addMonthsClamped(due, 12 * 15 - 13).stored();
  life.duedate = due.stored();
  life.agtname = "R K JOSHI";
  life.agtcode = "AG-4471";
  life.tableno = "149";
  Policy general;
  general.name = kDemoGeneralPolicy;
  general.company = "NEW INDIA ASSURANCE CO LTD";
  general.policytype = 'G';
  general.amt = Amount::rupees(1500000);
  general.pamt = Amount::rupees(4200);
  general.insttype = 'Y';
  general.idate = g.dtbegfyr;
  // A year beginning 1 April 2025 gives 1 April 2026.
  general.duedate = firstDueDate(general.idate, 'Y');
  general.remark = "SHOP STOCK AND FURNITURE";
  const std::string day = today.stored();
  made.life = savePolicy(session, life, day).key;
  made.general = savePolicy(session, general, day).key;
  made.lifeDue = life.duedate;
  // An empty key is how a save reports that nothing was written.
  if (made.life.empty() || made.general.empty()) {
    made.refusal = made.life.empty() ? "the life policy" : "the general policy";
  } else {
    Payment paid;
    paid.policy = made.life;
    // This month's premium, paid on a day of the open year.
    paid.date = std::clamp(today.stored(), g.dtbegfyr, g.dtendfyr);
    paid.amt = life.pamt;
    paid.paymode = 'B';
    paid.bank = "STATE BANK OF INDIA";
    paid.chqno = 402117;
    paid.chqdate = paid.date;
    paid.precno = "PR/2231";
    paid.desa = "MONTHLY PREMIUM";
    made.payment = savePayment(session, paid).key;
    if (made.payment.empty()) made.refusal = "the premium payment";
  }
  // The last message shown is taken as the reason.
  if (!made.refusal.empty() && !ui.calls.empty()) made.refusal += ": " + ui.calls.back().text;
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::insurance
