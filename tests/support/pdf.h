#pragma once
// Workbooks as a printer gets them: converted to PDF by LibreOffice in one
// run for a whole group of files, and read back with poppler's pdftotext
// and pdfinfo. Tests skip when the programs are not installed (the test
// command installs them).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orv::testing {

inline std::string programOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Runs argv (argv[0] a full path; no shell) and returns what it wrote to
// its standard output; `status` gets its exit status (-1 when it did not
// exit).
inline std::string programOutput(const std::vector<std::string>& argv, int* status = nullptr) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

inline bool pdfToolsPresent() {
  return !programOnPath("soffice").empty() && !programOnPath("pdftotext").empty() &&
         !programOnPath("pdfinfo").empty();
}

// Converts every file to PDF in `folder` with one LibreOffice run and a
// profile of its own; returns the PDFs in the order of the files.
inline std::vector<std::filesystem::path> convertAllToPdf(const std::vector<std::filesystem::path>& files,
                                                          const std::filesystem::path& folder) {
  const std::filesystem::path profile = folder / "lo-profile";
  std::vector<std::string> argv{programOnPath("soffice"), "-env:UserInstallation=file://" + profile.string(),
                                "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                                folder.string()};
  for (const auto& f : files) argv.push_back(f.string());
  programOutput(argv);
  std::error_code ec;
  std::filesystem::remove_all(profile, ec);
  std::vector<std::filesystem::path> pdfs;
  for (const auto& f : files) pdfs.push_back(folder / f.filename().replace_extension(".pdf"));
  return pdfs;
}

// The text of each page, laid out as printed.
inline std::vector<std::string> pdfPages(const std::filesystem::path& pdf) {
  std::string text = programOutput({programOnPath("pdftotext"), "-layout", pdf.string(), "-"});
  std::vector<std::string> pages;
  std::size_t start = 0, ff;
  while ((ff = text.find('\f', start)) != std::string::npos) {
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  if (start < text.size() && text.find_first_not_of(" \n", start) != std::string::npos) {
    pages.push_back(text.substr(start));
  }
  return pages;
}

// pdfinfo's "Page    N size: W x H pts" of one page, as {W, H} in points.
inline std::pair<double, double> pdfPageSize(const std::filesystem::path& pdf, int page) {
  std::string info = programOutput({programOnPath("pdfinfo"), "-f", std::to_string(page), "-l",
                                    std::to_string(page), pdf.string()});
  std::size_t at = info.find("size:");
  if (at == std::string::npos) return {0, 0};
  double w = 0, h = 0;
  std::sscanf(info.c_str() + at, "size: %lf x %lf", &w, &h);
  return {w, h};
}

}  // namespace orv::testing
