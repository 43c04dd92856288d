// korvane-convert: the conversion without a window, for scripts.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "UConsole.h"
#include "UFileAsc.h"
#include "UPlatform.h"

namespace {

constexpr const char* kUsage =
    "Usage : korvane-convert [--quiet] FICHIER.sdf...\n"
    "Convertit chaque netlist ISIS (SDF) en netlist PADS ASCII, \xC3\xA9" "crite \xC3\xA0 c\xC3\xB4t\xC3\xA9\n"
    "sous le m\xC3\xAA" "me nom avec l'extension .asc ; un fichier .asc existant est remplac\xC3\xA9.\n"
    "\n"
    "  -q, --quiet    n'affiche rien en cas de succ\xC3\xA8s\n"
    "  -h, --help     affiche cette aide\n"
    "  -V, --version  affiche la version\n"
    "\n"
    "Code de sortie : 0 si tout est converti, 1 si une conversion a \xC3\xA9" "chou\xC3\xA9, 2 si\n"
    "la commande est mal form\xC3\xA9" "e.\n";

void PrintFailure(const std::string& source, const korvane::ConversionError& error) {
  std::string where = source + ":";
  if (error.line() != 0) where += std::to_string(error.line()) + ":";
  std::string message;
  switch (error.kind()) {
    case korvane::ConversionErrorKind::Record:
    case korvane::ConversionErrorKind::FileType:
      // The program's own text first, so it can be looked up, then what it means.
      message = korvane::Windows1252ToUtf8(error.text()) + " : " + error.detail();
      break;
    default:
      message = error.detail().empty() ? error.text() : error.detail();
      break;
  }
  korvane::ConsolePrintf(stderr, "%s %s\n", where.c_str(), message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // UTF-8 arguments on every platform; see UConsole.h.
  korvane::ConsoleSession console(argc, argv);
  argc = console.argc();
  argv = console.argv();

  bool quiet = false;
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "-q" || arg == "--quiet") {
        quiet = true;
      } else if (arg == "-h" || arg == "--help") {
        korvane::ConsoleWrite(stdout, kUsage);
        return 0;
      } else if (arg == "-V" || arg == "--version") {
        korvane::ConsolePrintf(stdout, "korvane-convert %s\n", KORVANE_VERSION);
        return 0;
      } else {
        korvane::ConsolePrintf(stderr, "korvane-convert : option inconnue \xC2\xAB %s \xC2\xBB\n%s",
                               argv[i], kUsage);
        return 2;
      }
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) {
    korvane::ConsolePrintf(stderr, "korvane-convert : aucun fichier \xC3\xA0 convertir\n%s", kUsage);
    return 2;
  }

  int status = 0;
  for (const std::string& file : files) {
    korvane::ConversionOutcome outcome;
    if (korvane::ConvertNetlist(file, &outcome)) {
      const korvane::ConversionStats& stats = outcome.stats;
      if (!quiet) {
        korvane::ConsolePrintf(stdout, "%s \xE2\x86\x92 %s (%zu composants, %zu nets)\n",
                               file.c_str(), stats.destination.c_str(), stats.parts, stats.nets);
      }
    } else {
      PrintFailure(file, *outcome.error);
      status = 1;
    }
  }
  return status;
}
