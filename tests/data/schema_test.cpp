// The schema registry against the system's own tables, and the invariants
// that every table definition must keep.
#include "data/schema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>

#include "data/schema_keys.h"
#include "engine/table.h"
#include "engine/value.h"

namespace orv::data {
namespace {

// Splits at any run of whitespace. Where a list spans several adjacent string literals, each piece
// needs a blank at the join, or two stems would fuse into one word.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string lower(std::string s) {
  // The cast to unsigned char comes first because tolower is undefined for negative values, which
  // a plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every table the registry knows: the company set and the installation's own.
std::vector<const TableSpec*> everyTable() {
  // Collects pointers to the registry's own entries, not copies, so they rely on the two registry
  // lists staying in place.
  std::vector<const TableSpec*> all;
  for (const TableSpec& t : companyTables()) all.push_back(&t);
  for (const TableSpec& t : installationTables()) all.push_back(&t);
  return all;
}

TEST(Schema, CompanyTablesAreThe109StemsInCatalogueOrder) {
  const auto expected = words(
      "mpara mas mprd mcmpny mgrp mtpt magm msch mbook mstcat marea magt mnar mbatch tslsl "
      "tslsh tslsh1 tpurl tpurh tpurh2 mswap tslsh2 tcbl tjll zlgr tsrvl tsrvh tsrvd olgr tordh "
      "tordl mlct masprd topenh topenl tslsl1 tpurl1 mrate tasch tpdih tpdih2 tpdil tpdild twsl1 "
      "twslh twsll twslh2 topnh2 psetup mbrnch tmas ucmas tbrstk tsoph tsopl tsoph2 unames "
      "uright udata twsld tpurld topnld csetup tgdwnh tgdwnl tgdrh tgdrl mpack mprdu mprdp "
      "tpkstk twslhh tpurhh topnhh twslht topnht mstate smbook smtax stph stpl stsh stsl smas "
      "insmas instrn sstlgr gstr2a twslhi twshil twslhr trtlog mhyp tjobh tjobh2 tjobl tjobld "
      "tatt tempex trnlog maslog mgdwn tgdin tgdout tgdtrn vins vrto vrtorc masgst");
  // Checks the typed list itself before it is used: a missing blank between two literals would
  // fuse two stems and give 108.
  ASSERT_EQ(expected.size(), 109u);
  std::vector<std::string> stems;
  for (const TableSpec& t : companyTables()) stems.push_back(t.stem);
  // Comparing whole vectors checks the order as well as the content, so moving a table within the
  // catalogue fails here.
  EXPECT_EQ(stems, expected);
}

TEST(Schema, FindTableIgnoresCaseAndRefusesUnknownStems) {
  ASSERT_NE(findTable("ZLGR"), nullptr);
  EXPECT_EQ(findTable("ZLGR")->stem, "zlgr");
  // Pointer equality shows that both spellings reach the same registry entry.
  EXPECT_EQ(findTable("Mas"), findTable("mas"));
  // A stem must match in full: the first three letters of "zlgr" find nothing.
  EXPECT_EQ(findTable("zlg"), nullptr);
  EXPECT_EQ(findTable(""), nullptr);
  EXPECT_EQ(findTable("actyears"), nullptr);  // an installation table, not a company one
  ASSERT_NE(findTable("mas")->field("CODE"), nullptr);
  EXPECT_EQ(findTable("mas")->field("nosuch"), nullptr);
}

// One expected field. A case sets either an exact width or, with width 0, a lower bound: city is
// {'C', 0, 0, 10}, so any width from 10 up passes.
struct FieldCase {
  const char* name;
  char type;
  int width;     // exact width; 0 = only at least minWidth
  int decimals;
  int minWidth;  // numbers given as a range or digit count
};

// Checks that the listed fields exist and stand in the listed order. Other fields may lie between
// them, since a position need only be no smaller than the one before.
void expectFieldsInOrder(const TableSpec& t, const std::vector<FieldCase>& cases) {
  size_t last = 0;
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(t.stem + "." + c.name);
    const FieldSpec* f = t.field(c.name);
    ASSERT_NE(f, nullptr);
    // Pointer subtraction turns the found field into its index, which works because field()
    // returns a pointer into t.fields.
    size_t pos = static_cast<size_t>(f - t.fields.data());
    EXPECT_GE(pos, last) << "out of order";
    last = pos;
    EXPECT_EQ(f->type, c.type);
    if (c.width) {
      EXPECT_EQ(f->width, c.width);
    }
    EXPECT_GE(f->width, c.minWidth);
    EXPECT_EQ(f->decimals, c.decimals);
  }
}

TEST(Schema, AccountMasterHoldsEveryFieldOfTheAccountScreenInItsOrder) {
  const TableSpec* mas = findTable("mas");
  ASSERT_NE(mas, nullptr);
  // The order is tracked per call, so the second call below starts again from 0 and its fields may
  // stand anywhere relative to this list.
  expectFieldsInOrder(
      *mas,
      {{"code", 'C', 6, 0, 0},      {"name", 'C', 30, 0, 0},      {"shrtnm", 'C', 10, 0, 0},
       {"f_msch", 'C', 3, 0, 0},    {"add1", 'C', 30, 0, 0},      {"add2", 'C', 30, 0, 0},
       {"add3", 'C', 30, 0, 0},     {"city", 'C', 0, 0, 10},      {"disct", 'C', 10, 0, 0},
       {"pin", 'C', 10, 0, 0},      {"phone1", 'C', 15, 0, 0},    {"phone2", 'C', 15, 0, 0},
       {"email", 'C', 0, 0, 1},     {"station", 'C', 0, 0, 1},    {"crday", 'N', 0, 0, 2},
       {"crlimit", 'N', 0, 2, 10},  {"lmtvalid", 'L', 1, 0, 0},   {"outvw", 'L', 1, 0, 0},
       {"intrate", 'N', 0, 2, 5},   {"f_magm", 'C', 3, 0, 0},     {"f_magt", 'C', 6, 0, 0},
       {"f_mtpt", 'C', 3, 0, 0},    {"f_mhyp", 'C', 6, 0, 0},     {"rstno", 'C', 0, 0, 1},
       {"cstno", 'C', 0, 0, 1},     {"bank", 'C', 0, 0, 1},       {"badd", 'C', 0, 0, 1},
       {"atype", 'N', 0, 0, 2},     {"con_prsn", 'C', 30, 0, 0},  {"refphno", 'C', 15, 0, 0},
       {"refadd1", 'C', 30, 0, 0},  {"refadd2", 'C', 30, 0, 0},   {"instac", 'L', 1, 0, 0},
       {"instig", 'L', 1, 0, 0},    {"dlno1", 'C', 15, 0, 0},     {"fname", 'C', 30, 0, 0},
       {"gstin", 'C', 0, 0, 15},    {"gstaxac", 'N', 0, 0, 1},    {"outofstat", 'L', 1, 0, 0},
       {"vatdealer", 'L', 1, 0, 0}, {"f_mstate", 'C', 6, 0, 0},   {"kms", 'N', 0, 0, 4},
       {"salaryac", 'L', 1, 0, 0},  {"salary", 'N', 0, 2, 9},     {"l_pay", 'N', 0, 0, 2},
       {"sunday", 'L', 1, 0, 0},    {"resigned", 'L', 1, 0, 0},   {"callcharge", 'N', 0, 0, 2}});
  // Kept by other screens; a signed opening of ten places before the point.
  expectFieldsInOrder(*mas, {{"gstvrf", 'N', 0, 0, 1},
                             {"opbal", 'N', 0, 2, 14},
                             {"clbal", 'N', 0, 2, 14},
                             {"f_asch", 'C', 3, 0, 0},
                             {"tik", 'C', 1, 0, 0}});
  // The tag pcode must have its field.
  EXPECT_NE(mas->field("pcode"), nullptr);
}

TEST(Schema, LookStoreHasIts33FieldsByPosition) {
  const TableSpec* t = findTable("csetup");
  ASSERT_NE(t, nullptr);
  const std::vector<FieldSpec> expected = {
      {"objnm", 'C', 40, 0},     {"scxfile", 'C', 40, 0},   {"objhrcy", 'C', 100, 0},
      {"fontnm", 'C', 50, 0},    {"lastvalt", 'C', 1, 0},   {"lastvall", 'L', 1, 0},
      {"lastvalc", 'C', 200, 0}, {"lastvald", 'D', 8, 0},   {"lastvaln", 'N', 19, 2},
      {"objenable", 'L', 1, 0},  {"repatval", 'L', 1, 0},   {"blankval", 'L', 1, 0},
      {"defavalt", 'C', 1, 0},   {"defavall", 'L', 1, 0},   {"defavalc", 'C', 200, 0},
      {"defavald", 'D', 8, 0},   {"defavaln", 'N', 19, 2},  {"gforeclr", 'N', 10, 0},
      {"gbackclr", 'N', 10, 0},  {"lforeclr", 'N', 10, 0},  {"lbackclr", 'N', 10, 0},
      {"classnm", 'C', 40, 0},   {"captiono", 'C', 40, 0},  {"leftpos", 'N', 4, 0},
      {"toppos", 'N', 4, 0},     {"objheight", 'N', 4, 0},  {"objwidth", 'N', 4, 0},
      {"defavload", 'L', 1, 0},  {"dforeclr", 'N', 10, 0},  {"dbackclr", 'N', 10, 0},
      {"owidth", 'N', 3, 0},     {"oheight", 'N', 3, 0},    {"border", 'L', 1, 0}};
  // Fatal when wrong, because the loop below indexes t->fields by the expected positions and would
  // run past the end of a shorter list.
  ASSERT_EQ(t->fields.size(), 33u);
  for (size_t i = 0; i < expected.size(); ++i) {
    // Positions are reported from 1, so a failure at index 0 reads "position 1".
    SCOPED_TRACE("position " + std::to_string(i + 1));
    EXPECT_EQ(t->fields[i].name, expected[i].name);
    EXPECT_EQ(t->fields[i].type, expected[i].type);
    EXPECT_EQ(t->fields[i].width, expected[i].width);
    EXPECT_EQ(t->fields[i].decimals, expected[i].decimals);
  }
  EXPECT_EQ(t->opening, Opening::CreatedIfMissing);
  EXPECT_EQ(t->workArea, 300);
  EXPECT_TRUE(t->tags.empty());
}

TEST(Schema, SettingsStoreFitsItsKeysCaptionsAndDescriptions) {
  const TableSpec* t = findTable("psetup");
  ASSERT_NE(t, nullptr);
  std::vector<std::string> names;
  for (const FieldSpec& f : t->fields) names.push_back(f.name);
  // The full name list fixes both the number and the order of the columns; the checks that follow
  // concern their types and room.
  EXPECT_EQ(names, words("setup mvar desc type lvalue dvalue cvalue nvalue"));
  // Captions run to 54 characters and descriptions to 143; the key has 10.
  expectFieldsInOrder(*t, {{"setup", 'C', 0, 0, 54},
                           {"mvar", 'C', 10, 0, 0},
                           {"desc", 'C', 0, 0, 143},
                           {"type", 'N', 0, 0, 1},
                           {"lvalue", 'N', 0, 0, 1},
                           {"dvalue", 'C', 8, 0, 0},
                           {"cvalue", 'C', 0, 0, 10}});
  EXPECT_EQ(t->field("nvalue")->type, 'N');
  EXPECT_TRUE(t->tags.empty());
  EXPECT_EQ(t->workArea, 65);
}

// Writes a key part in a short notation so that expected tags can be typed as text. For
// neg(amt,1,0) the first value is the one written when the amount is negative and the second is
// used otherwise.
std::string describe(const KeyPart& p) {
  switch (p.kind) {
    case KeyPartKind::Stored: return p.field;
    case KeyPartKind::Number: return "num(" + p.field + ")";
    case KeyPartKind::Upper: return "upper(" + p.field + ")";
    case KeyPartKind::WithoutFirst: return "rest(" + p.field + ")";
    case KeyPartKind::WholeNumber: return "str(" + p.field + "," + std::to_string(p.width) + ")";
    case KeyPartKind::InvertedNumber:
      return "inv(" + p.field + "," + std::to_string(p.width) + ")";
    case KeyPartKind::NegativeMark:
      return "neg(" + p.field + "," + p.ifNegative + "," + p.otherwise + ")";
    case KeyPartKind::DateText: return "dtos(" + p.field + ")";
    case KeyPartKind::NumberOfText: return "val(" + p.field + ")";
  }
  // Reached when the kind is none of the enumerators above. The switch has no default, so
  // compilers that check enum coverage can point out a new kind missing here.
  return "?";
}

// "name:part+part" per tag, "desc" appended for descending tags.
std::vector<std::string> describeTags(const TableSpec& t) {
  std::vector<std::string> out;
  for (const TagSpec& tag : t.tags) {
    std::string s = tag.name + ":";
    // The separator goes before each part except the first, so two parts give "f_mas+date" with no
    // stray plus sign.
    for (size_t i = 0; i < tag.key.size(); ++i) s += (i ? "+" : "") + describe(tag.key[i]);
    if (tag.descending) s += " desc";
    out.push_back(s);
  }
  return out;
}

TEST(Schema, TagKeysOfLedgerAndCashBookFollowTheTagTable) {
  struct Case {
    const char* stem;
    bool packed;
    std::vector<std::string> tags;
  };
  // The expected tags are compared as a list, so their order within a table counts too. The trtlog
  // case shows that a table can be packed without having a tag.
  const Case cases[] = {
      {"zlgr", true,
       {"unq:unq", "code:f_mas+date+unq", "pstunq:pstunq", "date:f_mas+neg(amt,1,0)+date"}},
      {"tcbl", true,
       {"unq:unq", "que:num(que)", "dvn:num(vn)", "date:date+cd+unq",
        "vn:str(vn,10)+str(amt,10)", "pstunq:pstunq", "clrdate:dtos(clrdate)+cd+unq"}},
      {"tjll", true,
       {"unq:unq", "que:num(que)", "dvn:date+str(dvn,10)", "date:date+str(vn,7)",
        "unqmas:unq+f_mas"}},
      {"mbatch", true,
       {"code:code", "date:inv(date,19)", "batch:batch", "expiry:expiry", "rsn:upper(rsn)"}},
      {"mprd", true,
       {"code:code", "zcode:rest(code)", "name:name", "comps:comps1+comps2", "icode:icode"}},
      {"msch", false, {"code:code", "name:name", "bname:neg(clbal,0,1)+name"}},
      {"twsll", true,
       {"unq:unq", "mas:f_mas+f_mprd+date desc", "boxno:val(boxno)", "eunq:eunq"}},
      {"mrate", false,
       {"code:code", "odate:inv(effdate,19)", "date:f_mprd+effdate", "mrp:num(mrp)"}},
      {"trtlog", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const TableSpec* t = findTable(c.stem);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->packed, c.packed);
    EXPECT_EQ(describeTags(*t), c.tags);
  }
}

TEST(Schema, OpeningRowsFollowTheWorkAreaTable) {
  struct Case {
    const char* stem;
    int area;
    const char* alias;
    Opening opening;
    const char* order;
    bool fill;
  };
  const Case cases[] = {
      {"mprd", 2, "prd", Opening::Always, "code", false},
      {"mcmpny", 3, "cmp", Opening::Always, "name", false},
      {"mbatch", 6, "BATCH", Opening::Always, "", false},
      {"magm", 15, "agm", Opening::Always, "name", false},
      {"zlgr", 17, "lgr", Opening::Always, "unq", true},
      {"tcbl", 32, "tcbl", Opening::Always, "", true},
      {"tmas", 74, "masot", Opening::IfFile, "", false},
      {"smas", 87, "shrmas", Opening::IfFile, "", false},
      {"tpdild", 103, "tpdild", Opening::Type4, "", false},
      {"tsrvd", 72, "tsrvd", Opening::IfFile, "", true},
      {"twsl1", 0, "", Opening::NeverOpened, "", false},
      {"masgst", 0, "", Opening::NeverOpened, "", false},
  };
  // A work area of 0 goes with an empty alias and NeverOpened, as in the last two cases. Elsewhere
  // the alias may differ from the stem, as with mprd under "prd".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    const TableSpec* t = findTable(c.stem);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->workArea, c.area);
    EXPECT_EQ(t->alias, c.alias);
    EXPECT_EQ(t->opening, c.opening);
    EXPECT_EQ(t->currentOrder, c.order);
    EXPECT_EQ(t->branchFill, c.fill);
  }
  // Exactly the six stems reached by file name only are never opened.
  std::set<std::string> never;
  // Gathers the stems into a set, so the comparison below does not depend on where they stand in
  // the catalogue.
  for (const TableSpec& t : companyTables())
    if (t.opening == Opening::NeverOpened) never.insert(t.stem);
  EXPECT_EQ(never, (std::set<std::string>{"mswap", "tslsh2", "twsl1", "uright", "trtlog",
                                          "masgst"}));
  const auto opened = openingOrder();
  // 103 is the 109 company tables less the 6 that are never opened.
  ASSERT_EQ(opened.size(), 103u);
  EXPECT_EQ(opened.front()->stem, "mprd");
  EXPECT_EQ(opened.back()->stem, "csetup");
  // The comparison is strict, so the areas rise without a repeat from mprd in area 2 to csetup in
  // area 300.
  for (size_t i = 1; i < opened.size(); ++i)
    EXPECT_LT(opened[i - 1]->workArea, opened[i]->workArea);
}

TEST(Schema, ReindexWalksTheTagTableAndLeavesTheOthersAlone) {
  const auto& order = reindexOrder();
  // Must pass before front() and order[1] are read, as both need elements to be there.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "tcbl");
  EXPECT_EQ(order[1], "tjll");
  EXPECT_EQ(order.back(), "tgdout");
  // The set drops repeats, so its size equals the list's only if no stem occurs twice.
  const std::set<std::string> inOrder(order.begin(), order.end());
  EXPECT_EQ(inOrder.size(), order.size()) << "a stem is reindexed twice";
  // Left alone: the untouched list and the record-number table mpara.
  // (Cover notes, registrations and receipts are found by their key tags.)
  const std::set<std::string> untouched = {"mswap", "tslsh2", "psetup", "uright", "udata",
                                           "csetup", "gstr2a", "trnlog", "maslog", "mpara"};
  for (const TableSpec& t : companyTables()) {
    SCOPED_TRACE(t.stem);
    // Each company table is in exactly one of the two groups. A new table therefore has to join
    // the reindex order or the untouched list, or this fails.
    EXPECT_EQ(inOrder.count(t.stem) == 1, untouched.count(t.stem) == 0);
    if (!inOrder.count(t.stem)) {
      EXPECT_TRUE(t.tags.empty());
      EXPECT_FALSE(t.packed);
    }
  }
  // 109 less 10 leaves 99. Together with the loop above, this also rules out a name in the order
  // that is not a company table.
  EXPECT_EQ(order.size(), 109u - untouched.size());
}

TEST(Schema, InstallationTablesAreListedWithTheirFiles) {
  std::vector<std::string> files;
  for (const TableSpec& t : installationTables()) files.push_back(t.file);
  EXPECT_EQ(files, (std::vector<std::string>{
                       "controls\\actyears.dbf", "controls\\sysmsg.dbf",
                       "controls\\actusers.dbf", "progdata\\years.dbf", "states.dbf", "SCH.DDD",
                       "emptydata\\menulist.dbf", "smdata.str"}));
  // The lookup takes a file name in any letter case, and the next check reaches the same entry by
  // its bare stem.
  const TableSpec* catalogue = findInstallationTable("SMDATA.STR");
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(catalogue, findInstallationTable("smdata"));
  const std::vector<FieldSpec> layout = {{"field_name", 'C', 10, 0}, {"field_type", 'C', 1, 0},
                                         {"field_len", 'N', 3, 0},   {"field_dec", 'N', 3, 0},
                                         {"okstat", 'C', 2, 0},      {"seq", 'N', 3, 0},
                                         {"fl", 'C', 6, 0}};
  ASSERT_EQ(catalogue->fields.size(), layout.size());
  for (size_t i = 0; i < layout.size(); ++i) {
    EXPECT_EQ(catalogue->fields[i].name, layout[i].name);
    EXPECT_EQ(catalogue->fields[i].type, layout[i].type);
    EXPECT_EQ(catalogue->fields[i].width, layout[i].width);
  }
  // The default chart of schedules is a table of the schedule table's structure.
  const TableSpec* chart = findInstallationTable("sch.ddd");
  ASSERT_NE(chart, nullptr);
  const auto& msch = findTable("msch")->fields;
  // Equal sizes are required before the loop reads both lists with one index.
  ASSERT_EQ(chart->fields.size(), msch.size());
  for (size_t i = 0; i < msch.size(); ++i) {
    EXPECT_EQ(chart->fields[i].name, msch[i].name);
    EXPECT_EQ(chart->fields[i].width, msch[i].width);
  }
  // The states list has the fields of mstate without its code.
  const TableSpec* states = findInstallationTable("states");
  ASSERT_NE(states, nullptr);
  // Looks up each field of the states list in mstate by name, so their order does not matter here.
  // The loop alone would accept a code field, which is why its absence is checked separately
  // afterwards.
  for (const FieldSpec& f : states->fields) {
    const FieldSpec* same = findTable("mstate")->field(f.name);
    ASSERT_NE(same, nullptr) << f.name;
    EXPECT_EQ(same->type, f.type);
    EXPECT_EQ(same->width, f.width);
  }
  EXPECT_EQ(states->field("code"), nullptr);
  EXPECT_EQ(findInstallationTable("controls\\actyears.dbf")->alias, "act_years");
  EXPECT_EQ(findInstallationTable("nosuch"), nullptr);
}

TEST(Schema, NoTwoTablesShareAStemAliasOrWorkArea) {
  // The sets are filled across the company and installation tables together, so a clash between
  // the two groups is caught as well.
  std::set<std::string> stems, aliases;
  std::set<int> areas;
  for (const TableSpec* t : everyTable()) {
    SCOPED_TRACE(t->stem);
    // insert reports false in its second member when the value is already present. Lowering the
    // case first makes names that differ only in case count as duplicates.
    EXPECT_TRUE(stems.insert(lower(t->stem)).second);
    // An empty alias is skipped, as several tables have none and would otherwise clash with one
    // another. Work area 0 is skipped below for the same reason.
    if (!t->alias.empty()) {
      EXPECT_TRUE(aliases.insert(lower(t->alias)).second);
    }
    if (t->workArea) {
      EXPECT_TRUE(areas.insert(t->workArea).second);
    }
    // Alias and work area come together or not at all, and the next line ties a missing area to
    // NeverOpened. A table given one of the three without the others fails.
    EXPECT_EQ(t->alias.empty(), t->workArea == 0);
    EXPECT_EQ(t->opening == Opening::NeverOpened, t->workArea == 0);
  }
}

TEST(Schema, FieldNamesAreUniqueShortAndWellFormed) {
  for (const TableSpec* t : everyTable()) {
    SCOPED_TRACE(t->stem);
    EXPECT_FALSE(t->fields.empty());
    std::set<std::string> names;
    for (const FieldSpec& f : t->fields) {
      SCOPED_TRACE(f.name);
      EXPECT_TRUE(names.insert(lower(f.name)).second) << "twice";
      // Stops this test before f.name[0] is read as the field's first letter.
      ASSERT_FALSE(f.name.empty());
      // Ten characters is the longest field name that a dBase table header can hold.
      EXPECT_LE(f.name.size(), 10u);
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(f.name[0])));
      for (char c : f.name)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << c;
    }
  }
}

TEST(Schema, WidthsAndDecimalsFitTheirTypes) {
  for (const TableSpec* t : everyTable()) {
    for (const FieldSpec& f : t->fields) {
      SCOPED_TRACE(t->stem + "." + f.name);
      switch (f.type) {
        case 'C':
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 254);
          EXPECT_EQ(f.decimals, 0);
          break;
        case 'N':
          EXPECT_GE(f.width, 1);
          EXPECT_LE(f.width, 20);
          // Room for the point and at least one digit before it.
          if (f.decimals > 0) {
            // A width of 5 with 2 decimals holds 99.99: 2 is within 5 - 2. With 4 decimals nothing
            // would be left before the point.
            EXPECT_LE(f.decimals, f.width - 2);
          }
          EXPECT_GE(f.decimals, 0);
          break;
        case 'D':
          EXPECT_EQ(f.width, 8);
          break;
        case 'L':
          EXPECT_EQ(f.width, 1);
          break;
        case 'M':
          EXPECT_EQ(f.width, 10);
          break;
        case 'T':
          EXPECT_EQ(f.width, 8);
          break;
        default:
          // A type letter outside the ones above fails the test instead of passing unchecked.
          ADD_FAILURE() << "type " << f.type;
      }
    }
  }
}

TEST(Schema, EveryBranchFilledTableHasABranchField) {
  int filled = 0;
  for (const TableSpec& t : companyTables()) {
    if (!t.branchFill) continue;
    ++filled;
    const FieldSpec* f = t.field("f_mbrnch");
    ASSERT_NE(f, nullptr) << t.stem;
    EXPECT_EQ(f->type, 'C') << t.stem;
    EXPECT_EQ(f->width, 6) << t.stem;
  }
  // The loop skips tables without the flag, so a flag lost from one table would go unnoticed
  // there. The fixed count catches it.
  EXPECT_EQ(filled, 28);
}

TEST(Schema, EveryTagKeyNamesFieldsOfTheRightTypeAndFitsAKey) {
  for (const TableSpec& t : companyTables()) {
    for (const TagSpec& tag : t.tags) {
      SCOPED_TRACE(t.stem + " tag " + tag.name);
      // An empty key is fatal here because the checks of the parts below would simply not run and
      // would prove nothing.
      ASSERT_FALSE(tag.key.empty());
      EXPECT_LE(tag.name.size(), 10u);
      for (const KeyPart& p : tag.key) {
        const FieldSpec* f = t.field(p.field);
        // Guards the f-> reads in the switch: a key part naming a field the table lacks ends the
        // test with that name.
        ASSERT_NE(f, nullptr) << p.field;
        switch (p.kind) {
          case KeyPartKind::Stored:
            // A stored part goes into the key as it is, so numeric fields are not allowed here;
            // they need one of the number kinds.
            EXPECT_TRUE(f->type == 'C' || f->type == 'D') << p.field;
            break;
          case KeyPartKind::Number:
            EXPECT_EQ(f->type, 'N') << p.field;
            // The part count matters because text keys can be joined but a numeric key cannot:
            // tcbl's dvn uses num(vn) alone, while its vn tag writes both numbers as text to
            // combine them.
            EXPECT_EQ(tag.key.size(), 1u) << "a number orders as a number only alone";
            break;
          case KeyPartKind::NumberOfText:
            EXPECT_EQ(f->type, 'C') << p.field;
            EXPECT_EQ(tag.key.size(), 1u);
            break;
          case KeyPartKind::Upper:
          case KeyPartKind::WithoutFirst:
          case KeyPartKind::InvertedNumber:
            // The three kinds above work on text. InvertedNumber belongs with them because the
            // dates it inverts, such as mrate's effdate "20240401", are kept as digits in
            // character fields.
            EXPECT_EQ(f->type, 'C') << p.field;
            break;
          case KeyPartKind::WholeNumber:
          case KeyPartKind::NegativeMark:
            EXPECT_EQ(f->type, 'N') << p.field;
            break;
          case KeyPartKind::DateText:
            EXPECT_EQ(f->type, 'D') << p.field;
            break;
        }
      }
      EXPECT_LE(keyWidth(t, tag), 240);
    }
    // The set is new for each table: a tag name such as "code" may recur in other tables but not
    // within one.
    std::set<std::string> tagNames;
    for (const TagSpec& tag : t.tags) EXPECT_TRUE(tagNames.insert(tag.name).second) << t.stem;
  }
}

TEST(Schema, KeyWidthCountsEachPartAsTheKeyWritesIt) {
  const TableSpec& tcbl = *findTable("tcbl");
  EXPECT_EQ(keyWidth(tcbl, *tcbl.tag("vn")), 20);       // two numbers in 10 each
  EXPECT_EQ(keyWidth(tcbl, *tcbl.tag("clrdate")), 15);  // yyyymmdd + cd + unq
  const TableSpec& mprd = *findTable("mprd");
  // The key leaves out the first character of the product code, so six characters give five.
  EXPECT_EQ(keyWidth(mprd, *mprd.tag("zcode")), 5);
  const TableSpec& zlgr = *findTable("zlgr");
  // The account code takes 6, the negative mark 1 and the date 8, which makes 15.
  EXPECT_EQ(keyWidth(zlgr, *zlgr.tag("date")), 6 + 1 + 8);
}

}  // namespace
}  // namespace orv::data

// ---- the registry's tables and tags through the engine -----------------------

namespace orv::data {
namespace {

struct TempFolder {
  std::filesystem::path dir;
  TempFolder() {
    // mkdtemp writes the generated name over the X characters, so the template has to be a
    // writable array and not a pointer to a literal.
    char tmpl[] = "/tmp/orv_schema_XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~TempFolder() { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
};

using Row = std::vector<std::pair<std::string, engine::Value>>;

// Creates the registry's table, fills it and returns the record numbers in
// the order of each named tag.
std::vector<std::vector<std::uint32_t>> ordersOf(const std::string& stem,
                                                 const std::vector<Row>& rows,
                                                 const std::vector<std::string>& tagNames) {
  // Declared before the table, so it is destroyed after it: the table is closed by the time the
  // folder is removed.
  TempFolder tmp;
  const TableSpec& registered = *findTable(stem);
  auto t = engine::Table::create(tmp.file(stem + ".dbf"), engineFields(registered));
  for (const Row& r : rows) t->appendRecord(r);
  // The tags are defined after the rows are in, so the test covers building an index over existing
  // records.
  t->defineTags(engineTags(registered));
  std::vector<std::vector<std::uint32_t>> orders;
  for (const std::string& name : tagNames) {
    // The order has to be chosen before goTop, which then lands on the first record of that tag,
    // and skip follows the tag until eof.
    t->setOrder(name);
    std::vector<std::uint32_t> seen;
    // Record numbers count from 1 in the order the rows were appended, so {2, 1} means that the
    // second row sorts first.
    for (t->goTop(); !t->eof(); t->skip()) seen.push_back(t->recno());
    orders.push_back(seen);
  }
  return orders;
}

TEST(SchemaKeys, EveryTableCreatesAndIndexesInTheEngine) {
  TempFolder tmp;
  for (const TableSpec& registered : companyTables()) {
    SCOPED_TRACE(registered.stem);
    auto t = engine::Table::create(tmp.file(registered.stem + ".dbf"), engineFields(registered));
    // One blank record makes the engine work out each tag's key from empty values, which an empty
    // table would not do.
    t->appendBlank();
    ASSERT_NO_THROW(t->defineTags(engineTags(registered)));
    EXPECT_EQ(t->tagNames().size(), registered.tags.size());
  }
}

TEST(SchemaKeys, LedgerDateTagPutsCreditsBeforeDebitsOfAnAccount) {
  // f_mas + ("1" when amt is negative, else "0") + date
  const auto orders = ordersOf(
      "zlgr",
      {{{"f_mas", "A00001"}, {"amt", -50.0}, {"date", "20240101"}, {"unq", "S01000001"}},
       {{"f_mas", "A00001"}, {"amt", 20.0}, {"date", "20240301"}, {"unq", "B02000001"}},
       {{"f_mas", "A00001"}, {"amt", 0.0}, {"date", "20240201"}, {"unq", "J01000001"}},
       {{"f_mas", "A00000"}, {"amt", -1.0}, {"date", "20231231"}, {"unq", "S01000002"}}},
      {"date", "code"});
  // Account A00000 leads. Within A00001 the amounts 0 and 20 carry mark "0" and sort by date,
  // records 3 then 2, and the negative record 1 follows despite having the earliest date.
  EXPECT_EQ(orders[0], (std::vector<std::uint32_t>{4, 3, 2, 1}));
  // This tag has no sign mark, so A00001 runs by date alone: January, February, March give records
  // 1, 3, 2.
  EXPECT_EQ(orders[1], (std::vector<std::uint32_t>{4, 1, 3, 2}));
}

TEST(SchemaKeys, CashBookTagsOrderNumbersAsNumbersAndClearingDatesAsDates) {
  const auto orders = ordersOf(
      "tcbl",
      {{{"unq", "000001"}, {"vn", 10.0}, {"amt", 5.0}, {"cd", "C"},
        {"clrdate", engine::Value::date("20240315")}},
       {{"unq", "000002"}, {"vn", 9.0}, {"amt", -700.0}, {"cd", "D"},
        {"clrdate", engine::Value::date("20240101")}},
       {{"unq", "000003"}, {"vn", 9.0}, {"amt", 40.0}, {"cd", "C"},
        {"clrdate", engine::Value::date("20240101")}}},
      {"dvn", "vn", "clrdate"});
  // dvn: by vn alone.
  EXPECT_EQ(orders[0].back(), 1u);
  // vn: vn then amt, each right-aligned in 10 and compared as text, so on
  // the same vn "        40" comes before "      -700".
  EXPECT_EQ(orders[1], (std::vector<std::uint32_t>{3, 2, 1}));
  // clrdate: yyyymmdd + cd + unq, so "D" before "C" on the same day.
  EXPECT_EQ(orders[2], (std::vector<std::uint32_t>{3, 2, 1}));
}

TEST(SchemaKeys, LatestFirstUpperCaseBoxNumbersAndDescendingTags) {
  const auto prices = ordersOf("mrate",
                               {{{"code", "000000001"}, {"effdate", "20230401"}, {"mrp", 90.0}},
                                {{"code", "000000002"}, {"effdate", "20240401"}, {"mrp", 100.0}},
                                {{"code", "000000003"}, {"effdate", "20231001"}, {"mrp", -100.0}}},
                               {"odate", "mrp"});
  // The inverted date makes a later date a smaller key, so an ascending walk meets April 2024
  // first, then October 2023 and April 2023.
  EXPECT_EQ(prices[0], (std::vector<std::uint32_t>{2, 3, 1}));
  // mrp orders as a number: -100 first, where its right-aligned text would
  // come after "90.0000" (a blank sorts before "-").
  EXPECT_EQ(prices[1], (std::vector<std::uint32_t>{3, 1, 2}));

  const auto serials = ordersOf("mbatch",
                                {{{"code", "000000001"}, {"rsn", "beta"}},
                                 {{"code", "000000002"}, {"rsn", "ALPHA"}},
                                 {{"code", "000000003"}, {"rsn", "Gamma"}}},
                                {"rsn"});
  // Compared in upper case the order is ALPHA, BETA, GAMMA. By raw bytes "Gamma" would come before
  // "beta", because capitals have lower codes.
  EXPECT_EQ(serials[0], (std::vector<std::uint32_t>{2, 1, 3}));

  const auto lines = ordersOf(
      "twsll",
      {{{"boxno", "10"}, {"f_mas", "A00001"}, {"f_mprd", "P00001"}, {"date", "20240101"}},
       {{"boxno", "9"}, {"f_mas", "A00001"}, {"f_mprd", "P00001"}, {"date", "20240301"}},
       {{"boxno", "100"}, {"f_mas", "B00001"}, {"f_mprd", "P00001"}, {"date", "20230101"}}},
      {"boxno", "mas"});
  // The text is compared by its numeric value: 9, 10, 100. As text, "10" and "100" would both come
  // before "9".
  EXPECT_EQ(lines[0], (std::vector<std::uint32_t>{2, 1, 3}));
  // The direction applies to the whole key, not just to the date: account B00001 comes first, then
  // A00001 with its March date before its January one.
  EXPECT_EQ(lines[1], (std::vector<std::uint32_t>{3, 2, 1}));  // descending

  const auto products = ordersOf("mprd",
                                 {{{"code", "B00002"}}, {{"code", "A00003"}}, {{"code", "C00001"}}},
                                 {"zcode"});
  // Without their first letters the codes read 00001, 00002 and 00003, which are records 3, 1 and
  // 2. The full codes would give 2, 1, 3.
  EXPECT_EQ(products[0], (std::vector<std::uint32_t>{3, 1, 2}));
}

TEST(SchemaKeys, DefinitionsNameEveryPartAndTheDirection) {
  const TableSpec& tcbl = *findTable("tcbl");
  // The definition is built from the key parts in order, joined by plus signs, with " desc" added
  // for a descending tag as in the twsld case below.
  EXPECT_EQ(engineTag(tcbl, *tcbl.tag("vn")).definition, "str(vn,10)+str(amt,10)");
  EXPECT_EQ(engineTag(tcbl, *tcbl.tag("vn")).keyWidth, 20);
  const TableSpec& twsld = *findTable("twsld");
  const engine::TagDef mas = engineTag(twsld, *twsld.tag("mas"));
  EXPECT_EQ(mas.definition, "f_mas+f_mprd+date desc");
  EXPECT_TRUE(mas.descending);
  EXPECT_EQ(mas.keyWidth, 20);
  // A tag whose single part names a field that tcbl does not have. Turning it into an engine tag
  // must throw instead of giving a key with a part missing.
  TagSpec broken{"bad", {{KeyPartKind::Stored, "nosuch", 0, {}, {}}}, false};
  EXPECT_THROW(engineTag(tcbl, broken), std::logic_error);
}

}  // namespace
}  // namespace orv::data
