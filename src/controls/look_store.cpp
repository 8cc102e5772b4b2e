/*
 * Reads and writes the rows that hold each control's look, by way of a scan that leaves the table
 * positioned on the row found. Each public call on a row first goes through enter() and seekKey(),
 * then reads, replaces or deletes at that position, so nothing may move the table in between.
 * readRow() and lookFields() convert between a table record and a LookRow, and parseFont() and
 * formatFont() do the same for the font text in it.
 */
#include "controls/look_store.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "data/look_store_file.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/text.h"

namespace orv::controls {

namespace {

using engine::Table;
using engine::Value;

constexpr const char* kAlias = "csetup";

std::string upperTrim(std::string_view s) {
  return engine::upperAscii(engine::trim(s));
}

// Keeps a whole number inside a numeric field of `width` characters.
int fitWidth(int value, int width) {
  // The minus sign takes one character, so a width of 4 allows -999 to 9999 and a width of 3
  // allows -99 to 999; 12000 in a width of 4 becomes 9999.
  int hi = static_cast<int>(std::pow(10, width)) - 1;
  int lo = -static_cast<int>(std::pow(10, width - 1)) + 1;
  return std::clamp(value, lo, hi);
}

// `lastvalc` and `defavalc` are read untrimmed, so their blank padding survives.
LookRow readRow(const engine::Record& r) {
  LookRow row;
  row.objnm = r.trimmed("objnm");
  row.scxfile = r.trimmed("scxfile");
  row.objhrcy = r.trimmed("objhrcy");
  row.fontnm = r.trimmed("fontnm");
  row.lastvalt = r.trimmed("lastvalt");
  row.lastvall = r.logical("lastvall");
  row.lastvalc = r.text("lastvalc");
  row.lastvald = r.date("lastvald");
  row.lastvaln = r.number("lastvaln");
  row.objenable = r.logical("objenable");
  row.repatval = r.logical("repatval");
  row.blankval = r.logical("blankval");
  row.defavalt = r.trimmed("defavalt");
  row.defavall = r.logical("defavall");
  row.defavalc = r.text("defavalc");
  row.defavald = r.date("defavald");
  row.defavaln = r.number("defavaln");
  row.gforeclr = static_cast<int>(r.number("gforeclr"));
  row.gbackclr = static_cast<int>(r.number("gbackclr"));
  row.lforeclr = static_cast<int>(r.number("lforeclr"));
  row.lbackclr = static_cast<int>(r.number("lbackclr"));
  row.classnm = r.trimmed("classnm");
  row.captiono = r.trimmed("captiono");
  row.leftpos = static_cast<int>(r.number("leftpos"));
  row.toppos = static_cast<int>(r.number("toppos"));
  row.objheight = static_cast<int>(r.number("objheight"));
  row.objwidth = static_cast<int>(r.number("objwidth"));
  row.defavload = r.logical("defavload");
  row.dforeclr = static_cast<int>(r.number("dforeclr"));
  row.dbackclr = static_cast<int>(r.number("dbackclr"));
  row.owidth = static_cast<int>(r.number("owidth"));
  row.oheight = static_cast<int>(r.number("oheight"));
  row.border = r.logical("border");
  row.found = true;
  row.recno = r.recno();
  return row;
}

// Fields 4 to 33 less the class name: everything a save may change.
std::vector<std::pair<std::string, Value>> lookFields(const LookRow& row) {
  return {
      {"fontnm", Value(row.fontnm)},
      {"lastvalt", Value(row.lastvalt)},
      {"lastvall", Value(row.lastvall)},
      {"lastvalc", Value(row.lastvalc)},
      {"lastvald", Value::date(row.lastvald)},
      {"lastvaln", Value(row.lastvaln)},
      {"objenable", Value(row.objenable)},
      {"repatval", Value(row.repatval)},
      {"blankval", Value(row.blankval)},
      {"defavalt", Value(row.defavalt)},
      {"defavall", Value(row.defavall)},
      {"defavalc", Value(row.defavalc)},
      {"defavald", Value::date(row.defavald)},
      {"defavaln", Value(row.defavaln)},
      {"gforeclr", Value(row.gforeclr)},
      {"gbackclr", Value(row.gbackclr)},
      {"lforeclr", Value(row.lforeclr)},
      {"lbackclr", Value(row.lbackclr)},
      {"captiono", Value(row.captiono)},
      {"leftpos", Value(fitWidth(row.leftpos, 4))},
      {"toppos", Value(fitWidth(row.toppos, 4))},
      {"objheight", Value(fitWidth(row.objheight, 4))},
      {"objwidth", Value(fitWidth(row.objwidth, 4))},
      {"defavload", Value(row.defavload)},
      {"dforeclr", Value(row.dforeclr)},
      {"dbackclr", Value(row.dbackclr)},
      {"owidth", Value(fitWidth(row.owidth, 3))},
      {"oheight", Value(fitWidth(row.oheight, 3))},
      {"border", Value(row.border)},
  };
}


}  // namespace

void LookStore::open(Session& session, const std::string& file, int area) {
  data::openLookStore(session, file, area);
}

LookStore::LookStore(Session& session) : session_(&session) { table(); }

// Looks the table up by alias at each call and keeps no pointer, so a store closed and reopened
// under the alias is picked up.
engine::Table& LookStore::table() {
  Table* t = session_->workspace().byAlias(kAlias);
  if (!t) throw engine::UsageError("the look store csetup is not open");
  return *t;
}

void LookStore::enter() {
  engine::Workspace& ws = session_->workspace();
  ws.select(std::string_view(kAlias));
  ws.setCompareMode(engine::CompareMode::Exact);
}

bool LookStore::seekKey(const LookKey& key) {
  Table& t = table();
  const std::string nm = upperTrim(key.objnm), file = upperTrim(key.scxfile),
                    path = upperTrim(key.objhrcy);
  // A filter or an index order left on the table could hide rows or change which one comes first,
  // so both are cleared; they stay cleared, which applyToAll() relies on for its own scan.
  t.setFilter({});
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    engine::Record r = t.record();
    if (upperTrim(r.text("objnm")) == nm && upperTrim(r.text("scxfile")) == file &&
        upperTrim(r.text("objhrcy")) == path)
      return true;
  }
  return false;
}

LookRow LookStore::find(const LookKey& key) {
  enter();
  if (!seekKey(key)) return LookRow{};
  return readRow(table().record());
}

// After an append the new row is read from the table's current position, so the LookRow returned
// holds the values as stored. `objenable` is written true because a label takes its enabled state
// from the row.
LookRow LookStore::load(const LookKey& key) {
  enter();
  Table& t = table();
  if (!seekKey(key))
    t.appendRecord({{"objnm", Value(upperTrim(key.objnm))},
                    {"scxfile", Value(upperTrim(key.scxfile))},
                    {"objhrcy", Value(upperTrim(key.objhrcy))},
                    {"classnm", Value(engine::trim(key.classnm))},
                    {"objenable", Value(true)}});
  return readRow(t.record());
}

// The row is sought again by `key`; the key fields and `recno` inside `row` play no part in
// choosing where to write.
bool LookStore::save(const LookKey& key, const LookRow& row) {
  enter();
  if (!seekKey(key)) return false;
  table().replace(lookFields(row));
  return true;
}

LookRow LookStore::reset(const LookKey& key) {
  enter();
  if (seekKey(key)) table().deleteRecord();
  // Scans again: a second row with the same key, if there is one, now comes back; otherwise a
  // fresh one is appended.
  return load(key);
}

int LookStore::applyToAll(const LookKey& key, bool sameScreen) {
  enter();
  if (!seekKey(key)) return 0;
  Table& t = table();
  // Copied out before the loop, which moves the table away from the source row.
  const LookRow src = readRow(t.record());
  const std::string cls = upperTrim(key.classnm), file = upperTrim(key.scxfile);
  int written = 0;
  for (t.goTop(); !t.eof(); t.skip()) {
    engine::Record r = t.record();
    if (upperTrim(r.text("classnm")) != cls) continue;
    if (sameScreen && upperTrim(r.text("scxfile")) != file) continue;
    t.replace({{"fontnm", Value(src.fontnm)},
               {"gforeclr", Value(src.gforeclr)},
               {"gbackclr", Value(src.gbackclr)},
               {"lforeclr", Value(src.lforeclr)},
               {"lbackclr", Value(src.lbackclr)},
               {"dforeclr", Value(src.dforeclr)},
               {"dbackclr", Value(src.dbackclr)}});
    ++written;
  }
  return written;
}

int LookStore::applyToScreen(const LookKey& key) { return applyToAll(key, true); }
int LookStore::applyToFirm(const LookKey& key) { return applyToAll(key, false); }

// A blank text gives no parts and so the empty font, size 0. Missing parts keep their defaults:
// "Arial" alone has size 0 and no style. A size that is not a number becomes 0, and the style is
// read by its letters in either case, so "bi" gives bold and italic.
StoredFont parseFont(const std::string& fontnm) {
  StoredFont f;
  std::vector<std::string> parts;
  std::stringstream ss(fontnm);
  for (std::string part; std::getline(ss, part, ',') && parts.size() < 3;) parts.push_back(part);
  if (parts.empty()) return f;
  f.name = std::string(engine::trim(parts[0]));
  if (parts.size() > 1) f.size = std::atoi(std::string(engine::trim(parts[1])).c_str());
  if (parts.size() > 2) {
    const std::string style = engine::upperAscii(parts[2]);
    f.bold = style.find('B') != std::string::npos;
    f.italic = style.find('I') != std::string::npos;
  }
  return f;
}

// Writes three parts in each case, so Arial, 12, italic gives "Arial,12,I". The name must hold no
// comma, or parseFont() would take its remainder for the size.
std::string formatFont(const StoredFont& font) {
  std::string style = font.bold ? (font.italic ? "BI" : "B") : (font.italic ? "I" : "N");
  return font.name + "," + std::to_string(font.size) + "," + style;
}

}  // namespace orv::controls
