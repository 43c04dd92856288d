// korvane-convert as a black box: arguments and standard input in; exit
// status, both output streams and files out, each compared whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;

// Where the converter's standard output goes.
enum class Stdout { Captured, Full, Closed };

struct Run {
  Run(std::vector<std::string> a, std::optional<std::string> i = {}, Stdout o = Stdout::Captured,
      std::vector<std::string> e = {})
      : args(std::move(a)), in(std::move(i)), out(o), env(std::move(e)) {}
  std::vector<std::string> args;
  std::optional<std::string> in;  // standard input, through a pipe; /dev/null without
  Stdout out = Stdout::Captured;
  std::vector<std::string> env;   // NAME=VALUE set for the converter
};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the converter in `cwd`, capturing both streams.
Result RunConverter(const std::string& cwd, const Run& run) {
  ScratchDir capture;
  std::string outPath = capture.Path("out");
  std::string errPath = capture.Path("err");
  int pipeFds[2] = {-1, -1};
  if (run.in && ::pipe(pipeFds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = run.in ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    if (run.in) {
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    if (run.out == Stdout::Closed) {
      ::close(1);
    } else {
      int out = run.out == Stdout::Full ? ::open("/dev/full", O_WRONLY)
                                        : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    for (const std::string& setting : run.env) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>(KORVANE_CONVERT)};
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KORVANE_CONVERT, argv.data());
    ::_exit(127);
  }
  if (run.in) {
    // The converter may stop reading early (a usage error): no SIGPIPE here.
    std::signal(SIGPIPE, SIG_IGN);
    ::close(pipeFds[0]);
    const std::string& bytes = *run.in;
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::write(pipeFds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(pipeFds[1]);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

// A netlist the checks find nothing in, so that these rows hold with or
// without them.
const std::string kBoard =
    "*PARTLIST,2\r\nR1,10k,10k,PACKAGE=RES40\r\nU1,NE555,NE555,PACKAGE=DIL08\r\n\r\n"
    "*NETLIST,2\r\nOUT,2\r\nU1,OP,3\r\nR1,PS,1\r\n\r\nGND,1\r\nU1,PS,1\r\n\r\n";
const std::string kBoardAsc =
    "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\nR1 10k@RES40\r\nU1 NE555@DIP8\r\n"
    "\r\n*NET*\r\n*SIGNAL* OUT\r\nR1.1 U1.3\r\n\r\n*SIGNAL* GND\r\nU1.1\r\n\r\n*END*\r\n";
const std::string kHelp = ReadFile(KORVANE_CLI_DATA "/help.txt");
const std::string kBadPart = "head\n*PARTLIST\nR1,1k,PACKAGE=A\nR2,1k\n\n*NETLIST\n";
const std::string kClean = "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES40\n\n*NETLIST,1\nN,1\nR1,PS,1\n\n";
const std::string kCleanAsc =
    "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\nR1 1k@RES40\r\n\r\n*NET*\r\n"
    "*SIGNAL* N\r\nR1.1\r\n\r\n*END*\r\n";
const std::string kTryHelp = "Saisissez \xC2\xAB korvane-convert --help \xC2\xBB pour plus d'informations.\n";
const std::string kBoardDone = " (2 composants, 2 nets, 0 avertissement)\n";

using Files = std::map<std::string, std::string>;

struct Row {
  const char* why;
  Files before;  // the folder's files at the start
  Run run;
  int status;
  std::string out;
  std::string err;
  Files after;   // files written or replaced; every other file stays as it was
};

// Each row in a folder of its own: the status, both streams and the folder's
// whole content afterwards.
void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    // A name ending in "/" is a folder.
    for (const auto& [name, bytes] : row.before) {
      if (name.ends_with("/")) {
        std::filesystem::create_directory(dir.Path(name));
      } else {
        dir.Write(name, bytes);
      }
    }
    Result r = RunConverter(dir.path(), row.run);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    Files expected = row.before;
    for (const auto& [name, bytes] : row.after) expected[name] = bytes;
    Files found;
    for (const std::string& name : dir.Names()) {
      if (std::filesystem::is_directory(dir.Path(name))) {
        found[name + "/"] = "";
      } else {
        found[name] = ReadFile(dir.Path(name));
      }
    }
    EXPECT_EQ(found, expected);
  }
}

TEST(Cli, CommandLine) {
  RunRows({
      {"nothing to do", {}, {{}}, 2, "", "korvane-convert : aucun fichier \xC3\xA0 convertir\n" + kTryHelp, {}},
      {"an unknown option", {{"a.sdf", kBoard}}, {{"--frobnicate", "a.sdf"}}, 2, "",
       "korvane-convert : option inconnue \xC2\xAB --frobnicate \xC2\xBB\n" + kTryHelp, {}},
      {"options but no file", {}, {{"--quiet"}}, 2, "",
       "korvane-convert : aucun fichier \xC3\xA0 convertir\n" + kTryHelp, {}},
      {"-o without its file", {{"a.sdf", kBoard}}, {{"a.sdf", "-o"}}, 2, "",
       "korvane-convert : l'option \xC2\xAB -o \xC2\xBB demande un nom de fichier\n" + kTryHelp, {}},
      {"-o with two sources", {{"a.sdf", kBoard}, {"b.sdf", kBoard}}, {{"-o", "x.asc", "a.sdf", "b.sdf"}}, 2, "",
       "korvane-convert : \xC2\xAB -o \xC2\xBB ne prend qu'un FICHIER, 2 sont donn\xC3\xA9s\n" + kTryHelp, {}},
      {"--help", {}, {{"--help"}}, 0, kHelp, "", {}},
      {"-h, after a file", {}, {{"x.sdf", "-h"}}, 0, kHelp, "", {}},
      {"--version", {}, {{"--version"}}, 0, "korvane-convert " KORVANE_VERSION "\n", "", {}},
      {"--help on a full disk", {}, {{"--help"}, {}, Stdout::Full}, 1, "",
       "korvane-convert : erreur d'\xC3\xA9" "criture : plus de place sur le disque\n", {}},
      {"--version with standard output closed", {}, {{"-V"}, {}, Stdout::Closed}, 1, "",
       "korvane-convert : erreur d'\xC3\xA9" "criture : flux ferm\xC3\xA9\n", {}},
  });
}

TEST(Cli, ConvertsFilesBesideTheirSources) {
  RunRows({
      {"an existing .asc is replaced", {{"board.sdf", kBoard}, {"board.asc", "old"}}, {{"board.sdf"}}, 0,
       "board.sdf \xE2\x86\x92 board.asc" + kBoardDone, "", {{"board.asc", kBoardAsc}}},
      {"a failure stops neither the others nor the exit status",
       {{"bad.sdf", kBadPart}, {"bad.asc", "keep me"}, {"board.sdf", kBoard}},
       {{"bad.sdf", "missing.sdf", "board.sdf"}}, 1, "board.sdf \xE2\x86\x92 board.asc" + kBoardDone,
       "bad.sdf:4: erreur : ligne de composant avec une seule virgule : \xC2\xAB R2,1k \xC2\xBB\n"
       "missing.sdf: erreur : impossible d'ouvrir le fichier source : fichier ou dossier introuvable\n",
       {{"board.asc", kBoardAsc}}},
      {"--strict converts a netlist the checks find nothing in", {{"clean.sdf", kClean}},
       {{"--strict", "clean.sdf"}}, 0, "clean.sdf \xE2\x86\x92 clean.asc (1 composant, 1 net, 0 avertissement)\n",
       "", {{"clean.asc", kCleanAsc}}},
      {"--quiet, and -- before a name that starts with -", {{"-odd name.sdf", kBoard}},
       {{"--quiet", "--", "-odd name.sdf"}}, 0, "", "", {{"-odd name.asc", kBoardAsc}}},
      {"the success line cannot be written: the file is, the status says it",
       {{"board.sdf", kBoard}}, {{"board.sdf"}, {}, Stdout::Full}, 1, "",
       "korvane-convert : erreur d'\xC3\xA9" "criture : plus de place sur le disque\n", {{"board.asc", kBoardAsc}}},
      {"standard output closed: no file takes its place",
       {{"a.sdf", kBoard}, {"b.sdf", kBoard}}, {{"a.sdf", "b.sdf"}, {}, Stdout::Closed}, 1, "",
       "korvane-convert : erreur d'\xC3\xA9" "criture : flux ferm\xC3\xA9\n",
       {{"a.asc", kBoardAsc}, {"b.asc", kBoardAsc}}},
  });
}

TEST(Cli, ChoosesTheDestinationAndUsesPipes) {
  RunRows({
      {"-o FILE", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "other.asc"}}, 0,
       "board.sdf \xE2\x86\x92 other.asc" + kBoardDone, "", {{"other.asc", kBoardAsc}}},
      {"--output=FILE, replacing it", {{"board.sdf", kBoard}, {"o", "old"}}, {{"--output=o", "board.sdf"}}, 0,
       "board.sdf \xE2\x86\x92 o" + kBoardDone, "", {{"o", kBoardAsc}}},
      {"-oFILE", {{"board.sdf", kBoard}}, {{"-oo.asc", "board.sdf"}}, 0,
       "board.sdf \xE2\x86\x92 o.asc" + kBoardDone, "", {{"o.asc", kBoardAsc}}},
      {"-o naming the source itself is refused", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "./board.sdf"}}, 1,
       "", "board.sdf: erreur : \xC2\xAB board.sdf \xC2\xBB et \xC2\xAB ./board.sdf \xC2\xBB sont le m\xC3\xAA" "me fichier\n",
       {}},
      {"a file to standard output: the success line goes to standard error", {{"board.sdf", kBoard}},
       {{"board.sdf", "-o", "-"}}, 0, kBoardAsc, "board.sdf \xE2\x86\x92 (sortie standard)" + kBoardDone, {}},
      {"- reads standard input and writes standard output", {}, {{"-"}, kBoard}, 0, kBoardAsc,
       "(entr\xC3\xA9" "e standard) \xE2\x86\x92 (sortie standard)" + kBoardDone, {}},
      {"- -o -, quietly", {}, {{"-q", "-", "-o", "-"}, kBoard}, 0, kBoardAsc, "", {}},
      {"standard input to a file", {}, {{"-", "-o", "a.asc"}, kBoard}, 0,
       "(entr\xC3\xA9" "e standard) \xE2\x86\x92 a.asc" + kBoardDone, "", {{"a.asc", kBoardAsc}}},
      {"a failure writes nothing to standard output", {}, {{"-", "-o", "-"}, kBadPart}, 1, "",
       "(entr\xC3\xA9" "e standard):4: erreur : ligne de composant avec une seule virgule : "
       "\xC2\xAB R2,1k \xC2\xBB\n", {}},
      {"a failed standard input leaves the -o file alone", {{"a.asc", "keep"}},
       {{"-", "-o", "a.asc"}, kBadPart}, 1, "",
       "(entr\xC3\xA9" "e standard):4: erreur : ligne de composant avec une seule virgule : "
       "\xC2\xAB R2,1k \xC2\xBB\n", {}},
      {"standard input read twice: the second time it is empty", {}, {{"-q", "-", "-"}, kBoard}, 1, kBoardAsc,
       "(entr\xC3\xA9" "e standard): erreur : fichier vide\n", {}},
      {"a netlist for a full standard output", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "-"}, {}, Stdout::Full},
       1, "", "board.sdf: erreur : \xC3\xA9" "criture impossible sur la sortie standard : plus de place sur le disque\n",
       {}},
  });
}

TEST(Cli, FailuresSayWhatIsWrong) {
  using namespace std::string_literals;
  const std::string noNetList = ": erreur : fin du fichier avant \xC2\xAB *NETLIST \xC2\xBB\n";
  RunRows({
      {"the common causes, each on one line, no line number past the end",
       {{"empty.sdf", ""},
        {"binary.sdf", "\x7F" "ELF\x02\x01\x01\0\0\0"s},
        {"utf16.sdf", "\xFF\xFE*\0P\0A\0R\0T\0"s},
        {"text.sdf", "x\ny\n"},
        {"parts.sdf", "*PARTLIST\nR1,1k,PACKAGE=A\n"},
        {"gap.sdf", "*PARTLIST\n\nno net list\n"},
        {"net.sdf", "*PARTLIST\n\n*NETLIST\nN,1\nR1,PS,1"}},
       {{"empty.sdf", "binary.sdf", "utf16.sdf", "text.sdf", "parts.sdf", "gap.sdf", "net.sdf"}}, 1, "",
       "empty.sdf: erreur : fichier vide\n"
       "binary.sdf: erreur : ce n'est pas un fichier texte\n"
       "utf16.sdf: erreur : fichier en UTF-16 : enregistrez la netlist en ANSI\n"
       "text.sdf: erreur : fin du fichier avant \xC2\xAB *PARTLIST \xC2\xBB : ce n'est pas une netlist SDF d'ISIS\n"
       "parts.sdf" + noNetList + "gap.sdf" + noNetList +
       "net.sdf: erreur : fin du fichier avant la ligne vide qui termine le dernier net\n",
       {}},
      {"a long line is cut, its control and Windows-1252 bytes shown",
       {{"a.sdf", "*PARTLIST\nR1,caf\xE9\t" + std::string(70, 'x') + ",v\n\n"}}, {{"a.sdf"}}, 1, "",
       "a.sdf:2: erreur : ligne de composant sans \xC2\xAB PACKAGE= \xC2\xBB : \xC2\xAB R1,caf\xC3\xA9\\x09" +
           std::string(52, 'x') + "\xE2\x80\xA6 \xC2\xBB\n",
       {}},
      {"--verbose adds the program's own text",
       {{"a.sdf", "*PARTLIST\nR1\n\n"}, {"b.sdf", "x\n"}}, {{"--verbose", "a.sdf", "b.sdf"}}, 1, "",
       "a.sdf:2: erreur : ligne de composant sans virgule : \xC2\xAB R1 \xC2\xBB [Copie \xC3\xA0 revoir]\n"
       "b.sdf: erreur : fin du fichier avant \xC2\xAB *PARTLIST \xC2\xBB : ce n'est pas une netlist SDF d'ISIS "
       "[Bad file type]\n",
       {}},
      {"system errors in French whatever the locale", {{"folder.sdf/", ""}},
       {{"missing.sdf", "folder.sdf"}, {}, Stdout::Captured, {"LC_ALL=en_US.UTF-8", "LANG=en_US.UTF-8"}}, 1, "",
       "missing.sdf: erreur : impossible d'ouvrir le fichier source : fichier ou dossier introuvable\n"
       "folder.sdf: erreur : la source est un dossier\n",
       {}},
  });
}

// The netlist checks' warnings, through the shipped example and its
// "u1,OP,11".
TEST(Cli, WarningsAndStrict) {
  const std::string demo = ReadFile(KORVANE_EXAMPLES "/demo.sdf");
  const std::string demoAsc = ReadFile(KORVANE_EXAMPLES "/demo.asc");
  const std::string warning =
      ":48: attention : \xC2\xAB u1 \xC2\xBB n'est pas dans la liste des composants (\xC2\xAB U1 \xC2\xBB y est)\n";
  const std::string refused = ": erreur : 1 avertissement en mode strict : rien n'est \xC3\xA9" "crit\n";
  const std::string input = "(entr\xC3\xA9" "e standard)";
  RunRows({
      {"a warning: the file is written, the status stays 0", {{"demo.sdf", demo}}, {{"demo.sdf"}}, 0,
       "demo.sdf \xE2\x86\x92 demo.asc (9 composants, 7 nets, 1 avertissement)\n", "demo.sdf" + warning,
       {{"demo.asc", demoAsc}}},
      {"--quiet keeps the warnings", {{"demo.sdf", demo}}, {{"-q", "demo.sdf"}}, 0, "", "demo.sdf" + warning,
       {{"demo.asc", demoAsc}}},
      {"--strict: nothing written, the old file kept", {{"demo.sdf", demo}, {"demo.asc", "old"}},
       {{"--strict", "demo.sdf"}}, 1, "", "demo.sdf" + warning + "demo.sdf" + refused, {}},
      {"--strict to standard output writes nothing there", {}, {{"--strict", "-"}, demo}, 1, "",
       input + warning + input + refused, {}},
  });
}

}  // namespace
