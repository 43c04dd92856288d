#pragma once

// Random netlists in the schematic tool's shape, with the faults real files
// and damaged files show mixed in: missing or doubled blank lines, stray "*",
// lone CR or LF, LF CR, NUL bytes, records short of commas, DIL footprints of
// every kind, single-comma pins, duplicate pins, long nets and long pins,
// counts that disagree, pins of parts that are not listed.
//
// At fault rate 0 a netlist is one the schematic tool could have written:
// its counts agree and its pins name listed parts, so the netlist checks
// must have nothing to say about it.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korvane::model {

class NetlistGenerator {
 public:
  explicit NetlistGenerator(std::uint32_t seed) : random_(seed) {}

  // Faults become likelier as `faultRate` (0..100, percent per spot) grows.
  std::string Next(int faultRate) {
    fault_ = faultRate;
    lines_.clear();
    parts_.clear();
    for (int n = Below(4); n > 0; --n) lines_.push_back(Pick({"ISIS SCHEMATIC DESCRIPTION FORMAT 6.1", "Design: x.DSN", "", "*PROPERTIES,0", "*MODELDEFS,0", "junk,1,2"}));
    int partCount = Below(6);
    if (!Fault()) lines_.push_back(Pick({"*PARTLIST,", "*PARTLIST", "xx*PARTLIST,"}) + Announced(partCount));
    for (int n = 0; n < partCount; ++n) lines_.push_back(PartRecord());
    if (!Fault()) lines_.push_back("");
    for (int n = Below(3); n > 0; --n) lines_.push_back(Pick({"", "JUNK", "*MODELDEFS,0", "a,b"}));
    int nets = Below(6);
    if (!Fault()) lines_.push_back(Pick({"*NETLIST,", "*NETLIST", "x*NETLIST,"}) + Announced(nets));
    for (int n = 0; n < nets; ++n) NetBlock();
    if (!Fault()) lines_.push_back(Fault() ? Pick({"N*1,1", "stuff"}) : Pick({"*GATES,0", "*"}));
    if (Fault()) lines_.push_back("");
    if (Fault()) lines_.push_back("tail,1");
    return Join();
  }

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool Fault() { return Below(100) < fault_; }
  std::string Pick(std::initializer_list<const char*> choices) {
    return *(choices.begin() + Below(static_cast<int>(choices.size())));
  }

  // The count a header announces after its comma; now and then none, or a
  // wrong one where faults are allowed.
  std::string Announced(int count) {
    if (Fault()) return std::to_string(Below(9));
    return Below(4) == 0 ? std::string() : std::to_string(count);
  }

  std::string Reference() {
    std::string ref = Pick({"R", "r", "U", "u", "C", "J", "D", "R\xE9", "\xC9", "Q", "", "("});
    ref += std::to_string(Below(25));
    if (Below(20) == 0) ref += std::string(static_cast<std::size_t>(Below(70)), 'X');
    return ref;
  }

  // A reference not yet in the part list, or any one where faults are allowed.
  std::string NewPartReference() {
    std::string ref = Reference();
    if (!Fault()) {
      for (int tries = 0; std::find(parts_.begin(), parts_.end(), ref) != parts_.end(); ++tries) {
        ref = Reference() + (tries > 10 ? "Z" + std::to_string(parts_.size()) : "");
      }
    }
    parts_.push_back(ref);
    return ref;
  }

  // The reference of a pin: a listed part, or any one where faults are allowed.
  std::string PinReference() {
    if (parts_.empty() || Fault()) return Reference();
    return parts_[static_cast<std::size_t>(Below(static_cast<int>(parts_.size())))];
  }

  std::string PartRecord() {
    std::string package = Pick({"DIL14", "DIL08", "DIL06", "DIL8", "DIL1", "DIL", "DILX4", "dil14", "DIP08", "DIP06",
                                "DIP008", "DIP10", "RES40", "", "DIL0", "DIL6,x"});
    switch (Fault() ? Below(6) : 5) {
      case 0: return Reference();                                  // no comma
      case 1: return Reference() + ",10k";                         // one comma
      case 2: return Reference() + ",10k,10k,EID=1";               // no PACKAGE=
      case 3: return "PACKAGE=" + package + "," + Reference() + ",z";
      case 4: return NewPartReference() + ",PACKAGE=" + package + ",Y";
      default: return NewPartReference() + ",10k,10k,EID=" + std::to_string(Below(9)) + ",PACKAGE=" + package + (Below(3) ? "" : ",FOO=1");
    }
  }

  std::string PinRecord() {
    switch (Fault() ? Below(5) : 4) {
      case 0: return Reference();                          // no comma
      case 1: return Reference() + "," + std::to_string(Below(9));  // single comma: empty reference
      case 2: return "," + Pick({",x", "PS,", ",", "PS,1,extra"});
      case 3: return Reference() + ",PS,*" + std::to_string(Below(9));  // a star inside a pin
      default: return PinReference() + "," + Pick({"PS", "IP", "IO", "PP"}) + "," + std::to_string(Below(40));
    }
  }

  void NetBlock() {
    // A net without a name is a fault: a PADS reader skips it.
    std::string name = Pick({"GND", "#00001", "VCC", "N1", "n\xE9t"});
    // A net of pins needs parts to pin, unless faults are allowed.
    int pins = parts_.empty() && !Fault() ? 0 : Below(12) == 0 ? 20 + Below(200) : Below(6);
    // Nets with a label or a power terminal begin with its record.
    bool terminal = Below(4) == 0;
    std::size_t header = lines_.size();
    if (Fault()) {
      name = Pick({"N*1", "GND", "", "A B"});  // a star, or no comma below
      lines_.push_back(Below(2) ? name : name + "," + Announced(pins + terminal));
    } else {
      lines_.push_back(name + "," + Announced(pins + terminal));
    }
    if (terminal && lines_[header].find(',') != std::string::npos) lines_.push_back(name + Pick({",LBL", ",GT", ",PT"}));
    std::vector<std::string> records;
    for (int n = 0; n < pins; ++n) {
      records.push_back(!records.empty() && Below(8) == 0 ? records[static_cast<std::size_t>(Below(static_cast<int>(records.size())))]
                                                          : PinRecord());
    }
    for (std::string& r : records) lines_.push_back(std::move(r));
    if (!Fault()) lines_.push_back("");
    if (Fault()) lines_.push_back("");
  }

  std::string Join() {
    std::string text;
    for (std::size_t n = 0; n < lines_.size(); ++n) {
      text += lines_[n];
      bool last = n + 1 == lines_.size();
      if (last && Fault()) break;  // no end on the last line
      text += Fault() ? Pick({"\n", "\r", "\n\r", "\r\r\n"}) : Pick({"\r\n", "\n"});
    }
    if (Below(100) < fault_ / 4 && !text.empty()) {
      text.insert(static_cast<std::size_t>(Below(static_cast<int>(text.size()))), 1, '\0');
    }
    return text;
  }

  std::mt19937 random_;
  int fault_ = 0;
  std::vector<std::string> lines_;
  std::vector<std::string> parts_;
};

}  // namespace korvane::model
