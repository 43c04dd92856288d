#include "UPadsWriter.h"

#include <algorithm>
#include <optional>

namespace korvane {

void AppendPadsHead(TextBuffer &out) {
  out.Append(kPadsHeader);
  out.Append("\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\n");
}

std::string_view AppendPartLine(const PartRecord &part, TextBuffer &out, const FootprintTable *footprints,
                                std::size_t *renamed, NetlistEncoding encoding) {
  std::string_view line = part.line;
  std::size_t headStart = out.size();
  out.Append(line.substr(0, part.second));
  out[headStart + part.first] = ' ';
  out.Append('@');
  std::size_t packageStart = out.size();
  out.Append(line.substr(part.package, part.packageEnd - part.package));
  if (std::size_t comma = part.FirstCommaInPackage(); comma != std::string_view::npos) {
    out[packageStart + comma] = ' ';
  }
  std::string_view written(out.data() + packageStart, out.size() - packageStart);
  if (footprints != nullptr) {
    if (std::optional<FootprintRename> rename = footprints->Lookup(written, encoding)) {
      out.Truncate(packageStart);
      out.Append(rename->name);
      if (renamed != nullptr) ++*renamed;
      return std::string_view(out.data() + packageStart, out.size() - packageStart);
    }
  }
  out.Truncate(packageStart + ApplyBuiltInFootprintRule(out.data() + packageStart, written.size()));
  return {};
}

void AppendNetListHead(TextBuffer &out) { out.Append("\r\n*NET*\r\n"); }

std::size_t AppendNetHeader(std::string_view name, TextBuffer &out) {
  out.Append(kSignalPrefix);
  std::size_t start = out.size();
  out.Append(name);
  out.Append(kCrLf);
  return start;
}

std::size_t AppendPinLines(std::string_view pins, const std::vector<PinCollator::Entry> &sorted, TextBuffer &out) {
  std::size_t longest = 0;
  std::size_t k = 0;
  while (k < sorted.size()) {
    std::size_t lineStart = out.size();
    out.Append(pins.substr(sorted[k].offset, sorted[k].length));
    for (++k; k < sorted.size();) {
      const PinCollator::Entry &pin = sorted[k++];
      if (pin.length != 0 && out.size() != lineStart) out.Append(' ');
      out.Append(pins.substr(pin.offset, pin.length));
      if (out.size() - lineStart > PinLineLimit) break;
    }
    longest = std::max(longest, out.size() - lineStart);
    out.Append(kCrLf);
  }
  return longest;
}

void AppendPadsEnd(TextBuffer &out) { out.Append("*END*\r\n"); }

}  // namespace korvane
