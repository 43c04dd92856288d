#include "UBoardChanges.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "UFileAsc.h"
#include "ULineReader.h"
#include "UText.h"

namespace korvane {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

unsigned char Fold(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// FNV-1a over the folded bytes: names are a few bytes long.
std::uint32_t FoldedHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= Fold(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (Fold(a[k]) != Fold(b[k])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool IsUnnamedNet(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

BoardNetlist::Name BoardNetlist::Keep(std::string_view text) {
  Name name{bytes_.size(), static_cast<std::uint32_t>(text.size()), FoldedHash(text)};
  bytes_.append(text);
  return name;
}

bool BoardNetlist::AddPart(std::string_view line) {
  std::size_t blank = line.find_first_of(" \t");
  if (blank == std::string_view::npos) return false;
  std::string_view rest = line.substr(blank + 1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  Part part;
  part.reference = Keep(line.substr(0, blank));
  part.rest = Keep(rest);
  parts_.push_back(part);
  return true;
}

void BoardNetlist::AddNet(std::string_view name) { nets_.push_back({Keep(name), pins_.size()}); }

void BoardNetlist::AddPins(std::string_view pins) {
  std::size_t k = 0;
  while (k < pins.size()) {
    while (k < pins.size() && IsBlank(pins[k])) ++k;
    std::size_t start = k;
    while (k < pins.size() && !IsBlank(pins[k])) ++k;
    if (k > start) pins_.push_back(Keep(pins.substr(start, k - start)));
  }
}

std::optional<BoardNetlist> ReadPadsBoard(const std::string& path) {
  try {
    FileLineReader reader(path);
    std::string_view line;
    if (!reader.Next(line) || line != kPadsHeader) return std::nullopt;
    BoardNetlist board;
    // What stands before *PART* (the cluster line) says nothing of the board.
    do {
      if (!reader.Next(line)) return std::nullopt;
    } while (line != "*PART*");
    for (;;) {
      if (!reader.Next(line)) return std::nullopt;
      if (line.empty()) continue;
      if (line[0] == '*') break;
      if (!board.AddPart(line)) return std::nullopt;
    }
    if (line != "*NET*") return std::nullopt;
    for (;;) {
      if (!reader.Next(line)) return std::nullopt;  // cut before *END*
      if (line.empty()) continue;
      if (line.starts_with(kSignalPrefix)) {
        board.AddNet(line.substr(kSignalPrefix.size()));
      } else if (line == "*END*") {
        break;
      } else if (line[0] == '*' || board.NetCount() == 0) {
        return std::nullopt;
      } else {
        board.AddPins(line);
      }
    }
    // A NUL byte cut the text short of what the file held.
    if (reader.NulLine() != 0) return std::nullopt;
    return board;
  } catch (...) {
    // Unreadable, refused (a folder, a device), or too big for memory: the
    // conversion goes on without a report.
    return std::nullopt;
  }
}

namespace {

// An open-addressed index of a board's names (its parts' references, its
// pins), by their folded text: the first of equal names stands for all.
class NameIndex {
 public:
  NameIndex(const BoardNetlist& board, const std::vector<const BoardNetlist::Name*>& names)
      : board_(board), names_(names) {
    std::size_t capacity = 16;
    while (capacity < names.size() * 2) capacity *= 2;
    slots_.assign(capacity, kNone);
    mask_ = capacity - 1;
  }

  // Adds entry `k` unless a name equal to it is there: returns that one's
  // entry then, kNone otherwise.
  std::uint32_t Add(std::uint32_t k) {
    const BoardNetlist::Name& name = *names_[k];
    std::string_view text = board_.Text(name);
    for (std::size_t slot = name.hash & mask_;; slot = (slot + 1) & mask_) {
      std::uint32_t there = slots_[slot];
      if (there == kNone) {
        slots_[slot] = k;
        return kNone;
      }
      if (names_[there]->hash == name.hash && FoldedEqual(board_.Text(*names_[there]), text)) return there;
    }
  }

  std::uint32_t Find(std::string_view text, std::uint32_t hash) const {
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      std::uint32_t there = slots_[slot];
      if (there == kNone) return kNone;
      if (names_[there]->hash == hash && FoldedEqual(board_.Text(*names_[there]), text)) return there;
    }
  }

 private:
  const BoardNetlist& board_;
  const std::vector<const BoardNetlist::Name*>& names_;
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
};

// Folded text compared with runs of digits as numbers, so that R2 comes
// before R10 and a list reads as a board is numbered; bytes break ties.
bool NaturalLess(std::string_view a, std::string_view b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      if (ei - i != ej - j) return ei - i < ej - j;
      int order = a.substr(i, ei - i).compare(b.substr(j, ej - j));
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (Fold(a[i]) != Fold(b[j])) return Fold(a[i]) < Fold(b[j]);
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return j < b.size();
  return a < b;
}

void SortBySubject(std::vector<BoardChange>& changes) {
  std::sort(changes.begin(), changes.end(), [](const BoardChange& a, const BoardChange& b) {
    if (a.subject != b.subject) return NaturalLess(a.subject, b.subject);
    return a.kind < b.kind;
  });
}

// A set of names by their folded text, for the few that appear twice.
struct FoldedSet {
  std::unordered_set<std::string> seen;
  bool Insert(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(Fold(c));
    return seen.insert(std::move(folded)).second;
  }
};

// The decal of "TYPE@DECAL": after the first "@".
std::string_view Decal(std::string_view rest) {
  std::size_t at = rest.find('@');
  return at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
}

class Comparison {
 public:
  Comparison(const BoardNetlist& before, const BoardNetlist& after) : old_(before), new_(after) {}

  std::optional<BoardChanges> Run() {
    CompareParts();
    ResolvePins();
    MatchNets();
    ComparePins();
    if (AnotherBoard()) return std::nullopt;
    BoardChanges report;
    SortBySubject(parts_);
    SortBySubject(pins_);
    SortBySubject(nets_);
    report.changes = std::move(parts_);
    report.changes.insert(report.changes.end(), std::make_move_iterator(pins_.begin()),
                          std::make_move_iterator(pins_.end()));
    report.changes.insert(report.changes.end(), std::make_move_iterator(nets_.begin()),
                          std::make_move_iterator(nets_.end()));
    report.renumbered = renumbered_;
    return report;
  }

 private:
  std::string Old(const BoardNetlist::Name& name) const { return std::string(old_.Text(name)); }
  std::string New(const BoardNetlist::Name& name) const { return std::string(new_.Text(name)); }

  void CompareParts() {
    const auto& oldParts = old_.parts();
    const auto& newParts = new_.parts();
    std::vector<const BoardNetlist::Name*> references;
    references.reserve(oldParts.size());
    for (const auto& part : oldParts) references.push_back(&part.reference);
    NameIndex index(old_, references);
    for (std::uint32_t k = 0; k < oldParts.size(); ++k) index.Add(k);
    std::vector<bool> matched(oldParts.size());
    FoldedSet added;
    for (const auto& part : newParts) {
      std::string_view reference = new_.Text(part.reference);
      std::uint32_t k = index.Find(reference, part.reference.hash);
      if (k == kNone) {
        if (added.Insert(reference)) {
          parts_.push_back({BoardChange::Kind::PartAdded, New(part.reference), {}, New(part.rest)});
        }
        continue;
      }
      if (matched[k]) continue;  // a reference written twice: its first part counts
      matched[k] = true;
      const auto& was = oldParts[k];
      if (FoldedEqual(old_.Text(was.rest), new_.Text(part.rest))) {
        ++unchangedParts_;
      } else {
        parts_.push_back({BoardChange::Kind::PartChanged, New(part.reference), Old(was.rest), New(part.rest)});
      }
    }
    // Removed: the first part of each reference that the new list lacks.
    for (std::uint32_t k = 0; k < oldParts.size(); ++k) {
      if (matched[k]) continue;
      if (std::uint32_t first = index.Find(old_.Text(oldParts[k].reference), oldParts[k].reference.hash);
          first != k) {
        continue;
      }
      parts_.push_back(
          {BoardChange::Kind::PartRemoved, Old(oldParts[k].reference), Old(oldParts[k].rest), {}});
    }
  }

  // Which old pin each new pin is, and of which net each side's pins are.
  // A pin written twice counts once, at its first net.
  void ResolvePins() {
    const auto& oldPins = old_.pins();
    pinNames_.reserve(oldPins.size());
    for (const auto& pin : oldPins) pinNames_.push_back(&pin);
    oldIndex_.emplace(old_, pinNames_);
    oldNetOfPin_.assign(oldPins.size(), kNone);
    oldCount_.assign(old_.NetCount(), 0);
    ForEachPin(old_, [&](std::uint32_t net, std::uint32_t k) {
      if (oldIndex_->Add(k) != kNone) return;  // written before, in some net
      oldNetOfPin_[k] = net;
      ++oldCount_[net];
    });

    const auto& newPins = new_.pins();
    newOldPin_.assign(newPins.size(), kNone);
    newCounted_.assign(newPins.size(), false);
    newCount_.assign(new_.NetCount(), 0);
    oldPinSeen_.assign(oldPins.size(), false);
    FoldedSet joined;
    ForEachPin(new_, [&](std::uint32_t net, std::uint32_t j) {
      const auto& pin = newPins[j];
      std::string_view text = new_.Text(pin);
      std::uint32_t k = oldIndex_->Find(text, pin.hash);
      if (k != kNone) {
        if (oldPinSeen_[k]) return;
        oldPinSeen_[k] = true;
      } else if (!joined.Insert(text)) {
        return;
      }
      newOldPin_[j] = k;
      newCounted_[j] = true;
      ++newCount_[net];
    });
  }

  template <typename Each>
  static void ForEachPin(const BoardNetlist& board, Each&& each) {
    const auto& nets = board.nets();
    for (std::uint32_t net = 0; net < nets.size(); ++net) {
      std::size_t end = net + 1 < nets.size() ? nets[net + 1].firstPin : board.PinCount();
      for (std::size_t k = nets[net].firstPin; k < end; ++k) each(net, static_cast<std::uint32_t>(k));
    }
  }

  std::size_t PinEnd(const BoardNetlist& board, std::uint32_t net) const {
    return net + 1 < board.NetCount() ? board.nets()[net + 1].firstPin : board.PinCount();
  }

  bool Unnamed(const BoardNetlist& board, std::uint32_t net) const {
    return IsUnnamedNet(board.Text(board.nets()[net].name));
  }

  void Match(std::uint32_t oldNet, std::uint32_t newNet) {
    oldMatch_[oldNet] = newNet;
    newMatch_[newNet] = oldNet;
  }

  // A net is the same net when it has the same label, or else the same
  // pins; ISIS's own numbers name nothing, so an unnamed net whose pins
  // changed is still the one that holds at least half of its pins, on both
  // sides.
  void MatchNets() {
    const auto& oldNets = old_.nets();
    const auto& newNets = new_.nets();
    oldMatch_.assign(oldNets.size(), kNone);
    newMatch_.assign(newNets.size(), kNone);

    std::vector<const BoardNetlist::Name*> names;
    for (const auto& net : oldNets) names.push_back(&net.name);
    NameIndex byName(old_, names);
    for (std::uint32_t o = 0; o < oldNets.size(); ++o) {
      if (!Unnamed(old_, o)) byName.Add(o);
    }
    for (std::uint32_t n = 0; n < newNets.size(); ++n) {
      if (Unnamed(new_, n)) continue;
      std::uint32_t o = byName.Find(new_.Text(newNets[n].name), newNets[n].name.hash);
      if (o != kNone && oldMatch_[o] == kNone && !Unnamed(old_, o)) Match(o, n);
    }

    // The same pins: every pin of the new net comes from one old net that
    // has no other.
    for (std::uint32_t n = 0; n < newNets.size(); ++n) {
      if (newMatch_[n] != kNone || newCount_[n] == 0) continue;
      std::uint32_t o = kNone;
      bool same = true;
      for (std::size_t j = newNets[n].firstPin; j < PinEnd(new_, n) && same; ++j) {
        if (!newCounted_[j]) continue;
        std::uint32_t from = newOldPin_[j] == kNone ? kNone : oldNetOfPin_[newOldPin_[j]];
        if (from == kNone || (o != kNone && from != o)) same = false;
        o = from;
      }
      if (same && o != kNone && oldMatch_[o] == kNone && oldCount_[o] == newCount_[n]) Match(o, n);
    }

    // Unnamed nets that gained or lost pins.
    std::vector<std::uint32_t> from;
    for (std::uint32_t n = 0; n < newNets.size(); ++n) {
      if (newMatch_[n] != kNone || newCount_[n] == 0 || !Unnamed(new_, n)) continue;
      from.clear();
      for (std::size_t j = newNets[n].firstPin; j < PinEnd(new_, n); ++j) {
        if (newCounted_[j] && newOldPin_[j] != kNone) from.push_back(oldNetOfPin_[newOldPin_[j]]);
      }
      std::sort(from.begin(), from.end());
      std::uint32_t best = kNone;
      std::size_t bestShared = 0;
      for (std::size_t k = 0; k < from.size();) {
        std::size_t end = k;
        while (end < from.size() && from[end] == from[k]) ++end;
        std::uint32_t o = from[k];
        if (end - k > bestShared && oldMatch_[o] == kNone && Unnamed(old_, o)) {
          best = o;
          bestShared = end - k;
        }
        k = end;
      }
      if (best != kNone && bestShared * 2 >= newCount_[n] && bestShared * 2 >= oldCount_[best]) Match(best, n);
    }

    for (std::uint32_t n = 0; n < newNets.size(); ++n) {
      std::uint32_t o = newMatch_[n];
      if (o == kNone) {
        nets_.push_back({BoardChange::Kind::NetAdded, New(newNets[n].name), {}, {}});
      } else if (!FoldedEqual(old_.Text(oldNets[o].name), new_.Text(newNets[n].name))) {
        if (Unnamed(old_, o) && Unnamed(new_, n)) {
          ++renumbered_;
        } else {
          nets_.push_back({BoardChange::Kind::NetRenamed, New(newNets[n].name), Old(oldNets[o].name),
                           New(newNets[n].name)});
        }
      }
    }
    for (std::uint32_t o = 0; o < oldNets.size(); ++o) {
      if (oldMatch_[o] == kNone) nets_.push_back({BoardChange::Kind::NetRemoved, Old(oldNets[o].name), {}, {}});
    }
  }

  void ComparePins() {
    const auto& oldNets = old_.nets();
    const auto& newNets = new_.nets();
    ForEachPin(new_, [&](std::uint32_t net, std::uint32_t j) {
      if (!newCounted_[j]) return;
      const auto& pin = new_.pins()[j];
      std::uint32_t k = newOldPin_[j];
      if (k == kNone) {
        pins_.push_back({BoardChange::Kind::PinJoined, New(pin), {}, New(newNets[net].name)});
        return;
      }
      std::uint32_t was = oldNetOfPin_[k];
      if (oldMatch_[was] == net) {
        ++keptPins_;
      } else {
        pins_.push_back({BoardChange::Kind::PinMoved, New(pin), Old(oldNets[was].name), New(newNets[net].name)});
      }
    });
    for (std::uint32_t k = 0; k < old_.PinCount(); ++k) {
      if (oldNetOfPin_[k] == kNone || oldPinSeen_[k]) continue;
      pins_.push_back({BoardChange::Kind::PinLeft, Old(old_.pins()[k]), Old(oldNets[oldNetOfPin_[k]].name), {}});
    }
  }

  // Under a quarter of the parts unchanged and under a quarter of the
  // connections kept: not this board's last conversion.
  bool AnotherBoard() const {
    if (old_.PartCount() == 0 || new_.PartCount() == 0) return false;
    std::size_t parts = std::max(old_.PartCount(), new_.PartCount());
    std::size_t pins = std::max(old_.PinCount(), new_.PinCount());
    return unchangedParts_ * 4 < parts && keptPins_ * 4 < pins;
  }

  const BoardNetlist& old_;
  const BoardNetlist& new_;
  std::vector<BoardChange> parts_, pins_, nets_;
  std::size_t renumbered_ = 0;
  std::size_t unchangedParts_ = 0;
  std::size_t keptPins_ = 0;

  std::vector<const BoardNetlist::Name*> pinNames_;  // the old pins, for oldIndex_
  std::optional<NameIndex> oldIndex_;
  std::vector<std::uint32_t> oldNetOfPin_;  // kNone for a pin written a second time
  std::vector<std::uint32_t> oldCount_;     // each old net's pins, counted once
  std::vector<bool> oldPinSeen_;            // the new side has it
  std::vector<std::uint32_t> newOldPin_;    // the old pin each new pin is, or kNone
  std::vector<bool> newCounted_;            // false for a pin written a second time
  std::vector<std::uint32_t> newCount_;
  std::vector<std::uint32_t> oldMatch_, newMatch_;  // the net each net is on the other side
};

}  // namespace

std::optional<BoardChanges> CompareBoards(const BoardNetlist& before, const BoardNetlist& after) {
  try {
    return Comparison(before, after).Run();
  } catch (...) {
    // Out of memory: the conversion is done, only its report is lost.
    return std::nullopt;
  }
}

namespace {

// "1 composant ajouté", "0 composant ajouté", "2 composants ajoutés": 0 and
// 1 take the singular.
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n <= 1 ? one : many);
}

}  // namespace

std::string ChangeLine(const BoardChange& change) {
  const std::string subject = QuoteWhole(change.subject);
  const std::string before = QuoteWhole(change.before);
  const std::string after = QuoteWhole(change.after);
  switch (change.kind) {
    case BoardChange::Kind::PartAdded:
      return "composant ajouté : " + subject + " " + after;
    case BoardChange::Kind::PartRemoved:
      return "composant retiré : " + subject + " " + before;
    case BoardChange::Kind::PartChanged:
      return "composant changé : " + subject + " : " + before + " → " + after;
    case BoardChange::Kind::PinJoined:
      return "broche connectée : " + subject + " sur " + after;
    case BoardChange::Kind::PinLeft:
      return "broche déconnectée : " + subject + " de " + before;
    case BoardChange::Kind::PinMoved:
      return "broche déplacée : " + subject + " : " + before + " → " + after;
    case BoardChange::Kind::NetAdded:
      return "net ajouté : " + subject;
    case BoardChange::Kind::NetRemoved:
      return "net retiré : " + subject;
    case BoardChange::Kind::NetRenamed:
      return "net renommé : " + before + " → " + after;
  }
  return {};
}

std::string ChangesSummary(const BoardChanges& report) {
  using Kind = BoardChange::Kind;
  std::size_t count[9] = {};
  std::size_t decals = 0;
  for (const BoardChange& change : report.changes) {
    ++count[static_cast<int>(change.kind)];
    if (change.kind == Kind::PartChanged && !FoldedEqual(Decal(change.before), Decal(change.after))) ++decals;
  }
  auto n = [&](Kind kind) { return count[static_cast<int>(kind)]; };
  std::vector<std::string> items;
  // A group names its noun once: "2 composants ajoutés, 1 retiré".
  struct Item {
    std::size_t n;
    const char* one;
    const char* many;
    const char* nounOne;
    const char* nounMany;
  };
  auto group = [&](std::initializer_list<Item> group) {
    bool named = false;
    for (const Item& item : group) {
      if (item.n == 0) continue;
      std::string text = named ? Counted(item.n, item.one, item.many)
                               : Counted(item.n, std::string(item.nounOne) + " " + item.one,
                                         std::string(item.nounMany) + " " + item.many);
      items.push_back(std::move(text));
      named = true;
    }
  };
  group({{n(Kind::PartAdded), "ajouté", "ajoutés", "composant", "composants"},
         {n(Kind::PartRemoved), "retiré", "retirés", "composant", "composants"}});
  group({{decals, "changée", "changées", "empreinte", "empreintes"}});
  group({{n(Kind::PartChanged) - decals, "changé", "changés", "type", "types"}});
  group({{n(Kind::PinJoined), "connectée", "connectées", "broche", "broches"},
         {n(Kind::PinLeft), "déconnectée", "déconnectées", "broche", "broches"},
         {n(Kind::PinMoved), "déplacée", "déplacées", "broche", "broches"}});
  group({{n(Kind::NetAdded), "ajouté", "ajoutés", "net", "nets"},
         {n(Kind::NetRemoved), "retiré", "retirés", "net", "nets"},
         {n(Kind::NetRenamed), "renommé", "renommés", "net", "nets"}});
  if (report.renumbered != 0) items.push_back(RenumberedNetsText(report.renumbered));
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string RenumberedNetsText(std::size_t count) {
  return Counted(count, "net sans nom renuméroté", "nets sans nom renumérotés");
}

std::string ChangesCount(const BoardChanges& report) {
  if (report.changes.empty()) return "aucun changement";
  return Counted(report.changes.size(), "changement", "changements");
}

}  // namespace korvane
