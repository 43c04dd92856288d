// TForm1's rules against a recording window: each handler's steps, the state
// they lead to, the texts shown and the boxes asked for. Files are real, in a
// scratch folder; the conversion is the real one unless a row needs an
// outcome no small netlist gives (warnings).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "FakeView.h"
#include "UFootprintTable.h"
#include "UKorvane.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UWindowRules.h"

namespace {

using korvane::test::FakeView;
using korvane::test::ReadFile;
using korvane::test::ScratchDir;

const std::string kWaitingStatus = "Selectionner un fichier";
const std::string kRefusedStatus = "Selectionner le fichier source";
const std::string kReadyStatus = "Cliquer sur le bouton \"Traitement\"";
const std::string kConverted = " traité";
const std::string kNotConverted = " non traité";
const std::string kConverting = "Traitement en cours de ";
// Boxes get their lines joined by LF alone: the LF CR of the program's own
// texts would show as a stray glyph.
const std::string kQuestion = "Voulez vous remplacer le fichier :\n";
const std::string kFailedText =
    "Erreur lors du traitement :\n"
    "Verifier que le fichier source est bien un fichier netlist d'ISIS";
const std::string kNotANetlist = "hello\r\n";

// Golden netlists: clean.* converts with no warning, worked.* is the worked
// example, whose GND net cites parts the part list lacks.
std::string Golden(const std::string& name) {
  return ReadFile(std::string(KORVANE_TEST_DATA "/") + name).value_or("");
}

// The destination shown for a stem: spelt ".ASC" where names ignore case.
std::string Shown(const std::string& stem) {
  return stem + (korvane::FileNamesIgnoreCase() ? ".ASC" : ".asc");
}

// A window as a platform makes it: the controls, then FormCreate.
struct Window {
  explicit Window(std::optional<std::string> argument = std::nullopt,
                  TForm1::TConvert convert = {})
      : form(view, {std::move(argument), "/usr/bin/korvane"}, std::move(convert)) {
    form.FormCreate();
  }
  FakeView view;
  TForm1 form;
};

// The whole of what the window shows, and its state. `source` and
// `destination` are plain paths here, shown as they are.
void ExpectShows(const Window& w, const std::string& source, const std::string& destination,
                 TForm1State state, const std::string& status) {
  EXPECT_EQ(w.view.caption, source.empty() ? "Korvane" : "Korvane : " + source);
  EXPECT_EQ(w.view.label1, source);
  EXPECT_EQ(w.view.label2, destination);
  EXPECT_EQ(w.view.button2, state == TForm1State::Ready);
  EXPECT_EQ(w.view.status, status);
  EXPECT_EQ(w.form.State(), state);
  EXPECT_EQ(w.form.SourcePath(), source);
  EXPECT_EQ(w.form.DestinationShown(), destination);
}

TEST(Form1, StartsWaitingForASource) {
  Window w;
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);
  EXPECT_TRUE(w.form.AutoRunPending);
  EXPECT_EQ(w.form.OpenDialog1.FilterIndex, 1u);
  EXPECT_EQ(w.form.OpenDialog1.FileName, "");
  // Nothing happens on activation without an argument.
  w.form.WindowActivated();
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);
  EXPECT_TRUE(w.view.boxes.empty());
}

// F1 hands the guide installed with the program to the browser, in every
// state, and changes nothing in the window.
TEST(Form1, HelpOpensTheGuideAndChangesNothing) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w;
  const std::string guide = korvane::GuidePathFromProgramPath("/usr/bin/korvane");
  EXPECT_EQ(w.form.GuidePath(), guide);
  w.form.FormHelp();
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);

  w.form.ChooseSource(source);
  w.form.FormHelp();
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Ready,
              "Cliquer sur le bouton \"Traitement\"");

  w.form.Button2Click();
  const std::string converted = w.view.status;
  w.form.FormHelp();
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Converted, converted);

  EXPECT_EQ(w.view.guidesOpened, std::vector<std::string>(3, guide));
  EXPECT_TRUE(w.view.boxes.empty());
  EXPECT_EQ(w.view.unplanned, 0);
}

// "Fichier source": a choice in the file dialog, from each state.
struct ChoiceRow {
  const char* why;
  std::vector<std::string> files;    // existing files; a name ending in "/" is a folder
  std::string before;                // "", "ready:NAME" or "converted:NAME"
  std::optional<std::string> chosen; // nothing: the dialog is cancelled
  std::optional<bool> replace;       // the answer to the question; nothing: not asked
  std::string source, destination;   // shown afterwards ("" when waiting)
  std::string status;
};

// A file named like a destination holds an old text the question protects.
bool IsAsc(const std::string& name) {
  return name.size() > 4 && (name.ends_with(".asc") || name.ends_with(".ASC"));
}

void PrintTo(const ChoiceRow& row, std::ostream* out) { *out << row.why; }

class Choice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(Choice, LeadsToItsState) {
  const ChoiceRow& row = GetParam();
  ScratchDir dir;
  for (const std::string& name : row.files) {
    if (name.back() == '/')
      dir.Folder(name);
    else
      dir.Write(name, IsAsc(name) ? "ancien\r\n" : Golden("clean.sdf"));
  }
  Window w;
  if (!row.before.empty()) {
    const std::string name = row.before.substr(row.before.find(':') + 1);
    w.form.ChooseSource(dir.Write(name, Golden("clean.sdf")));
    if (row.before.rfind("converted", 0) == 0) w.form.Button2Click();
    ASSERT_TRUE(w.view.boxes.empty());
  }

  if (row.chosen)
    w.view.dialogAnswers.push_back(TOpenDialogChoice{dir.Path(*row.chosen), 2});
  else
    w.view.dialogAnswers.push_back(std::nullopt);
  if (row.replace) w.view.replaceAnswers.push_back(*row.replace);
  w.form.Button1Click();

  const bool ready = !row.source.empty();
  ExpectShows(w, ready ? dir.Path(row.source) : "", ready ? dir.Path(row.destination) : "",
              ready ? TForm1State::Ready : TForm1State::WaitingForSource, row.status);
  // Once a source is ready, Enter converts it.
  EXPECT_EQ(w.view.focus, ready ? "Button2" : "");
  if (row.replace) {
    ASSERT_EQ(w.view.boxes.size(), 1u);
    EXPECT_EQ(w.view.boxes[0].kind, "question");
    EXPECT_EQ(w.view.boxes[0].title, "Information");
    const std::string stem = row.chosen->substr(0, row.chosen->rfind('.'));
    EXPECT_EQ(w.view.boxes[0].text, kQuestion + dir.Path(Shown(stem)));
  } else {
    EXPECT_TRUE(w.view.boxes.empty());
  }
  EXPECT_EQ(w.view.unplanned, 0);
  // Asking replaces nothing by itself.
  for (const std::string& name : row.files) {
    if (IsAsc(name)) {
      EXPECT_EQ(ReadFile(dir.Path(name)), "ancien\r\n") << name;
    }
  }
}

std::vector<ChoiceRow> ChoiceRows() {
  std::vector<ChoiceRow> rows = {
      {"a new source", {"alim.sdf"}, "", "alim.sdf", {}, "alim.sdf", Shown("alim"), kReadyStatus},
      {"upper-case extension", {"alim.SDF"}, "", "alim.SDF", {}, "alim.SDF", Shown("alim"),
       kReadyStatus},
      {"another extension, through the second filter entry", {"alim.net"}, "", "alim.net", {},
       "alim.net", Shown("alim"), kReadyStatus},
      {"no extension", {"netlist"}, "", "netlist", {}, "netlist", Shown("netlist"), kReadyStatus},
      {"a dot in a folder name", {"v1.2/netlist"}, "", "v1.2/netlist", {}, "v1.2/netlist",
       Shown("v1.2/netlist"), kReadyStatus},
      {"destination exists, Oui", {"alim.sdf", Shown("alim")}, "", "alim.sdf", true, "alim.sdf",
       Shown("alim"), kReadyStatus},
      {"destination exists, Non", {"alim.sdf", Shown("alim")}, "", "alim.sdf", false, "", "",
       kRefusedStatus},
      {"Non after a source was ready", {"alim.sdf", Shown("alim")}, "ready:autre.sdf", "alim.sdf",
       false, "", "", kRefusedStatus},
      {"a source that is its own destination", {"carte.asc"}, "", "carte.asc", true, "carte.asc",
       Shown("carte"), kReadyStatus},
      {"a folder where the destination would be", {"alim.sdf", "alim.asc/"}, "", "alim.sdf", {},
       "alim.sdf", Shown("alim"), kReadyStatus},
      {"cancelled", {}, "", std::nullopt, {}, "", "", kWaitingStatus},
      {"cancelled after a source was ready", {}, "ready:alim.sdf", std::nullopt, {}, "", "",
       kWaitingStatus},
      {"cancelled after a conversion", {}, "converted:alim.sdf", std::nullopt, {}, "", "",
       kWaitingStatus},
      {"the same source again after its conversion: asked", {}, "converted:alim.sdf", "alim.sdf",
       true, "alim.sdf", Shown("alim"), kReadyStatus},
  };
  if (!korvane::FileNamesIgnoreCase()) {
    // Another file where names tell case apart; the conversion leaves it be.
    rows.push_back({"only an upper-case twin", {"alim.sdf", "alim.ASC"}, "", "alim.sdf", {},
                    "alim.sdf", "alim.asc", kReadyStatus});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Form1, Choice, ::testing::ValuesIn(ChoiceRows()),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(Form1, OpenDialogRemembersTheLastChoiceOnly) {
  ScratchDir dir;
  const std::string source = dir.Write("carte.net", Golden("clean.sdf"));
  Window w;
  w.view.dialogAnswers = {TOpenDialogChoice{source, 2}, std::nullopt, std::nullopt};
  w.form.Button1Click();
  w.form.Button1Click();
  w.form.Button1Click();
  ASSERT_EQ(w.view.dialogsOpened.size(), 3u);
  EXPECT_EQ(w.view.dialogsOpened[0].FilterIndex, 1u);
  EXPECT_EQ(w.view.dialogsOpened[0].FileName, "");
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(w.view.dialogsOpened[i].FilterIndex, 2u) << i;
    EXPECT_EQ(w.view.dialogsOpened[i].FileName, source) << i;
  }
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);
}

#ifndef _WIN32
// The destination is a link: the question names the file the conversion will
// really replace, and "Oui" replaces that file, the link staying a link.
TEST(Form1, ReplaceQuestionNamesTheFileBehindALink) {
  ScratchDir dir;
  const std::string source = dir.Write("carte.sdf", Golden("clean.sdf"));
  const std::string real = dir.Write("vraie.asc", "ancien\r\n");
  ASSERT_EQ(::symlink("vraie.asc", dir.Path("carte.asc").c_str()), 0);
  Window w;
  w.view.dialogAnswers.push_back(TOpenDialogChoice{source, 1});
  w.view.replaceAnswers.push_back(true);
  w.form.Button1Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].text, kQuestion + real);
  w.form.Button2Click();
  EXPECT_EQ(ReadFile(real), Golden("clean.asc"));
}
#endif

// "Traitement" with the outcomes a conversion can have.
struct ConvertRow {
  const char* why;
  bool ok;
  std::vector<korvane::ConversionWarning> warnings;
  std::vector<std::string> boxes;  // kinds, in order
  std::string warningsText;        // the warnings box's text, when there is one
};

std::vector<korvane::ConversionWarning> Warnings(std::size_t count) {
  std::vector<korvane::ConversionWarning> warnings;
  for (std::size_t i = 1; i <= count; ++i)
    warnings.push_back({i * 10, "avertissement " + std::to_string(i)});
  return warnings;
}

// The box says first that the file was written.
const std::string kWritten = "« alim.asc » a été écrit, mais :";

std::string WarningLines(std::size_t count) {
  std::string text = kWritten;
  for (std::size_t i = 1; i <= count; ++i)
    text += "\nligne " + std::to_string(i * 10) + " : avertissement " + std::to_string(i);
  return text;
}

void PrintTo(const ConvertRow& row, std::ostream* out) { *out << row.why; }

class Convert : public ::testing::TestWithParam<ConvertRow> {};

TEST_P(Convert, ShowsItsOutcome) {
  const ConvertRow& row = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  std::vector<std::string> converted;
  Window w(std::nullopt, [&](const std::string& path, korvane::ConversionOutcome* outcome) {
    converted.push_back(path);
    outcome->stats.warnings = row.warnings;
    if (!row.ok) outcome->error.emplace(korvane::ConversionErrorKind::PartWithoutComma, "x");
    return row.ok;
  });
  w.form.ChooseSource(source);
  w.view.statusLog.clear();
  w.form.Button2Click();

  EXPECT_EQ(converted, std::vector<std::string>{source});
  const std::string status = source + (row.ok ? kConverted : kNotConverted);
  ExpectShows(w, source, Shown(dir.Path("alim")),
              row.ok ? TForm1State::Converted : TForm1State::Ready, status);
  EXPECT_EQ(w.view.statusLog, (std::vector<std::string>{kConverting + source, status}));
  std::vector<std::string> kinds;
  for (const korvane::test::SeenBox& box : w.view.boxes) kinds.push_back(box.kind);
  ASSERT_EQ(kinds, row.boxes);
  for (const korvane::test::SeenBox& box : w.view.boxes) {
    if (box.kind == "failed") {
      // Shown while the conversion still holds the window.
      EXPECT_EQ(box.title, "korvane");
      EXPECT_EQ(box.text, kFailedText + "\nx");
      EXPECT_EQ(box.statusWhileOpen, kConverting + source);
      EXPECT_TRUE(box.button2WhileOpen);
    } else {
      // Shown once the status line tells the work is done.
      EXPECT_EQ(box.title, "Attention");
      EXPECT_EQ(box.text, row.warningsText);
      EXPECT_EQ(box.statusWhileOpen, source + kConverted);
      EXPECT_FALSE(box.button2WhileOpen);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Convert,
    ::testing::Values(
        ConvertRow{"success", true, {}, {}, ""},
        ConvertRow{"failure", false, {}, {"failed"}, ""},
        ConvertRow{"failure with warnings: only the error", false, Warnings(2), {"failed"}, ""},
        ConvertRow{"one warning", true, Warnings(1), {"warnings"}, WarningLines(1)},
        ConvertRow{"a warning about the whole file has no line",
                   true,
                   {{0, "le fichier annonce 9 composants, 3 ont été convertis"}},
                   {"warnings"},
                   kWritten + "\nle fichier annonce 9 composants, 3 ont été convertis"},
        ConvertRow{"a text that is not UTF-8 is shown, not passed on",
                   true,
                   {{3, "net \xAB TRIG\xE9 \xBB"}},
                   {"warnings"},
                   kWritten + "\nligne 3 : net � TRIG� �"},
        ConvertRow{"twenty: all listed", true, Warnings(20), {"warnings"}, WarningLines(20)},
        ConvertRow{"twenty-one: one more counted", true, Warnings(21), {"warnings"},
                   WarningLines(20) + "\n… et 1 autre avertissement"},
        ConvertRow{"twenty-five: five more counted", true, Warnings(25), {"warnings"},
                   WarningLines(20) + "\n… et 5 autres avertissements"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// Boards written as the schematic tool writes them have nothing wrong in
// them: the window converts them and opens no box.
TEST(Form1, ConvertsIsisBoardsWithoutABox) {
  for (std::string name : {"isis-alim", "isis-capteur"}) {
    ScratchDir dir;
    const std::string source = dir.Write(name + ".sdf", Golden(name + ".sdf"));
    Window w;
    w.form.ChooseSource(source);
    w.form.Button2Click();
    EXPECT_TRUE(w.view.boxes.empty()) << name;
    EXPECT_EQ(ReadFile(dir.Path(name + ".asc")), Golden(name + ".asc")) << name;
  }
}

TEST(Form1, ConvertsTheWorkedExampleAndRetriesAfterAFailure) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", kNotANetlist);
  const std::string written = dir.Path("alim.asc");
  Window w;
  w.form.ChooseSource(source);

  w.form.Button2Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].kind, "failed");
  EXPECT_EQ(w.view.boxes[0].text,
            kFailedText + "\nfin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS");
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Ready, source + kNotConverted);
  EXPECT_FALSE(korvane::test::Exists(written));

  // Mended in place, the same path converts on the next try; the worked
  // example's own faults are then told once, after the conversion.
  dir.Write("alim.sdf", Golden("worked.sdf"));
  w.form.Button2Click();
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Converted, source + kConverted);
  EXPECT_EQ(ReadFile(written), Golden("worked.asc"));
  ASSERT_EQ(w.view.boxes.size(), 2u);
  EXPECT_EQ(w.view.boxes[1].kind, "warnings");
}

// Every kind of failure: the box says why under its fixed line, and the
// status line says the source was not converted, naming the old destination
// when one is still there. The conversions are real.
struct FailureRow {
  const char* why;
  std::string netlist;                // alim.sdf's bytes
  std::function<void(ScratchDir&)> before;  // after the choice, before "Traitement"
  std::string cause;                  // the box's second line, "DIR" for the folder
  bool oldDestination;                // an alim.asc stays on disk
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.why; }

class Failure : public ::testing::TestWithParam<FailureRow> {};

// A netlist whose third line is a part record with one comma.
const std::string kOneCommaPart =
    "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n*PARTLIST,1\r\nR1,10k\r\n\r\n*NETLIST,0\r\n\r\n";

TEST_P(Failure, SaysWhyAndNeverTraite) {
  const FailureRow& row = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", row.netlist);
  Window w;
  w.form.ChooseSource(source);
  if (row.before) row.before(dir);
  w.view.replaceAnswers.clear();
  w.form.Button2Click();

  ASSERT_EQ(w.view.boxes.size(), 1u);
  std::string cause = row.cause;
  if (const std::size_t at = cause.find("DIR"); at != std::string::npos)
    cause.replace(at, 3, korvane::ShownName(dir.Path("")));
  EXPECT_EQ(w.view.boxes[0].kind, "failed");
  EXPECT_EQ(w.view.boxes[0].text, kFailedText + "\n" + cause);
  EXPECT_EQ(w.view.boxes[0].statusWhileOpen, kConverting + source);
  const std::string status = source + kNotConverted +
                             (row.oldDestination ? " : l'ancien alim.asc est inchangé" : "");
  EXPECT_EQ(w.view.status, status);
  EXPECT_EQ(w.form.State(), TForm1State::Ready);
  EXPECT_TRUE(w.view.button2);
  if (row.oldDestination) {
    std::error_code ignored;
    std::filesystem::permissions(dir.Path("alim.asc"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    EXPECT_EQ(ReadFile(dir.Path("alim.asc")), "ancien\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Failure,
    ::testing::Values(
        FailureRow{"a record: its line and the record", kOneCommaPart, {},
                   "ligne 3 : ligne de composant avec une seule virgule : « R1,10k »", false},
        FailureRow{"not a netlist: what the end of the file lacked", "hello\r\n", {},
                   "fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS", false},
        FailureRow{"the same, an old destination kept", "hello\r\n",
                   [](ScratchDir& dir) { dir.Write("alim.asc", "ancien\r\n"); },
                   "fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS", true},
        FailureRow{"the source gone since it was chosen", kOneCommaPart,
                   [](ScratchDir& dir) { std::filesystem::remove(dir.Path("alim.sdf")); },
                   "impossible d'ouvrir le fichier source : fichier ou dossier introuvable", false},
        FailureRow{"a read-only destination: the file and why", "",
                   [](ScratchDir& dir) {
                     dir.Write("alim.sdf", Golden("clean.sdf"));
                     dir.Write("alim.asc", "ancien\r\n");
                     std::filesystem::permissions(dir.Path("alim.asc"),
                                                  std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
                   },
                   "la destination est en lecture seule : « DIRalim.asc »", true},
        FailureRow{"a folder where the destination goes", "",
                   [](ScratchDir& dir) {
                     dir.Write("alim.sdf", Golden("clean.sdf"));
                     dir.Folder("alim.asc");
                   },
                   "la destination n'est pas un fichier ordinaire : « DIRalim.asc »", false}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// A conversion that fails without saying why still shows the fixed text.
TEST(Form1, AFailureWithoutACauseShowsTheFixedText) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w(std::nullopt, [](const std::string&, korvane::ConversionOutcome*) { return false; });
  w.form.ChooseSource(source);
  w.form.Button2Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].text, kFailedText);
  EXPECT_EQ(w.view.status, source + kNotConverted);
}

// The daily re-conversion: started on a board, the window converts it; then
// "Fichier source", Enter (the dialog opens on that board), "Oui", Enter.
TEST(Form1, TheSameBoardAgainIsFichierSourceEnterOuiEnter) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w(source);
  w.form.WindowActivated();
  ASSERT_EQ(w.form.State(), TForm1State::Converted);
  EXPECT_EQ(w.form.OpenDialog1.FileName, source);
  EXPECT_EQ(w.form.OpenDialog1.FilterIndex, 1u);

  // Enter in the dialog takes the file it opened on.
  w.view.whileOpen = [&](const std::string& kind) {
    if (kind == "dialog")
      w.view.dialogAnswers.push_back(TOpenDialogChoice{w.view.dialogsOpened.back().FileName,
                                                       w.view.dialogsOpened.back().FilterIndex});
  };
  w.view.replaceAnswers.push_back(true);
  w.form.Button1Click();
  ASSERT_EQ(w.view.dialogsOpened.size(), 1u);
  EXPECT_EQ(w.view.dialogsOpened[0].FileName, source);
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Ready, kReadyStatus);
  EXPECT_EQ(w.view.focus, "Button2");
  w.form.Button2Click();
  // The same schematic: the board has nothing to update.
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Converted,
              source + kConverted + " — aucun changement");
  EXPECT_EQ(w.view.unplanned, 0);
  EXPECT_TRUE(w.view.boxes.size() == 1u && w.view.boxes[0].kind == "question");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The daily re-conversion after a schematic change, with real conversions:
// the status counts the board's changes, a box lists them.
TEST(Form1, AReconversionTellsWhatChangedOnTheBoard) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w(source);
  w.form.WindowActivated();
  ASSERT_EQ(w.view.status, source + kConverted);
  EXPECT_TRUE(w.view.boxes.empty());

  dir.Write("alim.sdf", Replace(Replace(Replace(Golden("clean.sdf"), "R1,10k,10k", "R1,22k,22k"), "N1,3", "N1,2"),
                                "R1,PS,2\r\n", ""));
  w.view.replaceAnswers.push_back(true);
  w.form.ChooseSource(source);
  w.form.Button2Click();
  const std::string status = source + kConverted + " — 2 changements";
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Converted, status);
  ASSERT_EQ(w.view.boxes.size(), 2u);
  const korvane::test::SeenBox& box = w.view.boxes[1];
  EXPECT_EQ(box.kind, "changes");
  EXPECT_EQ(box.title, "Changements depuis la dernière conversion");
  EXPECT_EQ(box.text, "Comparaison avec l'ancien « " + korvane::DestinationPath(source) +
                          " » :\n\ncomposant changé : R1 : 10k@RES40 → 22k@RES40\n\n"
                          "broche déconnectée : R1.2 de N1");
  EXPECT_EQ(box.statusWhileOpen, status);
  EXPECT_FALSE(box.button2WhileOpen);
  EXPECT_EQ(w.view.unplanned, 0);
}

korvane::BoardChanges MovedPins(std::size_t count, std::size_t renumbered = 0) {
  korvane::BoardChanges changes;
  changes.compared = "/cartes/alim.asc";
  for (std::size_t i = 1; i <= count; ++i)
    changes.changes.push_back({korvane::BoardChange::Kind::PinMoved, "R" + std::to_string(i) + ".1", "A", "B"});
  changes.renumbered = renumbered;
  return changes;
}

struct ChangesRow {
  const char* why;
  std::optional<korvane::BoardChanges> changes;
  std::vector<korvane::ConversionWarning> warnings;
  std::string status;             // after " traité"
  std::vector<std::string> boxes;
  std::size_t lines;              // of the changes box
  std::string lastLine;
};

void PrintTo(const ChangesRow& row, std::ostream* out) { *out << row.why; }

class Changes : public ::testing::TestWithParam<ChangesRow> {};

TEST_P(Changes, ShowInTheStatusAndABox) {
  const ChangesRow& row = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w(std::nullopt, [&](const std::string&, korvane::ConversionOutcome* outcome) {
    outcome->stats.changes = row.changes;
    outcome->stats.warnings = row.warnings;
    return true;
  });
  w.form.ChooseSource(source);
  w.form.Button2Click();
  EXPECT_EQ(w.view.status, source + kConverted + row.status);
  std::vector<std::string> kinds;
  for (const korvane::test::SeenBox& box : w.view.boxes) kinds.push_back(box.kind);
  ASSERT_EQ(kinds, row.boxes);
  if (kinds.empty() || kinds.back() != "changes") return;
  const std::string& text = w.view.boxes.back().text;
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1, row.lines);
  EXPECT_TRUE(text.starts_with("Comparaison avec l'ancien « /cartes/alim.asc » :\n\n")) << text;
  EXPECT_TRUE(text.ends_with("\n" + row.lastLine)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Changes,
    ::testing::Values(
        ChangesRow{"no old file: nothing said", std::nullopt, {}, "", {}, 0, ""},
        ChangesRow{"one", MovedPins(1), {}, " — 1 changement", {"changes"}, 3, "broche déplacée : R1.1 : A → B"},
        // Renumbered nets are no change to the board.
        ChangesRow{"renumbered only", MovedPins(0, 4), {}, " — aucun changement", {}, 0, ""},
        ChangesRow{"renumbered too", MovedPins(2, 1), {}, " — 2 changements", {"changes"}, 6,
                   "1 net sans nom renuméroté par ISIS, aux mêmes broches : rien à changer sur la carte"},
        // The first few hundred, then a count.
        ChangesRow{"300: all listed", MovedPins(300), {}, " — 300 changements", {"changes"}, 302,
                   "broche déplacée : R300.1 : A → B"},
        ChangesRow{"301: one more counted", MovedPins(301), {}, " — 301 changements", {"changes"}, 303,
                   "… et 1 autre changement"},
        ChangesRow{"1000", MovedPins(1000), {}, " — 1000 changements", {"changes"}, 303,
                   "… et 700 autres changements"},
        // Warnings first: they may mean the new netlist is wrong.
        ChangesRow{"with warnings", MovedPins(1), {{3, "attention"}}, " — 1 changement", {"warnings", "changes"}, 3,
                   "broche déplacée : R1.1 : A → B"}),
    [](const ::testing::TestParamInfo<ChangesRow>& info) {
      std::string name;
      for (char c : std::string(info.param.why)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Parts without a package (sources, batteries: the simulation's parts) stop
// the conversion; the window offers to leave them out. The conversions are
// real.
const std::string kSimulationBoard =
    "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n"
    "*PARTLIST,4\r\n"
    "R1,10k,10k,PACKAGE=RES40\r\n"
    "V1,VSINE,VSINE,AMPL=1\r\n"
    "U1,LM358,LM358,PACKAGE=DIL08\r\n"
    "BAT1,BATTERY,9V,VOLTAGE=9\r\n"
    "\r\n"
    "*NETLIST,2\r\n"
    "VIN,3\r\n"
    "V1,PS,+\r\n"
    "R1,PS,1\r\n"
    "U1,PS,3\r\n"
    "\r\n"
    "GND,3\r\n"
    "BAT1,PS,-\r\n"
    "V1,PS,-\r\n"
    "U1,PS,4\r\n"
    "\r\n"
    "*GATES,0\r\n";

// Lines joined by LF, as a box gets them.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

struct LeaveOutRow {
  const char* why;
  std::string netlist;
  bool answer;                         // to the question
  std::string question;                // its text
  std::vector<std::string> boxes;      // the kinds after the question
  std::string lastText;                // the last box's text
  bool written;
};

void PrintTo(const LeaveOutRow& row, std::ostream* out) { *out << row.why; }

class LeaveOut : public ::testing::TestWithParam<LeaveOutRow> {};

TEST_P(LeaveOut, AsksAndDoesAsAnswered) {
  const LeaveOutRow& row = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", row.netlist);
  Window w;
  w.form.ChooseSource(source);
  w.view.leaveOutAnswers.push_back(row.answer);
  w.form.Button2Click();

  ASSERT_GE(w.view.boxes.size(), 1u);
  const korvane::test::SeenBox& question = w.view.boxes[0];
  EXPECT_EQ(question.kind, "leave out");
  EXPECT_EQ(question.title, "korvane");
  EXPECT_EQ(question.text, row.question);
  // Asked while the conversion holds the window.
  EXPECT_EQ(question.statusWhileOpen, kConverting + source);
  std::vector<std::string> kinds;
  for (std::size_t i = 1; i < w.view.boxes.size(); ++i) kinds.push_back(w.view.boxes[i].kind);
  EXPECT_EQ(kinds, row.boxes);
  EXPECT_EQ(w.view.boxes.back().text, row.lastText);
  EXPECT_EQ(w.view.unplanned, 0);
  EXPECT_EQ(w.view.status, source + (row.written ? kConverted : kNotConverted));
  EXPECT_EQ(w.form.State(), row.written ? TForm1State::Converted : TForm1State::Ready);
  const std::optional<std::string> written = ReadFile(dir.Path("alim.asc"));
  ASSERT_EQ(written.has_value(), row.written);
  if (written) {
    // The parts left out are gone, their pins too; the rest is there.
    EXPECT_EQ(written->find("V1"), std::string::npos);
    EXPECT_EQ(written->find("BAT1"), std::string::npos);
    EXPECT_NE(written->find("U1 LM358@DIP8"), std::string::npos) << *written;
  }
}

const std::string kTwoParts = "Ces composants n'ont pas de boîtier : V1 (VSINE), BAT1 (BATTERY). "
                              "Les laisser de côté et convertir le reste ?";
const std::string kWrittenBut = "« alim.asc » a été écrit, mais :";

std::string OneBattery() {
  std::string netlist = kSimulationBoard;
  netlist.replace(netlist.find("V1,VSINE,VSINE,AMPL=1"), 21, "V1,VSINE,VSINE,PACKAGE=SIL2");
  return netlist;
}

std::string ThenABadRecord() {
  std::string netlist = kSimulationBoard;
  netlist.replace(netlist.find("U1,LM358,LM358,PACKAGE=DIL08"), 28, "U1,LM358");
  return netlist;
}

INSTANTIATE_TEST_SUITE_P(
    Form1, LeaveOut,
    ::testing::Values(
        LeaveOutRow{"Non: the failure names every part", kSimulationBoard, false, kTwoParts, {"failed"},
                    Lines({kFailedText,
                           "ligne 4 : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)",
                           "ligne 6 : le composant BAT1 (BATTERY) n'a pas de boîtier (PACKAGE=)"}),
                    false},
        LeaveOutRow{"Oui: converted without them, and told", kSimulationBoard, true, kTwoParts, {"warnings"},
                    Lines({kWrittenBut,
                           "ligne 4 : le composant V1 (VSINE), sans boîtier, a été laissé de côté",
                           "ligne 6 : le composant BAT1 (BATTERY), sans boîtier, a été laissé de côté",
                           "ligne 14 : le net « GND » n'a plus qu'une broche sans « BAT1 » "
                           "et « V1 », laissés de côté"}),
                    true},
        LeaveOutRow{"one part: the singular", OneBattery(), false,
                    "Ce composant n'a pas de boîtier : BAT1 (BATTERY). "
                    "Le laisser de côté et convertir le reste ?",
                    {"failed"},
                    Lines({kFailedText, "ligne 6 : le composant BAT1 (BATTERY) n'a pas de boîtier (PACKAGE=)"}),
                    false},
        // The first run stops at the bad record, having met V1 only.
        LeaveOutRow{"Oui, then a fault the first run had not reached", ThenABadRecord(), true,
                    "Ce composant n'a pas de boîtier : V1 (VSINE). "
                    "Le laisser de côté et convertir le reste ?",
                    {"failed"},
                    Lines({kFailedText,
                           "ligne 5 : ligne de composant avec une seule virgule : « U1,LM358 »"}),
                    false}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// The command line, considered at the first activation only.
struct StartRow {
  const char* why;
  std::optional<std::string> argument;  // relative to the scratch folder
  std::string kind;                     // "file", "folder" or "none"
  std::string destination;              // shown and written; "" when nothing happens
};

void PrintTo(const StartRow& row, std::ostream* out) { *out << row.why; }

class Start : public ::testing::TestWithParam<StartRow> {};

TEST_P(Start, ConvertsOnceOrNever) {
  const StartRow& row = GetParam();
  ScratchDir dir;
  std::optional<std::string> argument;
  if (row.argument) argument = row.argument->empty() ? "" : dir.Path(*row.argument);
  if (row.kind == "file") dir.Write(*row.argument, Golden("clean.sdf"));
  if (row.kind == "folder") dir.Folder(*row.argument);
  // An existing destination is replaced without a question.
  if (!row.destination.empty()) dir.Write(row.destination, "ancien");
  int conversions = 0;
  Window w(argument, [&](const std::string& path, korvane::ConversionOutcome* outcome) {
    ++conversions;
    return korvane::ConvertNetlist(path, outcome);
  });

  w.form.WindowActivated();
  if (!row.destination.empty()) {
    ExpectShows(w, *argument, dir.Path(row.destination), TForm1State::Converted,
                *argument + kConverted);
    EXPECT_EQ(ReadFile(dir.Path(row.destination)), Golden("clean.asc"));
    EXPECT_FALSE(w.form.AutoRunPending);
    EXPECT_EQ(conversions, 1);
  } else {
    ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);
    EXPECT_TRUE(w.form.AutoRunPending);
    EXPECT_EQ(conversions, 0);
    // Not even once the file turns up.
    if (row.kind == "none" && row.argument && !row.argument->empty())
      dir.Write(*row.argument, Golden("clean.sdf"));
  }

  // Platforms announce activation again and again; it stays done once.
  w.form.WindowActivated();
  w.form.WindowActivated();
  EXPECT_EQ(conversions, row.destination.empty() ? 0 : 1);
  EXPECT_TRUE(w.view.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Form1, Start,
    ::testing::Values(StartRow{"an existing .sdf", "alim.sdf", "file", "alim.asc"},
                      // The destination is written with ".asc" whatever the case.
                      StartRow{"upper-case extension", "alim.SDF", "file", "alim.asc"},
                      StartRow{"no argument", std::nullopt, "none", ""},
                      StartRow{"an empty argument", "", "none", ""},
                      StartRow{"a missing file", "absent.sdf", "none", ""},
                      StartRow{"another extension", "alim.txt", "file", ""},
                      StartRow{"a folder named .sdf", "dossier.sdf", "folder", ""}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

TEST(Form1, AutomaticConversionShowsItsSourceAndClearsThePendingFlagFirst) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  FakeView* view = nullptr;
  TForm1* form = nullptr;
  std::optional<bool> pendingDuring;
  std::string label1During, label2During, captionDuring;
  Window w(source, [&](const std::string& path, korvane::ConversionOutcome* outcome) {
    pendingDuring = form->AutoRunPending;
    label1During = view->label1;
    label2During = view->label2;
    captionDuring = view->caption;
    return korvane::ConvertNetlist(path, outcome);
  });
  view = &w.view;
  form = &w.form;
  w.form.WindowActivated();
  EXPECT_EQ(pendingDuring, false);
  EXPECT_EQ(label1During, source);
  EXPECT_EQ(label2During, dir.Path("alim.asc"));
  EXPECT_EQ(captionDuring, "Korvane : " + source);
}

TEST(Form1, FailedAutomaticConversionShowsOneBoxAndStaysReady) {
  ScratchDir dir;
  const std::string source = dir.Write("faux.sdf", kNotANetlist);
  Window w(source);
  w.form.WindowActivated();
  w.form.WindowActivated();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].kind, "failed");
  EXPECT_EQ(w.view.boxes[0].statusWhileOpen, kConverting + source);
  ExpectShows(w, source, dir.Path("faux.asc"), TForm1State::Ready, source + kNotConverted);
  EXPECT_FALSE(w.form.AutoRunPending);
}

TEST(Form1, DropsTakeTheFirstExistingFileAsAChoice) {
  ScratchDir dir;
  const std::string first = dir.Write("alim.sdf", Golden("clean.sdf"));
  const std::string second = dir.Write("autre.sdf", Golden("clean.sdf"));
  dir.Write(Shown("alim"), "ancien");
  Window w;

  // Refused when the first item is not an existing file.
  const std::vector<std::vector<std::string>> refused = {
      {},
      {"", first},  // not a local file (a web address), then a file
      {dir.Path("absent.sdf")},
      {dir.Folder("dossier.sdf")},
  };
  for (const std::vector<std::string>& paths : refused) {
    EXPECT_FALSE(w.form.FormDragOver(paths));
    EXPECT_FALSE(w.form.FormDragDrop(paths));
  }
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kWaitingStatus);

  // The first of several, asked about its existing destination like a choice.
  EXPECT_TRUE(w.form.FormDragOver({first, second}));
  w.view.replaceAnswers = {false, true};
  EXPECT_TRUE(w.form.FormDragDrop({first, second}));
  ExpectShows(w, "", "", TForm1State::WaitingForSource, kRefusedStatus);
  EXPECT_TRUE(w.form.FormDragDrop({first, second}));
  ExpectShows(w, first, dir.Path(Shown("alim")), TForm1State::Ready, kReadyStatus);
  EXPECT_EQ(w.view.focus, "Button2");
  EXPECT_EQ(w.view.boxes.size(), 2u);
  EXPECT_EQ(w.view.unplanned, 0);
  // The dialog opens on the dropped file next time, with the filter entry
  // that shows it.
  EXPECT_EQ(w.form.OpenDialog1.FileName, first);
  EXPECT_EQ(w.form.OpenDialog1.FilterIndex, 1u);
  const std::string other = dir.Write("carte.net", Golden("clean.sdf"));
  EXPECT_TRUE(w.form.FormDragDrop({other}));
  EXPECT_EQ(w.form.OpenDialog1.FileName, other);
  EXPECT_EQ(w.form.OpenDialog1.FilterIndex, 2u);
}

// A drop while a handler holds the window (a box or the file dialog open, a
// conversion running) is refused, whether it is offered or dropped: the
// window takes no input then. Once the handler is over, drops are taken again.
struct BusyDropRow {
  const char* why;
  std::string whileOpen;  // the box or dialog open when the drop comes
};

void PrintTo(const BusyDropRow& row, std::ostream* out) { *out << row.why; }

class BusyDrop : public ::testing::TestWithParam<BusyDropRow> {};

TEST_P(BusyDrop, IsRefused) {
  const BusyDropRow& row = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  const std::string other = dir.Write("autre.sdf", Golden("clean.sdf"));
  const bool failing = row.whileOpen == "failed";
  const bool warning = row.whileOpen == "warnings";
  Window w(std::nullopt, [&](const std::string&, korvane::ConversionOutcome* outcome) {
    if (warning) outcome->stats.warnings = Warnings(1);
    if (failing) outcome->error.emplace(korvane::ConversionErrorKind::PartWithoutComma, "x");
    return !failing;
  });
  int tried = 0;
  w.view.whileOpen = [&](const std::string& kind) {
    if (kind != row.whileOpen) return;
    ++tried;
    EXPECT_TRUE(w.form.Busy());
    EXPECT_FALSE(w.form.FormDragOver({other}));
    EXPECT_FALSE(w.form.FormDragDrop({other}));
  };
  if (row.whileOpen == "dialog") {
    w.form.Button1Click();  // cancelled
  } else if (row.whileOpen == "question") {
    dir.Write(Shown("alim"), "ancien");
    w.view.replaceAnswers = {true};
    ASSERT_TRUE(w.form.FormDragDrop({source}));
  } else {
    w.form.ChooseSource(source);
    w.form.Button2Click();
  }
  EXPECT_EQ(tried, 1);
  EXPECT_EQ(w.view.unplanned, row.whileOpen == "dialog" ? 1 : 0);
  EXPECT_NE(w.form.SourcePath(), other);

  w.view.whileOpen = {};
  EXPECT_FALSE(w.form.Busy());
  EXPECT_TRUE(w.form.FormDragOver({other}));
  EXPECT_TRUE(w.form.FormDragDrop({other}));
  EXPECT_EQ(w.form.SourcePath(), other);
}

INSTANTIATE_TEST_SUITE_P(
    Form1, BusyDrop,
    ::testing::Values(BusyDropRow{"the file dialog", "dialog"},
                      // the question a drop itself asked
                      BusyDropRow{"the replace question", "question"},
                      // shown while the conversion still holds the window
                      BusyDropRow{"the error box", "failed"},
                      // shown after the conversion, before the handler ends
                      BusyDropRow{"the warnings box", "warnings"}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

// The destination row makes room for a caption wider than the design gave
// it, at any dots per inch; the gap to the destination stays.
TEST(Form1, DestinationRowMakesRoomForAWideCaption) {
  struct Row {
    const char* why;
    int captionWidth, dpi;
    Form1Design::TBounds label3;
    int label2Left, label2Top;
  } rows[] = {
      {"narrower than designed: as designed", 80, 96, {8, 48, 91, 13}, 115, 48},
      {"as designed", 91, 96, {8, 48, 91, 13}, 115, 48},
      {"wider: the label and the destination move over", 100, 96, {8, 48, 100, 13}, 124, 48},
      {"at 144 dpi, narrower", 120, 144, {12, 72, 137, 20}, 173, 72},  // 91 * 1.5 = 136.5 -> 137
      {"at 144 dpi, wider", 150, 144, {12, 72, 150, 20}, 186, 72},
      {"at 120 dpi, rounded to the nearest", 0, 120, {10, 60, 114, 16}, 144, 60},  // 113.75, 16.25
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Form1Design::TDestinationRow got = Form1Design::DestinationRow(row.captionWidth, row.dpi);
    EXPECT_EQ(got.Label3.Left, row.label3.Left);
    EXPECT_EQ(got.Label3.Top, row.label3.Top);
    EXPECT_EQ(got.Label3.Width, row.label3.Width);
    EXPECT_EQ(got.Label3.Height, row.label3.Height);
    EXPECT_EQ(got.Label2Left, row.label2Left);
    EXPECT_EQ(got.Label2Top, row.label2Top);
  }
}

#ifndef _WIN32
// A file name that is not UTF-8 (here Latin-1 "café.sdf") is shown with a
// replacement character and converted by its bytes, however it arrives.
class NotUtf8 : public ::testing::TestWithParam<const char*> {};

TEST_P(NotUtf8, IsConvertedByItsBytes) {
  const std::string way = GetParam();
  ScratchDir dir;
  const std::string source = dir.Write("caf\xE9.sdf", Golden("clean.sdf"));
  const std::string shown = dir.Path("caf�.sdf");
  Window w(way == "command line" ? std::optional<std::string>(source) : std::nullopt);
  if (way == "command line") {
    w.form.WindowActivated();
  } else {
    if (way == "dialog") {
      w.view.dialogAnswers.push_back(TOpenDialogChoice{source, 2});
      w.form.Button1Click();
      EXPECT_EQ(w.form.OpenDialog1.FileName, source);
    } else {
      ASSERT_TRUE(w.form.FormDragDrop({source}));
    }
    EXPECT_EQ(w.view.label2, dir.Path("caf�.asc"));
    w.form.Button2Click();
  }
  EXPECT_EQ(w.form.SourcePath(), source);
  EXPECT_EQ(w.view.label1, shown);
  EXPECT_EQ(w.view.caption, "Korvane : " + shown);
  EXPECT_EQ(w.view.status, shown + kConverted);
  EXPECT_EQ(w.form.State(), TForm1State::Converted);
  EXPECT_EQ(ReadFile(dir.Path("caf\xE9.asc")), Golden("clean.asc"));
  EXPECT_TRUE(w.view.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Form1, NotUtf8, ::testing::Values("command line", "dialog", "drop"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });
#endif

}  // namespace

namespace {

// The footprint tables: what the window says of them.
struct RenamedRow {
  const char* why;
  bool ok;
  std::size_t renamed;
  std::string suffix;  // after " traité"
};

TEST(Form1, TheStatusCountsTheRenamedFootprints) {
  const RenamedRow rows[] = {
      {"nothing renamed: the usual text", true, 0, ""},
      {"one part", true, 1, " — 1 empreinte renommée"},
      {"four parts", true, 4, " — 4 empreintes renommées"},
      {"a failure renames nothing, and says it", false, 4, ""},
  };
  for (const RenamedRow& row : rows) {
    SCOPED_TRACE(row.why);
    ScratchDir dir;
    const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
    Window w(std::nullopt, [&](const std::string&, korvane::ConversionOutcome* outcome) {
      outcome->stats.renamedFootprints = row.renamed;
      outcome->stats.warnings = Warnings(1);
      if (!row.ok) outcome->error.emplace(korvane::ConversionErrorKind::PartWithoutComma, "x");
      return row.ok;
    });
    w.form.ChooseSource(source);
    w.form.Button2Click();
    EXPECT_EQ(w.view.status, source + (row.ok ? kConverted : kNotConverted) + row.suffix);
    // The warnings come after the whole status line.
    ASSERT_EQ(w.view.boxes.size(), 1u);
    EXPECT_EQ(w.view.boxes[0].statusWhileOpen, row.ok ? source + kConverted + row.suffix : kConverting + source);
  }
}

TEST(Form1, ABadFootprintTableIsNamedInTheErrorBox) {
  ScratchDir dir;
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w(std::nullopt, [&](const std::string&, korvane::ConversionOutcome* outcome) {
    outcome->error.emplace(korvane::ConversionErrorKind::FootprintTableRow, "nom PADS vide",
                           korvane::ErrorPlace{.file = "korvane-empreintes.csv", .line = 2, .excerpt = "RES40;"});
    return false;
  });
  w.form.ChooseSource(source);
  w.form.Button2Click();
  ASSERT_EQ(w.view.boxes.size(), 1u);
  EXPECT_EQ(w.view.boxes[0].text,
            kFailedText + "\nkorvane-empreintes.csv:2: erreur : nom PADS vide : « RES40; »");
  ExpectShows(w, source, Shown(dir.Path("alim")), TForm1State::Ready, source + kNotConverted);
}

// The window's own conversion finds the board's table and the user's, as
// the converter does without options.
void SetUserFolder(const std::string& folder) {
#ifdef _WIN32
  _putenv_s("APPDATA", folder.c_str());
#else
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
}

TEST(Form1, FindsTheBoardsAndTheUsersFootprintTables) {
  ScratchDir dir;
  const std::string userFolder = dir.Folder("config");
  SetUserFolder(userFolder);
  const std::string userTable = korvane::UserFootprintTablePath();
  ASSERT_EQ(userTable.rfind(userFolder, 0), 0u);
  std::filesystem::create_directories(std::filesystem::path(userTable).parent_path());
  std::ofstream(std::filesystem::path(userTable), std::ios::binary) << "ISIS;PADS\r\nRES40;R-USER\r\nDIL08;SO8\r\n";
  dir.Write("korvane-empreintes.csv", "ISIS;PADS\r\nRES40;RES400\r\n");
  const std::string source = dir.Write("alim.sdf", Golden("clean.sdf"));
  Window w;
  w.form.ChooseSource(source);
  w.form.Button2Click();
  EXPECT_EQ(w.view.status, source + kConverted + " — 2 empreintes renommées");
  std::string expected = Golden("clean.asc");
  expected.replace(expected.find("@RES40"), 6, "@RES400");
  expected.replace(expected.find("@DIP8"), 5, "@SO8");
  EXPECT_EQ(ReadFile(dir.Path("alim.asc")), expected);

  // A bad row stops the next conversion, and the box names it.
  dir.Write("korvane-empreintes.csv", "ISIS;PADS\r\nRES40;RES 400\r\n");
  w.view.replaceAnswers.push_back(true);  // the destination exists now
  w.form.ChooseSource(source);
  w.form.Button2Click();
  ASSERT_FALSE(w.view.boxes.empty());
  EXPECT_EQ(w.view.boxes.back().kind, "failed");
  EXPECT_NE(w.view.boxes.back().text.find(korvane::TextForDisplay(dir.Path("korvane-empreintes.csv")) +
                                          ":2: erreur : le nom PADS"),
            std::string::npos)
      << w.view.boxes.back().text;
  EXPECT_EQ(ReadFile(dir.Path("alim.asc")), expected);
  SetUserFolder(dir.Path("none"));
}

}  // namespace
