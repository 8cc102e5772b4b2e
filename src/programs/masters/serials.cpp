/*
 * Checks and stores serials, converts their expiry between the typed month and year and a full
 * date, and guards their deletion. saveSerial works inside one engine unit and a table lock: it
 * tests for duplicates, finds or appends the row, writes the values and commits last. Deletion
 * needs two kinds of search, because most tables name a serial by its code while the godown tables
 * are matched by product and serial text.
 */
#include "programs/masters/serials.h"

#include <algorithm>
#include <cctype>

#include "engine/error.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/packs.h"

namespace orv::programs::masters {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// plain char can give for letters outside ASCII.
std::string lowerTrimmed(std::string_view text) {
  std::string s = trimmedText(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool twoDigits(std::string_view text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

}  // namespace

// Blank is valid and means no expiry. Otherwise the untrimmed text must be exactly MM/YY, so
// "5/27" and " 05/27" both fail. The length is tested first, which keeps the later positions in
// range, and the digit tests keep stoi from throwing.
bool expiryTextValid(const std::string& text) {
  if (trimmedText(text).empty()) return true;
  if (text.size() != 5 || text[2] != '/' || !twoDigits(text.substr(0, 2)) || !twoDigits(text.substr(3, 2)))
    return false;
  const int month = std::stoi(text.substr(0, 2));
  return month >= 1 && month <= 12;
}

// Gives the last day of the month as yyyymmdd: "04/27" becomes "20270430" and "02/28" becomes
// "20280229". Blank and invalid text both give an empty string.
std::string expiryDate(const std::string& text) {
  if (trimmedText(text).empty() || !expiryTextValid(text)) return "";
  const int month = std::stoi(text.substr(0, 2));
  const int year = 2000 + std::stoi(text.substr(3, 2));
  int day = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) day = 30;
  // Dividing by 4 is enough, since the years run from 2000 to 2099 and 2000 is itself a leap year.
  if (month == 2) day = year % 4 == 0 ? 29 : 28;
  return std::to_string(year) + text.substr(0, 2) + std::to_string(day);
}

// The way back from expiryDate: "20280229" gives "02/28". Day and century are dropped, and text
// that is not eight characters long gives an empty string.
std::string expiryText(const std::string& yyyymmdd) {
  if (trimmedText(yyyymmdd).size() != 8) return "";
  return yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(2, 2);
}

std::optional<std::string> saveSerial(Session& session, const Serial& serial, const SerialRules& rules) {
  const std::string batch = trimmedText(serial.batch);
  if (batch.empty()) {
    session.ui().message("Blank " + rules.serialWord + " not allowed, Please Check", "ORV::Error", MsgIcon::Stop);
    return std::nullopt;
  }
  engine::Table& serials = requireTable(session, "BATCH");
  // The new row and its values are one unit: a kill never leaves a blank row.
  engine::Unit unit(serials);
  TableLock lock(session, serials);
  const std::string code = trimmedText(serial.code);
  // Vehicles are checked whatever checkDuplicates says. Only serials of the same product are
  // compared, without regard to case or outer blanks, and the serial's own code is left out so
  // that an edit does not meet itself.
  if (rules.checkDuplicates || rules.vehicle) {
    const std::string wanted = lowerTrimmed(batch);
    const int same = countRows(session, "BATCH", [&](const engine::Record& r) {
      return r.trimmed("f_mprd") == serial.product && r.trimmed("code") != code &&
             lowerTrimmed(r.text("batch")) == wanted;
    });
    if (same > 0) {
      session.ui().message("Duplicate " + rules.serialWord + " Entered", "ORV:Error", MsgIcon::Stop);
      return std::nullopt;
    }
  }
  // Taken from the product on each save, so the serial follows a changed product. It is blank when
  // the product is not found.
  std::string make;
  if (engine::Table* products = masterTable(session, "prd")) {
    products->setOrder("code");
    if (products->seek(serial.product)) make = products->trimmed("f_mcmpny");
  }
  std::string key = code;
  if (key.empty()) {
    const std::optional<std::string> next = nextCode(session, serials, "code", 9);
    if (!next) return std::nullopt;
    key = *next;
    // The pack is written only here, when the row is added; an edit leaves the stored pack as it
    // is.
    serials.appendRecord({{"code", key}, {"f_mpack", serial.pack}});
  } else {
    serials.setOrder("code");
    if (!serials.seek(key)) throw engine::ValueError("mbatch: no serial " + key);
  }
  FieldValues values = {{"batch", batch},
                        {"rsn", trimmedText(serial.rsn)},
                        {"f_mprd", serial.product},
                        {"f_mcmpny", make},
                        {"expiry", engine::Value::date(expiryDate(serial.expiry))},
                        {"f_mrate", serial.rate},
                        {"date", serial.mfgDate}};
  // The field names do not tell their content here: `make` takes the colour and `pan` the
  // registration number. For other serials these fields are left untouched.
  if (rules.vehicle) {
    values.insert(values.end(), {{"model", serial.model},
                                 {"make", serial.colour},
                                 {"pan", serial.regNo},
                                 {"ofadd1", serial.battery},
                                 {"ofadd2", serial.key},
                                 {"pdino", serial.pdiNo},
                                 {"pdidate", serial.pdiDate}});
  }
  serials.replace(values);
  // Reached only after the values are written; the returns and the throw above leave the unit
  // uncommitted.
  unit.commit();
  return key;
}

// Lets callers compare serial texts by the same rule as the duplicate check in saveSerial.
std::string serialCompareText(std::string_view text) { return lowerTrimmed(text); }

std::vector<CodeField> serialFields() {
  return {{"tpurl", "f_mbatch", " Purchase Invoice "},
          {"twsll", "f_mbatch", " Sales Invoice "},
          {"tslsl", "f_mbatch", " Cash Memos "},
          {"twsld", "f_mbatch", " Wholesale Invoice "},
          {"tsopl", "f_mbatch", " Cash Challans "},
          {"topnld", "f_mbatch", " Cash/Credit Challans "},
          {"tpurld", "f_mbatch", " Incomeing Bills"},
          {"topenl", "f_mbatch", " Challans"},
          {"tjobl", "f_mbatch", " Job Cards"},
          {"tjobld", "f_mbatch", " Job Cards"},
          {"vins", "f_mbatch", " Cover Notes"},
          {"vrto", "f_mbatch", " Registrations"},
          {"tordl", "f_mbatch", " Orders"},
          {"tpdil", "f_mbatch", " PDI Entries"},
          {"tpdild", "f_mbatch", " PDI Entries"},
          {"tsrvl", "f_mbatch", " Service Memos"},
          {"tsrvd", "f_mbatch", " Service Memos"},
          {"tgdtrn", "f_mbatch", " Chassis Transfers"},
          {"prd", "f_mbatch", " Products "}};
}

std::vector<LinkSearch> serialSearches(const std::string& code) { return codeSearches(serialFields(), code); }

std::vector<LinkSearch> serialTextSearches(const std::string& product, const std::string& batch) {
  std::vector<LinkSearch> out;
  // With an empty text the search would match godown rows that carry no serial at all and block
  // the deletion for them.
  if (batch.empty()) return out;
  for (const char* alias : {"tgdin", "tgdout"}) {
    LinkSearch search;
    search.alias = alias;
    search.refers = [product, batch](const engine::Record& r) {
      return r.trimmed("f_mprd") == product && r.trimmed("batch") == batch;
    };
    search.words = " Godown Entries ";
    out.push_back(std::move(search));
  }
  return out;
}

bool deleteSerial(Session& session, const std::string& code) {
  engine::Table& serials = requireTable(session, "BATCH");
  std::vector<LinkSearch> searches = serialSearches(code);
  {
    engine::TablePlace keep(serials);
    // The code alone does not give the godown searches their product and serial text, so the row
    // is looked up first. If it is not found, only the searches by code remain.
    for (serials.goTop(); !serials.eof(); serials.skip())
      if (serials.trimmed("code") == engine::trimmed(code)) {
        for (LinkSearch& s : serialTextSearches(serials.trimmed("f_mprd"), serials.trimmed("batch")))
          searches.push_back(std::move(s));
        break;
      }
  }
  return deleteGuarded(session, serials, "code", code, searches);
}

}  // namespace orv::programs::masters
