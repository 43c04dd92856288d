// Paths and files: where the result goes, and that nothing is lost on the way.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#ifndef _WIN32
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#endif

#ifdef _WIN32
#include <windows.h>
#include "UWin32Text.h"
#endif

#include "TestConvert.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UReplaceFile.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;

TEST(ChangeExtension, Table) {
  struct Row {
    const char* path;
    const char* ext;
    const char* separators;  // null: the platform's own
    const char* expected;
  };
  const Row rows[] = {
      // Windows separators: "\" and ":" end a component.
      {"C:\\cartes\\alim.sdf", ".asc", "\\:", "C:\\cartes\\alim.asc"},
      {"C:\\cartes\\alim.SDF", ".asc", "\\:", "C:\\cartes\\alim.asc"},
      {"C:\\cartes\\alim.sdf", ".ASC", "\\:", "C:\\cartes\\alim.ASC"},
      {"C:\\d\\alim.", ".asc", "\\:", "C:\\d\\alim.asc"},          // a trailing dot is the extension
      {"C:\\d\\.sdf", ".asc", "\\:", "C:\\d\\.asc"},               // a leading dot: all extension
      {"C:\\a.b\\netlist", ".asc", "\\:", "C:\\a.b\\netlist.asc"}, // a dot in a folder never counts
      {"C:alim", ".asc", "\\:", "C:alim.asc"},                     // the drive colon ends a component
      {"x.tar.gz", ".asc", "\\:", "x.tar.asc"},                    // only the last dot
      {"a/b.c\\d", ".asc", "\\:", "a/b.c\\d.asc"},
      // Here: only "/" separates.
      {"/home/u/alim.sdf", ".asc", "/", "/home/u/alim.asc"},
      {"/home/u.v/netlist", ".asc", "/", "/home/u.v/netlist.asc"},
      {"dir\\a.b", ".asc", "/", "dir\\a.asc"},                     // "\" is a plain character
      {"alim", ".asc", "/", "alim.asc"},
      {"", ".asc", "/", ".asc"},
      {"/d/.sdf", ".asc", "/", "/d/.asc"},
#ifdef _WIN32
      // Windows takes "\", "/" and the drive's ":"; callers hand over either slash.
      {"C:/Users/x/cartes.v2/netlist", ".asc", nullptr, "C:/Users/x/cartes.v2/netlist.asc"},
      {"C:\\Users\\x/cartes.v2\\alim.SDF", ".asc", nullptr, "C:\\Users\\x/cartes.v2\\alim.asc"},
      {"C:/a.b\\netlist", ".asc", nullptr, "C:/a.b\\netlist.asc"},
      {"C:alim.x", ".asc", nullptr, "C:alim.asc"},
      {"//server/share.v1/n", ".asc", nullptr, "//server/share.v1/n.asc"},
#else
      // Here only "/" separates.
      {"/home/u.v/netlist", ".asc", nullptr, "/home/u.v/netlist.asc"},
      {"dir\\a.b", ".asc", nullptr, "dir\\a.asc"},                  // "\" is a plain character
      {"x:a.b.c", ".asc", nullptr, "x:a.b.asc"},                     // so is ":"
#endif
  };
  for (const Row& row : rows) {
    const std::string_view separators =
        row.separators ? std::string_view(row.separators) : korvane::PathSeparators();
    EXPECT_EQ(korvane::ChangeExtension(row.path, row.ext, separators), row.expected)
        << row.path << " with " << separators;
  }
}

// A failing conversion and its reports, counted.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { korvane::test::UsePlainCollation(); }

  // ConvertNetlist, counting the failures it hands back.
  bool Convert(const std::string& source) {
    korvane::ConversionOutcome outcome;
    const bool ok = korvane::ConvertNetlist(source, &outcome);
    EXPECT_EQ(ok, !outcome.error.has_value());
    if (outcome.error) {
      ++reports_;
      lastText_ = outcome.error->text();
      lastError_ = outcome.error;
    }
    stats_ = outcome.stats;
    return ok;
  }

  int reports_ = 0;
  std::string lastText_;
  std::optional<korvane::ConversionError> lastError_;
  korvane::ConversionStats stats_;
  ScratchDir dir_;
};

const std::string kGood = "*PARTLIST\nR1,1k,PACKAGE=A\n\n*NETLIST\nN,1\nR1,P,1\n\n";
const std::string kGoodOut =
    "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\nR1 1k@A\r\n\r\n"
    "*NET*\r\n*SIGNAL* N\r\nR1.1\r\n\r\n*END*\r\n";

TEST_F(Files, FailedConversionLeavesTheDestinationAlone) {
  struct Row {
    const char* why;
    std::string source;
    const char* text;
  };
  const Row rows[] = {
      {"no part list", "nothing here\n", "Bad file type"},
      {"bad part record late in the file", "*PARTLIST\nR1,1k,PACKAGE=A\nR2\n\n", "Copie \xE0 revoir"},
      {"bad pin record", "*PARTLIST\n\n*NETLIST\nN,1\nR1\n\n", "Copie \xE0 revoir 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    std::string source = dir_.Write("n.sdf", row.source);
    dir_.Write("n.asc", "precious");
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
    EXPECT_EQ(lastText_, row.text);
    EXPECT_EQ(ReadFile(dir_.Path("n.asc")), "precious");
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf"}));
  }
}

TEST_F(Files, FailureWithoutDestinationCreatesNothing) {
  std::string source = dir_.Write("n.sdf", "junk\n");
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"n.sdf"});
}

TEST_F(Files, SourcesThatAreNotFilesFailAtOnce) {
  std::filesystem::create_directory(dir_.Path("folder.sdf"));
  std::vector<std::string> sources = {dir_.Path("missing.sdf"), dir_.Path("folder.sdf")};
#ifdef _WIN32
  // Device names open as devices, in any folder and with any extension.
  sources.insert(sources.end(), {"NUL", dir_.Path("nul.sdf"), "CON"});
#else
  // A pipe with no writer must not block the open.
  ASSERT_EQ(::mkfifo(dir_.Path("pipe.sdf").c_str(), 0600), 0);
  sources.insert(sources.end(), {dir_.Path("pipe.sdf"), "/dev/null"});
#endif
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
  }
}

TEST_F(Files, DestinationThatIsAFolderFailsAndLeavesNoTemporary) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::filesystem::create_directory(dir_.Path("n.asc"));
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(reports_, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("n.asc")));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf"}));
}

#ifndef _WIN32
// Permission bits, the umask and symbolic links are POSIX matters; the
// Windows counterparts are in test_files_win32.cpp.
TEST_F(Files, ReplacingKeepsPermissionBits) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::string destination = dir_.Write("n.asc", "old");
  ASSERT_EQ(::chmod(destination.c_str(), 0640), 0);
  ASSERT_TRUE(Convert(source));
  struct stat info {};
  ASSERT_EQ(::stat(destination.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(destination), kGoodOut);
}

TEST_F(Files, NewDestinationFollowsTheUmask) {
  std::string source = dir_.Write("n.sdf", kGood);
  mode_t old = ::umask(027);
  bool ok = Convert(source);
  ::umask(old);
  ASSERT_TRUE(ok);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.Path("n.asc").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(Files, SymbolicLinkDestinationReplacesTheFileItPointsTo) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::filesystem::create_directory(dir_.Path("real"));
  std::string target = dir_.Write("real/out.asc", "old");
  std::filesystem::create_symlink("real/out.asc", dir_.Path("n.asc"));
  ASSERT_TRUE(Convert(source));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.Path("n.asc")));
  EXPECT_EQ(ReadFile(target), kGoodOut);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf", "real"}));
  std::vector<std::string> inReal;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("real"))) {
    inReal.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inReal, std::vector<std::string>{"out.asc"});
}

#endif  // _WIN32

TEST_F(Files, AscSourceIsItsOwnDestination) {
  std::string source = dir_.Write("board.asc", kGood);
  ASSERT_TRUE(Convert(source));
  EXPECT_EQ(ReadFile(source), kGoodOut);
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"board.asc"});

  // Converting the result again fails (it has no part list) and keeps it.
  EXPECT_FALSE(Convert(source));
  EXPECT_EQ(ReadFile(source), kGoodOut);
}

// What the window gets when the destination is refused: one error of kind
// DestinationNotWritten, tied to no source line, and the destination as it was.
TEST_F(Files, RefusedDestinationIsOneWriteErrorWithoutALine) {
  struct Row {
    const char* why;
    void (*make)(const ScratchDir&);
    const char* detail;
  };
  const Row rows[] = {
#ifdef _WIN32
      // (Wine would replace a read-only file; Windows would not.)
      {"read-only attribute",
       [](const ScratchDir& d) {
         ::SetFileAttributesW(korvane::WidePath(d.Write("n.asc", "old")).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       "la destination est en lecture seule"},
      {"folder", [](const ScratchDir& d) { std::filesystem::create_directory(d.Path("n.asc")); },
       "la destination n'est pas un fichier ordinaire"},
#else
      {"read-only", [](const ScratchDir& d) { ::chmod(d.Write("n.asc", "old").c_str(), 0444); },
       "la destination est en lecture seule"},
      {"named pipe", [](const ScratchDir& d) { ::mkfifo(d.Path("n.asc").c_str(), 0644); },
       "la destination n'est pas un fichier ordinaire"},
      {"link leading nowhere", [](const ScratchDir& d) { ::symlink("gone.asc", d.Path("n.asc").c_str()); },
       "la destination est un lien vers un fichier qui n'existe pas"},
#endif
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    std::string source = dir.Write("n.sdf", kGood);
    row.make(dir);
    std::vector<std::string> names = dir.Names();
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
    ASSERT_TRUE(lastError_.has_value());
    EXPECT_EQ(lastError_->kind(), korvane::ConversionErrorKind::DestinationNotWritten);
    EXPECT_EQ(lastError_->line(), 0u);
    EXPECT_NE(lastError_->detail().find(row.detail), std::string::npos) << lastError_->detail();
    EXPECT_EQ(dir.Names(), names);
#ifdef _WIN32
    ::SetFileAttributesW(korvane::WidePath(dir.Path("n.asc")).c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
  }
}

#ifndef _WIN32
// The file a question about replacing should name: the one the links lead to.
// (Wine shows no Unix link as a Windows one, so only here.)
TEST(ReplacedFile, NamesTheFileAtTheEndOfTheLinks) {
  ScratchDir dir;
  std::string real = std::filesystem::canonical(dir.path()).string() + "/real";
  std::filesystem::create_directory(real);
  dir.Write("real/out.asc", "old");
  std::filesystem::create_symlink("real/out.asc", dir.Path("one.asc"));
  std::filesystem::create_symlink("one.asc", dir.Path("two.asc"));
  std::filesystem::create_symlink("real", dir.Path("folder"));
  std::filesystem::create_symlink("gone.asc", dir.Path("dangling.asc"));
  dir.Write("plain.asc", "old");
  struct Row {
    std::string destination;
    std::string replaced;
  };
  const Row rows[] = {
      {dir.Path("plain.asc"), dir.Path("plain.asc")},          // no link: itself
      {dir.Path("new.asc"), dir.Path("new.asc")},              // not there yet: itself
      {dir.Path("one.asc"), real + "/out.asc"},                // a link
      {dir.Path("two.asc"), real + "/out.asc"},                // a chain of links
      {dir.Path("folder/out.asc"), dir.Path("folder/out.asc")},  // a linked folder: the name stays
      {dir.Path("dangling.asc"), dir.Path("dangling.asc")},    // leads nowhere: refused later
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::ReplacedFile(row.destination), row.replaced) << row.destination;
  }
}
#endif

// Same file after following links, in either direction, or through a hard
// link; never two distinct files, however alike.
TEST(IsSameFile, ComparesFilesNotNames) {
  ScratchDir dir;
  std::string a = dir.Write("a.sdf", kGood);
  std::string twin = dir.Write("twin.sdf", kGood);
  std::filesystem::create_hard_link(a, dir.Path("hard.asc"));
#ifndef _WIN32
  std::filesystem::create_symlink("a.sdf", dir.Path("to-a.asc"));
#endif
  struct Row {
    std::string first, second;
    bool same;
  };
  const Row rows[] = {
      {a, a, true},
#ifdef _WIN32
      {a, dir.Path("A.SDF"), true},                              // names ignore case
      {a, dir.path() + "\\a.sdf", true},                        // either slash
#else
      {a, dir.Path("to-a.asc"), true},
      {dir.Path("to-a.asc"), a, true},
      {a, dir.Path("A.SDF"), false},                             // names tell case apart
#endif
      {a, dir.Path("hard.asc"), true},
      {dir.Path("./a.sdf"), a, true},
      {a, twin, false},
      {a, dir.Path("missing.asc"), false},
      {dir.Path("missing.asc"), dir.Path("missing.asc"), false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(korvane::IsSameFile(row.first, row.second), row.same) << row.first << " / " << row.second;
  }
}

TEST_F(Files, LargeOutputGoesThroughSeveralWrites) {
  // Far more than one output buffer, so the temporary file is written in
  // pieces before it replaces the destination.
  std::string source = "*PARTLIST\n";
  for (int i = 0; i < 40000; ++i) source += "R" + std::to_string(i) + ",1k,PACKAGE=RES40\n";
  source += "\n*NETLIST\n";
  for (int i = 0; i < 40000; ++i) source += "N" + std::to_string(i) + ",2\nR" + std::to_string(i) + ",P,1\n\n";
  std::string path = dir_.Write("big.sdf", source);
  dir_.Write("big.asc", "old");
  ASSERT_TRUE(Convert(path));
  EXPECT_EQ(stats_.parts, 40000u);
  EXPECT_EQ(stats_.nets, 40000u);
  EXPECT_EQ(ReadFile(dir_.Path("big.asc")), korvane::test::ConvertText(source));
}

// File names in messages: whole, but nothing in them may split the line or
// reach the terminal as a control sequence.
TEST(ShownName, Table) {
  struct Row {
    std::string name, shown;
    const char* why;
  };
  const Row rows[] = {
      {"board.sdf", "board.sdf", "plain"},
      {"C:\\d\\alim.sdf", "C:\\d\\alim.sdf", "backslashes stay: Windows paths hold them"},
      {"caf\xC3\xA9 \xE7\x94\xB5.sdf", "caf\xC3\xA9 \xE7\x94\xB5.sdf", "UTF-8 as it is"},
      {"bad\nname\x1b[31m.sdf", "bad\\nname\\x1b[31m.sdf", "line feed and escape"},
      {"a\tb\rc\x7f", "a\\tb\\x0dc\\x7f", "tab, carriage return, DEL"},
      {"a\xC2\x9B" "1m", "a\\xc2\\x9b1m", "a C1 control (CSI)"},
      {"caf\xE9.sdf", "caf\\xe9.sdf", "a byte of no UTF-8 character"},
      {"\xC3", "\\xc3", "a cut character"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::ShownName(row.name), row.shown) << row.why;
}

#ifndef _WIN32
// Every error number the file layer and the standard streams can meet (the
// calls they make: open, openat, fstat, stat, readlink, faccessat, ioctl,
// linkat, renameat2, fchown, fchmod, the xattr calls, read, write, fsync),
// in the program's own French: none may fall back on the locale's English.
TEST(SystemErrorText, EveryFileErrorInFrench) {
  const int errors[] = {
      // reaching a name: open, stat, readlink, faccessat
      ENOENT, EACCES, EPERM, ENAMETOOLONG, ENOTDIR, ELOOP, EISDIR, ENXIO, ENODEV, ENOMEDIUM,
      EOVERFLOW, ETXTBSY, EFAULT, EINVAL, EINTR, EAGAIN, ENOMEM, EMFILE, ENFILE, ESTALE,
      ENOKEY, EKEYEXPIRED, EKEYREVOKED,
      // making and placing the new file: openat, linkat, renameat2
      EEXIST, EROFS, ENOSPC, EDQUOT, EXDEV, EMLINK, EBUSY, ENOTEMPTY, ENOTSUP, EOPNOTSUPP, ENOSYS,
      // owner, mode, ACL and attributes: fchown, fchmod, the xattr calls
      ENODATA, ERANGE, E2BIG,
      // reading, writing, flushing: read, write, fsync, and the streams
      EIO, EBADF, EFBIG, EPIPE, ESPIPE, EWOULDBLOCK, ECANCELED, EUCLEAN, ENOLCK, EDEADLK, ENOBUFS,
      // network file systems
      ETIMEDOUT, ENOTCONN, ECONNRESET, ENOLINK, ECOMM, EREMOTEIO,
  };
  for (int error : errors) {
    SCOPED_TRACE(error);
    ASSERT_NE(korvane::FileErrorText(error), nullptr);
    std::string text = korvane::SystemErrorText(error);
    EXPECT_EQ(text, korvane::FileErrorText(error));
    EXPECT_NE(text, std::strerror(error));  // the tests run under LC_ALL=C
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  }
}

// The words people meet most, where a system's English or a vaguer word
// misled.
TEST(SystemErrorText, Wordings) {
  EXPECT_EQ(korvane::SystemErrorText(ELOOP), "trop de liens symboliques \xC3\xA0 suivre (une boucle de liens ?)");
  EXPECT_EQ(korvane::SystemErrorText(EEXIST), "un fichier de ce nom existe d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(korvane::SystemErrorText(EPIPE), "tube ferm\xC3\xA9 par le programme qui le lisait");
  EXPECT_EQ(korvane::SystemErrorText(EMFILE), "trop de fichiers ouverts par le programme");
  // EPERM is not always a matter of permission (chattr +i gives it too).
  EXPECT_EQ(korvane::SystemErrorText(EPERM), "op\xC3\xA9ration non permise");
}

// Beyond the file layer's own: the C library's French text (Debian's
// libc-l10n) whatever the locale, else the number and the system's words.
TEST(SystemErrorText, OtherNumbersTakeTheLibrarysFrench) {
  std::string text = korvane::SystemErrorText(ECHRNG);
  EXPECT_NE(text.find_first_not_of("\r\n"), std::string::npos);
  locale_t french = ::newlocale(LC_MESSAGES_MASK, "fr_FR.UTF-8", nullptr);
  if (french == locale_t{} || std::string(::strerror_l(ECHRNG, french)) == std::strerror(ECHRNG)) {
    if (french != locale_t{}) ::freelocale(french);
    EXPECT_NE(text.find(std::to_string(ECHRNG)), std::string::npos) << text;
    GTEST_SKIP() << "no French locale or no libc-l10n here: the number and the system's words";
  }
  std::string expected = ::strerror_l(ECHRNG, french);
  ::freelocale(french);
  expected[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(expected[0])));
  EXPECT_EQ(text, expected);
}
#endif

}  // namespace
