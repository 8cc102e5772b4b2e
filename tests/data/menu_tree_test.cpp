/*
 * These tests build menus with menulist and check which rows come back, in what order and with
 * which codes. A call takes a selector kind and number, a business type, the serial caption, a
 * user code and that user's rights rows. The "ALL" calls pass a blank user and no rights, while
 * the "MENU" calls filter by both. The small helpers reduce the returned rows to names or find one
 * by its id, and the last tests check the proper-casing function and the raw item list.
 */
#include "data/menu_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::data {
namespace {

std::vector<MenuRow> everyRow(int busstype) { return menulist("ALL", 4, busstype, "Serial No.", "", {}); }

std::vector<std::string> names(const std::vector<MenuRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

// Returns a pointer into the caller's vector, valid while that vector lives, or nullptr when the
// id is absent. Tests use the nullptr to prove that an item is left out.
const MenuRow* byId(const std::vector<MenuRow>& rows, std::string_view id) {
  for (const auto& r : rows)
    if (r.menuid == id) return &r;
  return nullptr;
}

TEST(MenuTree, LastItemCodeFollowsTheBusinessType) {
  struct Case { int busstype; int lastCode; };
  // Every business has the Utilities' "DP Rate Update" (dprateupd).
  for (Case c : {Case{4, 110}, Case{5, 108}, Case{1, 107}, Case{2, 105}, Case{6, 105}}) {
    auto rows = everyRow(c.busstype);
    EXPECT_EQ(rows.back().code, c.lastCode) << "busstype " << c.busstype;
    // Size and last code must agree: 110 rows ending in code 110 for business type 4, so a dropped
    // or doubled row shows up even if the last code is right.
    EXPECT_EQ(rows.size(), static_cast<size_t>(c.lastCode)) << "busstype " << c.busstype;
  }
}

TEST(MenuTree, ServiceCentreItemsFollowChallan) {
  auto rows = everyRow(5);
  ASSERT_NE(byId(rows, "jobcard"), nullptr);
  EXPECT_EQ(byId(rows, "jobcard")->code, 15);
  EXPECT_EQ(byId(rows, "rentissue")->code, 16);
  EXPECT_NE(byId(rows, "srvmanage"), nullptr);
  EXPECT_EQ(byId(rows, "vinsunote"), nullptr);
  EXPECT_EQ(byId(rows, "mashyp"), nullptr);
}

TEST(MenuTree, SelectorFourShowsOwnTopMenusAndRightedItems) {
  // The lgr row belongs to U2 and must not add an item to U1's menu.
  std::vector<RightsRow> rights = {{"U1", "cashbk", 1, 4}, {"U1", "amas", 3, 4}, {"U2", "lgr", 1, 5}};
  auto rows = menulist("MENU", 4, 2, "Serial No.", "U1", rights);
  EXPECT_EQ(names(rows), (std::vector<std::string>{"Accounts", "Accounts Reports", "Account Master", "Cash Book"}));
  EXPECT_EQ(byId(rows, "amas")->under, 3);  // listed, but under a top menu that is absent
}

TEST(MenuTree, RightsRowsThatShowOrHideAnItem) {
  struct Case { const char* fcd; int lv; const char* item; bool shown; };
  const Case cases[] = {
      {"lgr", 2, "lgr", false},      // level 2: no access
      {"lgr", 0, "lgr", true},       // levels the dispatch refuses still show
      {"lgr", 7, "lgr", true},
      {" LGR ", 1, "lgr", true},     // upper case and blanks around
      {"lgrsum", 1, "lgr", false},   // another item's id
      {"lg", 1, "lgr", false},       // first letters only
  };
  for (const auto& c : cases) {
    auto rows = menulist("MENU", 4, 2, "Serial No.", "U1", {{"U1", c.fcd, c.lv, 5}});
    EXPECT_EQ(byId(rows, c.item) != nullptr, c.shown) << "fcd '" << c.fcd << "' level " << c.lv;
  }
}

TEST(MenuTree, UserWithoutRowsGetsOnlyTopMenus) {
  auto rows = menulist("MENU", 6, 2, "Serial No.", "U1", {{"U1", "cashbk", 1, 4}});
  EXPECT_EQ(names(rows), (std::vector<std::string>{"Utilities"}));
}

TEST(MenuTree, SelectorOutsideTheGroupsAppendsItemsOfEveryGroupAndNoTopMenu) {
  // The expected order is the menu's own: Sales Invoice comes first although the rights rows name
  // cashbk before salinv.
  auto rows = menulist("MENU", 9, 2, "Serial No.", "U1", {{"U1", "cashbk", 1, 4}, {"U1", "salinv", 1, 1}});
  EXPECT_EQ(names(rows), (std::vector<std::string>{"Sales Invoice", "Cash Book"}));
}

TEST(MenuTree, SerialCaptionFollowsTheLabelSetting) {
  EXPECT_EQ(byId(everyRow(2), "batchmas")->name, "Serial No. Master ");
  // The pointer leads into a temporary vector, which lives until the end of the full expression,
  // so the name must be read within this statement.
  EXPECT_EQ(byId(menulist("ALL", 4, 2, "IMEI", "", {}), "batchmas")->name, "Imei Master ");
}

TEST(MenuTree, ProperCase) {
  EXPECT_EQ(properCase("GST REPORTS"), "Gst Reports");
  EXPECT_EQ(properCase("A/c Opening Balances"), "A/c Opening Balances");
  EXPECT_EQ(properCase("MIX DAY BOOK"), "Mix Day Book");
}

TEST(MenuTree, MenuIdsAreUniqueLowerCaseWords) {
  std::vector<std::string> ids;
  for (const auto& item : menuItems()) {
    std::string id = item.menuid;
    EXPECT_LE(id.size(), 10u) << id;
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << id;
    ids.push_back(id);
  }
  EXPECT_EQ(ids.size(), 105u);  // the system's 104 and "dprateupd"
  // adjacent_find compares neighbours, so equal ids must first be brought together by sorting.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}  // namespace
}  // namespace orv::data
