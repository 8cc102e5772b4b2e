/*
 * Fills a demo company in one fixed sequence: a sales book is saved, three invoices are each saved
 * as header, then line, then totals and posting, and the middle one is deleted. The book code
 * returned by the first save routes the documents that follow, and the key returned by a header
 * save ties its line, footer and posting together. A step that fails ends the run with its reason
 * in `refusal`, leaving what was saved before it in place.
 */
#include "programs/registers/register_demo.h"

#include "data/company_globals.h"
#include "engine/table.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/masters/books.h"

namespace orv::programs::registers {

using engine::Value;

RegisterDemo postDemoRegisters(const std::string& dir) {
  RegisterDemo made;
  ScriptedUi ui;
  Session session(ui);
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  // Ends the run early: the reason is followed by the text of the last message the scripted screen
  // received, if there was one. The caller gets a copy of the results reached so far.
  auto stop = [&](const std::string& why) {
    made.refusal = why;
    const auto messages = ui.callsOf(ScriptedUi::Kind::Message);
    if (!messages.empty()) made.refusal += ": " + messages.back().text;
    session.workspace().closeAll();
    return made;
  };

  masters::BookEntry book;
  book.kind = 'S';
  book.name = kDemoSeriesBookName;
  book.fields = {{"series", Value("AB")}, {"cscr", Value(1)}, {"bktype", Value(1)}, {"cmnl", Value(1)},
                 {"invtype", Value(1)}, {"city", Value(g.compcity)}};
  const std::optional<std::string> code = masters::saveBook(session, book);
  if (!code) return stop("the book save");
  made.book = *code;

  // The book's buyer: the demo's second customer (a new account would be
  // the last one stored, which the account screen's new entry starts from).
  const std::string party = kDemoSeriesCustomer;
  made.party = party;

  // Day offsets count from the first day of the year: with a year starting on 1 April, `day` 4
  // dates the bill 5 April and makes it due on 5 May.
  const Date start = Date::fromStored(g.dtbegfyr);
  struct Bill {
    int day;
    const char* regNo;
    const char* product;
    const char* category;
    double qty, rate;
  };
  const Bill bills[] = {{4, kDemoRegNo1, "C00001", "T01", 2, 240},
                        {5, "", "E00001", "T01", 3, 180},
                        {6, kDemoRegNo2, "B00001", "T01", 1, 620}};
  std::vector<std::pair<std::string, long>> saved;
  for (const Bill& b : bills) {
    const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SLI, made.book, "salinv");
    inv::HeaderEntry header;
    header.date = start.addDays(b.day).stored();
    header.party = party;
    header.cscr = 1;
    // Proposed inside the loop, after the bill before it is saved, so that the proposal can take
    // that bill into account.
    header.number = inv::proposeInvoice(session, made.book).number;
    header.dueDate = start.addDays(b.day + 30).stored();
    {
      engine::Table& accounts = accounts::companyTable(session, "mas");
      accounts::KeepPlace keep(accounts);
      accounts.setOrder("code");
      // A party not found leaves the name, city and GSTIN empty; the save is still tried.
      if (accounts.seek(party, engine::CompareMode::Exact)) {
        header.partyName = accounts.trimmed("name");
        header.name = accounts.trimmed("name");
        header.city = accounts.trimmed("city");
        header.gstin = accounts.trimmed("gstin");
      }
    }
    // The agent, where the book's entry asks for one: the demo's first.
    if (inv::entryLayout(context, g).agentEnabled) {
      engine::Table& agents = accounts::companyTable(session, "agt");
      accounts::KeepPlace keep(agents);
      agents.setOrder("");
      agents.goTop();
      if (!agents.eof()) header.agent = agents.trimmed("code");
    }
    const inv::SaveResult s =
        inv::cmdsave(session, context, inv::entryLayout(context, g), "", header, {"salinv", g.usercd});
    if (!s.saved()) return stop("the invoice save");
    lines::LineEntry line;
    line.product = b.product;
    line.make = "001";
    line.pack = "000000";
    line.unit = "000001";
    line.category = b.category;
    line.qty = b.qty;
    line.rate = b.rate;
    line.amt = b.qty * b.rate;
    if (!lines::saveLine(session, context, s.unq, line, lines::LineMode::Add, "", lines::generalLineRules(),
                         lines::documentTotalsOnly())
             .saved)
      return stop("the line save");
    const inv::DocumentContext totals = inv::routeDocument(session, inv::DocumentKind::SLI, made.book);
    // Loaded after the line is saved, so the totalling starts from the stored footer with just the
    // order number replaced.
    inv::DocumentFooter footer = inv::loadDocument(session, totals, s.unq).footer;
    footer.ordno = b.regNo;
    inv::cmdcalc(session, totals, s.unq, footer, inv::accountsPosting());
    saved.emplace_back(s.unq, s.number);
    ++made.invoices;
  }
  // The second invoice deleted, as the browser's "Del (F4)" deletes it.
  const inv::DocumentContext context = inv::routeDocument(session, inv::DocumentKind::SLI, made.book, "salinv");
  // Index 1 is the middle bill, so the missing number lies between two that remain; deleting the
  // last bill would leave no such gap.
  if (inv::deleteDocument(session, context, saved[1].first) != inv::DeleteResult::Deleted)
    return stop("the invoice delete");
  made.deletedUnq = saved[1].first;
  made.deletedNumber = saved[1].second;
  // A message counts as a failure even when the saves and the delete reported success.
  if (!ui.callsOf(ScriptedUi::Kind::Message).empty()) return stop("a message");
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::registers
