#pragma once
// The built-in menu: seven top menus and their items, each item with the
// menu id that keys a user's rights, the main menu's dispatch and the logs.
// `menulist` turns it into the rows of the working menu table for one user.
#include <string>
#include <string_view>
#include <vector>

namespace orv::data {

// When a conditional item is present, by the company's business type.
enum class MenuCondition { Always, Busstype5, Busstype145, Busstype4, Busstype14 };

struct MenuItem {
  int under;                // the top menu (1-7) the item belongs to
  const char* caption;      // "" for `batchmas`, whose caption follows LBL_SERIAL
  const char* menuid;
  const char* popkey;
  const char* description;
  MenuCondition condition;
};

struct TopMenu {
  int code;
  const char* caption;
  const char* popkey;
  const char* description;
};

const std::vector<TopMenu>& topMenus();
// Every item in table order, conditional ones included.
const std::vector<MenuItem>& menuItems();
bool menuItemPresent(const MenuItem& item, int busstype);

// One row of the working menu table `mnu`.
struct MenuRow {
  int code = 0;
  int under = 0;
  std::string name;  // the caption in proper case
  std::string menuid;
  std::string popkey;
  std::string desc;
};

// A rights row as the menu filter reads it.
struct RightsRow {
  std::string ucode;
  std::string fcd;
  int lv = 0;
  int und = 0;
};

// Builds the user's menu: the top menus of the selector and the items for
// which `rights` holds a row of `usercd` in the selector's groups with a
// level other than 2. A run type other than "MENU" lists every row unchecked.
std::vector<MenuRow> menulist(std::string_view runType, int softrun, int busstype,
                              std::string_view lblSerial, std::string_view usercd,
                              const std::vector<RightsRow>& rights);

// "GST REPORTS" -> "Gst Reports": the first letter and every letter after a
// blank in capitals, all others small.
std::string properCase(std::string_view text);

}  // namespace orv::data
