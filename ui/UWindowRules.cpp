#include "UWindowRules.h"

#include <algorithm>

#include "UBoardChangesText.h"
#include "UPath.h"
#include "UText.h"

namespace korvane {

namespace {

// A control character (C0, DEL, C1) or a line or paragraph separator.
bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0) || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::string ApplicationTitleFromProgramPath(std::string_view programPath,
                                            std::string_view separators) {
  std::string_view name = NameOf(programPath, separators);
  name = name.substr(0, name.find('.'));
  const std::string title = TextForDisplay(name);
  if (title.empty()) return title;
  // The framework lowers the title with the system's CharLowerBuffW;
  // LowerCaseText is that rule as portable code, so the Qt and Win32 windows
  // give one title for one name without asking a library of the system.
  const std::size_t first = DecodeUtf8(title).length;
  return title.substr(0, first) + LowerCaseText(std::string_view(title).substr(first));
}

const std::string_view kGuideFromProgram = KORVANE_GUIDE_FROM_PROGRAM;

std::string GuidePathFromProgramPath(std::string_view programPath,
                                     std::string_view guideFromProgram,
                                     std::string_view separators) {
  // Without a folder (a bare name, "C:korvane.exe") the guide is taken from
  // the current one, as the program was.
  std::string path(FolderOf(programPath, separators));
  const char last = path.empty() ? '\0' : path.back();
  const char separator = last == '/' || last == '\\' ? last : separators.front();
  for (const char c : guideFromProgram) path += c == '/' ? separator : c;
  return path;
}

bool HasSdfExtension(std::string_view path) {
  return EqualsIgnoringAsciiCase(Extension(path), ".sdf");
}

std::string TextForDisplay(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Character character = DecodeUtf8(bytes);
    const std::size_t length = character.length;
    if (length == 0) {
      text += kReplacementCharacter;
      bytes.remove_prefix(character.broken);
    } else if (IsControl(character.code)) {
      // A line break or an escape in a name must not break a label's line.
      text += kReplacementCharacter;
      bytes.remove_prefix(length);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

std::string MessageLinesForDisplay(std::string text) {
  for (std::size_t at = text.find("\n\r"); at != std::string::npos; at = text.find("\n\r", at))
    text.erase(++at, 1);
  return text;
}

std::string WarningsMessage(std::string_view destination, const std::vector<ConversionWarning>& warnings) {
  // A box that only lists faults reads as a failure: it says first that the
  // file is there.
  std::string_view name = NameOf(destination);
  std::string text = Guillemets(TextForDisplay(name)) + " a été écrit, mais :";
  const std::size_t listed = std::min(warnings.size(), kWarningsListed);
  for (std::size_t i = 0; i < listed; ++i) {
    text += "\n\r";
    const ConversionWarning& warning = warnings[i];
    // A warning about the whole file has no line of its own.
    if (warning.line != 0) text += "ligne " + std::to_string(warning.line) + " : ";
    text += TextForDisplay(warning.text);
  }
  const std::size_t more = warnings.size() - listed;
  if (more != 0) text += "\n\r… et " + Count(more, "autre avertissement", "autres avertissements");
  return text;
}

std::string ChangesMessage(const BoardChanges& changes) {
  std::string text = "Comparaison avec l'ancien " + Guillemets(TextForDisplay(changes.compared)) + " :";
  const std::size_t listed = std::min(changes.changes.size(), kChangesListed);
  // Parts, pins, nets: an empty line where the group changes.
  auto group = [](BoardChange::Kind kind) {
    return kind <= BoardChange::Kind::PartChanged ? 0 : kind <= BoardChange::Kind::PinMoved ? 1 : 2;
  };
  for (std::size_t i = 0; i < listed; ++i) {
    const BoardChange& change = changes.changes[i];
    if (i == 0 || group(change.kind) != group(changes.changes[i - 1].kind)) text += "\n\r";
    text += "\n\r" + TextForDisplay(ChangeLine(change));
  }
  const std::size_t more = changes.changes.size() - listed;
  if (more == 1) text += "\n\r… et 1 autre changement";
  if (more > 1) text += "\n\r… et " + std::to_string(more) + " autres changements";
  if (changes.renumbered != 0) {
    text += "\n\r\n\r" + RenumberedNetsText(changes.renumbered) +
            " par ISIS, aux mêmes broches : rien à changer sur la carte";
  }
  return text;
}

namespace {

// "FILE:LINE: erreur : …", as the converter prints it: a table is a file the
// user edits by hand, and that is the form an editor jumps to.
std::string TableErrorLine(const ConversionError& error) {
  std::string line = TextForDisplay(error.file()) + ":";
  if (error.line() != 0) line += std::to_string(error.line()) + ":";
  return line + " erreur : " + TextForDisplay(error.detail());
}

// The netlist's faults, and a file's or the program's own: the line when
// there is one, and the converter's explanation. A file's explanation names
// the file and says why.
std::string CauseLine(const ConversionError& error) {
  std::string line;
  if (error.line() != 0) line += "ligne " + std::to_string(error.line()) + " : ";
  line += TextForDisplay(error.detail().empty() ? Windows1252ToUtf8(error.text()) : error.detail());
  return line;
}

}  // namespace

// "… et 3 autres composants", after the first kWarningsListed of a list.
std::string MoreParts(std::size_t more) {
  if (more == 0) return {};
  return "\n\r… et " + Count(more, "autre composant", "autres composants");
}

std::string ConversionFailedMessage(const ConversionError& error, const std::vector<UnpackagedPart>& unpackaged) {
  std::string text = Windows1252ToUtf8(kConversionFailedMessage);
  if (error.kind() == ConversionErrorKind::PartWithoutPackage && !unpackaged.empty()) {
    // Every one, so that one pass in the schematic mends them all.
    const std::size_t listed = std::min(unpackaged.size(), kWarningsListed);
    for (std::size_t i = 0; i < listed; ++i) {
      text += "\n\rligne " + std::to_string(unpackaged[i].line) + " : " +
              TextForDisplay(UnpackagedPartText(unpackaged[i]));
    }
    return text + MoreParts(unpackaged.size() - listed);
  }
  text += "\n\r";
  text += error.subject() == ErrorSubject::FootprintTable ? TableErrorLine(error) : CauseLine(error);
  if (!error.excerpt().empty()) text += " : " + Guillemets(TextForDisplay(error.excerpt()));
  return text;
}

bool FailedOnlyForUnpackagedParts(const ConversionOutcome& outcome) {
  return outcome.error && outcome.error->kind() == ConversionErrorKind::PartWithoutPackage &&
         !outcome.stats.unpackagedParts.empty();
}

std::string LeaveOutQuestion(const std::vector<UnpackagedPart>& parts) {
  const bool one = parts.size() == 1;
  std::string text = one ? "Ce composant n'a pas de boîtier : " : "Ces composants n'ont pas de boîtier : ";
  const std::size_t listed = std::min(parts.size(), kWarningsListed);
  for (std::size_t i = 0; i < listed; ++i)
    text += (i == 0 ? "" : ", ") + TextForDisplay(UnpackagedPartName(parts[i]));
  const std::size_t more = parts.size() - listed;
  if (more != 0) text += " et " + Count(more, "autre", "autres");
  text += one ? ". Le laisser de côté et convertir le reste ?" : ". Les laisser de côté et convertir le reste ?";
  return text;
}

std::vector<ConversionWarning> WarningsWithPartsLeftOut(const ConversionStats& stats) {
  std::vector<ConversionWarning> warnings;
  warnings.reserve(stats.unpackagedParts.size() + stats.warnings.size());
  for (const UnpackagedPart& part : stats.unpackagedParts) {
    warnings.push_back({part.line, "le composant " + UnpackagedPartName(part) +
                                       ", sans boîtier, a été laissé de côté"});
  }
  warnings.insert(warnings.end(), stats.warnings.begin(), stats.warnings.end());
  return warnings;
}

std::string NotConvertedStatus(std::string_view shownSource, std::string_view destination,
                               bool destinationExists) {
  std::string status = std::string(shownSource) + " non traité";
  if (destinationExists) {
    std::string_view name = NameOf(destination);
    status += " : l'ancien " + TextForDisplay(name) + " est inchangé";
  }
  return status;
}

}  // namespace korvane
