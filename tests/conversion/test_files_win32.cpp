// Files as Windows has them: the source shared for reading only, the
// destinations refused, what a replaced file keeps, and names beyond the
// ANSI code page or the classic length limit. Runs under wine in CI.

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UFileAsc.h"
#include "UPlatform.h"
#include "UReplaceFile.h"
#include "USourceFile.h"
#include "UWin32Text.h"

namespace {

using korvane::test::ReadFile;
using korvane::test::ScratchDir;

const std::string kGood = "*PARTLIST\nR1,1k,PACKAGE=A\n\n*NETLIST\nN,1\nR1,P,1\n\n";
const std::string kGoodOut =
    "!PADS-POWERPCB-V3.0-BASIC!\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\nR1 1k@A\r\n\r\n"
    "*NET*\r\n*SIGNAL* N\r\nR1.1\r\n\r\n*END*\r\n";

std::wstring Wide(const std::string& path) { return korvane::WidePath(path); }

// The access list of `path` in SDDL, as the system reports it.
std::string AccessList(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "?";
  }
  wchar_t* text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
  std::string result = text ? korvane::WideToUtf8(text) : "?";
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return result;
}

bool SetAccessList(const std::string& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    return false;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  std::wstring wide = Wide(path);
  DWORD error = ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, dacl, nullptr);
  ::LocalFree(descriptor);
  return error == ERROR_SUCCESS;
}

class WindowsFiles : public ::testing::Test {
 protected:
  bool Convert(const std::string& source) {
    outcome_ = {};
    return korvane::ConvertNetlist(source, &outcome_);
  }
  std::string Detail() const { return outcome_.error ? outcome_.error->detail() : "(no error)"; }

  korvane::ConversionOutcome outcome_;
  ScratchDir dir_;
};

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
  EXPECT_EQ(outcome_.error->kind(), korvane::ConversionErrorKind::Source);
  EXPECT_EQ(Detail().rfind("impossible d'ouvrir le fichier source : ", 0), 0u) << Detail();
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"n.sdf"});
}

TEST_F(WindowsFiles, ReplacedFileKeepsItsAttributesAndAccessList) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::string destination = dir_.Write("n.asc", "old");
  // Everyone may do anything: not what a new file gets.
  ASSERT_TRUE(SetAccessList(destination, L"D:P(A;;FA;;;WD)(A;;FA;;;SY)"));
  ASSERT_TRUE(::SetFileAttributesW(Wide(destination).c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const std::string before = AccessList(destination);
  const std::string fresh = AccessList(dir_.Write("fresh", ""));
  ASSERT_NE(before, fresh) << "the test needs an access list a new file does not get";

  ASSERT_TRUE(Convert(source)) << Detail();
  EXPECT_EQ(ReadFile(destination), kGoodOut);
  DWORD attributes = ::GetFileAttributesW(Wide(destination).c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_ARCHIVE, 0u);
  EXPECT_EQ(AccessList(destination), before);
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"fresh", "n.asc", "n.sdf"}));
}

TEST_F(WindowsFiles, DestinationHeldOpenFailsAndLeavesNoTemporary) {
  std::string source = dir_.Write("n.sdf", kGood);
  std::string destination = dir_.Write("n.asc", "old");
  // A reader that does not let the file be deleted or renamed under it.
  HANDLE reader = ::CreateFileW(Wide(destination).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Convert(source));
  ::CloseHandle(reader);
  // Said as what it is, not as a permission refused.
  EXPECT_EQ(Detail(), "impossible de remplacer \xC2\xAB " + destination +
                          " \xC2\xBB : le fichier est ouvert par un autre programme");
  EXPECT_EQ(ReadFile(destination), "old");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.asc", "n.sdf"}));
}

// A program killed while it writes the new file (TerminateProcess: no
// handler of its own runs) leaves no temporary file: it stays marked for
// deletion until it takes the destination's place.
TEST(WindowsReplaceFile, KilledProgramLeavesNoTemporary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child that EXPECT_EXIT starts runs this test again from the top:
  // the folder is handed to it through the environment.
  const char* inherited = std::getenv("KORVANE_KILLED_TEST_FOLDER");
  std::optional<ScratchDir> own;
  if (inherited == nullptr) own.emplace();
  const std::string folder = inherited != nullptr ? inherited : own->path();
  ::_putenv_s("KORVANE_KILLED_TEST_FOLDER", folder.c_str());
  const std::string destination = folder + "/n.asc";
  if (inherited == nullptr) std::ofstream(korvane::test::NativePath(destination)) << "old";

  EXPECT_EXIT(
      {
        korvane::ReplaceFile file(destination);
        file.Write(std::string(100000, 'x'));
        ::TerminateProcess(::GetCurrentProcess(), 7);
      },
      ::testing::ExitedWithCode(7), "");
  ::_putenv_s("KORVANE_KILLED_TEST_FOLDER", "");
  EXPECT_EQ(own->Names(), std::vector<std::string>{"n.asc"});
  EXPECT_EQ(ReadFile(destination), "old");
}

TEST_F(WindowsFiles, NamesBeyondTheAnsiCodePage) {
  const char* const names[] = {
      "caf\xC3\xA9",                       // é: in the ANSI code page, but not as UTF-8
      "\xE7\x94\xB5\xE8\xB7\xAF",          // 电路: outside it
      "\xCE\xA9 \xC3\xBC\xC3\xAF",         // Ω üï, with a space
      "smile \xF0\x9F\x98\x80",            // 😀: a surrogate pair in UTF-16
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

TEST_F(WindowsFiles, AscInAnyCaseIsOneFile) {
  // An existing "board.ASC" is the "board.asc" the conversion writes.
  std::string source = dir_.Write("board.sdf", kGood);
  dir_.Write("board.ASC", "old");
  ASSERT_TRUE(Convert(source)) << Detail();
  EXPECT_EQ(ReadFile(dir_.Path("board.ASC")), kGoodOut);
  EXPECT_EQ(dir_.Names().size(), 2u);

  // A source named ".ASC" is its own destination.
  ScratchDir other;
  std::string own = other.Write("BOARD.ASC", kGood);
  ASSERT_TRUE(Convert(own)) << Detail();
  EXPECT_EQ(ReadFile(own), kGoodOut);
  EXPECT_EQ(other.Names().size(), 1u);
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

// Names of 248 to 255 characters, the longest a name may have: the
// temporary file beside the destination takes a shorter name of its own.
TEST_F(WindowsFiles, DestinationNamesUpToTheLongest) {
  for (std::size_t length : {247u, 248u, 255u}) {
    SCOPED_TRACE(length);
    std::string source = dir_.Write("n.sdf", kGood);
    std::string name = std::string(length - 4, 'n') + ".asc";
    korvane::ConversionStats stats;
    std::optional<korvane::ConversionError> error = korvane::CatchConversionError(
        [&] { korvane::ConvertNetlistFile(source, dir_.Path(name), stats); });
    ASSERT_FALSE(error) << error->detail();
    EXPECT_EQ(ReadFile(dir_.Path(name)), kGoodOut);
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.sdf", name}));
    ::DeleteFileW(Wide(dir_.Path(name)).c_str());
  }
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
