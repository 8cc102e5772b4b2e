#pragma once
// The locks of a line save, a line delete and a serial row change, taken in
// one order everywhere so that two seats never wait on each other: the
// family's header, lines and details (the order of the totals run), the
// piece-weight table, the price list, then the stock tables in the
// library's order (product, serial, branch stock, pack, pack in branch).
// Each lock is waited for; a cancelled wait releases what was taken and
// the caller writes nothing. Only the locks this object took are released.
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/locks.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::lines {

// The table open under `alias`; throws std::logic_error naming it when it
// is not open.
engine::Table& requireTable(Session& session, std::string_view alias);

// `n` zero-filled to `width` digits.
std::string zeroFilledKey(long long n, int width);

// Today as a stored date, yyyymmdd.
std::string todayStored();

// The piece-weight table of a weight book is not among the tables the
// company opening opens: a line save or delete opens it for its run and
// closes it after. Nothing happens for a blank name or a table already open.
class PieceTableOpen {
 public:
  PieceTableOpen(Session& session, const std::string& table);
  ~PieceTableOpen();
  PieceTableOpen(const PieceTableOpen&) = delete;
  PieceTableOpen& operator=(const PieceTableOpen&) = delete;

 private:
  Session& session_;
  std::string alias_;
};

class LineLocks {
 public:
  enum class Scope {
    LineOnly,      // header, lines, details
    LineAndStock,  // and piece weights, price list and stock tables
  };
  // `alsoLocked`: tables taken right after the details (the challan lines
  // and details an invoice delete makes due again), those not open skipped.
  LineLocks(Session& session, const inv::DocumentContext& context, Scope scope, std::string_view pieceWeightTable,
            const std::vector<std::string>& alsoLocked = {});
  bool cancelled() const { return cancelled_; }

 private:
  void take(Session& session, engine::Table* table);
  std::vector<TableLock> held_;
  bool cancelled_ = false;
};

}  // namespace orv::programs::lines
