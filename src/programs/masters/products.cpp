/*
 * Turns product and pack entries into table rows and refuses changes that would cut off document
 * lines or lose stock. saveProduct asks its questions without locks, then locks `prd` and `mprdp`,
 * repeats the duplicate and pack checks, and only then writes. Both rounds use packMoveRefusal, so
 * the spoken and the silent test follow the same rules. savePackUnits reads the old rows and
 * decides before it changes one, and the deletes pass searches built here to the delete guard's
 * helpers. Tables are shared through the session and carry a current order and record, so a write
 * depends on the table being positioned just before it.
 */
#include "programs/masters/products.h"

#include "engine/query.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/error.h"
#include "lib/locks.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/units.h"

namespace orv::programs::masters {

namespace {

// Pads with leading zeros to five characters, so 42 gives "00042". The inner min keeps the
// unsigned subtraction from wrapping for longer numbers, which come back uncut.
std::string fiveDigits(long n) {
  std::string digits = std::to_string(n);
  return std::string(5 - std::min<std::size_t>(5, digits.size()), '0') + digits;
}

// The order is set first because the seek works on the current order. On success the table stands
// on the product's row, which saveProduct needs for its replace.
bool seekCode(engine::Table& table, const std::string& code) {
  table.setOrder("code");
  return table.seek(code);
}

// Fields of `mprd` that the stock effects, the stock statement and
// production keep; the entry never writes them.
bool keptElsewhere(const std::string& field) {
  // Names listed here must be lower case, because the field is lowered before the lookup. `name`
  // and `icode` are in the set because saveProduct supplies trimmed values for them itself, and an
  // untrimmed copy among the entry's fields would compete with those.
  static const std::set<std::string> kept = {"code", "qty", "pprice", "f_mrate", "strppk", "name", "icode"};
  std::string lower = field;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return kept.count(lower) > 0;
}

// Gives an empty list both when the table is not there and when the product has no pack rows. The
// scan stops at the first row of another code, which is enough only because the code order keeps a
// product's rows together. The table's order and position are changed.
std::vector<std::string> packsOf(Session& session, const std::string& product) {
  std::vector<std::string> packs;
  engine::Table* rows = masterTable(session, "mprdp");
  if (rows == nullptr) return packs;
  rows->setOrder("code");
  if (!rows->seek(product)) return packs;
  rows->scanWhile([&](const engine::Record& r) { return r.trimmed("code") == product; },
                  [&](const engine::Record& r) { packs.push_back(r.trimmed("f_mpack")); });
  return packs;
}

void refuse(Session& session, const std::string& text, const std::string& title) {
  session.ui().message(text, title, MsgIcon::Stop);
}

}  // namespace

// With 250 rows and the name "Brake" the first candidate is "B10251", then "B10252" if that is
// taken. The letter is part of the comparison, so "A10251" does not block "B10251". A blank name
// gives nullopt, as does a table of 89999 rows or more, where the counter would start above its
// limit.
std::optional<std::string> nextProductCode(Session& session, const std::string& name) {
  engine::Table& products = requireTable(session, "prd");
  const std::string trimmed = trimmedText(name);
  if (trimmed.empty()) return std::nullopt;
  const std::set<std::string> taken = everyCode(products, "code");
  for (long counter = static_cast<long>(products.recordCount()) + 10001; counter <= 99999; ++counter) {
    const std::string candidate = trimmed.substr(0, 1) + fiveDigits(counter);
    if (!taken.count(candidate)) return candidate;
  }
  return std::nullopt;
}

// The first kind of link found decides the text, so the specific purchase and sales counts come
// before the general one, and stock is looked at last. With 3 purchase lines the text ends in "[
// 3] Purchase Entries ", whatever else names the pack.
std::optional<std::string> packMoveRefusal(Session& session, const std::string& product, const std::string& pack) {
  auto naming = [&](const char* alias) {
    return countRows(session, alias, [&](const engine::Record& r) {
      return r.trimmed("f_mprd") == product && r.trimmed("f_mpack") == pack;
    });
  };
  const std::string head = "Cant Move !! This Pack/Size links to [ ";
  if (const int n = naming("tpurl"); n > 0) return head + std::to_string(n) + "] Purchase Entries ";
  if (const int n = naming("twsll"); n > 0) return head + std::to_string(n) + "] Sales Entries ";
  if (const int n = rowsNamingPack(session, product, pack); n > 0) return head + std::to_string(n) + "] Entries ";
  if (packHoldsStock(session, product, pack)) return std::string("Cant Move !! This Pack/Size holds Stock ");
  return std::nullopt;
}

bool unselectPackAllowed(Session& session, const std::string& product, const std::string& pack) {
  const std::optional<std::string> refusal = packMoveRefusal(session, product, pack);
  if (refusal) refuse(session, *refusal, "ORV::Error");
  return !refusal;
}

std::optional<std::string> saveProduct(Session& session, const ProductEntry& entry, int busstype) {
  const std::string name = trimmedText(entry.name);
  const std::string icode = trimmedText(entry.icode);
  // A blank code is the sole sign of an add; it decides below which duplicates count, whether old
  // packs are read and whether a row is appended or sought.
  const bool adding = trimmedText(entry.code).empty();
  if (name.empty()) {
    refuse(session, "Blank Name Not Allowed", "ORV:Error");
    return std::nullopt;
  }
  if (entry.packs.empty()) {
    refuse(session, "Please Select atleast one Pack/Size Type", "ORV::Error");
    return std::nullopt;
  }
  engine::Table& products = requireTable(session, "prd");
  engine::Table& packRows = requireTable(session, "mprdp");
  // Counts the other products whose trimmed field equals the value, with case significant. Leaving
  // out the entry's own code lets an edit keep its name and product code without meeting itself.
  auto others = [&](const char* field, const std::string& value) {
    return countRows(session, "prd", [&](const engine::Record& r) {
      return r.trimmed("code") != entry.code && trimmedText(r.text(field)) == value;
    });
  };
  // A blank product code is never compared, so many products may go without one.
  const bool icodeUnique = !icode.empty() && (!adding || busstype == 4);
  // Stored packs that the entry no longer has: stored A, B, C against selected B, D gives A, C.
  auto packsLeaving = [&](const std::vector<std::string>& before) {
    std::vector<std::string> out;
    for (const std::string& pack : before)
      if (std::find(entry.packs.begin(), entry.packs.end(), pack) == entry.packs.end()) out.push_back(pack);
    return out;
  };
  // Everything that speaks is asked first, with no lock held, so that no
  // seat waits for this one's message to be read; what it found is checked
  // again, silently, once the locks are held.
  if (icodeUnique && others("icode", icode) > 0) {
    session.ui().message(icode + " Already Exists", "Duplicate Entry");
    return std::nullopt;
  }
  // There is no return here: a shared name is told to the user and the save goes on, which is also
  // why this check is not repeated under the locks.
  if ((!adding || busstype != 4) && others("name", name) > 0)
    session.ui().message(name + " Already Exists", "Duplicate Entry");
  if (!adding)
    for (const std::string& pack : packsLeaving(packsOf(session, entry.code)))
      if (!unselectPackAllowed(session, entry.code, pack)) return std::nullopt;

  // Carries a refusal found under the locks to the point where they have been released, so that
  // the message is shown with no lock held.
  struct Refusal {
    std::string text, title;
    MsgIcon icon;
  };
  std::optional<Refusal> late;
  std::string code = trimmedText(entry.code);
  std::vector<std::string> before;
  // Held as optionals so that a late refusal can release them before it speaks. On the other paths
  // they last until the function is left, also when an exception is thrown.
  std::optional<TableLock> productLock, packLock;
  productLock.emplace(session, products);
  packLock.emplace(session, packRows);
  if (icodeUnique && others("icode", icode) > 0) late = Refusal{icode + " Already Exists", "Duplicate Entry", MsgIcon::None};
  // Packs leaving the selection lose their row: refused while anything
  // still holds or names stock in them.
  if (!late && !adding) {
    // Read again because another seat may have changed the packs while a message was open. This
    // locked reading, not the earlier one, steers the rewrite of the pack rows; on an add it stays
    // empty, so each selected pack counts as new.
    before = packsOf(session, entry.code);
    for (const std::string& pack : packsLeaving(before))
      if (std::optional<std::string> text = packMoveRefusal(session, entry.code, pack)) {
        late = Refusal{*text, "ORV::Error", MsgIcon::Stop};
        break;
      }
  }
  std::optional<std::string> next;
  if (!late && adding) {
    // The code is picked and its row appended under the same product lock; otherwise two seats
    // could find the same free code.
    next = nextProductCode(session, name);
    if (!next) late = Refusal{"Product codes are used up, a new Product can't be added", "ORV::Error", MsgIcon::Stop};
  }
  if (late) {
    packLock.reset();
    productLock.reset();
    session.ui().message(late->text, late->title, late->icon);
    return std::nullopt;
  }
  if (adding) {
    code = *next;
    products.appendRecord({{"code", code}, {"name", name}});
  } else if (!seekCode(products, code)) {
    throw engine::ValueError("mprd: no product " + code);
  }
  // The trimmed name and product code go in first, then the entry's other fields without those
  // kept elsewhere. A field such as `qty` sent by the screen is dropped silently.
  FieldValues values = {{"name", name}, {"icode", icode}};
  for (const auto& [field, value] : entry.fields)
    if (!keptElsewhere(field)) values.emplace_back(field, value);
  products.replace(values);
  products.flush();

  // Rewrite of the pack rows: rows of packs that stay are not touched, so
  // their running stock and base unit stay exactly as the stock effects
  // left them.
  std::string singleUnit;
  // Only an add looks for the single unit. On an edit singleUnit stays blank, so a pack added then
  // gets a row without a base unit and no `mprdu` row until savePackUnits sets them.
  if (adding) {
    engine::Table& units = requireTable(session, "ucmas");
    if (units.count() == 1) {
      units.goTop();
      singleUnit = units.trimmed("code");
    }
  }
  for (const std::string& pack : before) {
    if (std::find(entry.packs.begin(), entry.packs.end(), pack) != entry.packs.end()) continue;
    // Record numbers are gathered first and deleted afterwards, so the scan never runs over rows
    // that are being removed under it.
    std::vector<std::uint32_t> leaving;
    packRows.setOrder("code");
    if (packRows.seek(code))
      packRows.scanWhile([&](const engine::Record& r) { return r.trimmed("code") == code; },
                         [&](const engine::Record& r) {
                           if (r.trimmed("f_mpack") == pack) leaving.push_back(r.recno());
                         });
    for (std::uint32_t recno : leaving) {
      packRows.go(recno);
      packRows.deleteRecord();
    }
  }
  // With stored packs A, B and selected packs B, C, the loop above removed A's row, B is skipped
  // here, and C gets a row with zero stock.
  for (const std::string& pack : entry.packs) {
    if (std::find(before.begin(), before.end(), pack) != before.end()) continue;
    packRows.appendRecord({{"code", code}, {"f_mpack", pack}, {"qty", 0}, {"f_ucmas", singleUnit}});
    if (!singleUnit.empty()) {
      engine::Table& unitRows = requireTable(session, "mprdu");
      TableLock unitLock(session, unitRows);
      unitRows.appendRecord({{"code", code},
                             {"f_mpack", pack},
                             {"f_ucmas", singleUnit},
                             {"baseunit", singleUnit},
                             {"stkround", 0}});
      unitRows.flush();
    }
  }
  packRows.flush();
  return code;
}

// The line tables name the product in `f_mprd`, the unit rows in `code`, hence two different
// tests. True means that nothing blocked the deletion, even if the pack had no unit rows.
bool deletePackUnits(Session& session, const std::string& product, const std::string& pack) {
  // Product and pack are captured by value because the searches keep this test and run it later.
  auto named = [product, pack](const engine::Record& r) {
    return r.trimmed("f_mprd") == product && r.trimmed("f_mpack") == pack;
  };
  LinkSearch sales{"twsll", named, "", "Cant Delete!!, Sales Entry exist for this Pack"};
  LinkSearch purchases{"tpurl", named, "", "Cant Delete!!, Purchase Entry exist for this Pack"};
  sales.title = purchases.title = "Deletion Aborted";
  const std::vector<LinkSearch> searches = {sales, purchases};
  engine::Table& units = requireTable(session, "mprdu");
  std::optional<LinkRefusal> refusal;
  {
    // The unit rows and the line tables stay locked from the search to the
    // deletion; the refusal is shown once they are released.
    LinkLocks locks(session, units, searches);
    refusal = firstLink(session, searches);
    if (!refusal) {
      deleteRows(session, "mprdu",
                 [&](const engine::Record& r) { return r.trimmed("code") == product && r.trimmed("f_mpack") == pack; });
      units.flush();
      return true;
    }
  }
  showRefusal(session, *refusal);
  return false;
}

// Two decimals hold a factor of 100, since 100 > 99, but not 144, since 100 > 143 fails; three
// decimals do. A factor of 0 counts as 1 and passes with every round-off.
bool stkroundHoldsFactor(int stkround, double minorFactor) {
  const int decimals = stkround <= 0 ? 1 : std::min(stkround, 5);
  const double factor = minorFactor == 0 ? 1 : minorFactor;
  return std::pow(10.0, decimals) > factor - 1;
}

bool savePackUnits(Session& session, const PackUnits& entry) {
  if (entry.units.empty()) {
    refuse(session, "Please Select atleast one Unit Type", "ORV::Error");
    return false;
  }
  const std::optional<Unit> base = readUnit(session, entry.baseUnit);
  // A base unit that can't be read gives kind 0 here, and the round-off check further down is then
  // skipped, as there is no factor to test.
  const int kind = base ? base->kind : 0;
  int sameKind = 0;
  for (const std::string& code : entry.units) {
    const std::optional<Unit> unit = readUnit(session, code);
    if (unit && unit->kind == kind) ++sameKind;
  }
  // One match is expected, normally the base unit itself, so the refusal starts at two. Selected
  // units that can't be read are not counted.
  if (sameKind > 1) {
    refuse(session, "Cant Save!!, Selected " + std::to_string(sameKind) + " units are of the same base unit type",
           "ORV::Error");
    return false;
  }
  if (base) {
    // The factor is taken from the normalised unit, with minorKind of that same copy as the index;
    // mixing it with the unit as read could pick another factor.
    const Unit stored = normalised(*base);
    const double factor = stored.factor[stored.minorKind];
    if (!stkroundHoldsFactor(entry.stkround, factor)) {
      refuse(session, "Round Off Stock Upto " + std::to_string(entry.stkround) + " can't hold " +
                          std::to_string(static_cast<long>(std::ceil(factor - 1))) +
                          " minor units, Please Check",
             "ORV::Error");
      return false;
    }
  }
  engine::Table& packRows = requireTable(session, "mprdp");
  engine::Table& unitRows = requireTable(session, "mprdu");
  // Packs are locked before units, the same order as in saveProduct, so that these two saves can't
  // each wait for a lock the other holds.
  TableLock packLock(session, packRows);
  TableLock unitLock(session, unitRows);

  // What the pack's stock figures are written in, as stored now.
  std::string storedBase;
  // -1 means that the pack has no unit rows yet, so a first round-off is not taken for a change.
  int storedRound = -1;
  std::vector<std::uint32_t> oldRows;
  unitRows.setOrder("code");
  if (unitRows.seek(entry.product))
    unitRows.scanWhile([&](const engine::Record& r) { return r.trimmed("code") == entry.product; },
                       [&](const engine::Record& r) {
                         if (r.trimmed("f_mpack") != entry.pack) return;
                         // The first row speaks for the pack, because the save below writes the
                         // same base unit and round-off on each of its rows.
                         if (oldRows.empty()) {
                           storedBase = r.trimmed("baseunit");
                           storedRound = static_cast<int>(r.number("stkround"));
                         }
                         oldRows.push_back(r.recno());
                       });
  std::uint32_t packRow = 0;
  packRows.setOrder("code");
  if (packRows.seek(entry.product))
    packRows.scanWhile([&](const engine::Record& r) { return r.trimmed("code") == entry.product; },
                       [&](const engine::Record& r) {
                         if (r.trimmed("f_mpack") == entry.pack && packRow == 0) packRow = r.recno();
                       });
  if (packRow != 0) {
    packRows.go(packRow);
    // Without a base unit from the unit rows, the one on the pack row counts as stored. If that is
    // blank too, setting a base unit is not a change and is allowed even with stock.
    if (storedBase.empty()) storedBase = packRows.trimmed("f_ucmas");
  }
  const bool baseChanges = !storedBase.empty() && storedBase != entry.baseUnit;
  const bool roundChanges = storedRound >= 0 && storedRound != entry.stkround;
  if ((baseChanges || roundChanges) && packHoldsStock(session, entry.product, entry.pack)) {
    refuse(session, "Stock exists for this Pack, Base Unit and Round Off can't be changed", "ORV::Error");
    return false;
  }
  if (packRow != 0) {
    // Positioned again by record number, so that the write does not depend on where the stock
    // check left the table.
    packRows.go(packRow);
    packRows.replace("f_ucmas", entry.baseUnit);
    packRows.flush();
  }
  // The old rows go only after the last refusal, so a refused save leaves the pack's units as they
  // were. Units that stay selected are deleted and appended again too.
  for (std::uint32_t recno : oldRows) {
    unitRows.go(recno);
    unitRows.deleteRecord();
  }
  for (const std::string& unit : entry.units)
    unitRows.appendRecord({{"code", entry.product},
                           {"f_mpack", entry.pack},
                           {"f_ucmas", unit},
                           {"baseunit", entry.baseUnit},
                           {"stkround", entry.stkround}});
  unitRows.flush();
  return true;
}

std::vector<CodeField> productFields() {
  // The words follow a count in the refusal, hence their leading space. The order of the list is
  // the order of the searches, so it decides which link is reported first.
  std::vector<CodeField> f = {
      {"twsll", "f_mprd", " Sales Invoices"},
      {"tpurl", "f_mprd", " Purchase,Opening Stock,In,Out Vouchers"},
      {"topenl", "f_mprd", " Challans"},
      {"tjobl", "f_mprd", " Job Cards"},
      {"tsopl", "f_mprd", " Production Entries"},
      {"tslsl", "f_mprd", " Cash Memos"},
      {"vins", "f_mprd", " Cover Notes"},
      {"vrto", "f_mprd", " Registrations"},
      {"BATCH", "f_mprd", " Serials "},
      {"twsld", "f_mprd", " Sales Invoices"},
      {"tpurld", "f_mprd", " Incomeing Bills"},
      {"topnld", "f_mprd", " Challans"},
      {"tjobld", "f_mprd", " Job Cards"},
      {"tordl", "f_mprd", " Orders"},
      {"tpdil", "f_mprd", " PDI Entries"},
      {"tpdild", "f_mprd", " PDI Entries"},
      {"tsrvl", "f_mprd", " Service Memos"},
      {"tsrvd", "f_mprd", " Service Memos"},
      {"tgdwnl", "f_mprd", " Godown Issues"},
      {"tgdrl", "f_mprd", " Godown Receipts"},
      {"tgdin", "f_mprd", " Godown Entries"},
      {"tgdout", "f_mprd", " Godown Entries"},
      {"tgdtrn", "f_mprd", " Chassis Transfers"},
      {"tslsl1", "f_mprd", " Cash Memos"},
      {"tpurl1", "f_mprd", " Incomeing Bills"},
      {"twsl1", "f_mprd", " Sales Invoices"},
  };
  // Running stock left anywhere: deleting would lose it with the rows.
  for (const auto& [alias, field] : std::vector<std::pair<const char*, const char*>>{
           {"prd", "code"}, {"mprdp", "code"}, {"tpkstk", "f_mprd"}, {"tbrstk", "f_mprd"}, {"BATCH", "f_mprd"}}) {
    CodeField stock{alias, field};
    stock.text = "Stock of this Product is not Zero, Cant Delete";
    // Narrows the match: a row naming the product blocks the delete only while its quantity is not
    // zero, and a negative quantity blocks as well.
    stock.holds = [](const engine::Record& r) { return r.number("qty") != 0; };
    f.push_back(std::move(stock));
  }
  return f;
}

std::vector<LinkSearch> productSearches(const std::string& product) {
  return codeSearches(productFields(), product);
}

bool deleteProduct(Session& session, const std::string& product, LinkRefusal* refused) {
  engine::Table& products = requireTable(session, "prd");
  return deleteGuarded(
      session, products, "code", product, productSearches(product),
      [&] {
        // Packs, units, stock, price and last purchase rate rows: nothing
        // reads them without the product.
        for (const auto& [alias, field] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"mprdp", "code"}, {"mprdu", "code"}, {"tpkstk", "f_mprd"}, {"tbrstk", "f_mprd"},
                 {"rate", "f_mprd"}, {"masprd", "f_mprd"}}) {
          // A table that is not there is skipped. Each one is locked just for its own deletion and
          // flushed before the next is taken.
          if (engine::Table* t = masterTable(session, alias)) {
            TableLock lock(session, *t);
            deleteRows(session, alias, [&product, field](const engine::Record& r) { return r.trimmed(field) == product; });
            t->flush();
          }
        }
      },
      refused);
}

// The rows depend on the cursor in `holder`, so a second call with the same holder replaces it and
// ends the use of the rows from the first.
std::vector<engine::Record> packUnitRows(Session& session, const std::string& product, const std::string& pack,
                                         std::unique_ptr<engine::Cursor>& holder) {
  holder = engine::query::orderBy(
      requireTable(session, "mprdu"), [](const engine::Record& r) { return r.text("f_ucmas"); }, false,
      [&](const engine::Record& r) { return r.trimmed("code") == product && r.trimmed("f_mpack") == pack; });
  std::vector<engine::Record> rows;
  for (holder->goTop(); !holder->eof(); holder->skip()) rows.push_back(holder->record());
  return rows;
}

}  // namespace orv::programs::masters
