#pragma once

// The main window on raw Win32: creates the controls, forwards their events
// to TForm1 and shows what it is told. The behaviour itself is in UKorvane.
// Texts are UTF-8 up to this file and UTF-16 from here on, towards the
// system's ...W calls.

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UKorvane.h"

namespace korvane {

// Splits a Windows command line the way Windows programs of this kind read
// their arguments: runs of bytes 1..32 separate arguments; a stretch in
// double quotes may hold them and loses its quotes, joining what stands
// directly before and after it; an empty pair of quotes where an argument
// would begin is skipped; there is no escape character. The first element is
// the program itself. Splitting stops at the first empty argument. Every
// character that matters is ASCII, so UTF-8 splits as well as ANSI.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

}  // namespace korvane

// The controls' identifiers. Kept clear of IDOK and IDCANCEL, which the
// dialog keys (Return, Escape) send to the window.
enum TForm1ControlId : int {
  kButton1Id = 101,
  kButton2Id = 102,
  kLabel1Id = 103,
  kLabel2Id = 104,
  kLabel3Id = 105,
  kStatusBar1Id = 106,
};

// The window class, which the test probe also looks for.
inline constexpr wchar_t kForm1ClassName[] = L"TForm1";

class TForm1Win32 final : private TForm1View {
 public:
  // `startUp` holds the first command-line argument and the program's file,
  // both UTF-8. `convert` stands in for the conversion in tests.
  TForm1Win32(HINSTANCE instance, TForm1::TStartUp startUp, TForm1::TConvert convert = {});
  ~TForm1Win32() override;

  TForm1Win32(const TForm1Win32&) = delete;
  TForm1Win32& operator=(const TForm1Win32&) = delete;

  // Creates the window and its controls and runs FormCreate; false when the
  // system refuses (the reason is then in GetLastError).
  bool Create();
  // Shows the window and runs the message loop until it is closed.
  int Run(int showCommand);

  // The window and its controls, named as the rest of the program knows them.
  HWND Handle = nullptr;
  HWND Button1 = nullptr;     // "Fichier source"
  HWND Button2 = nullptr;     // "Traitement"
  HWND Label1 = nullptr;      // shows the source path
  HWND Label2 = nullptr;      // shows the destination path
  HWND StatusBar1 = nullptr;  // one part, the status line
  HWND Label3 = nullptr;      // "Fichier destination :"

  // The behaviour this window shows.
  TForm1 Form1;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // One per message the window handles: the result, or nothing to leave the
  // message to the system.
  std::optional<LRESULT> OnCommand(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> OnActivate(WPARAM wParam);
  std::optional<LRESULT> OnActivated();
  std::optional<LRESULT> OnSetFocus();
  std::optional<LRESULT> OnDropFiles(HDROP drop);
  std::optional<LRESULT> OnColourStatic(HDC dc, HWND control);
  std::optional<LRESULT> OnGetDefaultId();
  std::optional<LRESULT> OnSize();
  std::optional<LRESULT> OnDpiChanged(UINT dpi, const RECT& suggested);
  std::optional<LRESULT> OnDestroy();

  void ShowTitle(const std::string& text) override;
  void ShowSourcePath(const std::string& text) override;
  void ShowDestinationPath(const std::string& text) override;
  void ShowStatus(const std::string& text) override;
  void EnableConvert(bool enabled) override;
  void FocusConvert() override;
  std::optional<TOpenDialogChoice> AskSourceFile(const TOpenDialog& dialog) override;
  bool AskReplace(const std::string& title, const std::string& text) override;
  bool AskLeaveOutUnpackaged(const std::string& title, const std::string& text) override;
  void ShowConversionFailed(const std::string& title, const std::string& text) override;
  void ShowWarnings(const std::string& title, const std::string& text) override;
  void ShowChanges(const std::string& title, const std::string& text) override;
  void OpenGuide(const std::string& path) override;

  void CreateControls();
  // Places the controls for the window's dots per inch.
  void ApplyDpi(UINT dpi);
  void LayoutLabels();
  void LayoutStatusBar();
  // The status line as wide as the bar lets it be.
  void FitStatusText();
  // Moves the window, and shrinks it if need be, into its screen's work area.
  void KeepInsideWorkArea();
  int Scale(int pixelsAt96) const;
  int TextWidth(HWND control) const;
  int TextWidth(const std::wstring& text) const;
  // `text` in at most `room` pixels of the window's font: whole when it
  // fits, else with its middle given up to "…".
  std::wstring Elided(const std::wstring& text, int room) const;
  void RestoreFocus();
  void ShowFocusedAsDefault();

  HINSTANCE instance_;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HWND focus_ = nullptr;  // the control that gets the focus back on activation
  // The paths Label1 and Label2 show, whole: the labels may show less.
  std::wstring label1Text_, label2Text_;
  std::wstring statusText_;  // the status line, whole
};
