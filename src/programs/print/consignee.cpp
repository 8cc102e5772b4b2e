/*
 * Reads and saves the consignee details kept in a row beside a document, and writes two e-way bill
 * fields on the document's header. The document kind picks the tables. Reading prefers the saved
 * row and otherwise builds a proposal from the party's account. Writes check the edit right first,
 * then look up or recheck their row under a lock before replacing fields.
 */
#include "programs/print/consignee.h"

#include "engine/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/table.h"
#include "lib/locks.h"
#include "lib/rows.h"

namespace orv::programs::print {
namespace {

using engine::Value;

// Blanks off both ends, as a text of its own.
std::string trim(std::string_view t) { return std::string(engine::trim(t)); }

bool ewayKind(std::string_view kind) { return kind == "SLI" || kind == "SIP"; }

bool mayEdit(Session& session, std::string_view menuid) {
  return data::getrights(session, data::companyGlobals(session).usercd, menuid, "146");
}

// A blank alias gives null, which is how a kind without a consignee table ends as "nothing" or
// false in the callers.
engine::Table* open(Session& session, const std::string& alias) {
  return alias.empty() ? nullptr : session.workspace().byAlias(alias);
}

}  // namespace

std::string consigneeAlias(std::string_view kind) {
  if (kind == "SIP") return "topnht";
  if (kind == "SLI" || kind == "STI" || kind == "SRI") return "twslht";
  return {};
}

// Unknown kinds also get "twslh", so callers must rule them out first, through consigneeAlias or
// ewayKind.
std::string headerAlias(std::string_view kind) { return kind == "SIP" ? "topenh" : "twslh"; }

// Nothing is returned only when the consignee table can't be had; a missing header, party or
// account gives an empty consignee instead.
std::optional<Consignee> readConsignee(Session& session, std::string_view kind, const std::string& unq) {
  engine::Table* table = open(session, consigneeAlias(kind));
  if (!table) return std::nullopt;
  Consignee c;
  // A saved row is taken whole: its blank fields stay blank and are not filled from the account.
  if (rows::find(*table, {{"unq", unq}})) {
    auto text = [&](const char* f) { return trim(table->text(f)); };
    // Filled by position, so this order must follow the members of Consignee.
    c = {text("dlr_name"),  text("dlr_add1"),  text("dlr_add2"),  text("dlr_add3"),
         text("dlr_city"),  text("dlr_phone"), text("dlr_statio"), text("dlr_state"),
         text("dlr_statec"), text("dlr_gstin"), text("dlr_pin"),   table->number("dlr_kms")};
    return c;
  }
  engine::Table* headers = open(session, headerAlias(kind));
  engine::Table* accounts = open(session, "mas");
  if (!headers || !accounts || !rows::find(*headers, {{"unq", unq}})) return c;
  const std::string party = headers->trimmed("f_mas");
  if (party.empty() || !rows::find(*accounts, {{"code", party}})) return c;
  auto text = [&](const char* f) { return trim(accounts->text(f)); };
  c.name = text("name");
  c.add1 = text("add1");
  c.add2 = text("add2");
  c.add3 = text("add3");
  c.city = text("city");
  c.phone = text("phone1");
  c.gstin = text("gstin");
  // Inner blanks go too: "560 001" becomes "560001".
  for (char ch : accounts->text("pin")) {
    if (ch != ' ') c.pin += ch;
  }
  c.kms = accounts->number("kms");
  const std::string state = text("f_mstate");
  engine::Table* states = open(session, "mstate");
  if (states && !state.empty() && rows::find(*states, {{"code", state}})) {
    c.state = trim(states->text("name"));
    c.statecode = trim(states->text("tincode"));
  }
  return c;
}

bool saveConsignee(Session& session, std::string_view kind, const std::string& unq,
                   const std::string& bookCode, const Consignee& c, std::string_view menuid) {
  engine::Table* table = open(session, consigneeAlias(kind));
  if (!table || !mayEdit(session, menuid)) return false;
  std::string station = c.station;
  std::transform(station.begin(), station.end(), station.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  std::string pin;
  // Keeps the first six digits and drops everything else, so "56-00 0123" is stored as "560001".
  for (char ch : c.pin) {
    if (std::isdigit(static_cast<unsigned char>(ch)) && pin.size() < 6) pin += ch;
  }
  // Whole kilometres from 0 to 9999: 12.9 is stored as 12, -5 as 0 and 12000 as 9999.
  const double kms = std::clamp(std::trunc(c.kms), 0.0, 9999.0);
  // Check-then-insert under the table's lock, so two seats never add two rows.
  TableLock lock(session, *table);
  if (!rows::find(*table, {{"unq", unq}})) {
    table->appendRecord({{"unq", Value(unq)}, {"f_mbook", Value(bookCode)}});
  }
  // Writes to the current record, which is the row just found or just appended, so nothing may
  // move the table in between.
  table->replace({{"f_mbook", Value(bookCode)},   {"dlr_name", Value(c.name)},
                  {"dlr_add1", Value(c.add1)},     {"dlr_add2", Value(c.add2)},
                  {"dlr_add3", Value(c.add3)},     {"dlr_city", Value(c.city)},
                  {"dlr_phone", Value(c.phone)},   {"dlr_statio", Value(station)},
                  {"dlr_state", Value(c.state)},   {"dlr_statec", Value(c.statecode)},
                  {"dlr_gstin", Value(c.gstin)},   {"dlr_pin", Value(pin)},
                  {"dlr_kms", Value(kms)}});
  table->flush();
  return true;
}

namespace {
bool writeHeader(Session& session, std::string_view kind, const std::string& unq,
                 std::string_view menuid, const char* field, const Value& value) {
  if (!ewayKind(kind)) return false;
  engine::Table* headers = open(session, headerAlias(kind));
  if (!headers || !rows::find(*headers, {{"unq", unq}})) return false;
  if (!mayEdit(session, menuid)) return false;
  // The row was found before it was locked, so its number is kept to return to it and test it
  // again; another seat may have deleted or changed it meanwhile.
  const std::uint32_t recno = headers->recno();
  RecordLock lock(session, *headers, recno);
  headers->go(recno);  // the row as it is now that it is ours
  // Compared with the trimmed key, so a `unq` passed with blanks around it is refused.
  if (headers->deleted() || headers->trimmed("unq") != unq) return false;
  headers->replace(field, value);
  headers->flush();
  return true;
}
}  // namespace

bool setEwayBillNumber(Session& session, std::string_view kind, const std::string& unq,
                       std::string_view number, std::string_view menuid) {
  std::string n = trim(number);
  // Cut to 12 characters after trimming; a blank number empties the field.
  if (n.size() > 12) n.resize(12);
  return writeHeader(session, kind, unq, menuid, "ewaybn", Value(n));
}

bool setGenerateEwayBill(Session& session, std::string_view kind, const std::string& unq, bool on,
                         std::string_view menuid) {
  return writeHeader(session, kind, unq, menuid, "genewbn", Value(on));
}

}  // namespace orv::programs::print
