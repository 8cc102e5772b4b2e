// The outside-program runner: outcomes and their messages, the wait window
// with Cancel, the conversion's private profile folder and the PDF's mode.
#include "programs/print/outside_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/temp_dir.h"

namespace orv::programs::print::testing {
namespace {

namespace fs = std::filesystem;

// Puts `value` in an environment variable for a scope (unset: nullopt).
class EnvVar {
 public:
  // The old value is copied into old_ before setenv runs, because the pointer getenv returns may
  // stop being valid once the environment changes. A variable that was not set leaves old_ empty.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // Puts back the earlier value, or unsets the name if there was none. Nested guards on one name
  // therefore unwind correctly: a test's own XDG_RUNTIME_DIR gives way to the fixture's at the end
  // of its scope.
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Uses lstat, so a symbolic link reports its own mode and not its target's.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  // The mask keeps the set-id and sticky bits besides the nine permission bits, so a comparison
  // with 0600 or 0700 also fails if one of those is set.
  return st.st_mode & 07777;
}

class OutsidePrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin);
    fs::create_directories(runtime);
    // The mode is set explicitly because create_directories depends on the umask, and a runtime
    // folder that others may enter is refused.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  }
  // A program of the test's own on PATH.
  void program(const std::string& name, const std::string& body) {
    // A second call with the same name overwrites the script, which is how the conversion test
    // swaps one "soffice" for another.
    const fs::path file = bin / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
  }

  // The order of these members matters. The paths are built from tmp, the two guards read the
  // paths, and session is built on ui. Destruction runs backwards, so the environment is restored
  // before tmp goes.
  orv::testing::TempDir tmp{"orv_outside"};
  fs::path bin = tmp.dir / "bin";
  fs::path runtime = tmp.dir / "run";
  // The test's own folder comes first, so its scripts win over installed programs of the same
  // name. The system folders stay because the scripts call sleep, touch, mkdir and basename.
  EnvVar path{"PATH", bin.string() + ":/usr/bin:/bin"};
  EnvVar xdg{"XDG_RUNTIME_DIR", runtime.string()};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(OutsidePrograms, OutcomesAndTheirMessagesNameTheProgramAndTheCopy) {
  program("fine", "exit 0");
  program("fails", "exit 3");
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    ProgramRun::Outcome outcome;
    int status;
    std::string message;
  } cases[] = {
      {"ends well", {"fine"}, ProgramRun::Outcome::Ended, 0, "The program \"fine\" made nothing. The filled copy is /c.xlsx."},
      {"ends badly", {"fails"}, ProgramRun::Outcome::Ended, 3,
       "The program \"fails\" ended with status 3. The filled copy is /c.xlsx."},
      {"not installed", {"lp-not-here"}, ProgramRun::Outcome::Missing, -1,
       "The program \"lp-not-here\" is not installed. The filled copy is /c.xlsx."},
  };
  // A program that ends with 0 still gets a failure text here: programFailure then says that it
  // made nothing. A program that is not found has no exit status, hence the -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runOutsideProgram(session, c.argv, 30, "Working ...");
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(programFailure(run, "/c.xlsx"), c.message);
  }
  EXPECT_EQ(runProgram({"fails"}), 3);
}

TEST_F(OutsidePrograms, CancelInTheWaitWindowStopsTheProgram) {
  const fs::path marker = tmp.dir / "finished";
  // The script sleeps for 20 seconds, so it is still running when the scripted Cancel arrives.
  program("slow", "sleep 20\ntouch '" + marker.string() + "'");
  ui.cancelWaitAfter = 3;
  const ProgramRun run = runOutsideProgram(session, {"slow"}, 60, "Sending to the printer ...");
  EXPECT_EQ(run.outcome, ProgramRun::Outcome::Cancelled);
  // Without a copy's path the message leaves out the sentence about the filled copy.
  EXPECT_EQ(programFailure(run), "The program \"slow\" was cancelled.");
  const auto waits = ui.callsOf(ScriptedUi::Kind::WaitWhile);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].text, "Sending to the printer ...");
  EXPECT_EQ(waits[0].answer, "cancel");
  // Without Cancel the window stays until the program ends.
  ui.cancelWaitAfter.reset();
  program("quick", "exit 0");
  EXPECT_TRUE(runOutsideProgram(session, {"quick"}, 60, "Working ...").succeeded());
  // The list still holds the cancelled wait of the first run, so the last entry is the one to look
  // at.
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::WaitWhile).back().answer, "ended");
}

TEST_F(OutsidePrograms, ThePrivateFolderIsMadeInTheSeatsRuntimeFolderAndRemoved) {
  std::string made;
  {
    // The inner scope ends the folder's life before the check that it is gone; its path is kept in
    // made for that.
    PrivateFolder folder("orv-soffice-");
    made = folder.path();
    EXPECT_EQ(fs::path(made).parent_path(), runtime);
    EXPECT_EQ(fs::path(made).filename().string().rfind("orv-soffice-", 0), 0u);
    EXPECT_EQ(modeOf(made), 0700u);
    // A file inside makes sure the destructor can remove a folder that is not empty.
    std::ofstream(fs::path(made) / "inside") << "x";
  }
  EXPECT_FALSE(fs::exists(made));
  // Two at once never share a folder.
  PrivateFolder a("orv-soffice-"), b("orv-soffice-");
  EXPECT_NE(a.path(), b.path());
}

TEST_F(OutsidePrograms, ARuntimeFolderOthersMayEnterOrOwnIsRefused) {
  const fs::path good = tmp.dir / "good";
  fs::create_directories(good);
  // The link's target would be accepted by itself, so that case can fail only because the path is
  // a link.
  fs::permissions(good, fs::perms::owner_all, fs::perm_options::replace);
  struct Case {
    const char* what;
    std::function<fs::path()> make;
  } cases[] = {
      {"open to the group", [&] {
         const fs::path p = tmp.dir / "group";
         fs::create_directories(p);
         fs::permissions(p, static_cast<fs::perms>(0770), fs::perm_options::replace);
         return p;
       }},
      {"open to everyone (as /tmp)", [&] {
         const fs::path p = tmp.dir / "world";
         fs::create_directories(p);
         fs::permissions(p, static_cast<fs::perms>(01777), fs::perm_options::replace);
         return p;
       }},
      {"a link to a private folder", [&] {
         const fs::path p = tmp.dir / "link";
         fs::create_directory_symlink(good, p);
         return p;
       }},
      {"a file", [&] {
         const fs::path p = tmp.dir / "file";
         std::ofstream(p) << "x";
         return p;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = c.make();
    // Hides the fixture's runtime folder for one round; the guard's destructor brings it back
    // before the next case.
    EnvVar runtimeHere("XDG_RUNTIME_DIR", folder.string());
    // Both levels are checked: the lookup yields nothing, and PrivateFolder throws instead of
    // making its folder somewhere else.
    EXPECT_EQ(seatRuntimeFolder(), std::nullopt);
    EXPECT_THROW(PrivateFolder("orv-soffice-"), std::runtime_error);
  }
  EXPECT_TRUE(fs::is_empty(good)) << "nothing made through the link";
}

// Another local user made the folder first: it is theirs, so it is refused.
TEST_F(OutsidePrograms, AFolderAnotherUserMadeFirstIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root here";
  const fs::path theirs = tmp.dir / "theirs";
  fs::create_directories(theirs);
  // With mode 0700 the permissions give no cause for refusal, so the owner is the only thing left
  // to object to.
  fs::permissions(theirs, fs::perms::owner_all, fs::perm_options::replace);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  {
    EnvVar runtimeHere("XDG_RUNTIME_DIR", theirs.string());
    std::string why;
    EXPECT_EQ(seatRuntimeFolder(&why), std::nullopt);
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
    EXPECT_THROW(PrivateFolder("orv-soffice-"), std::runtime_error);
  }
}

TEST_F(OutsidePrograms, ConversionUsesAPrivateProfileRemovesItAndLeavesAPdfOfTheSeatsOwn) {
  // A converter that notes its profile, writes into it and makes a PDF
  // open to everyone, as a careless converter would.
  const fs::path note = tmp.dir / "profile.txt";
  // The script takes the profile path from the -env:UserInstallation argument, the target folder
  // from the argument after --outdir and the workbook from the last argument. With umask 000 its
  // PDF comes out as 0666, so the 0600 expected below must be set by the conversion.
  program("soffice",
          "umask 000\n"
          "for a in \"$@\"; do case \"$a\" in -env:UserInstallation=file://*) p=\"${a#-env:UserInstallation=file://}\";; esac; done\n"
          "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; last=\"$a\"; done\n"
          "mkdir -p \"$p\" && echo x > \"$p/registrymodifications.xcu\" && echo \"$p\" > '" + note.string() + "'\n"
          "mkdir -p \"$out\" && b=$(basename \"$last\" .xlsx) && echo PDF > \"$out/$b.pdf\"");
  const fs::path folder = tmp.dir / "tempdata";
  fs::create_directories(folder);
  const fs::path workbook = folder / "ABCD1234.xlsx";
  std::ofstream(workbook) << "book";
  const PdfConversion c = convertWorkbookToPdf(&session, workbook.string(), folder.string());
  ASSERT_EQ(c.problem, "");
  EXPECT_EQ(c.pdf, (folder / "ABCD1234.pdf").string());
  EXPECT_EQ(modeOf(c.pdf), 0600u);
  std::string profile;
  std::getline(std::ifstream(note), profile);
  // The profile lies one level inside the private folder, so two steps up from it is the runtime
  // folder.
  EXPECT_EQ(fs::path(profile).parent_path().parent_path(), runtime) << profile;
  EXPECT_FALSE(fs::exists(fs::path(profile).parent_path())) << "the private folder is removed";
  EXPECT_TRUE(fs::is_empty(runtime));
  EXPECT_EQ(ui.callsOf(ScriptedUi::Kind::WaitWhile).size(), 1u);

  // A converter that makes nothing: no PDF, the reason names it and the copy.
  program("soffice", "exit 0");
  // The PDF of the first conversion still lies in the folder under the same name. The result must
  // be empty all the same, so a leftover file may not pass for a new one.
  const PdfConversion none = convertWorkbookToPdf(nullptr, workbook.string(), folder.string());
  EXPECT_EQ(none.pdf, "");
  EXPECT_EQ(none.problem, "The program \"soffice\" made nothing. The filled copy is " + workbook.string() + ".");
  EXPECT_TRUE(fs::is_empty(runtime));
  fs::remove(bin / "soffice");
  // Leaves only the test's folder on PATH; otherwise an installed soffice in /usr/bin could be
  // found.
  EnvVar onlyOurs("PATH", bin.string());
  EXPECT_EQ(convertWorkbookToPdf(nullptr, workbook.string(), folder.string()).problem,
            "The program \"soffice\" is not installed. The filled copy is " + workbook.string() + ".");
}

TEST_F(OutsidePrograms, OwnCopiesAre0600AndReplaceWhatStoodAtTheName) {
  const fs::path source = tmp.dir / "source";
  std::ofstream(source) << "content";
  fs::permissions(source, static_cast<fs::perms>(0644), fs::perm_options::replace);
  const fs::path victim = tmp.dir / "victim";
  std::ofstream(victim) << "keep";
  const fs::path target = tmp.dir / "target";
  fs::create_symlink(victim, target);  // another user's trap at the name
  // With no umask to help, the 0600 has to come from copyToOwnFile itself, as the source is 0644.
  // The old umask is restored before the first ASSERT, which could leave the test early.
  const mode_t before = ::umask(0);
  std::string why;
  const bool ok = copyToOwnFile(source.string(), target.string(), &why);
  ::umask(before);
  ASSERT_TRUE(ok) << why;
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(modeOf(target), 0600u);
  std::string text;
  std::getline(std::ifstream(target), text);
  EXPECT_EQ(text, "content");
  // The file behind the link must keep its text: the copy takes the place of the link and does not
  // write through it.
  std::getline(std::ifstream(victim), text);
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace orv::programs::print::testing
