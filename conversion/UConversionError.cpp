#include "UConversionError.h"

#include <utility>

namespace korvane {

ConversionError::ConversionError(ConversionErrorKind kind, std::string text,
                                 std::string detail, std::size_t line)
    : std::runtime_error(text),
      kind_(kind),
      text_(std::move(text)),
      detail_(std::move(detail)),
      line_(line) {}

}  // namespace korvane
