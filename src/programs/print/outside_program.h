#pragma once
// Outside programs (the spreadsheet program's converter, the print spooler)
// started with an argument vector, never through a shell, so that no file
// name or template path typed by a user is ever read as a command.
#include <string>
#include <vector>

namespace orv::programs::print {

// The full path of `program` on PATH, or "" when it is not there.
std::string findProgram(const std::string& program);

// Runs argv[0] (a full path or a name looked up on PATH) with the other
// elements as its arguments, its output discarded, and waits up to
// `timeoutSeconds` for it to end (then it is killed). Returns its exit
// status; -1 when it could not be started or was killed.
int runProgram(const std::vector<std::string>& argv, int timeoutSeconds = 120);

}  // namespace orv::programs::print
