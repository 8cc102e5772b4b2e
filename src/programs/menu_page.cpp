/*
 * Builds the main menu in two forms from one list of rows: the in-memory table `mnu` in its fixed
 * work area, and a set of HTML files in a folder. The control path starts in menuload, which
 * collects the user's rights, asks data::menulist for the rows, fills and places the table, and
 * then has the pages written. The page builders return plain strings, and writing them to disk is
 * kept apart in writeMenuPages. SeatFolder supplies a folder with a unique name and must outlive
 * the use of the pages, because its destructor removes them.
 */
#include "programs/menu_page.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/text.h"

namespace orv::programs {
namespace fs = std::filesystem;

SeatFolder::SeatFolder(const std::string& installFolder) {
  const std::string tempdata = engine::resolveForCreate(installFolder + "/tempdata");
  // The outcome of creating tempdata isn't tested here: if the folder is missing, mkdtemp fails
  // below and that raises the error.
  std::error_code ec;
  fs::create_directories(tempdata, ec);
  // mkdtemp replaces the six X characters inside this very string, which is why `pattern` is a
  // modifiable string and is read again as the final path.
  std::string pattern = tempdata + "/menuXXXXXX";
  // mkdtemp creates the folder itself, so the name is the seat's alone.
  if (!mkdtemp(pattern.data()))
    throw engine::FileError("cannot create a menu folder in " + tempdata + ": " +
                            std::strerror(errno));
  path_ = pattern;
}

SeatFolder::~SeatFolder() {
  // The error_code form of remove_all reports a failure without throwing a filesystem error; an
  // exception leaving a destructor would end the program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands of entities already written aren't escaped again.
  // Other bytes are copied as they are, which keeps UTF-8 sequences whole.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

std::string trimmed(const std::string& s) { return std::string(engine::trim(s)); }

// The result points into `rows`, so it holds only while that vector lives and isn't resized. The
// test against 0 keeps a row with code 0 from claiming the top menus, whose `under` is 0, as its
// children.
std::vector<const data::MenuRow*> childrenOf(const std::vector<data::MenuRow>& rows, int code) {
  std::vector<const data::MenuRow*> out;
  for (const auto& r : rows)
    if (r.under == code && r.under != 0) out.push_back(&r);
  return out;
}

void writeLink(std::ostringstream& out, const data::MenuRow& row, int indent) {
  // The `dsk:` prefix carries the menu id in the link's address, and the title is what the browser
  // shows while the pointer rests on the item. Trimming comes before escaping in the three texts.
  out << std::string(indent, ' ') << "<li><a href=\"dsk:" << htmlText(trimmed(row.menuid))
      << "\" title=\"" << htmlText(trimmed(row.desc)) << "\">" << htmlText(trimmed(row.name))
      << "</a></li>\n";
}

// An entry of level `level` (2 the children of a top menu, up to 4); its
// children, when it has some and a deeper level exists, as a list of their own.
void writeEntry(std::ostringstream& out, const std::vector<data::MenuRow>& rows,
                const data::MenuRow& row, int level, int indent) {
  // The level limit also ends the recursion if rows name each other as parents. A row at level 4
  // is written as a link even when it has children, and those are left out.
  const auto children = level < 4 ? childrenOf(rows, row.code) : std::vector<const data::MenuRow*>{};
  if (children.empty()) {
    writeLink(out, row, indent);
    return;
  }
  // An entry with children is written as plain text without its menu id: a click on it opens its
  // list and runs nothing.
  out << std::string(indent, ' ') << "<li>" << htmlText(trimmed(row.name)) << "\n";
  out << std::string(indent + 2, ' ') << "<ul>\n";
  for (const auto* child : children) writeEntry(out, rows, *child, level + 1, indent + 4);
  out << std::string(indent + 2, ' ') << "</ul>\n";
  out << std::string(indent, ' ') << "</li>\n";
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test because buffered text may reach the disk only now; a full disk would
  // otherwise go unnoticed. Opening and writing errors stay set on the stream and are caught by
  // the same test.
  out.close();
  if (!out) throw engine::FileError("cannot write " + file.string());
}

}  // namespace

std::string menuPageHtml(const std::vector<data::MenuRow>& rows) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      << "<link rel=\"stylesheet\" type=\"text/css\" href=\"streeview.css\">\n"
      << "<script src=\"streeview.js\"></script>\n</head>\n"
      << "<body onload=\"AdjustBullets()\">\n"
      << "<table width=\"100%\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
         "style=\"border-collapse: collapse\" bordercolor=\"#111111\">\n"
      << "<tr><td bgcolor=\"#CCFFCC\">\n"
      << "<p align=\"left\" style=\"text-indent: 6\"><b><i>"
         "<font face=\"Arial\" size=\"4\" color=\"#006400\">Options Available to \n"
      << "run: </font></i></b></p>\n</td></tr>\n</table>\n";
  // Nesting matters to the script: Expand looks for lists directly inside the clicked entry, and
  // AdjustBullets counts lists in page order. This outer list is number 0 and the wrapper of the
  // first top menu is number 1, so its loop from 2 starts at that menu's item list.
  out << "<ul style=\"display: block\" onclick=\"Expand(event)\">\n";
  out << "<li>MENU\n";
  for (const auto& top : rows) {
    if (top.under != 0) continue;
    // The explicit block style marks the wrapper as shown. AdjustBullets hides lists without it,
    // which is why the item list opened below carries no style and starts closed.
    out << std::string(12, ' ') << "<ul style=\"display: block\">\n";
    out << std::string(12, ' ') << "<li>" << htmlText(trimmed(top.name)) << "\n";
    out << std::string(14, ' ') << "<ul>\n";
    // Children of a top menu start at level 2, so writeEntry can go down two levels more. A top
    // menu without children still gets its empty list.
    for (const auto* child : childrenOf(rows, top.code)) writeEntry(out, rows, *child, 2, 16);
    out << std::string(14, ' ') << "</ul>\n";
    out << std::string(12, ' ') << "</li>\n";
    out << std::string(12, ' ') << "</ul>\n";
  }
  out << "</li>\n</ul>\n";
  out << "<p><font size=\"2\">Hold on Item to View Instant Help</font></p>\n";
  out << "</body>\n</html>\n";
  return out.str();
}

std::string menuScript() {
  // The raw string ends at the first closing parenthesis directly followed by a double quote, so
  // the script text must not contain that pair.
  return R"(// Opens and closes the lists of the menu tree.
var kOpenNode = "circle";   // bullet of an open entry
var kClosedNode = "disc";   // bullet of a closed entry
var kAttrNode = "square";
var kOpen = "block";        // a shown list
var kClosed = "none";       // a hidden list

function isList(node) {
  return node && node.nodeType === 1 && node.tagName === "UL";
}

// A click anywhere in the tree. On an entry with lists: shows or hides them.
// A click on a link finds no list and leaves the link to be followed.
// With Shift: every list inside the clicked element is shown or hidden at once.
function Expand(e) {
  e = e || window.event;
  var el = e.target || e.srcElement;
  if (!el) return;
  if (el.nodeType !== 1) el = el.parentNode;
  if (!e.shiftKey) {
    if (!el.firstChild) return;
    var found = null;
    for (var c = el.firstChild; c; c = c.nextSibling) {
      if (isList(c)) { found = c; break; }
    }
    if (!found) return;
    for (var d = el.firstChild; d; d = d.nextSibling) {
      if (isList(d)) d.style.display = (d.style.display === kClosed) ? kOpen : kClosed;
    }
    el.style.listStyleType = (found.style.display === kClosed) ? kClosedNode : kOpenNode;
  } else {
    var parentHidden = el.parentNode && el.parentNode.style &&
                       el.parentNode.style.display === kClosed;
    var bullet = (el.style.listStyleType === kOpenNode) ? kClosedNode : kOpenNode;
    var lists = el.getElementsByTagName("UL");
    for (var i = 0; i < lists.length; i++) {
      lists[i].style.display = parentHidden ? kOpen : kClosed;
      if (lists[i].parentNode) lists[i].parentNode.style.listStyleType = bullet;
    }
  }
}

// On loading: the top menus shown and closed, every item list hidden.
function AdjustBullets() {
  var lists = document.body.getElementsByTagName("UL");
  for (var i = 2; i < lists.length; i++) {
    var l = lists[i];
    if (l.style.display === kOpen) {
      l.parentNode.style.listStyleType = kOpenNode;
    } else {
      l.style.display = kClosed;
      l.parentNode.style.listStyleType = kClosedNode;
    }
  }
}
)";
}

std::string menuStyleSheet() {
  return "a:hover { color: red; }\n"
         "ul { cursor: pointer; font-weight: 700; margin-left: 15px; text-indent: 0; "
         "margin-top: 0; }\n"
         "a { font-weight: 200; text-decoration: none; }\n";
}

std::string messagePageHtml() {
  // The left padding of 100% puts the text beyond the right edge of its cell, and the animation
  // then moves it left by its own full width, so it runs across once in 40 seconds and starts
  // again.
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>New Page 1</title>\n"
         "<style>\na:hover { color: #FF0000; font-family: Arial; font-weight: bold; }\n"
         "body { margin-top: 0; margin-left: 0; background-color: #FFCC99; }\n"
         ".run { white-space: nowrap; overflow: hidden; }\n"
         ".run span { display: inline-block; padding-left: 100%; "
         "animation: run 40s linear infinite; }\n"
         "@keyframes run { from { transform: translateX(0); } to { transform: "
         "translateX(-100%); } }\n</style>\n</head>\n<body>\n"
         "<table width=\"100%\" border=\"0\">\n"
         "<tr><td class=\"run\" style=\"font-family: Arial; background-color: #FFCC99\">"
         "<span>SCHEDULES TO DO: </span></td></tr>\n"
         "<tr><td class=\"run\" style=\"font-family: Arial; color: white; "
         "background-color: #FF9966\"><span> SCHEDULES EXPIRED: </span></td></tr>\n"
         "</table>\n</body>\n</html>\n";
}

MenuPages writeMenuPages(const fs::path& folder, const std::vector<data::MenuRow>& rows) {
  MenuPages pages;
  pages.menuPage = folder / "streeview.htm";
  pages.messagePage = folder / "msg.htm";
  // The result keeps its own copy of the rows, independent of the caller's vector.
  pages.rows = rows;
  writeFile(pages.menuPage, menuPageHtml(rows));
  // The menu page names the script and the style sheet by these file names without a folder, so
  // the three must stay together and be renamed together. A failed write throws, and files written
  // before it stay behind.
  writeFile(folder / "streeview.js", menuScript());
  writeFile(folder / "streeview.css", menuStyleSheet());
  writeFile(pages.messagePage, messagePageHtml());
  return pages;
}

std::vector<data::RightsRow> rightsRows(Session& session) {
  std::vector<data::RightsRow> rows;
  engine::Table* udata = session.workspace().byAlias("udata");
  if (!udata) return rows;
  // The loop moves the record pointer of a table that others have open, so the position is kept
  // and put back afterwards.
  const std::uint32_t keep = udata->recno();
  for (udata->goTop(); !udata->eof(); udata->skip()) {
    const engine::Record r = udata->record();
    rows.push_back({r.text("ucode"), r.text("fcd"), static_cast<int>(r.number("lv")),
                    static_cast<int>(r.number("und"))});
  }
  // A kept number of 0 or beyond the last record is no row to go to. With 5 records, 6 is skipped,
  // and in an empty table nothing passes the test.
  if (keep >= 1 && keep <= udata->recordCount()) udata->go(keep);
  return rows;
}

MenuPages menuload(Session& session, const data::CompanyGlobals& company, const fs::path& folder) {
  const auto rows = data::menulist("MENU", company.softrun, static_cast<int>(company.BUSSTYPE),
                                   company.LBL_SERIAL, company.usercd, rightsRows(session));
  // The field widths are fixed here: numbers of five digits, and texts of 40, 10, 1 and 116
  // characters. The pages are built from `rows` and not from this table, so these widths don't
  // affect them.
  auto mnu = std::make_unique<engine::Cursor>(
      std::vector<engine::Field>{{"code", 'N', 5, 0},
                                 {"under", 'N', 5, 0},
                                 {"name", 'C', 40, 0},
                                 {"menuid", 'C', 10, 0},
                                 {"popkey", 'C', 1, 0},
                                 {"desc", 'C', 116, 0}},
      kMenuAlias);
  for (const auto& r : rows)
    mnu->appendRecord({{"code", engine::Value(r.code)},
                       {"under", engine::Value(r.under)},
                       {"name", engine::Value(r.name)},
                       {"menuid", engine::Value(r.menuid)},
                       {"popkey", engine::Value(r.popkey)},
                       {"desc", engine::Value(r.desc)}});
  // Appending moves through the table, so it is set back to its first row before it is handed
  // over.
  mnu->goTop();
  engine::Workspace& ws = session.workspace();
  // The caller's selected work area is remembered and selected again, so that placing `mnu`
  // doesn't change what later code works on.
  const int keep = ws.current();
  // Ownership passes to the workspace, and `mnu` must not be used after this line.
  ws.place(std::move(mnu), kMenuAlias, kMenuArea);
  ws.select(keep);
  // Comes last: if a file can't be written the exception leaves the new table in place, with the
  // pages missing or partly replaced.
  return writeMenuPages(folder, rows);
}

}  // namespace orv::programs
