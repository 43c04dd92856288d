#include "UConversionError.h"

#include <unicode/ucnv.h>

#include <utility>

namespace korvane {

ConversionError::ConversionError(ConversionErrorKind kind, std::string text,
                                 std::string detail, std::size_t line)
    : std::runtime_error(text),
      kind_(kind),
      text_(std::move(text)),
      detail_(std::move(detail)),
      line_(line) {}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // Each Windows-1252 byte takes at most three UTF-8 bytes.
  std::string out(bytes.size() * 3 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_convert("UTF-8", "windows-1252", out.data(),
                                static_cast<int32_t>(out.size()), bytes.data(),
                                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::string(bytes);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace korvane
