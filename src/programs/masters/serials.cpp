#include "programs/masters/serials.h"

#include <algorithm>
#include <cctype>

#include "engine/error.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/masters/codes.h"
#include "programs/masters/packs.h"

namespace orv::programs::masters {

namespace {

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

bool expiryTextValid(const std::string& text) {
  if (trimmedText(text).empty()) return true;
  if (text.size() != 5 || text[2] != '/' || !twoDigits(text.substr(0, 2)) || !twoDigits(text.substr(3, 2)))
    return false;
  const int month = std::stoi(text.substr(0, 2));
  return month >= 1 && month <= 12;
}

std::string expiryDate(const std::string& text) {
  if (trimmedText(text).empty() || !expiryTextValid(text)) return "";
  const int month = std::stoi(text.substr(0, 2));
  const int year = 2000 + std::stoi(text.substr(3, 2));
  int day = 31;
  if (month == 4 || month == 6 || month == 9 || month == 11) day = 30;
  if (month == 2) day = year % 4 == 0 ? 29 : 28;
  return std::to_string(year) + text.substr(0, 2) + std::to_string(day);
}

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
  unit.commit();
  return key;
}

std::string serialCompareText(std::string_view text) { return lowerTrimmed(text); }

std::vector<LinkSearch> serialSearches(const std::string& code) {
  return {fieldSearch("tpurl", "f_mbatch", code, " Purchase Invoice "),
          fieldSearch("twsll", "f_mbatch", code, " Sales Invoice "),
          fieldSearch("tslsl", "f_mbatch", code, " Cash Memos "),
          fieldSearch("twsld", "f_mbatch", code, " Wholesale Invoice "),
          fieldSearch("tsopl", "f_mbatch", code, " Cash Challans "),
          fieldSearch("topnld", "f_mbatch", code, " Cash/Credit Challans "),
          fieldSearch("tpurld", "f_mbatch", code, " Incomeing Bills"),
          fieldSearch("topenl", "f_mbatch", code, " Challans"),
          fieldSearch("tjobl", "f_mbatch", code, " Job Cards"),
          fieldSearch("tjobld", "f_mbatch", code, " Job Cards"),
          fieldSearch("vins", "f_mbatch", code, " Cover Notes"),
          fieldSearch("vrto", "f_mbatch", code, " Registrations")};
}

bool deleteSerial(Session& session, const std::string& code) {
  return deleteGuarded(session, requireTable(session, "BATCH"), "code", code, serialSearches(code));
}

}  // namespace orv::programs::masters
