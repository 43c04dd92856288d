/*
 * Appends the fixed pieces of the netlist and its part lines to one growing buffer, keeping places
 * as offsets because an append may move the bytes.
 */
#include "UPadsWriter.h"

#include <algorithm>
#include <optional>

namespace korvane {

void AppendPadsHead(TextBuffer& out) {
  out.Append(kPadsHeader);
  out.Append("\r\n\r\n*CLUSTER* ITEM\r\n\r\n*PART*\r\n");
}

// Copies pieces of the record and edits them in place; the line end is left to the caller.
std::string_view AppendPartLine(const PartRecord& part, TextBuffer& out, const FootprintTable* footprints,
                                std::size_t* renamed, NetlistEncoding encoding) {
  std::string_view line = part.line;
  std::size_t headStart = out.size();
  out.Append(line.substr(0, part.second));
  // For "R1,1k" first is 2: that comma becomes the blank ending the reference.
  out[headStart + part.first] = ' ';
  out.Append('@');
  std::size_t packageStart = out.size();
  out.Append(line.substr(part.package, part.packageEnd - part.package));
  if (std::size_t comma = part.FirstCommaInPackage(); comma != std::string_view::npos) {
    out[packageStart + comma] = ' ';
  }
  std::string_view written(out.data() + packageStart, out.size() - packageStart);
  if (footprints != nullptr) {
    // The rules see the package with its first comma already blanked; a match skips the built-in
    // rule.
    if (std::optional<FootprintRename> rename = footprints->Lookup(written, encoding)) {
      out.Truncate(packageStart);
      out.Append(rename->name);
      if (renamed != nullptr) ++*renamed;
      return std::string_view(out.data() + packageStart, out.size() - packageStart);
    }
  }
  // The built-in rule works in place and returns the length to keep.
  out.Truncate(packageStart + ApplyBuiltInFootprintRule(out.data() + packageStart, written.size()));
  return {};
}

void AppendNetListHead(TextBuffer& out) { out.Append("\r\n*NET*\r\n"); }

std::size_t AppendNetHeader(std::string_view name, TextBuffer& out) {
  out.Append(kSignalPrefix);
  std::size_t start = out.size();
  out.Append(name);
  out.Append(kCrLf);
  return start;
}

void AppendPadsEnd(TextBuffer& out) { out.Append("*END*\r\n"); }

}  // namespace korvane
