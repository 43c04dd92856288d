#include "UWindowRules.h"

#include "UPath.h"

namespace korvane {

QString ApplicationTitleFromProgramPath(const QString& programPath,
                                        QStringView separators) {
  qsizetype start = 0;
  for (qsizetype i = programPath.size(); i > 0; --i) {
    if (separators.contains(programPath.at(i - 1))) {
      start = i;
      break;
    }
  }
  QString name = programPath.mid(start);
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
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

QString MessageLinesForDisplay(QString text) {
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  return text;
}

}  // namespace korvane
