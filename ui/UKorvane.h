#pragma once

// The main window's behaviour, written once for every window: the handlers'
// steps, the states, the texts and the layout. It knows no toolkit. A window
// (Qt on Linux, Win32 on Windows) creates the controls from Form1Design,
// forwards their events to TForm1 and shows what TForm1 tells it through
// TForm1View.
//
// Paths are the file system's bytes (on Windows, UTF-8 made from the system's
// UTF-16 by the window); they are kept as they are and only turned into text
// to be shown. Texts handed to the view are UTF-8.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UFileAsc.h"

// The controls' texts and places, in pixels at 96 dots per inch.
namespace Form1Design {

struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // Width/Height 0: sized to the text
};

inline constexpr std::string_view Caption = "Korvane";
inline constexpr std::string_view CaptionPrefix = "Korvane : ";
inline constexpr TBounds Form1 = {294, 119, 478, 187};  // outer size
inline constexpr std::string_view FontName = "MS Sans Serif";
inline constexpr int FontPixelHeight = 11;  // 8 points

inline constexpr std::string_view Button1Caption = "Fichier source";
inline constexpr TBounds Button1 = {8, 8, 97, 25};
inline constexpr TBounds Label1 = {112, 16, 0, 0};
inline constexpr std::string_view Label3Caption = "Fichier destination :";
inline constexpr TBounds Label3 = {8, 48, 91, 13};  // white background
inline constexpr TBounds Label2 = {115, 48, 0, 0};
inline constexpr std::string_view Button2Caption = "Traitement";
inline constexpr TBounds Button2 = {8, 72, 97, 25};  // disabled at start
inline constexpr int StatusBar1Height = 19;

// The open-file dialog's filter: what the list shows, and the pattern.
struct TFilterEntry {
  std::string_view Caption;
  std::string_view Pattern;
};
inline constexpr TFilterEntry OpenDialog1Filter[] = {
    {"Netlist d'ISIS (*.sdf)", "*.sdf"},
    {"Tous les fichier (*.*)", "*.*"},
};

// The replace question's buttons ("&" marks the access letter).
inline constexpr std::string_view YesButton = "&Oui";
inline constexpr std::string_view NoButton = "&Non";

// A length of the design, in pixels at 96 dots per inch, in a window's pixels
// at `dpi`, rounded to the nearest.
int Scale(int pixelsAt96, int dpi);

// Where Label3 and Label2 stand, in a window's pixels at `dpi`, once Label3's
// caption has been measured in the font the window really got
// (`captionWidth`, the same pixels). That font may write the caption wider
// than the design gave it; the label and the destination beside it then make
// room, keeping the same gap.
struct TDestinationRow {
  TBounds Label3;
  int Label2Left = 0, Label2Top = 0;
};
TDestinationRow DestinationRow(int captionWidth, int dpi = 96);

}  // namespace Form1Design

// The status line's texts and the boxes' titles and texts.
namespace Form1Texts {

inline constexpr std::string_view StatusChooseFile = "Selectionner un fichier";
inline constexpr std::string_view StatusChooseSource = "Selectionner le fichier source";
inline constexpr std::string_view StatusClickConvert = "Cliquer sur le bouton \"Traitement\"";
inline constexpr std::string_view StatusConverting = "Traitement en cours de ";
inline constexpr std::string_view StatusConverted = " traité";
// After " traité" when a footprint table renamed parts, before their count.
inline constexpr std::string_view StatusRenamedSeparator = " — ";
inline constexpr std::string_view ReplaceTitle = "Information";
inline constexpr std::string_view ReplaceQuestion = "Voulez vous remplacer le fichier :\n\r";
inline constexpr std::string_view WarningsTitle = "Attention";
// After " traité" (and the renamed footprints), before the count of the
// board's changes when the conversion replaced an earlier one.
inline constexpr std::string_view StatusChangesSeparator = " — ";
inline constexpr std::string_view ChangesTitle = "Changements depuis la dernière conversion";

}  // namespace Form1Texts

// The open-file dialog's settings and what it keeps between uses. Its
// options are fixed: no read-only check box, only an existing file, sizeable.
struct TOpenDialog {
  std::size_t FilterIndex = 1;  // 1-based: the entry selected when it opens
  std::string FileName;         // the path last chosen; the dialog opens on it
};

struct TOpenDialogChoice {
  std::string FileName;
  std::size_t FilterIndex = 1;  // the entry selected when the file was chosen
};

// What a window shows for TForm1. Message texts come as the box shows them,
// their lines joined by LF. Every box is modal and centred on the screen.
class TForm1View {
 public:
  virtual ~TForm1View() = default;

  // The window's title bar (Form1's caption).
  virtual void ShowTitle(const std::string& text) = 0;
  // The source beside "Fichier source" (Label1), the destination beside
  // Label3 (Label2); empty clears them.
  virtual void ShowSourcePath(const std::string& text) = 0;
  virtual void ShowDestinationPath(const std::string& text) = 0;
  // The status line (StatusBar1).
  virtual void ShowStatus(const std::string& text) = 0;
  // Whether "Traitement" (Button2) can be clicked.
  virtual void EnableConvert(bool enabled) = 0;
  // The keyboard focus to "Traitement", so that Enter converts.
  virtual void FocusConvert() = 0;

  // The file dialog (OpenDialog1) opened on `dialog`'s file and filter
  // entry; nothing when it is cancelled. The file may be relative to the
  // current folder.
  virtual std::optional<TOpenDialogChoice> AskSourceFile(const TOpenDialog& dialog) = 0;
  // The information icon, buttons YesButton (the default) and NoButton
  // (Escape); true only for YesButton.
  virtual bool AskReplace(const std::string& title, const std::string& text) = 0;
  // Whether to convert leaving out the parts that have no package: the
  // question icon, the same buttons, the same answers.
  virtual bool AskLeaveOutUnpackaged(const std::string& title, const std::string& text) = 0;
  // No icon, one OK button.
  virtual void ShowConversionFailed(const std::string& title, const std::string& text) = 0;
  // The warning icon, one OK button.
  virtual void ShowWarnings(const std::string& title, const std::string& text) = 0;
  // A list too long for a message box: the text in a field that scrolls and
  // whose text can be selected and copied, one OK button.
  virtual void ShowChanges(const std::string& title, const std::string& text) = 0;

  // Hands the local HTML file at `path` (the file system's bytes) to the
  // system's browser and returns at once; the window stays as it is.
  virtual void OpenGuide(const std::string& path) = 0;
};

// Where the window stands between two events.
enum class TForm1State { WaitingForSource, Ready, Converted };

class TForm1 {
 public:
  // The conversion the window runs: korvane::ConvertNetlistWithFootprints,
  // with the board's and the user's footprint tables.
  using TConvert =
      std::function<bool(const std::string& sourcePath, korvane::ConversionOutcome* outcome)>;
  // The same conversion, leaving out the parts that have no package: run
  // when the user agrees to it.
  static bool ConvertLeavingOutUnpackaged(const std::string& sourcePath,
                                          korvane::ConversionOutcome* outcome);

  struct TStartUp {
    std::optional<std::string> CommandLineArgument;  // the first one, if any
    std::string ProgramPath;  // the program's file: the error box's title comes from it
  };

  // Shows nothing yet: the window calls FormCreate once its controls exist.
  // `convert` and `convertLeavingOut` stand in for the conversions in tests.
  TForm1(TForm1View& view, TStartUp startUp, TConvert convert = {}, TConvert convertLeavingOut = {});

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The command-line conversion has still to be considered.
  bool AutoRunPending = true;
  // What the dialog opens on: the file last chosen in it, or given to the
  // window otherwise (the command line, a drop).
  TOpenDialog OpenDialog1;

  // The window's events.
  void FormCreate();
  void WindowActivated();  // at every activation; runs FormActivate the first time only
  void Button1Click();
  void Button2Click();
  // Files dropped on the window: accepted when the first is an existing file,
  // which is then taken as a choice in the file dialog would be. Refused
  // while a handler has a box or the file dialog open or a conversion runs:
  // the window takes no input then, and a drop kept for later would come
  // back as a question about a file the user has long stopped thinking of.
  bool FormDragOver(const std::vector<std::string>& paths) const;
  bool FormDragDrop(const std::vector<std::string>& paths);
  // F1: the users' guide, installed with the program, in the browser.
  void FormHelp();

  // The steps behind those events.
  void FormActivate();
  void ChooseSource(const std::string& path);

  TForm1State State() const noexcept { return state_; }
  // A handler is running: a box, the file dialog or a conversion holds the
  // window.
  bool Busy() const noexcept { return busy_ != 0; }
  // The source path Label1 shows, and the destination Label2 shows, as bytes.
  const std::string& SourcePath() const noexcept { return sourcePath_; }
  const std::string& DestinationShown() const noexcept { return destinationShown_; }
  // The title of a box that has none of its own.
  const std::string& ApplicationTitle() const noexcept { return applicationTitle_; }
  // The users' guide F1 opens.
  const std::string& GuidePath() const noexcept { return guidePath_; }

  // The destination shown and asked about for a source: the file the
  // conversion writes. Where file names ignore case it is spelt ".ASC".
  static std::string DestinationFor(const std::string& sourcePath);

 private:
  void ShowSource(const std::string& path);
  void ShowDestination(const std::string& path);
  void SetButton2Enabled(bool enabled);
  void SetStatusText(const std::string& text);
  void ResetToWaiting(std::string_view status);
  void OpenDialogOn(const std::string& path);
  void ShowFailure(const std::string& shown, const korvane::ConversionOutcome& outcome);

  // Marks a handler as running for its whole length.
  class TBusy {
   public:
    explicit TBusy(TForm1& form) : form_(form) { ++form_.busy_; }
    ~TBusy() { --form_.busy_; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TForm1& form_;
  };

  TForm1View& view_;
  std::optional<std::string> commandLineArgument_;
  std::string applicationTitle_;
  std::string guidePath_;
  TConvert convert_;
  TConvert convertLeavingOut_;
  std::string sourcePath_;
  std::string destinationShown_;
  TForm1State state_ = TForm1State::WaitingForSource;
  bool activated_ = false;
  int busy_ = 0;
};
