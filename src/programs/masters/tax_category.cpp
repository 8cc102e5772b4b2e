/*
 * Reads, saves, codes and deletes the tax category rows of the `stc` table. A kind is stored in
 * two places, the first letter of the code and the `cstlst` flag, and the small kind functions
 * translate between that pair and TaxKind. Saving takes the table lock, draws a code when none is
 * given or seeks the existing row, and then writes the remaining fields in one shared step.
 * Reading takes the same fields back, with the accounts matched by their position in
 * kTaxAccountFields. Deleting hands the list of link searches to the shared delete guard.
 */
#include "programs/masters/tax_category.h"

#include <cctype>

#include "engine/error.h"
#include "lib/locks.h"
#include "programs/masters/packs.h"

namespace orv::programs::masters {

const char* taxKindName(TaxKind kind) { return kTaxKindNames[static_cast<int>(kind)]; }

// TAXABLE and SERVICE TAX both fall to the default and share T, so the letter alone can't bring
// the kind back; saveTaxCategory writes `cstlst` "S" to tell them apart.
char taxKindLetter(TaxKind kind) {
  switch (kind) {
    case TaxKind::TaxFree: return 'F';
    case TaxKind::TaxPaid: return 'P';
    default: return 'T';
  }
}

TaxKind taxKindOf(const std::string& code, const std::string& cstlst) {
  // An empty code reads as a space, which matches neither letter, so `cstlst` then decides the
  // kind.
  const char letter = code.empty() ? ' ' : code[0];
  if (letter == 'P') return TaxKind::TaxPaid;
  if (letter == 'F') return TaxKind::TaxFree;
  return trimmedText(cstlst) == "S" ? TaxKind::ServiceTax : TaxKind::Taxable;
}

bool taxKindTaxed(TaxKind kind) { return kind == TaxKind::Taxable || kind == TaxKind::ServiceTax; }

int taxAccountGstKind(const std::string& field) {
  if (field == "f_massgst") return 2;
  if (field == "f_mascgst") return 3;
  if (field == "f_masigst") return 4;
  if (field == "f_mascess") return 5;
  return 0;
}

std::optional<std::string> nextTaxCategoryCode(Session& session, TaxKind kind) {
  engine::Table& categories = requireTable(session, "stc");
  // The numbers run across the kinds: the highest two-digit part of any
  // code, whatever its letter, so that a number never repeats.
  int highest = 0;
  for (const std::string& code : everyCode(categories, "code")) {
    // Codes that are too short or lack digits in second and third place don't count towards the
    // highest number. The length test comes first because it guards the two index reads.
    if (code.size() < 3 || !std::isdigit(static_cast<unsigned char>(code[1])) ||
        !std::isdigit(static_cast<unsigned char>(code[2])))
      continue;
    highest = std::max(highest, (code[1] - '0') * 10 + (code[2] - '0'));
  }
  if (highest >= 99) return std::nullopt;
  // With T07 and P12 on file the highest is 12, so a new tax free category gets F13. The tens and
  // units are written apart to keep the leading zero: 5 gives "05".
  const int next = highest + 1;
  return std::string(1, taxKindLetter(kind)) + static_cast<char>('0' + next / 10) +
         static_cast<char>('0' + next % 10);
}

std::optional<TaxCategory> readTaxCategory(Session& session, const std::string& code) {
  engine::Table& categories = requireTable(session, "stc");
  categories.setOrder("code");
  if (!categories.seek(code)) return std::nullopt;
  TaxCategory c;
  c.code = categories.trimmed("code");
  c.kind = taxKindOf(c.code, categories.trimmed("cstlst"));
  c.name = categories.trimmed("name");
  c.shortName = categories.trimmed("shrtname");
  c.strate = categories.number("strate");
  c.cst = categories.number("cst");
  c.scst = categories.number("scst");
  c.gst = categories.trimmed("ftype") == "G";
  // The index is what ties an account to its field, here and in saveTaxCategory, so reordering
  // kTaxAccountFields changes the meaning of the positions in `accounts`.
  for (std::size_t i = 0; i < kTaxAccountFields.size(); ++i)
    c.accounts[i] = categories.trimmed(kTaxAccountFields[i]);
  return c;
}

std::optional<std::string> saveTaxCategory(Session& session, const TaxCategory& category) {
  engine::Table& categories = requireTable(session, "stc");
  // Taken before the code is drawn and held until the function returns, so that two seats can't
  // draw the same number.
  TableLock lock(session, categories);
  std::string code = trimmedText(category.code);
  if (code.empty()) {
    const std::string name = trimmedText(category.name);
    if (countRows(session, "stc", [&](const engine::Record& r) { return r.trimmed("name") == name; }) > 0)
      session.ui().message(category.name + " Already Exists", "Duplicate Entry");
    const std::optional<std::string> next = nextTaxCategoryCode(session, category.kind);
    if (!next) {
      session.ui().message("Tax category codes are used up (99 in all kinds), a new category can't be added",
                           "ORV::Error", MsgIcon::Stop);
      return std::nullopt;
    }
    code = *next;
    categories.appendRecord({{"code", code}, {"name", category.name}});
  } else {
    categories.setOrder("code");
    // An unknown code is thrown as an error and not added as a new row.
    if (!categories.seek(code)) throw engine::ValueError("mstcat: no tax category " + code);
  }
  FieldValues values = {{"name", category.name},
                        {"shrtname", category.shortName},
                        {"strate", category.strate},
                        {"cst", category.cst},
                        {"scst", category.scst},
                        {"ftype", category.gst ? "G" : ""},
                        {"cstlst", category.kind == TaxKind::ServiceTax ? "S" : ""}};
  for (std::size_t i = 0; i < kTaxAccountFields.size(); ++i)
    values.emplace_back(kTaxAccountFields[i], category.accounts[i]);
  categories.replace(values);
  categories.flush();
  return code;
}

std::vector<LinkSearch> taxCategorySearches(const std::string& code) {
  return {fieldSearch("prd", "f_mstcat", code, " Products"),
          fieldSearch("tslsl", "f_mstcat", code, " Sales Invoices"),
          fieldSearch("tpurl", "f_mstcat", code, " Incomeing Bills"),
          fieldSearch("twsll", "f_mstcat", code, " Sales Invoices"),
          fieldSearch("topenl", "f_mstcat", code, " Challans"),
          fieldSearch("tjobl", "f_mstcat", code, " Job Cards")};
}

bool deleteTaxCategory(Session& session, const std::string& code) {
  return deleteGuarded(session, requireTable(session, "stc"), "code", code, taxCategorySearches(code));
}

}  // namespace orv::programs::masters
