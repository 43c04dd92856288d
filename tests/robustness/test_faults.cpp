// Fault injection through real files: whatever goes wrong on the way, the
// failure is reported once, the file that was there before (the destination,
// or the source that is its own destination) is byte-identical afterwards,
// and no temporary file is left. The tests run as root on CI, so faults come
// from resource limits, file types and a folder moved away, never from
// permission bits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestConvert.h"
#include "TestFiles.h"
#include "UFileAsc.h"

namespace korvane {
namespace {

using test::InChild;
using test::ReadFile;
using test::Reported;
using test::ScratchDir;

const std::string kOldDestination = "the destination as it was before\r\n";

// A write that fails part-way: early (the first bytes), in the middle of a
// large text (one of the chunks written while converting), and at the very
// end (the last chunk, written before the commit). The source is either a
// .sdf beside an old .asc, or itself an .asc.
TEST(Faults, WriteFailingPartWayKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::size_t parts;
    rlim_t limit;
    bool sourceIsDestination;
  } cases[] = {
      {"first bytes", 10, 16, false},
      {"last chunk", 10, 200, false},
      {"middle chunk", 40000, 600 * 1024, false},
      {"just short", 40000, 0, false},  // limit: the whole text less one byte
      {"own destination, first bytes", 10, 16, true},
      {"own destination, middle chunk", 40000, 600 * 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string netlist = test::SyntheticNetlist(c.parts);
    rlim_t limit = c.limit;
    if (limit == 0) limit = test::ConvertText(netlist).size() - 1;
    std::string source;
    std::string kept;  // the file that must come through unchanged
    if (c.sourceIsDestination) {
      source = kept = dir.Write("net.asc", netlist);
    } else {
      source = dir.Write("net.sdf", netlist);
      kept = dir.Write("net.asc", kOldDestination);
    }
    std::string before = ReadFile(kept);
    std::vector<std::string> names = dir.Names();

    int status = InChild([&] {
      test::LimitFileSize(limit);
      return test::ConvertAndClassify(source);
    });
    EXPECT_EQ(status, Reported(ConversionErrorKind::DestinationNotWritten));
    EXPECT_EQ(ReadFile(kept), before);
    EXPECT_EQ(dir.Names(), names);
  }
}

// The destination is a folder, or a link into a folder that is gone; or a
// folder stands where the source was, or the source is gone, or it is a
// named pipe (which must not block: a watchdog ends a child that hangs).
TEST(Faults, SourceOrDestinationOfTheWrongKind) {
  enum class Fault { DestinationIsFolder, DestinationLinksIntoMissingFolder, SourceMissing, SourceIsFolder, SourceIsPipe };
  struct Case {
    const char* name;
    Fault fault;
    ConversionErrorKind kind;
  } cases[] = {
      {"destination is a folder", Fault::DestinationIsFolder, ConversionErrorKind::DestinationNotWritten},
      {"destination links into a missing folder", Fault::DestinationLinksIntoMissingFolder,
       ConversionErrorKind::DestinationNotWritten},
      {"source missing", Fault::SourceMissing, ConversionErrorKind::SourceNotOpened},
      {"source is a folder", Fault::SourceIsFolder, ConversionErrorKind::SourceNotAFile},
      {"source is a named pipe", Fault::SourceIsPipe, ConversionErrorKind::SourceNotAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string source = dir.Path("net.sdf");
    std::string destination = dir.Path("net.asc");
    switch (c.fault) {
      case Fault::DestinationIsFolder:
        dir.Write("net.sdf", test::SyntheticNetlist(10));
        ASSERT_EQ(::mkdir(destination.c_str(), 0755), 0);
        dir.Write("net.asc/inside", kOldDestination);
        break;
      case Fault::DestinationLinksIntoMissingFolder:
        dir.Write("net.sdf", test::SyntheticNetlist(10));
        ASSERT_EQ(::symlink("gone/net.asc", destination.c_str()), 0);
        break;
      case Fault::SourceMissing:
        dir.Write("net.asc", kOldDestination);
        break;
      case Fault::SourceIsFolder:
        ASSERT_EQ(::mkdir(source.c_str(), 0755), 0);
        dir.Write("net.asc", kOldDestination);
        break;
      case Fault::SourceIsPipe:
        ASSERT_EQ(::mkfifo(source.c_str(), 0644), 0);
        dir.Write("net.asc", kOldDestination);
        break;
    }
    std::vector<std::string> names = dir.Names();
    int status = InChild([&] {
      ::alarm(20);
      return test::ConvertAndClassify(source);
    });
    EXPECT_EQ(status, Reported(c.kind));
    EXPECT_EQ(dir.Names(), names);
    if (c.fault == Fault::DestinationIsFolder) {
      EXPECT_EQ(ReadFile(dir.Path("net.asc/inside")), kOldDestination);
    } else if (c.fault == Fault::DestinationLinksIntoMissingFolder) {
      EXPECT_EQ(std::filesystem::read_symlink(destination), "gone/net.asc");
    } else {
      EXPECT_EQ(ReadFile(destination), kOldDestination);
    }
  }
}

// The destination's folder is moved away while the converted text is being
// written: the text must then go nowhere. To make the moment exact rather
// than a race, every read of the source waits for this process's answer, and
// once the child writes its output the folder is moved before the read goes
// on.
TEST(Faults, DestinationFolderMovedAwayWhileWriting) {
  ScratchDir scratch;
  std::string folder = scratch.Path("cards");
  std::string moved = scratch.Path("cards.moved");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::string source = scratch.Write("cards/net.sdf", test::SyntheticNetlist(100000));  // many reads
  scratch.Write("cards/net.asc", kOldDestination);
  std::string sourceBefore = ReadFile(source);

  bool movedAway = false;
  test::PausedRun run = test::RunPausedAtRead(
      source, folder,
      [&] {
        pid_t child = ::fork();
        if (child == 0) {
          ::alarm(60);
          ::_exit(test::ConvertAndClassify(source));
        }
        return child;
      },
      [&](pid_t) { movedAway = ::rename(folder.c_str(), moved.c_str()) == 0; });
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  ASSERT_TRUE(run.acted && movedAway) << "the output was never written during the conversion";
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), Reported(ConversionErrorKind::DestinationNotWritten));
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder was made again";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(moved)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"net.asc", "net.sdf"}));
  EXPECT_EQ(ReadFile(moved + "/net.asc"), kOldDestination);
  EXPECT_EQ(ReadFile(moved + "/net.sdf"), sourceBefore);
}

}  // namespace
}  // namespace korvane
