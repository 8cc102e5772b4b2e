#pragma once
// The look store: the company's table `csetup`, one row per control that has
// been built at least once, holding the looks and start values a user chose
// for that control on that screen (font, colours, size, enabled state, a
// label's caption and border, a text box's start values, a drop-down list's
// last choice). The store belongs to the company: every seat and user sees
// the same rows.
//
// A row is found by its key (control name, screen file name, object path),
// each compared upper-cased as a whole value with trailing blanks ignored;
// the first matching row in table order wins and deleted rows are never
// found. The table is free (no index): every look-up is a scan.
//
// Every call reads or writes a row object of its own; there is no shared
// buffer, and save() never rewrites a row's key fields, so loading another
// control's row in between cannot make one control overwrite another's row.
// Every call selects the store's work area and switches the session's text
// comparison to exact, as the controls' callers expect afterwards.
#include <string>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::controls {

// The key of a control's row, plus the class name written when it is made.
struct LookKey {
  std::string objnm;    // the control's name
  std::string scxfile;  // the file name of its screen ("MASACCADD.SCX")
  std::string objhrcy;  // screen object and containers down to it, joined by '.'
  std::string classnm;  // the control's class ("txt"); not part of the key
};

// One row of `csetup`, field by field in field order. Dates are stored text
// yyyymmdd (blank when empty); colours red + 256*green + 65536*blue, 0 = none.
struct LookRow {
  std::string objnm, scxfile, objhrcy;  // 1-3, the key (upper case)
  std::string fontnm;                   // 4 "name,size,style"; blank = designed font
  std::string lastvalt;                 // 5 type letter L C D N
  bool lastvall = false;                // 6
  std::string lastvalc;                 // 7 as stored: 200 characters, blank padded
  std::string lastvald;                 // 8
  double lastvaln = 0;                  // 9 two decimals
  bool objenable = true;                // 10
  bool repatval = false;                // 11 "Repeat Last Value"
  bool blankval = false;                // 12 "Always Blank"
  std::string defavalt;                 // 13
  bool defavall = false;                // 14
  std::string defavalc;                 // 15
  std::string defavald;                 // 16
  double defavaln = 0;                  // 17
  int gforeclr = 0, gbackclr = 0;       // 18-19 focused (label: its colours)
  int lforeclr = 0, lbackclr = 0;       // 20-21 not focused
  std::string classnm;                  // 22
  std::string captiono;                 // 23 label's replacement caption
  int leftpos = 0, toppos = 0;          // 24-25 recorded, never applied
  int objheight = 0, objwidth = 0;      // 26-27 unused
  bool defavload = false;               // 28 "Set as Default Value"
  int dforeclr = 0, dbackclr = 0;       // 29-30 disabled
  int owidth = 0, oheight = 0;          // 31-32 chosen size; 0 = designed
  bool border = false;                  // 33 label border

  bool found = false;  // not stored: the row exists in the table
  std::uint32_t recno = 0;
};

class LookStore {
 public:
  static constexpr int kArea = 300;
  static constexpr int kFields = 33;

  // Opens the company's look store `file` in work area `area` under the
  // alias `csetup`: creates it with the 33 fields when the file is missing,
  // and re-creates a table with fewer fields, keeping its rows not marked
  // deleted and leaving them in a backup beside it whose name is the file's
  // with its last three characters replaced by "old". A table with 33 or more
  // fields is used as it is. Throws engine errors naming the file when it
  // cannot be read or replaced (another seat holding it open, for instance).
  static void open(Session& session, const std::string& file, int area = kArea);

  // The store open under the alias `csetup` in `session`'s workspace.
  // Throws engine::UsageError when it is not open.
  explicit LookStore(Session& session);

  // The control's row; when it has none, appends one with the key (upper
  // case), the class name and `objenable` true, everything else blank.
  LookRow load(const LookKey& key);
  // The control's row if it exists (found == false otherwise); makes none.
  LookRow find(const LookKey& key);
  // Writes every field of `row` except the key fields and the class name over
  // the control's row. Returns false and writes nothing when it has no row.
  // Text is cut at the field's width, numbers rounded to its decimals; a
  // size or position that does not fit its field is kept at the field's limit.
  bool save(const LookKey& key, const LookRow& row);
  // "Set Default Setting": marks the control's row deleted (it stays in the
  // file) and returns the row load() then finds or makes.
  LookRow reset(const LookKey& key);
  // "Set Looking For All": copies the control's font and six colours into
  // every row of the same class (compared upper-cased) on the same screen
  // file (applyToScreen) or on every screen (applyToFirm), its own included.
  // Reaches only rows that exist. Returns the number of rows written.
  int applyToScreen(const LookKey& key);
  int applyToFirm(const LookKey& key);

  engine::Table& table();

 private:
  bool seekKey(const LookKey& key);  // positions on the row; false at eof
  int applyToAll(const LookKey& key, bool sameScreen);
  void enter();  // select the area, exact comparison
  Session* session_;
};

// ---- values the store keeps in its own forms

// Colour as red + 256*green + 65536*blue.
constexpr int rgbValue(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
constexpr int redOf(int value) { return value & 0xff; }
constexpr int greenOf(int value) { return (value >> 8) & 0xff; }
constexpr int blueOf(int value) { return (value >> 16) & 0xff; }

// A stored font split as the store writes it: name, size, style letters.
struct StoredFont {
  std::string name;
  int size = 0;
  bool bold = false, italic = false;
};
// Splits "Arial,9,BI": the name before the first comma, the number in the
// second part, B and I anywhere in the third; later parts are ignored.
StoredFont parseFont(const std::string& fontnm);
// "Arial,9,B"; style N when neither bold nor italic.
std::string formatFont(const StoredFont& font);

}  // namespace orv::controls
