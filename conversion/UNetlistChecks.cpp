#include "UNetlistChecks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "UText.h"
#include "UTextBuffer.h"

namespace korvane {

namespace {

// A count as the headers write it: digits, maybe padded with blanks. Anything
// else is no count.
std::optional<std::size_t> ParseCount(std::string_view field) {
  // Nearly every count is a few digits alone.
  if (std::uint32_t value; ReadDigits(field, value)) return value;
  std::size_t i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  std::size_t value = 0;
  std::size_t digits = 0;
  for (unsigned digit; i < field.size() && (digit = static_cast<unsigned char>(field[i]) - '0') < 10;
       ++i, ++digits) {
    if (digits == 18) return std::nullopt;
    value = value * 10 + digit;
  }
  while (i < field.size() && IsBlank(field[i])) ++i;
  if (digits == 0 || i != field.size()) return std::nullopt;
  return value;
}

// A count of one or two digits alone, as nearly every net's is: read without
// the eight digits' sums.
std::optional<std::size_t> ShortCount(std::string_view field) {
  if (field.empty() || field.size() > 2) return std::nullopt;
  unsigned first = static_cast<unsigned char>(field[0]) - unsigned{'0'};
  if (first >= 10) return std::nullopt;
  if (field.size() == 1) return first;
  unsigned second = static_cast<unsigned char>(field[1]) - unsigned{'0'};
  if (second >= 10) return std::nullopt;
  return 10 * first + second;
}

// Whether a net's name holds a blank or a control byte. A header of 8 to 16
// bytes, the usual one, is tested whole in one register: when it holds
// none, neither does its name.
bool NameHasBlankOrControl(const NetHeader& header) {
  if (header.line.size() - 8 <= 8 && !HasBlankOrControl(header.line)) return false;
  return HasBlankOrControl(header.Name());
}

// The count of a section header such as "*PARTLIST,9      ".
std::optional<std::size_t> SectionCount(std::string_view header, std::string_view marker) {
  std::size_t at = header.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  at += marker.size();
  if (at >= header.size() || header[at] != ',') return std::nullopt;
  return ParseCount(header.substr(at + 1));
}

std::string_view FirstField(std::string_view record) { return record.substr(0, record.find(',')); }

// "3 ont été convertis", "1 a été converti", "aucun n'a été converti".
std::string Converted(std::size_t n) {
  if (n == 0) return "aucun n'a été converti";
  return Count(n, "a été converti", "ont été convertis");
}

// "1 net n'est pas converti", "4 nets ne sont pas convertis".
std::string NetsNotConverted(std::size_t n) {
  return Count(n, "net n'est pas converti", "nets ne sont pas convertis");
}

std::string BlankName(char blank) { return blank == '\t' ? "une tabulation" : "une espace"; }

bool HasBlankControlOrDot(std::string_view text) {
  return AnyWord(text, [](std::uint64_t word) { return HasByteBelow21(word) || HasByte(word, 0x2E2E2E2E2E2E2E2Eu); });
}

// The first blank or tab of `text`, or npos.
std::size_t FindBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBlank(text[i])) return i;
  }
  return std::string_view::npos;
}

// Whether a pin holds a blank followed by more text; blanks that only pad
// the end of the record split nothing.
bool HasInnerBlank(std::string_view pin) {
  std::size_t last = pin.size();
  while (last > 0 && IsBlank(pin[last - 1])) --last;
  return FindBlank(pin.substr(0, last)) != std::string_view::npos;
}

// The double-quoted value, quotes included, that holds the comma at `at`;
// empty when that comma stands outside quotes. A value is quoted when its
// field, or the field after its "KEY=", begins with a quote; inside it ""
// is a quote. Only the schematic tool's quoting counts: a quote elsewhere in
// a field, or one never closed, quotes nothing.
std::string_view QuotedValueAround(std::string_view line, std::size_t at) {
  std::size_t field = 0;
  while (field < at) {
    std::size_t open = std::string_view::npos;
    std::size_t key = line.find_first_of(",=\"", field);
    if (key == field && line[key] == '"') {
      open = key;
    } else if (key != std::string_view::npos && line[key] == '=' && key + 1 < line.size() && line[key + 1] == '"') {
      open = key + 1;
    }
    std::size_t after = field;
    if (open != std::string_view::npos) {
      std::size_t close = open + 1;
      while ((close = line.find('"', close)) != std::string_view::npos && close + 1 < line.size() &&
             line[close + 1] == '"') {
        close += 2;
      }
      if (close == std::string_view::npos) return {};
      if (open < at && at < close) return line.substr(open, close + 1 - open);
      after = close;
    }
    std::size_t comma = line.find(',', after);
    if (comma == std::string_view::npos || comma >= at) return {};
    field = comma + 1;
  }
  return {};
}

// Whether an odd number of double quotes stands before a comma the
// conversion cuts a part record at: its first, its second, or the one that
// ends its package, the last of them. Most records quote nothing, or only
// whole values (PINSWAP="1,2"): that is rare.
bool CutInsideQuotes(const PartRecord& part) {
  std::string_view text = part.line;
#ifdef __SSE2__
  // Nearly every record's package ends in its first 64 bytes: their quotes
  // are one word's bits, and the count of quotes before a cut is the parity
  // of its low bits (measured with callgrind, the C library's search and a
  // loop over the quotes cost twice this).
  if (part.packageEnd <= 64 && text.size() >= 16) {
    const __m128i quote = _mm_set1_epi8('"');
    std::uint64_t quotes = 0;
    for (std::size_t at = 0; at < part.packageEnd; at += 16) {
      // The last sixteen bytes end where the text does.
      std::size_t from = std::min(at, text.size() - 16);
      __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
      auto bits = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, quote)));
      quotes |= bits >> (at - from) << at;
    }
    if (part.packageEnd < 64) quotes &= (std::uint64_t{1} << part.packageEnd) - 1;
    if (quotes == 0) return false;
    auto oddBefore = [&](std::size_t cut) {
      return __builtin_parityll(cut < 64 ? quotes & ((std::uint64_t{1} << cut) - 1) : quotes) != 0;
    };
    return __builtin_parityll(quotes) != 0 || oddBefore(part.first) || oddBefore(part.second);
  }
#endif
  std::size_t quote = text.substr(0, part.packageEnd).find('"');
  if (quote == std::string_view::npos) return false;
  bool inside = false;
  for (std::size_t cut : {part.first, part.second, part.packageEnd}) {
    for (; quote < cut; quote = text.find('"', quote + 1)) inside = !inside;
    if (inside) return true;
  }
  return false;
}

// The last warning of each kind only counted, by kind: singular, plural.
struct KindSummary {
  NetlistChecks::Kind kind;
  const char* one;
  const char* many;
};
constexpr KindSummary kSummaries[] = {
    {NetlistChecks::kDuplicatePart,
     "autre référence figure plus d'une fois dans la liste des composants",
     "autres références figurent plus d'une fois dans la liste des composants"},
    {NetlistChecks::kUnknownPart,
     "autre broche cite un composant absent de la liste des composants",
     "autres broches citent un composant absent de la liste des composants"},
    {NetlistChecks::kBlank,
     "autre référence ou broche contient une espace ou une tabulation",
     "autres références ou broches contiennent une espace ou une tabulation"},
    {NetlistChecks::kDot,
     "autre référence contient « . »",
     "autres références contiennent « . »"},
    {NetlistChecks::kLostPin,
     "autre enregistrement de broche n'a qu'une virgule : broche perdue",
     "autres enregistrements de broche n'ont qu'une virgule : broches perdues"},
    {NetlistChecks::kMergedNet,
     "autre net est fusionné avec le précédent faute de ligne vide",
     "autres nets sont fusionnés avec le précédent faute de ligne vide"},
    {NetlistChecks::kSplitNet,
     "autre ligne vide en trop coupe un net en deux",
     "autres lignes vides en trop coupent un net en deux"},
    {NetlistChecks::kNetCount,
     "autre net n'a pas le nombre d'enregistrements annoncé",
     "autres nets n'ont pas le nombre d'enregistrements annoncé"},
    {NetlistChecks::kLongLine,
     "autre ligne écrite dépasse 1023 octets",
     "autres lignes écrites dépassent 1023 octets"},
    {NetlistChecks::kNetName,
     "autre nom de net est lu autrement par un lecteur PADS",
     "autres noms de net sont lus autrement par un lecteur PADS"},
    {NetlistChecks::kQuotedComma,
     "autre champ entre guillemets est coupé à une virgule",
     "autres champs entre guillemets sont coupés à une virgule"},
    {NetlistChecks::kRenamedPackage,
     "autre boîtier renommé par la table d'empreintes contient un blanc ou « @ »",
     "autres boîtiers renommés par la table d'empreintes contiennent un blanc ou « @ »"},
};

// One row a kind, in the kinds' order, so that a kind finds its row by its
// value.
constexpr bool SummariesFollowTheKinds() {
  if (std::size(kSummaries) != NetlistChecks::kKindCount - 1) return false;
  for (std::size_t row = 0; row < std::size(kSummaries); ++row) {
    if (kSummaries[row].kind != row + 1) return false;
  }
  return true;
}
static_assert(SummariesFollowTheKinds());

}  // namespace

std::string NetlistChecks::Summary(Kind kind, std::size_t more) {
  const KindSummary& summary = kSummaries[kind - 1];
  return Count(more, summary.one, summary.many);
}

// The text is only made for the warnings told in full: a file with a
// million faults of one kind costs a million counts, not a million texts.
template <typename Text>
void NetlistChecks::Warn(Kind kind, std::size_t line, Text&& text) {
  if (kind != kNone && counted_[kind]++ >= kDetailedPerKind) {
    if (counted_[kind] == kDetailedPerKind + 1) firstUncounted_[kind] = line;
    return;
  }
  warnings_.push_back({line, text()});
}

void NetlistChecks::WarnLongLine(std::size_t written, std::size_t line, const std::string& what) {
  Warn(kLongLine, line, [&] {
    return what + " fait " + Count(written, "octet", "octets") +
           " : au-delà de 1023 octets, un lecteur PADS qui lit par blocs de 1 Kio la coupe";
  });
}

// ---------------------------------------------------------------- part list

void NetlistChecks::PartListHeader(std::string_view header, std::size_t line) {
  partListLine_ = line;
  partsAnnounced_ = SectionCount(header, kPartListMarker);
  parts_.SizeFor(partsAnnounced_.value_or(0));
  lookAhead_ = partsAnnounced_.value_or(0) >= kLeastPartsLookedAhead;
}

void NetlistChecks::Part(const PartRecord& part, std::size_t line, std::size_t written) {
  ++partsConverted_;
  std::string_view reference = part.Reference();
  // Blanks and dots are rare, and never in a letter and a number: one look
  // for both before the slow words. A plain part waits to be inserted.
  ReferenceSet::Place& place = next_->place;
  bool plain = written <= kReaderLineLimit && Locate(part.line, part.first, place);
  bool odd = plain && !place.usual && HasBlankControlOrDot(reference);
  if (plain && !odd) {
    if (lookAhead_) {
      Wait(line, true);
    } else if (!parts_.Insert(place)) {
      DuplicatePart(reference, line);
    }
  } else {
    PartOneByOne(part, line, written);
  }
  if (CutInsideQuotes(part)) {
    LookUpWaiting();
    CheckQuotedFields(part, line);
  }
}

void NetlistChecks::PartOneByOne(const PartRecord& part, std::size_t line, std::size_t written) {
  LookUpWaiting();
  std::string_view reference = part.Reference();
  if (HasBlankControlOrDot(reference)) {
    std::size_t blank = FindBlank(reference);
    if (blank != std::string_view::npos) {
      Warn(kBlank, line, [&] {
        return "la référence " + QuotedLine(reference) + " contient " + BlankName(reference[blank]) +
               " : un lecteur PADS la coupe en deux et lit un autre composant";
      });
    }
    std::size_t dot = reference.find('.');
    if (dot != std::string_view::npos) {
      Warn(kDot, line, [&] {
        return "la référence " + QuotedLine(reference) + " contient « . » : un lecteur PADS prend ses broches " +
               QuotedLine(std::string(reference) + ".x") + " pour des broches de " +
               QuotedLine(reference.substr(0, dot));
      });
    }
  }
  if (!parts_.Insert(reference)) DuplicatePart(reference, line);
  if (written > kReaderLineLimit) {
    WarnLongLine(written, line, "la ligne écrite pour le composant " + QuotedLine(reference));
  }
}

void NetlistChecks::DuplicatePart(std::string_view reference, std::size_t line) {
  Warn(kDuplicatePart, line, [&] {
    return QuotedLine(reference) + " est déjà dans la liste des composants : un lecteur PADS n'en garde qu'un";
  });
}

void NetlistChecks::CheckQuotedFields(const PartRecord& part, std::size_t line) {
  // The conversion cuts the reference, the value and the package at commas
  // that know nothing of quotes: one inside a quoted value cuts that value.
  struct Cut {
    std::size_t comma;
    const char* field;
    std::string_view written;
  };
  std::string_view text = part.line;
  const Cut cuts[] = {
      {part.first, "la référence", part.Reference()},
      {part.second, "la valeur", part.Value()},
      {part.packageEnd, "le boîtier", text.substr(part.package, part.packageEnd - part.package)},
  };
  for (const Cut& cut : cuts) {
    if (cut.comma == text.size()) continue;
    std::string_view quoted = QuotedValueAround(text, cut.comma);
    if (quoted.empty()) continue;
    Warn(kQuotedComma, line, [&] {
      return "la virgule entre guillemets de " + QuotedLine(quoted) + " coupe " + cut.field +
             " du composant : la conversion écrit " + QuotedLine(cut.written) + ", qu'un lecteur PADS lit autrement";
    });
    return;
  }
}

void NetlistChecks::RenamedPackage(std::string_view name, std::size_t line) {
  // The table's own names are refused when a reader would cut them; a prefix
  // rule can still carry a blank or an "@" over from the netlist's package.
  std::size_t cut = name.find_first_of(" \t@");
  if (cut == std::string_view::npos) return;
  LookUpWaiting();
  Warn(kRenamedPackage, line, [&] {
    return "la table d'empreintes renomme le boîtier en " + QuotedLine(name) + ", qui contient " +
           (name[cut] == '@' ? std::string("« @ »") : BlankName(name[cut])) +
           " : un lecteur PADS le coupe et lit un autre boîtier";
  });
}

void NetlistChecks::PartListEnd(std::size_t line) {
  LookUpWaiting();
  partListEnd_ = line;
}

void NetlistChecks::Gap(std::string_view dropped) {
  // A line the part list would have converted, had no empty line come first.
  PartRecord part;
  if (TrySplitPartRecord(dropped, part) || dropped.front() == '*') return;
  ++dropped_;
  droppedParts_.Insert(part.Reference());
}

void NetlistChecks::NetListHeader(std::string_view header, std::size_t line) {
  LookUpWaiting();
  netListLine_ = line;
  netsAnnounced_ = SectionCount(header, kNetListMarker);

  // The part list is over: compare it with what its header announced.
  std::string cause;
  if (dropped_ != 0) cause = " (ligne vide à la ligne " + std::to_string(partListEnd_) + ")";
  if (partsAnnounced_ && *partsAnnounced_ != partsConverted_) {
    Warn(kNone, partListLine_, [&] {
      return "le fichier annonce " + Count(*partsAnnounced_, "composant", "composants") + ", " +
             Converted(partsConverted_) + cause;
    });
  } else if (dropped_ != 0) {
    Warn(kNone, partListEnd_, [&] {
      return dropped_ == 1 ? std::string("ligne vide dans la liste des composants : le composant qui la suit "
                                         "n'est pas converti")
                           : "ligne vide dans la liste des composants : les " +
                                 Count(dropped_, "composant qui la suit n'est pas converti",
                                       "composants qui la suivent ne sont pas convertis");
    });
  }
}

// ---------------------------------------------------------------- net list

bool NetlistChecks::IsRecordInHeaderPlace(const NetHeader& header) const {
  // Known type codes say what a record is. An unknown one is judged by its
  // shape: a header has a count, three fields without one are a pin, and a
  // pin record stands there only when the net before wants more records.
  std::string_view type = header.CountField();
  if (TypeOfCode(type) != RecordType::Unknown) return true;
  bool threeFields = type.size() + header.comma + 1 < header.line.size();
  return threeFields && (!net_.announced || *net_.announced > net_.records);
}

void NetlistChecks::OpenNewNet(std::string_view name, std::size_t line, std::optional<std::size_t> announced) {
  net_.open = true;
  net_.name.clear();
  net_.name.Append(name);
  net_.line = line;
  net_.announced = announced;
  net_.records = 0;
}

void NetlistChecks::CloseNet() {
  if (!net_.open) return;
  net_.open = false;
  if (net_.announced && *net_.announced != net_.records) {
    Warn(kNetCount, net_.line, [&] {
      return "le net " + QuotedLine(net_.name.View()) + " annonce " +
             Count(*net_.announced, "enregistrement", "enregistrements") + ", " +
             (net_.records == 0   ? std::string("aucun n'a été lu")
                                  : Count(net_.records, "a été lu", "ont été lus"));
    });
  }
}

void NetlistChecks::Net(const NetHeader& header, std::size_t line) {
  ++nets_;
  longestRecord_ = 0;
  longestRecordLine_ = line;
  // Nearly every count is a few digits that end the header: read them
  // without looking for a comma after them.
  std::optional<std::size_t> announced;
  std::string_view rest = header.line.substr(header.comma + 1);
  if (std::optional<std::size_t> count = ShortCount(rest)) {
    announced = count;
  } else if (std::uint32_t value; ReadDigits(rest, value)) {
    announced = value;
  } else {
    announced = ParseCount(header.CountField());
  }
  split_ = !announced && net_.open && IsRecordInHeaderPlace(header);
  if (split_) {
    SplitNet(header, line);
  } else {
    CloseNet();
    std::string_view name = header.Name();
    OpenNewNet(name, line, announced);
    // A plain name, the usual one, needs no more look.
    if (name.empty() || NameHasBlankOrControl(header)) CheckNetName(header, line);
  }
  if (std::size_t written = kSignalPrefix.size() + header.Name().size(); written > kReaderLineLimit) {
    WarnLongLine(written, line, "la ligne « *SIGNAL* » du net " + QuotedLine(header.Name()));
  }
}

void NetlistChecks::CheckNetName(const NetHeader& header, std::size_t line) {
  // A PADS reader takes the name as the first word after "*SIGNAL*".
  // Net() calls it only for a name that is empty or holds a blank or a
  // control byte.
  std::string_view name = header.Name();
  std::size_t start = 0;
  while (start < name.size() && IsBlank(name[start])) ++start;
  if (start == 0 && FindBlank(name) == std::string_view::npos && !name.empty()) return;
  std::string_view word = name.substr(start);
  word = word.substr(0, FindBlank(word));
  Warn(kNetName, line, [&] {
    if (word.empty()) {
      return "l'en-tête de net " + QuotedLine(header.line) +
             (name.empty() ? " n'a pas de nom" : " a un nom fait de blancs") +
             " : un lecteur PADS ne lit pas sa ligne « *SIGNAL* », ni ses broches";
    }
    std::string_view rest = name.substr(start + word.size());
    std::string how = start != 0 ? "commence par " + BlankName(name[0])
                      : rest.find_first_not_of(" \t") == std::string_view::npos ? "finit par " + BlankName(rest[0])
                                                                                : "contient " + BlankName(rest[0]);
    return "le nom de net " + QuotedLine(name) + " " + how + " : un lecteur PADS lit " + QuotedLine(word) +
           " et le confond avec tout autre net de ce nom";
  });
}

void NetlistChecks::SplitNet(const NetHeader& header, std::size_t line) {
  // An empty line too many inside a net: what follows it reads as a new
  // net, named after the record that stands where its header would.
  std::string_view name = header.Name();
  ++splits_;
  ++net_.records;
  splitName_.assign(name.data(), name.size());
  Warn(kSplitNet, line, [&] {
    return "ligne vide en trop à la ligne " + std::to_string(line - 1) + " : la suite du net " +
           QuotedLine(net_.name.View()) + " devient un net nommé " + QuotedLine(name) + " et l'enregistrement " +
           QuotedLine(header.line) + " est perdu";
  });
}

void NetlistChecks::LookUpWaiting() {
  const Waiting* end = next_;
  if (waitingParts_) {
    for (const Waiting* at = waiting_.data(); at != end; ++at) {
      if (!parts_.Insert(at->place)) DuplicatePart(ReferenceSet::TextOf(at->place), at->line);
    }
  } else {
    for (const Waiting* at = waiting_.data(); at != end; ++at) {
      if (!parts_.Contains(at->place)) UnknownReference(ReferenceSet::TextOf(at->place), at->line);
    }
  }
  next_ = waiting_.data();
}

void NetlistChecks::CheckRecord(const NetRecord& record, std::size_t line) {
  // A digit where the type stands: the header of the next net, whose empty
  // line is missing. Type codes are letters.
  char typeStart = record.first + 1 < record.line.size() ? record.line[record.first + 1] : ',';
  if (typeStart == ' ' || static_cast<unsigned char>(typeStart - '0') < 10) {
    if (std::optional<std::size_t> count = ParseCount(record.Type())) {
      MergedNet(record, *count, line);
      return;
    }
  }
  if (!record.HasPin()) {
    // A terminal names the net and connects nothing; only a pin type
    // without its pin loses a connection.
    if (TypeOfCode(record.Type()) == RecordType::Pin) {
      Warn(kLostPin, line, [&] {
        return "l'enregistrement " + QuotedLine(record.line) + " n'a qu'une virgule : la broche est perdue, le net " +
               QuotedLine(net_.name.View()) + " ne la contient pas";
      });
    }
    return;
  }
  std::string_view reference = record.Reference();
  if (HasBlankOrControl(record.line) &&
      (FindBlank(reference) != std::string_view::npos || HasInnerBlank(record.Pin()))) {
    bool tab = record.line.find('\t') != std::string_view::npos;
    Warn(kBlank, line, [&] {
      return "l'enregistrement " + QuotedLine(record.line) + " contient " + BlankName(tab ? '\t' : ' ') +
             " : un lecteur PADS coupe la broche " +
             QuotedLine(std::string(reference) + "." + std::string(record.Pin())) + " en deux";
    });
  }
  // The pins before this one are told first.
  LookUpWaiting();
  if (!parts_.Contains(reference)) UnknownReference(reference, line);
}

void NetlistChecks::MergedNet(const NetRecord& record, std::size_t count, std::size_t line) {
  std::string_view name = record.Reference();
  --net_.records;
  std::string previous(net_.name.View());
  CloseNet();
  ++merges_;
  Warn(kMergedNet, line, [&] {
    return "il manque une ligne vide avant " + QuotedLine(record.line) + " : le net " + QuotedLine(name) +
           " est fusionné avec le net " + QuotedLine(previous) + " (court-circuit)";
  });
  OpenNewNet(name, line, count);
}

void NetlistChecks::UnknownPlace(std::size_t line) {
  UnknownReference(ReferenceSet::TextOf(next_->place), line);
}

void NetlistChecks::UnknownReference(std::string_view reference, std::size_t line) {
  if (droppedParts_.Contains(reference)) return;
  for (Unknown& known : unknown_) {
    if (known.reference == reference) {
      ++known.pins;
      return;
    }
  }
  if (unknown_.size() == kDetailedPerKind) {
    Warn(kUnknownPart, line, [] { return std::string(); });
    return;
  }
  std::string text = QuotedLine(reference) + " n'est pas dans la liste des composants";
  std::string other = parts_.SameButForCase(reference);
  if (!other.empty()) text += " (" + QuotedLine(other) + " y est)";
  unknown_.push_back({std::string(reference), warnings_.size(), 1});
  // Detailed ones are told here; Warn() counts from the sixth reference on.
  ++counted_[kUnknownPart];
  warnings_.push_back({line, std::move(text)});
}

void NetlistChecks::NetEnd(std::size_t longestWritten) {
  if (longestWritten > kReaderLineLimit) {
    LookUpWaiting();
    WarnLongLine(longestWritten, longestRecordLine_,
                  "une ligne de broches du net " + QuotedLine(split_ ? std::string_view(splitName_) : net_.name.View()));
  }
}

void NetlistChecks::NetListEnd(std::string_view ending, std::size_t line, bool atEnd, const NulEnd& nul) {
  LookUpWaiting();
  CloseNet();
  std::size_t converted = nets_ + merges_ - splits_;
  std::size_t missing = netsAnnounced_ && *netsAnnounced_ > converted ? *netsAnnounced_ - converted : 0;

  if (!atEnd && !ending.empty() && ending.front() != '*') {
    // Not a section such as "*GATES,0": a net whose name holds a "*".
    Warn(kNone, line, [&] {
      return "le nom de net " + QuotedLine(FirstField(ending)) +
             " contient « * » : la liste des nets s'arrête ici, " +
             (missing != 0 ? NetsNotConverted(missing) : std::string("ce net et les suivants ne sont pas convertis"));
    });
    return;
  }
  // Text goes on after a NUL byte unless only padding follows it, or the
  // next line is a section that would have ended the net list anyway.
  if (atEnd && nul.line != 0 && !nul.textAfter.empty() && !EndsNetList(nul.textAfter)) {
    Warn(kNone, nul.line, [&] {
      return "un octet nul termine le texte : la suite du fichier est ignorée" +
             (missing != 0 ? ", " + NetsNotConverted(missing) : std::string());
    });
    return;
  }
  if (netsAnnounced_ && *netsAnnounced_ != converted) {
    std::string cause;
    if (missing != 0 && atEnd) {
      cause = " (le fichier s'arrête après la ligne " + std::to_string(line - 1) + " : il semble coupé)";
    } else if (missing != 0) {
      cause = " (la liste des nets s'arrête à la ligne " + std::to_string(line) + " : " + QuotedLine(ending) + ")";
    }
    Warn(kNone, netListLine_, [&] {
      return "le fichier annonce " + Count(*netsAnnounced_, "net", "nets") + ", " + Converted(converted) + cause;
    });
  }
}

std::vector<ConversionWarning> NetlistChecks::Finish() {
  LookUpWaiting();
  for (const Unknown& known : unknown_) {
    if (known.pins > 1) warnings_[known.warning].text += " : " + Count(known.pins, "broche le cite", "broches le citent");
  }
  for (std::size_t kind = 1; kind < kKindCount; ++kind) {
    if (counted_[kind] <= kDetailedPerKind) continue;
    warnings_.push_back({firstUncounted_[kind], Summary(static_cast<Kind>(kind), counted_[kind] - kDetailedPerKind)});
  }
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [](const ConversionWarning& a, const ConversionWarning& b) { return a.line < b.line; });
  return std::move(warnings_);
}

}  // namespace korvane
