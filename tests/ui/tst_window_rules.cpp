// The window's small rules, as tables.

#include <QTest>

#include "UWindowRules.h"

using StringList = QByteArrayList;

// Checks three text rules from the korvane namespace: the title taken from a program path, the
// splitting of a Windows command line, and the test for an sdf extension. Qt Test pairs each test
// slot with the slot of the same name plus "_data", runs that one first to fill a table, then
// calls the test once per row. The column names are the only link between the two, so a name and
// type in addColumn must match the QFETCH that reads it.
class TestWindowRules : public QObject {
  Q_OBJECT
 private slots:
  void applicationTitle_data();
  void applicationTitle();
  void windowsCommandLine_data();
  void windowsCommandLine();
  void sdfExtension_data();
  void sdfExtension();
};

// Plain literals work in these rows because Qt Test turns a const char* into a QString, which is
// the type of all three columns.
void TestWindowRules::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("separators");
  QTest::addColumn<QString>("title");
  const QString slash = QStringLiteral("/");
  // The separators are an input of the rule, so both platforms' paths can be tested on either one.
  const QString windows = QStringLiteral("/\\:");
  QTest::newRow("installed") << "/usr/bin/korvane" << slash << "korvane";
  QTest::newRow("first kept") << "/usr/bin/Korvane" << slash << "Korvane";
  QTest::newRow("rest lowered") << "/usr/bin/KORVANE" << slash << "Korvane";
  // The cut is at the first dot, not the last: "CONVERT.V2.EXE" becomes "CONVERT", then "Convert".
  QTest::newRow("cut at first dot") << "CONVERT.V2.EXE" << windows << "Convert";
  QTest::newRow("backslash folder") << "C:\\Prog\\KORVANE.EXE" << windows << "Korvane";
  // The colon counts as a separator, so a path with a drive but no folder still loses its "C:".
  QTest::newRow("drive only") << "C:KORVANE.EXE" << windows << "Korvane";
  QTest::newRow("Qt slashes on Windows") << "C:/Prog/KORVANE.EXE" << windows << "Korvane";
  QTest::newRow("dot in a folder") << "/opt/v1.2/korvane" << slash << "korvane";
  // With only "/" as separator the name is "A\B.c"; the dot cuts it to "A\B", and lowering all but
  // the first character gives "A\b".
  QTest::newRow("backslash is a name here") << "/x/A\\B.c" << slash << "A\\b";
  QTest::newRow("beyond ASCII") << QStringLiteral("/opt/ÉDITEUR") << slash
                                << QStringLiteral("Éditeur");
  // The name begins with its first dot, so nothing is left and the title is empty.
  QTest::newRow("all extension") << "/a/.hidden" << slash << "";
  QTest::newRow("one letter") << "/a/K.EXE" << slash << "K";
}

void TestWindowRules::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, separators);
  QFETCH(QString, title);
  QCOMPARE(korvane::ApplicationTitleFromProgramPath(path, separators), title);
}

// Cells are built as QByteArray explicitly: a bare literal would be stored as a QString and not
// match the column's type.
void TestWindowRules::windowsCommandLine_data() {
  QTest::addColumn<QByteArray>("commandLine");
  QTest::addColumn<StringList>("arguments");
  QTest::newRow("empty") << QByteArray("") << StringList{};
  QTest::newRow("only blanks") << QByteArray(" \t ") << StringList{};
  QTest::newRow("plain") << QByteArray("k a b") << StringList{"k", "a", "b"};
  // The blank after \x1f also ends the hex escape, which would otherwise take in the "a".
  QTest::newRow("runs of blanks and controls")
      << QByteArray("  k \t\x01\x1f a\r\nb ") << StringList{"k", "a", "b"};
  QTest::newRow("unquoted space splits")
      << QByteArray("\"C:\\Program Files\\k.exe\" C:\\mes cartes\\alim.sdf")
      << StringList{"C:\\Program Files\\k.exe", "C:\\mes", "cartes\\alim.sdf"};
  QTest::newRow("quoted space kept")
      << QByteArray("k \"C:\\mes cartes\\alim.sdf\"")
      << StringList{"k", "C:\\mes cartes\\alim.sdf"};
  QTest::newRow("quotes join their neighbours")
      << QByteArray("k a\"b c\"d") << StringList{"k", "ab cd"};
  QTest::newRow("empty quotes inside") << QByteArray("k x\"\"y") << StringList{"k", "xy"};
  // Quotes alone make no argument, whereas the quoted blank below does, since it holds one
  // character.
  QTest::newRow("empty quotes are no argument")
      << QByteArray("k \"\" x") << StringList{"k", "x"};
  QTest::newRow("empty quotes at the end") << QByteArray("k \"\"") << StringList{"k"};
  QTest::newRow("empty quotes before a word")
      << QByteArray("k \"\"\"\"x") << StringList{"k", "x"};
  QTest::newRow("quoted blank") << QByteArray("k \" \"") << StringList{"k", " "};
  QTest::newRow("unterminated quote")
      << QByteArray("k \"a b") << StringList{"k", "a b"};
  QTest::newRow("lone quote at the end ends the list")
      << QByteArray("k a \"") << StringList{"k", "a"};
  // The backslash is kept and the quote after it still closes, so b joins "a\" and the next blank
  // splits off c.
  QTest::newRow("no escape character")
      << QByteArray("k \"a\\\"b c") << StringList{"k", "a\\b", "c"};
  // 0xA0 must not split, though it is a no-break space in Latin-1; a comparison on signed chars
  // would take these bytes for controls.
  QTest::newRow("bytes above 127 are characters")
      << QByteArray("k \xE9t\xE9.sdf\xA0x") << StringList{"k", "\xE9t\xE9.sdf\xA0x"};
  // The length 7 carries the bytes past the NUL into the array; without it the literal would end
  // at "a" and the row would prove nothing.
  QTest::newRow("NUL ends the line")
      << QByteArray("k a\0b c", 7) << StringList{"k", "a"};
}

void TestWindowRules::windowsCommandLine() {
  QFETCH(QByteArray, commandLine);
  QFETCH(StringList, arguments);
  StringList got;
  // The view gets its size explicitly so that an embedded NUL reaches the splitter.
  for (const std::string& argument : korvane::SplitWindowsCommandLine(std::string_view(
           commandLine.constData(), static_cast<std::size_t>(commandLine.size()))))
    got.append(QByteArray::fromStdString(argument));
  QCOMPARE(got, arguments);
}

void TestWindowRules::sdfExtension_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<bool>("sdf");
  QTest::newRow("lower") << QByteArray("/d/alim.sdf") << true;
  QTest::newRow("upper") << QByteArray("/d/alim.SDF") << true;
  QTest::newRow("mixed") << QByteArray("/d/alim.sDf") << true;
  // A name that is nothing but the extension counts, while the title rule leaves such a name
  // empty.
  QTest::newRow("only extension") << QByteArray("/d/.sdf") << true;
  QTest::newRow("other extension") << QByteArray("/d/alim.txt") << false;
  QTest::newRow("last dot counts") << QByteArray("/d/alim.sdf.txt") << false;
  QTest::newRow("no extension") << QByteArray("/d/alim") << false;
  // Only a dot in the last part of the path can start the extension.
  QTest::newRow("dot in a folder") << QByteArray("/d.sdf/alim") << false;
  QTest::newRow("trailing blank") << QByteArray("/d/alim.sdf ") << false;
  QTest::newRow("ends with a dot") << QByteArray("/d/alim.") << false;
  // U+017F LATIN SMALL LETTER LONG S folds to "s" under Unicode rules.
  QTest::newRow("only A to Z are lowered") << QByteArray("/d/alim.\xC5\xBF" "df") << false;
  QTest::newRow("empty") << QByteArray("") << false;
}

void TestWindowRules::sdfExtension() {
  QFETCH(QByteArray, path);
  QFETCH(bool, sdf);
  QCOMPARE(korvane::HasSdfExtension(path.toStdString()), sdf);
}

// No application object is created, as these rules work on plain values and need no event loop.
QTEST_APPLESS_MAIN(TestWindowRules)
#include "tst_window_rules.moc"
