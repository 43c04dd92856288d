#pragma once

// Running a conversion in a child process, so that limits set there (file
// size, address space) and signals cannot touch the test runner, and the
// child's verdict comes back as its exit status.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "UFileAsc.h"
#include "UPlatform.h"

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
// instead of the process being killed, as the programs ask at start.
inline void LimitFileSize(rlim_t bytes) {
  korvane::IgnoreFileSizeLimitSignal();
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

// True when process `pid` holds a file open in `folder` other than
// `source`: the file its conversion writes, named or not (an unnamed one
// reads "folder/#1234 (deleted)"). Both paths are canonical.
inline bool HoldsOutputIn(pid_t pid, const std::string& folder, const std::string& source) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target.rfind(folder + "/", 0) == 0 && target != source) return true;
  }
  return false;
}

// A conversion paused at the right moment: every read of `source` waits for
// this process's answer (fanotify permission events), and at the first read
// made once the child writes its output in `folder`, `act` runs (move the
// folder, send a signal) before the read goes on. `start` forks the child
// and returns its pid.
struct PausedRun {
  std::string skipped;  // why it could not run here; empty when it ran
  int status = 0;       // the child's wait status
  bool acted = false;
};

inline PausedRun RunPausedAtRead(const std::string& source, const std::string& folder,
                                 const std::function<pid_t()>& start,
                                 const std::function<void(pid_t)>& act) {
  PausedRun run;
  int fan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
  if (fan < 0) {
    run.skipped = std::string("fanotify needs CAP_SYS_ADMIN: ") + std::strerror(errno);
    return run;
  }
  if (::fanotify_mark(fan, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, source.c_str()) != 0) {
    run.skipped = std::string("this file system gives no fanotify permission events: ") +
                  std::strerror(errno);
    ::close(fan);
    return run;
  }
  std::string canonicalFolder = std::filesystem::canonical(folder).string();
  std::string canonicalSource = std::filesystem::canonical(source).string();
  pid_t child = start();
  for (;;) {
    if (::waitpid(child, &run.status, WNOHANG) == child) break;
    pollfd p{fan, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    alignas(fanotify_event_metadata) char buffer[4096];
    ssize_t length = ::read(fan, buffer, sizeof buffer);
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (; FAN_EVENT_OK(event, length); event = FAN_EVENT_NEXT(event, length)) {
      if ((event->mask & FAN_ACCESS_PERM) && !run.acted &&
          HoldsOutputIn(child, canonicalFolder, canonicalSource)) {
        act(child);
        run.acted = true;
      }
      fanotify_response response{event->fd, FAN_ALLOW};
      ::write(fan, &response, sizeof response);
      if (event->fd >= 0) ::close(event->fd);
    }
  }
  ::close(fan);
  return run;
}

// From here on, this process and what it runs cannot open unnamed files
// (O_TMPFILE fails as on a file system without them), so that the named
// temporary file is the one put to the test. False where this cannot be done.
inline bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  constexpr unsigned kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  // Low half of the third argument of openat: its flags.
  constexpr unsigned kFlags = offsetof(seccomp_data, args) + 2 * sizeof(__u64);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlags),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace korvane::test
