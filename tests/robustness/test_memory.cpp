// Running out of memory while loading is one more conversion failure: the
// reporter is told once and the destination is left alone, the process does
// not die. The address space is limited in a child process; AddressSanitizer
// reserves terabytes of shadow memory and cannot run under such a limit, so
// the test is skipped in sanitized builds.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "FaultSupport.h"
#include "TestConvert.h"
#include "TestFiles.h"
#include "UFootprintTable.h"
#include "UPinOrder.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ASAN 1
#endif
#endif

namespace korvane {
namespace {

#ifndef KORVANE_ASAN
// Address space the process already uses, from /proc/self/statm (pages).
rlim_t CurrentAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}
#endif

TEST(Memory, RunningOutWhileLoadingIsReportedOnce) {
#ifdef KORVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  test::ScratchDir dir;
  // One 96 MB line: held whole while it is split, so it cannot fit in the
  // 48 MB allowed above what the process already uses.
  std::string source = dir.Path("net.sdf");
  {
    std::ofstream out(source, std::ios::binary);
    out << "*PARTLIST\r\nR1,";
    std::string block(1 << 20, 'v');
    for (int n = 0; n < 96; ++n) out << block;
    out << ",x,PACKAGE=DIL08\r\n\r\n*NETLIST\r\n";
  }
  std::string old = dir.Write("net.asc", "old\r\n");
  auto names = dir.Names();
  int status = test::InChild([&] {
    // The collator is made before the limit: only the conversion must fail.
    PinCollator::ForUserLocale();
    rlim_t limit = CurrentAddressSpace() + (48u << 20);
    rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
    return test::ConvertAndClassify(source);
  });
  EXPECT_EQ(status, test::Reported(ConversionErrorKind::OutOfMemory));
  EXPECT_EQ(test::ReadFile(old), "old\r\n");
  EXPECT_EQ(dir.Names(), names);
  // The message names the limit the user set, which explains a failure on
  // a machine with memory to spare.
  int named = test::InChild([&] {
    PinCollator::ForUserLocale();
    rlim_t limit = CurrentAddressSpace() + (48u << 20);
    rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
    ConversionOutcome outcome;
    if (ConvertNetlist(source, &outcome) || !outcome.error) return 2;
    const std::string& detail = outcome.error->detail();
    return detail.starts_with("mémoire insuffisante : l'espace d'adressage du programme est limité à ") &&
                   detail.ends_with(" Mo (ulimit -v)")
               ? 0
               : 3;
  });
  EXPECT_EQ(named, 0);
#endif
}

// The checks run on the converting thread: a conversion needs no thread
// that a process limit (ulimit -u, a container's pids.max) or a small
// address space could keep from starting. Each child makes sure first that
// a thread cannot start there, then converts a netlist far larger than what
// the checks once took without a thread.
TEST(Memory, ChecksNeedNoThread) {
#ifdef KORVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  // RLIMIT_NPROC binds every user but root.
  passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && !nobody) GTEST_SKIP() << "needs the system's user nobody";
  const std::string source = test::SyntheticNetlist(20000);
  std::unique_ptr<PinCollator> order = PinCollator::ForUserLocale();
  ConversionStats expected;
  const std::string text = test::ConvertText(source, &expected, order.get());
  ASSERT_FALSE(expected.warnings.empty());
  auto convertsAlike = [&] {
    try {
      std::thread([] {}).join();
      return 3;  // the limit let a thread start: it proves nothing
    } catch (const std::system_error&) {
    }
    ConversionStats stats;
    std::string converted = test::ConvertText(source, &stats, order.get());
    if (converted != text || stats.warnings.size() != expected.warnings.size()) return 2;
    for (std::size_t k = 0; k < stats.warnings.size(); ++k) {
      if (stats.warnings[k].text != expected.warnings[k].text) return 2;
    }
    return 0;
  };
  int processes = test::InChild([&] {
    if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) return 4;
    rlimit one{1, 1};
    ::setrlimit(RLIMIT_NPROC, &one);
    return convertsAlike();
  });
  EXPECT_EQ(processes, 0) << "under ulimit -u 1";
  // A thread's stack alone takes 8 MB of address space.
  int addressSpace = test::InChild([&] {
    rlim_t limit = CurrentAddressSpace() + (6u << 20);
    rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
    return convertsAlike();
  });
  EXPECT_EQ(addressSpace, 0) << "under an address-space limit";
#endif
}

// A large footprint table named by a long path: the path is kept once, not
// once a rule, so the table's memory follows its size. 100 000 rules and a
// 3 800-byte path took 400 MB when each rule had its copy of the path.
TEST(Memory, AFootprintTableKeepsItsNameOnce) {
#ifdef KORVANE_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#else
  std::string bytes;
  for (int n = 0; n < 100000; ++n) bytes += "R" + std::to_string(n) + ";P" + std::to_string(n) + "\n";
  const std::string name = "/" + std::string(3800, 'd') + "/empreintes.csv";
  int status = test::InChild([&] {
    rlim_t limit = CurrentAddressSpace() + (96u << 20);
    rlimit as{limit, limit};
    ::setrlimit(RLIMIT_AS, &as);
    try {
      return FootprintTable::Parse(bytes, name).RuleCount() == 100000 ? 0 : 2;
    } catch (const std::bad_alloc&) {
      return 1;
    }
  });
  EXPECT_EQ(status, 0);
#endif
}

}  // namespace
}  // namespace korvane
