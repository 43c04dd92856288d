#include "UNetlistChecks.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "ULineReader.h"
#include "UPlatform.h"

namespace korvane {

namespace {

// What a byte means to the checks, looked up once per byte of a record.
enum : std::uint8_t { kComma = 1, kBlankByte = 2, kDotByte = 4 };

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  classes[','] = kComma;
  classes[' '] = kBlankByte;
  classes['\t'] = kBlankByte;
  classes['.'] = kDotByte;
  return classes;
}
constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

inline std::uint8_t ClassOf(char byte) { return kByteClasses[static_cast<unsigned char>(byte)]; }

inline bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }
inline bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

inline char AsciiLower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

bool EqualButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A count as the headers write it: digits, maybe padded with blanks. Anything
// else is no count.
std::optional<std::size_t> ParseCount(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  std::size_t value = 0;
  std::size_t digits = 0;
  for (; i < field.size() && IsDigit(field[i]); ++i, ++digits) {
    if (digits == 18) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(field[i] - '0');
  }
  while (i < field.size() && IsBlank(field[i])) ++i;
  if (digits == 0 || i != field.size()) return std::nullopt;
  return value;
}

// The count of a section header such as "*PARTLIST,9      ".
std::optional<std::size_t> SectionCount(std::string_view header, std::string_view marker) {
  std::size_t at = header.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  at += marker.size();
  if (at >= header.size() || header[at] != ',') return std::nullopt;
  return ParseCount(header.substr(at + 1));
}

std::string_view FirstField(std::string_view record) {
  std::size_t comma = record.find(',');
  return comma == std::string_view::npos ? record : record.substr(0, comma);
}

// Source text inside « », in UTF-8, cut short when it is long.
std::string Quote(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string quoted = "\xC2\xAB ";
  if (text.size() > kShown) {
    quoted += Windows1252ToUtf8(text.substr(0, kShown));
    quoted += "\xE2\x80\xA6";  // …
  } else {
    quoted += Windows1252ToUtf8(text);
  }
  quoted += " \xC2\xBB";
  return quoted;
}

std::string Number(std::size_t n) { return std::to_string(n); }

// "1 net", "4 nets".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return Number(n) + " " + std::string(n == 1 ? one : many);
}

// "3 ont été convertis", "1 a été converti", "aucun n'a été converti".
std::string Converted(std::size_t n) {
  if (n == 0) return "aucun n'a \xC3\xA9t\xC3\xA9 converti";
  if (n == 1) return "1 a \xC3\xA9t\xC3\xA9 converti";
  return Number(n) + " ont \xC3\xA9t\xC3\xA9 convertis";
}

// "1 net n'est pas converti", "4 nets ne sont pas convertis".
std::string NetsNotConverted(std::size_t n) {
  if (n == 1) return "1 net n'est pas converti";
  return Number(n) + " nets ne sont pas convertis";
}

constexpr std::string_view kTooLong =
    " : au-del\xC3\xA0 de 1023 octets, un lecteur PADS qui lit par blocs de 1 Kio la coupe";

// The last warning of a kind, for those only counted: singular, plural.
struct Summary {
  const char* one;
  const char* many;
};
constexpr Summary kSummaries[] = {
    {"autre r\xC3\xA9" "f\xC3\xA9rence figure plus d'une fois dans la liste des composants",
     "autres r\xC3\xA9" "f\xC3\xA9rences figurent plus d'une fois dans la liste des composants"},
    {"autre broche cite un composant absent de la liste des composants",
     "autres broches citent un composant absent de la liste des composants"},
    {"autre r\xC3\xA9" "f\xC3\xA9rence ou broche contient une espace ou une tabulation",
     "autres r\xC3\xA9" "f\xC3\xA9rences ou broches contiennent une espace ou une tabulation"},
    {"autre r\xC3\xA9" "f\xC3\xA9rence contient \xC2\xAB . \xC2\xBB",
     "autres r\xC3\xA9" "f\xC3\xA9rences contiennent \xC2\xAB . \xC2\xBB"},
    {"autre enregistrement de broche n'a qu'une virgule : broche perdue",
     "autres enregistrements de broche n'ont qu'une virgule : broches perdues"},
    {"autre net est fusionn\xC3\xA9 avec le pr\xC3\xA9" "c\xC3\xA9" "dent faute de ligne vide",
     "autres nets sont fusionn\xC3\xA9s avec le pr\xC3\xA9" "c\xC3\xA9" "dent faute de ligne vide"},
    {"autre ligne vide en trop coupe un net en deux", "autres lignes vides en trop coupent un net en deux"},
    {"autre net n'a pas le nombre d'enregistrements annonc\xC3\xA9",
     "autres nets n'ont pas le nombre d'enregistrements annonc\xC3\xA9"},
    {"autre ligne \xC3\xA9" "crite d\xC3\xA9passe 1023 octets", "autres lignes \xC3\xA9" "crites d\xC3\xA9passent 1023 octets"},
};

}  // namespace

// ---------------------------------------------------------------- references

bool ReferenceSet::Split(std::string_view reference, std::uint64_t& packed, std::size_t& length,
                         std::uint64_t& number) {
  std::size_t digits = reference.size();
  while (digits > 0 && IsDigit(reference[digits - 1])) --digits;
  std::size_t count = reference.size() - digits;
  // "R01" is not "R1": a number with a leading zero keeps its own spelling.
  if (count == 0 || count > 9 || (count > 1 && reference[digits] == '0') || digits > 8) return false;
  packed = 0;
  std::memcpy(&packed, reference.data(), digits);
  length = digits;
  number = 0;
  for (std::size_t i = digits; i < reference.size(); ++i) number = number * 10 + static_cast<std::uint64_t>(reference[i] - '0');
  return true;
}

const ReferenceSet::Prefix* ReferenceSet::Find(std::uint64_t packed, std::size_t length) const {
  for (std::size_t i = 0; i < prefixCount_; ++i) {
    if (prefixes_[i].packed == packed && prefixes_[i].length == length) return &prefixes_[i];
  }
  return nullptr;
}

ReferenceSet::Prefix* ReferenceSet::Find(std::uint64_t packed, std::size_t length) {
  return const_cast<Prefix*>(std::as_const(*this).Find(packed, length));
}

bool ReferenceSet::Insert(std::string_view reference) {
  ++inserted_;
  std::uint64_t packed;
  std::size_t length;
  std::uint64_t number;
  if (Split(reference, packed, length, number)) {
    // The bitmaps stay within a few dozen bits per part, whatever numbers a
    // file holds; a number past that goes with the other references.
    std::uint64_t room = std::max<std::uint64_t>(std::uint64_t{1} << 16, 32 * std::uint64_t{inserted_});
    Prefix* prefix = Find(packed, length);
    if (prefix == nullptr && prefixCount_ < kMaxPrefixes) {
      prefix = &prefixes_[prefixCount_++];
      prefix->packed = packed;
      prefix->length = length;
    }
    if (prefix != nullptr && number < room) {
      std::size_t word = static_cast<std::size_t>(number / 64);
      if (word >= prefix->bits.size()) prefix->bits.resize(std::max(word + 1, prefix->bits.size() * 2), 0);
      std::uint64_t bit = std::uint64_t{1} << (number % 64);
      bool fresh = (prefix->bits[word] & bit) == 0;
      prefix->bits[word] |= bit;
      return fresh && (others_.empty() || others_.count(std::string(reference)) == 0);
    }
  }
  return others_.insert(std::string(reference)).second;
}

bool ReferenceSet::Contains(std::string_view reference) const {
  std::uint64_t packed;
  std::size_t length;
  std::uint64_t number;
  if (Split(reference, packed, length, number)) {
    if (const Prefix* prefix = Find(packed, length)) {
      std::size_t word = static_cast<std::size_t>(number / 64);
      if (word < prefix->bits.size() && (prefix->bits[word] >> (number % 64) & 1) != 0) return true;
    }
  }
  return !others_.empty() && others_.count(std::string(reference)) != 0;
}

std::string ReferenceSet::SameButForCase(std::string_view reference) const {
  std::uint64_t packed;
  std::size_t length;
  std::uint64_t number;
  if (Split(reference, packed, length, number)) {
    std::string_view wanted = reference.substr(0, length);
    for (std::size_t i = 0; i < prefixCount_; ++i) {
      const Prefix& prefix = prefixes_[i];
      std::string_view name(reinterpret_cast<const char*>(&prefix.packed), prefix.length);
      std::size_t word = static_cast<std::size_t>(number / 64);
      if (prefix.length == length && EqualButForCase(name, wanted) && word < prefix.bits.size() &&
          (prefix.bits[word] >> (number % 64) & 1) != 0) {
        return std::string(name) + std::string(reference.substr(length));
      }
    }
  }
  for (const std::string& other : others_) {
    if (EqualButForCase(other, reference)) return other;
  }
  return {};
}

// ---------------------------------------------------------------- checks

NetlistChecks::NetlistChecks() = default;
NetlistChecks::~NetlistChecks() = default;

void NetlistChecks::Warn(Kind kind, std::size_t line, std::string text) {
  if (kind != kNone && counted_[kind]++ >= kDetailedPerKind) {
    if (counted_[kind] == kDetailedPerKind + 1) firstUncounted_[kind] = line;
    return;
  }
  warnings_.push_back({line, std::move(text)});
}

void NetlistChecks::CheckLongLine(std::size_t written, std::size_t line, const std::string& what) {
  if (written > kReaderLineLimit) {
    Warn(kLongLine, line, what + " fait " + Number(written) + " octets" + std::string(kTooLong));
  }
}

void NetlistChecks::PartListHeader(std::string_view header, std::size_t line) {
  partListLine_ = line;
  partsAnnounced_ = SectionCount(header, "*PARTLIST");
}

void NetlistChecks::Part(std::string_view record, std::size_t line, std::size_t written) {
  ++partsConverted_;
  std::uint8_t seen = 0;
  std::size_t end = 0;
  for (; end < record.size(); ++end) {
    std::uint8_t type = ClassOf(record[end]);
    if (type == kComma) break;
    seen |= type;
  }
  std::string_view reference = record.substr(0, end);
  if (seen != 0) {
    if (seen & kBlankByte) {
      bool tab = reference.find('\t') != std::string_view::npos;
      Warn(kBlank, line,
           "la r\xC3\xA9" "f\xC3\xA9rence " + Quote(reference) + " contient une " +
               (tab ? "tabulation" : "espace") + " : un lecteur PADS la coupe en deux et lit un autre composant");
    }
    if (seen & kDotByte) {
      Warn(kDot, line,
           "la r\xC3\xA9" "f\xC3\xA9rence " + Quote(reference) + " contient \xC2\xAB . \xC2\xBB : un lecteur PADS prend ses broches " +
               Quote(std::string(reference) + ".x") + " pour des broches de " +
               Quote(reference.substr(0, reference.find('.'))));
    }
  }
  if (!parts_.Insert(reference)) {
    Warn(kDuplicatePart, line,
         Quote(reference) + " est d\xC3\xA9j\xC3\xA0 dans la liste des composants : un lecteur PADS n'en garde qu'un");
  }
  if (written > kReaderLineLimit) {
    CheckLongLine(written, line, "la ligne \xC3\xA9" "crite pour le composant " + Quote(reference));
  }
}

void NetlistChecks::PartListEnd(std::size_t line) { partListEnd_ = line; }

void NetlistChecks::Gap(std::string_view dropped, std::size_t) {
  // A line the part list would have converted, had no empty line come first.
  std::size_t first = dropped.find(',');
  if (first == std::string_view::npos || dropped.find(',', first + 1) == std::string_view::npos ||
      dropped.find("PACKAGE=") == std::string_view::npos || dropped.front() == '*') {
    return;
  }
  ++dropped_;
  droppedParts_.insert(std::string(dropped.substr(0, first)));
}

void NetlistChecks::NetListHeader(std::string_view header, std::size_t line) {
  netListLine_ = line;
  netsAnnounced_ = SectionCount(header, "*NETLIST");

  // The part list is over: compare it with what its header announced.
  std::string cause;
  if (dropped_ != 0) cause = " (ligne vide \xC3\xA0 la ligne " + Number(partListEnd_) + ")";
  if (partsAnnounced_ && *partsAnnounced_ != partsConverted_) {
    Warn(kNone, partListLine_,
         "le fichier annonce " + Count(*partsAnnounced_, "composant", "composants") + ", " +
             Converted(partsConverted_) + cause);
  } else if (dropped_ != 0) {
    Warn(kNone, partListEnd_,
         dropped_ == 1 ? std::string("ligne vide dans la liste des composants : le composant qui la suit n'est pas converti")
                       : "ligne vide dans la liste des composants : les " + Number(dropped_) +
                             " composants qui la suivent ne sont pas convertis");
  }
}

bool NetlistChecks::LooksLikePinRecord(std::string_view header) const {
  std::size_t first = header.find(',');
  if (first == std::string_view::npos) return false;
  if (header.find(',', first + 1) != std::string_view::npos) return true;
  // "GND,LBL", "U1,IP": a terminal record or a pin short of its number. A
  // header with a count, or with none at all, is a header.
  std::string_view count = header.substr(first + 1);
  if (ParseCount(count) || count.find_first_not_of(" \t") == std::string_view::npos) return false;
  std::string_view name = header.substr(0, first);
  return name == net_->name || parts_.Contains(name);
}

void NetlistChecks::CloseNet() {
  if (!net_) return;
  if (net_->announced && *net_->announced != net_->records) {
    Warn(kNetCount, net_->line,
         "le net " + Quote(net_->name) + " annonce " + Count(*net_->announced, "enregistrement", "enregistrements") +
             ", " + Number(net_->records) + (net_->records > 1 ? " ont \xC3\xA9t\xC3\xA9 lus" : " a \xC3\xA9t\xC3\xA9 lu"));
  }
  net_.reset();
}

void NetlistChecks::Net(std::string_view header, std::size_t line, std::size_t written) {
  ++nets_;
  std::string_view name = FirstField(header);
  written_ = name;
  longestPin_ = 0;
  longestPinLine_ = line;
  if (net_ && LooksLikePinRecord(header)) {
    // An empty line too many inside a net: what follows it reads as a new
    // net, named after the pin record that stands where its header would.
    ++splits_;
    ++net_->records;
    Warn(kSplitNet, line,
         "ligne vide en trop \xC3\xA0 la ligne " + Number(line - 1) + " : la suite du net " + Quote(net_->name) +
             " devient un net nomm\xC3\xA9 " + Quote(name) + " et l'enregistrement " + Quote(header) +
             " est perdu");
  } else {
    CloseNet();
    std::size_t comma = header.find(',');
    net_ = OpenNet{std::string(name), line,
               comma == std::string_view::npos ? std::nullopt : ParseCount(header.substr(comma + 1)), 0};
  }
  if (written > kReaderLineLimit) {
    CheckLongLine(written, line, "la ligne \xC2\xAB *SIGNAL* \xC2\xBB du net " + Quote(name));
  }
}

void NetlistChecks::UnknownReference(std::string_view reference, std::size_t line) {
  for (Unknown& known : unknown_) {
    if (known.reference == reference) {
      ++known.pins;
      return;
    }
  }
  if (unknown_.size() == kDetailedPerKind) {
    Warn(kUnknownPart, line, {});
    return;
  }
  std::string text = Quote(reference) + " n'est pas dans la liste des composants";
  std::string other = parts_.SameButForCase(reference);
  if (!other.empty()) text += " (" + Quote(other) + " y est)";
  unknown_.push_back({std::string(reference), warnings_.size(), 1});
  // Detailed ones are told here; Warn() counts from the sixth reference on.
  ++counted_[kUnknownPart];
  warnings_.push_back({line, std::move(text)});
}

void NetlistChecks::Pin(std::string_view record, std::size_t line) {
  ++net_->records;
  std::uint8_t seen = 0;
  std::size_t first = 0;
  for (; first < record.size(); ++first) {
    std::uint8_t type = ClassOf(record[first]);
    if (type == kComma) break;
    seen |= type;
  }
  std::string_view reference = record.substr(0, first);
  std::size_t second = first + 1;
  while (second < record.size() && record[second] != ',') ++second;

  if (second >= record.size()) {
    // One comma: a terminal record of this net ("GND,GT"), the header of a
    // net whose empty line is missing ("N2,3"), or a pin without its number.
    if (reference == net_->name) return;
    std::string_view after = record.substr(first + 1);
    if (ParseCount(after)) {
      --net_->records;
      std::string previous = net_->name;
      CloseNet();
      ++merges_;
      Warn(kMergedNet, line,
           "il manque une ligne vide avant " + Quote(record) + " : le net " + Quote(reference) +
               " est fusionn\xC3\xA9 avec le net " + Quote(previous) + " (court-circuit)");
      net_ = OpenNet{std::string(reference), line, ParseCount(after), 0};
      return;
    }
    Warn(kLostPin, line,
         "l'enregistrement " + Quote(record) + " n'a qu'une virgule : la broche est perdue, le net " +
             Quote(net_->name) + " ne la contient pas");
    return;
  }

  std::string_view pin = record.substr(second + 1);
  bool blank = (seen & kBlankByte) != 0;
  if (!blank) {
    // Blanks that end the record only pad it; one with text after it splits the pin.
    std::size_t last = pin.size();
    while (last > 0 && IsBlank(pin[last - 1])) --last;
    for (std::size_t i = 0; i < last && !blank; ++i) blank = IsBlank(pin[i]);
  }
  if (blank) {
    bool tab = record.find('\t') != std::string_view::npos;
    Warn(kBlank, line,
         "l'enregistrement " + Quote(record) + " contient une " + (tab ? "tabulation" : "espace") +
             " : un lecteur PADS coupe la broche " + Quote(std::string(reference) + "." + std::string(pin)) +
             " en deux");
  }
  if (!parts_.Contains(reference) && (droppedParts_.empty() || droppedParts_.count(std::string(reference)) == 0)) {
    UnknownReference(reference, line);
  }
  std::size_t length = first + 1 + pin.size();
  if (length > longestPin_) {
    longestPin_ = length;
    longestPinLine_ = line;
  }
}

void NetlistChecks::NetEnd(std::size_t longestWritten) {
  if (longestWritten > kReaderLineLimit) {
    CheckLongLine(longestWritten, longestPinLine_, "une ligne de broches du net " + Quote(written_));
  }
}

void NetlistChecks::NetListEnd(std::string_view ending, std::size_t line, bool atEnd, LineReader& reader) {
  CloseNet();
  std::size_t converted = nets_ + merges_ - splits_;
  std::size_t missing = netsAnnounced_ && *netsAnnounced_ > converted ? *netsAnnounced_ - converted : 0;

  if (!atEnd && !ending.empty() && ending.front() != '*') {
    // Not a section such as "*GATES,0": a net whose name holds a "*".
    Warn(kNone, line,
         "le nom de net " + Quote(FirstField(ending)) + " contient \xC2\xAB * \xC2\xBB : la liste des nets s'arr\xC3\xAAte ici, " +
             (missing != 0 ? NetsNotConverted(missing) : std::string("ce net et les suivants ne sont pas convertis")));
    return;
  }
  if (atEnd && reader.NulLine() != 0) {
    // Text goes on after the NUL unless only blanks and NULs follow, or the
    // next line is a section that would have ended the net list anyway.
    enum { kSkipping, kInLine, kDecided } state = kSkipping;
    bool goesOn = false;
    reader.ScanPastNul([&](std::string_view bytes) {
      for (char byte : bytes) {
        if (state == kSkipping) {
          if (byte == '\0' || byte == '\r' || byte == '\n' || IsBlank(byte) || byte == '\x1A') continue;
          state = kInLine;
          goesOn = true;
        }
        if (byte == '*') goesOn = false;
        if (byte == '*' || byte == '\r' || byte == '\n' || byte == '\0') {
          state = kDecided;
          return false;
        }
      }
      return true;
    });
    if (goesOn) {
      Warn(kNone, reader.NulLine(),
           "un octet nul termine le texte : la suite du fichier est ignor\xC3\xA9" "e" +
               (missing != 0 ? ", " + NetsNotConverted(missing) : std::string()));
      return;
    }
  }
  if (netsAnnounced_ && *netsAnnounced_ != converted) {
    std::string cause;
    if (missing != 0 && atEnd) {
      cause = " (le fichier s'arr\xC3\xAAte apr\xC3\xA8s la ligne " + Number(line - 1) + " : il semble coup\xC3\xA9)";
    } else if (missing != 0) {
      cause = " (la liste des nets s'arr\xC3\xAAte \xC3\xA0 la ligne " + Number(line) + " : " + Quote(ending) + ")";
    }
    Warn(kNone, netListLine_,
         "le fichier annonce " + Count(*netsAnnounced_, "net", "nets") + ", " + Converted(converted) + cause);
  }
}

std::vector<ConversionWarning> NetlistChecks::Finish() {
  for (const Unknown& known : unknown_) {
    if (known.pins > 1) warnings_[known.warning].text += " : " + Number(known.pins) + " broches le citent";
  }
  for (std::size_t kind = 0; kind < kKindCount; ++kind) {
    if (kind == kNone || counted_[kind] <= kDetailedPerKind) continue;
    std::size_t more = counted_[kind] - kDetailedPerKind;
    const Summary& summary = kSummaries[kind - 1];
    warnings_.push_back({firstUncounted_[kind], Number(more) + " " + (more == 1 ? summary.one : summary.many)});
  }
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [](const ConversionWarning& a, const ConversionWarning& b) { return a.line < b.line; });
  return std::move(warnings_);
}

}  // namespace korvane
