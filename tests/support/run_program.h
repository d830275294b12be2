#pragma once
// Runs a program as a user or a host would, for tests that look at exit
// statuses and printed text. Output goes through files in a scratch folder
// so that a large output cannot block the child.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramOutcome {
  int status = -1;  // exit status, or 128 + signal number when killed
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProgramOptions {
  // Added to the inherited environment ("NAME=value").
  std::vector<std::string> env;
  // Runs in the child just before the program starts (to drop privileges,
  // for instance).
  std::function<void()> in_child;
  // Runs in the parent with the child's pid before the wait (to signal it,
  // for instance).
  std::function<void(pid_t)> while_running;
};

inline ProgramOutcome RunProgram(const std::string& program, std::vector<std::string> args,
                                 const std::filesystem::path& scratch,
                                 const ProgramOptions& options = {}) {
  const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    for (const std::string& entry : options.env) putenv(const_cast<char*>(entry.c_str()));
    if (options.in_child) options.in_child();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (options.while_running) options.while_running(pid);
  ProgramOutcome r;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.status = 128 + WTERMSIG(wstatus);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace testsupport
