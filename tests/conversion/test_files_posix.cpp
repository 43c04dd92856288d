// Files as POSIX has them: the path separators, pipes and devices as
// sources, links, and the system's error numbers in the program's French.

#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "TestFiles.h"
#include "UPath.h"
#include "UPlatform.h"

namespace {

using korvane::test::Files;
using korvane::test::kGood;
using korvane::test::ScratchDir;

TEST(ChangeExtension, PlatformSeparators) {
  struct Row {
    const char* path;
    const char* expected;
  };
  const Row rows[] = {
      // Here only "/" separates.
      {"/home/u.v/netlist", "/home/u.v/netlist.asc"},
      {"dir\\a.b", "dir\\a.asc"},  // "\" is a plain character
      {"x:a.b.c", "x:a.b.asc"},    // so is ":"
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::ChangeExtension(row.path, ".asc"), row.expected) << row.path;
}

TEST_F(Files, PipesAndDevicesAreNoSources) {
  // A pipe with no writer must not block the open.
  ASSERT_EQ(::mkfifo(dir_.Path("pipe.sdf").c_str(), 0600), 0);
  for (const std::string& source : {dir_.Path("pipe.sdf"), std::string("/dev/null")}) {
    SCOPED_TRACE(source);
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
  }
}

// Symbolic links lead to one file, either way; names tell case apart.
TEST(IsSameFile, FollowsSymbolicLinksAndTellsCaseApart) {
  ScratchDir dir;
  std::string a = dir.Write("a.sdf", kGood);
  std::filesystem::create_symlink("a.sdf", dir.Path("to-a.asc"));
  EXPECT_TRUE(korvane::IsSameFile(a, dir.Path("to-a.asc")));
  EXPECT_TRUE(korvane::IsSameFile(dir.Path("to-a.asc"), a));
  EXPECT_FALSE(korvane::IsSameFile(a, dir.Path("A.SDF")));
}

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
  EXPECT_EQ(korvane::SystemErrorText(ELOOP), "trop de liens symboliques à suivre (une boucle de liens ?)");
  EXPECT_EQ(korvane::SystemErrorText(EEXIST), "un fichier de ce nom existe déjà");
  EXPECT_EQ(korvane::SystemErrorText(EPIPE), "tube fermé par le programme qui le lisait");
  EXPECT_EQ(korvane::SystemErrorText(EMFILE), "trop de fichiers ouverts par le programme");
  // EPERM is not always a matter of permission (chattr +i gives it too).
  EXPECT_EQ(korvane::SystemErrorText(EPERM), "opération non permise");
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

}  // namespace
