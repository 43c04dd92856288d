#include "UConsole.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "UPlatform.h"
#include "UWin32Text.h"

namespace korvane {

namespace {

// The arguments of a command line as the C runtime splits them, each with
// whether "*", "?" or "[" stood in it outside double quotes: the one thing
// CommandLineToArgvW does not tell. The program's name runs to the first
// blank, or between quotes, without escapes; then 2n backslashes before a
// quote are n and the quote opens or closes, 2n+1 are n and a quote; "" in
// quotes is a quote.
struct SplitArgument {
  std::wstring text;
  bool pattern = false;
};

std::vector<SplitArgument> SplitCommandLine(const wchar_t* p) {
  std::vector<SplitArgument> split(1);
  if (*p == L'"') {
    for (++p; *p && *p != L'"';) split[0].text += *p++;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') split[0].text += *p++;
  }
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) return split;
    SplitArgument argument;
    for (bool quoted = false; *p && (quoted || (*p != L' ' && *p != L'\t'));) {
      if (*p == L'\\') {
        std::size_t n = 0;
        for (; *p == L'\\'; ++p) ++n;
        argument.text.append(*p == L'"' ? n / 2 : n, L'\\');
        if (*p == L'"' && n % 2 == 1) argument.text += *p++;
      } else if (*p == L'"') {
        ++p;
        if (quoted && *p == L'"') {
          argument.text += *p++;
        } else {
          quoted = !quoted;
        }
      } else {
        if (!quoted && (*p == L'*' || *p == L'?' || *p == L'[')) argument.pattern = true;
        argument.text += *p++;
      }
    }
    split.push_back(std::move(argument));
  }
}

}  // namespace

ConsoleSession::ConsoleSession(int argc, char** argv) {
  // msvcrt would otherwise write every "\n" as "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments_.push_back(WideToUtf8(wide[i]));
    // Where the quotes stood: trusted only when the split agrees with the
    // system's, argument for argument; no pattern is expanded otherwise.
    std::vector<SplitArgument> split = SplitCommandLine(::GetCommandLineW());
    bool agrees = split.size() == static_cast<std::size_t>(count);
    for (int i = 0; agrees && i < count; ++i) agrees = split[i].text == wide[i];
    for (int i = 0; agrees && i < count; ++i) patterns_.push_back(split[i].pattern);
    ::LocalFree(wide);
  } else {
    arguments_.assign(argv, argv + argc);  // the ANSI ones, better than none
  }
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

int ConsoleWrite(std::FILE* stream, std::string_view text) {
  HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    if (stream == stdout) return WriteStandardStream(StandardStream::Output, text);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : ERROR_WRITE_FAULT;
  }
  // A console shows UTF-16 as it is, whatever its code page.
  std::fflush(stream);
  std::wstring wide = Utf8ToWide(text);
  const wchar_t* at = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    std::size_t want = left < 16384 ? left : 16384;
    if (want < left && at[want - 1] >= 0xD800 && at[want - 1] < 0xDC00) --want;  // whole pairs
    DWORD written = 0;
    if (!::WriteConsoleW(handle, at, static_cast<DWORD>(want), &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    at += written;
    left -= written;
  }
  return 0;
}

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

HANDLE StandardHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr) {
    // A process started without that stream.
    ::SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Which file a handle is open on: only files on a disk have an identity.
// GetFileInformationByHandle answers on Windows; wine refuses it for the
// standard handles it inherits from a POSIX shell, and answers the file-id
// query there with the volume left 0, unknown.
struct Identity {
  ULONGLONG volume = 0;
  FILE_ID_128 id{};
  LONGLONG size = 0;
  LONGLONG written = 0;
};

bool IdentityOf(HANDLE handle, Identity& identity) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || ::GetFileType(handle) != FILE_TYPE_DISK) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandle(handle, &info)) {
    identity.volume = info.dwVolumeSerialNumber;
    ULONGLONG index = (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    std::memcpy(identity.id.Identifier, &index, sizeof index);
  } else if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.volume = id.VolumeSerialNumber;
    identity.id = id.FileId;
  } else {
    return false;
  }
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    return false;
  }
  identity.size = standard.EndOfFile.QuadPart;
  identity.written = basic.LastWriteTime.QuadPart;
  return true;
}

// One file, as far as both identities tell: where a volume is unknown, the
// same index must come with the same size and time of the last write.
bool SameFile(const Identity& a, const Identity& b) {
  if (std::memcmp(a.id.Identifier, b.id.Identifier, sizeof a.id.Identifier) != 0) return false;
  if (a.volume != 0 && b.volume != 0) return a.volume == b.volume;
  return a.size == b.size && a.written == b.written;
}

// The standard handle `which` is open on the file `path` leads to.
bool IsOpenOn(DWORD which, const std::string& path) {
  Identity open, named;
  if (!IdentityOf(::GetStdHandle(which), open)) return false;
  HANDLE file = ::CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool known = IdentityOf(file, named);
  ::CloseHandle(file);
  return known && SameFile(open, named);
}

}  // namespace

StandardStream StandardStreamAt(const std::string& path) {
  if (IsOpenOn(STD_OUTPUT_HANDLE, path)) return StandardStream::Output;
  if (IsOpenOn(STD_ERROR_HANDLE, path)) return StandardStream::Error;
  return StandardStream::None;
}

bool IsStandardInput(const std::string& path) { return IsOpenOn(STD_INPUT_HANDLE, path); }

std::size_t StandardInput::Read(char* into, std::size_t capacity) {
  HANDLE in = StandardHandle(STD_INPUT_HANDLE);
  DWORD got = 0;
  if (in == INVALID_HANDLE_VALUE ||
      !::ReadFile(in, into, static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer),
                  &got, nullptr)) {
    DWORD error = ::GetLastError();
    // A pipe whose writer has closed its end: the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    ThrowStandardInputNotRead(static_cast<int>(error));
  }
  return got;
}

int WriteStandardStream(StandardStream stream, std::string_view bytes) noexcept {
  HANDLE out = StandardHandle(stream == StandardStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer);
    if (!::WriteFile(out, bytes.data(), chunk, &written, nullptr)) {
      return static_cast<int>(::GetLastError());
    }
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

// A handle closed by the parent is never reused as a standard handle by the
// files this process opens: nothing to reserve.
void ReserveStandardStreams() noexcept {}

}  // namespace korvane
