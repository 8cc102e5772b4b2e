#pragma once
// The godown register: single units (one serial a row) taken into one of
// the firm's godowns (`tgdin`, kind GIN) and out again (`tgdout`, kind
// GOUT). Every outward row takes one inward unit of its godown and model;
// the inward row then names that outward row (`outunq`, `outdate`) and
// counts its quantity in `qty_out`. No stock effect, no posting.
//
// Writes, each one unit of work under the locks of `tgdin` then `tgdout`,
// every row read again once the locks are held:
//  - save: the right for the register's menu id ("136" add, "146" edit),
//    the fields checked in the order the entry shows them, an issued inward
//    unit refused, for an outward row the allowed quantity (the unit's
//    balance, plus what the edited row already holds of it) read under the
//    locks so that two seats cannot take one unit, the old unit freed and
//    the new one taken, a new key drawn by drawKey;
//  - delete: the right "1", an issued inward unit refused, the question,
//    an outward row's unit freed and the row removed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "lib/session.h"

namespace orv::programs::stock {

enum class GodownKind { Inward, Outward };  // GIN, GOUT

// "GIN" or "GOUT"; nullopt for anything else.
std::optional<GodownKind> godownKindOf(std::string_view bksub);
const char* godownKindCode(GodownKind kind);
// "tgdin" or "tgdout".
const char* godownTable(GodownKind kind);

// False, after "Run Verify File from Utility, then Run this Option" (title
// "ORV"), when a register table or the godown master is not open.
[[nodiscard]] bool godownTablesPresent(Session& session);

// The godowns of `mgdwn` by name (code, name).
std::vector<std::pair<std::string, std::string>> godownsByName(Session& session);

// One row of the register browser, each column as shown, with its codes.
struct GodownRow {
  std::string unq;
  std::string date;  // dd/mm/yyyy
  std::string make, model, batch, qty, person, taxi, mobile, grCon, mark, color;
  std::string dateStored, makeCode, modelCode;
  bool issued = false;  // an inward unit taken out (qty_out not 0)
};
// The godown's rows of the kind, by date then key; rows whose model or make
// is missing from the masters are left out. The mark is "$" on an issued
// inward unit and on an outward row naming its inward unit.
std::vector<GodownRow> godownRows(Session& session, GodownKind kind, std::string_view godown);
// The first row of `date` (yyyymmdd), -1 when none.
int firstRowOfDate(const std::vector<GodownRow>& rows, std::string_view date);

// One inward unit the outward entry offers.
struct OfferedUnit {
  std::string unq, batch, color;
  Decimal balance;  // qty less qty_out
  std::string balanceText;  // two decimals
};
// The inward units of `godown` and `model` with a balance, plus, when an
// outward row is edited (`editUnq`), the unit that row holds; by serial.
std::vector<OfferedUnit> offeredUnits(Session& session, std::string_view godown, std::string_view model,
                                      std::string_view editUnq = {});

// What the entry holds.
struct GodownEntry {
  std::string date;  // yyyymmdd
  std::string make, model;
  std::string qty = "1";  // as typed
  std::string serial;     // inward rows
  std::string unit;       // outward rows: the inward unit's unq
  std::string person, taxi, mobile, grCon, color;
};
// A stored row, for editing (outward: `unit` is its `inunq`); nullopt when
// the key is not there.
std::optional<GodownEntry> loadGodownEntry(Session& session, GodownKind kind, std::string_view unq);

enum class GodownField { Date, Make, Model, Qty, Serial, Unit, Person, Taxi, Mobile, GrCon, Color };
struct GodownSave {
  bool saved = false;
  std::string unq;
  std::optional<GodownField> focus;
};
// "Save" for `godown`; `editUnq` blank adds a row. `menuid` is the
// browser's ("gdwnin" or "gdwnout"). Each refusal is the system's stop
// message ("ORV::Error", or the message of getrights) and writes nothing.
GodownSave saveGodownEntry(Session& session, GodownKind kind, std::string_view godown, std::string_view menuid,
                           const GodownEntry& entry, std::string_view editUnq = {});

// The browser's Edit: the right "146" and, on an issued inward unit, "Item
// Issued for this entry, Cant edit" (title "ORV"). True when it may open.
bool mayEditGodownEntry(Session& session, GodownKind kind, std::string_view menuid, std::string_view unq);
// The browser's Add: the right "136".
bool mayAddGodownEntry(Session& session, std::string_view menuid);
// "Del (F4)". True when the row was removed.
bool deleteGodownEntry(Session& session, GodownKind kind, std::string_view menuid, std::string_view unq);

}  // namespace orv::programs::stock
