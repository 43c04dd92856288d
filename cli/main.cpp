// korvane-convert: the conversion without a window, for scripts and pipes.

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UBoardChangesText.h"
#include "UConsole.h"
#include "UFileAsc.h"
#include "UFilePattern.h"
#include "UFootprintTable.h"
#include "ULineReader.h"
#include "UPlatform.h"
#include "UReplaceFile.h"
#include "USdfRecords.h"
#include "UText.h"

namespace {

constexpr const char* kUsage =
    "Usage : korvane-convert [OPTION]... FICHIER.sdf...\n"
    "        korvane-convert [OPTION]... -o SORTIE FICHIER.sdf\n"
    "        korvane-convert [--footprints TABLE] --list-footprints FICHIER.sdf\n"
    "Convertit chaque netlist ISIS (SDF) en netlist PADS ASCII, écrite à côté sous\n"
    "le même nom avec l'extension .asc ; un fichier .asc existant est remplacé.\n"
    "« - » comme FICHIER lit l'entrée standard et écrit sur la sortie standard.\n"
    "\n"
    "  -o, --output SORTIE  écrit la conversion de l'unique FICHIER dans SORTIE\n"
    "                       (« - » : la sortie standard)\n"
    "      --strict         un avertissement fait échouer la conversion : rien\n"
    "                       n'est écrit\n"
    "      --footprints TABLE\n"
    "                       renomme les empreintes selon TABLE, au lieu des tables\n"
    "                       trouvées d'elles-mêmes (voir plus bas)\n"
    "      --no-footprints  n'utilise aucune table d'empreintes\n"
    "      --omit-unpackaged\n"
    "                       laisse de côté les composants sans boîtier (voir\n"
    "                       plus bas) au lieu d'échouer\n"
    "      --list-footprints FICHIER\n"
    "                       liste les empreintes de FICHIER, une par ligne : nom\n"
    "                       ISIS, nombre de composants, nom écrit, règle appliquée\n"
    "      --changes        liste ce qui a changé sur la carte depuis la dernière\n"
    "                       conversion, un changement par ligne (voir plus bas)\n"
    "      --no-changes     ne compare pas à l'ancien fichier .asc\n"
    "  -q, --quiet          n'affiche rien en cas de succès\n"
    "  -v, --verbose        ajoute aux erreurs le texte interne du programme\n"
    "  -h, --help           affiche cette aide\n"
    "  -V, --version        affiche la version\n"
    "\n"
    "Avertissements (FICHIER:LIGNE: attention : ...) ; le fichier est écrit quand\n"
    "même, sauf avec --strict :\n"
    "  · un nom de net contenant « * » : la liste des nets s'arrête là ;\n"
    "  · une ligne vide dans la liste des composants : les suivants sont perdus ;\n"
    "  · une ligne vide manquante entre deux nets (ils sont fusionnés : un\n"
    "    court-circuit) ou en trop dans un net (il est coupé en deux) ;\n"
    "  · un nombre annoncé (*PARTLIST,N, *NETLIST,N, ou NOM,N en tête d'un net)\n"
    "    qui n'est pas celui lu, par exemple dans un fichier coupé ;\n"
    "  · un octet NUL : le texte s'arrête là ;\n"
    "  · une broche à une seule virgule (« U1,IP ») : son numéro est perdu ;\n"
    "    une borne (« VCC,PT », « GP5/OSC1,GT ») ne connecte rien et ne dit rien ;\n"
    "  · un nom de net vide, fait de blancs ou qui en contient : un lecteur PADS\n"
    "    l'ignore ou en lit un autre ;\n"
    "  · une virgule entre guillemets où la conversion coupe la référence, la valeur\n"
    "    ou le boîtier d'un composant (PACKAGE=\"SO-8, large\") ;\n"
    "  · une espace ou une tabulation dans une référence ou un nom de broche ;\n"
    "  · un « . » dans une référence de composant ;\n"
    "  · une référence en double dans la liste des composants ;\n"
    "  · une broche d'un composant absent de la liste (même à la casse près) ;\n"
    "  · une ligne écrite de plus de 1023 octets ;\n"
    "  · un boîtier renommé par la table d'empreintes en un nom qui contient\n"
    "    un blanc ou « @ » (repris du nom de la netlist par une règle à préfixe) ;\n"
    "  · un net qui garde moins de deux broches une fois les composants sans\n"
    "    boîtier laissés de côté (--omit-unpackaged).\n"
    "\n"
    "Composants sans boîtier : ISIS écrit sans « PACKAGE= » les composants que\n"
    "seule la simulation connaît (sources, piles, sondes). Aucun boîtier ne peut les\n"
    "placer sur la carte : la conversion échoue et nomme chacun d'eux. Donnez-leur\n"
    "un boîtier dans ISIS, ou laissez-les de côté avec --omit-unpackaged : leurs\n"
    "broches sont retirées des nets, et un net qui en garde moins de deux est\n"
    "signalé par un avertissement.\n"
    "\n"
    "Changements : quand la destination est un .asc déjà écrit par une conversion,\n"
    "il est lu avant d'être remplacé et comparé à la nouvelle conversion ; la ligne\n"
    "de succès se termine par leur résumé. Sont comparés les composants par\n"
    "référence (ajoutés, retirés, autre type ou autre empreinte), les broches\n"
    "(R3.1 connectée, déconnectée, déplacée d'un net à un autre) et les nets\n"
    "(ajoutés, retirés, renommés : les mêmes broches sous un autre nom). La casse,\n"
    "l'ordre des broches et leur répartition sur les lignes ne comptent pas ; un\n"
    "net sans nom d'ISIS (#00042) renuméroté aux mêmes broches n'est pas un\n"
    "changement. Un autre fichier, abîmé ou d'une autre carte : pas de rapport.\n"
    "\n"
    "Table d'empreintes : une règle NOM_ISIS;NOM_PADS par ligne ; NOM* est un préfixe\n"
    "(ELEC-RAD*;CAPPR-* fait de ELEC-RAD10 CAPPR-10). Sans --footprints, la conversion\n"
    "prend korvane-empreintes.csv dans le dossier de la netlist et la table de\n"
    "l'utilisateur, $XDG_CONFIG_HOME/korvane/empreintes.csv (~/.config/korvane/ par\n"
    "défaut ; %APPDATA%\\Korvane\\empreintes.csv sous Windows) ; la première\n"
    "l'emporte pour un même nom ISIS.\n"
    "\n"
    "Code de sortie : 0 si tout est converti, 1 si une conversion a échoué ou si la\n"
    "sortie standard n'a pas pu être écrite, 2 si la commande est mal formée.\n";

// "-" names standard input as a source and standard output as a destination.
constexpr std::string_view kStandardStream = "-";

struct Options {
  bool quiet = false;
  bool verbose = false;
  bool strict = false;
  bool omitUnpackaged = false;  // --omit-unpackaged
  bool listChanges = false;     // --changes
  bool noChanges = false;       // --no-changes
  std::optional<std::string> output;
  std::optional<std::string> footprints;      // --footprints TABLE
  bool noFootprints = false;                  // --no-footprints
  std::optional<std::string> listFootprints;  // --list-footprints FILE
  std::vector<std::string> sources;
  // Indexes into `sources` of the patterns that matched no file.
  std::set<std::size_t> unmatched;
};

// Standard output is written without a buffer, so a failure is known at the
// write that meets it. It is reported once; the conversions go on, and the
// exit status says it.
int outputError = 0;

void Out(std::string_view text) {
  if (outputError != 0) return;
  outputError = korvane::ConsoleWrite(stdout, text);
  if (outputError != 0) {
    korvane::ConsoleWrite(stderr, "korvane-convert : erreur d'écriture : " +
                                      korvane::SystemErrorText(outputError) + "\n");
  }
}

void Err(const std::string& text) { korvane::ConsoleWrite(stderr, text); }

// Names as typed, their control bytes escaped (see ShownName).
std::string ShownSource(const std::string& source) {
  return source == kStandardStream ? "(entrée standard)" : korvane::ShownName(source);
}

std::string ShownDestination(const std::string& destination) {
  return destination == kStandardStream ? "(sortie standard)" : korvane::ShownName(destination);
}

// A destination that is one of this process's output streams is written
// there, as "-" is, rather than replaced under the stream.
korvane::StandardStream StreamFor(const std::string& destination) {
  if (destination == kStandardStream) return korvane::StandardStream::Output;
  return korvane::StandardStreamAt(destination);
}

// "FILE:LINE: " or "FILE: " when no line applies, as compilers say it.
std::string Where(const std::string& source, std::size_t line) {
  std::string where = ShownSource(source) + ":";
  if (line != 0) where += std::to_string(line) + ":";
  return where + " ";
}

void ReportWarnings(const std::string& source, const korvane::ConversionStats& stats) {
  for (const korvane::ConversionWarning& warning : stats.warnings) {
    Err(Where(source, warning.line) + "attention : " + warning.text + "\n");
  }
}

// A failure names the file it is about: the netlist, or the footprint table
// that stopped it. Parts without a package are each named on a line of
// their own, then the way out.
void ReportFailure(const std::string& source, const korvane::ConversionError& error, bool verbose,
                   const std::vector<korvane::UnpackagedPart>& unpackaged = {}) {
  // The program's own short text, which the window's users never see, for
  // whoever compares notes with the code.
  std::string legacy = verbose ? " [" + korvane::Windows1252ToUtf8(error.text()) + "]" : "";
  if (error.kind() == korvane::ConversionErrorKind::PartWithoutPackage && !unpackaged.empty()) {
    for (const korvane::UnpackagedPart& part : unpackaged) {
      Err(Where(source, part.line) + "erreur : " + korvane::UnpackagedPartText(part) + "\n");
    }
    bool one = unpackaged.size() == 1;
    Err(Where(source, 0) + "erreur : " + error.detail() + (one ? " : ajoutez-lui" : " : ajoutez-leur") +
        " un boîtier dans ISIS, ou laissez-" + (one ? "le" : "les") + " de côté avec --omit-unpackaged" + legacy +
        "\n");
    return;
  }
  std::string message = Where(error.file().empty() ? source : error.file(), error.line()) + "erreur : ";
  message += error.detail().empty() ? korvane::Windows1252ToUtf8(error.text()) : error.detail();
  if (!error.excerpt().empty()) message += " : " + korvane::Guillemets(error.excerpt());
  Err(message + legacy + "\n");
}

// What the conversion left out, for the success line.
std::string OmittedNote(const std::vector<korvane::UnpackagedPart>& omitted) {
  if (omitted.empty()) return {};
  return std::string(omitted.size() == 1 ? " ; laissé de côté, sans boîtier : " : " ; laissés de côté, sans boîtier : ") +
         korvane::UnpackagedPartsList(omitted);
}

// The replacement is whole or nothing, so other hard links of the
// destination keep the old text; the success line says so.
std::string OtherLinksNote(std::size_t links) {
  if (links == 0) return {};
  return " ; " + korvane::Count(links, "autre lien physique garde l'ancien texte",
                                "autres liens physiques gardent l'ancien texte");
}

// What changed on the board since the destination's last conversion, at
// the end of the success line; nothing when there was no such file.
std::string ChangesNote(const std::optional<korvane::BoardChanges>& changes) {
  if (!changes) return {};
  std::string summary = korvane::ChangesSummary(*changes);
  if (changes->changes.empty()) {
    return " — aucun changement depuis la dernière conversion" + (summary.empty() ? "" : " (" + summary + ")");
  }
  return " — depuis la dernière conversion : " + summary;
}

// The files a run has met, each looked up once, so that a run of many
// files costs one lookup per file rather than one per pair.
class RunFiles {
 public:
  // Which file each source is, before anything is written: a destination
  // that is one of them, by any path, would replace a netlist the run
  // still reads, or has read.
  explicit RunFiles(const std::vector<std::string>& sources) {
    for (const std::string& source : sources) {
      std::optional<korvane::FileIdentity> identity;
      if (source != kStandardStream) identity = korvane::IdentifyFile(source);
      if (identity) sources_.try_emplace(*identity, source);
      sourceIdentities_.push_back(identity);
    }
  }

  // Why the run's source number `k` is not converted, or "" when it may
  // be: its destination is a source of the run (itself, through a link,
  // an .asc source, another netlist of the command), or a destination an
  // earlier file of the run already has. The window asks instead; here, in
  // a script, no one would. Standard output may take several netlists one
  // after the other.
  std::string Conflict(std::size_t k, const std::string& source, const std::string& destination) {
    if (destination == kStandardStream) return {};
    std::optional<korvane::FileIdentity> identity = korvane::IdentifyFile(destination);
    // Standard input redirected from a file is that file.
    bool own = source == kStandardStream ? korvane::IsStandardInput(destination)
                                         : identity && identity == sourceIdentities_[k];
    const std::string* other = nullptr;
    if (!own && identity) {
      if (auto found = sources_.find(*identity); found != sources_.end()) other = &found->second;
    }
    if (own || other) {
      return korvane::Guillemets(ShownSource(own ? source : *other)) + " et " +
             korvane::QuotedName(destination) + " sont le même fichier";
    }
    auto named = destinationNames_.find(destination);
    auto same = identity ? destinations_.find(*identity) : destinations_.end();
    if (named != destinationNames_.end() || same != destinations_.end()) {
      const std::string& earlier = named != destinationNames_.end() ? named->second : same->second;
      return korvane::QuotedName(destination) + " est déjà la destination de " +
             korvane::Guillemets(ShownSource(earlier));
    }
    destinationIdentity_ = identity;
    return {};
  }

  // Takes `destination` as the destination of `source`, once its
  // conversion is over, written or not.
  void Taken(const std::string& source, const std::string& destination) {
    destinationNames_.try_emplace(destination, source);
    if (destination == kStandardStream) return;
    // A new file is known only once written.
    if (!destinationIdentity_) destinationIdentity_ = korvane::IdentifyFile(destination);
    if (destinationIdentity_) destinations_.try_emplace(*destinationIdentity_, source);
    destinationIdentity_.reset();
  }

 private:
  std::map<korvane::FileIdentity, std::string> sources_;  // first source that is each file
  std::vector<std::optional<korvane::FileIdentity>> sourceIdentities_;
  std::map<std::string, std::string> destinationNames_;             // as given -> its source
  std::map<korvane::FileIdentity, std::string> destinations_;       // each file -> its source
  std::optional<korvane::FileIdentity> destinationIdentity_;        // the last Conflict()'s
};

// "4 empreintes renommées par korvane-empreintes.csv", for the success line.
std::string RenamedNote(std::size_t renamed, const std::vector<std::string>& tables) {
  std::string names;
  for (const std::string& name : tables) names += (names.empty() ? "" : " et ") + name;
  return korvane::RenamedFootprintsText(renamed) + " par " + names;
}

// Runs `step`, one that reads a footprint table or a netlist without
// converting it; on failure, reports it against `file` and returns false.
template <typename Step>
bool Reported(const std::string& file, bool verbose, Step&& step) {
  try {
    step();
    return true;
  } catch (...) {
    ReportFailure(file, korvane::CurrentExceptionAsError(), verbose);
    return false;
  }
}

std::unique_ptr<korvane::StreamLineReader> OpenSource(const std::string& source) {
  if (source == kStandardStream) {
    return std::make_unique<korvane::StreamLineReader>(std::make_unique<korvane::StandardInput>());
  }
  return std::make_unique<korvane::FileLineReader>(source);
}

// Converts `source` ("-": standard input) into `destination` ("-": standard
// output). Success lines go to standard error when standard output carries
// a netlist.
bool ConvertOne(const std::string& source, const std::string& destination, const Options& options,
                bool netlistOnStandardOutput, const std::optional<korvane::FootprintTable>& named) {
  korvane::ConversionOptions conversion;
  conversion.strict = options.strict;
  conversion.omitUnpackaged = options.omitUnpackaged;
  // The changes are told on the success line alone, which --quiet leaves
  // out: reading and comparing the old file for nobody cost a fifth of a
  // 5 000-part board's re-conversion.
  conversion.changes = !options.noChanges && !options.quiet;
  // The table named, none, or the board's and the user's.
  conversion.footprints = options.footprints ? &*named : nullptr;
  conversion.findFootprints = !options.noFootprints && !options.footprints;
  std::unique_ptr<korvane::StreamLineReader> standardInput;
  if (source == kStandardStream) standardInput = OpenSource(source);
  // A standard stream cannot be taken back once written to: it gets the
  // whole text in one piece, once the conversion has succeeded.
  korvane::StandardStream stream = StreamFor(destination);
  std::string text;
  korvane::ConversionOutcome outcome = korvane::Convert(
      standardInput ? korvane::ConversionSource::Stream(*standardInput) : korvane::ConversionSource::File(source),
      stream != korvane::StandardStream::None ? korvane::ConversionDestination::Memory(text)
                                              : korvane::ConversionDestination::File(destination),
      conversion);
  if (!outcome.error && stream != korvane::StandardStream::None) {
    if (int failure = korvane::WriteStandardStream(stream, text)) {
      outcome.error.emplace(korvane::ConversionErrorKind::DestinationNotWritten,
                            std::string("écriture impossible sur la sortie ") +
                                (stream == korvane::StandardStream::Error ? "d'erreur" : "standard") + " : " +
                                korvane::SystemErrorText(failure));
    }
  }
  const korvane::ConversionStats& stats = outcome.stats;
  ReportWarnings(source, stats);
  if (outcome.error) {
    ReportFailure(source, *outcome.error, options.verbose, stats.unpackagedParts);
    return false;
  }
  if (!options.quiet) {
    std::string line = ShownSource(source) + " → " + ShownDestination(destination) + " (" +
                       korvane::Count(stats.parts, "composant", "composants") + ", " +
                       korvane::Count(stats.nets, "net", "nets") + ", " +
                       korvane::Count(stats.warnings.size(), "avertissement", "avertissements") +
                       (stats.footprintTables.empty()
                            ? ""
                            : ", " + RenamedNote(stats.renamedFootprints, stats.footprintTables)) +
                       ")" + OtherLinksNote(stats.otherLinks) + OmittedNote(stats.unpackagedParts) +
                       ChangesNote(stats.changes) + "\n";
    if (options.listChanges && stats.changes) {
      for (const korvane::BoardChange& change : stats.changes->changes) line += korvane::ChangeLine(change) + "\n";
    }
    if (netlistOnStandardOutput) {
      Err(line);
    } else {
      Out(line);
    }
  }
  return true;
}

std::string DestinationFor(const std::string& source, const Options& options) {
  if (options.output) return *options.output;
  if (source == kStandardStream) return std::string(kStandardStream);
  return korvane::DestinationPath(source);
}

// The conversions, in the order given; one that fails does not stop the
// others.
int ConvertAll(const Options& options, const std::optional<korvane::FootprintTable>& named) {
  std::vector<std::string> destinations;
  bool netlistOnStandardOutput = false;
  for (const std::string& source : options.sources) {
    destinations.push_back(DestinationFor(source, options));
    netlistOnStandardOutput |= StreamFor(destinations.back()) == korvane::StandardStream::Output;
  }
  int status = 0;
  RunFiles files(options.sources);
  for (std::size_t k = 0; k < options.sources.size(); ++k) {
    const std::string& source = options.sources[k];
    if (options.unmatched.contains(k)) {
      Err(Where(source, 0) + "erreur : aucun fichier ne correspond à ce motif\n");
      status = 1;
      continue;
    }
    std::string conflict = files.Conflict(k, source, destinations[k]);
    if (!conflict.empty()) {
      Err(Where(source, 0) + "erreur : " + conflict + "\n");
      status = 1;
    } else if (!ConvertOne(source, destinations[k], options, netlistOnStandardOutput, named)) {
      status = 1;
    }
    files.Taken(source, destinations[k]);
  }
  return status;
}

// --list-footprints: each package of the netlist's part list, its number of
// parts, the name the conversion writes for it and the rule that gives that
// name, tab-separated, sorted by package: what a table is written from.
int ListFootprints(const Options& options, const std::optional<korvane::FootprintTable>& named) {
  const std::string& source = *options.listFootprints;
  korvane::PartListPackages packages;
  std::optional<korvane::FootprintTable> tables;
  bool read = Reported(source, options.verbose, [&] {
    // The table named, none, or the board's and the user's.
    if (options.footprints) {
      tables = named;
    } else if (!options.noFootprints) {
      tables = korvane::FindFootprintTables(source == kStandardStream ? std::string() : source);
    }
    packages = korvane::ReadPartListPackages(*OpenSource(source));
  });
  if (!read) return 1;
  for (const korvane::RefusedPartRecord& refused : packages.refused) {
    Err(Where(source, refused.line) + "attention : " + std::string(korvane::NetlistDetail(refused.fault)) +
        " : la conversion la refuse\n");
  }
  std::string list;
  for (const korvane::PackageUse& use : packages.packages) {
    std::string name;
    std::string rule;
    std::optional<korvane::FootprintRename> rename;
    if (tables) rename = tables->Lookup(use.package, packages.encoding);
    if (rename) {
      name = rename->name;
      rule = *rename->rule->table + ":" + std::to_string(rename->rule->line);
    } else {
      name = korvane::BuiltInFootprint(use.package);
      if (name != use.package) rule = "règle intégrée DIL/DIP";
    }
    list += korvane::QuoteWhole(use.package) + "\t" + std::to_string(use.parts) + "\t" + korvane::QuoteWhole(name);
    if (!rule.empty()) list += "\t" + rule;
    list += "\n";
  }
  // The parts no package names, last: what a table cannot place.
  if (!packages.unpackaged.empty()) {
    list += "(sans boîtier)\t" + std::to_string(packages.unpackaged.size()) + "\t" +
            korvane::UnpackagedPartsList(packages.unpackaged) + "\n";
  }
  Out(list);
  return 0;
}

int UsageError(const std::string& what) {
  Err("korvane-convert : " + what + "\n"
      "Saisissez « korvane-convert --help » pour plus d'informations.\n");
  return 2;
}

// An option given without the file it takes, or with an empty name.
int MissingFileName(std::string_view option) {
  return UsageError("l'option « " + std::string(option) + " » demande un nom de fichier");
}

// A source as typed or, for a pattern the command prompt left to the
// program (cmd), the files it matches, as a Unix shell would have given
// them. A name that exists as typed stays that name, brackets and all; a
// pattern that matches nothing fails on its own, naming itself.
void AddSource(std::string_view arg, bool pattern, Options& options) {
  if (pattern && !korvane::PathExists(arg)) {
    std::vector<std::string> matches = korvane::ExpandPattern(arg);
    if (!matches.empty()) {
      options.sources.insert(options.sources.end(), matches.begin(), matches.end());
      return;
    }
    options.unmatched.insert(options.sources.size());
  }
  options.sources.emplace_back(arg);
}

// Reads the command line into `options`; returns the exit status when the
// program has nothing more to do (help, version, a usage error).
std::optional<int> ParseArguments(const korvane::ConsoleSession& console, int argc, char** argv,
                                  Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      AddSource(arg, console.IsPattern(i), options);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 == argc) return MissingFileName(arg);
      options.output = argv[++i];
    } else if (arg.starts_with("--output=")) {
      options.output = std::string(arg.substr(9));
    } else if (arg.starts_with("-o") && !arg.starts_with("--")) {
      options.output = std::string(arg.substr(2));
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "-v" || arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--changes") {
      options.listChanges = true;
    } else if (arg == "--no-changes") {
      options.noChanges = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--omit-unpackaged") {
      options.omitUnpackaged = true;
    } else if (arg == "--footprints" || arg.starts_with("--footprints=")) {
      // Two tables would be one too many: the first would be dropped without
      // a word.
      if (options.footprints) return UsageError("l'option « --footprints » est donnée deux fois");
      if (arg == "--footprints" && i + 1 == argc) {
        return MissingFileName("--footprints");
      }
      options.footprints = arg == "--footprints" ? std::string(argv[++i]) : std::string(arg.substr(13));
    } else if (arg == "--list-footprints") {
      if (i + 1 == argc) return MissingFileName(arg);
      options.listFootprints = argv[++i];
    } else if (arg.starts_with("--list-footprints=")) {
      options.listFootprints = std::string(arg.substr(18));
    } else if (arg == "--no-footprints") {
      options.noFootprints = true;
    } else if (arg == "-h" || arg == "--help") {
      Out(kUsage);
      return outputError == 0 ? 0 : 1;
    } else if (arg == "-V" || arg == "--version") {
      Out("korvane-convert " KORVANE_VERSION "\n");
      return outputError == 0 ? 0 : 1;
    } else {
      return UsageError("option inconnue " + korvane::QuotedName(arg));
    }
  }
  if (options.listChanges && options.noChanges) {
    return UsageError("« --changes » et « --no-changes » s'excluent");
  }
  if (options.footprints && options.noFootprints) {
    return UsageError("« --footprints » et « --no-footprints » s'excluent");
  }
  if (options.footprints && options.footprints->empty()) {
    return MissingFileName("--footprints");
  }
  // Standard input carries netlists; a table read there would take a
  // netlist's place.
  if (options.footprints == kStandardStream) {
    return UsageError("« --footprints - » : la table d'empreintes se lit dans un fichier, pas sur l'entrée "
                      "standard");
  }
  if (options.listFootprints) {
    if (options.listFootprints->empty()) {
      return MissingFileName("--list-footprints");
    }
    if (!options.sources.empty() || options.output) {
      return UsageError("« --list-footprints » ne convertit rien : ni FICHIER à convertir, ni « -o »");
    }
    return std::nullopt;
  }
  if (options.sources.empty()) return UsageError("aucun fichier à convertir");
  if (options.output && options.output->empty()) {
    return MissingFileName("-o");
  }
  if (options.output && options.sources.size() > 1) {
    return UsageError("« -o » ne prend qu'un FICHIER, " +
                      korvane::Count(options.sources.size(), "est donné", "sont donnés"));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::ReserveStandardStreams();
  // UTF-8 arguments on every platform; see UConsole.h.
  korvane::ConsoleSession console(argc, argv);
  argc = console.argc();
  argv = console.argv();
  korvane::IgnoreFileSizeLimitSignal();
  korvane::RemoveTemporaryFilesOnInterrupt();

  Options options;
  if (std::optional<int> status = ParseArguments(console, argc, argv, options)) return *status;
  // A table named on the command line is read once, for every file; when it
  // is bad, nothing is converted.
  std::optional<korvane::FootprintTable> named;
  if (options.footprints) {
    if (!Reported(*options.footprints, options.verbose,
                  [&] { named = korvane::LoadFootprintTable(*options.footprints); })) {
      return 1;
    }
  }
  int status = options.listFootprints ? ListFootprints(options, named) : ConvertAll(options, named);
  return outputError != 0 ? 1 : status;
}
