#pragma once
// Deleting what nothing uses: accounts, products and then their makes,
// serials, and the serial rows of documents whose serial is gone.
//
// "Used" is what the masters' own delete searches read (accountFields,
// productFields, makeFields, serialFields and the vehicle searches), so this
// tool and a master list's Delete agree. The codes in use are gathered in
// one record-order pass a table into a set; each candidate is then looked
// up in it. Every delete is checked again under the locks (deleteGuarded),
// one unit each: a master another seat used after the scan is kept and
// named.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lib/session.h"
#include "programs/masters/delete_guard.h"
#include "report/xmlobj.h"

namespace orv::programs::util {

// Asked between tables and between candidates: true when the user asked to
// stop (Esc) since the last call; the scan then asks its question.
using UnusedStopRequest = std::function<bool()>;
// Told the code being tested ("Processing ... " + code on the screen).
using UnusedProgress = std::function<void(const std::string& code)>;

struct UnusedScanHooks {
  UnusedProgress progress;
  UnusedStopRequest stopRequested;
};

// The codes (trimmed) that `fields` name, over every visible row of each
// table (a table not open is skipped). Sets `stopped` and returns what it
// has when a stop is asked and confirmed with `stopQuestion`.
std::set<std::string> usedCodes(Session& session, const std::vector<masters::CodeField>& fields,
                                const UnusedScanHooks& hooks = {}, const std::string& stopQuestion = {},
                                bool* stopped = nullptr);

struct UnusedAccount {
  std::string code, name, add1, add2, city;
  bool ticked = true;
};
struct UnusedProduct {
  std::string code, name, make, makeName;
  bool ticked = true;
};
struct UnusedSerial {
  std::string code, batch, product;
  bool ticked = true;
};

// Plain accounts (type below 2, code not ending in "BBB", opening 0) that
// no field of accountFields names, ordered by name. A stop lists those
// found before it.
std::vector<UnusedAccount> unusedAccounts(Session& session, const UnusedScanHooks& hooks = {});
// Products of running quantity 0 that nothing names, ordered by make name
// then product name; one whose make is missing is not listed.
std::vector<UnusedProduct> unusedProducts(Session& session, const UnusedScanHooks& hooks = {});
// Serials of running quantity 0 that nothing names, in code order.
std::vector<UnusedSerial> unusedSerials(Session& session, const UnusedScanHooks& hooks = {});

struct UnusedDeletion {
  int deleted = 0;
  int makesDeleted = 0;
  // The ticked masters found in use when deleted: "name: why".
  std::vector<std::string> kept;
};

// Deletes the ticked rows. An account takes its branch openings (`tmas`),
// its GST registrations (`masgst`) and its last purchase rates (`masprd`)
// with it; a product its packs, units, stock and price rows, and then every
// make that nothing names goes.
UnusedDeletion deleteUnusedAccounts(Session& session, const std::vector<UnusedAccount>& rows);
UnusedDeletion deleteUnusedProducts(Session& session, const std::vector<UnusedProduct>& rows);
UnusedDeletion deleteUnusedSerials(Session& session, const std::vector<UnusedSerial>& rows);
// Makes of `mcmpny`, in code order, that makeFields names nowhere.
int deleteUnusedMakes(Session& session);

// A serial row whose serial code names no serial of the master.
struct OrphanSerialRow {
  std::uint32_t recno = 0;
  std::string bill, date, product, serial;
};
struct OrphanSerialTable {
  std::string alias;  // twsld, topnld, tpurld
  std::string label;  // "Sales ", "Challan", "Purchase"
  std::vector<OrphanSerialRow> rows;
};
// The three tables' orphan rows in serial row order (`erunq`); rows with a
// blank serial code name no serial and are left alone. Nothing is written.
std::vector<OrphanSerialTable> orphanSerialRows(Session& session, const UnusedProgress& progress = {});
// The question before the delete: each table's count.
std::string orphanQuestion(const std::vector<OrphanSerialTable>& found);
// Deletes the rows found, each again only while its serial is still
// missing, in one unit; rows not deleted leave `found`, which then holds
// what went. Returns how many went.
int deleteOrphanSerialRows(Session& session, std::vector<OrphanSerialTable>& found);
// The workbook of the rows deleted: table, bill, date, product, serial code.
void printOrphanSerialRows(report::xmlobj& x, const std::vector<OrphanSerialTable>& found);

}  // namespace orv::programs::util
