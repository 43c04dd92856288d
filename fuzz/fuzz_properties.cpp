// Any bytes end in a converted text or an error about the netlist: any other
// exception, a crash or undefined behaviour is a finding. And every converted
// text has these properties, whatever the source:
//  - it begins with the PADS header lines and ends with "*END*" CR LF;
//  - every line ends with CR LF and holds no CR, LF or NUL of its own;
//  - every pin line that is not the last of its net is longer than the limit;
//  - the pins of each net come out in the collator's order, packed;
//  - the netlist checks change nothing: the same bytes come out without
//    them, their warnings stand in line order, in UTF-8, and strict mode
//    fails exactly when they warn.
// The last one is checked against the source read independently here: the
// pins of each net, rewritten by the test model's own rules (never the
// converter's), ordered by ICU alone (never the byte table), then packed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "NetlistModel.h"
#include "PadsText.h"
#include "UFileAsc.h"
#include "UPinOrder.h"
#include "UText.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s [%.*s]\n", what, static_cast<int>(std::min<std::size_t>(detail.size(), 200)),
               detail.data());
  std::abort();
}

// Source lines: CR, LF and CR LF end a line, NUL ends the text.
std::vector<std::string_view> SourceLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

bool Has(std::string_view line, std::string_view marker) {
  return line.find(marker) != std::string_view::npos;
}

// The pins of every net of a source that converted; the walk may assume the
// sections are there because the conversion succeeded.
std::vector<std::vector<std::string>> NetPins(const std::vector<std::string_view>& lines) {
  std::vector<std::vector<std::string>> nets;
  std::size_t i = 0;
  while (i < lines.size() && !Has(lines[i], "*PARTLIST")) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) {
  }
  while (i < lines.size() && !Has(lines[i], "*NETLIST")) ++i;
  for (++i; i < lines.size() && !Has(lines[i], "*"); ++i) {
    nets.emplace_back();
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      nets.back().push_back(korvane::model::PinReference(std::string(lines[i])));
    }
  }
  return nets;
}

// A line is closed only by an append that takes it past the limit: a first
// reference longer than the limit still takes the next one after it.
std::vector<std::string> Packed(const std::vector<std::string>& pins) {
  std::vector<std::string> out;
  bool closed = true;
  for (const std::string& pin : pins) {
    if (closed) {
      out.push_back(pin);
      closed = false;
      continue;
    }
    if (!out.back().empty() && !pin.empty()) out.back() += ' ';
    out.back() += pin;
    closed = out.back().size() > korvane::PinLineLimit;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LC_ALL", "C", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::string text;
  korvane::ConversionOutcome outcome =
      korvane::Convert(korvane::ConversionSource::Bytes(source), korvane::ConversionDestination::Memory(text));
  if (outcome.error) {
    // A netlist's own fault is an answer; any other exception is a finding.
    if (outcome.error->subject() == korvane::ErrorSubject::Program) Fail("exception", outcome.error->text());
    return 0;
  }

  // The checks only watch: without them the same bytes come out. What they
  // say stands in source-line order, on lines the source has, in UTF-8; and
  // strict mode fails exactly when they say something, writing nothing.
  std::string unchecked;
  korvane::ConversionOptions off;
  off.checks = false;
  if (korvane::Convert(korvane::ConversionSource::Bytes(source), korvane::ConversionDestination::Memory(unchecked), off)
          .error ||
      unchecked != text) {
    Fail("the checks change the output", text);
  }
  const std::vector<korvane::ConversionWarning>& warnings = outcome.stats.warnings;
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    const korvane::ConversionWarning& warning = warnings[k];
    if (k > 0 && warning.line < warnings[k - 1].line) Fail("warnings out of line order", warning.text);
    if (warning.line > outcome.stats.sourceLines) Fail("warning past the last line", warning.text);
    if (warning.text.empty() || !korvane::IsUtf8(warning.text)) Fail("warning text", warning.text);
  }
  std::string strictText;
  korvane::ConversionOptions strict;
  strict.strict = true;
  korvane::ConversionOutcome strictOutcome = korvane::Convert(
      korvane::ConversionSource::Bytes(source), korvane::ConversionDestination::Memory(strictText), strict);
  bool refused = strictOutcome.error && strictOutcome.error->kind() == korvane::ConversionErrorKind::StrictWarnings;
  if (refused != !warnings.empty() || (refused && !strictText.empty()) || (!refused && strictText != text)) {
    Fail("strict mode", text);
  }

  static const std::string kHead = std::string(korvane::test::kPadsHead) + "*PART*\r\n";
  if (text.compare(0, kHead.size(), kHead) != 0) Fail("header", text);
  if (text.size() < kHead.size() + 7 || text.compare(text.size() - 7, 7, "*END*\r\n") != 0) Fail("trailer", text);

  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) Fail("line without CR LF", text.substr(start));
    std::string_view line(text.data() + start, end - start);
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) Fail("stray CR, LF or NUL", line);
    out.push_back(line);
    start = end + 2;
  }

  // Walk the output: parts up to an empty line, "*NET*", then net blocks.
  std::size_t i = 5;
  while (i < out.size() && !out[i].empty()) ++i;
  if (i + 1 >= out.size() || out[i + 1] != "*NET*") Fail("no *NET* after the parts");
  i += 2;
  const auto collator = korvane::PinCollator::ForUserLocale();
  const korvane::PinCollator& order = *collator;
  std::vector<std::vector<std::string>> nets = NetPins(SourceLines(source));
  std::size_t net = 0;
  while (out[i] != "*END*") {
    if (out[i].substr(0, 9) != "*SIGNAL* ") Fail("net without *SIGNAL*", out[i]);
    std::size_t first = ++i;
    if (net >= nets.size()) Fail("more nets out than in");
    std::vector<std::string> pins = nets[net++];
    std::stable_sort(pins.begin(), pins.end(), [&](const std::string& a, const std::string& b) {
      return order.CompareWithCollator(a, b) < 0;
    });
    // The block's end is found by count: a net whose pins are all empty has
    // one empty pin line, which looks like the block's empty line.
    std::vector<std::string> expected = Packed(pins);
    if (first + expected.size() + 1 >= out.size()) Fail("net block runs past the end");
    for (std::size_t k = 0; k < expected.size(); ++k) {
      std::string_view got = out[first + k];
      if (k + 1 < expected.size() && got.size() <= korvane::PinLineLimit) Fail("closed pin line too short", got);
      if (expected[k] != got) {
        std::fprintf(stderr, "expected [%s]\n", expected[k].c_str());
        Fail("pins not in the collator's order", got);
      }
    }
    i = first + expected.size();
    if (!out[i].empty()) Fail("net block without its empty line", out[i]);
    ++i;
  }
  if (net != nets.size()) Fail("fewer nets out than in");
  if (i + 1 != out.size()) Fail("text after *END*");
  return 0;
}
