// gen_netlist: writes a synthetic ISIS SDF netlist for the benchmark.
//
//   gen_netlist PARTS [OUTPUT] [--seed N] [--exact-case]
//
// --exact-case writes every pin reference as the part list has it, so that
// the netlist checks find nothing to warn about.
//
// The same arguments always give the same bytes: the generator owns its PRNG
// and never asks the system for entropy, so every run of the benchmark reads
// identical files on every machine.

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(kChunk + 4096); }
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
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::fprintf(stderr, "gen_netlist: write failed: %s\n", std::strerror(errno));
      std::exit(1);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
};

std::string Reference(const Part& part) { return kKinds[part.kind].prefix + std::to_string(part.number); }

// A pin record: "U12,IP,3". Every fiftieth reference is lower case, as hand
// edits leave them, so case-insensitive ordering has work to do; unless
// `exactCase`, which leaves the other draws as they are.
void WritePin(Output& out, Random& random, const Part& part, bool exactCase) {
  const Kind& kind = kKinds[part.kind];
  std::string ref = Reference(part);
  if (random.Between(0, 49) == 0 && !exactCase) {
    for (char& c : ref) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  out << ref << "," << kPinTypes[random.Between(0, 5)] << ",";
  if (kind.pins > 0) {
    out << random.Between(1, static_cast<std::uint64_t>(kind.pins));
  } else {
    std::size_t named = 0;
    while (named < 3 && kind.pinNames[named] != nullptr) ++named;
    out << kind.pinNames[random.Between(0, named - 1)];
  }
  out.EndLine();
}

// Mostly 2-4 pins, some 5-20 (about five on average), as in real designs where the few big nets are
// the supplies, written separately.
std::uint64_t SignalPinCount(Random& random) {
  std::uint64_t roll = random.Between(0, 99);
  if (roll < 74) return random.Between(2, 4);
  if (roll < 97) return random.Between(5, 14);
  return random.Between(13, 20);
}

void Generate(std::uint64_t partCount, std::uint64_t seed, bool exactCase, std::FILE* file) {
  Random random(seed);
  Output out(file);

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

[[noreturn]] void Usage() {
  std::fputs("usage: gen_netlist PARTS [OUTPUT] [--seed N] [--exact-case]\n", stderr);
  std::exit(2);
}

std::uint64_t ParseCount(const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value == 0 || value > 0xFFFFFFFFull) Usage();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t parts = 0;
  std::uint64_t seed = 20260101;
  const char* output = nullptr;
  bool exactCase = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = ParseCount(argv[++i]);
    } else if (arg == "--exact-case") {
      exactCase = true;
    } else if (parts == 0) {
      parts = ParseCount(argv[i]);
    } else if (output == nullptr) {
      output = argv[i];
    } else {
      Usage();
    }
  }
  if (parts == 0) Usage();

  std::FILE* file = stdout;
  if (output != nullptr && std::string_view(output) != "-") {
    file = std::fopen(output, "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "gen_netlist: cannot create %s: %s\n", output, std::strerror(errno));
      return 1;
    }
  }
  Generate(parts, seed, exactCase, file);
  if (std::fflush(file) != 0 || (file != stdout && std::fclose(file) != 0)) {
    std::fprintf(stderr, "gen_netlist: write failed: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
