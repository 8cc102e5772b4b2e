#pragma once
// Products (`mprd`), their packs (`mprdp`) and their pack units (`mprdu`):
// the rules of the product entry, the product pack unit entry and the
// product list's delete, without a screen.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <memory>

#include "engine/table.h"
#include "engine/value.h"
#include "lib/session.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/packs.h"

namespace orv::programs::masters {

struct ProductEntry {
  std::string code;  // blank to add
  std::string name;
  std::string icode;  // "Product Code"
  // Every other field of `mprd` the screen writes, by field name.
  FieldValues fields;
  // The selected packs (`mpack` codes), in the order of the work list.
  std::vector<std::string> packs;
};

// The code a new product would get: the first character of the name and a
// five-digit counter that starts at the number of rows of `mprd` (rows
// marked deleted included) + 10001 and goes up past every code present,
// deleted rows included. nullopt when the counter passes 99999. Call it
// under the table's lock.
std::optional<std::string> nextProductCode(Session& session, const std::string& name);

// Saves a product with its packs. Refuses, with the message and nothing
// written: a blank name ("Blank Name Not Allowed", "ORV:Error"); no pack
// ("Please Select atleast one Pack/Size Type", "ORV::Error"); a non-blank
// product code another product has (icode + " Already Exists", "Duplicate
// Entry") on an edit, and on an add for business type 4; dropping a pack
// that holds stock or that lines or stock rows name (unselectPackAllowed);
// a full code space. A name another product has is only a notice, except
// for business type 4 where names are not compared on add. The pack rows of
// the product are rewritten under the table's lock: a pack that stays keeps
// its row (stock and base unit untouched), a new pack gets a row with no
// stock; in the single-unit case (add, exactly one unit in `ucmas`) each new
// pack gets that unit as base unit and its `mprdu` row. Returns the code.
std::optional<std::string> saveProduct(Session& session, const ProductEntry& entry, int busstype);

// Whether a pack may leave the product's selection; shows the refusal:
// "Cant Move !! This Pack/Size links to [ " + n + "] Purchase Entries " /
// "... Sales Entries " / "... Entries " for other line and stock tables, and
// "Cant Move !! This Pack/Size holds Stock " while stock is held in it
// (title "ORV::Error").
bool unselectPackAllowed(Session& session, const std::string& product, const std::string& pack);
// The same test, silent: the refusal's text, nullopt when the pack may go.
std::optional<std::string> packMoveRefusal(Session& session, const std::string& product, const std::string& pack);

// Deletes the unit rows (`mprdu`) of one product and pack; refused while a
// sales or purchase line names that pack ("Cant Delete!!, Sales Entry exist
// for this Pack" / "... Purchase Entry ...", title "Deletion Aborted").
// True when deleted.
bool deletePackUnits(Session& session, const std::string& product, const std::string& pack);

// The unit rows (`mprdu`) of a product and pack, in unit-code order; the
// rows stay valid while `holder`, which keeps the query's cursor, lives.
std::vector<engine::Record> packUnitRows(Session& session, const std::string& product, const std::string& pack,
                                         std::unique_ptr<engine::Cursor>& holder);

// The product pack unit entry of one product and pack.
struct PackUnits {
  std::string product, pack;
  std::string baseUnit;            // a `ucmas` code
  int stkround = 0;                // "Round Off Stock Upto", 0..9
  std::vector<std::string> units;  // the selected units, in work-list order
};

// Smallest stock rounding that holds the minor units of one base unit in
// the stock notation: 10 to its power must be above `minorFactor` - 1.
// stkround as the conversion reads it (0 as 1, above 5 as 5).
bool stkroundHoldsFactor(int stkround, double minorFactor);

// Saves the units of a product and pack. Refuses with "ORV::Error": no unit
// ("Please Select atleast one Unit Type"); more than one selected unit of
// the base unit's kind ("Cant Save!!, Selected " + n + " units are of the
// same base unit type"); a round-off too small for the base unit's minor
// factor ("Round Off Stock Upto " + r + " can't hold " + (F-1) + " minor
// units, Please Check"); a change of the base unit or of the round-off while
// the pack holds stock ("Stock exists for this Pack, Base Unit and Round Off
// can't be changed"). Sets the base unit on the `mprdp` row and replaces the
// pack's `mprdu` rows. True when saved.
bool savePackUnits(Session& session, const PackUnits& entry);

// The product list's delete after its confirmation: searches sales lines
// (" Sales Invoices"), purchase lines (" Purchase,Opening Stock,In,Out
// Vouchers"), challan lines (" Challans"), job card lines (" Job Cards") and
// production lines (" Production Entries") with "This Entry Link with " +
// count, title "Deletion Aborted"; then refuses while the product's running
// stock, a pack's stock, a branch's or a serial's is not zero ("Stock of this
// Product is not Zero, Cant Delete", same title). Otherwise deletes the
// product and its `mprdp`, `mprdu`, `tpkstk`, `tbrstk`, price (`mrate`)
// and last purchase rate (`masprd`) rows. True when deleted; with `refused`
// given, a refusal is stored there instead of shown.
bool deleteProduct(Session& session, const std::string& product, LinkRefusal* refused = nullptr);
// The searches of that delete, in the order they run: the fields of
// productFields.
std::vector<LinkSearch> productSearches(const std::string& product);
// Every field naming a product (document lines and serial rows of every
// kind, serials, the vehicle, PDI, service and godown tables), then the
// stock rows that hold it while their quantity is not zero. Price rows
// (`mrate`) and a party's last purchase rate (`masprd`) go with it.
std::vector<CodeField> productFields();

}  // namespace orv::programs::masters
