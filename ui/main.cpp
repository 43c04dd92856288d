// The window program: converts the netlist named as its first argument at
// once, or waits for the user to choose one.

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "UKorvane.h"
#include "UReplaceFile.h"

#ifdef _WIN32
#include <windows.h>

#include "UWindowRules.h"
#endif

int main(int argc, char* argv[]) {
#ifdef SIGXFSZ
  // A write past the file-size limit must fail as an error the conversion
  // reports, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Ctrl-C in a terminal, or the session's SIGTERM at log-out, must not
  // leave a half-written temporary file beside the destination.
  korvane::RemoveTemporaryFilesOnInterrupt();

  // Taken before Qt removes the options it knows from the argument list: the
  // first argument is the one the system gave.
  std::optional<std::string> firstArgument;
#ifdef _WIN32
  const std::vector<std::string> arguments = korvane::SplitWindowsCommandLine(GetCommandLineA());
  if (arguments.size() > 1) firstArgument = arguments[1];
#else
  if (argc > 1) firstArgument = argv[1];
#endif

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.korvane.Korvane")));

  TForm1 Form1(std::move(firstArgument));
  Form1.show();
  return app.exec();
}
