#pragma once

// The conversion of bytes in memory, as tables of cases compare it: the
// text, or the error the conversion ended with, thrown.

#include <string>
#include <string_view>
#include <utility>

#include "UFileAsc.h"

namespace korvane::test {

inline std::string ConvertText(std::string_view source, ConversionStats* stats = nullptr,
                               PinCollator* order = nullptr, ConversionOptions options = {}) {
  if (order) options.order = order;
  std::string text;
  ConversionOutcome outcome = Convert(ConversionSource::Bytes(source), ConversionDestination::Memory(text), options);
  if (stats) *stats = std::move(outcome.stats);
  if (outcome.error) throw *outcome.error;
  return text;
}

}  // namespace korvane::test
