#include "UKorvane.h"

#include "UFootprintTable.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UReplaceFile.h"
#include "UText.h"
#include "UWindowRules.h"

namespace {

std::string Text(std::string_view text) { return std::string(text); }

// A bad footprint table, as the converter says it: the fixed message alone
// would send the user to a netlist that is fine.
std::string TableErrorLine(const korvane::ConversionError& error) {
  std::string line = korvane::TextForDisplay(error.file()) + ":";
  if (error.line() != 0) line += std::to_string(error.line()) + ":";
  line += " erreur : " + error.detail();
  if (!error.excerpt().empty()) line += " : \xC2\xAB " + error.excerpt() + " \xC2\xBB";
  return line;
}

}  // namespace

TForm1::TForm1(TForm1View& view, TStartUp startUp, TConvert convert)
    : view_(view),
      commandLineArgument_(std::move(startUp.CommandLineArgument)),
      applicationTitle_(korvane::ApplicationTitleFromProgramPath(startUp.ProgramPath)),
      convert_(std::move(convert)) {
  if (!convert_) {
    convert_ = [](const std::string& sourcePath, korvane::ConversionOutcome* outcome) {
      return korvane::ConvertNetlistWithFootprints(sourcePath, outcome);
    };
  }
}

std::string TForm1::DestinationFor(const std::string& sourcePath) {
  return korvane::FileNamesIgnoreCase() ? korvane::ChangeExtension(sourcePath, ".ASC")
                                        : korvane::DestinationPath(sourcePath);
}

void TForm1::FormCreate() {
  AutoRunPending = true;
  SetStatusText(Text(Form1Texts::StatusChooseFile));
}

void TForm1::WindowActivated() {
  // Platforms announce every activation; the command line is considered at
  // the first one only.
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

void TForm1::FormActivate() {
  if (!AutoRunPending || !commandLineArgument_) return;
  const std::string argument = *commandLineArgument_;
  if (!korvane::HasSdfExtension(argument)) return;
  if (!korvane::IsExistingFile(argument)) return;
  AutoRunPending = false;
  ShowSource(argument);
  ShowDestination(korvane::ChangeExtension(argument, ".asc"));
  Button2Click();
}

void TForm1::Button1Click() {
  std::optional<TOpenDialogChoice> choice = view_.ExecuteOpenDialog(OpenDialog1);
  if (!choice || choice->FileName.empty()) {
    ResetToWaiting(Form1Texts::StatusChooseFile);
    return;
  }
  // Only a file actually chosen moves what the dialog remembers.
  OpenDialog1.FileName = choice->FileName;
  OpenDialog1.FilterIndex = choice->FilterIndex;
  ChooseSource(OpenDialog1.FileName);
}

void TForm1::ChooseSource(const std::string& path) {
  ShowSource(path);
  const std::string destination = DestinationFor(path);
  // The question names the file that will really change: through a link,
  // the file it leads to, not the link.
  if (korvane::IsExistingFile(destination) &&
      !view_.AskReplace(Text(Form1Texts::ReplaceTitle),
                        Text(Form1Texts::ReplaceQuestion) +
                            korvane::TextForDisplay(korvane::ReplacedFile(destination)))) {
    ResetToWaiting(Form1Texts::StatusChooseSource);
    return;
  }
  ShowDestination(destination);
  SetStatusText(Text(Form1Texts::StatusClickConvert));
  SetButton2Enabled(true);
  state_ = TForm1State::Ready;
}

void TForm1::Button2Click() {
  // The path is the bytes behind Label1, not the text it shows.
  const std::string path = sourcePath_;
  const std::string shown = korvane::TextForDisplay(path);
  SetStatusText(Text(Form1Texts::StatusConverting) + shown);
  korvane::ConversionOutcome outcome;
  const bool ok = convert_(path, &outcome);
  if (!ok) {
    std::string message = korvane::Windows1252ToUtf8(korvane::kConversionFailedMessage);
    if (outcome.error && outcome.error->subject() == korvane::ErrorSubject::FootprintTable) {
      message += "\n\r" + TableErrorLine(*outcome.error);
    }
    view_.ShowConversionFailed(applicationTitle_, message);
  }
  SetButton2Enabled(!ok);
  state_ = ok ? TForm1State::Converted : TForm1State::Ready;
  std::string status = shown + Text(Form1Texts::StatusConverted);
  if (ok && outcome.stats.renamedFootprints != 0) {
    status += Text(Form1Texts::StatusRenamedSeparator) +
              korvane::RenamedFootprintsText(outcome.stats.renamedFootprints);
  }
  SetStatusText(status);
  // A result that silently lost connections must not look like a success.
  if (ok && !outcome.stats.warnings.empty()) {
    view_.ShowWarnings(Text(Form1Texts::WarningsTitle),
                       korvane::WarningsMessage(korvane::DestinationPath(path), outcome.stats.warnings));
  }
}

bool TForm1::FormDragOver(const std::vector<std::string>& paths) const {
  return !paths.empty() && korvane::IsExistingFile(paths.front());
}

bool TForm1::FormDragDrop(const std::vector<std::string>& paths) {
  if (!FormDragOver(paths)) return false;
  ChooseSource(paths.front());
  return true;
}

void TForm1::ShowSource(const std::string& path) {
  sourcePath_ = path;
  const std::string shown = korvane::TextForDisplay(path);
  view_.SetCaption(Text(Form1Design::CaptionPrefix) + shown);
  view_.SetLabel1(shown);
}

void TForm1::ShowDestination(const std::string& path) {
  destinationShown_ = path;
  view_.SetLabel2(korvane::TextForDisplay(path));
}

void TForm1::SetButton2Enabled(bool enabled) { view_.SetButton2Enabled(enabled); }

void TForm1::SetStatusText(const std::string& text) { view_.SetStatusText(text); }

void TForm1::ResetToWaiting(std::string_view status) {
  sourcePath_.clear();
  destinationShown_.clear();
  view_.SetLabel1({});
  view_.SetLabel2({});
  view_.SetCaption(Text(Form1Design::Caption));
  SetStatusText(Text(status));
  SetButton2Enabled(false);
  state_ = TForm1State::WaitingForSource;
}
