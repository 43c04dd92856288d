#include "UStandardStreams.h"

#include <windows.h>

#include "UConversionError.h"
#include "UPlatform.h"

namespace korvane {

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

}  // namespace

std::size_t StandardInput::Read(char* into, std::size_t capacity) {
  HANDLE in = StandardHandle(STD_INPUT_HANDLE);
  DWORD got = 0;
  if (in == INVALID_HANDLE_VALUE ||
      !::ReadFile(in, into, static_cast<DWORD>(capacity < kMaxTransfer ? capacity : kMaxTransfer),
                  &got, nullptr)) {
    DWORD error = ::GetLastError();
    // A pipe whose writer has closed its end: the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    throw ConversionError(ConversionErrorKind::Source, "Read error",
                          "erreur de lecture de l'entr\xC3\xA9" "e standard : " +
                              SystemErrorText(static_cast<int>(error)));
  }
  return got;
}

int WriteStandardOutput(std::string_view bytes) noexcept {
  HANDLE out = StandardHandle(STD_OUTPUT_HANDLE);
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
