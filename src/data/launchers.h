#pragma once
// Desktop launchers of an installation: one `.desktop` file (the Linux
// desktop entry format) for each menu group the program can start in, so a
// clerk moves between the inventory, accounts and utilities menus from the
// desktop instead of editing `softrun` in orv.ini and starting again.
#include <filesystem>
#include <string>
#include <vector>

namespace orv::data {

// A menu group the program can start in: `orv DIR --menu N`.
struct MenuGroup {
  int softrun;        // the value of `--menu` (orv.ini's `softrun`)
  const char* file;   // the launcher's file name, without the folder
  const char* title;  // the launcher's name on the desktop
};
const std::vector<MenuGroup>& menuGroups();

// True when `softrun` names one of the menu groups.
bool knownMenuGroup(int softrun);

// Writes the launchers into `<installation>/launchers/`, each starting
// `program` (the desktop program, an absolute path) on the installation in
// its menu group, and returns their paths. Both paths are made absolute;
// they are quoted as the desktop entry format asks, so folders with blanks
// or quotes stay one argument. Files are written whole (a temporary file
// renamed over the old one). Throws InstallError when the folder cannot be
// written.
std::vector<std::filesystem::path> writeLaunchers(const std::filesystem::path& installation,
                                                  const std::filesystem::path& program);

// One argument of a desktop entry's Exec line, quoted and escaped.
std::string desktopExecArgument(const std::string& argument);

}  // namespace orv::data
