// korvane-convert: the conversion without a window, for scripts.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UConsole.h"
#include "UFileAsc.h"
#include "UPlatform.h"
#include "UReplaceFile.h"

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

// The replacement is whole or nothing, so other hard links of the
// destination keep the old text; the success line says so.
std::string OtherLinksNote(std::size_t links) {
  if (links == 0) return {};
  if (links == 1) return " ; 1 autre lien physique garde l'ancien texte";
  return " ; " + std::to_string(links) + " autres liens physiques gardent l'ancien texte";
}

// Why `source` is not converted in this run, or "" when it may be: its
// destination is the source itself (through a link, or an .asc source), or
// a destination an earlier file of the run already has. The window asks
// instead; here, in a script, no one would.
std::string Conflict(const std::string& source, const std::string& destination,
                     const std::vector<std::pair<std::string, std::string>>& earlier) {
  auto quoted = [](const std::string& path) { return "\xC2\xAB " + path + " \xC2\xBB"; };
  if (korvane::IsSameFile(source, destination)) {
    return quoted(source) + " et " + quoted(destination) + " sont le m\xC3\xAA" "me fichier";
  }
  for (const auto& [otherSource, otherDestination] : earlier) {
    if (otherDestination == destination || korvane::IsSameFile(otherDestination, destination)) {
      return quoted(destination) + " est d\xC3\xA9j\xC3\xA0 la destination de " + quoted(otherSource);
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // UTF-8 arguments on every platform; see UConsole.h.
  korvane::ConsoleSession console(argc, argv);
  argc = console.argc();
  argv = console.argv();
  korvane::RemoveTemporaryFilesOnInterrupt();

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
  std::vector<std::pair<std::string, std::string>> done;  // source, destination
  for (const std::string& file : files) {
    std::string destination = korvane::DestinationPath(file);
    std::string conflict = Conflict(file, destination, done);
    done.emplace_back(file, destination);
    if (!conflict.empty()) {
      korvane::ConsolePrintf(stderr, "%s: %s\n", file.c_str(), conflict.c_str());
      status = 1;
      continue;
    }
    korvane::ConversionOutcome outcome;
    if (korvane::ConvertNetlist(file, &outcome)) {
      const korvane::ConversionStats& stats = outcome.stats;
      if (!quiet) {
        korvane::ConsolePrintf(stdout, "%s \xE2\x86\x92 %s (%zu composants, %zu nets)%s\n",
                               file.c_str(), stats.destination.c_str(), stats.parts, stats.nets,
                               OtherLinksNote(stats.otherLinks).c_str());
      }
    } else {
      PrintFailure(file, *outcome.error);
      status = 1;
    }
  }
  return status;
}
