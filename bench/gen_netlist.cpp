// gen_netlist: writes a synthetic ISIS SDF netlist for the benchmark.
//
//   gen_netlist PARTS [OUTPUT] [--seed N] [--exact-case]
//               [--realistic | --varied] [--max-number N]
//
// --exact-case writes every pin reference as the part list has it, so that
// the netlist checks find nothing to warn about. --realistic writes the
// shape the schematic tool writes (GenerateRealistic in GenNetlist.h), which
// the checks must find nothing in either; --varied the same with more kinds
// of reference, a few of them in Windows-1252 (GenerateVaried). With either,
// --max-number numbers the references up to N (at least PARTS) instead of
// twice the part count: a small board of R1513220 and the like.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "GenNetlist.h"

namespace {

[[noreturn]] void Usage() {
  std::fputs(
      "usage: gen_netlist PARTS [OUTPUT] [--seed N] [--exact-case] [--realistic | --varied] [--max-number N]\n",
      stderr);
  std::exit(2);
}

std::uint64_t ParseCount(const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value == 0 || value > 0xFFFFFFFFull) Usage();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t parts = 0;
  std::uint64_t seed = 20260101;
  const char* output = nullptr;
  bool exactCase = false;
  bool realistic = false;
  bool varied = false;
  std::uint64_t maxNumber = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = ParseCount(argv[++i]);
    } else if (arg == "--exact-case") {
      exactCase = true;
    } else if (arg == "--realistic") {
      realistic = true;
    } else if (arg == "--varied") {
      varied = true;
    } else if (arg == "--max-number" && i + 1 < argc) {
      maxNumber = ParseCount(argv[++i]);
    } else if (parts == 0) {
      parts = ParseCount(argv[i]);
    } else if (output == nullptr) {
      output = argv[i];
    } else {
      Usage();
    }
  }
  if (parts == 0 || (realistic && varied)) Usage();
  // Fewer numbers than parts could never name every part once.
  if (maxNumber != 0 && (maxNumber < parts || !(realistic || varied))) Usage();

  std::FILE* file = stdout;
  if (output != nullptr && std::string_view(output) != "-") {
    file = std::fopen(output, "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "gen_netlist: cannot create %s: %s\n", output, std::strerror(errno));
      return 1;
    }
  }
  korvane::bench::Output out([file](std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      std::fprintf(stderr, "gen_netlist: write failed: %s\n", std::strerror(errno));
      std::exit(1);
    }
  });
  if (realistic) {
    korvane::bench::GenerateRealistic(parts, seed, out, maxNumber);
  } else if (varied) {
    korvane::bench::GenerateVaried(parts, seed, out, maxNumber);
  } else {
    korvane::bench::GenerateSequential(parts, seed, exactCase, out);
  }
  out.Flush();
  if (std::fflush(file) != 0 || (file != stdout && std::fclose(file) != 0)) {
    std::fprintf(stderr, "gen_netlist: write failed: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
