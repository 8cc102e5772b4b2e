#include "programs/menu_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv::programs {
namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class MenuPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("orv_menu_page_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "tempdata");
    session.globals().installFolder = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  ScriptedUi ui;
  Session session{ui};
};

TEST(HtmlText, EscapesEveryMarkupCharacter) {
  EXPECT_EQ(htmlText("Profit & Loss"), "Profit &amp; Loss");
  EXPECT_EQ(htmlText("<script>alert('x')</script>"),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;");
  EXPECT_EQ(htmlText("a \"b\""), "a &quot;b&quot;");
  EXPECT_EQ(htmlText("plain"), "plain");
}

TEST(MenuPageHtml, SelectorFourShowsAccountsMenusWithTheirItemLinks) {
  const std::vector<data::RightsRow> rights{{"ADMIN", "cashbk", 1, 4}, {"ADMIN", "pl", 1, 5},
                                            {"ADMIN", "amas", 3, 4}};
  const auto rows = data::menulist("MENU", 4, 0, "Serial No.", "ADMIN", rights);
  const std::string page = menuPageHtml(rows);
  EXPECT_NE(page.find("<li>MENU"), std::string::npos);
  EXPECT_NE(page.find("<li>Accounts\n"), std::string::npos);
  EXPECT_NE(page.find("<li>Accounts Reports\n"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"dsk:cashbk\" title=\"Cash Payments &amp; Cash Received\">Cash Book</a>"),
            std::string::npos);
  // "Profit & Loss" reaches the page as text, not as a broken entity.
  EXPECT_NE(page.find(">Profit &amp; Loss</a>"), std::string::npos);
  // The Account Master belongs to Masters, which the selector leaves out:
  // it is in the working table but not on the page.
  EXPECT_EQ(page.find("dsk:amas"), std::string::npos);
  EXPECT_EQ(countOf(page, "href=\"dsk:"), 2);
  // Links name the script and style sheet exactly as they are written.
  EXPECT_NE(page.find("href=\"streeview.css\""), std::string::npos);
  EXPECT_NE(page.find("src=\"streeview.js\""), std::string::npos);
  EXPECT_NE(page.find("onload=\"AdjustBullets()\""), std::string::npos);
  EXPECT_NE(page.find("Hold on Item to View Instant Help"), std::string::npos);
}

TEST(MenuPageHtml, SelectorOutsideOneToSevenShowsOnlyMenu) {
  const auto rows = data::menulist("MENU", 9, 0, "Serial No.", "ADMIN", {{"ADMIN", "cashbk", 1, 4}});
  const std::string page = menuPageHtml(rows);
  EXPECT_NE(page.find("<li>MENU"), std::string::npos);
  // The outer list only: no top menu list, no links.
  EXPECT_EQ(countOf(page, "<ul"), 1);
  EXPECT_EQ(countOf(page, "dsk:"), 0);
}

TEST(MenuPageHtml, UserWithoutItemsGetsTopMenusWithEmptyLists) {
  const auto rows = data::menulist("MENU", 4, 0, "Serial No.", "NOBODY", {{"ADMIN", "cashbk", 1, 4}});
  ASSERT_EQ(rows.size(), 2u);
  const std::string page = menuPageHtml(rows);
  EXPECT_EQ(countOf(page, "<ul>\n" + std::string(14, ' ') + "</ul>"), 2);
  EXPECT_EQ(countOf(page, "dsk:"), 0);
}

TEST(MenuPageHtml, CaptionFromASettingCannotBecomeMarkup) {
  // The serial label is typed in the settings screen and ends up in a caption.
  const auto rows = data::menulist("MENU", 3, 0, "<img src=x onerror=alert(1)>", "ADMIN",
                                   {{"ADMIN", "batchmas", 1, 3}});
  const std::string page = menuPageHtml(rows);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&lt;img"), std::string::npos);
}

TEST(MenuPageHtml, DeeperRowsNestDownToTheFourthLevel) {
  // A menu table with deeper rows than the built-in menu has.
  std::vector<data::MenuRow> rows{{1, 0, "Top", "", "M", ""},     {10, 1, "Second", "", "S", ""},
                                  {11, 10, "Third", "", "S", ""}, {12, 11, "Fourth", "four", "S", ""},
                                  {13, 12, "Fifth", "five", "S", ""}, {14, 99, "Orphan", "orph", "S", ""}};
  const std::string page = menuPageHtml(rows);
  EXPECT_NE(page.find(std::string(16, ' ') + "<li>Second\n"), std::string::npos);
  EXPECT_NE(page.find(std::string(20, ' ') + "<li>Third\n"), std::string::npos);
  // The fourth level is a link even though a row hangs under it.
  EXPECT_NE(page.find(std::string(24, ' ') + "<li><a href=\"dsk:four\""), std::string::npos);
  EXPECT_EQ(page.find("dsk:five"), std::string::npos);
  // An item whose top menu is not in the table is not written.
  EXPECT_EQ(page.find("dsk:orph"), std::string::npos);
}

TEST_F(MenuPageTest, MenuloadFillsTheWorkingTableAndWritesTheFourFiles) {
  data::CompanyGlobals g;
  g.usercd = "ADMIN";
  g.LBL_SERIAL = "Serial No.";
  // No rights table open: only the top menus of the selector.
  SeatFolder seat(dir.string());
  const MenuPages pages = menuload(session, g, seat.path());
  for (const char* name : {"streeview.htm", "streeview.js", "streeview.css", "msg.htm"})
    EXPECT_TRUE(fs::exists(seat.path() / name)) << name;
  EXPECT_EQ(pages.menuPage, seat.path() / "streeview.htm");
  engine::Table* mnu = session.workspace().at(kMenuArea);
  ASSERT_NE(mnu, nullptr);
  EXPECT_EQ(session.workspace().areaOf("mnu"), kMenuArea);
  EXPECT_EQ(mnu->count(), 2u);
  mnu->goTop();
  EXPECT_EQ(mnu->trimmed("name"), "Accounts");
  const std::string msg = readAll(pages.messagePage);
  EXPECT_NE(msg.find("SCHEDULES TO DO: "), std::string::npos);
  EXPECT_NE(msg.find(" SCHEDULES EXPIRED: "), std::string::npos);
  EXPECT_NE(msg.find("<title>New Page 1</title>"), std::string::npos);

  // A second build (the next company-year) replaces the working table.
  g.softrun = 7;
  menuload(session, g, seat.path());
  EXPECT_EQ(session.workspace().at(kMenuArea)->count(), 1u);
  EXPECT_NE(readAll(pages.menuPage).find("Shares &amp; Insurance Maintainence"), std::string::npos);
}

TEST_F(MenuPageTest, EachSeatWritesIntoAFolderOfItsOwnThatGoesWithIt) {
  fs::path first, second;
  {
    SeatFolder a(dir.string());
    SeatFolder b(dir.string());
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), dir / "tempdata");
    writeMenuPages(a.path(), {});
    writeMenuPages(b.path(), {});
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
}  // namespace orv::programs
