#pragma once
// Tables of the seat's work areas taken for this seat alone while a repair
// or a rebuild runs: each is reopened in its own area for exclusive use, and
// given back shared, with the tags and order the company opening gives it,
// when the hold ends.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/session.h"

namespace orv::engine {
class Record;
}

namespace orv::data {

struct TableSpec;

// The opening's entry of the table a work area holds under `alias`
// (compared ignoring case); nullptr when the opening has none.
const TableSpec* specOfAlias(std::string_view alias);

class SeatHold {
 public:
  struct Wanted {
    std::string alias;
    bool optional = false;  // passed over when the company lacks it
  };

  explicit SeatHold(Session& session) : session_(session) {}
  ~SeatHold();
  SeatHold(const SeatHold&) = delete;
  SeatHold& operator=(const SeatHold&) = delete;

  // Takes every wanted table in turn. On the first that another seat has
  // open, gives back those taken and returns its file; empty when all are
  // held. A table that is neither open nor optional throws UsageError.
  std::string take(const std::vector<Wanted>& wanted);
  // Opens a held table again (after its file was replaced by a rename).
  void reopen(std::string_view alias);
  // Cuts a held table to the rows `keep` chooses by writing them to a new
  // file and swapping it in (engine::keepRows: its tags rebuilt
  // once, the memo file kept). The table stays held, in its area. Throws
  // UsageError for a table not held, or inside a unit of work. Returns how
  // many rows went.
  std::uint32_t keepRows(std::string_view alias, const std::function<bool(const engine::Record&)>& keep);
  // Gives every held table back shared.
  void release();

 private:
  struct Area {
    std::string alias;
    int area = 0;
    std::string path;
    const TableSpec* spec = nullptr;
  };
  void open(const Area& a, bool exclusive);

  Session& session_;
  std::vector<Area> areas_;
};

}  // namespace orv::data
