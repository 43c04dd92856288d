// korvane-convert as a black box: arguments and standard input in; exit
// status, both output streams and files out, each compared whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "PadsText.h"
#include "TestFiles.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;

// Where the converter's standard output goes.
enum class Stdout { Captured, Full, Closed };

// The constructor lets a row give the arguments alone, as {{"a.sdf"}}, and add input, output and
// environment in that order. To set a later one, the earlier ones are spelled out: {{"--help"},
// {}, Stdout::Full} has no input and a full output.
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
  // Stays -1 when the pipe cannot be made or the converter dies by a signal. An exit status lies
  // between 0 and 255, so a row's expectation can never match -1 by accident.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the converter in `cwd`, capturing both streams.
Result RunConverter(const std::string& cwd, const Run& run) {
  // The captured streams go to a folder apart from `cwd`, so RunRows does not find them when it
  // lists what the converter wrote. They are files rather than pipes so that the parent can send
  // all the input before it reads any output; with pipes both ways, each process could end up
  // waiting for the other.
  ScratchDir capture;
  std::string outPath = capture.Path("out");
  std::string errPath = capture.Path("err");
  int pipeFds[2] = {-1, -1};
  if (run.in && ::pipe(pipeFds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    // Without input the converter reads end of file at once, instead of inheriting the standard
    // input of the test program and perhaps waiting on a terminal.
    int in = run.in ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    // Descriptor 0 now holds the read end, so both originals can go. The write end must: while the
    // converter itself held a copy of it, its standard input would never reach end of file.
    if (run.in) {
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
    }
    // Opened before the chdir below, so the capture paths are resolved from the folder the tests
    // run in and not from `cwd`.
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    // With descriptor 1 closed, the next file the converter opens would be given that number, the
    // lowest one free, and text meant for standard output would land in that file. The row that
    // converts two files this way compares both .asc files whole to show that this does not
    // happen.
    if (run.out == Stdout::Closed) {
      ::close(1);
    } else {
      // /dev/full can be opened like a file, but each write to it fails with "no space left on
      // device", which gives a full disk without filling one.
      int out = run.out == Stdout::Full ? ::open("/dev/full", O_WRONLY)
                                        : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
    }
    // 127 is what a shell returns for a command it cannot run, and it differs from the 0, 1 and 2
    // the rows expect, so a failed start is not taken for a result. _exit rather than exit keeps
    // the child from running the exit handlers and flushing the stdio buffers it copied from the
    // test program.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // putenv keeps the pointer it is given instead of copying the text. That holds here because
    // `run` outlives the execv, which copies the environment into the new program. Only the
    // child's environment changes, so a row's settings do not reach the next row.
    for (const std::string& setting : run.env) ::putenv(const_cast<char*>(setting.c_str()));
    // The program's own path comes first as argv[0] and a null pointer ends the list, as execv
    // requires. The casts only satisfy its signature: the strings are not modified.
    std::vector<char*> argv{const_cast<char*>(KORVANE_CONVERT)};
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KORVANE_CONVERT, argv.data());
    ::_exit(127);
  }
  // The parent drops its read end so that, once the converter has gone, writing fails with an
  // error instead of blocking on a full pipe. Closing the write end after the loop is what lets
  // the converter see the end of its input, so it has to come before waitpid.
  if (run.in) {
    // The converter may stop reading early (a usage error): no SIGPIPE here.
    std::signal(SIGPIPE, SIG_IGN);
    ::close(pipeFds[0]);
    const std::string& bytes = *run.in;
    // write may take only part of what it is offered, so the loop goes on from where the last one
    // stopped. An error ends it without failing the test: a converter that stops reading early is
    // judged by its status and its streams.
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
  // The files are read only after waitpid has returned, when the converter can write no more to
  // them. A converter killed by a signal has no exit status and is reported as -1.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // For Stdout::Full and Stdout::Closed this file was never created. Their rows expect an empty
  // output, so they count on ReadFile giving an empty string for a missing file.
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

// A netlist the checks find nothing in, so that these rows hold with or
// without them.
const std::string kBoard =
    "*PARTLIST,2\r\nR1,10k,10k,PACKAGE=RES40\r\nU1,NE555,NE555,PACKAGE=DIL08\r\n\r\n"
    "*NETLIST,2\r\nOUT,2\r\nU1,OP,3\r\nR1,PS,1\r\n\r\nGND,1\r\nU1,PS,1\r\n\r\n";
// What kBoard must become. The built-in rule turns DIL08 into DIP8, and RES40 is kept. Nets stay
// in the netlist's order, OUT before GND, while the pins of a net do not: OUT lists U1 first in
// the source and R1.1 first here.
const std::string kBoardAsc = korvane::test::Pads({"*PART*", "R1 10k@RES40", "U1 NE555@DIP8", "", "*NET*",
                                                    "*SIGNAL* OUT", "R1.1 U1.3", "", "*SIGNAL* GND", "U1.1", ""});
// The fourth line, "R2,1k", has one comma where a part needs two, hence the ":4:" in the errors
// expected from it. R1 on the line above is accepted, so the conversion fails part of the way
// through the list.
const std::string kBadPart = "head\n*PARTLIST\nR1,1k,PACKAGE=A\nR2,1k\n\n*NETLIST\n";
const std::string kClean = "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES40\n\n*NETLIST,1\nN,1\nR1,PS,1\n\n";
const std::string kCleanAsc =
    korvane::test::Pads({"*PART*", "R1 1k@RES40", "", "*NET*", "*SIGNAL* N", "R1.1", ""});
// Ends the message of each usage error, that is of each row expecting status 2. Failures while
// converting give status 1 and go without it.
const std::string kTryHelp = "Saisissez « korvane-convert --help » pour plus d'informations.\n";
// Follows "SOURCE → DESTINATION" in the success line for kBoard. French takes the singular after
// zero, so it is "0 avertissement" here but "2 avertissements" elsewhere.
const std::string kBoardDone = " (2 composants, 2 nets, 0 avertissement)\n";

using Files = std::map<std::string, std::string>;
// A named pipe among a row's files.
const std::string kFifo = "(fifo)";

// `before` and `after` share one notation for folders, links and pipes, which RunRows turns into
// real entries and back again. An empty `after` is itself a check: the run must leave the folder
// exactly as it was, with no new file and no changed one.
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
    // Adds the row's `why` to each failure reported below, since the line number alone is the same
    // for the whole table.
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    // A name ending in "/" is a folder; a content "-> PATH" makes a
    // symbolic link to PATH, kFifo a named pipe.
    for (const auto& [name, bytes] : row.before) {
      // The map is walked in the order of its keys, and "sub/" sorts before "sub/board.sdf", so a
      // folder listed in `before` exists by the time something is put in it. Each level needs its
      // own entry, as create_directory makes only the last one.
      if (name.ends_with("/")) {
        std::filesystem::create_directory(dir.Path(name));
      } else if (bytes.starts_with("-> ")) {
        // The text after "-> " is used as it stands and need not exist, so a row can make a link
        // that leads nowhere or back to itself. A relative target is resolved from the folder the
        // link is in.
        std::filesystem::create_symlink(bytes.substr(3), dir.Path(name));
      } else if (bytes == kFifo) {
        ::mkfifo(dir.Path(name).c_str(), 0644);
      } else {
        dir.Write(name, bytes);
      }
    }
    Result r = RunConverter(dir.path(), row.run);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, row.err);
    // Starting from `before` and overlaying `after` means a row names only what changes. Comparing
    // the two maps whole then catches a file left over, one that vanished and one altered without
    // being announced.
    Files expected = row.before;
    for (const auto& [name, bytes] : row.after) expected[name] = bytes;
    Files found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      // Lexically: a link is listed under its own name, not where it leads.
      const std::string name = entry.path().lexically_relative(dir.path()).string();
      // Links must be tested first, because the tests below follow them. A link to /dev/zero would
      // otherwise be read without end, and one that leads to itself would raise an error.
      if (entry.is_symlink()) {
        found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
      } else if (entry.is_fifo()) {
        // A pipe is recorded without being opened: with no writer at the other end, reading it
        // would block the test for ever.
        found[name] = kFifo;
      } else if (entry.is_directory()) {
        // Folders have the empty content that rows give them in `before`, so that both maps agree
        // on them.
        found[name + "/"] = "";
      } else {
        found[name] = ReadFile(entry.path().string());
      }
    }
    EXPECT_EQ(found, expected);
  }
}

// The help as the converter prints it; what it must say is checked below.
const std::string& Help() {
  // The converter is run for this on the first call only, and later calls reuse the text. The rows
  // comparing --help and -h with it therefore show just that the help comes out the same each
  // time; its content is the business of the two tests below. The temporary folder serves as `cwd`
  // because printing the help writes no file.
  static const std::string help = RunConverter(std::filesystem::temp_directory_path().string(), {{"--help"}}).out;
  return help;
}

// Every option the converter takes: its short name, if any, its long name
// and the name of its argument, if it takes one.
struct HelpOption {
  std::string shortName;
  std::string longName;
  std::string argument;
};
// Kept by hand, and compared with the help in both directions: an entry missing from the help
// fails, and so does an option the help names that is not here. An option added to the converter
// and its help needs its row here.
const HelpOption kOptions[] = {
    {"-o", "--output", "SORTIE"},
    {"", "--strict", ""},
    {"", "--footprints", "TABLE"},
    {"", "--no-footprints", ""},
    {"", "--omit-unpackaged", ""},
    {"", "--list-footprints", "FICHIER"},
    {"", "--changes", ""},
    {"", "--no-changes", ""},
    {"-q", "--quiet", ""},
    {"-v", "--verbose", ""},
    {"-h", "--help", ""},
    {"-V", "--version", ""},
};

// Text with every run of blanks and line ends made one space, so that the
// help may be wrapped anew without the checks below caring.
std::string Flowed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    // Skips a blank that follows another one or opens the text, so "a\n   b" becomes "a b" and a
    // leading indent disappears. A blank at the very end still leaves one space.
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(Cli, HelpListsEveryOption) {
  const std::string help = Help();
  // Stops the test if the first line differs, since an empty or foreign text would only make every
  // option below fail as well.
  ASSERT_TRUE(help.starts_with("Usage : korvane-convert [OPTION]... FICHIER.sdf...\n")) << help;
  for (const HelpOption& option : kOptions) {
    SCOPED_TRACE(option.longName);
    // Listed on a line of its own, as "-o, --output SORTIE" or "--strict".
    std::string entry = option.shortName.empty() ? option.longName : option.shortName + ", " + option.longName;
    if (!option.argument.empty()) entry += " " + option.argument;
    // The entry goes into the pattern unescaped, which works because names and arguments contain
    // only letters, hyphens and the ", " between them. The blank or line end required after it
    // keeps a short name from matching the start of a longer one, and the spaces before it tie it
    // to an indented line of the list.
    const std::regex listed("(^|\n) +" + entry + "( |\n)");
    EXPECT_TRUE(std::regex_search(help, listed)) << entry;
    // And the parser takes it so: with its argument, the "--help" after it
    // is still read as an option.
    for (const std::string& name : {option.shortName, option.longName}) {
      if (name.empty()) continue;
      std::vector<std::string> args{name};
      if (!option.argument.empty()) args.push_back("x");
      // An option listed here as taking no argument is run as "--strict --help": if it did take
      // one, it would swallow "--help" and leave nothing to convert, which is a usage error and
      // not status 0. The version options already succeed on their own, so they are run without
      // it.
      if (name != "-V" && name != "--version") args.push_back("--help");
      Result r = RunConverter(std::filesystem::temp_directory_path().string(), {args});
      EXPECT_EQ(r.status, 0) << name << ": " << r.err;
      EXPECT_EQ(r.err, "") << name;
    }
  }
  // And names no option that is not there.
  const std::regex named("(^|[ \\[(])(--?[A-Za-z][A-Za-z-]*)");
  // Group 2 of the pattern is the option's name. It must follow the start, a space or an opening
  // bracket, so the hyphen inside "korvane-convert" does not count as an option, and it stops
  // before a "," or "=".
  for (auto it = std::sregex_iterator(help.begin(), help.end(), named); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    const bool known = std::any_of(std::begin(kOptions), std::end(kOptions), [&](const HelpOption& option) {
      return name == option.shortName || name == option.longName;
    });
    EXPECT_TRUE(known) << "the help names " << name;
  }
}

// Every check the converter warns about is named in the help's list, each
// with a netlist that shows the check is real. A line of the help may be
// wrapped anywhere: the words are looked for with blanks flowed.
TEST(Cli, HelpNamesEveryCheck) {
  // A part list and a net list the checks accept. The cases below are mostly built from them and
  // change the one thing they are about, such as announcing "N1,3" for a net that has two pins.
  const std::string parts = "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nU1,555,555,PACKAGE=DIL8\n\n";
  const std::string net = "*NETLIST,1\nN1,2\nR1,PS,1\nU1,PS,1\n\n";
  // Some cases depend on exact sizes. The NUL case gives std::string the length 5, because a plain
  // literal would end at its first byte. The long line is "R1 1k@" followed by 1100 letters, 1106
  // bytes against the limit of 1023. In the renaming case the star carries over what it matched,
  // so RES@40 becomes X@40 and keeps its "@".
  struct Check {
    const char* named;   // the words the help says it in
    std::string netlist; // a netlist it warns about
    std::string table;   // a footprint table, when it takes one
    std::vector<std::string> options = {};  // besides -q
  } checks[] = {
      {"un nom de net contenant « * »", parts + "*NETLIST,2\nN1,2\nR1,PS,1\nU1,PS,1\n\nN*2,1\nR1,PS,2\n\n", ""},
      {"une ligne vide dans la liste des composants",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\n\nU1,555,555,PACKAGE=DIL8\n\n*NETLIST,1\nN1,1\nR1,PS,1\n\n", ""},
      {"une ligne vide manquante entre deux nets", parts + "*NETLIST,2\nN1,1\nR1,PS,1\nN2,1\nU1,PS,1\n\n", ""},
      {"en trop dans un net", parts + "*NETLIST,1\nN1,2\nR1,PS,1\n\nU1,PS,1\n\n", ""},
      {"un nombre annoncé", parts + "*NETLIST,1\nN1,3\nR1,PS,1\nU1,PS,1\n\n", ""},
      {"un octet NUL", parts + net + std::string("\0junk", 5), ""},
      {"une broche à une seule virgule", parts + "*NETLIST,1\nN1,2\nR1,PS,1\nU1,IP\n\n", ""},
      {"un nom de net vide, fait de blancs", parts + "*NETLIST,1\n ,2\nR1,PS,1\nU1,PS,1\n\n", ""},
      {"une virgule entre guillemets",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nU1,555,555,PACKAGE=\"SO-8, large\"\n\n" + net, ""},
      {"une espace ou une tabulation dans une référence",
       "*PARTLIST,1\nU 1,555,555,PACKAGE=DIL8\n\n*NETLIST,1\nN1,1\nU 1,PS,1\n\n", ""},
      {"un « . » dans une référence de composant",
       "*PARTLIST,1\nU.1,555,555,PACKAGE=DIL8\n\n*NETLIST,1\nN1,1\nU.1,PS,1\n\n", ""},
      {"une référence en double dans la liste des composants",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nR1,2k,2k,PACKAGE=RES40\n\n*NETLIST,1\nN1,1\nR1,PS,1\n\n", ""},
      {"une broche d'un composant absent de la liste", parts + "*NETLIST,1\nN1,2\nR1,PS,1\nU2,PS,1\n\n", ""},
      {"une ligne écrite de plus de 1023 octets",
       "*PARTLIST,1\nR1,1k,1k,PACKAGE=" + std::string(1100, 'X') + "\n\n*NETLIST,1\nN1,1\nR1,PS,1\n\n", ""},
      {"un boîtier renommé par la table d'empreintes en un nom qui contient un blanc ou « @ »",
       "*PARTLIST,1\nR1,1k,1k,PACKAGE=RES@40\n\n*NETLIST,1\nN1,1\nR1,PS,1\n\n", "RES*;X*\n"},
      {"un net qui garde moins de deux broches une fois les composants sans boîtier laissés de côté",
       "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nV1,VSINE,VSINE\n\n*NETLIST,1\nN1,2\nR1,PS,1\nV1,PS,+\n\n", "",
       {"--omit-unpackaged"}},
  };
  // Only the help is flowed, not the phrases searched for, so `named` must be written with single
  // spaces and no line end.
  const std::string help = Flowed(Help());
  for (const Check& check : checks) {
    SCOPED_TRACE(check.named);
    EXPECT_NE(help.find(check.named), std::string::npos);
    ScratchDir dir;
    dir.Write("board.sdf", check.netlist);
    // -q silences the success line but not the warnings, which is why the test can still look for
    // one in the error stream.
    std::vector<std::string> args{"-q"};
    args.insert(args.end(), check.options.begin(), check.options.end());
    if (!check.table.empty()) {
      dir.Write("table.csv", check.table);
      args.insert(args.end(), {"--footprints", "table.csv"});
    }
    args.push_back("board.sdf");
    Result r = RunConverter(dir.path(), {args});
    EXPECT_EQ(r.status, 0) << r.err;
    // Any warning satisfies this, whatever it says. A new case must therefore hold nothing else
    // the checks object to, or it would pass on the strength of another warning. Status 0 goes
    // with it: a warning alone does not fail a conversion.
    EXPECT_NE(r.err.find(": attention : "), std::string::npos) << r.err;
  }
}

// Usage errors give status 2 and are found before anything is written, even when a good netlist is
// also named. The help wins over the files: "x.sdf -h" succeeds although there is no x.sdf. Help
// or version text that cannot be written is a failure with status 1, not a usage error.
TEST(Cli, CommandLine) {
  RunRows({
      {"nothing to do", {}, {{}}, 2, "", "korvane-convert : aucun fichier à convertir\n" + kTryHelp, {}},
      {"an unknown option", {{"a.sdf", kBoard}}, {{"--frobnicate", "a.sdf"}}, 2, "",
       "korvane-convert : option inconnue « --frobnicate »\n" + kTryHelp, {}},
      {"options but no file", {}, {{"--quiet"}}, 2, "",
       "korvane-convert : aucun fichier à convertir\n" + kTryHelp, {}},
      {"-o without its file", {{"a.sdf", kBoard}}, {{"a.sdf", "-o"}}, 2, "",
       "korvane-convert : l'option « -o » demande un nom de fichier\n" + kTryHelp, {}},
      {"-o with two sources", {{"a.sdf", kBoard}, {"b.sdf", kBoard}}, {{"-o", "x.asc", "a.sdf", "b.sdf"}}, 2, "",
       "korvane-convert : « -o » ne prend qu'un FICHIER, 2 sont donnés\n" + kTryHelp, {}},
      {"--help", {}, {{"--help"}}, 0, Help(), "", {}},
      {"-h, after a file", {}, {{"x.sdf", "-h"}}, 0, Help(), "", {}},
      {"--version", {}, {{"--version"}}, 0, "korvane-convert " KORVANE_VERSION "\n", "", {}},
      {"--help on a full disk", {}, {{"--help"}, {}, Stdout::Full}, 1, "",
       "korvane-convert : erreur d'écriture : plus de place sur le disque\n", {}},
      {"--version with standard output closed", {}, {{"-V"}, {}, Stdout::Closed}, 1, "",
       "korvane-convert : erreur d'écriture : flux fermé\n", {}},
  });
}

// kBoard after a schematic change: R1's value, a capacitor on GND.
const std::string kEditedBoard =
    "*PARTLIST,3\r\nR1,4k7,4k7,PACKAGE=RES40\r\nU1,NE555,NE555,PACKAGE=DIL08\r\nC1,100n,100n,PACKAGE=CAP10\r\n\r\n"
    "*NETLIST,2\r\nOUT,2\r\nU1,OP,3\r\nR1,PS,1\r\n\r\nGND,2\r\nU1,PS,1\r\nC1,PS,2\r\n\r\n";
// Against kBoardAsc this differs in three ways, which are the three counts of kEditedSummary: C1
// is new, R1 goes from 10k to 4k7, and C1.2 joins GND. C1 being new and its pin being connected
// are counted separately.
const std::string kEditedAsc =
    korvane::test::Pads({"*PART*", "R1 4k7@RES40", "U1 NE555@DIP8", "C1 100n@CAP10", "", "*NET*", "*SIGNAL* OUT",
                         "R1.1 U1.3", "", "*SIGNAL* GND", "C1.2 U1.1", ""});
// Has no line end, because what follows depends on the row: the summary, or a bare "\n" when
// nothing was compared.
const std::string kEditedLine = "board.sdf \xE2\x86\x92 board.asc (3 composants, 2 nets, 0 avertissement)";
// The literal is split before the final "e" because a hexadecimal escape takes every hex digit
// that follows: "\xA9e" would be read as a single number and not as a byte and a letter.
const std::string kEditedSummary =
    " \xE2\x80\x94 depuis la derni\xC3\xA8re conversion : 1 composant ajout\xC3\xA9, 1 type chang\xC3\xA9, "
    "1 broche connect\xC3\xA9" "e\n";
const std::string kEditedChanges =
    "composant ajout\xC3\xA9 : C1 100n@CAP10\n"
    "composant chang\xC3\xA9 : R1 : 10k@RES40 \xE2\x86\x92 4k7@RES40\n"
    "broche connect\xC3\xA9" "e : C1.2 sur GND\n";

// The comparison needs the old .asc, so it must be read before the new one replaces it. When the
// old content is not a complete PADS file, the success line simply ends without a summary: the
// conversion still succeeds and the file is replaced. The same holds with --changes, which then
// lists nothing.
TEST(Cli, ChangesSinceTheLastConversion) {
  RunRows({
      {"the summary ends the success line", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc}},
       {{"board.sdf"}}, 0, kEditedLine + kEditedSummary, "", {{"board.asc", kEditedAsc}}},
      {"--changes lists them, one a line", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc}},
       {{"--changes", "board.sdf"}}, 0, kEditedLine + kEditedSummary + kEditedChanges, "",
       {{"board.asc", kEditedAsc}}},
      {"-q says nothing of them", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc}},
       {{"-q", "--changes", "board.sdf"}}, 0, "", "", {{"board.asc", kEditedAsc}}},
      {"--no-changes compares nothing", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc}},
       {{"--no-changes", "board.sdf"}}, 0, kEditedLine + "\n", "", {{"board.asc", kEditedAsc}}},
      {"the same schematic again", {{"board.sdf", kBoard}, {"board.asc", kBoardAsc}}, {{"--changes", "board.sdf"}},
       0,
       "board.sdf \xE2\x86\x92 board.asc (2 composants, 2 nets, 0 avertissement) \xE2\x80\x94 aucun changement "
       "depuis la derni\xC3\xA8re conversion\n",
       "", {{"board.asc", kBoardAsc}}},
      // Through a link, the file the link leads to is compared and replaced.
      {"a link", {{"board.sdf", kEditedBoard}, {"real.asc", kBoardAsc}, {"board.asc", "-> real.asc"}},
       {{"board.sdf"}}, 0, kEditedLine + kEditedSummary, "", {{"real.asc", kEditedAsc}}},
      {"an old file of another program", {{"board.sdf", kEditedBoard}, {"board.asc", "notes\n"}},
       {{"--changes", "board.sdf"}}, 0, kEditedLine + "\n", "", {{"board.asc", kEditedAsc}}},
      {"a truncated old file", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc.substr(0, 60)}},
       {{"--changes", "board.sdf"}}, 0, kEditedLine + "\n", "", {{"board.asc", kEditedAsc}}},
      // Standard output replaces nothing.
      {"-o -", {{"board.sdf", kEditedBoard}, {"board.asc", kBoardAsc}}, {{"--changes", "-o", "-", "board.sdf"}}, 0,
       kEditedAsc, "board.sdf \xE2\x86\x92 (sortie standard) (3 composants, 2 nets, 0 avertissement)\n", {}},
      {"--changes and --no-changes", {{"board.sdf", kBoard}}, {{"--changes", "--no-changes", "board.sdf"}}, 2, "",
       "korvane-convert : \xC2\xAB --changes \xC2\xBB et \xC2\xAB --no-changes \xC2\xBB s'excluent\n" + kTryHelp,
       {}},
  });
}

// Each source is handled by itself: bad.sdf and missing.sdf are reported in the order given,
// bad.asc keeps its old text, board.sdf is still converted, and the status is 1 for the whole
// command. The full and closed outputs show that the .asc is written before the success line,
// since it is complete although the line could not be printed, and that two sources still give one
// error message.
TEST(Cli, ConvertsFilesBesideTheirSources) {
  RunRows({
      {"an existing .asc is replaced", {{"board.sdf", kBoard}, {"board.asc", "old"}}, {{"board.sdf"}}, 0,
       "board.sdf → board.asc" + kBoardDone, "", {{"board.asc", kBoardAsc}}},
      {"a failure stops neither the others nor the exit status",
       {{"bad.sdf", kBadPart}, {"bad.asc", "keep me"}, {"board.sdf", kBoard}},
       {{"bad.sdf", "missing.sdf", "board.sdf"}}, 1, "board.sdf → board.asc" + kBoardDone,
       "bad.sdf:4: erreur : ligne de composant avec une seule virgule : « R2,1k »\n"
       "missing.sdf: erreur : impossible d'ouvrir le fichier source : fichier ou dossier introuvable\n",
       {{"board.asc", kBoardAsc}}},
      {"--strict converts a netlist the checks find nothing in", {{"clean.sdf", kClean}},
       {{"--strict", "clean.sdf"}}, 0, "clean.sdf → clean.asc (1 composant, 1 net, 0 avertissement)\n",
       "", {{"clean.asc", kCleanAsc}}},
      {"--strict converts boards as the schematic tool writes them",
       {{"alim.sdf", ReadFile(KORVANE_TEST_DATA "/isis-alim.sdf")},
        {"capteur.sdf", ReadFile(KORVANE_TEST_DATA "/isis-capteur.sdf")}},
       {{"--strict", "alim.sdf", "capteur.sdf"}}, 0,
       "alim.sdf → alim.asc (9 composants, 7 nets, 0 avertissement)\n"
       "capteur.sdf → capteur.asc (10 composants, 9 nets, 0 avertissement)\n",
       "",
       {{"alim.asc", ReadFile(KORVANE_TEST_DATA "/isis-alim.asc")},
        {"capteur.asc", ReadFile(KORVANE_TEST_DATA "/isis-capteur.asc")}}},
      {"--quiet, and -- before a name that starts with -", {{"-odd name.sdf", kBoard}},
       {{"--quiet", "--", "-odd name.sdf"}}, 0, "", "", {{"-odd name.asc", kBoardAsc}}},
      {"the success line cannot be written: the file is, the status says it",
       {{"board.sdf", kBoard}}, {{"board.sdf"}, {}, Stdout::Full}, 1, "",
       "korvane-convert : erreur d'écriture : plus de place sur le disque\n", {{"board.asc", kBoardAsc}}},
      {"standard output closed: no file takes its place",
       {{"a.sdf", kBoard}, {"b.sdf", kBoard}}, {{"a.sdf", "b.sdf"}, {}, Stdout::Closed}, 1, "",
       "korvane-convert : erreur d'écriture : flux fermé\n",
       {{"a.asc", kBoardAsc}, {"b.asc", kBoardAsc}}},
  });
}

// When the netlist goes to standard output, the success line moves to standard error so that the
// output holds nothing but the netlist. The row naming "-" twice shows that sources are handled
// one after the other: the first takes all the input and is written out, the second finds nothing
// and sets the status to 1.
TEST(Cli, ChoosesTheDestinationAndUsesPipes) {
  RunRows({
      {"-o FILE", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "other.asc"}}, 0,
       "board.sdf → other.asc" + kBoardDone, "", {{"other.asc", kBoardAsc}}},
      {"--output=FILE, replacing it", {{"board.sdf", kBoard}, {"o", "old"}}, {{"--output=o", "board.sdf"}}, 0,
       "board.sdf → o" + kBoardDone, "", {{"o", kBoardAsc}}},
      {"-oFILE", {{"board.sdf", kBoard}}, {{"-oo.asc", "board.sdf"}}, 0,
       "board.sdf → o.asc" + kBoardDone, "", {{"o.asc", kBoardAsc}}},
      {"-o naming the source itself is refused", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "./board.sdf"}}, 1,
       "", "board.sdf: erreur : « board.sdf » et « ./board.sdf » sont le mê" "me fichier\n",
       {}},
      {"a file to standard output: the success line goes to standard error", {{"board.sdf", kBoard}},
       {{"board.sdf", "-o", "-"}}, 0, kBoardAsc, "board.sdf → (sortie standard)" + kBoardDone, {}},
      {"- reads standard input and writes standard output", {}, {{"-"}, kBoard}, 0, kBoardAsc,
       "(entrée standard) → (sortie standard)" + kBoardDone, {}},
      {"- -o -, quietly", {}, {{"-q", "-", "-o", "-"}, kBoard}, 0, kBoardAsc, "", {}},
      {"standard input to a file", {}, {{"-", "-o", "a.asc"}, kBoard}, 0,
       "(entrée standard) → a.asc" + kBoardDone, "", {{"a.asc", kBoardAsc}}},
      {"a failure writes nothing to standard output", {}, {{"-", "-o", "-"}, kBadPart}, 1, "",
       "(entrée standard):4: erreur : ligne de composant avec une seule virgule : "
       "« R2,1k »\n", {}},
      {"a failed standard input leaves the -o file alone", {{"a.asc", "keep"}},
       {{"-", "-o", "a.asc"}, kBadPart}, 1, "",
       "(entrée standard):4: erreur : ligne de composant avec une seule virgule : "
       "« R2,1k »\n", {}},
      {"standard input read twice: the second time it is empty", {}, {{"-q", "-", "-"}, kBoard}, 1, kBoardAsc,
       "(entrée standard): erreur : fichier vide\n", {}},
      {"a netlist for a full standard output", {{"board.sdf", kBoard}}, {{"board.sdf", "-o", "-"}, {}, Stdout::Full},
       1, "", "board.sdf: erreur : écriture impossible sur la sortie standard : plus de place sur le disque\n",
       {}},
  });
}

// The s suffix on the binary and UTF-16 sources builds strings that keep their NUL bytes; as plain
// literals they would end at the first one. "\x7F" is set apart from "ELF" because the escape
// would otherwise take the "E" and the "F" as far as they are hex digits.
TEST(Cli, FailuresSayWhatIsWrong) {
  using namespace std::string_literals;
  const std::string noNetList = ": erreur : fin du fichier avant « *NETLIST »\n";
  // In the row with the long line, the source has 78 bytes: 7 for "R1,café", the tab and 70
  // letters. The first 60 are shown, that is 7, the tab written as \x09, and 52 letters, followed
  // by "…". Files that end too soon are reported without a line number, as there is no line to
  // point at.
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
       "text.sdf: erreur : fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS\n"
       "parts.sdf" + noNetList + "gap.sdf" + noNetList +
       "net.sdf: erreur : fin du fichier avant la ligne vide qui termine le dernier net\n",
       {}},
      {"a long line is cut, its control and Windows-1252 bytes shown",
       {{"a.sdf", "*PARTLIST\nR1,caf\xE9\t" + std::string(70, 'x') + "\n\n"}}, {{"a.sdf"}}, 1, "",
       "a.sdf:2: erreur : ligne de composant avec une seule virgule : « R1,café\\x09" +
           std::string(52, 'x') + "… »\n",
       {}},
      {"--verbose adds the program's own text",
       {{"a.sdf", "*PARTLIST\nR1\n\n"}, {"b.sdf", "x\n"}}, {{"--verbose", "a.sdf", "b.sdf"}}, 1, "",
       "a.sdf:2: erreur : ligne de composant sans virgule : « R1 » [Copie à revoir]\n"
       "b.sdf: erreur : fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS "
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
      ":51: attention : « u1 » n'est pas dans la liste des composants (« U1 » y est)\n";
  // Comes after the warnings, which --strict still prints in full. The refusal happens before the
  // destination is touched, so the old .asc survives and standard output stays empty.
  const std::string refused = ": erreur : 1 avertissement en mode strict : rien n'est écrit\n";
  const std::string input = "(entrée standard)";
  RunRows({
      {"a warning: the file is written, the status stays 0", {{"demo.sdf", demo}}, {{"demo.sdf"}}, 0,
       "demo.sdf → demo.asc (9 composants, 7 nets, 1 avertissement)\n", "demo.sdf" + warning,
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

namespace {

// The first line is a heading and not a rule. DIL08 has a rule here that takes precedence over the
// built-in one, giving SO8 instead of DIP8.
const std::string kBoardTable = "ISIS;PADS\r\nRES40;RES400\r\nDIL08;SO8\r\n";
const std::string kToBoard = "board.sdf → board.asc";
// Leaves the parenthesis open, because the number of renamed footprints and the table's name are
// added inside it.
const std::string kBoardCounts = " (2 composants, 2 nets, 0 avertissement";

// kBoardAsc with the two parts' footprints as a table names them.
std::string BoardAscWith(const std::string& res40, const std::string& dil08) {
  std::string asc = kBoardAsc;
  // The + 1 steps over the "@", and 5 and 4 are the lengths of RES40 and DIP8 in kBoardAsc. The
  // second search is made after the first replacement, so a new name of another length does not
  // shift it.
  asc.replace(asc.find("@RES40") + 1, 5, res40);
  asc.replace(asc.find("@DIP8") + 1, 4, dil08);
  return asc;
}
// Built from kBoardAsc when the program starts. Constants of one file are initialized in the order
// they are written, so this one must stay below kBoardAsc.
const std::string kBoardRenamedAsc = BoardAscWith("RES400", "SO8");

// A table given with --footprints replaces the board's instead of adding to it: with only RES40 in
// lib.csv, DIL08 falls back to the built-in DIP8. The count covers names changed by a table only,
// hence 1 there and not 2. The table is looked for beside the netlist and not in the current
// folder, as the sub/ row shows with a table in each.
TEST(Cli, FootprintTables) {
  RunRows({
      {"the board's table, beside the netlist", {{"board.sdf", kBoard}, {"korvane-empreintes.csv", kBoardTable}},
       {{"board.sdf"}}, 0,
       kToBoard + kBoardCounts + ", 2 empreintes renommées par korvane-empreintes.csv)\n", "",
       {{"board.asc", kBoardRenamedAsc}}},
      {"--no-footprints: none", {{"board.sdf", kBoard}, {"korvane-empreintes.csv", kBoardTable}},
       {{"--no-footprints", "board.sdf"}}, 0, kToBoard + kBoardDone, "", {{"board.asc", kBoardAsc}}},
      {"--footprints FILE instead of the board's",
       {{"board.sdf", kBoard}, {"korvane-empreintes.csv", kBoardTable}, {"lib.csv", "RES40;R-400\n"}},
       {{"--footprints", "lib.csv", "board.sdf"}}, 0,
       kToBoard + kBoardCounts + ", 1 empreinte renommée par lib.csv)\n", "",
       {{"board.asc", BoardAscWith("R-400", "DIP8")}}},
      {"a table that renames nothing is still named", {{"board.sdf", kBoard}, {"lib.csv", "ISIS;PADS\n"}},
       {{"--footprints=lib.csv", "board.sdf"}}, 0,
       kToBoard + kBoardCounts + ", 0 empreinte renommée par lib.csv)\n", "", {{"board.asc", kBoardAsc}}},
      {"a subfolder's netlist takes its own folder's table",
       {{"sub/", ""}, {"sub/board.sdf", kBoard}, {"sub/korvane-empreintes.csv", kBoardTable},
        {"korvane-empreintes.csv", "RES40;WRONG\n"}},
       {{"sub/board.sdf"}}, 0,
       "sub/board.sdf → sub/board.asc" + kBoardCounts +
           ", 2 empreintes renommées par sub/korvane-empreintes.csv)\n",
       "", {{"sub/board.asc", kBoardRenamedAsc}}},
      {"standard input has no folder, so no board's table",
       {{"korvane-empreintes.csv", kBoardTable}}, {{"-"}, kBoard}, 0, kBoardAsc,
       "(entrée standard) → (sortie standard)" + kBoardDone, {}},
      {"a bad row: the table and its line named, the old file kept",
       {{"board.sdf", kBoard}, {"board.asc", "old"}, {"korvane-empreintes.csv", "ISIS;PADS\r\nRES40;RES 400\r\n"}},
       {{"board.sdf"}}, 1, "",
       "korvane-empreintes.csv:2: erreur : le nom PADS « RES 400 » contient une espace : un lecteur "
       "PADS le coupe : « RES40;RES 400 »\n",
       {}},
      {"a bad table writes nothing to standard output",
       {{"board.sdf", kBoard}, {"korvane-empreintes.csv", "RES40\n"}}, {{"board.sdf", "-o", "-"}}, 1, "",
       "korvane-empreintes.csv:1: erreur : ligne sans « ; » entre le nom ISIS et le nom PADS : "
       "« RES40 »\n",
       {}},
      {"a named table that cannot be read: nothing is converted", {{"a.sdf", kBoard}, {"b.sdf", kBoard}},
       {{"--footprints", "missing.csv", "a.sdf", "b.sdf"}}, 1, "",
       "missing.csv: erreur : impossible d'ouvrir la table d'empreintes : fichier ou dossier introuvable\n", {}},
      {"--footprints and --no-footprints", {{"board.sdf", kBoard}},
       {{"--footprints", "t.csv", "--no-footprints", "board.sdf"}}, 2, "",
       "korvane-convert : « --footprints » et « --no-footprints » s'excluent\n" + kTryHelp,
       {}},
      {"--footprints without its file", {}, {{"board.sdf", "--footprints"}}, 2, "",
       "korvane-convert : l'option « --footprints » demande un nom de fichier\n" + kTryHelp, {}},
  });
}

// The user's table, in a folder of its own named by XDG_CONFIG_HOME.
TEST(Cli, TheUsersFootprintTable) {
  // Kept out of the rows' own folders, where it would otherwise show up among the files found. It
  // must live until RunRows returns, since each run reads the table from it.
  ScratchDir config;
  std::filesystem::create_directories(config.Path("korvane"));
  config.Write("korvane/empreintes.csv", "RES40;R-USER\r\nCAP10;C10\r\nDIL08;SO8\r\n");
  const std::string user = config.Path("korvane/empreintes.csv");
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config.path()};
  RunRows({
      {"the user's table alone", {{"board.sdf", kBoard}}, {{"board.sdf"}, {}, Stdout::Captured, env}, 0,
       kToBoard + kBoardCounts + ", 2 empreintes renommées par " + user + ")\n", "",
       {{"board.asc", BoardAscWith("R-USER", "SO8")}}},
      {"the board's rule wins for RES40, the user's DIL08 applies",
       {{"board.sdf", kBoard}, {"korvane-empreintes.csv", "RES40;RES400\r\n"}},
       {{"board.sdf"}, {}, Stdout::Captured, env}, 0,
       kToBoard + kBoardCounts + ", 2 empreintes renommées par korvane-empreintes.csv et " + user +
           ")\n",
       "", {{"board.asc", kBoardRenamedAsc}}},
      {"--footprints leaves the user's table out too", {{"board.sdf", kBoard}, {"lib.csv", "CAP10;C\n"}},
       {{"--footprints", "lib.csv", "board.sdf"}, {}, Stdout::Captured, env}, 0,
       kToBoard + kBoardCounts + ", 0 empreinte renommée par lib.csv)\n", "", {{"board.asc", kBoardAsc}}},
  });
}

TEST(Cli, ListFootprints) {
  const std::string sdf =
      "ISIS SCHEMATIC DESCRIPTION FORMAT 8.0\r\n*PARTLIST,6\r\nR1,RES,10k,EID=6,PACKAGE=RES40,PINSWAP=\"1,2\"\r\n"
      "R2,RES,1k,PACKAGE=RES40\r\nU1,CA3140,CA3140,PACKAGE=DIL08\r\nU2,4011,4011,PACKAGE=DIL14\r\n"
      "C1,CAP,1u,PACKAGE=ELEC-RAD10\r\nP1,PROBE,x,PRIMTYPE=PROBE\r\n\r\n*NETLIST,0\r\n";
  const std::string table = "ISIS;PADS\r\nELEC-RAD*;CAPPR-*\r\nDIL08;SO8\r\n";
  const std::string lines =
      "DIL08\t1\tSO8\tkorvane-empreintes.csv:3\n"
      "DIL14\t1\tDIP14\trègle intégrée DIL/DIP\n"
      "ELEC-RAD10\t1\tCAPPR-10\tkorvane-empreintes.csv:2\n"
      "RES40\t2\tRES40\n";
  // The probe has no package: listed last, by its name.
  const std::string unpackaged = "(sans boîtier)\t1\tP1 (PROBE)\n";
  // Unlike the lines quoted in errors, package names are not shortened here. A part line with a
  // single comma is only warned about and the listing goes on with status 0, where a conversion
  // would refuse the netlist. B1 has no value, so it is listed without parentheses.
  RunRows({
      {"each package, its parts, its name and the rule that gives it, sorted",
       {{"board.sdf", sdf}, {"korvane-empreintes.csv", table}}, {{"--list-footprints", "board.sdf"}}, 0,
       lines + unpackaged, "", {}},
      {"without a table, only the built-in rule", {{"board.sdf", sdf}, {"korvane-empreintes.csv", table}},
       {{"--no-footprints", "--list-footprints=board.sdf"}}, 0,
       "DIL08\t1\tDIP8\trègle intégrée DIL/DIP\n"
       "DIL14\t1\tDIP14\trègle intégrée DIL/DIP\n"
       "ELEC-RAD10\t1\tELEC-RAD10\nRES40\t2\tRES40\n" + unpackaged,
       "", {}},
      {"names are shown whole, however long; a record it cannot split is told",
       {{"board.sdf", "*PARTLIST\r\nU1,X,X,PACKAGE=DIL" + std::string(70, '8') + "\r\nR1,1k\r\nV1,VSINE,\r\n"
                      "V2,VSINE,\r\nB1,,\r\n\r\n"}},
       {{"--list-footprints", "board.sdf"}}, 0,
       "DIL" + std::string(70, '8') + "\t1\tDIP" + std::string(70, '8') + "\trègle intégrée DIL/DIP\n"
       "(sans boîtier)\t3\tV1 (VSINE), V2 (VSINE), B1\n",
       "board.sdf:3: attention : ligne de composant avec une seule virgule : la conversion la refuse\n", {}},
      {"not a netlist", {{"x.sdf", "hello\n"}}, {{"--list-footprints", "x.sdf"}}, 1, "",
       "x.sdf: erreur : fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS\n",
       {}},
      {"a bad table", {{"board.sdf", sdf}, {"korvane-empreintes.csv", "A;B;C\n"}},
       {{"--list-footprints", "board.sdf"}}, 1, "",
       "korvane-empreintes.csv:1: erreur : plus d'un « ; » : une règle est NOM_ISIS;NOM_PADS : "
       "« A;B;C »\n",
       {}},
      {"it converts nothing", {{"board.sdf", sdf}}, {{"--list-footprints", "board.sdf", "board.sdf"}}, 2, "",
       "korvane-convert : « --list-footprints » ne convertit rien : ni FICHIER à convertir, ni "
       "« -o »\n" + kTryHelp,
       {}},
  });
}

}  // namespace

namespace {

const std::string kSame = " sont le mê" "me fichier\n";

// A destination that is another source of the same command, by any path, is
// refused before anything is written: converting the other first would have
// replaced a netlist that is still to be read.
TEST(Cli, ADestinationThatIsAnotherSourceIsRefused) {
  // Writing a.asc would follow the link and overwrite b.sdf. Only a.sdf is refused: b.sdf is
  // converted whether it comes before or after, and the status is 1. The message uses the spelling
  // given on the command line, so the last row says "./b.sdf".
  const Files files = {{"a.sdf", kBoard}, {"b.sdf", kBoard}, {"a.asc", "-> b.sdf"}};
  RunRows({
      {"the source it replaces comes later", files, {{"a.sdf", "b.sdf"}}, 1,
       "b.sdf → b.asc" + kBoardDone, "a.sdf: erreur : « b.sdf » et « a.asc »" + kSame,
       {{"b.asc", kBoardAsc}}},
      {"the source it replaces came first", files, {{"b.sdf", "a.sdf"}}, 1,
       "b.sdf → b.asc" + kBoardDone, "a.sdf: erreur : « b.sdf » et « a.asc »" + kSame,
       {{"b.asc", kBoardAsc}}},
      {"a second spelling of a source", {{"a.sdf", kBoard}, {"b.sdf", kBoard}, {"a.asc", "-> ./b.sdf"}},
       {{"-q", "./b.sdf", "a.sdf"}}, 1, "",
       "a.sdf: erreur : « ./b.sdf » et « a.asc »" + kSame, {{"b.asc", kBoardAsc}}},
  });
}

// A footprint table entry that exists but cannot be read as a table fails
// the conversion with the words --footprints gives for the same file, and
// nothing is written; only a name that does not exist at all means "no
// table".
TEST(Cli, AnUnusableFootprintTableFails) {
  const std::string open = ": erreur : impossible d'ouvrir la table d'empreintes : ";
  const std::string notFile = ": erreur : la table d'empreintes n'est pas un fichier ordinaire\n";
  const std::string table = "korvane-empreintes.csv";
  struct Entry {
    const char* why;
    std::string content;  // as RunRows makes it; "" for a folder
    std::string detail;
  } entries[] = {
      {"a link to a share not mounted", "-> /nonexistent/share/t.csv", open + "fichier ou dossier introuvable\n"},
      {"a link loop", "-> " + table, open + "trop de liens symboliques à suivre (une boucle de liens ?)\n"},
      {"a folder", "", ": erreur : la table d'empreintes est un dossier\n"},
      {"a named pipe", kFifo, notFile},
      {"a link to a device", "-> /dev/zero", notFile},
  };
  // Each entry gives two rows, one where the table is found beside the netlist and one where
  // --footprints names it, and both expect the same words. The old board.asc is there to show that
  // the failure leaves it alone.
  std::vector<Row> rows;
  for (const Entry& entry : entries) {
    Files before = {{"board.sdf", kBoard}, {"board.asc", "old"}};
    // The "/" added to the name is how RunRows knows to make a folder. The link whose target is
    // the table's own name leads back to itself, which makes the loop. Opening the pipe would
    // block and /dev/zero has no end, so a converter that tried to read either would hang this
    // test.
    before[entry.content.empty() ? table + "/" : table] = entry.content;
    rows.push_back({entry.why, before, {{"board.sdf"}}, 1, "", table + entry.detail, {}});
    // The same path named: the same words.
    rows.push_back({entry.why, before, {{"--footprints", table, "board.sdf"}}, 1, "", table + entry.detail, {}});
  }
  RunRows(rows);

  // The user's table, likewise.
  ScratchDir config;
  // Creates every part of the path as a folder, the .csv name included. The second row below
  // points to a folder that does not exist, which is not an error: the conversion goes on with no
  // table at all.
  std::filesystem::create_directories(config.Path("korvane/empreintes.csv"));
  const std::string user = config.Path("korvane/empreintes.csv");
  RunRows({{"the user's table a folder", {{"board.sdf", kBoard}},
            {{"board.sdf"}, {}, Stdout::Captured, {"XDG_CONFIG_HOME=" + config.path()}}, 1, "",
            user + ": erreur : la table d'empreintes est un dossier\n", {}},
           {"no table at all is no table", {{"board.sdf", kBoard}},
            {{"board.sdf"}, {}, Stdout::Captured, {"XDG_CONFIG_HOME=" + config.Path("none")}}, 0,
            "board.sdf → board.asc" + kBoardDone, "", {{"board.asc", kBoardAsc}}}});
}

// The user's folder unreadable for this user: the table may be there, so
// the conversion cannot go on as if there were none.
TEST(Cli, AUsersFolderThatCannotBeSearchedFails) {
  // Root is not held back by folder permissions, so the converter has to run as another user, and
  // only root can switch to one.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  ScratchDir config;
  std::filesystem::create_directories(config.Path("korvane"));
  config.Write("korvane/empreintes.csv", "RES40;R\n");
  ::chmod(config.path().c_str(), 0755);
  ::chmod(config.Path("korvane").c_str(), 0700);
  // The config folder is open to all but its korvane subfolder to root alone, so the converter
  // reaches the name and is denied there. The work folder is open for writing; otherwise a missing
  // board.asc could come from its permissions and would not show that the conversion was refused.
  ScratchDir work;
  ::chmod(work.path().c_str(), 0777);
  work.Write("board.sdf", kBoard);
  ::chmod(work.Path("board.sdf").c_str(), 0644);
  // Goes through a shell and not RunConverter, as the user must change before the converter
  // starts. The converter's status is saved in a file because the shell returns that of the final
  // echo; the assertion below therefore checks only that the command ran, and "1\n" has the line
  // end echo adds.
  const std::string command = "cd " + work.path() + " && XDG_CONFIG_HOME=" + config.path() +
                              " setpriv --reuid=nobody --regid=nogroup --clear-groups " KORVANE_CONVERT
                              " board.sdf 2>err; echo $? >status";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(work.Path("status")), "1\n");
  EXPECT_EQ(ReadFile(work.Path("err")), config.Path("korvane/empreintes.csv") +
                                            ": erreur : impossible d'ouvrir la table d'empreintes : permission "
                                            "refusée\n");
  EXPECT_FALSE(std::filesystem::exists(work.Path("board.asc")));
}

// The file named "-" does exist in its row, so the refusal comes from the argument and not from a
// file that cannot be found. In the last row, h/.config/korvane/empreintes.csv would be found from
// the current folder if the relative HOME were followed, and RES40 would come out as WRONG.
TEST(Cli, FootprintOptions) {
  RunRows({
      {"--footprints twice", {{"board.sdf", kBoard}}, {{"--footprints", "a.csv", "--footprints=b.csv", "board.sdf"}},
       2, "", "korvane-convert : l'option « --footprints » est donnée deux fois\n" + kTryHelp,
       {}},
      {"--footprints - is no file named -", {{"board.sdf", kBoard}, {"-", "RES40;X\n"}},
       {{"--footprints", "-", "board.sdf"}}, 2, "",
       "korvane-convert : « --footprints - » : la table d'empreintes se lit dans un fichier, pas sur "
       "l'entrée standard\n" + kTryHelp,
       {}},
      {"a relative HOME is ignored, as a relative XDG_CONFIG_HOME is",
       {{"board.sdf", kBoard}, {"h/", ""}, {"h/.config/", ""}, {"h/.config/korvane/", ""},
        {"h/.config/korvane/empreintes.csv", "RES40;WRONG\n"}},
       {{"board.sdf"}, {}, Stdout::Captured, {"HOME=h", "XDG_CONFIG_HOME="}}, 0,
       "board.sdf → board.asc" + kBoardDone, "", {{"board.asc", kBoardAsc}}},
  });
}

// One encoding in each .asc, the netlist's: a UTF-8 table's PADS names go
// out in Windows-1252 for a netlist as ISIS writes it, whatever the rule's
// ISIS name, and --list-footprints shows the bytes written.
TEST(Cli, RenamedFootprintsTakeTheNetlistsEncoding) {
  // Here É is the single byte C9, as in Windows-1252, while the table below is in UTF-8. The rule
  // RÉS* must match across the two encodings, or R2 would keep its package name.
  const std::string sdf = "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nR2,1k,1k,PACKAGE=R\xC9S10\n\n*NETLIST,1\nN,1\nR1,PS,1\n\n";
  const std::string utf8Sdf =
      "*PARTLIST,2\nR1,1k,1k,PACKAGE=RES40\nR2,1k,1µ,PACKAGE=RÉS10\n\n*NETLIST,1\nN,1\nR1,PS,1\n\n";
  const std::string table = "RES40;RÉS400\nRÉS*;CAPÉ*\n";
  // R1 gets RÉS400 from the first rule and keeps it, although RÉS* would match that name in turn:
  // a renamed footprint is not looked up again. The literal is split before "10" because the
  // escape would otherwise take those digits too.
  const std::string asc = korvane::test::Pads({"*PART*", "R1 1k@R\xC9S400", "R2 1k@CAP\xC9" "10", "", "*NET*",
                                               "*SIGNAL* N", "R1.1", ""});
  const std::string utf8Asc = korvane::test::Pads({"*PART*", "R1 1k@RÉS400", "R2 1k@CAPÉ10", "",
                                                   "*NET*", "*SIGNAL* N", "R1.1", ""});
  // The listing comes out in UTF-8 even for the Windows-1252 netlist. Ω exists in UTF-8 but not in
  // Windows-1252, so that name cannot be written into this netlist's .asc: the table is refused at
  // its line and no file is made.
  RunRows({
      {"a Windows-1252 netlist", {{"b.sdf", sdf}, {"t.csv", table}}, {{"-q", "--footprints", "t.csv", "b.sdf"}}, 0,
       "", "", {{"b.asc", asc}}},
      {"a UTF-8 netlist keeps UTF-8", {{"b.sdf", utf8Sdf}, {"t.csv", table}},
       {{"-q", "--footprints", "t.csv", "b.sdf"}}, 0, "", "", {{"b.asc", utf8Asc}}},
      {"the listing shows what is written", {{"b.sdf", sdf}, {"t.csv", table}},
       {{"--footprints", "t.csv", "--list-footprints", "b.sdf"}}, 0,
       "RES40\t1\tRÉS400\tt.csv:1\nRÉS10\t1\tCAPÉ10\tt.csv:2\n", "", {}},
      {"a PADS name with no Windows-1252 form", {{"b.sdf", sdf}, {"t.csv", "RES40;RΩ4\n"}},
       {{"--footprints", "t.csv", "b.sdf"}}, 1, "",
       "t.csv:1: erreur : le nom PADS « RΩ4 » n'a pas d'équivalent en Windows-1252, "
       "l'encodage des netlists d'ISIS : « RES40;RΩ4 »\n",
       {}},
  });
}

// Parts without a package (simulation-only parts, as ISIS writes them):
// netlists with none, one and three, converted with and without
// --omit-unpackaged. The error names each one; leaving them out drops their
// pins, and every net left with fewer than two pins is warned about.
TEST(Cli, PartsWithoutAPackage) {
  const std::string one =
      "*PARTLIST,3\r\nR1,RES,10k,EID=1,PACKAGE=RES40,PINSWAP=\"1,2\"\r\nV1,VSINE,VSINE,EID=2,PRIMTYPE=VSOURCE\r\n"
      "R2,RES,1k,EID=3,PACKAGE=RES40,PINSWAP=\"1,2\"\r\n\r\n"
      "*NETLIST,3\r\nVIN,2\r\nV1,PS,+\r\nR1,PS,1\r\n\r\nOUT,2\r\nR1,PS,2\r\nR2,PS,1\r\n\r\n"
      "GND,3\r\nGND,PR\r\nV1,PS,-\r\nR2,PS,2\r\n\r\n*GATES,0\r\n";
  // VIN and GND each lose the pin of V1 and keep a single one. In GND the line "GND,PR" is a
  // terminal and not a pin, so it does not count towards the two pins a net should keep.
  const std::string oneAsc = korvane::test::Pads({"*PART*", "R1 RES@RES40", "R2 RES@RES40", "", "*NET*",
                                                   "*SIGNAL* VIN", "R1.1", "", "*SIGNAL* OUT", "R1.2 R2.1", "",
                                                   "*SIGNAL* GND", "R2.2", ""});
  // One net loses every pin, one keeps one, one keeps two; V1 and BAT1 are
  // in two nets each; a terminal stays a terminal.
  const std::string three =
      "ISIS SCHEMATIC DESCRIPTION FORMAT 8.0\r\n*PARTLIST,5\r\nU1,LM358,LM358,EID=1,PACKAGE=DIL08\r\n"
      "V1,VSINE,VSINE,EID=2,PRIMTYPE=VSOURCE\r\nR1,RES,10k,EID=3,PACKAGE=RES40,PINSWAP=\"1,2\"\r\n"
      "BAT1,BATTERY,9V,EID=4\r\nP1,PROBE,,EID=5,PRIMTYPE=PROBE\r\n\r\n"
      "*NETLIST,4\r\n#00000,2\r\nV1,PS,+\r\nBAT1,PS,+\r\n\r\nVCC,3,CLASS=POWER\r\nU1,PP,8\r\nBAT1,PS,-\r\n"
      "VCC,PT\r\n\r\nIN,4\r\nP1,PS,1\r\nV1,PS,-\r\nU1,IP,3\r\nR1,PS,1\r\n\r\nOUT,2\r\nU1,OP,1\r\n"
      "R1,PS,2\r\n\r\n*GATES,0\r\n";
  // A net that loses every pin is still written, as a *SIGNAL* line with nothing under it, and
  // still counts among the 4 nets of the success line. IN loses P1 and V1 but keeps R1.1 and U1.3,
  // so it is the one net to lose pins without a warning.
  const std::string threeAsc = korvane::test::Pads({"*PART*", "U1 LM358@DIP8", "R1 RES@RES40", "", "*NET*",
                                                     "*SIGNAL* #00000", "", "*SIGNAL* VCC", "U1.8", "",
                                                     "*SIGNAL* IN", "R1.1 U1.3", "", "*SIGNAL* OUT", "R1.2 U1.1",
                                                     ""});
  // One line for each part, with its line in the netlist and in the order of the part list, then a
  // summary that names the option. All the parts are reported in one run instead of stopping at
  // the first.
  const std::string threeErrors =
      "three.sdf:4: erreur : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)\n"
      "three.sdf:6: erreur : le composant BAT1 (BATTERY) n'a pas de boîtier (PACKAGE=)\n"
      "three.sdf:7: erreur : le composant P1 (PROBE) n'a pas de boîtier (PACKAGE=)\n"
      "three.sdf: erreur : 3 composants sans boîtier (PACKAGE=) : ajoutez-leur un boîtier dans ISIS, ou "
      "laissez-les de côté avec --omit-unpackaged\n";
  // The line numbers are those of the nets' own headings, 10 for #00000 and 14 for VCC, not those
  // of the pins left out. Each warning names the parts responsible, so #00000 mentions both V1 and
  // BAT1.
  const std::string threeWarnings =
      "three.sdf:10: attention : le net « #00000 » n'a plus de broche sans « V1 » et « BAT1 », laissés de côté\n"
      "three.sdf:14: attention : le net « VCC » n'a plus qu'une broche sans « BAT1 », laissé de côté\n";
  const std::string omit = "--omit-unpackaged";
  // In the --verbose row, substr removes the last line end of threeErrors so that the bracketed
  // text joins the summary line and not each part's line. The two warnings about nets left short
  // count like any others: they appear in the success line's total, and with --strict they stop
  // the file from being written.
  RunRows({
      {"none: the option changes nothing", {{"board.sdf", kBoard}}, {{omit, "board.sdf"}}, 0,
       "board.sdf → board.asc" + kBoardDone, "", {{"board.asc", kBoardAsc}}},
      {"one: named, and the old file kept", {{"one.sdf", one}, {"one.asc", "old"}}, {{"one.sdf"}}, 1, "",
       "one.sdf:3: erreur : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)\n"
       "one.sdf: erreur : 1 composant sans boîtier (PACKAGE=) : ajoutez-lui un boîtier dans ISIS, ou laissez-le "
       "de côté avec --omit-unpackaged\n",
       {}},
      {"one left out: its pins gone, two nets left with one pin", {{"one.sdf", one}, {"one.asc", "old"}},
       {{omit, "one.sdf"}}, 0,
       "one.sdf → one.asc (2 composants, 3 nets, 2 avertissements) ; laissé de côté, sans boîtier : V1 (VSINE)\n",
       "one.sdf:7: attention : le net « VIN » n'a plus qu'une broche sans « V1 », laissé de côté\n"
       "one.sdf:15: attention : le net « GND » n'a plus qu'une broche sans « V1 », laissé de côté\n",
       {{"one.asc", oneAsc}}},
      {"three: each named, --verbose adds the program's text once", {{"three.sdf", three}}, {{"-v", "three.sdf"}}, 1,
       "", threeErrors.substr(0, threeErrors.size() - 1) + " [Copie à revoir 3]\n", {}},
      {"three left out", {{"three.sdf", three}}, {{"three.sdf", omit}}, 0,
       "three.sdf → three.asc (2 composants, 4 nets, 2 avertissements) ; laissés de côté, sans boîtier : "
       "V1 (VSINE), BAT1 (BATTERY), P1 (PROBE)\n",
       threeWarnings, {{"three.asc", threeAsc}}},
      {"--strict: the nets left short are warnings like any other", {{"three.sdf", three}},
       {{"--strict", omit, "three.sdf"}}, 1, "",
       threeWarnings + "three.sdf: erreur : 2 avertissements en mode strict : rien n'est écrit\n", {}},
      {"to standard output, quietly: the warnings stay", {}, {{"-q", omit, "-", "-o", "-"}, three}, 0, threeAsc,
       "(entrée standard):10: attention : le net « #00000 » n'a plus de broche sans « V1 » et « BAT1 », laissés de "
       "côté\n"
       "(entrée standard):14: attention : le net « VCC » n'a plus qu'une broche sans « BAT1 », laissé de côté\n",
       {}},
  });
}

}  // namespace
