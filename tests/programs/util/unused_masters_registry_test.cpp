// Every field of the schema registry that holds an account, product, make
// or serial code is read by that master's searches (so neither its Delete
// nor the unused-masters tool deletes a master some row still names), or is
// named here with the reason it does not hold the master. And every field
// the searches read exists.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/schema.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/products.h"
#include "programs/masters/serials.h"

namespace orv::programs::util {
namespace {

namespace pm = programs::masters;

// One kind of master and how its codes are recognised. holds picks registry fields by stem and
// field name, fields lists what that master's searches read, and notAUse excuses the rest. A field
// that holds picks must be in exactly one of the last two.
struct UnusedRegistryKind {
  const char* name;
  bool (*holds)(const std::string& stem, const std::string& field);
  std::vector<pm::CodeField> (*fields)();
  // "stem.field" -> why a code there does not hold the master.
  std::map<std::string, std::string> notAUse;
};
void PrintTo(const UnusedRegistryKind& k, std::ostream* os) { *os << k.name; }

// Starting rfind at position 0 lets it match only at the front, so this is a prefix test that does
// not scan the whole string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const char* suffix) {
  const std::string tail(suffix);
  // The length check must come first: the sizes are unsigned, so a shorter string would wrap the
  // subtraction and make compare throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The prefix catches names such as f_mas2, f_masp and f_massgst, and the suffix catches rdr_mas.
// pcode and code are too general to match by name alone, so they count only in the stem given.
bool accountField(const std::string& stem, const std::string& field) {
  return startsWith(field, "f_mas") || endsWith(field, "_mas") || field == "f_expac" ||
         (stem == "mas" && field == "pcode") || (stem == "tmas" && field == "code");
}
bool productField(const std::string&, const std::string& field) { return field == "f_mprd"; }
bool makeField(const std::string&, const std::string& field) { return field == "f_mcmpny"; }
bool serialField(const std::string&, const std::string& field) { return field == "f_mbatch"; }


std::vector<UnusedRegistryKind> kinds() {
  return {
      {"Accounts",
       &accountField,
       &pm::accountFields,
       {
           {"masprd.f_mas", "its last purchase rates go with the account"},
           {"maslog.f_mas", "a change log"},
           {"trtlog.f_mas", "a change log"},
       }},
      {"Products",
       &productField,
       &pm::productFields,
       {
           {"mrate.f_mprd", "price rows go with the product"},
           {"masprd.f_mprd", "a party's last purchase rate goes with the product"},
           {"maslog.f_mprd", "a change log"},
           {"trtlog.f_mprd", "a change log"},
       }},
      {"Makes", &makeField, &pm::makeFields, {{"maslog.f_mcmpny", "a change log"}}},
      {"Serials", &serialField, &pm::serialFields, {}},
  };
}

class UnusedAccountsProductsSerialsRegistry : public ::testing::TestWithParam<UnusedRegistryKind> {};

TEST_P(UnusedAccountsProductsSerialsRegistry, EveryCodeFieldIsSearchedOrExcused) {
  const UnusedRegistryKind& kind = GetParam();
  std::set<std::string> searched;  // "stem.field"
  // Searches name a table by alias while the registry is walked by stem, so each alias is resolved
  // first. A table without an alias is found by its stem.
  for (const pm::CodeField& f : kind.fields()) {
    const data::TableSpec* table = nullptr;
    for (const data::TableSpec& t : data::companyTables())
      if (t.alias == f.alias || (t.alias.empty() && t.stem == f.alias)) table = &t;
    if (table == nullptr) {
      ADD_FAILURE() << "no table under the alias " << f.alias;
      // Skipping the entry avoids using a null table below, and the remaining fields are still
      // checked in the same run.
      continue;
    }
    EXPECT_NE(table->field(f.field), nullptr) << table->stem << " has no field " << f.field;
    searched.insert(table->stem + "." + f.field);
  }
  std::vector<std::string> unread;
  for (const data::TableSpec& t : data::companyTables())
    for (const data::FieldSpec& f : t.fields) {
      // Only character fields can be reported; a field of another type is passed over even when
      // its name matches.
      if (f.type != 'C' || !kind.holds(t.stem, f.name)) continue;
      const std::string at = t.stem + "." + f.name;
      if (!searched.count(at) && !kind.notAUse.count(at)) unread.push_back(at);
    }
  EXPECT_TRUE(unread.empty()) << ::testing::PrintToString(unread);
  // An excuse must go once a search starts reading its field, so the two lists cannot contradict
  // each other.
  for (const auto& [at, why] : kind.notAUse) EXPECT_FALSE(searched.count(at)) << at << " is excused and searched";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusedAccountsProductsSerialsRegistry, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::programs::util
