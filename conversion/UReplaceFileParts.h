#pragma once

// What the two platforms' replacements (UReplaceFilePosix.cpp,
// UReplaceFileWin32.cpp) share, in UReplaceFile.cpp: the replacement's
// seam, the texts of its refusals and failures, the way a link is named in
// them, and the temporary file's name.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "UReplaceFile.h"

namespace korvane {

// One replacement in progress, as each platform makes it: the destination
// as given, and what it leaves to say afterwards.
class Replacement {
 public:
  explicit Replacement(std::string destination) : destination_(std::move(destination)) {}
  virtual ~Replacement() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Commit() = 0;
  // Removes what an uncommitted replacement made; called once, by
  // ReplaceFile's destructor.
  virtual void Discard() noexcept = 0;
  std::size_t otherLinks = 0;  // after Commit(): the replaced file's other names

 protected:
  const std::string destination_;
};

// Per platform: the replacement of `destination`, nothing done yet.
std::unique_ptr<Replacement> StartReplacement(std::string destination);

// A destination this layer refuses, with no system error behind it.
enum class Refusal {
  DanglingLink,    // a link to a file that does not exist
  NotRegularFile,  // a folder, a device, a pipe
  ReadOnly,
  MovedMeanwhile,  // the destination or its folder moved or was swapped
};
[[noreturn]] void Refuse(Refusal why, const std::string& where);
// A refusal in words of the platform's own (file system flags).
[[noreturn]] void Refuse(const std::string& why, const std::string& where);

// The step of a replacement that a system error stopped.
enum class ReplaceStep {
  Reach,           // the destination, to look at it
  FollowLink,
  FindFolder,
  CreateBeside,    // the temporary file, in the destination's folder
  Write,
  ReadRights,
  SetRights,
  ReadAttributes,
  KeepAttributes,
  RemoveAcl,
  Create,          // a new destination takes its name
  Replace,         // the new file takes the old one's place
};
// Throws ConversionError (kind DestinationNotWritten): the step, the path
// it met the error on, and the system's words `why`.
[[noreturn]] void ThrowWriteError(ReplaceStep step, const std::string& path, const std::string& why);
// The same for one extended attribute that could not be kept.
[[noreturn]] void ThrowAttributeNotKept(const std::string& attribute, const std::string& path,
                                        const std::string& why);

// The destination as failures name it: « a.asc », or « a.asc » (lien vers
// « b.asc ») when its links lead elsewhere.
std::string DestinationWhere(const std::string& destination, const std::string& target);

// A hidden name beside the final one, ".NAME.", to which six random
// characters are added; ".korvane." when `nameLength` (the final name's
// length in the units the file system counts) would pass the 255 a name
// may have.
std::string TemporaryNamePrefix(std::string_view finalName, std::size_t nameLength);

// Tries `attempt` with unpredictable names, `prefix` and six random
// characters, until it takes one: `attempt` returns false when the name is
// already taken, true when it is done with it (made, or failed otherwise).
// False when 100 names in a row were taken.
bool WithUniqueName(const std::string& prefix, const std::function<bool(const std::string& name)>& attempt);

}  // namespace korvane
