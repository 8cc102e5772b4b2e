/*
 * Adds three job cards to a demo company and bills the last of them into a sales invoice. The run
 * starts from the highest numbers and latest date already stored and moves one date forward a day
 * per document, so each new document is dated after those found. Each card goes header first, then
 * lines, then totals. A helper that cannot go on throws Refused, which postDemoJobCards turns into
 * the refusal text of its result.
 */
#include "programs/service/job_card_demo.h"

#include <algorithm>
#include <cstdlib>

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"

namespace orv::programs::service {

namespace {

// Carries the reason from a helper to the catch in postDemoJobCards. It has no std::exception
// base, so a handler for that type would not catch it.
struct Refused {
  std::string what;
};

// The retailer of the service round, and earphones: cheap goods, so the
// year's other figures hardly move.
constexpr const char* kJobCardCustomer = "M00001";
constexpr const char* kJobCardProduct = "E00001";
// The job cards and the invoice share this book, so the next invoice number is sought among this
// book's invoices.
constexpr const char* kJobCardBook = "S01";

// Walks the table from the top and returns the field of the first row whose trimmed code matches.
// A code not found throws, so a blank result means that the field itself is blank.
std::string jobCardField(Session& session, const char* alias, const std::string& code, const char* field) {
  engine::Table& t = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("code") == code) return t.trimmed(field);
  throw Refused{std::string(alias) + " has no " + code};
}

// The highest number and the last date of a table's documents (of `book`
// when given).
struct LastOf {
  long number = 0;
  std::string date;
};
// Number and date are maximised separately and may come from different rows. With no matching row
// the number stays 0 and the date blank, which sorts before any yyyymmdd date.
LastOf lastOf(Session& session, const char* alias, const char* numberField, const char* book) {
  engine::Table& t = accounts::companyTable(session, alias);
  accounts::KeepPlace keep(t);
  t.setOrder("");
  LastOf last;
  for (t.goTop(); !t.eof(); t.skip()) {
    if (*book && t.trimmed("f_mbook") != book) continue;
    // A blank number reads as 0 in atol and so cannot raise the maximum.
    last.number = std::max(last.number, std::atol(t.trimmed(numberField).c_str()));
    last.date = std::max(last.date, t.trimmed("date"));
  }
  return last;
}

lines::LineEntry jobCardLine(Session& session, double qty, double rate, bool warranty) {
  lines::LineEntry line;
  line.product = kJobCardProduct;
  line.make = jobCardField(session, "prd", kJobCardProduct, "f_mcmpny");
  line.category = jobCardField(session, "prd", kJobCardProduct, "f_mstcat");
  line.pack = "000000";
  line.unit = "000001";
  line.qty = qty;
  line.rate = rate;
  // A warranty line keeps its quantity and rate but charges nothing: 1 at 180 gives 180 on an
  // ordinary line and 0 here.
  line.amt = warranty ? 0 : qty * rate;
  line.warranty = warranty;
  return line;
}

// The first salesman of the master: a job card names one.
std::string firstAgent(Session& session) {
  engine::Table& t = accounts::companyTable(session, "agt");
  accounts::KeepPlace keep(t);
  t.setOrder("");
  t.goTop();
  // With no row to stand on there is no code to read, so this must be tested before the field is
  // taken.
  if (t.eof()) throw Refused{"no salesman in the master"};
  return t.trimmed("code");
}

// One job card of the customer, its lines saved and the card totalled and
// posted as the entry screen's Exit leaves it.
std::string saveJobCard(Session& session, data::CompanyGlobals& g, const Date& day, long number,
                        const std::vector<lines::LineEntry>& lines) {
  const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SJC, kJobCardBook, "jobcard");
  inv::HeaderEntry header;
  header.date = day.stored();
  header.party = kJobCardCustomer;
  header.partyName = header.name = jobCardField(session, "mas", kJobCardCustomer, "name");
  header.city = jobCardField(session, "mas", kJobCardCustomer, "city");
  header.number = number;
  header.dueDate = day.addDays(30).stored();
  header.agent = firstAgent(session);
  // The header is saved first because the lines and the totals need the key it returns.
  const inv::SaveResult saved =
      inv::cmdsave(session, context, inv::entryLayout(context, g), "", header, {"jobcard", g.usercd});
  if (!saved.saved()) throw Refused{"the job card " + std::to_string(number)};
  for (const lines::LineEntry& line : lines)
    if (!lines::saveLine(session, context, saved.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved)
      throw Refused{"a line of the job card " + std::to_string(number)};
  // Totalling comes after the last line, on the footer read back from the saved document; a
  // refused line throws before this point.
  const inv::DocumentContext totals = inv::routeDocument(session, inv::DocumentKind::SJC, kJobCardBook);
  const inv::DocumentFooter footer = inv::loadDocument(session, totals, saved.unq).footer;
  inv::cmdcalc(session, totals, saved.unq, footer, inv::accountsPosting());
  return saved.unq;
}

}  // namespace

DemoJobCards postDemoJobCards(const std::string& dir) {
  DemoJobCards made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    const LastOf invoices = lastOf(session, "twslh", "bn", kJobCardBook);
    const LastOf cards = lastOf(session, "tjobh", "psno", "");
    const Date start = Date::fromStored(g.dtbegfyr), end = Date::fromStored(g.dtendfyr);
    // All three are yyyymmdd texts, so the greatest text is the latest day. Without earlier
    // documents the start of the year is taken.
    Date day = Date::fromStored(std::max({invoices.date, cards.date, start.stored()}));
    // The round uses the four days after this one. With a year ending 20250331 the latest day
    // accepted is 20250326, which puts the bill on 20250330.
    if (end.addDays(-5) < day) throw Refused{"no room in the year after the last sales document"};
    long number = cards.number;
    // Two pending job cards, then one with a warranty replacement billed
    // the day after.
    day = day.addDays(1);
    made.from = day.stored();
    made.cards.push_back(saveJobCard(session, g, day, ++number, {jobCardLine(session, 1, 180, false)}));
    day = day.addDays(1);
    made.cards.push_back(saveJobCard(session, g, day, ++number, {jobCardLine(session, 2, 180, false)}));
    day = day.addDays(1);
    made.cards.push_back(saveJobCard(session, g, day, ++number,
                                     {jobCardLine(session, 1, 200, false), jobCardLine(session, 1, 180, true)}));
    day = day.addDays(1);
    made.to = day.stored();
    inv::ConversionRequest rq;
    rq.source = inv::DocumentKind::SJC;
    rq.book = kJobCardBook;
    rq.party = kJobCardCustomer;
    // Only the last card, the one with the warranty line, is billed; the first two stay pending.
    rq.challans = {made.cards.back()};
    rq.number = std::to_string(invoices.number + 1);
    rq.date = day.stored();
    const inv::ConversionResult converted = inv::smchallan2inv(session, rq);
    if (!converted.converted()) throw Refused{"the job card's billing"};
    made.invoice = converted.unq;
  } catch (const Refused& r) {
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  // A message shown without a throw also counts as a refusal. The first message is quoted here,
  // while the catch above quotes the last.
  const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
  if (made.refusal.empty() && !messages.empty()) made.refusal = "the programs said: " + messages.front().text;
  // Reached after a Refused as well, since the catch falls through to here.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::service
