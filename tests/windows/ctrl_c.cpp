// Ctrl-C typed in the console a command runs in, as a user stops a
// conversion: starts COMMAND-LINE on a console of its own, with a standard
// input that never ends, so that the command is still at work when the key
// comes; waits WAIT-MS, sends Ctrl-C to everything on that console (itself
// excepted), and prints the command's exit status in hexadecimal.
//   korvane-ctrl-c.exe WAIT-MS COMMAND-LINE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

BOOL WINAPI Ignore(DWORD) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvane-ctrl-c.exe WAIT-MS COMMAND-LINE\n");
    return 2;
  }
  // A console the key can be sent on: the one wine gives a program started
  // from a Unix shell takes no Ctrl-C events.
  ::FreeConsole();
  if (!::AllocConsole()) {
    std::fprintf(stderr, "ctrl_c: no console: %lu\n", ::GetLastError());
    return 1;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0) || !::SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "ctrl_c: no pipe: %lu\n", ::GetLastError());
    return 1;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read;
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::string command = argv[2];
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "ctrl_c: cannot start %s: %lu\n", argv[2], ::GetLastError());
    return 1;
  }
  // The key reaches this program too: it goes on.
  ::SetConsoleCtrlHandler(Ignore, TRUE);
  ::Sleep(static_cast<DWORD>(std::atoi(argv[1])));
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    std::fprintf(stderr, "ctrl_c: cannot send Ctrl-C: %lu\n", ::GetLastError());
    ::TerminateProcess(process.hProcess, 1);
    return 1;
  }
  if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "ctrl_c: the command did not end after Ctrl-C\n");
    ::TerminateProcess(process.hProcess, 1);
    return 1;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  // Standard output is the new console's: the status goes to a file the
  // caller can read, standard error as it was given.
  std::FILE* out = std::fopen("ctrl-c-status.txt", "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "0x%08lX\n", status);
  std::fclose(out);
  return 0;
}
