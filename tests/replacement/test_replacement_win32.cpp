// Replacing the destination as Windows has it: what a replaced file keeps,
// a destination held open by another program, a killed program, names that
// ignore case and the longest names. Runs under wine in CI.

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ConvertedFiles.h"
#include "Replacement.h"
#include "TestFiles.h"
#include "UFileAsc.h"
#include "UReplaceFile.h"
#include "UWin32Text.h"

namespace korvane::test {

std::vector<RefusedDestination> RefusedDestinations() {
  return {
      // (Wine would replace a read-only file; Windows would not.)
      {"read-only attribute",
       [](const ScratchDir& d) {
         ::SetFileAttributesW(WidePath(d.Write("n.asc", "old")).c_str(), FILE_ATTRIBUTE_READONLY);
       },
       "la destination est en lecture seule"},
      {"folder", [](const ScratchDir& d) { std::filesystem::create_directory(d.Path("n.asc")); },
       "la destination n'est pas un fichier ordinaire"},
  };
}

void ReleaseRefused(const ScratchDir& dir) {
  ::SetFileAttributesW(WidePath(dir.Path("n.asc")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace korvane::test

namespace {

using korvane::test::kGood;
using korvane::test::kGoodOut;
using korvane::test::ReadFile;
using korvane::test::ScratchDir;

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

class WindowsFiles : public korvane::test::Files {};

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
  EXPECT_EQ(Detail(), "impossible de remplacer « " + destination +
                          " » : le fichier est ouvert par un autre programme");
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

// Names of 248 to 255 characters, the longest a name may have: the
// temporary file beside the destination takes a shorter name of its own.
TEST_F(WindowsFiles, DestinationNamesUpToTheLongest) {
  for (std::size_t length : {247u, 248u, 255u}) {
    SCOPED_TRACE(length);
    std::string source = dir_.Write("n.sdf", kGood);
    std::string name = std::string(length - 4, 'n') + ".asc";
    korvane::ConversionOutcome outcome = korvane::Convert(korvane::ConversionSource::File(source),
                                                          korvane::ConversionDestination::File(dir_.Path(name)));
    ASSERT_FALSE(outcome.error) << outcome.error->detail();
    EXPECT_EQ(ReadFile(dir_.Path(name)), kGoodOut);
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.sdf", name}));
    ::DeleteFileW(Wide(dir_.Path(name)).c_str());
  }
}

}  // namespace
