#pragma once

// Running a conversion in a child process, so that limits set there (file
// size, address space) and signals cannot touch the test runner, and the
// child's verdict comes back as its exit status.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "UFileAsc.h"

namespace korvane::test {

// Exit statuses of a conversion child.
inline constexpr int kChildConverted = 1;     // ConvertNetlist returned true
inline constexpr int kChildBadReports = 2;    // false, but not reported exactly once
inline constexpr int kChildReportedBase = 10; // false, reported once: base + error kind

// Runs `body` in a child and returns its exit status, or 128 + the signal
// that ended it.
inline int InChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 100;
    try {
      code = body();
    } catch (...) {
      code = 101;
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Converts `source` and turns the outcome into an exit status: a failure
// that hands back its error gives kChildReportedBase + the error's kind.
inline int ConvertAndClassify(const std::string& source) {
  ConversionOutcome outcome;
  if (ConvertNetlist(source, &outcome)) return outcome.error ? kChildBadReports : kChildConverted;
  return outcome.error ? kChildReportedBase + static_cast<int>(outcome.error->kind())
                       : kChildBadReports;
}

inline int Reported(ConversionErrorKind kind) { return kChildReportedBase + static_cast<int>(kind); }

// Files may grow to `bytes` at most; past that, writes fail with EFBIG
// instead of the process being killed.
inline void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A well-formed netlist of `parts` parts and as many two-pin nets.
inline std::string SyntheticNetlist(std::size_t parts) {
  std::string text = "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n*PARTLIST,1\r\n";
  for (std::size_t n = 0; n < parts; ++n) {
    text += "R" + std::to_string(n) + ",10k,10k,EID=1,PACKAGE=DIL08\r\n";
  }
  text += "\r\n*NETLIST,1\r\n";
  for (std::size_t n = 0; n < parts; ++n) {
    text += "#" + std::to_string(n) + ",2\r\nR" + std::to_string(n) + ",PS,1\r\nR" +
            std::to_string(n + 1) + ",PS,2\r\n\r\n";
  }
  return text + "*GATES,0\r\n";
}

}  // namespace korvane::test
