/*
 * Adds three products, two serial rows with one IMEI, a purchase and a sale to a demo
 * installation. Products and serial rows go in first because the document lines name them by code,
 * and the purchase comes before the sale that draws on it. Both documents pass through one helper,
 * which saves the header, the lines and the serial rows and then totals and posts. A step that
 * fails throws Refused, and the entry function turns that into text in the returned struct.
 */
#include "programs/util/merge_demo.h"

#include <algorithm>

#include "data/company_globals.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lib/date.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/lines/line_save.h"
#include "programs/lines/serial_capture.h"

namespace orv::programs::util {
namespace {

using engine::Table;
using engine::Value;

// Thrown by the helpers and caught in postDemoMergeCandidates; `what` names the thing that failed,
// and the catch adds the last message of the user interface.
struct Refused {
  std::string what;
};

// A table that is not open becomes a refusal here, so callers can use the reference without a null
// test.
Table& tableOf(Session& session, const char* alias) {
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw Refused{std::string("the table ") + alias};
  return *t;
}

// The codes are fixed, so a second run on the same installation is refused at the first product,
// whose code is then taken.
constexpr const char* kEarphone = "J00001";
constexpr const char* kEarphoneAgain = "J00002";
constexpr const char* kPhone = "J00003";
constexpr const char* kImei = "000000951";
constexpr const char* kImeiAgain = "000000952";
// Both serial rows carry this text, which makes them two entries of one phone; they differ in code
// and remark.
constexpr const char* kImeiText = "356938035643809";

// Reads the table from the top without an index and compares trimmed values; `keep` holds the
// caller's place over the walk.
bool hasCode(Table& t, std::string_view field, std::string_view code) {
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed(field) == code) return true;
  return false;
}

// A product as the product master leaves it, with its pack and unit rows.
void addProduct(Session& session, const char* code, const char* name, bool perSerial) {
  Table& products = tableOf(session, "prd");
  if (hasCode(products, "code", code)) throw Refused{std::string("the product code ") + code + " is taken"};
  // One unit covers the three tables, so a product cannot stand without its pack and unit rows; a
  // missing table throws before the commit.
  engine::Unit unit(products);
  products.appendRecord({{"code", Value(code)}, {"name", Value(name)}, {"f_mstcat", Value("T02")},
                         {"f_ucmas", Value("000001")}, {"hsncode", Value("85183000")}, {"f_mcmpny", Value("001")},
                         {"lotwise", Value(perSerial)}});
  tableOf(session, "mprdp").appendRecord({{"code", Value(code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")}});
  tableOf(session, "mprdu").appendRecord({{"code", Value(code)}, {"f_mpack", Value("000000")}, {"f_ucmas", Value("000001")},
                                          {"baseunit", Value("000001")}, {"stkround", Value(0)}});
  unit.commit();
}

// The make, pack, unit and category are the codes addProduct stores, so a change in one place must
// be made in the other.
lines::LineEntry lineOf(const char* product, double qty, double rate) {
  lines::LineEntry line;
  line.product = product;
  line.make = "001";
  line.pack = "000000";
  line.unit = "000001";
  line.category = "T02";
  line.qty = qty;
  line.rate = rate;
  line.amt = qty * rate;
  return line;
}

// The serial is an empty text when there is none and must not be null, since saveDocument reads
// its first character.
struct DemoLine {
  const char* product;
  double qty, rate;
  const char* serial;  // blank: none
};

// A document through the header save, each line (and serial row) through
// the line save, then totalled and posted as the entry's Exit leaves it.
std::string saveDocument(Session& session, const data::CompanyGlobals& g, inv::DocumentKind kind, const char* book,
                         const char* menu, const inv::HeaderEntry& header, const std::vector<DemoLine>& lines) {
  const bool purchase = kind == inv::DocumentKind::PUR;
  const inv::DocumentContext c = inv::routeDocument(session, kind, book, menu);
  // The header is saved first because its key, saved.unq, ties the lines and serial rows to the
  // document.
  const inv::SaveResult saved = inv::cmdsave(session, c, inv::entryLayout(c, g), "", header, {c.menuid1, g.usercd});
  if (!saved.saved()) throw Refused{purchase ? "the earphones' bill" : "the earphones' invoice"};
  for (const DemoLine& l : lines) {
    const lines::LineSaveResult line = lines::saveLine(session, c, saved.unq, lineOf(l.product, l.qty, l.rate),
                                                      lines::LineMode::Add, "", lines::generalLineRules(),
                                                      lines::documentTotalsOnly());
    if (!line.saved) throw Refused{std::string("a line of ") + l.product};
    // The serial row needs the key of the line just saved, so it can follow only a successful line
    // save.
    if (*l.serial && !lines::addSerialRow(session, c, saved.unq, line.eunq, l.serial, 1))
      throw Refused{std::string("the serial row of ") + l.product};
  }
  // The totals and the posting work with a context routed without the menu name.
  const inv::DocumentContext posting = inv::routeDocument(session, kind, book);
  const inv::DocumentFooter footer = inv::loadDocument(session, posting, saved.unq).footer;
  if (purchase) {
    // The supplier billed what the lines come to.
    const inv::DocumentFigures figures = inv::cmdcalc(session, posting, saved.unq, footer, {});
    Table& headers = tableOf(session, "tpurh");
    engine::TablePlace keep(headers);
    headers.setOrder("");
    for (headers.goTop(); !headers.eof(); headers.skip())
      if (headers.trimmed("unq") == saved.unq) headers.replace("billamt", Value(figures.netamt.text()));
  }
  // A failed posting is recognised by a new message: the count is taken before and compared after.
  // The cast needs a session built on a ScriptedUi and throws on another kind.
  ScriptedUi& ui = dynamic_cast<ScriptedUi&>(session.ui());
  const std::size_t said = ui.callsOf(ScriptedUi::Kind::Message).size();
  inv::cmdcalc(session, posting, saved.unq, footer, inv::accountsPosting());
  if (ui.callsOf(ScriptedUi::Kind::Message).size() != said) throw Refused{"the posting of a document"};
  return saved.unq;
}

// Starting from `last` lets the calls be nested and gives that date back for an empty table. The
// comparison is by text, so it relies on a stored form that sorts as the dates do.
std::string lastDate(Session& session, const char* alias, std::string last) {
  Table& t = tableOf(session, alias);
  engine::TablePlace keep(t);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) last = std::max(last, t.trimmed("date"));
  return last;
}

}  // namespace

DemoMergeCandidates postDemoMergeCandidates(const std::string& dir) {
  // The product and serial codes are filled in from the start, even if the run is refused, so
  // `refusal` has to be looked at before they are used.
  DemoMergeCandidates made{kEarphone, kEarphoneAgain, kPhone, kImei, kImeiAgain, "", "", ""};
  ScriptedUi ui;
  Session session(ui);
  // Stands outside the try block, so a failure to open the company leaves as an exception and not
  // as a refusal.
  data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
  try {
    addProduct(session, kEarphone, "EARPHONE WIRED", false);
    addProduct(session, kEarphoneAgain, "EAR PHONE WIRED", false);
    addProduct(session, kPhone, "DEMO SMART PHONE", true);
    // The IMEI entered twice in the serial master.
    Table& serials = tableOf(session, "BATCH");
    // Both codes are checked before either row is written.
    for (const char* code : {kImei, kImeiAgain})
      if (hasCode(serials, "code", code)) throw Refused{std::string("the serial code ") + code + " is taken"};
    {
      engine::Unit unit(serials);
      serials.appendRecord({{"code", Value(kImei)}, {"batch", Value(kImeiText)}, {"rsn", Value("ENTERED FIRST")},
                            {"f_mprd", Value(kPhone)}, {"f_mpack", Value("000000")}});
      serials.appendRecord({{"code", Value(kImeiAgain)}, {"batch", Value(kImeiText)}, {"rsn", Value("TYPED AGAIN")},
                            {"f_mprd", Value(kPhone)}, {"f_mpack", Value("000000")}});
      unit.commit();
    }
    // After the last bill and invoice: their numbers run with the dates.
    const std::string last = lastDate(session, "twslh", lastDate(session, "tpurh", g.dtbegfyr));
    // One day past the latest of the last bill, the last invoice and the start of the year. If
    // that is 10 April, the bill is dated 11 April and the invoice 12 April.
    const Date day = Date::fromStored(last).addDays(1);

    inv::HeaderEntry bill;
    bill.date = day.stored();
    bill.party = "K00001";
    bill.dueDate = day.addDays(30).stored();
    bill.supplierBill = "EP/77";
    bill.billDate = day.stored();
    bill.cscr = 1;
    // Ten and five earphones are bought and three and two sold below, so both entries keep stock,
    // seven and three, for a merge to bring together.
    made.bill = saveDocument(session, g, inv::DocumentKind::PUR, "P01", "incombill", bill,
                             {{kEarphone, 10, 150, ""}, {kEarphoneAgain, 5, 150, ""}, {kPhone, 1, 9800, kImeiAgain}});

    inv::HeaderEntry invoice;
    invoice.date = day.addDays(1).stored();
    invoice.party = "A00001";
    // Counted from the bill's day, so 31 days here is 30 days after the invoice's own date.
    invoice.dueDate = day.addDays(31).stored();
    invoice.agent = "000001";
    invoice.cscr = 1;
    invoice.number = inv::proposeInvoice(session, "S01").number;
    made.invoice = saveDocument(session, g, inv::DocumentKind::SLI, "S01", "salinv", invoice,
                                {{kEarphone, 3, 240, ""}, {kEarphoneAgain, 2, 240, ""}, {kPhone, 1, 12500, kImeiAgain}});
  } catch (const Refused& r) {
    made.refusal = r.what;
    if (!ui.callsOf(ScriptedUi::Kind::Message).empty())
      made.refusal += ": " + ui.callsOf(ScriptedUi::Kind::Message).back().text;
  }
  // Reached after a refusal as well as after a success.
  session.workspace().closeAll();
  return made;
}

}  // namespace orv::programs::util
