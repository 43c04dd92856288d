// bench_convert: converts each netlist as korvane-convert does, with the
// netlist checks on or, given --no-checks, off, so that run.sh can time what
// the checks cost on the same binary. Prints how many warnings each gave.
//
//   bench_convert [--no-checks] FILE.sdf...

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "UFileAsc.h"

int main(int argc, char** argv) {
  korvane::ConversionOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--no-checks") {
      options.checks = false;
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs("usage: bench_convert [--no-checks] FILE.sdf...\n", stderr);
    return 2;
  }
  for (const std::string& file : files) {
    korvane::ConversionOutcome outcome = korvane::Convert(
        korvane::ConversionSource::File(file), korvane::ConversionDestination::File(korvane::DestinationPath(file)),
        options);
    if (const std::optional<korvane::ConversionError>& error = outcome.error) {
      std::fprintf(stderr, "%s:%zu: %s\n", file.c_str(), error->line(), error->detail().c_str());
      return 1;
    }
    std::printf("%s: %zu warnings\n", file.c_str(), outcome.stats.warnings.size());
  }
  return 0;
}
