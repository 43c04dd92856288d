#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "UConversionError.h"
#include "UConversionStats.h"
#include "USdfRecords.h"

namespace korvane {

// The parts the conversion leaves out (ConversionOptions::omitUnpackaged),
// and what that does to the nets: their pins are dropped from every net, and
// a net left with fewer than two pins is told about, as a PCB tool would
// read it as a net connecting nothing.
class OmittedParts {
 public:
  explicit OmittedParts(const std::vector<UnpackagedPart>& parts) {
    for (const UnpackagedPart& part : parts) references_.insert(part.reference);
  }
  bool Empty() const { return references_.empty(); }

  void OpenNet(std::string_view name, std::size_t line) {
    name_.assign(name.data(), name.size());
    line_ = line;
    kept_ = 0;
    dropped_.clear();
  }
  // Whether the record is a pin of a part left out, to be dropped.
  bool Drops(const NetRecord& record) {
    if (!record.HasPin()) return false;
    auto found = references_.find(record.Reference());
    if (found == references_.end()) {
      ++kept_;
      return false;
    }
    if (std::find(dropped_.begin(), dropped_.end(), &*found) == dropped_.end()) dropped_.push_back(&*found);
    return true;
  }
  // The warning for the net just closed, if it is left short.
  void CloseNet(std::vector<ConversionWarning>& warnings) const;

 private:
  std::set<std::string, std::less<>> references_;
  std::string name_;
  std::size_t line_ = 0;
  std::size_t kept_ = 0;                     // pins of the net kept
  std::vector<const std::string*> dropped_;  // the parts whose pins it lost
};

// The failure of a part list that holds parts without a package: each is in
// `stats`; the error stands at the first, whose record is `firstRecord`.
ConversionError UnpackagedPartsError(const ConversionStats& stats, std::string firstRecord);

}  // namespace korvane
