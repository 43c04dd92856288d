#pragma once

// The main window: choice of the source, the conversion command, the status
// line and the conversion of a file named on the command line.

#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <optional>
#include <string>

#include "UFileAsc.h"

class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QPushButton;
class QStatusBar;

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

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // `commandLineArgument` is the program's first argument, if it was given
  // one, as the system handed it over (bytes, not yet decoded).
  explicit TForm1(std::optional<std::string> commandLineArgument = std::nullopt,
                  QWidget* parent = nullptr);
  ~TForm1() override;

  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The controls, named as the rest of the program knows them. The window
  // owns them.
  QPushButton* Button1 = nullptr;  // "Fichier source"
  QPushButton* Button2 = nullptr;  // "Traitement"
  QLabel* Label1 = nullptr;        // the source path; the conversion reads it
  QFileDialog* OpenDialog1 = nullptr;
  QLabel* Label2 = nullptr;        // the destination path
  QStatusBar* StatusBar1 = nullptr;
  QLabel* Label3 = nullptr;        // "Fichier destination :"

  // The command-line conversion has still to be considered.
  bool AutoRunPending = true;

  // The one text of the status bar.
  QString StatusText() const;

  // The destination shown and asked about for a source: the file the
  // conversion writes. Where file names ignore case it is spelt ".ASC".
  static QString DestinationFor(const QString& sourcePath);

 public slots:
  void Button1Click();
  void Button2Click();
  void FormActivate();
  void FormCreate();

  // What choosing `path` in the file dialog does, for a path that came some
  // other way (a drop on the window).
  void ChooseSource(const QString& path);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void SetStatusText(const QString& text);
  void SetCaption(const QString& text);
  void SetPathLabel(QLabel* label, const QString& text);
  void ResetToWaiting(const QString& status);
  bool AskReplace(const QString& destination);
  void ShowConversionFailed();
  void ActivateOnce();

  QLabel* statusPanel_ = nullptr;
  std::optional<std::string> commandLineArgument_;
  bool activationQueued_ = false;
  QString lastChosenFile_;
  QString lastNameFilter_;
};
