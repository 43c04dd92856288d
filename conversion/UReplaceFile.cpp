/*
 * Passes the public calls on to the platform's replacement object, and builds the messages and
 * temporary names that both platforms use. Errors raised here end in a ConversionError of kind
 * DestinationNotWritten, in two shapes: a refusal gives its reason and then the place, a failed
 * step gives the step, the quoted path and the cause. A temporary name takes two calls:
 * TemporaryNamePrefix() makes the fixed part, then WithUniqueName() adds random characters until
 * its callback accepts one.
 */
#include "UReplaceFile.h"

#include <random>
#include <utility>

#include "UConversionError.h"
#include "UReplaceFileParts.h"
#include "UText.h"

namespace korvane {

// The other methods use impl_ unchecked, so StartReplacement() must never return null.
ReplaceFile::ReplaceFile(std::string destination) : impl_(StartReplacement(std::move(destination))) {}

// Runs after a successful Commit() too, so Discard() has to know by itself whether anything is
// left to remove. Calling it here, while the platform's object is still whole, lets the virtual
// call reach the override; from Replacement's own destructor it would not.
ReplaceFile::~ReplaceFile() { impl_->Discard(); }

void ReplaceFile::Write(std::string_view bytes) { impl_->Write(bytes); }

void ReplaceFile::Commit() { impl_->Commit(); }

std::size_t ReplaceFile::OtherLinks() const noexcept { return impl_->otherLinks; }

namespace {

const char* RefusalText(Refusal why) {
  switch (why) {
    case Refusal::DanglingLink:
      return "la destination est un lien vers un fichier qui n'existe pas";
    case Refusal::NotRegularFile:
      return "la destination n'est pas un fichier ordinaire";
    case Refusal::ReadOnly:
      return "la destination est en lecture seule";
    case Refusal::MovedMeanwhile:
      return "la destination a été déplacée ou remplacée entre-temps";
  }
  return "";
}

// Each text must read on into the quoted path that Throw() puts after it, as in "dossier
// introuvable pour « a.asc » : ...".
const char* StepText(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::Reach:
      return "destination inaccessible";
    case ReplaceStep::FollowLink:
      return "lien impossible à suivre";
    case ReplaceStep::FindFolder:
      return "dossier introuvable pour";
    case ReplaceStep::CreateBeside:
      return "impossible de créer un fichier dans le dossier de";
    case ReplaceStep::Write:
      return "écriture impossible pour";
    case ReplaceStep::ReadRights:
      return "droits impossibles à lire pour";
    case ReplaceStep::SetRights:
      return "droits impossibles à fixer pour";
    case ReplaceStep::ReadAttributes:
      return "attributs illisibles pour";
    case ReplaceStep::KeepAttributes:
      return "attributs impossibles à garder pour";
    case ReplaceStep::RemoveAcl:
      return "ACL impossible à retirer pour";
    case ReplaceStep::Create:
      return "impossible de créer";
    case ReplaceStep::Replace:
      return "impossible de remplacer";
  }
  return "";
}

[[noreturn]] void Throw(const std::string& what, const std::string& path, const std::string& why) {
  throw ConversionError(ConversionErrorKind::DestinationNotWritten, what + " " + QuotedName(path) + " : " + why);
}

}  // namespace

void Refuse(Refusal why, const std::string& where) { Refuse(RefusalText(why), where); }

// Unlike Throw(), adds no quotes: `where` comes ready to print, as DestinationWhere() makes it.
void Refuse(const std::string& why, const std::string& where) {
  throw ConversionError(ConversionErrorKind::DestinationNotWritten, why + " : " + where);
}

void ThrowWriteError(ReplaceStep step, const std::string& path, const std::string& why) {
  Throw(StepText(step), path, why);
}

void ThrowAttributeNotKept(const std::string& attribute, const std::string& path, const std::string& why) {
  Throw("attribut " + QuotedName(attribute) + " impossible à garder pour", path, why);
}

std::string DestinationWhere(const std::string& destination, const std::string& target) {
  std::string where = QuotedName(destination);
  if (target != destination) where += " (lien vers " + QuotedName(target) + ")";
  return where;
}

std::string TemporaryNamePrefix(std::string_view finalName, std::size_t nameLength) {
  // Six random characters and the two dots.
  constexpr std::size_t kNameLimit = 255;
  // A final name of 247 units still fits (247 + 8 = 255); one of 248 takes the short prefix.
  if (nameLength + 8 > kNameLimit) return ".korvane.";
  // Appended rather than "." + std::string(...): GCC 12 at -O3 warns about
  // that form (-Wrestrict), wrongly.
  std::string prefix(".");
  prefix.append(finalName).append(".");
  return prefix;
}

bool WithUniqueName(const std::string& prefix, const std::function<bool(const std::string& name)>& attempt) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = prefix;
    // sizeof counts the closing NUL, hence the - 1: the index stays within the 62 letters and
    // digits.
    for (int k = 0; k < 6; ++k) name += kChars[random() % (sizeof kChars - 1)];
    if (attempt(name)) return true;
  }
  return false;
}

}  // namespace korvane
