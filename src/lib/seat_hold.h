#pragma once
// Tables of the seat's work areas taken for this seat alone for the length
// of a repair: each is reopened in its own area for exclusive use, and given
// back shared (same area and alias) when the hold ends. When another seat
// has one of them open, every table is left (or put back) as it was and the
// hold names the busy one.
#include <string>
#include <vector>

#include "lib/session.h"

namespace orv {

class SeatHold {
 public:
  // `aliases` that are not open are passed over.
  SeatHold(Session& session, const std::vector<std::string>& aliases);
  ~SeatHold();
  SeatHold(const SeatHold&) = delete;
  SeatHold& operator=(const SeatHold&) = delete;

  bool held() const { return busy_.empty(); }
  // The alias another seat holds open; empty when held.
  const std::string& busy() const { return busy_; }

 private:
  struct Entry {
    std::string alias, path;
    int area = 0;
    bool exclusive = false;
  };
  void giveBack();

  Session& session_;
  std::vector<Entry> entries_;
  std::string busy_;
};

}  // namespace orv
