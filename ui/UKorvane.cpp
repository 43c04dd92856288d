#include "UKorvane.h"

#include <algorithm>

#include "UBoardChangesText.h"
#include "UFootprintTable.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UReplaceFile.h"
#include "UText.h"
#include "UWindowRules.h"

TForm1::TForm1(TForm1View& view, TStartUp startUp, TConvert convert, TConvert convertLeavingOut)
    : view_(view),
      commandLineArgument_(std::move(startUp.CommandLineArgument)),
      applicationTitle_(korvane::ApplicationTitleFromProgramPath(startUp.ProgramPath)),
      guidePath_(korvane::GuidePathFromProgramPath(startUp.ProgramPath)),
      convert_(std::move(convert)),
      convertLeavingOut_(std::move(convertLeavingOut)) {
  if (!convert_) {
    convert_ = [](const std::string& sourcePath, korvane::ConversionOutcome* outcome) {
      return korvane::ConvertNetlistWithFootprints(sourcePath, outcome);
    };
  }
  if (!convertLeavingOut_) convertLeavingOut_ = &TForm1::ConvertLeavingOutUnpackaged;
}

bool TForm1::ConvertLeavingOutUnpackaged(const std::string& sourcePath, korvane::ConversionOutcome* outcome) {
  *outcome = korvane::Convert(korvane::ConversionSource::File(sourcePath),
                              korvane::ConversionDestination::File(korvane::DestinationPath(sourcePath)),
                              {.findFootprints = true, .omitUnpackaged = true});
  return outcome->Succeeded();
}

int Form1Design::Scale(int pixelsAt96, int dpi) {
  const long long scaled = static_cast<long long>(pixelsAt96) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

Form1Design::TDestinationRow Form1Design::DestinationRow(int captionWidth, int dpi) {
  const TBounds& label3 = Form1Design::Label3;
  const int width = std::max(Scale(label3.Width, dpi), captionWidth);
  const int extra = width - Scale(label3.Width, dpi);
  TDestinationRow row;
  row.Label3 = {Scale(label3.Left, dpi), Scale(label3.Top, dpi), width, Scale(label3.Height, dpi)};
  row.Label2Left = Scale(Form1Design::Label2.Left, dpi) + extra;
  row.Label2Top = Scale(Form1Design::Label2.Top, dpi);
  return row;
}

std::string TForm1::DestinationFor(const std::string& sourcePath) {
  // ".ASC" after a choice, ".asc" at the command-line run (FormActivate):
  // the program has always written them so, and users' scripts rely on it.
  return korvane::FileNamesIgnoreCase() ? korvane::ChangeExtension(sourcePath, ".ASC")
                                        : korvane::DestinationPath(sourcePath);
}

void TForm1::FormCreate() {
  AutoRunPending = true;
  SetStatusText(std::string(Form1Texts::StatusChooseFile));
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
  TBusy busy(*this);
  AutoRunPending = false;
  OpenDialogOn(argument);
  ShowSource(argument);
  // ".asc" here, ".ASC" after a choice: see DestinationFor.
  ShowDestination(korvane::ChangeExtension(argument, ".asc"));
  Button2Click();
}

void TForm1::Button1Click() {
  TBusy busy(*this);
  std::optional<TOpenDialogChoice> choice = view_.AskSourceFile(OpenDialog1);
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
      !view_.AskReplace(std::string(Form1Texts::ReplaceTitle),
                        korvane::MessageLinesForDisplay(
                            std::string(Form1Texts::ReplaceQuestion) +
                            korvane::TextForDisplay(korvane::ReplacedFile(destination))))) {
    ResetToWaiting(Form1Texts::StatusChooseSource);
    return;
  }
  ShowDestination(destination);
  SetStatusText(std::string(Form1Texts::StatusClickConvert));
  SetButton2Enabled(true);
  state_ = TForm1State::Ready;
  // The next step is the conversion: Enter does it.
  view_.FocusConvert();
}

void TForm1::Button2Click() {
  TBusy busy(*this);
  // The path is the bytes behind Label1, not the text it shows.
  const std::string path = sourcePath_;
  const std::string shown = korvane::TextForDisplay(path);
  SetStatusText(std::string(Form1Texts::StatusConverting) + shown);
  korvane::ConversionOutcome outcome;
  bool ok = convert_(path, &outcome);
  // Parts only the simulation knows stop the conversion by rule; the user
  // may choose to leave them out. "Non" leaves the failure as it is.
  if (!ok && korvane::FailedOnlyForUnpackagedParts(outcome) &&
      view_.AskLeaveOutUnpackaged(applicationTitle_,
                                  korvane::LeaveOutQuestion(outcome.stats.unpackagedParts))) {
    outcome = {};
    ok = convertLeavingOut_(path, &outcome);
  }
  if (!ok) {
    ShowFailure(shown, outcome);
    return;
  }
  SetButton2Enabled(false);
  state_ = TForm1State::Converted;
  std::string status = shown + std::string(Form1Texts::StatusConverted);
  if (outcome.stats.renamedFootprints != 0) {
    status += std::string(Form1Texts::StatusRenamedSeparator) +
              korvane::RenamedFootprintsText(outcome.stats.renamedFootprints);
  }
  const std::optional<korvane::BoardChanges>& changes = outcome.stats.changes;
  if (changes) status += std::string(Form1Texts::StatusChangesSeparator) + korvane::ChangesCount(*changes);
  SetStatusText(status);
  // A result that silently lost connections, or parts the user chose to
  // leave out, must not look like a plain success.
  if (!outcome.stats.warnings.empty() || !outcome.stats.unpackagedParts.empty()) {
    view_.ShowWarnings(std::string(Form1Texts::WarningsTitle),
                       korvane::MessageLinesForDisplay(korvane::WarningsMessage(
                           korvane::DestinationPath(path), korvane::WarningsWithPartsLeftOut(outcome.stats))));
  }
  // What the board's next update will bring, before PADS says it.
  if (changes && !changes->changes.empty()) {
    view_.ShowChanges(std::string(Form1Texts::ChangesTitle),
                      korvane::MessageLinesForDisplay(korvane::ChangesMessage(*changes)));
  }
}

void TForm1::ShowFailure(const std::string& shown, const korvane::ConversionOutcome& outcome) {
  // The box says why, shown while the status line still reads "Traitement
  // en cours de": the failure is not yet told as done.
  std::string message = outcome.error ? korvane::ConversionFailedMessage(*outcome.error, outcome.stats.unpackagedParts)
                                      : korvane::Windows1252ToUtf8(korvane::kConversionFailedMessage);
  view_.ShowConversionFailed(applicationTitle_, korvane::MessageLinesForDisplay(std::move(message)));
  SetButton2Enabled(true);
  state_ = TForm1State::Ready;
  // A failure leaves the destination as it was; after OK, a status reading
  // "traité" would send a stale netlist to the board.
  const std::string destination = korvane::DestinationPath(sourcePath_);
  SetStatusText(korvane::NotConvertedStatus(shown, destination, korvane::IsExistingFile(destination)));
}

bool TForm1::FormDragOver(const std::vector<std::string>& paths) const {
  return !Busy() && !paths.empty() && korvane::IsExistingFile(paths.front());
}

bool TForm1::FormDragDrop(const std::vector<std::string>& paths) {
  if (!FormDragOver(paths)) return false;
  TBusy busy(*this);
  OpenDialogOn(paths.front());
  ChooseSource(paths.front());
  return true;
}

void TForm1::FormHelp() { view_.OpenGuide(guidePath_); }

void TForm1::OpenDialogOn(const std::string& path) {
  // "Fichier source", Enter then takes the same board again. A file the
  // first filter entry would hide is shown through the second.
  OpenDialog1.FileName = path;
  if (!korvane::HasSdfExtension(path)) OpenDialog1.FilterIndex = 2;
}

void TForm1::ShowSource(const std::string& path) {
  sourcePath_ = path;
  const std::string shown = korvane::TextForDisplay(path);
  view_.ShowTitle(std::string(Form1Design::CaptionPrefix) + shown);
  view_.ShowSourcePath(shown);
}

void TForm1::ShowDestination(const std::string& path) {
  destinationShown_ = path;
  view_.ShowDestinationPath(korvane::TextForDisplay(path));
}

void TForm1::SetButton2Enabled(bool enabled) { view_.EnableConvert(enabled); }

void TForm1::SetStatusText(const std::string& text) { view_.ShowStatus(text); }

void TForm1::ResetToWaiting(std::string_view status) {
  sourcePath_.clear();
  destinationShown_.clear();
  view_.ShowSourcePath({});
  view_.ShowDestinationPath({});
  view_.ShowTitle(std::string(Form1Design::Caption));
  SetStatusText(std::string(status));
  SetButton2Enabled(false);
  state_ = TForm1State::WaitingForSource;
}
