// Running out of memory while loading is one more conversion failure: the
// reporter is told once and the destination is left alone, the process does
// not die. The address space is limited in a child process; AddressSanitizer
// reserves terabytes of shadow memory and cannot run under such a limit, so
// the test is skipped in sanitized builds.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "FaultSupport.h"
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
