#pragma once
// Outside programs (the spreadsheet program's converter, the print spooler)
// started with an argument vector, never through a shell, so that no file
// name or template path typed by a user is ever read as a command.
//
// A run that waits on a person's screen shows the session's wait window
// with Cancel while the program works; Cancel (or the time limit) ends the
// program. The messages of a run that did not succeed name the program and
// the file the user can still use (the filled copy).
//
// The spreadsheet program converts with a profile of its own in a folder
// made for the one conversion (mkdtemp, mode 0700) inside the seat's
// runtime folder, checked to be this user's, and removed afterwards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {
class Session;
}

namespace orv::programs::print {

// The full path of `program` on PATH, or "" when it is not there.
std::string findProgram(const std::string& program);

struct ProgramRun {
  enum class Outcome {
    Ended,      // it ran to its end; `status` is its exit status
    Missing,    // not on PATH (or not executable)
    NotStarted, // the system refused to start it
    TimedOut,   // killed at the time limit
    Cancelled,  // killed on the user's Cancel
  } outcome = Outcome::NotStarted;
  int status = -1;
  std::string program;  // argv[0] as asked
  bool succeeded() const { return outcome == Outcome::Ended && status == 0; }
};

// Polled about every 20 ms while the program runs; returning false cancels
// the run (the program is killed).
using KeepWaiting = std::function<bool()>;

// Runs argv[0] (a full path or a name looked up on PATH) with the other
// elements as its arguments, its output discarded, and waits up to
// `timeoutSeconds` for it to end.
ProgramRun runOutsideProgram(const std::vector<std::string>& argv, int timeoutSeconds,
                             const KeepWaiting& keepWaiting = {});
// The same in the session's wait window: `text` and a Cancel button.
ProgramRun runOutsideProgram(Session& session, const std::vector<std::string>& argv, int timeoutSeconds,
                             const std::string& text);
// As runOutsideProgram without a window; returns the exit status, -1 when
// it could not be started or was killed.
int runProgram(const std::vector<std::string>& argv, int timeoutSeconds = 120);

// Why a run did not succeed, in a sentence naming the program: "The program
// \"lp\" is not installed", "... was cancelled", "... did not finish within
// 60 seconds", "... ended with status 2"; then, when `file` is given, where
// the user finds it ("The filled copy is " + file + ".").
std::string programFailure(const ProgramRun& run, const std::string& file = {});

// The seat's runtime folder: $XDG_RUNTIME_DIR, else /tmp/orv-<uid> (made
// 0700 when missing). Accepted only as a real folder (no symbolic link)
// owned by this user that no one else may enter or write (no group or other
// bits); nullopt, with `why` said, otherwise.
std::optional<std::string> seatRuntimeFolder(std::string* why = nullptr);

// A folder of the seat's own for one use: made with mkdtemp (0700) in the
// seat's runtime folder, its owner checked after creation, removed with
// everything in it when the object ends.
class PrivateFolder {
 public:
  // `prefix`: the name's beginning ("orv-soffice-"). Throws
  // std::runtime_error saying why when the folder cannot be made or is not
  // this user's.
  explicit PrivateFolder(const std::string& prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Copies `source` into `target` through a descriptor opened 0600 (the
// target, created or emptied, is the seat's own whatever the mask or the
// source's mode; a link at either name is refused). False, `why` said, on
// failure; a half-written target is removed.
bool copyToOwnFile(const std::string& source, const std::string& target, std::string* why = nullptr);
// Writes the bytes of `source` (not a link) into the open descriptor `fd`
// (its mode is the descriptor's file's own; nothing of the source's is
// taken).
bool copyFileInto(const std::string& source, int fd, std::string* why = nullptr);

// What a conversion to PDF did.
struct PdfConversion {
  std::string pdf;       // the PDF (mode 0600), "" when none was made
  ProgramRun run;        // the converter's run
  std::string problem;   // why there is no PDF, naming the program; "" when there is one
};

// Converts a workbook to PDF in `folder` with LibreOffice (soffice
// --headless --convert-to pdf) using a PrivateFolder profile, in the
// session's wait window when `session` is given. The PDF is made the
// seat's own (0600).
PdfConversion convertWorkbookToPdf(Session* session, const std::string& workbook, const std::string& folder,
                                   int timeoutSeconds = 180);

}  // namespace orv::programs::print
