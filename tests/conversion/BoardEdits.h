#pragma once

// A realistic board (the benchmark's part kinds and references: suffixes,
// underscores, lower case; supplies with CLASS=POWER and their terminals,
// labels, unnamed "#00042" nets) edited at random as a schematic is between
// two exports: parts added, removed, re-footprinted or re-typed, pins moved,
// connected or disconnected, labels renamed, ISIS's own net numbers shifted.
// The editor knows what it did: the change report must be exactly that,
// in any order within its groups (parts, pins, nets).
//
// Each unnamed net has three pins or more and at most one of them touched,
// and a renamed net is touched by no other edit, so that every net stays
// recognisable as itself, as it would to someone reading both files.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GenNetlist.h"
#include "USdfRecords.h"

namespace korvane::test {

struct EditedBoard {
  std::string before, after;          // ISIS netlists
  std::vector<std::string> expected;  // the report's lines: parts, pins, nets
  std::size_t renumbered = 0;
};

namespace edits {

struct Part {
  std::string reference;
  std::string device;
  std::string package;
  std::vector<std::string> pins;  // "1", "A"
};

struct Net {
  std::string name;
  bool power = false;
  bool unnamed = false;
  std::vector<std::string> pins;  // "R1.2"
  bool touched = false;           // an edit changed its pins or name
  std::string first;              // its name before the edits
};

struct Board {
  std::vector<Part> parts;
  std::vector<Net> nets;
};

// The board as ISIS writes it: a header, PINSWAP="1,2" on two-pin parts,
// pins of every type, each supply's terminals among its pins, a label's
// terminal first.
inline std::string Sdf(const Board& board) {
  static constexpr const char* kTypes[] = {"PS", "IP", "OP", "IO", "TS", "PP"};
  std::string text = "ISIS SCHEMATIC DESCRIPTION FORMAT 8.0\r\n=====================================\r\n"
                     "Design:   C:\\cartes\\essai.DSN\r\n\r\n*PARTLIST," +
                     std::to_string(board.parts.size()) + "\r\n";
  std::uint64_t eid = 1;
  for (const Part& part : board.parts) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(eid++));
    text += part.reference + "," + part.device + "," + part.device + ",EID=" + hex;
    if (part.pins.size() == 2) text += ",PINSWAP=\"1,2\"";
    text += ",PACKAGE=" + part.package + "\r\n";
  }
  text += "\r\n*NETLIST," + std::to_string(board.nets.size()) + "\r\n";
  std::size_t type = 0;
  for (const Net& net : board.nets) {
    std::size_t terminals = net.power ? 2 : (net.unnamed ? 0 : 1);
    text += net.name + "," + std::to_string(net.pins.size() + terminals) + (net.power ? ",CLASS=POWER" : "") + "\r\n";
    if (!net.power && !net.unnamed) text += net.name + ",LBL\r\n";
    for (std::size_t k = 0; k < net.pins.size(); ++k) {
      if (net.power && k == net.pins.size() / 2) text += net.name + ",PT\r\n";
      const std::string& pin = net.pins[k];
      std::size_t dot = pin.rfind('.');
      text += pin.substr(0, dot) + "," + kTypes[type++ % 6] + "," + pin.substr(dot + 1) + "\r\n";
    }
    if (net.power && net.pins.empty()) text += net.name + ",PT\r\n";
    if (net.power) text += net.name + ",PR\r\n";
    text += "\r\n";
  }
  return text + "*GATES,0\r\n";
}

inline std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

inline std::string Written(const Part& part) { return part.device + "@" + BuiltInFootprint(part.package); }

}  // namespace edits

inline EditedBoard EditRealisticBoard(std::size_t partCount, std::uint64_t seed) {
  using namespace edits;
  bench::Random random(seed);
  Board board;
  std::set<std::string> used;
  unsigned totalWeight = 0;
  for (const bench::RealKind& kind : bench::kRealKinds) totalWeight += kind.weight;
  auto newPart = [&](std::size_t count) {
    for (;;) {
      std::uint64_t roll = random.Between(0, totalWeight - 1);
      std::size_t k = 0;
      while (roll >= bench::kRealKinds[k].weight) roll -= bench::kRealKinds[k++].weight;
      const bench::RealKind& kind = bench::kRealKinds[k];
      std::string reference = bench::RealReference(random, kind, count);
      if (!used.insert(Folded(reference)).second) continue;
      Part part{reference, kind.device, kind.package, {}};
      if (kind.pins == 0) {
        for (const char* name : kind.pinNames)
          if (name) part.pins.push_back(name);
      } else {
        for (int p = 1; p <= kind.pins; ++p) part.pins.push_back(std::to_string(p));
      }
      return part;
    }
  };
  for (std::size_t k = 0; k < partCount; ++k) board.parts.push_back(newPart(partCount));

  // Every pin in one net at most: a tenth unconnected, a sixth on the
  // supplies, the rest in labelled or unnamed nets of three to five.
  std::vector<std::string> pins;
  for (const Part& part : board.parts)
    for (const std::string& pin : part.pins) pins.push_back(part.reference + "." + pin);
  for (std::size_t k = pins.size(); k > 1; --k) std::swap(pins[k - 1], pins[random.Between(0, k - 1)]);
  board.nets.push_back({"GND", true, false, {}, false, {}});
  board.nets.push_back({"VCC", true, false, {}, false, {}});
  std::size_t at = pins.size() / 10;
  std::size_t unnamed = 0, labelled = 0;
  while (at < pins.size()) {
    if (random.Percent(15)) {
      board.nets[random.Between(0, 1)].pins.push_back(pins[at++]);
      continue;
    }
    Net net;
    if (random.Percent(12)) {
      static constexpr const char* kLabels[] = {"SDA", "SCL", "RX", "TX", "RESET", "MOSI", "MISO", "CLK"};
      net.name = std::string(kLabels[random.Between(0, 7)]) + std::to_string(labelled++);
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "#%05zu", unnamed++);
      net.name = name;
      net.unnamed = true;
    }
    std::size_t size = random.Between(3, 5);
    for (; size > 0 && at < pins.size(); --size) net.pins.push_back(pins[at++]);
    if (net.pins.size() < 3) {
      for (const std::string& pin : net.pins) board.nets[0].pins.push_back(pin);
      continue;
    }
    board.nets.push_back(std::move(net));
  }

  EditedBoard result;
  result.before = Sdf(board);
  for (Net& net : board.nets) net.first = net.name;
  std::vector<std::string> partLines, netLines;
  std::set<std::string> editedParts;  // folded: one edit a part
  auto netOf = [&](const std::string& pin) -> Net* {
    for (Net& net : board.nets)
      if (std::find(net.pins.begin(), net.pins.end(), pin) != net.pins.end()) return &net;
    return nullptr;
  };
  // Whether an edit may change one pin of `net`: an unnamed net once, a
  // renamed one never.
  auto touchable = [&](const Net& net) { return !(net.touched && (net.unnamed || net.name != net.first)); };
  std::map<std::string, std::string> firstNet;  // each pin an edit moved -> its first net, "" for none
  auto take = [&](const std::string& pin, Net* from) {
    if (from) {
      from->touched = true;
      from->pins.erase(std::find(from->pins.begin(), from->pins.end(), pin));
    }
    firstNet.try_emplace(pin, from ? from->first : "");
  };

  std::size_t editCount = random.Between(6, 14);
  for (std::size_t e = 0; e < editCount; ++e) {
    switch (random.Between(0, 6)) {
      case 0: {  // a part added, some of its pins on the supplies
        Part part = newPart(partCount);
        editedParts.insert(Folded(part.reference));
        partLines.push_back("composant ajouté : " + part.reference + " " + Written(part));
        for (const std::string& pin : part.pins) {
          if (!random.Percent(50)) continue;
          take(part.reference + "." + pin, nullptr);
          board.nets[random.Between(0, 1)].pins.push_back(part.reference + "." + pin);
        }
        board.parts.push_back(std::move(part));
        break;
      }
      case 1: {  // a part removed, with its pins: one whose nets are labelled
        std::size_t k = random.Between(0, board.parts.size() - 1);
        Part& part = board.parts[k];
        if (editedParts.contains(Folded(part.reference))) break;
        bool free = true;
        for (const std::string& pin : part.pins) {
          Net* net = netOf(part.reference + "." + pin);
          free = free && !firstNet.contains(part.reference + "." + pin) &&
                 (!net || (!net->unnamed && touchable(*net) && net->pins.size() > 3));
        }
        if (!free) break;
        for (const std::string& pin : part.pins) {
          if (Net* net = netOf(part.reference + "." + pin)) take(part.reference + "." + pin, net);
        }
        partLines.push_back("composant retiré : " + part.reference + " " + Written(part));
        board.parts.erase(board.parts.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
      case 2: {  // another footprint, now and then another part type too
        Part& part = board.parts[random.Between(0, board.parts.size() - 1)];
        if (!editedParts.insert(Folded(part.reference)).second) break;
        std::string was = Written(part);
        part.package += "-SMD";
        if (random.Percent(40)) part.device += "-B";
        partLines.push_back("composant changé : " + part.reference + " : " + was + " → " + Written(part));
        break;
      }
      case 3:    // a pin moved from one net to another
      case 4: {  // or disconnected
        Net& from = board.nets[random.Between(0, board.nets.size() - 1)];
        Net& to = board.nets[random.Between(0, board.nets.size() - 1)];
        if (&from == &to || from.pins.size() <= 3 || !touchable(from) || !touchable(to)) break;
        std::string pin = from.pins[random.Between(0, from.pins.size() - 1)];
        if (firstNet.contains(pin)) break;
        take(pin, &from);
        if (e % 2 == 0) {
          to.touched = true;
          to.pins.push_back(pin);
        }
        break;
      }
      case 5: {  // a label renamed: the same pins under another name
        Net& net = board.nets[random.Between(2, board.nets.size() - 1)];
        if (net.unnamed || net.touched) break;
        net.name = "NEW_" + net.name;
        net.touched = true;
        netLines.push_back("net renommé : " + net.first + " → " + net.name);
        break;
      }
      case 6: {  // ISIS numbers its own nets afresh
        for (Net& net : board.nets) {
          if (!net.unnamed) continue;
          char name[16];
          std::snprintf(name, sizeof name, "#%05lu", std::stoul(net.name.substr(1)) + 7);
          net.name = name;
        }
        break;
      }
    }
  }
  // The pins, from the net each was in first to the one it is in now.
  std::vector<std::string> pinLines;
  for (const auto& [pin, from] : firstNet) {
    Net* now = netOf(pin);
    if (now && now->first == from) continue;  // back where it was
    if (from.empty()) {
      if (now) pinLines.push_back("broche connectée : " + pin + " sur " + now->name);
    } else if (!now) {
      pinLines.push_back("broche déconnectée : " + pin + " de " + from);
    } else {
      pinLines.push_back("broche déplacée : " + pin + " : " + from + " → " + now->name);
    }
  }
  for (const Net& net : board.nets) result.renumbered += net.unnamed && net.name != net.first;
  result.expected = partLines;
  result.expected.insert(result.expected.end(), pinLines.begin(), pinLines.end());
  result.expected.insert(result.expected.end(), netLines.begin(), netLines.end());
  result.after = Sdf(board);
  return result;
}

}  // namespace korvane::test
