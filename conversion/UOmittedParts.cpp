#include "UOmittedParts.h"

#include <utility>

#include "UText.h"

namespace korvane {

// The failure of a part list that holds parts without a package: each is in
// `stats`; the error stands at the first, whose record is `firstRecord`.
ConversionError UnpackagedPartsError(const ConversionStats& stats, std::string firstRecord) {
  std::size_t count = stats.unpackagedParts.size();
  return ConversionError(ConversionErrorKind::PartWithoutPackage,
                         Count(count, "composant", "composants") + " sans boîtier (PACKAGE=)",
                         {.line = stats.unpackagedParts.front().line, .excerpt = std::move(firstRecord)});
}

void OmittedParts::CloseNet(std::vector<ConversionWarning>& warnings) const {
  if (dropped_.empty() || kept_ >= 2) return;
  std::string parts;
  for (std::size_t k = 0; k < dropped_.size(); ++k) {
    parts += k == 0 ? "" : k + 1 == dropped_.size() ? " et " : ", ";
    parts += QuotedLine(*dropped_[k]);
  }
  warnings.push_back({line_, "le net " + QuotedLine(name_) +
                                 (kept_ == 0 ? " n'a plus de broche" : " n'a plus qu'une broche") + " sans " + parts +
                                 (dropped_.size() == 1 ? ", laissé de côté" : ", laissés de côté")});
}

}  // namespace korvane
