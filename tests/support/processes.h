#pragma once
// Runs a body in several child processes released at the same moment, as
// several seats working at once. Each child runs `body(index)` and exits with
// its result (an exception counts as 1); the parent waits for all of them and
// returns their exit codes in order (-1 for a child that did not exit).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace orv::testing {

inline std::vector<int> runTogether(int count, const std::function<int(int index)>& body) {
  int go[2];
  if (pipe(go) != 0) return std::vector<int>(count, -1);
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 1) _exit(2);
      int status = 1;
      try {
        status = body(i);
      } catch (...) {
        status = 1;
      }
      _exit(status);  // no destructors of the parent's objects run here
    }
    children.push_back(pid);
  }
  close(go[0]);
  std::vector<char> start(static_cast<size_t>(count), 'G');
  ssize_t written = write(go[1], start.data(), start.size());
  close(go[1]);
  std::vector<int> codes;
  for (pid_t pid : children) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        written != static_cast<ssize_t>(count)) {
      codes.push_back(-1);
      continue;
    }
    codes.push_back(WEXITSTATUS(status));
  }
  return codes;
}

// Runs `body` in one child process and returns its wait status (an
// exception exits with 3).
inline int runChild(const std::function<void()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      body();
    } catch (...) {
      code = 3;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

inline bool killedBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

}  // namespace orv::testing
