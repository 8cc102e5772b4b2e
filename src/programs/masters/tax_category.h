#pragma once
// Tax categories (`mstcat`): their kinds, codes and the twelve accounts.
#include <array>
#include <optional>
#include <string>

#include "lib/session.h"
#include "programs/masters/delete_guard.h"

namespace orv::programs::masters {

// The kind of a category, fixed by its code letter (and `cstlst` "S").
enum class TaxKind { Taxable, TaxFree, TaxPaid, ServiceTax };

// The list entries in the order the kind list shows them.
inline constexpr std::array<const char*, 4> kTaxKindNames = {"TAXABLE", "TAX FREE", "TAX PAID",
                                                             "SERVICE TAX"};
const char* taxKindName(TaxKind kind);
char taxKindLetter(TaxKind kind);  // T, F, P, T
// P is TAX PAID, F TAX FREE; any other letter SERVICE TAX when `cstlst` is
// "S", TAXABLE otherwise.
TaxKind taxKindOf(const std::string& code, const std::string& cstlst);
// Rates and the Tax A/c apply to TAXABLE and SERVICE TAX only.
bool taxKindTaxed(TaxKind kind);

// The twelve account fields in the order of the screen.
inline constexpr std::array<const char*, 12> kTaxAccountFields = {
    "f_maso", "f_masp",    "f_mass",    "f_masc",    "f_mast",    "f_maspr",
    "f_masr", "f_maspos", "f_massgst", "f_mascgst", "f_masigst", "f_mascess"};
// The GST tax kind (`gstaxac` of `mas`) an account list is limited to: 2
// SGST, 3 CGST, 4 IGST, 5 cess; 0 for the lists of every account.
int taxAccountGstKind(const std::string& field);

struct TaxCategory {
  std::string code;  // blank to add
  TaxKind kind = TaxKind::Taxable;
  std::string name, shortName;
  double strate = 0, cst = 0, scst = 0;
  bool gst = true;                       // ftype "G"
  std::array<std::string, 12> accounts;  // blank: no account
};

// The code a new category of `kind` gets: its letter and the highest
// two-digit part over every category (any letter, deleted rows included)
// plus one. nullopt once 99 is used. Call it under the table's lock.
std::optional<std::string> nextTaxCategoryCode(Session& session, TaxKind kind);

// Saves a category: adding, a name another category has is a notice (name +
// " Already Exists", "Duplicate Entry") and the save goes on; the code is
// drawn under the table's lock, and a full code space is refused. Every
// account is written as given: a blank account stays blank. Returns the
// code, nullopt when refused.
std::optional<std::string> saveTaxCategory(Session& session, const TaxCategory& category);

std::optional<TaxCategory> readTaxCategory(Session& session, const std::string& code);

// The tax category list's delete after its confirmation: refused while
// products (" Products"), sales lines (" Sales Invoices") or purchase lines
// (" Incomeing Bills") carry it. True when deleted.
bool deleteTaxCategory(Session& session, const std::string& code);
// Its searches: products, the legacy line table, purchase lines, then the
// current sales, challan and job card lines (" Sales Invoices", " Challans",
// " Job Cards").
std::vector<LinkSearch> taxCategorySearches(const std::string& code);

}  // namespace orv::programs::masters
