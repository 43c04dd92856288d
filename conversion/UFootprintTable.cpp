/*
 * Turns semicolon-separated rows into rename rules and finds the PADS name a package takes.
 * Parse() checks each row, derives the spellings its names need for the two encodings a netlist
 * may have, and hands the rules to Add(), which files them in the exact or the prefix map that
 * Lookup() searches. FindFootprintTables() loads the board's table first and merges the user's
 * beneath it. NetlistEncodingWatch settles a netlist's encoding, which Lookup() takes to choose
 * the bytes it returns. The part list readers at the end go through a netlist instead, and consume
 * the lines they look at.
 */
#include "UFootprintTable.h"

#include <algorithm>
#include <utility>

#include "ULineReader.h"
#include "UPath.h"
#include "UPlatform.h"
#include "USdfRecords.h"
#include "UText.h"

namespace korvane {

namespace {

[[noreturn]] void TableError(const std::string& table, std::size_t line, std::string detail,
                             std::string_view excerpt = {}) {
  throw ConversionError(ConversionErrorKind::FootprintTableRow, std::move(detail),
                        {.file = table, .line = line, .excerpt = excerpt.empty() ? std::string() : QuoteLine(excerpt)});
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A cell as a spreadsheet writes it: blanks around it dropped, and, when it
// is all in double quotes (the "quote every text cell" export), those quotes
// removed and doubled ones made single.
std::string Cell(std::string_view text) {
  text = Trim(text);
  // The size test comes first because front() and back() need a character, and because a lone
  // quote would otherwise count as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string cell;
  text = text.substr(1, text.size() - 2);
  for (std::size_t k = 0; k < text.size(); ++k) {
    cell += text[k];
    // Skips the second quote of a pair, so A""B between the outer quotes becomes A"B. A single
    // inner quote is kept as it is.
    if (text[k] == '"' && k + 1 < text.size() && text[k + 1] == '"') ++k;
  }
  return cell;
}

// Why a PADS reader would not read `name` as one decal name, or null.
const char* CutByReader(std::string_view name) {
  for (char c : name) {
    // Compared as unsigned: where char is signed, an accented letter such as 0xE9 would be
    // negative and pass for a control character.
    auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') return "une espace";
    if (byte == '\t') return "une tabulation";
    if (byte < 0x20 || byte == 0x7F) return "un caractère de contrôle";
    if (byte == '@') return "« @ »";
  }
  return nullptr;
}

}  // namespace

void FootprintTable::Add(FootprintRule rule, std::string_view line) {
  Rules& rules = rule.prefix ? prefixes_ : exact_;
  // The first rule for a name stays in the map. `rule` is copied, not moved, since the error below
  // still needs its fields.
  auto [at, added] = rules.try_emplace(rule.isis, rule);
  if (added) {
    if (rule.prefix) longestPrefix_ = std::max(longestPrefix_, rule.isis.size());
    return;
  }
  const FootprintRule& earlier = at->second;
  // Repeating a rule with the same outcome is harmless: "RES40;RES400" twice is accepted, while
  // "RES40;R1" after it is an error that cites the earlier line.
  if (earlier.pads == rule.pads && earlier.carriesRest == rule.carriesRest) return;
  TableError(*rule.table, rule.line,
             QuotedLine(rule.isis + (rule.prefix ? "*" : "")) + " a déjà le nom " +
                 QuotedLine(earlier.pads + (earlier.carriesRest ? "*" : "")) + " ligne " +
                 std::to_string(earlier.line),
             line);
}

FootprintTable FootprintTable::Parse(std::string_view bytes, const std::string& name) {
  FootprintTable table;
  table.names_.push_back(name);
  const auto shared = std::make_shared<const std::string>(name);
  // Tested before the rows are read, since UTF-16 text holds zero bytes and would otherwise fail
  // at its first row with the vaguer kNotATextFile.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    TableError(name, 0, "table en UTF-16 : enregistrez-la en CSV (UTF-8 ou ANSI)");
  }
  // Left in place, the mark would become part of the first cell and hide the header.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // A table written in UTF-8 also names packages as ISIS spells them, in
  // Windows-1252: each non-ASCII rule gets that spelling too.
  const bool utf8 = !IsAscii(bytes) && IsUtf8(bytes);

  bool firstRow = true;
  std::size_t number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // CR LF, LF or CR end a line.
    std::size_t end = bytes.find_first_of("\r\n", at);
    std::string_view line = bytes.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    // Counts comments and empty rows too, so that the line in a message is the one an editor
    // shows.
    ++number;

    if (line.find('\0') != std::string_view::npos) TableError(name, number, kNotATextFile);
    std::string_view text = Trim(line);
    // Looks at the text before quotes are removed, so a name that begins with "#" can still be
    // given as a quoted cell.
    if (text.empty() || text.front() == '#') continue;
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
      // Cells are split before their quotes are removed, so quotes do not protect a semicolon:
      // "A;B";C gives three cells and is refused below.
      std::size_t semicolon = text.find(';', from);
      cells.push_back(Cell(text.substr(from, semicolon == std::string_view::npos ? semicolon : semicolon - from)));
      if (semicolon == std::string_view::npos) break;
      from = semicolon + 1;
    }
    // A spreadsheet's empty row: nothing but separators.
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& cell) { return cell.empty(); })) continue;
    // Comments and empty rows before the header do not use up `firstRow`. After the first real
    // row, "ISIS;PADS" is a rule like any other.
    const bool header = firstRow && cells.size() == 2 && EqualsIgnoringAsciiCase(cells[0], "ISIS") &&
                        EqualsIgnoringAsciiCase(cells[1], "PADS");
    firstRow = false;
    if (header) continue;

    if (cells.size() == 1) TableError(name, number, "ligne sans « ; » entre le nom ISIS et le nom PADS", line);
    if (cells.size() > 2) {
      TableError(name, number, "plus d'un « ; » : une règle est NOM_ISIS;NOM_PADS", line);
    }
    FootprintRule rule;
    rule.table = shared;
    rule.line = number;
    rule.isis = cells[0];
    rule.pads = cells[1];
    // Both names must be known not to be empty before back() is called on them.
    if (rule.isis.empty()) TableError(name, number, "nom ISIS vide", line);
    if (rule.pads.empty()) TableError(name, number, "nom PADS vide", line);
    // A name that is only "*" becomes the empty prefix, which matches every package no longer
    // prefix or exact rule takes.
    rule.prefix = rule.isis.back() == '*';
    if (rule.prefix) rule.isis.pop_back();
    if (rule.isis.find('*') != std::string::npos) {
      TableError(name, number, "« * » ne peut que terminer le nom ISIS", line);
    }
    rule.carriesRest = rule.pads.back() == '*';
    if (rule.carriesRest) rule.pads.pop_back();
    if (rule.pads.find('*') != std::string::npos) {
      TableError(name, number, "« * » ne peut que terminer le nom PADS", line);
    }
    if (rule.carriesRest && !rule.prefix) {
      TableError(name, number,
                 "un nom PADS en « * » demande un nom ISIS en « * »", line);
    }
    // The messages from here on quote cells[1], because `rule.pads` may have lost its final "*".
    if (const char* cut = CutByReader(rule.pads)) {
      TableError(name, number,
                 "le nom PADS " + QuotedLine(cells[1]) + " contient " + cut + " : un lecteur PADS le coupe",
                 line);
    }

    // The new name in both encodings a netlist may have.
    if (!IsAscii(rule.pads)) {
      if (utf8) {
        std::optional<std::string> ansi = Utf8ToWindows1252(rule.pads);
        if (!ansi) {
          TableError(name, number,
                     "le nom PADS " + QuotedLine(cells[1]) +
                         " n'a pas d'équivalent en Windows-1252, l'encodage des netlists d'ISIS",
                     line);
        }
        // From here `pads` holds the Windows-1252 bytes and `padsUtf8` the UTF-8 ones: "é" is E9
        // in the first and C3 A9 in the second. The move must come before `pads` is overwritten.
        rule.padsUtf8 = std::move(rule.pads);
        rule.pads = std::move(*ansi);
      } else {
        rule.padsUtf8 = Windows1252ToUtf8(rule.pads);
      }
      table.encodedNames_ = true;
    }
    // Copied before `rule` is moved into the table. An ISIS name with no Windows-1252 equivalent
    // just keeps its UTF-8 rule, unlike a PADS name, which is refused. A row that gets both
    // spellings counts as two in RuleCount().
    std::optional<FootprintRule> ansi;
    if (utf8 && !IsAscii(rule.isis)) {
      if (std::optional<std::string> isis = Utf8ToWindows1252(rule.isis)) {
        ansi = rule;
        ansi->isis = *isis;
      }
    }
    table.Add(std::move(rule), line);
    if (ansi) table.Add(std::move(*ansi), line);
  }
  return table;
}

// Rules give way only to the same name in the same map. As Lookup() tries exact rules first, an
// exact rule from `lower` still beats a prefix rule here: with RES*;R here and RES40;RES400 in
// `lower`, RES40 becomes RES400.
void FootprintTable::MergeOver(const FootprintTable& lower) {
  for (const auto& [isis, rule] : lower.exact_) exact_.try_emplace(isis, rule);
  for (const auto& [isis, rule] : lower.prefixes_) prefixes_.try_emplace(isis, rule);
  longestPrefix_ = std::max(longestPrefix_, lower.longestPrefix_);
  encodedNames_ = encodedNames_ || lower.encodedNames_;
  names_.insert(names_.end(), lower.names_.begin(), lower.names_.end());
}

void NetlistEncodingWatch::See(std::string_view line) {
  // The first line with a non-ASCII byte decides for good; later lines are ignored even if they
  // would say otherwise.
  if (known_ || IsAscii(line)) return;
  known_ = true;
  encoding_ = IsUtf8(line) ? NetlistEncoding::Utf8 : NetlistEncoding::Windows1252;
}

namespace {

const std::string& PadsName(const FootprintRule& rule, NetlistEncoding encoding) {
  // An empty `padsUtf8` means the name is ASCII, the same bytes in both encodings.
  return encoding == NetlistEncoding::Utf8 && !rule.padsUtf8.empty() ? rule.padsUtf8 : rule.pads;
}

}  // namespace

// The returned rule pointer leads into this table's maps, so the table must outlive the result.
std::optional<FootprintRename> FootprintTable::Lookup(std::string_view package, NetlistEncoding encoding) const {
  if (auto exact = exact_.find(package); exact != exact_.end()) {
    return FootprintRename{PadsName(exact->second, encoding), &exact->second};
  }
  if (prefixes_.empty()) return std::nullopt;
  // Tries the longest possible prefix first and goes down to length 0, the empty prefix; the added
  // 1 offsets the decrement in the test, which keeps the unsigned counter from wrapping. With
  // ELEC-RAD*;CAPPR-* as the longest prefix, ELEC-RAD10 starts at 8 bytes, matches, and gives
  // "CAPPR-" followed by "10".
  for (std::size_t length = std::min(package.size(), longestPrefix_) + 1; length-- > 0;) {
    auto prefix = prefixes_.find(package.substr(0, length));
    if (prefix == prefixes_.end()) continue;
    const FootprintRule& rule = prefix->second;
    FootprintRename rename{PadsName(rule, encoding), &rule};
    if (rule.carriesRest) rename.name += package.substr(length);
    return rename;
  }
  return std::nullopt;
}

std::string RenamedFootprintsText(std::size_t count) {
  return Count(count, "empreinte renommée", "empreintes renommées");
}

std::string BoardFootprintTablePath(const std::string& netlistPath) {
  // No separator is added here: the folder text has to bring its own.
  return std::string(FolderOf(netlistPath)) + std::string(kBoardFootprintTableName);
}

FootprintTable LoadFootprintTable(const std::string& path) {
  return FootprintTable::Parse(ReadFootprintTableFile(path, kFootprintTableLimit), path);
}

// Only a name that is not there at all means "no table": an entry that is
// there but cannot be read as one (a link to a share not mounted, a folder,
// a folder on the way this user may not search) fails as a named table
// does, rather than leave the packages silently unrenamed.
std::optional<FootprintTable> FindFootprintTables(const std::string& netlistPath) {
  std::optional<FootprintTable> tables;
  if (!netlistPath.empty()) {
    std::string board = BoardFootprintTablePath(netlistPath);
    if (IsExistingEntry(board)) tables = LoadFootprintTable(board);
  }
  std::string user = UserFootprintTablePath();
  if (IsExistingEntry(user)) {
    FootprintTable users = LoadFootprintTable(user);
    if (tables) {
      tables->MergeOver(users);
    } else {
      tables = std::move(users);
    }
  }
  return tables;
}

namespace {

[[noreturn]] void ThrowNotRead(const std::string& path, std::string detail) {
  throw ConversionError(ConversionErrorKind::FootprintTableNotRead, std::move(detail), {.file = path});
}

}  // namespace

void ThrowFootprintTableNotOpened(const std::string& path, int error) {
  ThrowNotRead(path, "impossible d'ouvrir la table d'empreintes : " + SystemErrorText(error));
}

void ThrowFootprintTableNotRead(const std::string& path, int error) {
  ThrowNotRead(path, "erreur de lecture de la table d'empreintes : " + SystemErrorText(error));
}

void ThrowFootprintTableNotAFile(const std::string& path, bool folder) {
  ThrowNotRead(path, folder ? "la table d'empreintes est un dossier"
                            : "la table d'empreintes n'est pas un fichier ordinaire");
}

std::string ReadFootprintTableFile(const std::string& path, std::size_t limit) {
  FootprintTableFile file(path);
  std::string bytes;
  char buffer[65536];
  while (std::size_t got = file.Read(buffer, sizeof buffer)) {
    // Tested before appending, so `bytes` never exceeds the limit even if the file grows during
    // the read. A file of exactly `limit` bytes is accepted.
    if (bytes.size() + got > limit) {
      ThrowNotRead(path, "plus de " + std::to_string(limit / (1024 * 1024)) +
                             " Mo : ce n'est pas une table d'empreintes");
    }
    bytes.append(buffer, got);
  }
  return bytes;
}

PartListPackages ReadPartListPackages(LineReader& lines) {
  std::string_view line;
  NetlistEncodingWatch encoding;
  for (;;) {
    if (!lines.Next(line)) {
      throw ConversionError(ConversionErrorKind::MissingPartList,
                            std::string(NetlistDetailAtEnd(ConversionErrorKind::MissingPartList)));
    }
    if (line.find(kPartListMarker) != std::string_view::npos) break;
    // Lines ahead of the part list count for the encoding too, as they do in PartListEncoding(),
    // so both give the same answer for the same netlist.
    encoding.See(line);
  }
  PartListPackages result;
  std::map<std::string, std::size_t, std::less<>> counts;
  // The package as the conversion takes it, split by the converter's own
  // rules; a record it would refuse is told apart.
  while (lines.Next(line) && !line.empty()) {
    encoding.See(line);
    PartRecord part;
    if (std::optional<ConversionErrorKind> fault = TrySplitPartRecord(line, part)) {
      if (*fault == ConversionErrorKind::PartWithoutPackage) {
        // The part's fields are used despite the fault, to tell which part has no package.
        result.unpackaged.push_back(UnpackagedPartOf(part, lines.LineNumber()));
      } else {
        result.refused.push_back({lines.LineNumber(), *fault});
      }
      continue;
    }
    ++counts[part.Package()];
  }
  // The map's order is what sorts the packages by name, byte by byte.
  for (auto& [package, parts] : counts) result.packages.push_back({package, parts});
  result.encoding = encoding.Encoding();
  return result;
}

NetlistEncoding PartListEncoding(LineReader& lines) {
  NetlistEncodingWatch encoding;
  std::string_view line;
  bool inPartList = false;
  // An empty line ends the reading only once the part list has begun. With no part list this reads
  // to the end and still answers, where ReadPartListPackages() throws.
  while (lines.Next(line) && !(inPartList && line.empty())) {
    if (!inPartList && line.find(kPartListMarker) != std::string_view::npos) {
      inPartList = true;
      continue;
    }
    encoding.See(line);
  }
  return encoding.Encoding();
}

}  // namespace korvane
