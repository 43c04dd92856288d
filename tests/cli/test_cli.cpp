// korvane-convert as a black box: arguments in; exit status, output and files out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the converter in `cwd` with `args`, capturing both streams.
Result RunConverter(const std::string& cwd, const std::vector<std::string>& args) {
  ScratchDir capture;
  std::string outPath = capture.Path("out");
  std::string errPath = capture.Path("err");
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(KORVANE_CONVERT)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KORVANE_CONVERT, argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

const std::string kBadPart = "head\n*PARTLIST\nR1,1k,PACKAGE=A\nR2,1k\n\n*NETLIST\n";

TEST(Cli, Usage) {
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* inOut;
    const char* inErr;
  };
  const Row rows[] = {
      {{}, 2, "", "aucun fichier"},                              // nothing to do
      {{"--frobnicate", "a.sdf"}, 2, "", "option inconnue"},
      {{"--quiet"}, 2, "", "Usage"},                              // options but no file
      {{"--help"}, 0, "Usage : korvane-convert", ""},
      {{"--version"}, 0, "korvane-convert " KORVANE_VERSION "\n", ""},
  };
  ScratchDir dir;
  for (const Row& row : rows) {
    Result r = RunConverter(dir.path(), row.args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.out.find(row.inOut), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(row.inErr), std::string::npos) << r.err;
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(Cli, ConvertsEachFileAndReportsFailuresByLine) {
  ScratchDir dir;
  dir.Write("demo.sdf", ReadFile(KORVANE_EXAMPLES "/demo.sdf"));
  dir.Write("demo.asc", "old");  // replaced without a question
  dir.Write("bad.sdf", kBadPart);
  dir.Write("bad.asc", "keep me");

  Result r = RunConverter(dir.path(), {"bad.sdf", "missing.sdf", "demo.sdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "demo.sdf \xE2\x86\x92 demo.asc (9 composants, 7 nets)\n");
  EXPECT_NE(r.err.find("bad.sdf:4: Copie \xC3\xA0 revoir 2 : enregistrement de composant avec une seule virgule\n"),
            std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.sdf: impossible d'ouvrir le fichier source"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(dir.Path("demo.asc")), ReadFile(KORVANE_EXAMPLES "/demo.asc"));
  EXPECT_EQ(ReadFile(dir.Path("bad.asc")), "keep me");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.asc", "bad.sdf", "demo.asc", "demo.sdf"}));
}

TEST(Cli, QuietSuccessPrintsNothing) {
  ScratchDir dir;
  dir.Write("-odd name.sdf", ReadFile(KORVANE_EXAMPLES "/demo.sdf"));
  Result r = RunConverter(dir.path(), {"--quiet", "--", "-odd name.sdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir.Path("-odd name.asc")), ReadFile(KORVANE_EXAMPLES "/demo.asc"));
}

TEST(Cli, MissingSectionsAreExplained) {
  ScratchDir dir;
  dir.Write("a.sdf", "x\ny\n");
  dir.Write("b.sdf", "*PARTLIST\n\nno net list\n");
  Result r = RunConverter(dir.path(), {"a.sdf", "b.sdf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a.sdf:3: Bad file type : aucune ligne"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("b.sdf:4: Bad file type2 : aucune ligne"), std::string::npos) << r.err;
}

}  // namespace
