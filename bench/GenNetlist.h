#pragma once

// Synthetic ISIS netlists for the benchmark and the tests, in three shapes:
// GenerateSequential (the benchmark's first shape: references numbered in
// list order), GenerateRealistic (what the schematic tool writes: power
// nets with properties and terminals, labels, quoted fields, references in
// any order with suffixes and multi-letter prefixes) and GenerateVaried (the
// same with more prefixes, named pins, and a few references in
// Windows-1252).
//
// The same arguments always give the same bytes: the generators own their
// PRNG and never ask the system for entropy, so every run of the benchmark
// reads identical files on every machine.

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace korvane::bench {


// splitmix64: tiny, fast, and its output does not depend on the standard
// library's implementation, unlike the std:: distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi]; the modulo bias is irrelevant at these ranges.
  std::uint64_t Between(std::uint64_t lo, std::uint64_t hi) { return lo + Next() % (hi - lo + 1); }
  bool Percent(unsigned p) { return Next() % 100 < p; }

 private:
  std::uint64_t state_;
};

struct Kind {
  const char* prefix;     // reference letters
  const char* values[4];  // device or value names, picked at random
  const char* package;
  int pins;               // numbered pins; 0 means the pins are named below
  const char* pinNames[3];
  unsigned weight;        // share of the parts, in percent
};

// Roughly the mix of a digital board: many resistors and capacitors, logic in
// DIL and SO packages, a few diodes and connectors. The DIL08/DIL06 entries
// exercise the converter's footprint renaming.
constexpr Kind kKinds[] = {
    {"R", {"10k", "470R", "4k7", "100k"}, "RES40", 2, {}, 26},
    {"C", {"100nF", "10nF", "22pF", "1uF"}, "CAP10", 2, {}, 20},
    {"C", {"10uF", "47uF", "100uF", "220uF"}, "ELEC-RAD10", 0, {"+", "-"}, 4},
    {"U", {"74HC00", "74HC04", "74HC08", "74HC32"}, "DIL14", 14, {}, 14},
    {"U", {"NE555", "LM358", "TL072", "24LC256"}, "DIL08", 8, {}, 8},
    {"U", {"4N25", "4N35", "MOC3021", "H11L1"}, "DIL06", 6, {}, 4},
    {"U", {"LM393", "TL082", "NE5532", "MAX232"}, "SO8", 8, {}, 8},
    {"U", {"74HC595", "74HC165", "CD4017", "74HC138"}, "DIL16", 16, {}, 4},
    {"D", {"1N4148", "LED-RED", "LED-GREEN", "BAT54"}, "DO35", 0, {"A", "K"}, 6},
    {"Q", {"BC547", "BC557", "2N7000", "BS170"}, "TO92", 0, {"B", "C", "E"}, 3},
    {"J", {"CONN-H2", "CONN-H4", "CONN-SIL6", "CONN-H10"}, "CONN-SIL10", 10, {}, 3},
};

constexpr const char* kPinTypes[] = {"PS", "IP", "OP", "IO", "PP", "TS"};
constexpr const char* kPowerNames[] = {"GND", "VCC", "VDD", "VEE", "+5V", "+3V3", "-12V", "AGND"};

struct Part {
  std::uint8_t kind;
  std::uint32_t number;  // the numeric part of the reference
};

// Text in bounded pieces: each is handed to `flush` once it has grown past a
// megabyte, and the rest by Flush().
class Output {
 public:
  explicit Output(std::function<void(std::string_view)> flush) : flush_(std::move(flush)) {
    buffer_.reserve(kChunk + 4096);
  }
  Output& operator<<(std::string_view s) {
    buffer_.append(s);
    return *this;
  }
  Output& operator<<(std::uint64_t n) {
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%" PRIu64, n);
    buffer_.append(digits, static_cast<std::size_t>(length));
    return *this;
  }
  // SDF lines end with CR LF, as the schematic tool writes them.
  void EndLine() {
    buffer_.append("\r\n");
    if (buffer_.size() >= kChunk) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) flush_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::function<void(std::string_view)> flush_;
  std::string buffer_;
};

// A pin of a part of `pins` numbered pins (1 to pins), or of the named
// ones when it has none, and the end of its record's line.
inline void WritePinName(Output& out, Random& random, int pins, const char* const (&names)[3]) {
  if (pins > 0) {
    out << random.Between(1, static_cast<std::uint64_t>(pins));
  } else {
    std::size_t named = 0;
    while (named < 3 && names[named] != nullptr) ++named;
    out << names[random.Between(0, named - 1)];
  }
  out.EndLine();
}

inline std::string Reference(const Part& part) { return kKinds[part.kind].prefix + std::to_string(part.number); }

// A pin record: "U12,IP,3". Every fiftieth reference is lower case, as hand
// edits leave them, so case-insensitive ordering has work to do; unless
// `exactCase`, which leaves the other draws as they are.
inline void WritePin(Output& out, Random& random, const Part& part, bool exactCase) {
  const Kind& kind = kKinds[part.kind];
  std::string ref = Reference(part);
  if (random.Between(0, 49) == 0 && !exactCase) {
    for (char& c : ref) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  out << ref << "," << kPinTypes[random.Between(0, 5)] << ",";
  WritePinName(out, random, kind.pins, kind.pinNames);
}

// Mostly 2-4 pins, some 5-20 (about five on average), as in real designs where the few big nets are
// the supplies, written separately.
inline std::uint64_t SignalPinCount(Random& random) {
  std::uint64_t roll = random.Between(0, 99);
  if (roll < 74) return random.Between(2, 4);
  if (roll < 97) return random.Between(5, 14);
  return random.Between(13, 20);
}

// References numbered per prefix in list order, a dozen part kinds, every
// fiftieth pin reference in lower case: the benchmark's first shape.
inline void GenerateSequential(std::uint64_t partCount, std::uint64_t seed, bool exactCase, Output& out) {
  Random random(seed);

  out << "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1";
  out.EndLine();
  out << "=====================================";
  out.EndLine();
  out << "Design:   bench" << partCount << ".DSN";
  out.EndLine();
  out << "Doc. no.: <NONE>";
  out.EndLine();
  out << "Revision: <NONE>";
  out.EndLine();
  out << "Author:   <NONE>";
  out.EndLine();
  out << "Created:  01/01/26";
  out.EndLine();
  out << "Modified: 01/01/26";
  out.EndLine();
  out.EndLine();
  out << "*PROPERTIES,0    ";
  out.EndLine();
  out.EndLine();
  out << "*MODELDEFS,0    ";
  out.EndLine();
  out.EndLine();

  // Parts: references numbered per prefix, in the order the tool lists them.
  std::vector<Part> parts;
  parts.reserve(partCount);
  std::uint32_t counters[128] = {};
  unsigned totalWeight = 0;
  for (const Kind& kind : kKinds) totalWeight += kind.weight;
  for (std::uint64_t i = 0; i < partCount; ++i) {
    std::uint64_t roll = random.Between(0, totalWeight - 1);
    std::uint8_t k = 0;
    while (roll >= kKinds[k].weight) roll -= kKinds[k++].weight;
    parts.push_back({k, ++counters[static_cast<unsigned char>(kKinds[k].prefix[0])]});
  }

  out << "*PARTLIST," << partCount << "      ";
  out.EndLine();
  for (std::uint64_t i = 0; i < partCount; ++i) {
    const Part& part = parts[i];
    const Kind& kind = kKinds[part.kind];
    const char* value = kind.values[random.Between(0, 3)];
    out << Reference(part) << "," << value << "," << value << ",EID=" << (i + 1)
        << ",PACKAGE=" << kind.package;
    out.EndLine();
  }
  out.EndLine();

  // Supplies: a few nets with thousands of pins each, one per 25 000 parts
  // (at least three) so their share of the file stays the same at every size.
  std::uint64_t powerNets = std::max<std::uint64_t>(3, partCount / 25000);
  std::uint64_t signalNets = partCount - std::min(partCount, powerNets);

  out << "*NETLIST," << (signalNets + powerNets) << "       ";
  out.EndLine();
  std::uint64_t netNumber = 0;
  std::vector<char> label(32);
  for (std::uint64_t n = 0; n < signalNets; ++n) {
    std::uint64_t pins = SignalPinCount(random);
    // One net in twenty carries a label; its first record names it.
    bool labelled = random.Percent(5);
    if (labelled) {
      std::snprintf(label.data(), label.size(), "SIG%" PRIu64, n + 1);
      out << label.data() << "," << (pins + 1);
      out.EndLine();
      out << label.data() << ",LBL";
      out.EndLine();
    } else {
      std::snprintf(label.data(), label.size(), "#%05" PRIu64, ++netNumber);
      out << label.data() << "," << pins;
      out.EndLine();
    }
    for (std::uint64_t p = 0; p < pins; ++p) WritePin(out, random, parts[random.Between(0, partCount - 1)], exactCase);
    out.EndLine();
  }
  for (std::uint64_t n = 0; n < powerNets; ++n) {
    const char* base = kPowerNames[n % std::size(kPowerNames)];
    if (n < std::size(kPowerNames)) {
      std::snprintf(label.data(), label.size(), "%s", base);
    } else {
      std::snprintf(label.data(), label.size(), "%s_%zu", base, n / std::size(kPowerNames));
    }
    std::string_view name = label.data();
    std::uint64_t pins = random.Between(1000, 4000);
    out << name << "," << (pins + 1);
    out.EndLine();
    out << name << ",GT";
    out.EndLine();
    for (std::uint64_t p = 0; p < pins; ++p) WritePin(out, random, parts[random.Between(0, partCount - 1)], exactCase);
    out.EndLine();
  }

  out << "*GATES,0         ";
  out.EndLine();
  out.EndLine();
  out.Flush();
}


// ------------------------------------------------------------- realistic

// A part as the schematic tool lists it. Pins are numbered 1..pins, or
// named from `pinNames`.
struct RealKind {
  const char* prefix;
  const char* device;
  const char* values[3];
  const char* package;
  int pins;
  const char* pinNames[3];
  const char* primtype;  // null: no PRIMTYPE, no PINSWAP
  unsigned weight;       // share of the parts, in percent
};

constexpr RealKind kRealKinds[] = {
    {"R", "RES", {"10k", "4k7", "9k1"}, "RES40", 2, {}, "RESISTOR", 26},
    {"C", "CAP", {"100nF", "22pF", "10nF"}, "CAP10", 2, {}, "CAPACITOR", 18},
    {"C", "CAP-ELEC", {"\"100uF, 25V\"", "47uF", "\"10uF, 63V\""}, "ELEC-RAD10", 0, {"+", "-"}, nullptr, 4},
    {"U", "74HC00", {"74HC00", "74HC00", "74HC00"}, "DIL14", 14, {}, nullptr, 8},
    {"U", "NE555", {"NE555", "NE555", "NE555"}, "DIL08", 8, {}, nullptr, 5},
    {"U", "PIC16F628A", {"PIC16F628A", "\"PIC16F628A, I/P\"", "PIC16F628A"}, "DIL18", 18, {}, nullptr, 2},
    {"U", "LM393", {"LM393", "LM393", "LM393"}, "SO8", 8, {}, nullptr, 5},
    {"D", "1N4148", {"1N4148", "1N4148", "1N4148"}, "DO35", 0, {"A", "K"}, "DIODE", 6},
    {"Q", "BC547", {"BC547", "BC557", "2N7000"}, "TO92", 0, {"B", "C", "E"}, nullptr, 4},
    {"L", "INDUCTOR", {"10uH", "100uH", "1mH"}, "IND10", 2, {}, "INDUCTOR", 2},
    {"J", "CONN-SIL6", {"CONN-SIL6", "CONN-SIL6", "CONN-SIL6"}, "CONN-SIL6", 6, {}, nullptr, 3},
    {"X", "CRYSTAL", {"\"16MHz, 18pF\"", "4MHz", "32768Hz"}, "XTAL18", 2, {}, nullptr, 1},
    {"TP", "TESTPOINT", {"TP", "TP", "TP"}, "TESTPOINT", 1, {}, nullptr, 5},
    {"SW", "SW-PUSH", {"SW-PUSH", "SW-PUSH", "SW-PUSH"}, "SW-PUSH", 2, {}, nullptr, 3},
    {"LED", "LED-RED", {"LED-RED", "LED-GREEN", "LED-BLUE"}, "LED5MM", 0, {"A", "K"}, nullptr, 4},
    {"FB", "FERRITE", {"600R", "1k", "120R"}, "0805", 2, {}, nullptr, 2},
    {"JP", "JUMPER", {"JUMPER", "JUMPER", "JUMPER"}, "JUMPER", 2, {}, nullptr, 2},
};

struct RealPart {
  std::string reference;
  std::uint8_t kind;
};

// A reference of `kind`'s prefix: mostly the prefix and a number up to
// `maxNumber` (twice the part count unless asked) in any order, some with a
// gate suffix (C477521-A) or an underscore (U_3), one in a hundred in lower
// case.
inline std::string RealReference(Random& random, const RealKind& kind, std::uint64_t maxNumber) {
  std::string ref = kind.prefix;
  std::uint64_t roll = random.Between(0, 99);
  std::uint64_t number = random.Between(1, maxNumber);
  if (roll < 5) ref += "_";
  ref += std::to_string(number);
  if (roll >= 5 && roll < 12) ref += std::string("-") + static_cast<char>('A' + random.Between(0, 3));
  if (random.Between(0, 99) == 0) {
    for (char& c : ref) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return ref;
}

inline void WriteRealPart(Output& out, Random& random, const RealKind& kind, const RealPart& part,
                          std::uint64_t index) {
  char eid[24];
  std::snprintf(eid, sizeof eid, "%" PRIX64, index + 1);
  out << part.reference << "," << kind.device << "," << kind.values[random.Between(0, 2)] << ",EID=" << eid;
  // Now and then a user property with a comma in quotes before the package.
  if (random.Percent(3)) out << ",NOTE=\"voir, page 2\"";
  // Two-pin parts swap their pins, before or after the package.
  bool swapFirst = kind.primtype != nullptr && random.Percent(50);
  if (swapFirst) out << ",PINSWAP=\"1,2\"";
  out << ",PACKAGE=" << kind.package;
  if (kind.primtype != nullptr) out << (swapFirst ? "" : ",PINSWAP=\"1,2\"") << ",PRIMTYPE=" << kind.primtype;
  out.EndLine();
}

inline void WriteRealPin(Output& out, Random& random, const RealKind& kind, const RealPart& part) {
  static constexpr const char* kTypes[] = {"PS", "IP", "OP", "IO", "TS", "OE", "OC", "PP"};
  out << part.reference << "," << kTypes[random.Between(0, 7)] << ",";
  WritePinName(out, random, kind.pins, kind.pinNames);
}

// A net block: its header (with CLASS=POWER on supplies), its terminals in
// any place among its pins, and the empty line that ends it.
inline void WriteRealNet(Output& out, Random& random, const RealKind* kinds, const std::vector<RealPart>& parts,
                         std::string_view name, bool power, const std::vector<std::string>& terminals,
                         std::uint64_t pins) {
  out << name << "," << (pins + terminals.size());
  if (power) out << ",CLASS=POWER";
  out.EndLine();
  std::vector<std::uint64_t> at;  // before which pin each terminal stands
  for (std::size_t t = 0; t < terminals.size(); ++t) at.push_back(random.Between(0, pins));
  std::sort(at.begin(), at.end());
  std::size_t next = 0;
  for (std::uint64_t p = 0; p <= pins; ++p) {
    while (next < terminals.size() && at[next] == p) out << terminals[next++];
    if (p < pins) {
      const RealPart& part = parts[random.Between(0, parts.size() - 1)];
      WriteRealPin(out, random, kinds[part.kind], part);
    }
  }
  out.EndLine();
}

// The netlist of GenerateRealistic and GenerateVaried: parts of `kinds`,
// each named by `reference(random, kind)`, every reference once.
template <std::size_t KindCount, typename MakeReference>
void GenerateIsis(std::uint64_t partCount, std::uint64_t seed, const RealKind (&kinds)[KindCount],
                  MakeReference reference, Output& out) {
  Random random(seed);
  auto line = [&](std::string_view text) {
    out << text;
    out.EndLine();
  };
  line("ISIS SCHEMATIC DESCRIPTION FORMAT 8.0");
  line("=====================================");
  out << "Design:   C:\\Projets\\carte" << partCount << ".DSN";
  out.EndLine();
  for (const char* field : {"Doc. no.: <NONE>", "Revision: <NONE>", "Author:   <NONE>", "Created:  16/11/2026",
                            "Modified: 16/11/2026", "", "*PROPERTIES,2", "SIMTYPE=TRANSIENT", "PARTITION=4ECA9967",
                            "", "*MODELDEFS,0", ""}) {
    line(field);
  }

  std::vector<RealPart> parts;
  parts.reserve(partCount);
  std::unordered_set<std::string> used;
  unsigned totalWeight = 0;
  for (const RealKind& kind : kinds) totalWeight += kind.weight;
  while (parts.size() < partCount) {
    std::uint64_t roll = random.Between(0, totalWeight - 1);
    std::uint8_t k = 0;
    while (roll >= kinds[k].weight) roll -= kinds[k++].weight;
    std::string ref = reference(random, kinds[k]);
    // A reference the tool has given once; R5 and r5 are two parts too many.
    std::string folded = ref;
    for (char& c : folded) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (used.insert(folded).second) parts.push_back({std::move(ref), k});
  }
  out << "*PARTLIST," << partCount;
  out.EndLine();
  for (std::uint64_t i = 0; i < partCount; ++i) WriteRealPart(out, random, kinds[parts[i].kind], parts[i], i);
  out.EndLine();

  static constexpr const char* kSupplies[] = {"GND", "VCC", "+5V", "+3V3", "-12V", "AGND", "VDD"};
  static constexpr const char* kLabels[] = {"SDA", "SCL", "RX", "TX", "RESET", "MOSI", "MISO", "CLK"};
  static constexpr const char* kLabelTypes[] = {"LBL", "LBL", "LBL", "IT", "OT", "BT"};
  std::uint64_t supplies = std::min<std::uint64_t>(std::size(kSupplies), std::max<std::uint64_t>(2, partCount / 25000 + 2));
  std::uint64_t signals = partCount > supplies ? partCount - supplies : 1;
  out << "*NETLIST," << (signals + supplies);
  out.EndLine();
  std::uint64_t unnamed = 0;
  std::vector<std::string> terminals;
  char name[48];
  for (std::uint64_t n = 0; n < signals; ++n) {
    std::uint64_t pins = SignalPinCount(random);
    terminals.clear();
    std::uint64_t roll = random.Between(0, 99);
    if (roll < 8) {
      // A labelled wire, now and then with a second label of another name.
      std::snprintf(name, sizeof name, "%s%" PRIu64, kLabels[random.Between(0, 7)], n);
      const char* type = kLabelTypes[random.Between(0, 5)];
      terminals.push_back(std::string(name) + "," + type + "\r\n");
      if (random.Percent(20)) terminals.push_back(std::string("BUS_") + name + ",LBL\r\n");
    } else {
      std::snprintf(name, sizeof name, "#%05" PRIu64, unnamed++);
      // A terminal that does not name the net, as a pin-named port does.
      if (roll < 11) terminals.push_back("GP" + std::to_string(n % 8) + "/OSC" + std::to_string(n % 3) + ",GT\r\n");
    }
    WriteRealNet(out, random, kinds, parts, name, false, terminals, pins);
  }
  for (std::uint64_t n = 0; n < supplies; ++n) {
    const char* supply = kSupplies[n];
    terminals.clear();
    bool ground = supply[1] == 'N' || supply[0] == 'A';
    terminals.push_back(std::string(supply) + (ground ? ",GT\r\n" : ",PT\r\n"));
    if (!ground) terminals.push_back(std::string(supply) + ",PR\r\n");
    std::uint64_t pins = std::max<std::uint64_t>(2, random.Between(partCount / 20, partCount / 8 + 2));
    WriteRealNet(out, random, kinds, parts, supply, true, terminals, pins);
  }
  line("*GATES,0");
  line("");
}

// `maxNumber` 0: references numbered up to twice the part count.
inline void GenerateRealistic(std::uint64_t partCount, std::uint64_t seed, Output& out, std::uint64_t maxNumber = 0) {
  if (maxNumber == 0) maxNumber = std::max<std::uint64_t>(100, 2 * partCount);
  GenerateIsis(
      partCount, seed, kRealKinds,
      [maxNumber](Random& random, const RealKind& kind) { return RealReference(random, kind, maxNumber); }, out);
}


// --------------------------------------------------------------- varied

// The realistic shape with more kinds of reference: twice as many prefixes
// (relays, fuses, networks, transformers...), pins named as on regulators
// and BGA packages (VDD, B12), references copied with a sheet suffix
// (R12_2), and one part in two hundred named in French, its letters in
// Windows-1252 as the schematic tool writes them (RÉG3, ÉCR1, µC2): the one
// non-ASCII pin that a large net then holds is what this shape is for.
constexpr RealKind kVariedKinds[] = {
    {"R", "RES", {"10k", "4k7", "9k1"}, "RES40", 2, {}, "RESISTOR", 20},
    {"C", "CAP", {"100nF", "22pF", "10nF"}, "CAP10", 2, {}, "CAPACITOR", 15},
    {"C", "CAP-ELEC", {"\"100uF, 25V\"", "47uF", "\"10uF, 63V\""}, "ELEC-RAD10", 0, {"+", "-"}, nullptr, 3},
    {"U", "74HC00", {"74HC00", "74HC00", "74HC00"}, "DIL14", 14, {}, nullptr, 6},
    {"U", "NE555", {"NE555", "NE555", "NE555"}, "DIL08", 8, {}, nullptr, 4},
    {"U", "LM393", {"LM393", "LM393", "LM393"}, "SO8", 8, {}, nullptr, 4},
    {"U", "LM1117", {"LM1117-3.3", "\"LM1117, 5V\"", "LM1117-ADJ"}, "SOT223", 0, {"VIN", "VOUT", "ADJ"}, nullptr, 2},
    {"IC", "XC3S50", {"XC3S50", "XC3S50", "XC3S50"}, "BGA144", 0, {"A1", "B12", "M7"}, nullptr, 2},
    {"IC", "ATMEGA328", {"ATMEGA328", "ATMEGA328", "ATMEGA328"}, "TQFP32", 0, {"VDD", "GND", "PB5"}, nullptr, 2},
    {"D", "1N4148", {"1N4148", "1N4148", "1N4148"}, "DO35", 0, {"A", "K"}, "DIODE", 5},
    {"Q", "BC547", {"BC547", "BC557", "2N7000"}, "TO92", 0, {"B", "C", "E"}, nullptr, 4},
    {"L", "INDUCTOR", {"10uH", "100uH", "1mH"}, "IND10", 2, {}, "INDUCTOR", 2},
    {"J", "CONN-SIL6", {"CONN-SIL6", "CONN-SIL6", "CONN-SIL6"}, "CONN-SIL6", 6, {}, nullptr, 3},
    {"CN", "CONN-H10", {"CONN-H10", "CONN-H10", "CONN-H10"}, "HDR2X5", 10, {}, nullptr, 2},
    {"X", "CRYSTAL", {"\"16MHz, 18pF\"", "4MHz", "32768Hz"}, "XTAL18", 2, {}, nullptr, 1},
    {"TP", "TESTPOINT", {"TP", "TP", "TP"}, "TESTPOINT", 1, {}, nullptr, 4},
    {"SW", "SW-PUSH", {"SW-PUSH", "SW-PUSH", "SW-PUSH"}, "SW-PUSH", 2, {}, nullptr, 2},
    {"LED", "LED-RED", {"LED-RED", "LED-GREEN", "LED-BLUE"}, "LED5MM", 0, {"A", "K"}, nullptr, 3},
    {"FB", "FERRITE", {"600R", "1k", "120R"}, "0805", 2, {}, nullptr, 2},
    {"JP", "JUMPER", {"JUMPER", "JUMPER", "JUMPER"}, "JUMPER", 2, {}, nullptr, 2},
    {"RN", "RESPACK-8", {"10k", "4k7", "1k"}, "SIL9", 9, {}, nullptr, 2},
    {"K", "RELAY", {"G5V-1", "G5V-1", "G5V-2"}, "RELAY-G5V", 0, {"COIL1", "COIL2", "COM"}, nullptr, 1},
    {"F", "FUSE", {"\"500mA, T\"", "1A", "2A"}, "FUSE5X20", 2, {}, "FUSE", 1},
    {"T", "TRAN-2P2S", {"TRAN-2P2S", "TRAN-2P2S", "TRAN-2P2S"}, "TRAFO-EI30", 4, {}, nullptr, 1},
    {"BT", "BATTERY", {"CR2032", "3V", "9V"}, "BAT-CR2032", 0, {"+", "-"}, nullptr, 1},
    {"VR", "POT", {"10k", "100k", "1k"}, "POT-3386", 0, {"1", "2", "W"}, nullptr, 2},
    {"DZ", "ZENER", {"BZX55C5V1", "BZX55C3V3", "BZX55C12"}, "DO35", 0, {"A", "K"}, "DIODE", 2},
    {"Q", "IRF540", {"IRF540", "IRF9540", "IRLZ44"}, "TO220", 0, {"G", "D", "S"}, nullptr, 2},
};

// References in French, Windows-1252: É is 0xC9, µ 0xB5, À 0xC0, Ç 0xC7.
constexpr const char* kFrenchPrefixes[] = {"R\xC9G", "\xC9" "CR", "\xB5" "C", "M\xC9M", "\xC0LIM", "C\xC7"};

inline std::string VariedReference(Random& random, const RealKind& kind, std::uint64_t maxNumber) {
  if (random.Between(0, 199) == 0) {
    std::string ref = kFrenchPrefixes[random.Between(0, std::size(kFrenchPrefixes) - 1)];
    return ref + std::to_string(random.Between(1, maxNumber));
  }
  std::string ref = RealReference(random, kind, maxNumber);
  if (random.Percent(3)) {
    ref += '_';
    ref += std::to_string(random.Between(1, 4));
  }
  return ref;
}

// `maxNumber` 0: references numbered up to twice the part count.
inline void GenerateVaried(std::uint64_t partCount, std::uint64_t seed, Output& out, std::uint64_t maxNumber = 0) {
  if (maxNumber == 0) maxNumber = std::max<std::uint64_t>(100, 2 * partCount);
  GenerateIsis(
      partCount, seed, kVariedKinds,
      [maxNumber](Random& random, const RealKind& kind) { return VariedReference(random, kind, maxNumber); }, out);
}

}  // namespace korvane::bench
