#pragma once
// The file of the company's control look store `csetup`: opening it in its
// work area, creating it when missing and upgrading a table of an older,
// shorter layout. The controls read and write its rows (controls/look_store.h);
// the company opening calls this so that a company copied from an older
// installation gets the layout its controls need.
#include <string>

#include "lib/session.h"

namespace orv::data {

// The number of fields of the current layout.
inline constexpr int kLookStoreFields = 33;

// Opens `file` in `area` under the alias `csetup`: creates it with the
// current fields when missing. A table with fewer fields is upgraded: taken
// for exclusive use first, its rows not marked deleted are copied to a
// backup beside it (the file's name with its last three characters replaced
// by "old"), a new table with the current fields and those rows is built
// under a temporary name and moved over the file, and only then is the old
// file let go. Throws engine::InUseError, saying that every other seat must
// leave the company, when another seat has the store open: then nothing is
// changed and the area stays closed. Other engine errors name the file.
void openLookStore(Session& session, const std::string& file, int area);

}  // namespace orv::data
