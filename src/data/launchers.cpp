/*
 * Writes one desktop entry for each row of the menu group table; its Exec line starts the program
 * on the installation folder with a `--menu` number. writeLaunchers builds each text in memory and
 * hands it to writeWhole, which puts it in place by a rename. Paths in the Exec line are escaped
 * twice: desktopExecArgument quotes the argument, then entryValue escapes the whole value.
 */
#include "data/launchers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "data/installation.h"

namespace orv::data {

namespace fs = std::filesystem;

const std::vector<MenuGroup>& menuGroups() {
  static const std::vector<MenuGroup> groups = {
      {1, "orv-inventory.desktop", "ORV Inventory"},
      {3, "orv-masters.desktop", "ORV Masters"},
      {4, "orv-accounts.desktop", "ORV Accounts"},
      {6, "orv-utilities.desktop", "ORV Utilities"},
      {7, "orv-shares.desktop", "ORV Shares and Insurance"},
  };
  return groups;
}

bool knownMenuGroup(int softrun) { return softrun >= 1 && softrun <= 7; }

std::string desktopExecArgument(const std::string& argument) {
  // Inside double quotes the format reserves ", `, $ and \, each escaped by
  // a backslash; a literal % is written %% in any argument.
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

namespace {

// A key's value in a desktop entry: one line, its backslashes escaped.
std::string entryValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

void writeWhole(const fs::path& file, const std::string& text) {
  // The temporary file lies in the launcher's own folder, so the rename stays within one file
  // system and swaps the old launcher for the new in one step.
  const fs::path temp = file.parent_path() / (file.filename().string() + ".new");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test brings a write error, such as a full disk, to light while the old
    // launcher is still untouched.
    out.flush();
    if (!out) throw InstallError("cannot write " + temp.string());
  }
  // A launcher is a program to start: readable and runnable by the
  // installation's group, written by its owner.
  ::chmod(temp.c_str(), 0750);
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) throw InstallError("cannot write " + file.string() + ": " + ec.message());
}

}  // namespace

std::vector<fs::path> writeLaunchers(const fs::path& installation, const fs::path& program) {
  std::error_code ec;
  const fs::path dir = fs::absolute(installation, ec).lexically_normal();
  if (ec) throw InstallError("cannot find " + installation.string() + ": " + ec.message());
  const fs::path exe = fs::absolute(program, ec).lexically_normal();
  if (ec) throw InstallError("cannot find " + program.string() + ": " + ec.message());
  const fs::path folder = dir / "launchers";
  fs::create_directories(folder, ec);
  if (ec) throw InstallError("cannot create " + folder.string() + ": " + ec.message());

  std::vector<fs::path> written;
  for (const MenuGroup& g : menuGroups()) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    text += "Name=" + entryValue(g.title) + "\n";
    text += "Comment=" + entryValue("Accounts and inventory of the installation in " + dir.string()) + "\n";
    // The order of the two escapes matters. A folder `/a$b` is first quoted as `"/a\$b"`, and
    // entryValue then doubles the backslash, giving `"/a\\$b"` in the file.
    text += "Exec=" + entryValue(desktopExecArgument(exe.string()) + " " + desktopExecArgument(dir.string()) +
                                 " --menu " + std::to_string(g.softrun)) +
            "\n";
    text += "Path=" + entryValue(dir.string()) + "\n";
    text += "Terminal=false\n"
            "Categories=Office;Finance;\n";
    const fs::path file = folder / g.file;
    writeWhole(file, text);
    written.push_back(file);
  }
  return written;
}

}  // namespace orv::data
