#pragma once
// The user's menu as the main menu shows it: `menuload` builds the working
// menu table `mnu` from the built-in menu under the user's rights and writes
// the menu page (streeview.htm with its script and style sheet) and the
// message page (msg.htm) into a folder of the seat's own.
//
// Every caption and description is written as HTML text (escaped), so a
// caption taken from a setting cannot become markup. The files are UTF-8.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/company_globals.h"
#include "data/menu_tree.h"
#include "lib/session.h"

namespace orv::programs {

// The work area and alias the working menu table is kept in while the main
// menu is open.
inline constexpr int kMenuArea = 151;
inline constexpr const char* kMenuAlias = "mnu";

// A folder of one seat under the installation's tempdata/, created with a
// unique name when the object is made (two seats never share one) and
// removed with everything in it when the object goes.
class SeatFolder {
 public:
  // Throws engine::FileError when tempdata/ cannot hold a new folder.
  explicit SeatFolder(const std::string& installFolder);
  ~SeatFolder();
  SeatFolder(const SeatFolder&) = delete;
  SeatFolder& operator=(const SeatFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The files of one build.
struct MenuPages {
  std::filesystem::path menuPage;     // streeview.htm
  std::filesystem::path messagePage;  // msg.htm
  std::vector<data::MenuRow> rows;    // the working menu table's rows
};

// `text` as HTML text: & < > " and ' replaced by their entities.
std::string htmlText(std::string_view text);

// The menu page for these rows: the tree of top menus (under 0) with their
// items; deeper rows (an item under an item) down to the fourth level.
// Items whose top menu is not among the rows are left out.
std::string menuPageHtml(const std::vector<data::MenuRow>& rows);
std::string menuScript();
std::string menuStyleSheet();
std::string messagePageHtml();

// Writes the four page files into `folder` (which must exist), replacing
// those of an earlier build. Throws engine::FileError when one cannot be
// written.
MenuPages writeMenuPages(const std::filesystem::path& folder,
                         const std::vector<data::MenuRow>& rows);

// The rows of the rights table open under the alias `udata` (none when it
// is not open).
std::vector<data::RightsRow> rightsRows(Session& session);

// Builds the menu of `company.usercd` for the selector `company.softrun`:
// the working menu table is put in work area 151 as `mnu` (an in-memory
// table with the fields code, under, name, menuid, popkey and desc, replacing
// the previous one) and the pages are written into `folder`.
MenuPages menuload(Session& session, const data::CompanyGlobals& company,
                   const std::filesystem::path& folder);

}  // namespace orv::programs
