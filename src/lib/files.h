#pragma once
// Temporary names and small file procedures.
//
// A temporary name is drawn from the clock and its file created at once
// with an exclusive create, so the name belongs to the caller alone even
// when several seats share tempdata/ or excel/ (checking that the name is
// free and creating it later would let two seats draw the same name). The
// caller owns the (empty) file: it writes its table, index, copy or
// workbook over it and deletes it afterwards. The file is the seat's own
// (mode 0600): a workbook of accounts in the shared excel/ folder is no one
// else's to read.
#include <chrono>
#include <string>
#include <string_view>

namespace orv {

class Session;

// installation folder + tempdata/ + unique name + ".tmp": the file of every
// temporary table, index and copy.
std::string TMPFILE(Session& session);
// installation folder + excel/ + unique name + ".xls" / ".xlsx" / ".xml" / ".html".
std::string tmpxls(Session& session);
std::string tmpxlsx(Session& session);
std::string tmpxml(Session& session);
std::string tmphtml(Session& session);
// A unique name alone (no folder, no extension) whose name + ".HTM" is now
// created in the installation folder.
std::string tmphtm(Session& session);

// The mode of a temporary file as drawn.
inline constexpr unsigned kTemporaryFileMode = 0600;

// The modes of the installation's shared files: the folders are 2770 and
// the files 0660 (the group of the installation's seats may read and write,
// nobody else anything). Sets the process's file-creation mask so that every
// file and folder the program creates gets these modes (the set-group-id
// folders give them the installation's group). Returns the mask it replaced.
unsigned useInstallationModes();

// Removes the regular files directly in the installation's excel/ and
// tempdata/ folders whose last change is older than `age` (a day at
// start-up): the leftovers of seats that ended without cleaning up. Folders
// (a running seat's menu folder among them) are left alone, and a file that
// cannot be removed is skipped. Returns the number of files removed.
int removeStaleTemporaryFiles(const std::string& installFolder,
                              std::chrono::seconds age = std::chrono::hours(24));

// Appends `text` and a carriage return and line end to the file, creating
// it when missing. Throws engine::FileError when the file cannot be written.
void ErrorLog(const std::string& file, std::string_view text);

// Opens an HTML file for reading or printing. There is no word processor to
// drive here: the file is handed to the desktop's application through the
// session's ui, preview or not. A missing file does nothing.
void openHtmlinWrod(Session& session, const std::string& file, bool preview = false);

}  // namespace orv
