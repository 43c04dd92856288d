// Any bytes must end in a destination text or a ConversionError: any other
// exception, a crash or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "UFileAsc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The pin order depends on the locale; keep runs reproducible unless the
  // caller picks one.
  setenv("LC_ALL", "C", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  try {
    std::string text = korvane::ConvertNetlistText(source);
    // Cheap sanity: a converted text always ends with the trailer.
    if (text.size() < 7 || text.compare(text.size() - 7, 7, "*END*\r\n") != 0) std::abort();
  } catch (const korvane::ConversionError&) {
  }
  return 0;
}
