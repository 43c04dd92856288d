// The window program on Windows: converts the netlist named as its first
// argument once the window is first active, or waits for the user to choose
// one.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "UKorvaneWin32.h"
#include "UPlatform.h"
#include "UWin32Text.h"

namespace {

// The program's file, as the error box's title is made from it.
std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return korvane::WideToUtf8(path);
    }
    path.resize(path.size() * 2);
  }
}

// The first argument, split from the command line by the program's own rule
// rather than by the C runtime's (which knows backslash escapes). Every
// character the rule looks at is ASCII, so it splits the UTF-8 form of the
// UTF-16 line the same way.
std::optional<std::string> FirstArgument() {
  const std::vector<std::string> arguments =
      korvane::SplitWindowsCommandLine(korvane::WideToUtf8(GetCommandLineW()));
  if (arguments.size() < 2) return std::nullopt;
  return arguments[1];
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // A drive without a medium is a missing file, not a system box asking to
  // insert a disk.
  SetErrorMode(SEM_FAILCRITICALERRORS);

  TForm1Win32 window(instance, {FirstArgument(), ProgramPath()});
  if (!window.Create()) {
    const std::string reason = korvane::SystemErrorText(static_cast<int>(GetLastError()));
    MessageBoxW(nullptr, korvane::Utf8ToWide("La fenêtre ne peut pas s'ouvrir : " + reason).c_str(),
                L"Korvane", MB_OK | MB_ICONERROR);
    return 1;
  }
  return window.Run(showCommand);
}
