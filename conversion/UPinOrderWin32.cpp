#include "UPinOrder.h"

#include <algorithm>

#include <windows.h>

#include "UConversionError.h"
#include "UPlatform.h"
#include "UWin32Text.h"

// The order Windows itself gives: CompareStringA under the user's default
// locale, ignoring case, on the pins' own bytes (which it reads in the
// locale's ANSI code page). It is not the ICU order the POSIX build uses:
// this word sort ignores hyphens and apostrophes unless nothing else differs
// ("a-b" after "ab"), and places punctuation and some Latin-1 symbols
// elsewhere. No shortcut here: every comparison is the system's.

namespace korvane {

namespace {

// CompareStringA counts in a signed int. A pin past 2 GiB is compared on its
// first 2 GiB, then by length.
std::string_view Head(std::string_view pin) {
  constexpr std::size_t kMax = 0x7FFFFFFF;
  return pin.size() > kMax ? pin.substr(0, kMax) : pin;
}

}  // namespace

struct PinCollator::Impl {
  std::string locale_;
  LCID lcid_ = LOCALE_USER_DEFAULT;
};

std::string UserCollationLocale() { return {}; }

PinCollator::PinCollator(const std::string& locale) : impl_(std::make_unique<Impl>()) {
  impl_->locale_ = locale;
  if (!locale.empty()) {
    // A name the system does not know leaves the user's own locale.
    LCID lcid = ::LocaleNameToLCID(Utf8ToWide(locale).c_str(), 0);
    if (lcid != 0) impl_->lcid_ = lcid;
  }
}

PinCollator::~PinCollator() = default;

std::unique_ptr<PinCollator> PinCollator::ForUserLocale() {
  return std::make_unique<PinCollator>(UserCollationLocale());
}

int PinCollator::Compare(std::string_view a, std::string_view b) const {
  return CompareWithCollator(a, b);
}

int PinCollator::CompareWithCollator(std::string_view a, std::string_view b) const {
  if (a.size() != Head(a).size() || b.size() != Head(b).size()) {
    int heads = CompareWithCollator(Head(a), Head(b));
    return heads != 0 ? heads : (a.size() > b.size()) - (a.size() < b.size());
  }
  // Same bytes, same place, without a round trip through UTF-16.
  if (a == b) return 0;
  int result = ::CompareStringA(impl_->lcid_, NORM_IGNORECASE, a.empty() ? "" : a.data(),
                                static_cast<int>(a.size()), b.empty() ? "" : b.data(),
                                static_cast<int>(b.size()));
  if (result == 0) {
    throw ConversionError(ConversionErrorKind::ComparisonFailed,
                          std::string(kPinOrderUnavailable) + " : " +
                              SystemErrorText(static_cast<int>(::GetLastError())));
  }
  return result - CSTR_EQUAL;
}


const std::string& PinCollator::Locale() const noexcept { return impl_->locale_; }

void PinCollator::Sort(std::string_view text, std::vector<Entry>& entries) {
  if (entries.size() < 2) return;
  auto less = [this, text](const Entry& x, const Entry& y) {
    return CompareWithCollator(text.substr(x.offset, x.length), text.substr(y.offset, y.length)) < 0;
  };
  if (entries.size() <= 16) {
    InsertionSort(entries, less);
  } else {
    std::stable_sort(entries.begin(), entries.end(), less);
  }
}

}  // namespace korvane
