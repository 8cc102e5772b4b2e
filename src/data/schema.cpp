// The company table catalogue: the 109 stems in catalogue order with how the
// opening treats each, the index tags in the order the reindex builds them,
// and the lookups over both. Field lists come from the family files.
#include "data/schema.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace orv::data {
namespace detail {

FieldSpec C(std::string name, int width) { return {std::move(name), 'C', width, 0}; }
FieldSpec N(std::string name, int width, int decimals) {
  return {std::move(name), 'N', width, decimals};
}
// From here on the type fixes the width, so the caller gives a name alone: 8 for D and T, 1 for L,
// 10 for M.
FieldSpec D(std::string name) { return {std::move(name), 'D', 8, 0}; }
FieldSpec L(std::string name) { return {std::move(name), 'L', 1, 0}; }
FieldSpec M(std::string name) { return {std::move(name), 'M', 10, 0}; }
FieldSpec T(std::string name) { return {std::move(name), 'T', 8, 0}; }

}  // namespace detail

namespace {

using detail::StemFields;

bool sameText(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, which a byte above 127 can be; the cast
           // keeps it in range.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// ---- key parts, one builder per way the tag table makes a key --------------

KeyPart S(std::string field) { return {KeyPartKind::Stored, std::move(field), 0, {}, {}}; }
// The key holds the number itself in kNumberKeyBytes bytes, whatever the field's own width, so
// values sort by size and not as digits.
KeyPart Num(std::string field) { return {KeyPartKind::Number, std::move(field), 0, {}, {}}; }
KeyPart Upper(std::string field) { return {KeyPartKind::Upper, std::move(field), 0, {}, {}}; }
// Leaves the first character of the field out of the key, so partWidth counts one less than the
// field's width. The `zcode` tag of mprd uses it beside the plain `code` tag.
KeyPart WithoutFirst(std::string field) {
  return {KeyPartKind::WithoutFirst, std::move(field), 0, {}, {}};
}
// The width given here is the key width, not the field's: partWidth returns it without looking at
// the field. A changed width therefore changes the index key even when the table stays the same.
KeyPart Whole(std::string field, int width) {
  return {KeyPartKind::WholeNumber, std::move(field), width, {}, {}};
}
// Turns the order round inside this one part, 19 wide, while the tag itself stays ascending. A
// descending tag would turn all of its parts round instead, as masOrder does.
KeyPart LatestFirst(std::string field) {
  return {KeyPartKind::InvertedNumber, std::move(field), 19, {}, {}};
}
// Puts one of two marks in the key instead of the number, to group rows by sign. In zlgr's `date`
// tag a negative `amt` gives "1" and others "0", so within one `f_mas` the negative amounts come
// last; msch's `bname` swaps the marks and lists negative balances first.
KeyPart Sign(std::string field, std::string ifNegative, std::string otherwise) {
  return {KeyPartKind::NegativeMark, std::move(field), 0, std::move(ifNegative),
          std::move(otherwise)};
}
// A date as text, counted as eight characters by partWidth whatever the field is.
KeyPart Ymd(std::string field) { return {KeyPartKind::DateText, std::move(field), 0, {}, {}}; }
// Keys a text field by the number written in it, so that a `boxno` of "9" comes before "10";
// compared as text, "10" would come first.
KeyPart ValueOf(std::string field) {
  return {KeyPartKind::NumberOfText, std::move(field), 0, {}, {}};
}

// The order of `key` is the sort order: the first part decides, and each later part orders rows
// that are equal in the parts before it.
TagSpec tag(std::string name, std::vector<KeyPart> key, bool descending = false) {
  return {std::move(name), std::move(key), descending};
}
constexpr bool kDescending = true;

// Tags that recur: a single field under its own name, and the party-product
// order of line tables (latest first).
TagSpec on(std::string field) { return tag(field, {S(field)}); }
// Descending applies to the whole key, so `f_mas` and `f_mprd` run backwards too; within one pair
// of them the newest date comes first.
TagSpec masOrder() { return tag("mas", {S("f_mas"), S("f_mprd"), S("date")}, kDescending); }
// The tag is called `fmas` like the one on tpurh, tpdih, topenh and tjobh, but its key has other
// parts, so a search key must be built for the table at hand.
TagSpec fmasSbePsno() { return tag("fmas", {S("f_mas"), S("sbe"), S("psno")}); }

// One step of the reindex. buildCompanyTables copies `packed` and `tags` into the stem's
// TableSpec, and reindexOrder takes the stems. A stem with no tags is still listed, which keeps
// its place in that order and its `packed` setting.
struct Reindexed {
  std::string stem;
  bool packed;
  std::vector<TagSpec> tags;
};

// The reindex, table by table in this order.
const std::vector<Reindexed>& tagTable() {
  // Built on the first call and constant afterwards, so the pointers buildCompanyTables takes into
  // it stay valid. A stem added here also needs a row in kCatalogue, since the table specs are
  // built from the catalogue rows and pick up their tags by stem.
  static const std::vector<Reindexed> table = {
      {"tcbl", true,
       {on("unq"), tag("que", {Num("que")}), tag("dvn", {Num("vn")}),
        tag("date", {S("date"), S("cd"), S("unq")}),
        tag("vn", {Whole("vn", 10), Whole("amt", 10)}), on("pstunq"),
        tag("clrdate", {Ymd("clrdate"), S("cd"), S("unq")})}},
      {"tjll", true,
       {on("unq"), tag("que", {Num("que")}), tag("dvn", {S("date"), Whole("dvn", 10)}),
        tag("date", {S("date"), Whole("vn", 7)}), tag("unqmas", {S("unq"), S("f_mas")})}},
      {"tpurh", false,
       {on("date"), tag("slno", {Num("slno")}), on("unq"),
        tag("fmas", {S("f_mas"), S("bn")})}},
      {"tpurh2", false, {on("unq")}},
      {"tpurl", true, {on("unq"), on("eunq"), masOrder(), on("date"),
                       tag("prddate", {S("f_mprd"), S("date"), S("bn")})}},
      {"tpurld", true, {on("unq"), on("eunq"), masOrder(), on("date"), on("erunq")}},
      {"tpdih", false,
       {on("date"), tag("slno", {Num("slno")}), on("unq"),
        tag("fmas", {S("f_mas"), S("bn")})}},
      {"tpdih2", false, {on("unq")}},
      {"tpdil", true, {on("unq"), on("eunq"), masOrder(), on("date")}},
      {"tpdild", true, {on("unq"), on("eunq"), masOrder(), on("date"), on("erunq")}},
      {"tordh", false, {on("date"), tag("slno", {Num("slno")}), on("unq")}},
      {"tordl", true, {on("unq"), masOrder(), on("date")}},
      {"tpurl1", false, {on("eunq"), on("unq")}},
      {"tslsl", true, {on("unq"), masOrder(), on("eunq")}},
      {"tslsl1", false, {on("eunq"), on("unq")}},
      {"tslsh", false, {tag("date", {S("date"), S("bn")}), on("unq"), on("name")}},
      {"tslsh1", false, {on("unq")}},
      {"tsopl", true, {on("unq"), masOrder(), on("eunq"), on("seunq")}},
      {"tsoph", false, {tag("date", {S("date"), S("bn")}), on("unq"), on("name")}},
      {"tsoph2", false, {on("unq")}},
      {"twsll", true,
       {on("unq"), masOrder(), tag("boxno", {ValueOf("boxno")}), on("eunq")}},
      {"twsld", true, {on("unq"), masOrder(), on("eunq"), on("erunq")}},
      {"twslh", true, {tag("date", {S("date"), S("bn")}), on("unq"), on("bn")}},
      {"twslh2", true, {on("unq")}},
      {"twsl1", true, {}},
      {"twslhh", true, {}},
      {"twslht", true, {}},
      {"topnht", true, {}},
      {"tpurhh", true, {}},
      {"topnhh", true, {}},
      {"mstate", true, {}},
      {"tasch", true,
       {on("unq"), on("sold"), on("schto"), on("doa"), on("retailer"),
        tag("mdnno", {Num("mdnno")})}},
      {"olgr", true,
       {on("unq"), tag("date", {S("f_mas"), S("bndt"), S("bn"), S("idxkey")})}},
      {"topenh", false,
       {tag("date", {S("date"), S("psno")}), on("unq"), tag("fmas", {S("f_mas")})}},
      {"topnh2", true, {on("unq")}},
      {"topenl", true, {on("unq"), fmasSbePsno(), on("eunq")}},
      {"topnld", true, {on("unq"), fmasSbePsno(), on("eunq"), on("erunq")}},
      {"tjobh", false,
       {tag("date", {S("date"), S("psno")}), on("unq"), tag("fmas", {S("f_mas")})}},
      {"tjobh2", true, {on("unq")}},
      {"tjobl", true, {on("unq"), fmasSbePsno(), on("eunq")}},
      {"tjobld", true, {on("unq"), fmasSbePsno(), on("eunq"), on("erunq")}},
      {"zlgr", true,
       {on("unq"), tag("code", {S("f_mas"), S("date"), S("unq")}), on("pstunq"),
        tag("date", {S("f_mas"), Sign("amt", "1", "0"), S("date")})}},
      {"tsrvl", true,
       {on("unq"), masOrder(), tag("boxno", {ValueOf("boxno")}), on("eunq")}},
      {"tgdtrn", true, {on("unq"), tag("date", {S("date"), S("f_mprd"), S("f_mbatch")})}},
      {"tsrvh", true, {tag("date", {S("date"), S("bn")}), on("unq"), on("bn")}},
      {"tsrvd", true, {on("unq"), masOrder(), on("eunq"), on("erunq")}},
      {"tatt", true, {on("unq"), tag("masdate", {S("f_mas"), S("date")})}},
      {"tempex", true, {on("unq"), tag("masdate", {S("f_mas"), S("date")})}},
      // Cover notes, registrations and their receipts are found by key (a
      // receipt also by its registration); a deleted row is kept so that
      // its key is not drawn again.
      {"vins", false, {on("unq")}},
      {"vrto", false, {on("unq")}},
      {"vrtorc", false, {on("unq"), on("unq_vrto")}},
      {"mas", true, {on("code"), on("name"), on("pcode")}},
      {"masgst", true, {on("code")}},
      {"tmas", true, {tag("code", {S("code"), S("f_mbrnch")})}},
      {"mprd", true,
       {on("code"), tag("zcode", {WithoutFirst("code")}), on("name"),
        tag("comps", {S("comps1"), S("comps2")}), on("icode")}},
      {"mcmpny", true, {on("name"), on("code")}},
      {"mgrp", false, {on("name"), on("code")}},
      {"mtpt", false, {on("name"), on("code")}},
      {"mbatch", true,
       {on("code"), tag("date", {LatestFirst("date")}), on("batch"), on("expiry"),
        tag("rsn", {Upper("rsn")})}},
      {"magt", false, {on("name"), on("code")}},
      {"msch", false,
       {on("code"), on("name"), tag("bname", {Sign("clbal", "0", "1"), S("name")})}},
      {"mbook", false, {on("code"), on("name")}},
      {"mstcat", true, {on("code"), on("name")}},
      {"marea", false, {on("code"), on("name")}},
      {"mnar", false, {on("code"), on("name")}},
      {"magm", false, {on("name"), on("code")}},
      {"mlct", false, {on("name"), on("code")}},
      {"mrate", false,
       {on("code"), tag("odate", {LatestFirst("effdate")}),
        tag("date", {S("f_mprd"), S("effdate")}), tag("mrp", {Num("mrp")})}},
      {"masprd", false,
       {tag("mas", {S("f_mas"), S("f_mprd"), S("lpdate")}),
        tag("prd", {S("f_mprd"), S("f_mas"), S("lpdate")})}},
      {"mhyp", false, {on("code"), on("name")}},
      {"unames", false, {on("code"), on("name")}},
      {"mbrnch", false, {on("code"), on("name")}},
      {"ucmas", false, {on("code"), on("name")}},
      {"tbrstk", false,
       {on("code"), tag("prd", {S("f_mprd")}), tag("brnh", {S("f_mbrnch")})}},
      {"tgdwnh", true, {on("unq"), tag("slno", {Num("slno")}), on("date"), on("psno")}},
      {"tgdwnl", true, {on("unq"), on("eunq"), on("challan"), on("f_masf")}},
      {"tgdrh", true, {on("unq"), tag("slno", {Num("slno")}), on("date"), on("psno")}},
      {"tgdrl", true, {on("unq"), on("eunq"), on("challan"), on("f_masf")}},
      {"mpack", true, {on("code"), on("name")}},
      {"mprdu", true, {on("code"), tag("ucmas", {S("f_ucmas")})}},
      {"mprdp", true, {on("code"), tag("mpack", {S("f_mpack")})}},
      {"tpkstk", true,
       {tag("prd", {S("f_mprd"), S("f_mpack")}), tag("pack", {S("f_mpack"), S("f_mprd")}),
        tag("brnch", {S("f_mbrnch")})}},
      {"smbook", true, {on("code")}},
      {"smas", true, {on("code"), on("name")}},
      {"smtax", true, {on("code"), tag("mas", {S("f_mas")})}},
      {"stsh", true, {on("unq")}},
      {"stsl", true, {on("unq"), on("eunq")}},
      {"stph", true, {on("unq")}},
      {"stpl", true, {on("unq"), on("eunq")}},
      {"insmas", true, {on("code"), on("name")}},
      {"instrn", true, {on("unq")}},
      {"sstlgr", true, {on("unq")}},
      {"twslhi", true,
       {on("unq"), on("eunq"), tag("mas", {S("f_mas"), S("bndt"), S("bn")})}},
      {"twshil", true,
       {on("unq"), on("eunq"), on("eiunq"), tag("mas", {S("f_mas"), S("bndt"), S("bn")}),
        tag("date", {S("instdate")})}},
      {"twslhr", true,
       {on("unq"), on("eunq"), on("eiunq"), on("erunq"), on("cbjunq"),
        tag("mas", {S("f_mas"), S("bndt"), S("bn")}), tag("date", {S("recdate")})}},
      {"trtlog", true, {}},
      {"mgdwn", false, {on("code"), on("name")}},
      {"tgdin", true, {on("unq"), on("date"), tag("prd", {S("f_mprd")})}},
      {"tgdout", true, {on("unq"), on("date"), tag("prd", {S("f_mprd")})}},
  };
  // The order of the rows is a result in itself: reindexOrder returns it as it stands, so moving a
  // row changes the order of the reindex.
  return table;
}

// How the opening treats a stem: its work area, alias, condition, current
// order and blank-branch fill. Listed in catalogue order.
struct CatalogueRow {
  const char* stem;
  // 0 means the table gets no work area; openingOrder leaves such rows out.
  int area;
  // An empty text is different from nullptr: it is kept as an empty alias, and the rows marked
  // kNever use it.
  const char* alias;  // nullptr: the stem itself
  Opening opening;
  // Names one of the stem's own tags from tagTable, such as `code` for mas; an empty text names
  // none.
  const char* currentOrder;
  bool branchFill;
};

// Short names keep the catalogue rows on one line. CreatedIfMissing has none because csetup is the
// one row that uses it.
constexpr Opening kAlways = Opening::Always;
constexpr Opening kIfFile = Opening::IfFile;
constexpr Opening kType4 = Opening::Type4;
constexpr Opening kNever = Opening::NeverOpened;
constexpr bool kFill = true;

// The row order becomes the order of companyTables, while the opening goes by work area instead.
// Each stem must stand here once and have a field list in one of the family files;
// buildCompanyTables throws when either rule is broken. A row in tagTable is optional: mpara,
// psetup and udata have none.
constexpr CatalogueRow kCatalogue[] = {
    {"mpara", 68, nullptr, kAlways, "", false},
    {"mas", 18, nullptr, kAlways, "code", false},
    {"mprd", 2, "prd", kAlways, "code", false},
    {"mcmpny", 3, "cmp", kAlways, "name", false},
    {"mgrp", 4, "grp", kAlways, "name", false},
    {"mtpt", 5, "tpt", kAlways, "name", false},
    {"magm", 15, "agm", kAlways, "name", false},
    {"msch", 9, "sch", kAlways, "code", false},
    {"mbook", 10, "bk", kAlways, "code", false},
    {"mstcat", 11, "stc", kAlways, "code", false},
    {"marea", 12, "ara", kAlways, "code", false},
    {"magt", 7, "agt", kAlways, "name", false},
    {"mnar", 14, "nar", kAlways, "code", false},
    {"mbatch", 6, "BATCH", kAlways, "", false},
    {"tslsl", 40, nullptr, kAlways, "", kFill},
    {"tslsh", 42, nullptr, kAlways, "", kFill},
    {"tslsh1", 43, nullptr, kAlways, "", kFill},
    {"tpurl", 36, nullptr, kAlways, "", kFill},
    {"tpurh", 34, nullptr, kAlways, "", kFill},
    {"tpurh2", 35, nullptr, kAlways, "", kFill},
    {"mswap", 0, "", kNever, "", false},
    {"tslsh2", 0, "", kNever, "", false},
    {"tcbl", 32, nullptr, kAlways, "", kFill},
    {"tjll", 33, nullptr, kAlways, "", kFill},
    {"zlgr", 17, "lgr", kAlways, "unq", kFill},
    {"tsrvl", 71, nullptr, kIfFile, "", kFill},
    {"tsrvh", 70, nullptr, kIfFile, "", kFill},
    {"tsrvd", 72, nullptr, kIfFile, "", kFill},
    {"olgr", 58, nullptr, kAlways, "", kFill},
    {"tordh", 37, nullptr, kAlways, "", kFill},
    {"tordl", 38, nullptr, kAlways, "", kFill},
    {"mlct", 20, "lct", kAlways, "", false},
    {"masprd", 23, nullptr, kAlways, "", false},
    {"topenh", 59, nullptr, kAlways, "", kFill},
    {"topenl", 60, nullptr, kAlways, "", kFill},
    {"tslsl1", 41, nullptr, kAlways, "", kFill},
    {"tpurl1", 39, nullptr, kAlways, "", false},
    {"mrate", 22, "rate", kAlways, "", false},
    {"tasch", 69, nullptr, kAlways, "", false},
    {"tpdih", 100, nullptr, kType4, "", false},
    {"tpdih2", 101, nullptr, kType4, "", false},
    {"tpdil", 102, nullptr, kType4, "", false},
    {"tpdild", 103, nullptr, kType4, "", false},
    {"twsl1", 0, "", kNever, "", false},
    {"twslh", 52, nullptr, kAlways, "", kFill},
    {"twsll", 51, nullptr, kAlways, "", kFill},
    {"twslh2", 53, nullptr, kAlways, "", kFill},
    {"topnh2", 57, nullptr, kAlways, "", kFill},
    {"psetup", 65, nullptr, kAlways, "", false},
    {"mbrnch", 73, nullptr, kIfFile, "", false},
    {"tmas", 74, "masot", kIfFile, "", false},
    {"ucmas", 24, nullptr, kAlways, "", false},
    {"tbrstk", 75, nullptr, kIfFile, "", false},
    {"tsoph", 47, nullptr, kAlways, "", kFill},
    {"tsopl", 46, nullptr, kAlways, "", kFill},
    {"tsoph2", 48, nullptr, kAlways, "", kFill},
    {"unames", 19, nullptr, kAlways, "", false},
    {"uright", 0, "", kNever, "", false},
    {"udata", 62, nullptr, kAlways, "", false},
    {"twsld", 66, nullptr, kAlways, "", kFill},
    {"tpurld", 67, nullptr, kAlways, "", kFill},
    {"topnld", 61, nullptr, kAlways, "", kFill},
    {"csetup", 300, nullptr, Opening::CreatedIfMissing, "", false},
    {"tgdwnh", 76, nullptr, kIfFile, "", false},
    {"tgdwnl", 77, nullptr, kIfFile, "", false},
    {"tgdrh", 78, nullptr, kIfFile, "", false},
    {"tgdrl", 79, nullptr, kIfFile, "", false},
    {"mpack", 25, nullptr, kIfFile, "", false},
    {"mprdu", 26, nullptr, kIfFile, "", false},
    {"mprdp", 27, nullptr, kIfFile, "", false},
    {"tpkstk", 80, nullptr, kIfFile, "", false},
    {"twslhh", 111, nullptr, kIfFile, "", false},
    {"tpurhh", 114, nullptr, kIfFile, "", false},
    {"topnhh", 113, nullptr, kIfFile, "", false},
    {"twslht", 116, nullptr, kIfFile, "", false},
    {"topnht", 117, nullptr, kIfFile, "", false},
    {"mstate", 115, nullptr, kIfFile, "", false},
    {"smbook", 81, nullptr, kIfFile, "", false},
    {"smtax", 82, nullptr, kIfFile, "", false},
    {"stph", 85, nullptr, kIfFile, "", false},
    {"stpl", 86, nullptr, kIfFile, "", false},
    {"stsh", 83, nullptr, kIfFile, "", false},
    {"stsl", 84, nullptr, kIfFile, "", false},
    {"smas", 87, "shrmas", kIfFile, "", false},
    {"insmas", 88, nullptr, kIfFile, "", false},
    {"instrn", 89, nullptr, kIfFile, "", false},
    {"sstlgr", 90, nullptr, kIfFile, "", false},
    {"gstr2a", 118, nullptr, kIfFile, "", false},
    {"twslhi", 91, nullptr, kIfFile, "", false},
    {"twshil", 92, nullptr, kIfFile, "", false},
    {"twslhr", 93, nullptr, kIfFile, "", false},
    {"trtlog", 0, "", kNever, "", false},
    {"mhyp", 28, "hyp", kIfFile, "", false},
    {"tjobh", 94, nullptr, kIfFile, "", false},
    {"tjobh2", 95, nullptr, kIfFile, "", false},
    {"tjobl", 96, nullptr, kIfFile, "", false},
    {"tjobld", 97, nullptr, kIfFile, "", false},
    {"tatt", 98, nullptr, kIfFile, "", false},
    {"tempex", 99, nullptr, kIfFile, "", false},
    {"trnlog", 119, nullptr, kIfFile, "", false},
    {"maslog", 120, nullptr, kIfFile, "", false},
    {"mgdwn", 104, nullptr, kIfFile, "", false},
    {"tgdin", 105, nullptr, kIfFile, "", false},
    {"tgdout", 106, nullptr, kIfFile, "", false},
    {"tgdtrn", 109, nullptr, kIfFile, "", false},
    {"vins", 107, nullptr, kIfFile, "", false},
    {"vrto", 108, nullptr, kIfFile, "", false},
    {"vrtorc", 110, nullptr, kIfFile, "", false},
    {"masgst", 0, "", kNever, "", false},
};

// Joins three sources by stem: field lists from the families, tags from tagTable, and the opening
// details from kCatalogue, whose rows drive the loop. Stems that do not fit together raise
// std::logic_error, so a slip in the lists shows on first use and not as a table with missing
// fields.
std::vector<TableSpec> buildCompanyTables() {
  std::map<std::string, std::vector<FieldSpec>> fields;
  for (auto family : {detail::masterFields, detail::documentFields, detail::ledgerFields,
                      detail::sideFields, detail::settingsFields}) {
    // The list a family returns lives until the end of this loop, so its field lists can be moved
    // out instead of copied.
    for (StemFields& s : family()) {
      // emplace inserts nothing when the stem is already there and reports it in `second`. The
      // stem is copied and not moved, so the message can still name it.
      if (!fields.emplace(s.stem, std::move(s.fields)).second)
        throw std::logic_error("schema: fields of " + s.stem + " are given twice");
    }
  }
  // Holds pointers only, since tagTable keeps its rows for the life of the program. Of two rows
  // with the same stem, emplace would keep the first.
  std::map<std::string, const Reindexed*> tags;
  for (const Reindexed& r : tagTable()) tags.emplace(r.stem, &r);

  std::vector<TableSpec> tables;
  // One spec is made per catalogue row, so the vector does not have to grow while it is filled.
  tables.reserve(std::size(kCatalogue));
  for (const CatalogueRow& row : kCatalogue) {
    TableSpec t;
    t.stem = row.stem;
    auto f = fields.find(t.stem);
    // Reached for a stem that no family describes, and also for a stem listed twice in the
    // catalogue, because the first row has already taken its fields away.
    if (f == fields.end()) throw std::logic_error("schema: no fields for " + t.stem);
    t.fields = std::move(f->second);
    // Removing each list once it is used leaves in the map just those that no catalogue row asked
    // for, which the check after the loop relies on.
    fields.erase(f);
    // A stem without a row in tagTable keeps the TableSpec's own defaults for `tags` and `packed`.
    if (auto g = tags.find(t.stem); g != tags.end()) {
      // Copied and not moved, as tagTable is constant and reindexOrder reads it as well.
      t.tags = g->second->tags;
      t.packed = g->second->packed;
    }
    t.workArea = row.area;
    // Only nullptr falls back to the stem. For mprd the alias is "prd", for tslsl it is "tslsl",
    // and for mswap it stays empty.
    t.alias = row.alias ? row.alias : row.stem;
    t.opening = row.opening;
    t.currentOrder = row.currentOrder;
    t.branchFill = row.branchFill;
    tables.push_back(std::move(t));
  }
  // A field list is left over when its stem is missing from kCatalogue or is spelled differently
  // there. The map is sorted, so the message names the first such stem by alphabet, and others may
  // follow once that one is settled.
  if (!fields.empty())
    throw std::logic_error("schema: fields of " + fields.begin()->first +
                           " belong to no catalogue stem");
  return tables;
}

// A number key is eight bytes that order as the number.
constexpr int kNumberKeyBytes = 8;

// The number of bytes one part adds to a key. Kinds with a fixed size, or with a size set by their
// builder, are answered first; the rest depend on the field and need it to exist in the table.
int partWidth(const TableSpec& table, const KeyPart& part) {
  switch (part.kind) {
    case KeyPartKind::WholeNumber:
    case KeyPartKind::InvertedNumber:
      // Set by the builder: the caller's width for Whole, 19 for LatestFirst.
      return part.width;
    case KeyPartKind::NegativeMark:
      // Both marks must fit, so the longer one counts; "1" and "0" give 1.
      return static_cast<int>(std::max(part.ifNegative.size(), part.otherwise.size()));
    case KeyPartKind::DateText:
      return 8;
    case KeyPartKind::Number:
    case KeyPartKind::NumberOfText:
      return kNumberKeyBytes;
    // Stored, Upper and WithoutFirst come through here, as their width follows from the field. A
    // new kind of fixed size needs a case of its own above, or it would be measured by its field.
    default:
      break;
  }
  const FieldSpec* f = table.field(part.field);
  // Thrown when a width is asked for, not while the catalogue is built, because buildCompanyTables
  // does not compare tags with fields.
  if (!f) throw std::logic_error("schema: tag field " + part.field + " is not in " + table.stem);
  // A field 6 wide gives 5 for WithoutFirst and 6 for the others.
  return part.kind == KeyPartKind::WithoutFirst ? f->width - 1 : f->width;
}

}  // namespace

// Compares names without regard to case and returns the first match, or nullptr, which the caller
// must check. The pointer leads into this spec's own list and is good only as long as the spec
// lives and the list is unchanged.
const FieldSpec* TableSpec::field(std::string_view name) const {
  for (const FieldSpec& f : fields)
    if (sameText(f.name, name)) return &f;
  return nullptr;
}

// Works as field does, over the index tags: nullptr when the table has no such tag, which is the
// answer for every name on a table without tags.
const TagSpec* TableSpec::tag(std::string_view name) const {
  for (const TagSpec& t : tags)
    if (sameText(t.name, name)) return &t;
  return nullptr;
}

const std::vector<TableSpec>& companyTables() {
  // Built once, on the first call, and shared by all later ones. If the build throws, the static
  // stays unset and the next call builds again. The finished list does not change, so pointers to
  // its entries can be kept.
  static const std::vector<TableSpec> tables = buildCompanyTables();
  return tables;
}

// Looks for the stem and not the alias: "mprd" or "MPRD" finds the table, "prd" does not. The
// result is nullptr for an unknown stem and otherwise points into the shared list.
const TableSpec* findTable(std::string_view stem) {
  for (const TableSpec& t : companyTables())
    if (sameText(t.stem, stem)) return &t;
  return nullptr;
}

// A list apart from the company tables: findTable, openingOrder and reindexOrder do not cover it.
// It is also made on the first call and then shared.
const std::vector<TableSpec>& installationTables() {
  static const std::vector<TableSpec> tables = detail::installationTableList();
  return tables;
}

// Accepts the stem or the file name, ignoring case. Both are tried on one entry before the next,
// so the first entry that fits either way is returned.
const TableSpec* findInstallationTable(std::string_view name) {
  for (const TableSpec& t : installationTables())
    if (sameText(t.stem, name) || sameText(t.file, name)) return &t;
  return nullptr;
}

const std::vector<std::string>& reindexOrder() {
  // Taken from tagTable so that the two cannot drift apart; the list begins with tcbl and tjll.
  // The lambda runs once, and the stems are copied.
  static const std::vector<std::string> order = [] {
    std::vector<std::string> stems;
    for (const Reindexed& r : tagTable()) stems.push_back(r.stem);
    return stems;
  }();
  return order;
}

// Returns the tables that have a work area, lowest area first: mprd in area 2 comes before mcmpny
// in 3, and csetup in 300 ends the list. Tables with a condition are included as well, so the
// caller still has to look at `opening`. The vector is new on each call, but its pointers lead
// into the shared list.
std::vector<const TableSpec*> openingOrder() {
  std::vector<const TableSpec*> opened;
  for (const TableSpec& t : companyTables())
    if (t.workArea > 0) opened.push_back(&t);
  // Being stable, the sort would leave tables with equal areas in catalogue order.
  std::stable_sort(opened.begin(), opened.end(),
                   [](const TableSpec* a, const TableSpec* b) { return a->workArea < b->workArea; });
  return opened;
}

// Adds up the parts with nothing between them: tcbl's `vn` tag has two parts of 10 and gives 20,
// and its `que` tag gives 8. `table` must be the one the tag belongs to, because field widths are
// looked up there; a field it lacks raises std::logic_error. A tag without parts gives 0.
int keyWidth(const TableSpec& table, const TagSpec& tag) {
  int width = 0;
  for (const KeyPart& part : tag.key) width += partWidth(table, part);
  return width;
}

}  // namespace orv::data
