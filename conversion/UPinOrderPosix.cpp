#include "UPinOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <utility>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include "UConversionError.h"
#include "UText.h"
#include "UWordBytes.h"

namespace korvane {

namespace {

// Length of the common prefix of `a` and `b`: pins of large nets, next to
// each other once sorted, share long prefixes.
std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// ICU counts in 32 bits. A pin past 2 GiB is compared on its first 2 GiB
// (then by length) rather than handed over with a length that wrapped.
std::string_view Head(std::string_view pin) {
  constexpr std::size_t kMax = 0x7FFFFFFF;
  return pin.size() > kMax ? pin.substr(0, kMax) : pin;
}

// An index into a net's entries, keyed.
struct Keyed {
  std::uint64_t key;
  std::size_t index;
};

// Sorts `items` by their `key`, then those of equal keys by `less`, each
// stably: the order of a stable sort by both. From a few hundred items the
// keys are sorted a byte at a time, the lowest byte first, each pass stable
// (a radix sort: a few passes over the net instead of the comparisons of a
// merge sort, which at a million parts took a tenth of the conversion's
// time); a byte that is the same in every key is skipped, as its pass would
// move nothing. `scratch` and `counts` are the caller's, kept between nets.
template <typename Item, typename Less>
void SortByKeyThen(std::vector<Item>& items, std::vector<Item>& scratch, std::vector<std::size_t>& counts,
                   Less less) {
  const std::size_t n = items.size();
  if (n < 256) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& x, const Item& y) { return x.key != y.key ? x.key < y.key : less(x, y); });
    return;
  }
  counts.assign(8 * 256, 0);
  for (const Item& item : items) {
    for (int b = 0; b < 8; ++b) ++counts[256 * b + ((item.key >> (8 * b)) & 0xFF)];
  }
  scratch.resize(n);
  Item* from = items.data();
  Item* to = scratch.data();
  for (int b = 0; b < 8; ++b) {
    std::size_t* count = counts.data() + 256 * b;
    if (count[(from[0].key >> (8 * b)) & 0xFF] == n) continue;
    std::size_t at = 0;
    for (int byte = 0; byte < 256; ++byte) at += std::exchange(count[byte], at);
    for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != items.data()) items.swap(scratch);
  // Items of equal keys stand in their first order: `less` orders each such
  // run.
  for (auto run = items.begin(); run != items.end();) {
    auto end = std::find_if(run + 1, items.end(), [&](const Item& item) { return item.key != run->key; });
    if (end - run > 1) std::stable_sort(run, end, less);
    run = end;
  }
}

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

}  // namespace

struct PinCollator::Impl {
  explicit Impl(const std::string& locale) : locale_(locale) {}
  ~Impl() {
    if (collator_) ucol_close(collator_);
  }

  int Compare(std::string_view a, std::string_view b) const {
    Open();
    if (hasTable_ && IsAscii(a) && IsAscii(b)) return CompareTable(a, b);
    return CompareWithCollator(a, b);
  }
  int CompareWithCollator(std::string_view a, std::string_view b) const;
  int CompareTable(std::string_view a, std::string_view b) const;
  int CompareTableFrom(std::string_view a, std::string_view b, std::size_t i, std::size_t j) const;
  void Open() const {
    if (!collator_) OpenCollator();
  }
  void OpenCollator() const;
  bool BuildAsciiTable() const;
  const char16_t* Decode(std::string_view bytes, std::u16string& into) const;
  void Sort(std::string_view text, std::vector<Entry>& entries);
  std::uint64_t Key(std::string_view pin) const;
  bool SortFewByKeys(std::string_view text, std::vector<Entry>& entries) const;
  void SortByTable(std::string_view text, const std::vector<Entry>& entries, std::vector<std::size_t>& order);
  void SortByCollator(std::string_view text, const std::vector<Entry>& entries, std::vector<std::size_t>& order);
  void Merge(std::string_view text, const std::vector<Entry>& entries);

  std::string locale_;
  // Opened by the first comparison: a conversion that sorts no net (a
  // failure before the net list, a listing of packages) never loads the
  // locale's rules.
  mutable UCollator* collator_ = nullptr;
  mutable bool hasTable_ = false;
  mutable unsigned char weight_[128] = {};  // 0: ignorable
  mutable char16_t decode_[256] = {};       // Windows-1252 to UTF-16
  // Scratch space of Sort() for large nets, kept to avoid reallocating.
  std::vector<std::size_t> order_;
  std::vector<std::size_t> ascii_;
  std::vector<std::size_t> other_;
  std::vector<std::string> keys_;
  std::vector<Entry> sorted_;
  std::vector<std::size_t> counts_;
  std::vector<Keyed> keyed_;
  std::vector<Keyed> keyedScratch_;
  // Scratch space of the comparisons: a collator serves one conversion, on
  // one thread.
  mutable std::u16string left_;
  mutable std::u16string right_;
};

std::string UserCollationLocale() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  name = name.substr(0, name.find_first_of(".@"));
  // ICU reads "C" as en_US_POSIX, whose rules tell case apart; the C locale
  // means plain rules here.
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

void PinCollator::Impl::OpenCollator() const {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale_.c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator = ucol_open("", &status);
    if (U_FAILURE(status)) {
      throw ConversionError(ConversionErrorKind::CollatorMissing, std::string(kPinOrderUnavailable));
    }
  }
  // Secondary strength: case is ignored, accents are not. Punctuation keeps
  // its weight, so the "." of every pin sorts it after an empty entry.
  ucol_setStrength(collator, UCOL_SECONDARY);
  ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  collator_ = collator;
  for (int byte = 1; byte < 256; ++byte) {
    decode_[byte] = static_cast<char16_t>(Windows1252Character(static_cast<unsigned char>(byte)));
  }
  hasTable_ = BuildAsciiTable();
}

PinCollator::PinCollator(const std::string& locale) : impl_(std::make_unique<Impl>(locale)) {}

PinCollator::~PinCollator() = default;

std::unique_ptr<PinCollator> PinCollator::ForUserLocale() {
  return std::make_unique<PinCollator>(UserCollationLocale());
}

int PinCollator::Compare(std::string_view a, std::string_view b) const { return impl_->Compare(a, b); }

int PinCollator::CompareWithCollator(std::string_view a, std::string_view b) const {
  return impl_->CompareWithCollator(a, b);
}


const std::string& PinCollator::Locale() const noexcept { return impl_->locale_; }

void PinCollator::Sort(std::string_view text, std::vector<Entry>& entries) { impl_->Sort(text, entries); }

const char16_t* PinCollator::Impl::Decode(std::string_view bytes, std::u16string& into) const {
  into.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    into[i] = decode_[static_cast<unsigned char>(bytes[i])];
  }
  return into.data();
}

int PinCollator::Impl::CompareWithCollator(std::string_view a, std::string_view b) const {
  Open();
  if (a.size() != Head(a).size() || b.size() != Head(b).size()) {
    int heads = CompareWithCollator(Head(a), Head(b));
    return heads != 0 ? heads : (a.size() > b.size()) - (a.size() < b.size());
  }
  UErrorCode status = U_ZERO_ERROR;
  if (IsAscii(a) && IsAscii(b)) {
    // ASCII is valid UTF-8 as it stands: no decoding needed.
    int result = ucol_strcollUTF8(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                  static_cast<int32_t>(b.size()), &status);
    if (U_SUCCESS(status)) return result;
  }
  const UChar* ua = reinterpret_cast<const UChar*>(Decode(a, left_));
  const UChar* ub = reinterpret_cast<const UChar*>(Decode(b, right_));
  return ucol_strcoll(collator_, ua, static_cast<int32_t>(a.size()), ub,
                      static_cast<int32_t>(b.size()));
}

// Inlined into the sort loops, where nearly every comparison is decided by
// the first few bytes.
inline int PinCollator::Impl::CompareTable(std::string_view a, std::string_view b) const {
  // Pins of a net mostly differ early or share a long prefix. Equal bytes
  // weigh the same, so skip them; if the first differing bytes both weigh
  // something and not the same, their weights decide.
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = CommonPrefix(a, b);
  if (i < n) {
    int wa = weight_[static_cast<unsigned char>(a[i])];
    int wb = weight_[static_cast<unsigned char>(b[i])];
    if (wa != 0 && wb != 0 && wa != wb) return wa - wb;
  }
  return CompareTableFrom(a, b, i, i);
}

int PinCollator::Impl::CompareTableFrom(std::string_view a, std::string_view b, std::size_t i,
                                  std::size_t j) const {
  for (;;) {
    while (i < a.size() && weight_[static_cast<unsigned char>(a[i])] == 0) ++i;
    while (j < b.size() && weight_[static_cast<unsigned char>(b[j])] == 0) ++j;
    if (i == a.size() || j == b.size()) return (i < a.size()) - (j < b.size());
    int wa = weight_[static_cast<unsigned char>(a[i])];
    int wb = weight_[static_cast<unsigned char>(b[j])];
    if (wa != wb) return wa - wb;
    ++i;
    ++j;
  }
}

// For most locales ASCII text collates character by character: each
// character has one weight, case aside, and no two characters combine. Then a
// table of those weights orders ASCII pins exactly as the collator does, at a
// fraction of the cost: measured with callgrind on a generated 100 000-part
// netlist, it saves 59 % of a whole conversion's instructions (278 million
// instead of 678 million, under LC_ALL=C and fr_FR.UTF-8 alike) against the
// collator alone. Where the locale's rules touch ASCII (contractions
// such as Czech "ch", secondary differences such as Lithuanian "y"), the
// table is not built and the collator decides every comparison. The test
// suite checks, once, that the table agrees with the collator in every
// locale ICU knows; checking it at every start cost 1.35 million
// instructions, more than the rest of a small board's conversion.
bool PinCollator::Impl::BuildAsciiTable() const {
  UErrorCode status = U_ZERO_ERROR;
  if (ucol_getAttribute(collator_, UCOL_NUMERIC_COLLATION, &status) == UCOL_ON) return false;

  // What the locale changes from the root rules; the root rules themselves
  // are checked below, like everything else.
  USet* tailored = ucol_getTailoredSet(collator_, &status);
  bool touchesAscii = U_FAILURE(status);
  UChar item[64];
  for (int32_t k = 0, n = touchesAscii ? 0 : uset_getItemCount(tailored); k < n && !touchesAscii; ++k) {
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode itemStatus = U_ZERO_ERROR;
    int32_t length = uset_getItem(tailored, k, &start, &end, item, 64, &itemStatus);
    if (U_FAILURE(itemStatus)) {
      touchesAscii = true;
    } else if (length > 0) {
      touchesAscii = item[0] < 0x80;  // a contraction that begins with ASCII
    }
    // Single characters the locale moves are fine: their weights are read
    // from the collator below, and a difference below the first level is
    // refused there.
  }
  uset_close(tailored);
  if (touchesAscii) return false;

  std::unique_ptr<UCollator, CollatorCloser> primary(ucol_clone(collator_, &status));
  if (U_FAILURE(status)) return false;
  ucol_setStrength(primary.get(), UCOL_PRIMARY);
  auto compare = [](const UCollator* c, UChar x, UChar y) {
    return ucol_strcoll(c, &x, x ? 1 : 0, &y, y ? 1 : 0);
  };

  std::vector<UChar> weighted;
  for (UChar c = 1; c < 0x80; ++c) {
    if (compare(collator_, c, 0) == 0) continue;                 // ignorable
    if (compare(primary.get(), c, 0) == 0) return false;         // weighs only below primary
    weighted.push_back(c);
  }
  std::stable_sort(weighted.begin(), weighted.end(),
                   [&](UChar x, UChar y) { return compare(collator_, x, y) < 0; });
  int rank = 0;
  for (std::size_t k = 0; k < weighted.size(); ++k) {
    if (k == 0 || compare(collator_, weighted[k - 1], weighted[k]) != 0) {
      if (k > 0 && compare(primary.get(), weighted[k - 1], weighted[k]) == 0) return false;
      ++rank;
    }
    weight_[weighted[k]] = static_cast<unsigned char>(rank);
  }

  return true;
}

// The weights of an ASCII pin's first eight weighing characters, packed
// into a number, the first one highest: numbers that differ order their
// pins as the table does (a pin whose weights are a prefix of another's has
// zeros where the other goes on), equal numbers leave it to the table.
// Nearly every pin has no ignorable character among its first eight: their
// weights are looked up all at once, without a branch for each.
inline std::uint64_t PinCollator::Impl::Key(std::string_view pin) const {
  const std::size_t used = std::min<std::size_t>(pin.size(), 8);
  std::uint64_t bytes;
  if (used == 8) {
    std::memcpy(&bytes, pin.data(), 8);
  } else {
    bytes = LoadUpTo8(pin.data(), used);
  }
  std::uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key |= std::uint64_t{weight_[(bytes >> (8 * i)) & 0x7F]} << (56 - 8 * i);
  // A zero among the weights of the pin's own bytes (the bytes past its end
  // weigh nothing) is an ignorable character: the slow way then.
  const std::uint64_t past = used == 8 ? 0 : ~std::uint64_t{0} >> (8 * used);
  if (!HasByte(key | past, 0)) return key;
  key = 0;
  int shift = 56;
  for (unsigned char c : pin) {
    std::uint64_t weight = weight_[c];
    if (weight == 0) continue;
    key |= weight << shift;
    if ((shift -= 8) < 0) break;
  }
  return key;
}

// A net of up to 16 ASCII pins: each pin's place is the number of keys
// below its own, counted without a branch, and the pins go straight to
// their places; comparisons that branch on every pin cost more in
// mispredictions than counting every pair. Two equal keys leave the net to
// the table's comparisons. Returns false then, having changed nothing.
bool PinCollator::Impl::SortFewByKeys(std::string_view text, std::vector<Entry>& entries) const {
  const std::size_t n = entries.size();
  std::uint64_t keys[16];
  for (std::size_t i = 0; i < n; ++i) keys[i] = Key(text.substr(entries[i].offset, entries[i].length));
  unsigned places = 0;
  std::size_t place[16];
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t below = 0;
    for (std::size_t j = 0; j < n; ++j) below += keys[j] < keys[i];
    place[i] = below;
    places |= 1u << below;
  }
  if (places != (1u << n) - 1) return false;  // two keys alike
  Entry sorted[16];
  for (std::size_t i = 0; i < n; ++i) sorted[place[i]] = entries[i];
  std::copy(sorted, sorted + n, entries.begin());
  return true;
}

void PinCollator::Impl::Sort(std::string_view text, std::vector<Entry>& entries) {
  if (entries.size() < 2) return;
  Open();
  auto view = [text](const Entry& e) { return std::string_view(text.data() + e.offset, e.length); };
  // Nearly every net is ASCII, as one look at all its bytes tells; the
  // table's order is then the collator's. A few pins are sorted by the
  // table's comparisons; more are keyed once each, the keys decide nearly
  // every comparison, and the entries are sorted where they stand, not
  // through indices into them.
  if (hasTable_ && IsAscii(text)) {
    if (entries.size() <= 16) {
      if (SortFewByKeys(text, entries)) return;
      InsertionSort(entries, [&](const Entry& x, const Entry& y) { return CompareTable(view(x), view(y)) < 0; });
      return;
    }
    for (Entry& e : entries) e.key = Key(view(e));
    SortByKeyThen(entries, sorted_, counts_,
                  [&](const Entry& x, const Entry& y) { return CompareTable(view(x), view(y)) < 0; });
    return;
  }

  if (entries.size() <= 16) {
    InsertionSort(entries, [&](const Entry& x, const Entry& y) { return Compare(view(x), view(y)) < 0; });
    return;
  }
  ascii_.clear();
  other_.clear();
  for (std::size_t k = 0; k < entries.size(); ++k) (IsAscii(view(entries[k])) ? ascii_ : other_).push_back(k);
  if (!hasTable_ || ascii_.empty()) {
    order_.resize(entries.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    SortByCollator(text, entries, order_);
  } else {
    Merge(text, entries);
  }
  sorted_.clear();
  for (std::size_t k : order_) sorted_.push_back(entries[k]);
  entries.swap(sorted_);
}

// Sorts `order` (indices into `entries`, all ASCII, ascending) by the
// table, keys first. Stable: `order` ascending keeps equal pins in their
// place.
void PinCollator::Impl::SortByTable(std::string_view text, const std::vector<Entry>& entries,
                                    std::vector<std::size_t>& order) {
  auto view = [&](std::size_t k) { return std::string_view(text.data() + entries[k].offset, entries[k].length); };
  keyed_.clear();
  for (std::size_t k : order) keyed_.push_back({Key(view(k)), k});
  SortByKeyThen(keyed_, keyedScratch_, counts_,
                [&](const Keyed& x, const Keyed& y) { return CompareTable(view(x.index), view(y.index)) < 0; });
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed_[i].index;
}

// Sorts `order` (indices into `entries`, ascending) by the collator alone.
// Many pins: one ICU sort key each costs less than comparing the same pins
// again and again; a few: the comparisons do.
void PinCollator::Impl::SortByCollator(std::string_view text, const std::vector<Entry>& entries,
                                       std::vector<std::size_t>& order) {
  auto view = [text](const Entry& e) { return std::string_view(text.data() + e.offset, e.length); };
  if (order.size() <= 16) {
    for (std::size_t i = 1; i < order.size(); ++i) {
      std::size_t moving = order[i];
      std::size_t j = i;
      for (; j > 0 && CompareWithCollator(view(entries[moving]), view(entries[order[j - 1]])) < 0; --j) {
        order[j] = order[j - 1];
      }
      order[j] = moving;
    }
    return;
  }
  if (keys_.size() < entries.size()) keys_.resize(entries.size());
  for (std::size_t k : order) {
    std::string_view pin = Head(view(entries[k]));
    const UChar* s = reinterpret_cast<const UChar*>(Decode(pin, left_));
    auto length = static_cast<int32_t>(pin.size());
    std::string& key = keys_[k];
    key.resize(std::max<std::size_t>(key.capacity(), 32));
    int32_t need = ucol_getSortKey(collator_, s, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
    if (static_cast<std::size_t>(need) > key.size()) {
      key.resize(static_cast<std::size_t>(need));
      need = ucol_getSortKey(collator_, s, length, reinterpret_cast<uint8_t*>(key.data()), need);
    }
    key.resize(static_cast<std::size_t>(need));
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys_[x] < keys_[y]; });
}

// A large net of ASCII pins and a few others (a power net that reaches one
// part named in Windows-1252): the ASCII pins sorted by the table, the
// others by the collator, then each of the others put in its place among
// the ASCII ones by a binary search that asks the collator. Where a pin of
// each kind compare equal, the one first in the net goes first, so the
// result is the stable sort of the whole net by the collator, as if every
// pin had gone through it. Measured with callgrind on a generated 100 000-part
// netlist of the varied shape (gen_netlist --varied, whose supplies each
// reach a few parts named in Windows-1252), the sorts take 96 million
// instructions instead of 264 million with sort keys for every pin of such
// a net, and the whole conversion 343 million instead of 515 million
// (docs/performance.md).
void PinCollator::Impl::Merge(std::string_view text, const std::vector<Entry>& entries) {
  auto view = [text](const Entry& e) { return std::string_view(text.data() + e.offset, e.length); };
  SortByTable(text, entries, ascii_);
  SortByCollator(text, entries, other_);

  order_.clear();
  std::size_t from = 0;  // the ASCII pins before it are placed
  for (std::size_t k : other_) {
    std::string_view pin = view(entries[k]);
    // The ASCII pins that go before `pin` are a prefix of ascii_[from...):
    // those less than it, and those equal to it but earlier in the net. The
    // other pins come sorted, so each search starts where the last ended.
    auto before = [&](std::size_t a) {
      int c = CompareWithCollator(view(entries[a]), pin);
      return c < 0 || (c == 0 && a < k);
    };
    auto end = std::partition_point(ascii_.begin() + static_cast<std::ptrdiff_t>(from), ascii_.end(), before);
    auto to = static_cast<std::size_t>(end - ascii_.begin());
    order_.insert(order_.end(), ascii_.begin() + static_cast<std::ptrdiff_t>(from), end);
    order_.push_back(k);
    from = to;
  }
  order_.insert(order_.end(), ascii_.begin() + static_cast<std::ptrdiff_t>(from), ascii_.end());
}

}  // namespace korvane
