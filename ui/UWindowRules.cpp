#include "UWindowRules.h"

#include <algorithm>

#include "UPath.h"

namespace korvane {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when
// it is ill-formed; `*invalid` then tells how many bytes the broken sequence
// spans (its lead and the continuation bytes that fitted), so that each
// broken sequence is replaced once.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t* invalid) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  *invalid = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return 0;
    const unsigned char c = byte(i);
    if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    *invalid = i + 1;
  }
  return length;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A control character (C0, DEL, C1) or a line or paragraph separator, as one
// well-formed UTF-8 sequence.
bool IsControl(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  if (character.size() == 2) return byte(0) == 0xC2 && byte(1) < 0xA0;
  return character.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9);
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
  std::size_t invalid = 0;
  const std::size_t first = Utf8SequenceLength(title, &invalid);
  return title.substr(0, first) + LowerCaseText(std::string_view(title).substr(first));
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
  // Bytes above 127 are ordinary characters: compare as unsigned.
  const auto byteAt = [&](std::size_t i) -> unsigned char {
    return i < commandLine.size() ? static_cast<unsigned char>(commandLine[i]) : 0;
  };
  std::vector<std::string> arguments;
  std::size_t p = 0;
  for (;;) {
    for (;;) {
      while (byteAt(p) != 0 && byteAt(p) <= ' ') ++p;
      if (byteAt(p) == '"' && byteAt(p + 1) == '"')
        p += 2;
      else
        break;
    }
    std::string argument;
    while (byteAt(p) > ' ') {
      if (byteAt(p) == '"') {
        ++p;
        while (byteAt(p) != 0 && byteAt(p) != '"') argument += commandLine[p++];
        if (byteAt(p) != 0) ++p;
      } else {
        argument += commandLine[p++];
      }
    }
    if (argument.empty()) break;
    arguments.push_back(std::move(argument));
  }
  return arguments;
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
    std::size_t invalid = 0;
    const std::size_t length = Utf8SequenceLength(bytes, &invalid);
    if (length == 0) {
      text += kReplacementCharacter;
      bytes.remove_prefix(invalid);
    } else if (IsControl(bytes.substr(0, length))) {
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

bool HasGraphicalDisplay(const char* platform, const char* display,
                         const char* waylandDisplay) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (!set(platform)) return set(display) || set(waylandDisplay);
  std::string_view list = platform;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view entry = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    const std::string_view name = entry.substr(0, entry.find(':'));  // "xcb:option"
    if (name.empty()) continue;
    if (name == "xcb") {
      if (set(display)) return true;
    } else if (name.substr(0, 7) == "wayland") {
      if (set(waylandDisplay)) return true;
    } else {
      // offscreen, vnc, eglfs, ...: none of them needs a desktop session.
      return true;
    }
  }
  return false;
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
  std::string text = "« " + TextForDisplay(name) + " » a été écrit, mais :";
  const std::size_t listed = std::min(warnings.size(), kWarningsListed);
  for (std::size_t i = 0; i < listed; ++i) {
    text += "\n\r";
    const ConversionWarning& warning = warnings[i];
    // A warning about the whole file has no line of its own.
    if (warning.line != 0) text += "ligne " + std::to_string(warning.line) + " : ";
    text += TextForDisplay(warning.text);
  }
  const std::size_t more = warnings.size() - listed;
  if (more == 1) text += "\n\r\xE2\x80\xA6 et 1 autre avertissement";
  if (more > 1) text += "\n\r\xE2\x80\xA6 et " + std::to_string(more) + " autres avertissements";
  return text;
}

}  // namespace korvane
