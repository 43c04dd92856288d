#pragma once

// The main window on Qt: creates the controls, forwards their events to
// TForm1 and shows what it is told. The behaviour itself is in UKorvane.

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "UKorvane.h"

class QCoreApplication;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QMimeData;
class QPushButton;
class QStatusBar;

namespace korvane {

// Whether the Qt window can open here, judged from the environment before
// Qt is asked (it aborts when it cannot): `platform` is QT_QPA_PLATFORM (a
// ";"-separated list tried in order), `display` DISPLAY for X11,
// `waylandDisplay` WAYLAND_DISPLAY. Null and empty mean unset.
bool HasGraphicalDisplay(const char* platform, const char* display, const char* waylandDisplay);

}  // namespace korvane

// Qt's own texts (the file dialog, the standard buttons) in French, as the
// program's are: Qt's translations as the system installed them. False when
// they are missing; Qt then speaks English.
bool InstallQtFrench(QCoreApplication& application);

// A message box as this program shows them: in the middle of the screen
// rather than over its parent window, its buttons centred and standing in the
// order they were added whatever the desktop's habit.
class TMessageBox : public QMessageBox {
  Q_OBJECT
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool styled_ = false;
};

// A label for a path, or a status line holding one, that may not fit: the
// middle of a text wider than the label gives way to "…", and the whole
// text is then its tooltip. A layout may make it as narrow as it likes, so a
// long path never widens the window.
class TElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }
  // As wide as the whole text.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString full_;
};

class TForm1Qt : public QMainWindow, private TForm1View {
  Q_OBJECT
 public:
  // `commandLineArgument` is the program's first argument, if it was given
  // one, as the system handed it over (bytes, not decoded). `convert` stands
  // in for the conversion in tests.
  explicit TForm1Qt(std::optional<std::string> commandLineArgument = std::nullopt,
                    TForm1::TConvert convert = {}, QWidget* parent = nullptr);
  ~TForm1Qt() override;

  TForm1Qt(const TForm1Qt&) = delete;
  TForm1Qt& operator=(const TForm1Qt&) = delete;

  // The controls, named as the rest of the program knows them. The window
  // owns them.
  QPushButton* Button1 = nullptr;  // "Fichier source"
  QPushButton* Button2 = nullptr;  // "Traitement"
  TElidingLabel* Label1 = nullptr;  // shows the source path
  QFileDialog* OpenDialog1 = nullptr;
  TElidingLabel* Label2 = nullptr;  // shows the destination path
  QStatusBar* StatusBar1 = nullptr;
  QLabel* Label3 = nullptr;        // "Fichier destination :"

  // The behaviour this window shows.
  TForm1 Form1;

  // The one text of the status bar, whole.
  QString StatusText() const;

  // The file system's bytes of the local files a drag carries, in order; an
  // item that is no local file is an empty path.
  static std::vector<std::string> DroppedPaths(const QMimeData* data);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowTitle(const std::string& text) override;
  void ShowSourcePath(const std::string& text) override;
  void ShowDestinationPath(const std::string& text) override;
  void ShowStatus(const std::string& text) override;
  void EnableConvert(bool enabled) override;
  void FocusConvert() override;
  std::optional<TOpenDialogChoice> AskSourceFile(const TOpenDialog& dialog) override;
  bool AskReplace(const std::string& title, const std::string& text) override;
  bool AskLeaveOutUnpackaged(const std::string& title, const std::string& text) override;
  // A question answered "&Oui" (the default) or "&Non" (Escape, the title
  // bar's close button); true for "&Oui".
  bool AskYesNo(QMessageBox::Icon icon, const char* name, const std::string& title,
                const std::string& text);
  void ShowConversionFailed(const std::string& title, const std::string& text) override;
  void ShowWarnings(const std::string& title, const std::string& text) override;
  void ShowChanges(const std::string& title, const std::string& text) override;
  void OpenGuide(const std::string& path) override;

  // The steps of the constructor.
  void SetUpFontAndColours();
  void CreateButtons(QWidget* client);
  void CreateLabels(QWidget* client);
  void CreateStatusBar();
  void CreateOpenDialog();
  void SetUpKeyboard();
  // Label1 and Label2 as wide as their text, up to the window's right edge.
  void PlacePathLabels();

  void ActivateLater();
  void CloseLeftOverPopups();

  TElidingLabel* statusPanel_ = nullptr;
};
