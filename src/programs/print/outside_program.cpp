/*
 * Starts other programs, waits for them with a time limit, and builds the conversion of a workbook
 * to PDF on top of that. Both forms of runOutsideProgram go through start, poll the child until it
 * ends or must be killed, and let finish translate the raw wait status. The conversion works
 * inside a PrivateFolder and copies the PDF out before that folder is removed. Failures of a run
 * travel in ProgramRun and become sentences in programFailure, while the file helpers report
 * through an optional `why`.
 */
#include "programs/print/outside_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "lib/session.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace orv::programs::print {
namespace fs = std::filesystem;

std::string findProgram(const std::string& program) {
  // A name with a slash is taken as a path and is not searched for on PATH.
  if (program.find('/') != std::string::npos) {
    return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Traced for "/usr/bin:/bin" (13 characters): start 0 finds the colon at 8, start 9 runs to 13,
  // and start 14 ends the loop.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // An empty entry, which a shell takes as the current folder, is skipped.
    if (end > start) {
      std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

namespace {

// A started program and its reaping.
struct Child {
  pid_t pid = 0;
  // The raw value from waitpid, to be read with the W... macros and only after the child has
  // ended.
  int status = 0;
  // Once this is true the pid has been given back to the system and may be reused, so it must not
  // be signalled or waited for again.
  bool ended = false;
  bool poll() {
    if (ended) return true;
    // WNOHANG returns 0 at once while the program runs, so polling does not hold up the time limit
    // or Cancel.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) ended = true;
    return ended;
  }
  void kill() {
    if (ended) return;
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait follows it; it reaps the child, which would
    // otherwise stay as a zombie, and is repeated when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended = true;
  }
};

// Starts the program; Missing or NotStarted in `run` when it cannot.
std::optional<Child> start(const std::vector<std::string>& argv, ProgramRun& run) {
  // An empty vector leaves `run` at its initial NotStarted, with no program name.
  if (argv.empty()) return std::nullopt;
  run.program = argv[0];
  const std::string program = findProgram(argv[0]);
  if (program.empty()) {
    run.outcome = ProgramRun::Outcome::Missing;
    return std::nullopt;
  }
  std::vector<char*> args;
  // posix_spawn wants char* for historical reasons but does not change the texts. The pointers
  // lead into argv, which must outlive the call, and the list must end with a null.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading /dev/null gives end of file at once, so the program cannot sit waiting for input from
  // a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Child child;
  // The full path says what to run, while args[0] stays the name as asked. The error comes back as
  // the return value, not in errno.
  const int rc = ::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.outcome = ProgramRun::Outcome::NotStarted;
    return std::nullopt;
  }
  return child;
}

// An exit with 2 gives status 2; death by a signal has no exit status and gives -1, so succeeded()
// is false for it.
void finish(Child& child, ProgramRun& run) {
  if (WIFEXITED(child.status)) {
    run.outcome = ProgramRun::Outcome::Ended;
    run.status = WEXITSTATUS(child.status);
  } else {
    run.outcome = ProgramRun::Outcome::Ended;
    run.status = -1;
  }
}

}  // namespace

ProgramRun runOutsideProgram(const std::vector<std::string>& argv, int timeoutSeconds, const KeepWaiting& keepWaiting) {
  ProgramRun run;
  std::optional<Child> child = start(argv, run);
  if (!child) return run;
  // The steady clock is used because a change of the system time must not shorten or stretch the
  // limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  // Polling comes before the deadline check, so a program found ended counts as Ended even when
  // the limit has just passed.
  while (!child->poll()) {
    if (std::chrono::steady_clock::now() > deadline) {
      child->kill();
      run.outcome = ProgramRun::Outcome::TimedOut;
      return run;
    }
    if (keepWaiting && !keepWaiting()) {
      child->kill();
      run.outcome = ProgramRun::Outcome::Cancelled;
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  finish(*child, run);
  return run;
}

ProgramRun runOutsideProgram(Session& session, const std::vector<std::string>& argv, int timeoutSeconds,
                             const std::string& text) {
  ProgramRun run;
  std::optional<Child> child = start(argv, run);
  if (!child) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool late = false;
  const bool ended = session.ui().waitWhile(text, [&] {
    // False stops the waiting both when the program has ended and when time is up; `late` tells
    // the two apart afterwards.
    if (child->poll()) return false;
    late = std::chrono::steady_clock::now() > deadline;
    return !late;
  });
  // The child's own state decides, not the result of waitWhile: still not ended and not late means
  // the user cancelled.
  if (!child->ended) {
    child->kill();
    run.outcome = late ? ProgramRun::Outcome::TimedOut : ProgramRun::Outcome::Cancelled;
    return run;
  }
  (void)ended;
  finish(*child, run);
  return run;
}

int runProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
  const ProgramRun run = runOutsideProgram(argv, timeoutSeconds);
  // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
  return run.outcome == ProgramRun::Outcome::Ended ? run.status : -1;
}

std::string programFailure(const ProgramRun& run, const std::string& file) {
  const std::string name = "The program \"" + run.program + "\"";
  std::string why;
  switch (run.outcome) {
    case ProgramRun::Outcome::Missing: why = name + " is not installed."; break;
    case ProgramRun::Outcome::NotStarted: why = name + " could not be started."; break;
    case ProgramRun::Outcome::TimedOut: why = name + " did not finish in time and was stopped."; break;
    case ProgramRun::Outcome::Cancelled: why = name + " was cancelled."; break;
    case ProgramRun::Outcome::Ended:
      // Status 0 comes here when the program ended well but the expected file is not there, hence
      // "made nothing".
      why = run.status == 0 ? name + " made nothing." : name + " ended with status " + std::to_string(run.status) + ".";
      break;
  }
  if (!file.empty()) why += " The filled copy is " + file + ".";
  return why;
}

namespace {

// A folder no one but this user may enter or change: a real folder (not a
// link), this user's, without group or other bits.
bool ownPrivateFolder(const std::string& path, std::string* why) {
  struct stat st {};
  // lstat looks at the link itself, where stat would judge the folder it points to.
  if (::lstat(path.c_str(), &st) != 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
    if (why) *why = path + " is not a folder of its own (a link or a file)";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    if (why) *why = path + " belongs to another user";
    return false;
  }
  // 0700 & 077 is 0 and passes; 0750 & 077 is 050 and is refused.
  if ((st.st_mode & 077) != 0) {
    if (why) *why = path + " may be entered or changed by other users";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> seatRuntimeFolder(std::string* why) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  // Only an absolute path is taken. One that then fails the folder check gives nullopt, without
  // falling back to /tmp.
  if (xdg != nullptr && xdg[0] == '/') {
    folder = xdg;
  } else {
    folder = "/tmp/orv-" + std::to_string(::geteuid());
    // An existing folder is not an error here: it may be left from an earlier run, and the check
    // below decides whether it is usable.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      if (why) *why = folder + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  if (!ownPrivateFolder(folder, why)) return std::nullopt;
  return folder;
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
  std::string why;
  const std::optional<std::string> runtime = seatRuntimeFolder(&why);
  if (!runtime) throw std::runtime_error("no private folder for the conversion: " + why);
  std::string pattern = *runtime + "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable string and
  // afterwards holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a folder in " + *runtime + ": " + std::strerror(errno));
  path_ = pattern;
  if (!ownPrivateFolder(path_, &why)) {
    path_.clear();  // not ours to remove
    throw std::runtime_error("no private folder for the conversion: " + why);
  }
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code form is used because a destructor must not throw.
  fs::remove_all(path_, ec);
}

bool copyFileInto(const std::string& source, int out, std::string* why) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) {
    if (why) *why = source + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A read of 0 is the end of the file and a success; a negative one is an error.
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      // write may take less than asked: of 65536 bytes with 40000 taken, the next round sends
      // 25536 from buf + 40000.
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  // errno is read before close, which could overwrite it.
  if (!ok && why) *why = source + ": " + std::strerror(errno);
  ::close(in);
  return ok;
}

bool copyToOwnFile(const std::string& source, const std::string& target, std::string* why) {
  // A file of another user at the name is replaced, never written into.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    if (why) *why = target + ": " + std::strerror(errno);
    return false;
  }
  // O_EXCL makes the open fail if anything has appeared at the name since the unlink, so the file
  // is newly made by this call.
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    if (why) *why = target + ": " + std::strerror(errno);
    return false;
  }
  // The mode is settled before the first byte is copied.
  bool ok = ::fchmod(out, 0600) == 0 && copyFileInto(source, out, why);
  // close can be the first to report a failed write, so its error counts too.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(target.c_str());
  return ok;
}

PdfConversion convertWorkbookToPdf(Session* session, const std::string& workbook, const std::string& folder,
                                   int timeoutSeconds) {
  PdfConversion result;
  result.run.program = "soffice";
  if (findProgram("soffice").empty()) {
    result.run.outcome = ProgramRun::Outcome::Missing;
    result.problem = programFailure(result.run, workbook);
    return result;
  }
  // The converter names its output after the workbook, so "note.xlsx" is expected as "note.pdf".
  const std::string name = fs::path(workbook).filename().replace_extension(".pdf").string();
  const fs::path pdf = fs::path(folder) / name;
  try {
    // A profile of this conversion's own: neither a LibreOffice the user has
    // open (which holds the default profile) nor another seat converting at
    // the same moment blocks or takes the conversion, and no other user can
    // have made it first. The PDF is made inside the private folder too and
    // only then copied out, the seat's own (0600) from its first byte.
    PrivateFolder work("orv-soffice-");
    const std::string profile = work.path() + "/profile";
    const std::string out = work.path() + "/out";
    const std::vector<std::string> argv{"soffice", "-env:UserInstallation=file://" + profile, "--headless",
                                        "--norestore", "--convert-to", "pdf", "--outdir", out, workbook};
    result.run = session ? runOutsideProgram(*session, argv, timeoutSeconds, "Converting to PDF ...")
                         : runOutsideProgram(argv, timeoutSeconds);
    const std::string made = out + "/" + name;
    std::error_code ec;
    // The exit status alone is not enough, since soffice can end with 0 without making a PDF. The
    // result must also be a regular file, not a link, and not empty.
    if (!result.run.succeeded() || !fs::is_regular_file(fs::symlink_status(made, ec)) || fs::file_size(made, ec) == 0) {
      result.problem = programFailure(result.run, workbook);
      return result;
    }
    std::string why;
    // The copy must be made inside this block: `work` removes its folder, with the PDF, when the
    // block ends.
    if (!copyToOwnFile(made, pdf.string(), &why)) {
      result.problem = why;
      return result;
    }
  } catch (const std::exception& e) {
    result.problem = e.what();
    return result;
  }
  result.pdf = pdf.string();
  return result;
}

}  // namespace orv::programs::print
