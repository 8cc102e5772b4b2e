#pragma once
// What the demo's trade companies share: the company's business type set
// before the trade's documents are made, and the next party note.
#include <string>

#include "lib/session.h"

namespace orv::programs::lines {

// Sets the demo company's `BUSSTYPE`, and `BUSSDIV` unless it is -1, in its
// settings; the company is opened only to find its data folder and closed
// again.
void setDemoTrade(const std::string& dir, int busstype, int bussdiv = -1);

// The next party note's number and the day it can be dated: after the
// sale and after the note book's last note.
void nextDemoNote(Session& session, const std::string& saleDate, long& number, std::string& date);

}  // namespace orv::programs::lines
