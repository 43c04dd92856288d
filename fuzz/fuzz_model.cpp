// Differential fuzzing: the one-pass converter against the naive list model
// of the conversion (tests/robustness/NetlistModel.h). Both must agree on the
// bytes written, or on failing with the same error text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "NetlistModel.h"
#include "UFileAsc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LC_ALL", "C", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  bool fastOk = true;
  bool slowOk = true;
  std::string fast;
  std::string slow;
  korvane::ConversionOutcome outcome = korvane::Convert(korvane::ConversionSource::Bytes(source),
                                                        korvane::ConversionDestination::Memory(fast));
  if (outcome.error) {
    fastOk = false;
    fast = outcome.error->text();
  }
  try {
    slow = korvane::model::Convert(source, *korvane::PinCollator::ForUserLocale());
  } catch (const korvane::ConversionError& error) {
    slowOk = false;
    slow = error.text();
  }
  if (fastOk != slowOk || fast != slow) {
    std::fprintf(stderr, "converter (%d):\n%s\nmodel (%d):\n%s\n", fastOk, fast.c_str(), slowOk, slow.c_str());
    std::abort();
  }
  return 0;
}
