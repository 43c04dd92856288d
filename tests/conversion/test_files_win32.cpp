// Files as Windows has them: the path separators, devices as sources, the
// source shared for reading only, names beyond the ANSI code page or the
// classic length limit, and the system's error codes in the program's
// French. Replacing the destination is in tests/replacement/. Runs under wine
// in CI.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UPath.h"
#include "UPlatform.h"
#include "USourceFile.h"
#include "UWin32Text.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;
using korvane::test::kGood;
using korvane::test::kGoodOut;

std::wstring Wide(const std::string& path) { return korvane::WidePath(path); }

class WindowsFiles : public korvane::test::Files {};

TEST(ChangeExtension, PlatformSeparators) {
  struct Row {
    const char* path;
    const char* expected;
  };
  // Windows takes "\", "/" and the drive's ":"; callers hand over either slash.
  const Row rows[] = {
      {"C:/Users/x/cartes.v2/netlist", "C:/Users/x/cartes.v2/netlist.asc"},
      {"C:\\Users\\x/cartes.v2\\alim.SDF", "C:\\Users\\x/cartes.v2\\alim.asc"},
      {"C:/a.b\\netlist", "C:/a.b\\netlist.asc"},
      {"C:alim.x", "C:alim.asc"},
      {"//server/share.v1/n", "//server/share.v1/n.asc"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::ChangeExtension(row.path, ".asc"), row.expected) << row.path;
}

TEST_F(WindowsFiles, DevicesAreNoSources) {
  // Device names open as devices, in any folder and with any extension.
  for (const std::string& source : {std::string("NUL"), dir_.Path("nul.sdf"), std::string("CON")}) {
    SCOPED_TRACE(source);
    reports_ = 0;
    EXPECT_FALSE(Convert(source));
    EXPECT_EQ(reports_, 1);
  }
}

// Names ignore case; either slash leads to the same file.
TEST(IsSameFile, IgnoresCaseAndTakesEitherSlash) {
  ScratchDir dir;
  std::string a = dir.Write("a.sdf", kGood);
  EXPECT_TRUE(korvane::IsSameFile(a, dir.Path("A.SDF")));
  EXPECT_TRUE(korvane::IsSameFile(a, dir.path() + "\\a.sdf"));
}

// A footprint table is looked for under names built from the netlist's
// path; a name no Windows file can have is no table, as a name that is not
// there is, so that the source's own error is the one told.
TEST(IsExistingEntry, NamesNoFileCanHaveAreNotThere) {
  ScratchDir dir;
  dir.Write("t.csv", "A;B\n");
  std::filesystem::create_directory(korvane::test::NativePath(dir.Path("cartes")));
  struct Row {
    std::string path;
    bool exists;
    const char* why;
  } rows[] = {
      {dir.Path("t.csv"), true, "a file"},
      {dir.Path("cartes"), true, "a folder"},
      {dir.Path("absent.csv"), false, "a name not there"},
      {dir.Path("absent\\t.csv"), false, "in a folder not there"},
      {dir.Path("cart*\\t.csv"), false, "a pattern as a folder (a quoted pattern)"},
      {dir.Path("t?.csv"), false, "a pattern as the name"},
      {dir.Path("a<b\\t.csv"), false, "a character no name may hold"},
      {dir.Path("t.csv\\t.csv"), false, "a file as a folder"},
  };
  for (const Row& row : rows) EXPECT_EQ(korvane::IsExistingEntry(row.path), row.exists) << row.why;
}

TEST_F(WindowsFiles, SourceIsSharedForReadingOnly) {
  std::string path = dir_.Write("n.sdf", kGood);
  korvane::SourceFile source(path);
  struct Row {
    DWORD access;
    DWORD share;
    DWORD error;
    const char* why;
  };
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const Row rows[] = {
      {GENERIC_READ, all, ERROR_SUCCESS, "others may read it meanwhile"},
      {GENERIC_WRITE, all, ERROR_SHARING_VIOLATION, "not change it"},
      {DELETE, all, ERROR_SHARING_VIOLATION, "nor delete or rename it"},
  };
  for (const Row& row : rows) {
    HANDLE other = ::CreateFileW(Wide(path).c_str(), row.access, row.share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = other == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    EXPECT_EQ(error, row.error) << row.why;
  }
}

TEST_F(WindowsFiles, SourceOpenForWritingElsewhereIsNotRead) {
  std::string source = dir_.Write("n.sdf", kGood);
  HANDLE writer = ::CreateFileW(Wide(source).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const bool converted = Convert(source);
  ::CloseHandle(writer);
  ASSERT_FALSE(converted);
  EXPECT_EQ(outcome_.error->kind(), korvane::ConversionErrorKind::SourceNotOpened);
  EXPECT_EQ(Detail().rfind("impossible d'ouvrir le fichier source : ", 0), 0u) << Detail();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"n.sdf"});
}

TEST_F(WindowsFiles, NamesBeyondTheAnsiCodePage) {
  const char* const names[] = {
      "café",      // é: in the ANSI code page, but not as UTF-8
      "电路",      // outside it
      "Ω üï",      // with a space
      "smile 😀",  // 😀: a surrogate pair in UTF-16
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string source = dir_.Write(std::string(name) + ".sdf", kGood);
    EXPECT_TRUE(korvane::IsExistingFile(source));
    ASSERT_TRUE(Convert(source)) << Detail();
    EXPECT_EQ(outcome_.stats.destination, dir_.Path(std::string(name) + ".asc"));
    EXPECT_EQ(ReadFile(dir_.Path(std::string(name) + ".asc")), kGoodOut);
  }
  EXPECT_EQ(dir_.Names().size(), 2 * std::size(names));
}

TEST_F(WindowsFiles, PathsLongerThanTheClassicLimit) {
  std::string folder = dir_.path();
  while (folder.size() < 300) {
    folder += "\\" + std::string(40, 'd');
    ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr)) << folder;
  }
  std::string source = folder + "\\netlist.sdf";
  {
    HANDLE file = ::CreateFileW(Wide(source).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, kGood.data(), static_cast<DWORD>(kGood.size()), &written, nullptr);
    ::CloseHandle(file);
  }
  EXPECT_TRUE(korvane::IsExistingFile(source));
  ASSERT_TRUE(Convert(source)) << Detail();
  EXPECT_TRUE(korvane::IsExistingFile(folder + "\\netlist.asc"));
}

// Every code the file layer and the standard streams can meet, in the
// program's own French whatever the system's language.
TEST(WindowsPlatform, EveryFileErrorInFrench) {
  const DWORD errors[] = {
      // reaching a name
      ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_PATHNAME, ERROR_INVALID_NAME,
      ERROR_DIRECTORY, ERROR_FILENAME_EXCED_RANGE, ERROR_BUFFER_OVERFLOW, ERROR_CANT_RESOLVE_FILENAME,
      ERROR_CANT_ACCESS_FILE, ERROR_NOT_A_REPARSE_POINT, ERROR_NOT_READY, ERROR_DEV_NOT_EXIST,
      ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME, ERROR_NETNAME_DELETED, ERROR_UNEXP_NET_ERR,
      ERROR_NETWORK_ACCESS_DENIED, ERROR_NO_UNICODE_TRANSLATION,
      // access, sharing, and other programs
      ERROR_ACCESS_DENIED, ERROR_PRIVILEGE_NOT_HELD, ERROR_WRITE_PROTECT, ERROR_FILE_READ_ONLY,
      ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_USER_MAPPED_FILE, ERROR_DELETE_PENDING,
      ERROR_BUSY, ERROR_INVALID_OWNER, ERROR_INVALID_ACL, ERROR_INVALID_SECURITY_DESCR,
      // making, writing and moving the new file
      ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS, ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, 1295,
      ERROR_NOT_SAME_DEVICE, ERROR_DIR_NOT_EMPTY, ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_ENOUGH_MEMORY,
      ERROR_OUTOFMEMORY, ERROR_NO_SYSTEM_RESOURCES, ERROR_INVALID_PARAMETER, ERROR_INVALID_FUNCTION,
      ERROR_NOT_SUPPORTED, ERROR_CALL_NOT_IMPLEMENTED, ERROR_ENCRYPTION_FAILED,
      ERROR_OPERATION_ABORTED, ERROR_SEM_TIMEOUT,
      // reading, writing, flushing, and the standard streams
      ERROR_CRC, ERROR_READ_FAULT, ERROR_WRITE_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE,
      ERROR_FILE_CORRUPT, ERROR_DISK_CORRUPT, ERROR_FILE_INVALID, ERROR_INVALID_HANDLE,
      ERROR_BROKEN_PIPE, ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED,
  };
  for (DWORD error : errors) {
    SCOPED_TRACE(error);
    const char* text = korvane::FileErrorText(static_cast<int>(error));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(korvane::SystemErrorText(static_cast<int>(error)), text);
  }
  EXPECT_EQ(korvane::SystemErrorText(ERROR_SHARING_VIOLATION), "le fichier est ouvert par un autre programme");
}

TEST(WindowsPlatform, Texts) {
  // The system's sentence, without the line end that would break ours.
  std::string text = korvane::SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_EQ(korvane::PathSeparators(), "\\/:");
  EXPECT_TRUE(korvane::FileNamesIgnoreCase());
}

}  // namespace
