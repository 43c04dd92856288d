#include "UBoardChanges.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "UOldBoard.h"

namespace korvane {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

unsigned char Fold(char c) { return static_cast<unsigned char>(FoldedLetter(c)); }

bool FoldedEqual(std::string_view a, std::string_view b) { return SameBoardName(a, b); }

// Byte order of the folded text: any order will do that puts equal names
// side by side.
bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (Fold(a[k]) != Fold(b[k])) return Fold(a[k]) < Fold(b[k]);
  }
  return a.size() < b.size();
}

// FNV-1a over the folded bytes, its bits mixed at the end so that the low
// ones, which pick a slot, depend on every byte.
std::uint32_t FoldedHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= Fold(c);
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The pins of a net's pin text, one at a time.
class Pins {
 public:
  explicit Pins(std::string_view text) : text_(text) {}
  bool Next(std::string_view& pin) {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    if (at_ == text_.size()) return false;
    std::size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
    pin = text_.substr(start, at_ - start);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The same pins in the same order, whatever the case and the packing.
bool SamePinText(std::string_view a, std::string_view b) {
  if (a == b) return true;
  Pins left(a), right(b);
  std::string_view x, y;
  for (;;) {
    bool more = left.Next(x);
    if (more != right.Next(y)) return false;
    if (!more) return true;
    if (!FoldedEqual(x, y)) return false;
  }
}

}  // namespace

bool IsUnnamedNet(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool BoardNetlist::MarkPart(std::uint64_t offset, std::string_view line) {
  std::size_t blank = PartReferenceEnd(line);
  if (blank == std::string_view::npos) return false;
  std::string_view rest = line.substr(blank + 1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  parts_.push_back({offset, static_cast<std::uint32_t>(blank), static_cast<std::uint32_t>(rest.size())});
  return true;
}

bool BoardNetlist::AddPart(std::string_view line) {
  if (!MarkPart(text_.size(), line)) return false;
  text_.Append(line);
  return true;
}

void BoardNetlist::AddNet(std::string_view name) {
  nets_.push_back({text_.size(), text_.size() + name.size(), static_cast<std::uint32_t>(name.size()), 0});
  text_.Append(name);
}

void BoardNetlist::AddPins(std::string_view lines) {
  // Without the last line's end, as OldBoard reads a net's lines.
  while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.remove_suffix(1);
  Net& net = nets_.back();
  net.pinOffset = text_.size();
  net.pinLength = static_cast<std::uint32_t>(lines.size());
  text_.Append(lines);
}

namespace {

// An open-addressed index of names by their folded text; each slot keeps
// its name and hash, so that a probe reads one slot only.
class FoldedIndex {
 public:
  explicit FoldedIndex(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.resize(capacity);
    mask_ = capacity - 1;
  }

  // Adds `text` for `entry` unless an equal name is there: returns that
  // one's entry then, kNone otherwise.
  std::uint32_t Add(std::string_view text, std::uint32_t entry) {
    const std::uint32_t hash = FoldedHash(text);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      Slot& there = slots_[slot];
      if (there.entry == kNone) {
        there = {text, hash, entry};
        return kNone;
      }
      if (there.hash == hash && FoldedEqual(there.text, text)) return there.entry;
    }
  }

  std::uint32_t Find(std::string_view text) const {
    const std::uint32_t hash = FoldedHash(text);
    for (std::size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const Slot& there = slots_[slot];
      if (there.entry == kNone) return kNone;
      if (there.hash == hash && FoldedEqual(there.text, text)) return there.entry;
    }
  }

 private:
  struct Slot {
    std::string_view text;
    std::uint32_t hash = 0;
    std::uint32_t entry = kNone;
  };
  std::vector<Slot> slots_;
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

constexpr std::size_t kPinLookAhead = 8;

// A pin that one side has in a net and the other side does not.
struct PinInNet {
  std::string_view pin;
  std::uint32_t net;  // old_'s, or kept_'s
  bool old;
};

// The pins of a text in folded order, each once.
void SortedPins(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  std::string_view pin;
  for (Pins pins(text); pins.Next(pin);) out.push_back(pin);
  std::sort(out.begin(), out.end(), FoldedLess);
  out.erase(std::unique(out.begin(), out.end(), FoldedEqual), out.end());
}

// The pins of `before` that `after` lacks, and those of `after` that
// `before` lacks, each once. Both hold a net's pins as the converter sorts
// them: walked side by side, a pin added or removed is passed over by
// looking a few pins ahead, and only the pins left over are sorted.
void PinsOnOneSide(std::string_view before, std::string_view after, std::vector<std::string_view>& onlyBefore,
                   std::vector<std::string_view>& onlyAfter) {
  std::vector<std::string_view> a, b;
  std::string_view pin;
  for (Pins pins(before); pins.Next(pin);) a.push_back(pin);
  for (Pins pins(after); pins.Next(pin);) b.push_back(pin);
  std::vector<std::string_view> leftA, leftB;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldedEqual(a[i], b[j])) {
      ++i;
      ++j;
      continue;
    }
    std::size_t d = 1;
    for (; d <= kPinLookAhead; ++d) {
      if (j + d < b.size() && FoldedEqual(a[i], b[j + d])) {
        leftB.insert(leftB.end(), b.begin() + static_cast<std::ptrdiff_t>(j),
                     b.begin() + static_cast<std::ptrdiff_t>(j + d));
        j += d;
        break;
      }
      if (i + d < a.size() && FoldedEqual(a[i + d], b[j])) {
        leftA.insert(leftA.end(), a.begin() + static_cast<std::ptrdiff_t>(i),
                     a.begin() + static_cast<std::ptrdiff_t>(i + d));
        i += d;
        break;
      }
    }
    if (d > kPinLookAhead) {
      leftA.push_back(a[i++]);
      leftB.push_back(b[j++]);
    }
  }
  leftA.insert(leftA.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
  leftB.insert(leftB.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
  // A pin left over on both sides only moved within the net.
  for (auto* left : {&leftA, &leftB}) {
    std::sort(left->begin(), left->end(), FoldedLess);
    left->erase(std::unique(left->begin(), left->end(), FoldedEqual), left->end());
  }
  onlyBefore.clear();
  onlyAfter.clear();
  std::size_t x = 0, y = 0;
  while (x < leftA.size() || y < leftB.size()) {
    if (y == leftB.size() || (x < leftA.size() && FoldedLess(leftA[x], leftB[y]))) {
      onlyBefore.push_back(leftA[x++]);
    } else if (x == leftA.size() || FoldedLess(leftB[y], leftA[x])) {
      onlyAfter.push_back(leftB[y++]);
    } else {
      ++x;
      ++y;
    }
  }
}

std::size_t CountPins(std::string_view text) {
  std::size_t count = 0;
  std::string_view pin;
  for (Pins pins(text); pins.Next(pin);) ++count;
  return count;
}

// A net's pins in their order, whatever their case and packing.
std::uint32_t PinsHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  std::string_view pin;
  for (Pins pins(text); pins.Next(pin);) {
    for (char c : pin) {
      hash ^= Fold(c);
      hash *= 1099511628211ull;
    }
    hash ^= ' ';
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<std::uint32_t>(hash);
}

// Old nets by a number (the hash of their pins), several to a number.
class HashIndex {
 public:
  explicit HashIndex(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.assign(capacity, {0, kNone});
    mask_ = capacity - 1;
  }
  void Add(std::uint32_t hash, std::uint32_t entry) {
    std::size_t slot = hash & mask_;
    while (slots_[slot].entry != kNone) slot = (slot + 1) & mask_;
    slots_[slot] = {hash, entry};
  }
  // The first entry of that hash for which `take` is true, or kNone.
  template <typename Take>
  std::uint32_t Find(std::uint32_t hash, Take&& take) const {
    for (std::size_t slot = hash & mask_; slots_[slot].entry != kNone; slot = (slot + 1) & mask_) {
      if (slots_[slot].hash == hash && take(slots_[slot].entry)) return slots_[slot].entry;
    }
    return kNone;
  }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t entry;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace

// How far ahead of where it stands the walk looks for the old item a new
// one is, and how many new items in a row it may fail to place before it
// reads the rest of the old list and indexes it instead (a block removed,
// a list in another order).
constexpr std::size_t kLookAhead = 16;
constexpr std::size_t kLostBeforeIndex = 64;

// Marks an old net paired with a new one of the same pins: nothing kept.
constexpr std::uint32_t kSamePins = kNone - 1;

struct BoardComparison::Indexes {
  std::optional<FoldedIndex> parts;      // the old references set aside, first of each
  std::optional<FoldedIndex> labels;     // the old labelled nets set aside, first of each
  std::optional<HashIndex> unnamedNets;  // the old unnamed nets set aside, by their pins
};

// The old items read ahead of the walk, in a ring whose strings keep their
// room from one item to the next.
struct BoardComparison::Ahead {
  struct Item {
    std::string line;  // a part line, or a net's name
    std::string pins;  // a net's pin lines
  };
  Item items[kLookAhead];
  std::size_t first = 0, count = 0;
  Item& operator[](std::size_t k) { return items[(first + k) % kLookAhead]; }
  Item& Back() { return items[(first + count) % kLookAhead]; }
  void Drop(std::size_t n) {
    first = (first + n) % kLookAhead;
    count -= n;
  }
};

BoardComparison::BoardComparison(std::unique_ptr<OldBoard> before)
    : stream_(std::move(before)), indexes_(new Indexes), ahead_(new Ahead) {}

BoardComparison::~BoardComparison() = default;

namespace {

std::string_view PartReference(std::string_view line) { return line.substr(0, PartReferenceEnd(line)); }

std::string_view PartRest(std::string_view line) {
  std::string_view rest = line.substr(PartReferenceEnd(line) + 1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

}  // namespace

void BoardComparison::SetPartAside(const std::string& line) {
  old_.AddPart(line);
  oldPartPaired_.push_back(false);
}

void BoardComparison::SetNetAside(const std::string& name, const std::string& pins, std::uint32_t match) {
  old_.AddNet(name);
  old_.AddPins(pins);
  oldMatch_.push_back(match);
}

void BoardComparison::ComparePart(std::string_view reference, std::string_view oldRest, std::string_view rest) {
  ++commonParts_;
  if (!FoldedEqual(oldRest, rest)) {
    parts_.push_back(
        {BoardChange::Kind::PartChanged, std::string(reference), std::string(oldRest), std::string(rest)});
  }
}

// Out of memory, the comparison stops; the conversion goes on.
void BoardComparison::Part(std::string_view line) {
  if (abandoned_) return;
  try {
    WalkPart(line);
  } catch (...) {
    Abandon();
  }
}

void BoardComparison::Net(std::string_view name, std::string_view pinLines) {
  if (abandoned_) return;
  try {
    WalkNet(name, pinLines);
  } catch (...) {
    Abandon();
  }
}

void BoardComparison::WalkPart(std::string_view line) {
  ++partsWritten_;
  std::size_t blank = PartReferenceEnd(line);
  if (blank == std::string_view::npos) return;  // the converter writes none
  Ahead& ahead = *ahead_;
  // The old line beside the walk, the same bytes: the part as it was. What
  // the look-ahead below would find first, for a fraction of its cost; the
  // items read ahead are used up before the file is read again, so that
  // after a change the walk is soon back to reading nothing ahead.
  if (!indexes_->parts && (ahead.count != 0 ? ahead[0].line == line : stream_->SkipPartIfSame(line))) {
    if (ahead.count != 0) ahead.Drop(1);
    ++commonParts_;
    lost_ = 0;
    return;
  }
  std::string_view reference = line.substr(0, blank);
  std::string_view rest = PartRest(line);
  if (!indexes_->parts) {
    while (ahead.count < kLookAhead && stream_->NextPart(ahead.Back().line)) ++ahead.count;
    if (stream_->Failed()) return Abandon();
    for (std::size_t d = 0; d < ahead.count; ++d) {
      if (!FoldedEqual(PartReference(ahead[d].line), reference)) continue;
      for (std::size_t k = 0; k < d; ++k) SetPartAside(ahead[k].line);
      ComparePart(reference, PartRest(ahead[d].line), rest);
      ahead.Drop(d + 1);
      lost_ = 0;
      return;
    }
    kept_.AddPart(line);
    if (++lost_ == kLostBeforeIndex) IndexParts();
    return;
  }
  if (std::uint32_t k = indexes_->parts->Find(reference); k != kNone && !oldPartPaired_[k]) {
    oldPartPaired_[k] = true;
    ComparePart(reference, old_.Rest(k), rest);
    return;
  }
  kept_.AddPart(line);
}

// The old parts read ahead and the rest of the old part list, set aside;
// false when the old file could not be read to the end of it.
bool BoardComparison::SetRestOfPartsAside() {
  Ahead& ahead = *ahead_;
  for (std::size_t k = 0; k < ahead.count; ++k) SetPartAside(ahead[k].line);
  ahead.Drop(ahead.count);
  std::string line;
  while (stream_->NextPart(line)) SetPartAside(line);
  return !stream_->Failed();
}

// The rest of the old part list, read and indexed.
void BoardComparison::IndexParts() {
  if (!SetRestOfPartsAside()) return Abandon();
  indexes_->parts.emplace(old_.PartCount());
  for (std::uint32_t k = 0; k < old_.PartCount(); ++k) indexes_->parts->Add(old_.Reference(k), k);
}

// The parts the walk could not pair, by their references. A reference
// written twice on one side counts once, at its first part. Then, knowing
// how many references both sides share, whether this is the board at all.
void BoardComparison::FinishParts() {
  partsDone_ = true;
  if (!SetRestOfPartsAside()) return Abandon();
  indexes_->parts.reset();
  std::vector<std::uint32_t> oldAside;
  for (std::uint32_t k = 0; k < old_.PartCount(); ++k) {
    if (!oldPartPaired_[k]) oldAside.push_back(k);
  }
  FoldedIndex index(oldAside.size());
  std::vector<bool> first(oldAside.size()), matched(oldAside.size());
  for (std::uint32_t k = 0; k < oldAside.size(); ++k) first[k] = index.Add(old_.Reference(oldAside[k]), k) == kNone;
  FoldedIndex added(kept_.PartCount());
  for (std::uint32_t n = 0; n < kept_.PartCount(); ++n) {
    std::string_view reference = kept_.Reference(n);
    std::uint32_t k = index.Find(reference);
    if (k == kNone) {
      if (added.Add(reference, n) == kNone) {
        parts_.push_back({BoardChange::Kind::PartAdded, std::string(reference), {}, std::string(kept_.Rest(n))});
      }
      continue;
    }
    if (matched[k]) continue;
    matched[k] = true;
    ComparePart(reference, old_.Rest(oldAside[k]), kept_.Rest(n));
  }
  for (std::uint32_t k = 0; k < oldAside.size(); ++k) {
    if (matched[k] || !first[k]) continue;
    std::uint32_t o = oldAside[k];
    parts_.push_back({BoardChange::Kind::PartRemoved, std::string(old_.Reference(o)), std::string(old_.Rest(o)), {}});
  }
  // Under a quarter of the references on both sides: not this board's last
  // conversion. Nothing more is compared, nor read.
  const std::size_t oldParts = stream_->PartsRead();
  if (oldParts != 0 && partsWritten_ != 0 && commonParts_ * 4 < std::max(oldParts, partsWritten_)) return Abandon();
  oldPartPaired_ = {};
}

void BoardComparison::Abandon() {
  abandoned_ = true;
  if (stream_) stream_->Close();
  old_ = BoardNetlist();
  kept_ = BoardNetlist();
  *indexes_ = Indexes();
  parts_ = {};
  oldPartPaired_ = {};
  oldMatch_ = {};
  keptMatch_ = {};
}

// Beside where the walk stands, a net is the old one of the same label, or,
// ISIS's own numbers naming nothing, the unnamed one of the same pins.
void BoardComparison::WalkNet(std::string_view name, std::string_view pinLines) {
  if (!partsDone_) FinishParts();
  if (abandoned_) return;
  while (!pinLines.empty() && (pinLines.back() == '\n' || pinLines.back() == '\r')) pinLines.remove_suffix(1);
  Ahead& ahead = *ahead_;
  // Likewise the old net beside the walk, byte for byte.
  if (!indexes_->labels && (ahead.count != 0 ? ahead[0].line == name && ahead[0].pins == pinLines
                                             : stream_->SkipNetIfSame(name, pinLines))) {
    if (ahead.count != 0) ahead.Drop(1);
    lost_ = 0;
    return;
  }
  const bool unnamed = IsUnnamedNet(name);
  auto pairs = [&](std::string_view oldName, std::string_view oldPins) {
    if (IsUnnamedNet(oldName) != unnamed) return false;
    return unnamed ? SamePinText(oldPins, pinLines) : FoldedEqual(oldName, name);
  };
  if (!indexes_->labels) {
    while (ahead.count < kLookAhead && stream_->NextNet(ahead.Back().line, ahead.Back().pins)) ++ahead.count;
    if (stream_->Failed()) return Abandon();
    for (std::size_t d = 0; d < ahead.count; ++d) {
      if (!pairs(ahead[d].line, ahead[d].pins)) continue;
      for (std::size_t k = 0; k < d; ++k) SetNetAside(ahead[k].line, ahead[k].pins, kNone);
      Ahead::Item& old = ahead[d];
      if (unnamed) {
        if (!FoldedEqual(old.line, name)) ++renumbered_;
      } else if (!SamePinText(old.pins, pinLines)) {
        // The same net, other pins: both kept for the pins' comparison.
        SetNetAside(old.line, old.pins, static_cast<std::uint32_t>(kept_.NetCount()));
        keptMatch_.push_back(static_cast<std::uint32_t>(old_.NetCount() - 1));
        kept_.AddNet(name);
        kept_.AddPins(pinLines);
      }
      ahead.Drop(d + 1);
      lost_ = 0;
      return;
    }
  } else {
    auto free = [&](std::uint32_t o) { return oldMatch_[o] == kNone && pairs(old_.NetName(o), old_.PinText(o)); };
    std::uint32_t o = unnamed ? indexes_->unnamedNets->Find(PinsHash(pinLines), free) : indexes_->labels->Find(name);
    if (o != kNone && free(o)) {
      if (unnamed || SamePinText(old_.PinText(o), pinLines)) {
        if (!FoldedEqual(old_.NetName(o), name)) ++renumbered_;
        oldMatch_[o] = kSamePins;
      } else {
        oldMatch_[o] = static_cast<std::uint32_t>(kept_.NetCount());
        keptMatch_.push_back(o);
        kept_.AddNet(name);
        kept_.AddPins(pinLines);
      }
      return;
    }
  }
  kept_.AddNet(name);
  kept_.AddPins(pinLines);
  keptMatch_.push_back(kNone);
  if (++lost_ == kLostBeforeIndex && !indexes_->labels) IndexNets();
}

// The rest of the old net list, read and indexed.
void BoardComparison::IndexNets() {
  Ahead& ahead = *ahead_;
  for (std::size_t k = 0; k < ahead.count; ++k) SetNetAside(ahead[k].line, ahead[k].pins, kNone);
  ahead.Drop(ahead.count);
  std::string name, pins;
  while (stream_->NextNet(name, pins)) SetNetAside(name, pins, kNone);
  if (stream_->Failed()) return Abandon();
  indexes_->labels.emplace(old_.NetCount());
  indexes_->unnamedNets.emplace(old_.NetCount());
  for (std::uint32_t o = 0; o < old_.NetCount(); ++o) {
    if (oldMatch_[o] != kNone) continue;
    if (IsUnnamedNet(old_.NetName(o))) {
      indexes_->unnamedNets->Add(PinsHash(old_.PinText(o)), o);
    } else {
      indexes_->labels->Add(old_.NetName(o), o);
    }
  }
}

void BoardComparison::Match(std::uint32_t o, std::uint32_t k) {
  oldMatch_[o] = k;
  keptMatch_[k] = o;
}

// The nets the walk set aside: one is the same net as another when it has
// the same label, or else the same pins; an unnamed net whose pins changed
// is still the one that holds at least half of its pins, on both sides. A
// pin written twice counts once, at its first net.
void BoardComparison::MatchNetsSetAside() {
  std::vector<std::uint32_t> oldAside, newAside;
  for (std::uint32_t o = 0; o < old_.NetCount(); ++o) {
    if (oldMatch_[o] == kNone) oldAside.push_back(o);
  }
  for (std::uint32_t k = 0; k < kept_.NetCount(); ++k) {
    if (keptMatch_[k] == kNone) newAside.push_back(k);
  }
  if (oldAside.empty() || newAside.empty()) return;
  auto unnamedOld = [&](std::uint32_t o) { return IsUnnamedNet(old_.NetName(o)); };
  auto unnamedNew = [&](std::uint32_t k) { return IsUnnamedNet(kept_.NetName(k)); };

  FoldedIndex byName(oldAside.size());
  for (std::uint32_t o : oldAside) {
    if (!unnamedOld(o)) byName.Add(old_.NetName(o), o);
  }
  for (std::uint32_t k : newAside) {
    if (unnamedNew(k)) continue;
    std::uint32_t o = byName.Find(kept_.NetName(k));
    if (o != kNone && oldMatch_[o] == kNone) Match(o, k);
  }

  // Which old net each of their pins was in, and how many each holds.
  std::size_t oldPins = 0;
  for (std::uint32_t o : oldAside) oldPins += CountPins(old_.PinText(o));
  FoldedIndex oldNetOf(oldPins);
  std::vector<std::uint32_t> oldCount(old_.NetCount(), 0);
  std::string_view pin;
  for (std::uint32_t o : oldAside) {
    for (Pins pins(old_.PinText(o)); pins.Next(pin);) {
      if (oldNetOf.Add(pin, o) == kNone) ++oldCount[o];
    }
  }
  // Each new net's pins, counted once: the old net each was in, or kNone.
  std::size_t newPins = 0;
  for (std::uint32_t k : newAside) newPins += CountPins(kept_.PinText(k));
  FoldedIndex seen(newPins);
  std::vector<std::uint32_t> from;
  std::vector<std::size_t> fromStart;
  for (std::uint32_t k : newAside) {
    fromStart.push_back(from.size());
    for (Pins pins(kept_.PinText(k)); pins.Next(pin);) {
      if (seen.Add(pin, k) == kNone) from.push_back(oldNetOf.Find(pin));
    }
  }
  fromStart.push_back(from.size());

  // The same pins: every pin of the new net comes from one old net that
  // has no other.
  for (std::size_t a = 0; a < newAside.size(); ++a) {
    std::uint32_t k = newAside[a];
    if (keptMatch_[k] != kNone || fromStart[a] == fromStart[a + 1]) continue;
    std::uint32_t o = from[fromStart[a]];
    bool same = o != kNone;
    for (std::size_t p = fromStart[a]; p < fromStart[a + 1] && same; ++p) same = from[p] == o;
    if (same && oldMatch_[o] == kNone && oldCount[o] == fromStart[a + 1] - fromStart[a]) Match(o, k);
  }

  // Unnamed nets that gained or lost pins.
  std::vector<std::uint32_t> sorted;
  for (std::size_t a = 0; a < newAside.size(); ++a) {
    std::uint32_t k = newAside[a];
    std::size_t count = fromStart[a + 1] - fromStart[a];
    if (keptMatch_[k] != kNone || count == 0 || !unnamedNew(k)) continue;
    sorted.assign(from.begin() + static_cast<std::ptrdiff_t>(fromStart[a]),
                  from.begin() + static_cast<std::ptrdiff_t>(fromStart[a + 1]));
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t best = kNone;
    std::size_t bestShared = 0;
    for (std::size_t p = 0; p < sorted.size();) {
      std::size_t end = p;
      while (end < sorted.size() && sorted[end] == sorted[p]) ++end;
      std::uint32_t o = sorted[p];
      if (o != kNone && end - p > bestShared && oldMatch_[o] == kNone && unnamedOld(o)) {
        best = o;
        bestShared = end - p;
      }
      p = end;
    }
    if (best != kNone && bestShared * 2 >= count && bestShared * 2 >= oldCount[best]) Match(best, k);
  }

  // Unnamed nets of one number left on both sides that still share a pin:
  // a pin in several nets (a netlist may say so) counted at another net
  // hid what they share.
  FoldedIndex unnamedByName(oldAside.size());
  for (std::uint32_t o : oldAside) {
    if (oldMatch_[o] == kNone && unnamedOld(o)) unnamedByName.Add(old_.NetName(o), o);
  }
  std::vector<std::string_view> before, after;
  for (std::uint32_t k : newAside) {
    if (keptMatch_[k] != kNone || !unnamedNew(k)) continue;
    std::uint32_t o = unnamedByName.Find(kept_.NetName(k));
    if (o == kNone || oldMatch_[o] != kNone) continue;
    SortedPins(old_.PinText(o), before);
    SortedPins(kept_.PinText(k), after);
    for (std::size_t i = 0, j = 0; i < before.size() && j < after.size();) {
      if (FoldedLess(before[i], after[j])) {
        ++i;
      } else if (FoldedLess(after[j], before[i])) {
        ++j;
      } else {
        Match(o, k);
        break;
      }
    }
  }
}

void BoardComparison::ReportNets() {
  for (std::uint32_t k = 0; k < kept_.NetCount(); ++k) {
    std::uint32_t o = keptMatch_[k];
    std::string_view name = kept_.NetName(k);
    if (o == kNone) {
      nets_.push_back({BoardChange::Kind::NetAdded, std::string(name), {}, {}});
    } else if (!FoldedEqual(old_.NetName(o), name)) {
      if (IsUnnamedNet(old_.NetName(o)) && IsUnnamedNet(name)) {
        ++renumbered_;
      } else {
        nets_.push_back({BoardChange::Kind::NetRenamed, std::string(name), std::string(old_.NetName(o)),
                         std::string(name)});
      }
    }
  }
  for (std::uint32_t o = 0; o < old_.NetCount(); ++o) {
    if (oldMatch_[o] == kNone) nets_.push_back({BoardChange::Kind::NetRemoved, std::string(old_.NetName(o)), {}, {}});
  }
}

// The pins of each net that the other side's same net lacks, all the pins
// of a net added or removed; then, pin by pin, what became of it: from one
// net to another, into a net, out of one.
void BoardComparison::ComparePins() {
  std::vector<PinInNet> differ;
  std::vector<std::string_view> before, after;
  for (std::uint32_t k = 0; k < kept_.NetCount(); ++k) {
    std::uint32_t o = keptMatch_[k];
    if (o == kNone) {
      SortedPins(kept_.PinText(k), after);
      for (std::string_view pin : after) differ.push_back({pin, k, false});
      continue;
    }
    PinsOnOneSide(old_.PinText(o), kept_.PinText(k), before, after);
    for (std::string_view pin : before) differ.push_back({pin, o, true});
    for (std::string_view pin : after) differ.push_back({pin, k, false});
  }
  for (std::uint32_t o = 0; o < old_.NetCount(); ++o) {
    if (oldMatch_[o] != kNone) continue;
    SortedPins(old_.PinText(o), before);
    for (std::string_view pin : before) differ.push_back({pin, o, true});
  }

  std::stable_sort(differ.begin(), differ.end(),
                   [](const PinInNet& a, const PinInNet& b) { return FoldedLess(a.pin, b.pin); });
  for (std::size_t p = 0; p < differ.size();) {
    std::size_t end = p;
    std::size_t left = 0;
    while (end < differ.size() && FoldedEqual(differ[end].pin, differ[p].pin)) left += differ[end++].old;
    if (left == 1 && end - p == 2) {
      const PinInNet& was = differ[p].old ? differ[p] : differ[p + 1];
      const PinInNet& now = differ[p].old ? differ[p + 1] : differ[p];
      pins_.push_back({BoardChange::Kind::PinMoved, std::string(now.pin), std::string(old_.NetName(was.net)),
                       std::string(kept_.NetName(now.net))});
    } else {
      for (std::size_t q = p; q < end; ++q) {
        const PinInNet& pin = differ[q];
        if (pin.old) {
          pins_.push_back({BoardChange::Kind::PinLeft, std::string(pin.pin), std::string(old_.NetName(pin.net)), {}});
        } else {
          pins_.push_back({BoardChange::Kind::PinJoined, std::string(pin.pin), {}, std::string(kept_.NetName(pin.net))});
        }
      }
    }
    p = end;
  }
}

std::optional<BoardChanges> BoardComparison::Finish() {
  try {
    if (!abandoned_ && !partsDone_) FinishParts();
    if (abandoned_) return std::nullopt;
    // The old nets the new list did not reach, read to *END*: a file cut
    // short or edited beyond what is read here gives no report.
    Ahead& ahead = *ahead_;
    for (std::size_t k = 0; k < ahead.count; ++k) SetNetAside(ahead[k].line, ahead[k].pins, kNone);
    ahead.Drop(ahead.count);
    std::string name, pins;
    while (stream_->NextNet(name, pins)) SetNetAside(name, pins, kNone);
    const bool whole = stream_->Ended();
    stream_->Close();
    if (!whole) {
      Abandon();
      return std::nullopt;
    }
    *indexes_ = Indexes();
    MatchNetsSetAside();
    ReportNets();
    ComparePins();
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
    Abandon();
    return report;
  } catch (...) {
    // Out of memory: the conversion is done, only its report is lost.
    Abandon();
    return std::nullopt;
  }
}

}  // namespace korvane
