/*
 * Provides what a line save or delete needs around its run: a checked table lookup, a temporarily
 * opened piece-weight table and the table locks. LineLocks takes its locks in its constructor and
 * keeps them in `held_` until it is destroyed. A cancelled wait does not throw out of that
 * constructor, so the caller must ask cancelled() before writing.
 */
#include "programs/lines/line_locks.h"

#include <filesystem>
#include <stdexcept>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "lib/date.h"
#include "lib/number_format.h"

namespace orv::programs::lines {

engine::Table& requireTable(Session& session, std::string_view alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw std::logic_error("table " + std::string(alias) + " is not open");
  return *t;
}

std::string zeroFilledKey(long long n, int width) { return strz(static_cast<double>(n), width); }

std::string todayStored() { return Date::today().stored(); }

PieceTableOpen::PieceTableOpen(Session& s, const std::string& table) : session_(s) {
  if (table.empty() || s.workspace().byAlias(table) != nullptr) return;
  const std::filesystem::path file = data::companyFile(data::companyGlobals(s), table);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  // The table selected before the open is selected again after it, so code that works on the
  // current table is not disturbed.
  const int current = s.workspace().current();
  s.workspace().open(file.string(), table);
  s.workspace().select(current);
  // Set last, so that the destructor closes only a table this object opened itself.
  alias_ = table;
}

PieceTableOpen::~PieceTableOpen() {
  if (!alias_.empty()) session_.workspace().close(alias_);
}

LineLocks::LineLocks(Session& session, const inv::DocumentContext& c, Scope scope, std::string_view pieceWeights,
                     const std::vector<std::string>& alsoLocked) {
  try {
    take(session, session.workspace().byAlias(c.invflh));
    take(session, &requireTable(session, c.invfll));
    take(session, &requireTable(session, c.invflld));
    for (const std::string& alias : alsoLocked) take(session, session.workspace().byAlias(alias));
    if (scope == Scope::LineAndStock) {
      if (!pieceWeights.empty()) take(session, session.workspace().byAlias(pieceWeights));
      take(session, session.workspace().byAlias("rate"));
      for (const char* alias : {"prd", "BATCH", "tbrstk", "mprdp", "tpkstk"})
        take(session, session.workspace().byAlias(alias));
    }
  } catch (const LockCancelled&) {
    // The constructor still finishes normally and the object may live on, so the locks must be let
    // go here.
    held_.clear();
    cancelled_ = true;
  }
}

void LineLocks::take(Session& session, engine::Table* table) {
  if (table != nullptr) held_.emplace_back(session, *table);
}

}  // namespace orv::programs::lines
