#include "UNetlistChecks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <utility>

#include "ULineReader.h"
#include "UPlatform.h"
#include "UWordBytes.h"

namespace korvane {

using namespace word_bytes;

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

inline char AsciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool EqualButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A count as the headers write it: digits, maybe padded with blanks. Anything
// else is no count.
inline std::optional<std::size_t> ParseCount(std::string_view field) {
  // Most net headers hold a few digits and nothing else: one loop reads them.
  std::size_t value = 0;
  std::size_t i = 0;
  for (unsigned digit; i < field.size() && i < 18 && (digit = static_cast<unsigned char>(field[i]) - '0') < 10;
       ++i) {
    value = value * 10 + digit;
  }
  if (i == field.size() && i != 0) return value;
  i = 0;
  while (i < field.size() && IsBlank(field[i])) ++i;
  value = 0;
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
  std::string quoted = "\302\253 ";
  if (text.size() > kShown) {
    quoted += Windows1252ToUtf8(text.substr(0, kShown));
    quoted += "\342\200\246";  // …
  } else {
    quoted += Windows1252ToUtf8(text);
  }
  quoted += " \302\273";
  return quoted;
}

std::string Number(std::size_t n) { return std::to_string(n); }

// "1 net", "4 nets".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return Number(n) + " " + std::string(n == 1 ? one : many);
}

// "3 ont été convertis", "1 a été converti", "aucun n'a été converti".
std::string Converted(std::size_t n) {
  if (n == 0) return "aucun n'a \303\251t\303\251 converti";
  if (n == 1) return "1 a \303\251t\303\251 converti";
  return Number(n) + " ont \303\251t\303\251 convertis";
}

// "1 net n'est pas converti", "4 nets ne sont pas convertis".
std::string NetsNotConverted(std::size_t n) {
  if (n == 1) return "1 net n'est pas converti";
  return Number(n) + " nets ne sont pas convertis";
}

constexpr std::string_view kTooLong =
    " : au-del\303\240 de 1023 octets, un lecteur PADS qui lit par blocs de 1 Kio la coupe";

// The last warning of a kind, for those only counted: singular, plural.
struct Summary {
  const char* one;
  const char* many;
};
constexpr Summary kSummaries[] = {
    {"autre r\303\251f\303\251rence figure plus d'une fois dans la liste des composants",
     "autres r\303\251f\303\251rences figurent plus d'une fois dans la liste des composants"},
    {"autre broche cite un composant absent de la liste des composants",
     "autres broches citent un composant absent de la liste des composants"},
    {"autre r\303\251f\303\251rence ou broche contient une espace ou une tabulation",
     "autres r\303\251f\303\251rences ou broches contiennent une espace ou une tabulation"},
    {"autre r\303\251f\303\251rence contient \302\253 . \302\273",
     "autres r\303\251f\303\251rences contiennent \302\253 . \302\273"},
    {"autre enregistrement de broche n'a qu'une virgule : broche perdue",
     "autres enregistrements de broche n'ont qu'une virgule : broches perdues"},
    {"autre net est fusionn\303\251 avec le pr\303\251c\303\251dent faute de ligne vide",
     "autres nets sont fusionn\303\251s avec le pr\303\251c\303\251dent faute de ligne vide"},
    {"autre ligne vide en trop coupe un net en deux", "autres lignes vides en trop coupent un net en deux"},
    {"autre net n'a pas le nombre d'enregistrements annonc\303\251",
     "autres nets n'ont pas le nombre d'enregistrements annonc\303\251"},
    {"autre ligne \303\251crite d\303\251passe 1023 octets",
     "autres lignes \303\251crites d\303\251passent 1023 octets"},
};


// A shape the bitmaps take: one to nine digits, no leading zero (R01 is
// not R1), after at most eight bytes of prefix.
inline void Bitmap(RecordShape& shape, std::string_view record) {
  std::size_t count = shape.end - shape.digits;
  shape.bitmapped =
      count >= 1 && count <= 9 && shape.digits <= 8 && (count == 1 || record[shape.digits] != '0');
}

// The same, a byte at a time: for records whose reference is long or not
// ASCII, and for machines that store words the other way round.
RecordShape ShapeOfBytes(std::string_view record) {
  RecordShape shape;
  std::size_t i = 0;
  for (; i < record.size(); ++i) {
    unsigned digit = static_cast<unsigned char>(record[i]) - unsigned{'0'};
    if (digit < 10) {
      shape.number = shape.number * 10 + digit;
      continue;
    }
    std::uint8_t type = ClassOf(record[i]);
    if (type == kComma) break;
    shape.bytes |= type;
    shape.number = 0;
    shape.digits = i + 1;
  }
  shape.end = i;
  Bitmap(shape, record);
  if (shape.bitmapped) std::memcpy(&shape.prefix, record.data(), shape.digits);
  return shape;
}


// Where the trailing digits of an ASCII reference begin, the reference held
// in the low `end` bytes of `word`.
inline std::size_t TrailingDigitsStart(std::uint64_t word, std::size_t end) {
  std::uint64_t others = ~Digits(word) & kHighBits & LowBytes(end);
  return others == 0 ? 0 : (63 - static_cast<std::size_t>(std::countl_zero(others))) / 8 + 1;
}

// What finds an ASCII reference of up to eight bytes in the bitmaps: the
// prefix before its trailing digits, packed, the prefix's length and the
// digits' value.
struct BitmapKey {
  std::uint64_t prefix;
  std::size_t length;
  std::uint64_t number;
};

// The key of the reference held in the low `end` bytes of `word` (end <= 8);
// false when its digits make none: no digits, or a leading zero (R01 is not
// R1).
inline bool KeyOf(std::uint64_t word, std::size_t end, BitmapKey& key) {
  std::size_t digits = TrailingDigitsStart(word, end);
  if (digits == end || (digits + 1 < end && ((word >> (8 * digits)) & 0xFF) == '0')) return false;
  key = {word & LowBytes(digits), digits, DigitsValue(word, digits, end)};
  return true;
}

// Every part record, and every pin record the quick path of Pin() leaves,
// goes through here: the usual one, whose reference is a few ASCII bytes,
// is read a word at a time.
inline RecordShape ShapeOf(std::string_view record) {
  if constexpr (std::endian::native == std::endian::little) {
    if (record.size() >= 8) {
      std::uint64_t word = Load(record.data());
      std::uint64_t commas = BytesEqual(word, ',');
      std::uint64_t inside =
          commas == 0 ? 0 : LowBytes(static_cast<std::size_t>(std::countr_zero(commas)) / 8);
      std::uint64_t reference = word & inside;
      if (commas != 0 && (reference & kHighBits) == 0) {
        RecordShape shape;
        shape.end = static_cast<std::size_t>(std::countr_zero(commas)) / 8;
        // Blank, tab and dot all lie below '0' (0x30): most references have
        // no such byte to look at. No byte carries into the next, as none
        // has its high bit set.
        std::uint64_t atLeast0 = reference + kOnes * 0x50;
        if ((~atLeast0 & kHighBits & inside) != 0) {
          if (((BytesEqual(reference, ' ') | BytesEqual(reference, '\t')) & inside) != 0)
            shape.bytes |= kBlankByte;
          if ((BytesEqual(reference, '.') & inside) != 0) shape.bytes |= kDotByte;
        }
        shape.digits = TrailingDigitsStart(reference, shape.end);
        shape.number = DigitsValue(reference, shape.digits, shape.end);
        shape.prefix = reference & LowBytes(shape.digits);
        Bitmap(shape, record);
        return shape;
      }
    }
  }
  return ShapeOfBytes(record);
}

// Whether the pin of a record, from `start` on, holds a blank followed by
// more text; blanks that only pad the end of the record split nothing.
bool PinHasInnerBlank(std::string_view record, std::size_t start) {
  std::size_t last = record.size();
  while (last > start && IsBlank(record[last - 1])) --last;
  return record.substr(start, last - start).find_first_of(" \t") != std::string_view::npos;
}

}  // namespace

// ---------------------------------------------------------------- references

ReferenceSet::ReferenceSet() = default;

std::size_t ReferenceSet::Slot(std::uint64_t packed, std::size_t length) {
  return static_cast<std::size_t>(((packed + length) * 0x9E3779B97F4A7C15ull) >> 56) % kSlots;
}

inline const ReferenceSet::Prefix* ReferenceSet::Find(std::uint64_t packed, std::size_t length) const {
  if (length == 1 && packed < kSingleBytes) return singleBytes_[packed];
  for (std::size_t slot = Slot(packed, length);; slot = (slot + 1) % kSlots) {
    const Prefix& prefix = prefixes_[slot];
    if (prefix.packed == packed && prefix.length == length) return &prefix;
    if (prefix.length == kUnused) return nullptr;
  }
}

ReferenceSet::Prefix* ReferenceSet::Add(std::uint64_t packed, std::size_t length) {
  // Half the slots at most, so that a search ends soon at an unused one.
  if (prefixCount_ == kSlots / 2) return nullptr;
  ++prefixCount_;
  std::size_t slot = Slot(packed, length);
  while (prefixes_[slot].length != kUnused) slot = (slot + 1) % kSlots;
  prefixes_[slot].packed = packed;
  prefixes_[slot].length = length;
  if (length == 1 && packed < kSingleBytes) singleBytes_[packed] = &prefixes_[slot];
  return &prefixes_[slot];
}

bool ReferenceSet::InOthers(std::string_view reference) const {
  return !others_.empty() && others_.count(std::string(reference)) != 0;
}

bool ReferenceSet::Insert(std::string_view reference, const RecordShape& shape) {
  ++inserted_;
  std::uint64_t packed = shape.prefix;
  if (shape.bitmapped) {
    Prefix* prefix = const_cast<Prefix*>(Find(packed, shape.digits));
    if (prefix == nullptr) prefix = Add(packed, shape.digits);
    if (prefix != nullptr && InRoom(shape.number, inserted_)) {
      std::size_t word = static_cast<std::size_t>(shape.number / 64);
      if (word >= prefix->bits.size()) prefix->bits.resize(std::max(word + 1, prefix->bits.size() * 2), 0);
      std::uint64_t bit = std::uint64_t{1} << (shape.number % 64);
      bool fresh = (prefix->bits[word] & bit) == 0;
      prefix->bits[word] |= bit;
      return fresh && !InOthers(reference);
    }
  }
  return others_.insert(std::string(reference)).second;
}

bool ReferenceSet::InsertNew(std::uint64_t packed, std::size_t length, std::uint64_t number) {
  return SetNewBit(const_cast<Prefix*>(Find(packed, length)), number);
}

inline const std::uint64_t* ReferenceSet::BitWord(std::uint64_t packed, std::size_t length,
                                                  std::uint64_t number) const {
  const Prefix* prefix = Find(packed, length);
  if (prefix == nullptr) return nullptr;
  std::size_t word = static_cast<std::size_t>(number / 64);
  return word < prefix->bits.size() ? &prefix->bits[word] : nullptr;
}

inline bool ReferenceSet::HasBit(std::uint64_t packed, std::size_t length, std::uint64_t number) const {
  const std::uint64_t* word = BitWord(packed, length, number);
  return word != nullptr && (*word >> (number % 64) & 1) != 0;
}

bool ReferenceSet::Contains(std::string_view reference, const RecordShape& shape) const {
  if (shape.bitmapped && HasBit(shape.prefix, shape.digits, shape.number)) return true;
  return InOthers(reference);
}

bool ReferenceSet::Contains(std::string_view reference) const {
  RecordShape shape = ShapeOf(reference);
  if (shape.end != reference.size()) return InOthers(reference);  // a comma: no shape to go by
  return Contains(reference, shape);
}

bool ReferenceSet::InsertRecord(std::string_view record) {
  RecordShape shape = ShapeOf(record);
  return Insert(record.substr(0, shape.end), shape);
}

bool ReferenceSet::ContainsRecord(std::string_view record) const {
  RecordShape shape = ShapeOf(record);
  return Contains(record.substr(0, shape.end), shape);
}

std::string ReferenceSet::SameButForCase(std::string_view reference) const {
  RecordShape shape = ShapeOf(reference);
  if (shape.end == reference.size() && shape.bitmapped) {
    std::string_view wanted = reference.substr(0, shape.digits);
    for (const Prefix& prefix : prefixes_) {
      if (prefix.length == kUnused) continue;
      std::string_view name(reinterpret_cast<const char*>(&prefix.packed), prefix.length);
      std::size_t word = static_cast<std::size_t>(shape.number / 64);
      if (EqualButForCase(name, wanted) && word < prefix.bits.size() &&
          (prefix.bits[word] >> (shape.number % 64) & 1) != 0) {
        return std::string(name) + std::string(reference.substr(shape.digits));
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

void NetlistChecks::CheckLongLine(std::size_t written, std::size_t line, const std::string& what) {
  if (written > kReaderLineLimit) {
    Warn(kLongLine, line,
         [&] { return what + " fait " + Number(written) + " octets" + std::string(kTooLong); });
  }
}

void NetlistChecks::PartListHeader(std::string_view header, std::size_t line) {
  partListLine_ = line;
  partsAnnounced_ = SectionCount(header, "*PARTLIST");
}

void NetlistChecks::OtherPart(std::string_view record, std::size_t comma, std::size_t line,
                              std::size_t written) {
  // The quick path, for a part record of a few ASCII bytes of reference,
  // none of them blank, tab or dot, ending in a number, new to the list, and
  // a short part line. Every other record takes the long way.
  BitmapKey key;
  if (std::endian::native == std::endian::little && record.size() >= 8 && comma <= 8 &&
      written <= kReaderLineLimit) {
    std::uint64_t reference = Load(record.data()) & LowBytes(comma);
    if (((BlankOrBelow(reference) | BytesEqual(reference, '.') | reference) & kHighBits & LowBytes(comma)) == 0 &&
        KeyOf(reference, comma, key) && parts_.InsertNew(key.prefix, key.length, key.number)) {
      return;
    }
  }
  RecordShape shape = ShapeOf(record);
  std::string_view reference = record.substr(0, shape.end);
  if (shape.bytes != 0) {
    if (shape.bytes & kBlankByte) {
      bool tab = reference.find('\t') != std::string_view::npos;
      Warn(kBlank, line, [&] {
        return "la r\303\251f\303\251rence " + Quote(reference) + " contient une " +
               (tab ? "tabulation" : "espace") +
               " : un lecteur PADS la coupe en deux et lit un autre composant";
      });
    }
    if (shape.bytes & kDotByte) {
      Warn(kDot, line, [&] {
        return "la r\303\251f\303\251rence " + Quote(reference) +
               " contient \302\253 . \302\273 : un lecteur PADS prend ses broches " +
               Quote(std::string(reference) + ".x") + " pour des broches de " +
               Quote(reference.substr(0, reference.find('.')));
      });
    }
  }
  if (!parts_.Insert(reference, shape)) {
    Warn(kDuplicatePart, line, [&] {
      return Quote(reference) +
             " est d\303\251j\303\240 dans la liste des composants : un lecteur PADS n'en garde qu'un";
    });
  }
  if (written > kReaderLineLimit) {
    CheckLongLine(written, line, "la ligne \303\251crite pour le composant " + Quote(reference));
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
  if (dropped_ != 0) cause = " (ligne vide \303\240 la ligne " + Number(partListEnd_) + ")";
  if (partsAnnounced_ && *partsAnnounced_ != partsConverted_) {
    Warn(kNone, partListLine_, [&] {
      return "le fichier annonce " + Count(*partsAnnounced_, "composant", "composants") + ", " +
             Converted(partsConverted_) + cause;
    });
  } else if (dropped_ != 0) {
    Warn(kNone, partListEnd_, [&] {
      return dropped_ == 1 ? std::string(
                                 "ligne vide dans la liste des composants : le composant qui la suit n'est "
                                 "pas converti")
                           : "ligne vide dans la liste des composants : les " + Number(dropped_) +
                                 " composants qui la suivent ne sont pas convertis";
    });
  }
}

bool NetlistChecks::LooksLikePinRecord(std::string_view header, std::size_t comma) const {
  if (header.find(',', comma + 1) != std::string_view::npos) return true;
  // "GND,LBL", "U1,IP": a terminal record or a pin short of its number. A
  // header with a count, or with none at all, is a header.
  std::string_view count = header.substr(comma + 1);
  if (ParseCount(count) || count.find_first_not_of(" \t") == std::string_view::npos) return false;
  std::string_view name = header.substr(0, comma);
  return name == net_.name.View() || parts_.Contains(name);
}

void NetlistChecks::OpenNewNet(std::string_view name, std::size_t line,
                               std::optional<std::size_t> announced) {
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
      return "le net " + Quote(net_.name.View()) + " annonce " +
             Count(*net_.announced, "enregistrement", "enregistrements") + ", " +
             (net_.records == 0   ? std::string("aucun n'a \303\251t\303\251 lu")
              : net_.records == 1 ? std::string("1 a \303\251t\303\251 lu")
                                  : Number(net_.records) + " ont \303\251t\303\251 lus");
    });
  }
}

void NetlistChecks::Net(std::string_view header, std::size_t comma, std::size_t line, std::size_t written) {
  ++nets_;
  longestRecord_ = 0;
  longestRecordLine_ = line;
  std::optional<std::size_t> announced = ParseCount(header.substr(comma + 1));
  split_ = !announced && net_.open && LooksLikePinRecord(header, comma);
  if (split_) {
    SplitNet(header, comma, line);
  } else {
    // The usual case: the net before is complete.
    if (net_.open && net_.announced != net_.records) CloseNet();
    OpenNewNet(header.substr(0, comma), line, announced);
  }
  if (written > kReaderLineLimit) {
    CheckLongLine(written, line, "la ligne \302\253 *SIGNAL* \302\273 du net " + Quote(header.substr(0, comma)));
  }
}

void NetlistChecks::SplitNet(std::string_view header, std::size_t comma, std::size_t line) {
  // An empty line too many inside a net: what follows it reads as a new
  // net, named after the pin record that stands where its header would.
  std::string_view name = header.substr(0, comma);
  ++splits_;
  ++net_.records;
  splitName_.assign(name.data(), name.size());
  Warn(kSplitNet, line, [&] {
    return "ligne vide en trop \303\240 la ligne " + Number(line - 1) + " : la suite du net " +
           Quote(net_.name.View()) + " devient un net nomm\303\251 " + Quote(name) + " et l'enregistrement " +
           Quote(header) + " est perdu";
  });
}

void NetlistChecks::UnknownReference(std::string_view reference, std::size_t line) {
  if (!droppedParts_.empty() && droppedParts_.count(std::string(reference)) != 0) return;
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
  std::string text = Quote(reference) + " n'est pas dans la liste des composants";
  std::string other = parts_.SameButForCase(reference);
  if (!other.empty()) text += " (" + Quote(other) + " y est)";
  unknown_.push_back({std::string(reference), warnings_.size(), 1});
  // Detailed ones are told here; Warn() counts from the sixth reference on.
  ++counted_[kUnknownPart];
  warnings_.push_back({line, std::move(text)});
}

// Pin() leaves records of sixteen bytes at most to OtherPin() only when they
// are unusual: a pin line of such records never reaches a reader's limit.
static_assert(PinLineLimit + 1 + 16 <= NetlistChecks::kReaderLineLimit);

void NetlistChecks::OtherPin(std::string_view record, std::size_t comma, std::size_t second, std::size_t line) {
  if (record.size() > longestRecord_) {
    longestRecord_ = record.size();
    longestRecordLine_ = line;
  }
  // Two commas, no blank, a reference of a few ASCII bytes other than one
  // byte and a number: only whether its part is in the list is left to find
  // out. CheckPin() takes every other record.
  std::size_t size = record.size();
  if (std::endian::native == std::endian::little && second != std::string_view::npos && comma < 8 &&
      size >= 8 && size <= 16) {
    std::uint64_t head = Load(record.data());
    std::uint64_t reference = head & LowBytes(comma);
    if (((BlankOrBelow(head) | BlankOrBelow(Load(record.data() + size - 8)) | reference) & kHighBits) == 0) {
      LookUp(reference, comma, line);
      return;
    }
  }
  CheckPin(record, line);
}

void NetlistChecks::LookUp(std::uint64_t reference, std::size_t end, std::size_t line) {
  // A reference with no bit of its own (R01, GND, or one not in the part
  // list) is looked for among the other references.
  BitmapKey key;
  if (KeyOf(reference, end, key)) {
    const std::uint64_t* word = parts_.BitWord(key.prefix, key.length, key.number);
    if (word != nullptr && (*word >> (key.number % 64) & 1) != 0) return;
  }
  std::string_view name(reinterpret_cast<const char*>(&reference), end);
  if (!parts_.InOthers(name)) UnknownReference(name, line);
}

void NetlistChecks::CheckPin(std::string_view record, std::size_t line) {
  RecordShape shape = ShapeOf(record);
  std::size_t second = shape.end < record.size() ? record.find(',', shape.end + 1) : std::string_view::npos;
  if (second == std::string_view::npos) {
    LoneCommaRecord(record, shape.end, line);
    return;
  }
  std::string_view reference = record.substr(0, shape.end);
  if ((shape.bytes & kBlankByte) != 0 || PinHasInnerBlank(record, second + 1)) {
    bool tab = record.find('\t') != std::string_view::npos;
    std::string pin = std::string(reference) + "." + std::string(record.substr(second + 1));
    Warn(kBlank, line, [&] {
      return "l'enregistrement " + Quote(record) + " contient une " + (tab ? "tabulation" : "espace") +
             " : un lecteur PADS coupe la broche " + Quote(pin) + " en deux";
    });
  }
  if (!parts_.Contains(reference, shape)) UnknownReference(reference, line);
}

void NetlistChecks::LoneCommaRecord(std::string_view record, std::size_t comma, std::size_t line) {
  // One comma: a terminal record of this net ("GND,GT"), the header of a
  // net whose empty line is missing ("N2,3"), or a pin without its number.
  std::string_view first = record.substr(0, comma);
  if (first == net_.name.View()) return;
  std::optional<std::size_t> count = ParseCount(record.substr(comma + 1));
  if (count) {
    --net_.records;
    std::string previous(net_.name.View());
    CloseNet();
    ++merges_;
    Warn(kMergedNet, line, [&] {
      return "il manque une ligne vide avant " + Quote(record) + " : le net " + Quote(first) +
             " est fusionn\303\251 avec le net " + Quote(previous) + " (court-circuit)";
    });
    OpenNewNet(first, line, count);
    return;
  }
  Warn(kLostPin, line, [&] {
    return "l'enregistrement " + Quote(record) + " n'a qu'une virgule : la broche est perdue, le net " +
           Quote(net_.name.View()) + " ne la contient pas";
  });
}

void NetlistChecks::NetEnd(std::size_t longestWritten) {
  if (longestWritten > kReaderLineLimit) {
    CheckLongLine(
        longestWritten, longestRecordLine_,
        "une ligne de broches du net " + Quote(split_ ? std::string_view(splitName_) : net_.name.View()));
  }
}

void NetlistChecks::NetListEnd(std::string_view ending, std::size_t line, bool atEnd, LineReader& reader) {
  CloseNet();
  std::size_t converted = nets_ + merges_ - splits_;
  std::size_t missing = netsAnnounced_ && *netsAnnounced_ > converted ? *netsAnnounced_ - converted : 0;

  if (!atEnd && !ending.empty() && ending.front() != '*') {
    // Not a section such as "*GATES,0": a net whose name holds a "*".
    Warn(kNone, line, [&] {
      return "le nom de net " + Quote(FirstField(ending)) +
             " contient \302\253 * \302\273 : la liste des nets s'arr\303\252te ici, " +
             (missing != 0 ? NetsNotConverted(missing)
                           : std::string("ce net et les suivants ne sont pas convertis"));
    });
    return;
  }
  if (atEnd && reader.NulLine() != 0) {
    // Text goes on after the NUL unless only blanks and NULs follow, or the
    // next line is a section that would have ended the net list anyway.
    bool inLine = false;
    bool goesOn = false;
    reader.ScanPastNul([&](std::string_view bytes) {
      std::size_t i = 0;
      while (!inLine) {
        // A file padded with NULs may be gigabytes long: 64 bytes at a time.
        while (i + 64 <= bytes.size()) {
          std::uint64_t any = 0;
          for (std::size_t k = 0; k < 64; k += 8) any |= Load(bytes.data() + i + k);
          if (any != 0) break;
          i += 64;
        }
        if (i == bytes.size()) return true;
        char byte = bytes[i];
        if (byte == '\0' || byte == '\r' || byte == '\n' || IsBlank(byte) || byte == '\x1A') {
          ++i;
          continue;
        }
        inLine = true;
        goesOn = true;
      }
      for (; i < bytes.size(); ++i) {
        char byte = bytes[i];
        if (byte == '*') goesOn = false;
        if (byte == '*' || byte == '\r' || byte == '\n' || byte == '\0') return false;
      }
      return true;
    });
    if (goesOn) {
      Warn(kNone, reader.NulLine(), [&] {
        return "un octet nul termine le texte : la suite du fichier est ignor\303\251e" +
               (missing != 0 ? ", " + NetsNotConverted(missing) : std::string());
      });
      return;
    }
  }
  if (netsAnnounced_ && *netsAnnounced_ != converted) {
    std::string cause;
    if (missing != 0 && atEnd) {
      cause = " (le fichier s'arr\303\252te apr\303\250s la ligne " + Number(line - 1) +
              " : il semble coup\303\251)";
    } else if (missing != 0) {
      cause = " (la liste des nets s'arr\303\252te \303\240 la ligne " + Number(line) + " : " +
              Quote(ending) + ")";
    }
    Warn(kNone, netListLine_, [&] {
      return "le fichier annonce " + Count(*netsAnnounced_, "net", "nets") + ", " + Converted(converted) +
             cause;
    });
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
    warnings_.push_back(
        {firstUncounted_[kind], Number(more) + " " + (more == 1 ? summary.one : summary.many)});
  }
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [](const ConversionWarning& a, const ConversionWarning& b) { return a.line < b.line; });
  return std::move(warnings_);
}

}  // namespace korvane
