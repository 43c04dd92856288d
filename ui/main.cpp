// The window program: converts the netlist named as its first argument at
// once, or waits for the user to choose one.

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "UPlatform.h"
#include "UReplaceFile.h"

#include "UKorvaneQt.h"

namespace {

constexpr const char* kUsage =
    "Usage : korvane [FICHIER.sdf]\n"
    "Ouvre la fenêtre qui convertit une netlist ISIS (SDF) en netlist PADS ASCII,\n"
    "écrite à côté sous le même nom avec l'extension .asc.\n"
    "Avec le chemin d'un fichier .sdf existant, la fenêtre le convertit dès son\n"
    "ouverture.\n"
    "Sans affichage graphique, korvane-convert fait la même conversion.\n"
    "\n"
    "  -h, --help     affiche cette aide\n"
    "  -V, --version  affiche la version\n";

constexpr const char* kNoDisplay =
    "korvane : il faut un affichage graphique pour ouvrir la fenêtre ; "
    "korvane-convert FICHIER.sdf convertit sans affichage\n";

}  // namespace

int main(int argc, char* argv[]) {
  korvane::IgnoreFileSizeLimitSignal();
  // Ctrl-C in a terminal, or the session's SIGTERM at log-out, must not
  // leave a half-written temporary file beside the destination.
  korvane::RemoveTemporaryFilesOnInterrupt();

  // Taken before Qt removes the options it knows from the argument list: the
  // first argument is the one the system gave, as bytes.
  std::optional<std::string> firstArgument;
  if (argc > 1) firstArgument = argv[1];

  // Answered without a window, so they work where there is no display.
  if (firstArgument == "-h" || firstArgument == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (firstArgument == "-V" || firstArgument == "--version") {
    std::printf("korvane %s\n", KORVANE_VERSION);
    return 0;
  }
  // Qt would abort with a message meant for whoever packaged it.
  if (!korvane::HasGraphicalDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                    std::getenv("WAYLAND_DISPLAY"))) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }

  QApplication app(argc, argv);
  InstallQtFrench(app);
  QGuiApplication::setDesktopFileName(QStringLiteral("org.korvane.Korvane"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.korvane.Korvane")));

  TForm1Qt window(std::move(firstArgument));
  window.show();
  // A desktop gives a new window the keyboard focus by itself; a bare X
  // server gives it to no one, and "Fichier source" would not hear a key.
  window.activateWindow();
  return app.exec();
}
