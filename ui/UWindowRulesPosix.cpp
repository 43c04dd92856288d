#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "UWindowRules.h"

namespace korvane {

std::string LowerCaseText(std::string_view text) {
  // The root locale: a program title is lowered the same whatever the user's
  // language (no Turkish dotless i).
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string lowered;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

}  // namespace korvane
