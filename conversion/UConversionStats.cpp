/*
 * Words parts without a package for messages, each text building on UnpackagedPartName() so that a
 * part is named alike everywhere.
 */
#include "UConversionStats.h"

#include "UText.h"

namespace korvane {

std::string UnpackagedPartName(const UnpackagedPart& part) {
  std::string name = QuoteLine(part.reference);
  if (!part.device.empty()) name += " (" + QuoteLine(part.device) + ")";
  return name;
}

std::string UnpackagedPartText(const UnpackagedPart& part) {
  return "le composant " + UnpackagedPartName(part) + " n'a pas de boîtier (PACKAGE=)";
}

std::string UnpackagedPartsList(const std::vector<UnpackagedPart>& parts) {
  std::string list;
  // The separator goes before each name but the first, so an empty vector gives an empty string.
  for (const UnpackagedPart& part : parts) list += (list.empty() ? "" : ", ") + UnpackagedPartName(part);
  return list;
}

}  // namespace korvane
