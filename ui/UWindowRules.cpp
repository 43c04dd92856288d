#include "UWindowRules.h"

#include <algorithm>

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
  const std::size_t cut = programPath.find_last_of(separators);
  std::string_view name =
      cut == std::string_view::npos ? programPath : programPath.substr(cut + 1);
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
  const std::size_t cut = programPath.find_last_of(separators);
  // Without a folder (a bare name, "C:korvane.exe") the guide is taken from
  // the current one, as the program was.
  std::string path = cut == std::string_view::npos ? std::string()
                                                   : std::string(programPath.substr(0, cut + 1));
  const char last = path.empty() ? '\0' : path.back();
  const char separator = last == '/' || last == '\\' ? last : separators.front();
  for (const char c : guideFromProgram) path += c == '/' ? separator : c;
  return path;
}

bool HasSdfExtension(std::string_view path) {
  std::string extension(Extension(path));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == ".sdf";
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
  std::string_view name = destination.substr(destination.find_last_of(PathSeparators()) + 1);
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
  if (more == 1) text += "\n\r… et 1 autre avertissement";
  if (more > 1) text += "\n\r… et " + std::to_string(more) + " autres avertissements";
  return text;
}

}  // namespace korvane
