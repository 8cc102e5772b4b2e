#pragma once
// The users of a company (table `unames`), read straight from its file, so
// that the user is known, and has logged in, before the company is opened:
// the opening itself may create, verify, pack and fix tables.
#include <optional>
#include <string>
#include <string_view>

namespace orv::data {

struct CompanyUser {
  std::string code;  // as stored, trimmed
  std::string name;  // trimmed
  bool hasPassword = false;
};

// The user whose code, trimmed and in capitals, equals `code` as given
// (trimmed; compared exactly, never as a prefix). std::nullopt when there is
// none, when `code` is blank, or when the company has no users table.
std::optional<CompanyUser> findUserByCode(const std::string& dataFolder, std::string_view compcode,
                                          std::string_view code);
// The same by name: the stored name, trimmed and in capitals, equals
// `name` trimmed and in capitals.
std::optional<CompanyUser> findUserByName(const std::string& dataFolder, std::string_view compcode,
                                          std::string_view name);

}  // namespace orv::data
