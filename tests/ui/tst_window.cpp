// The Qt window's own wiring, driven as a user drives it: real buttons, the
// real file dialog, the real message boxes, drops and activation, the real
// conversion on files in a temporary folder. The behaviour's rules themselves
// are tables in test_form1.cpp.

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QCompleter>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UKorvaneQt.h"

namespace {

// Runs whole user sessions against a TForm1Qt and checks what the window shows, which dialogs it
// opened and what landed on disk. A typical test writes its files, builds a form and a
// DialogDriver bound to it, queues the answers, then clicks, types or drops. That action returns
// only once its modal dialogs are closed, so an answer has to be queued before the action that
// needs it. The driver answers from inside the dialog's own event loop and leaves a record in
// seen, which the test compares afterwards together with expectState.
const QByteArray kNetlist =
    "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n"
    "*PARTLIST,2\r\n"
    "R1,10k,10k,PACKAGE=RES40\r\n"
    "U1,LM358,LM358,PACKAGE=DIL08\r\n"
    "\r\n"
    "*NETLIST,1\r\n"
    "N1,2\r\n"
    "U1,PS,3\r\n"
    "R1,PS,1\r\n"
    "\r\n"
    "*GATES,0\r\n";
// Ends before any "*PARTLIST" line, which is the reason given in the last line of kFailedText.
const QByteArray kNotANetlist = "hello\r\n";
// Enough to tell a converted file from the "ancien" text that tests plant as an older destination;
// the rest of the output is not compared here.
const QByteArray kPadsStart = "!PADS-POWERPCB-V3.0-BASIC!\r\n";

// These texts are compared with the window's character by character, accents included, so a
// wording changed in the window has to change here too.
const QString kWaitingStatus = QStringLiteral("Selectionner un fichier");
// Shown after the replace question is refused; a cancelled file dialog goes back to kWaitingStatus
// instead.
const QString kRefusedStatus = QStringLiteral("Selectionner le fichier source");
const QString kReadyStatus = QStringLiteral("Cliquer sur le bouton \"Traitement\"");
const QString kFilterSdf = QStringLiteral("Netlist d'ISIS (*.sdf)");
const QString kFilterAll = QStringLiteral("Tous les fichier (*.*)");
const QString kFailedText = QStringLiteral(
    "Erreur lors du traitement :\n"
    "Verifier que le fichier source est bien un fichier netlist d'ISIS\n"
    "fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS");

// What a modal dialog looked like when it was answered.
struct SeenDialog {
  // describe() also stores "list", for a dialog that is neither of these but holds a plain text
  // field, and leaves it empty for anything else.
  QString type;  // "file" or "box"
  QString objectName;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Sorted by screen position for a message box only; a list dialog's buttons come in the order
  // findChildren returns them, and a file dialog's are not recorded.
  QStringList buttons;  // left to right
  QString defaultButton;
  QString focusButton;
  // Read before the answer is given, so it shows which status the window had already set when it
  // opened the dialog.
  QString statusWhileOpen;
  QStringList nameFilters;
  QString selectedFilter;
  // What the dialog had selected on opening, before the answer touched it; this is how tests see
  // that it remembers the last file.
  QStringList selectedFiles;
  bool sizeGrip = false;
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  bool readOnly = false;    // a box's text field
  bool selectable = false;  // its text, by mouse and keyboard
};

// Answers the modal dialogs the window opens, in order, from the event loop
// the dialog itself runs; records each one. A dialog nobody planned for is
// counted and closed, one an answer left open is rejected: a mistake in the
// window fails the test instead of hanging it.
class DialogDriver : public QObject {
 public:
  using Answer = std::function<void(QWidget*)>;

  // A filter on the application sees the events of every widget, so dialogs the form creates later
  // are caught without the form knowing about the driver.
  explicit DialogDriver(const TForm1Qt& form) : form_(form) {
    qApp->installEventFilter(this);
  }
  ~DialogDriver() override { qApp->removeEventFilter(this); }

  // Answers are used first in, first out, one for each dialog, whatever its kind. Returning the
  // driver lets a test chain them in the order the dialogs will appear.
  DialogDriver& then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
  }

  std::vector<SeenDialog> seen;
  // Dialogs that found the queue empty. They are recorded in seen as well, so a test that checks
  // the size of seen notices them too.
  int unplanned = 0;
  // Dialogs still showing after their answer ran, for instance because click() found no button
  // with that text.
  int leftOpen = 0;
  bool allAnswered() const { return answers_.empty(); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The Show event arrives before the dialog's own loop is running. The zero timer puts the
    // answer off until that loop turns, when the dialog is laid out and can be closed.
    if (event->type() == QEvent::Show && object->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(object);
      // Leaves out windows that are not dialogs, such as the form itself or a completion list.
      if (widget->isWindow() && qobject_cast<QDialog*>(widget) != nullptr) {
        ++shows_;
        QTimer::singleShot(0, this, &DialogDriver::answer);
      }
    }
    // False lets the event go on to its widget; true would swallow the Show event.
    return false;
  }

 private:
  void answer() {
    // A QPointer turns null if the answer destroys the dialog, and the check made later from the
    // timer relies on that.
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // Recorded first, because the answer normally closes the dialog and may change its filter or
    // its selection.
    seen.push_back(describe(modal));
    if (answers_.empty()) {
      ++unplanned;
      modal->close();
    } else {
      // Taken off the queue before it runs: an answer may turn the event loop itself, and a dialog
      // answered meanwhile must get the next entry, not this one again.
      Answer next = std::move(answers_.front());
      answers_.pop_front();
      next(modal);
    }
    // The window keeps its file dialog: a later showing is not this one.
    QTimer::singleShot(0, this, [this, modal, showing = shows_] {
      // The same dialog object may have been closed and shown again before this timer fires. A
      // changed show count tells that apart from a dialog the answer failed to close. Rejecting a
      // dialog that is still open lets the blocked call return, so the test can go on and report
      // it.
      if (modal != nullptr && modal->isVisible() && shows_ == showing) {
        ++leftOpen;
        if (auto* dialog = qobject_cast<QDialog*>(modal.data())) dialog->done(QDialog::Rejected);
      }
    });
  }

  SeenDialog describe(QWidget* modal) const {
    SeenDialog d;
    d.objectName = modal->objectName();
    d.title = modal->windowTitle();
    d.statusWhileOpen = form_.StatusText();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      d.type = QStringLiteral("box");
      d.text = box->text();
      d.icon = box->icon();
      QList<QAbstractButton*> buttons = box->buttons();
      // QMessageBox does not promise to list its buttons in visual order, so they are sorted by
      // the x of their top left corners on screen.
      std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
      });
      for (QAbstractButton* button : buttons) d.buttons << button->text();
      if (box->defaultButton() != nullptr) d.defaultButton = box->defaultButton()->text();
      // Asks the box and not the application, so that the answer holds even when the window system
      // has not made the box the active window.
      if (auto* focused = qobject_cast<QAbstractButton*>(box->focusWidget()))
        d.focusButton = focused->text();
    } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      d.type = QStringLiteral("file");
      d.nameFilters = files->nameFilters();
      d.selectedFilter = files->selectedNameFilter();
      d.selectedFiles = files->selectedFiles();
      d.sizeGrip = files->isSizeGripEnabled();
      d.fileMode = files->fileMode();
    } else if (auto* field = modal->findChild<QPlainTextEdit*>()) {
      d.type = QStringLiteral("list");
      d.text = field->toPlainText();
      d.readOnly = field->isReadOnly();
      const Qt::TextInteractionFlags both = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
      // Compares with both flags, since a bare & would be satisfied by selection with the mouse
      // alone.
      d.selectable = (field->textInteractionFlags() & both) == both;
      for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) d.buttons << button->text();
      if (auto* focused = qobject_cast<QAbstractButton*>(modal->focusWidget())) d.focusButton = focused->text();
    }
    return d;
  }

  // The form must outlive the driver. Tests declare the form first, so the driver is destroyed
  // before it.
  const TForm1Qt& form_;
  std::deque<Answer> answers_;
  int shows_ = 0;
};

// Answers.
DialogDriver::Answer choose(const QString& path, const QString& filter = {}) {
  // Captures copies, because the answer runs long after this function has returned and its
  // arguments may be gone.
  return [path, filter](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // A dialog of another kind is closed, so the run goes on and the test's own checks show the
    // mismatch.
    if (dialog == nullptr) {
      modal->close();
      return;
    }
    if (!filter.isEmpty()) dialog->selectNameFilter(filter);
    // The acceptance that follows goes through the QDialog base because QFileDialog declares
    // accept() protected; being virtual, the call still reaches the file dialog's own version and
    // its checks.
    dialog->selectFile(path);
    // "Open": the dialog checks the file as when the button is pressed.
    static_cast<QDialog*>(dialog)->accept();
  };
}

DialogDriver::Answer press(Qt::Key key) {
  // Sent to the dialog itself and not to a child, so Return takes the default button and Escape
  // rejects.
  return [key](QWidget* modal) { QTest::keyClick(modal, key); };
}

DialogDriver::Answer click(const QString& text) {
  return [text](QWidget* modal) {
    // The text must match exactly, "&" included. The first visible match ends the loop, since the
    // click may close the dialog these buttons belong to. With no match nothing is clicked and the
    // driver counts the dialog as left open.
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
      if (button->text() == text && button->isVisible())
        return QTest::mouseClick(button, Qt::LeftButton);
  };
}

DialogDriver::Answer closeByTitleBar() {
  return [](QWidget* modal) { modal->close(); };
}

DialogDriver::Answer thenFilterAndCancel(const QString& filter) {
  return [filter](QWidget* modal) {
    // The filter is changed before Escape, so that a test can tell whether a cancelled dialog's
    // filter is kept.
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) dialog->selectNameFilter(filter);
    QTest::keyClick(modal, Qt::Key_Escape);
  };
}

// What a choice in the file dialog does, without the dialog.
void chooseDirectly(TForm1Qt& form, const QString& path) {
  // Passes the path as the file system's bytes, the form the window keeps it in. The replace
  // question still opens if the destination exists, so it needs an answer queued.
  form.Form1.ChooseSource(QFile::encodeName(path).toStdString());
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  // A missing file reads as empty, which fails the startsWith checks just as wrong content would.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls init and cleanup around
// each one, and around each row of a slot that has a _data partner. A new test therefore has to be
// declared here as a slot, or it is never run.
class TestWindow : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void startsWaitingForASource();
  void choosingAndConverting();
  void failedConversionKeepsTraitementEnabled();
  void replaceQuestion_data();
  void replaceQuestion();
  void cancelResetsAndDialogRemembers();
  void pathsAreShownAsTheyAre();
  void automaticConversion_data();
  void automaticConversion();
  void failedAutomaticConversionShowsOneBox();
  void droppingAFile();
  void warningsBox();
  void fileNamesThatAreNotUtf8();
  void qtSpeaksFrench();
  void keysPressTheFocusedButton_data();
  void keysPressTheFocusedButton();
  void completionListGoesWithTheDialog();
  void helpKeyOpensTheGuide();
  void screenshotForTheGuide();
  void theSameBoardAgainWithTheKeyboard();
  void failureWithAnOldDestination();
  void longPathsAreElided();
  void partsWithoutAPackage_data();
  void partsWithoutAPackage();
  void changesSinceTheLastConversion_data();
  void changesSinceTheLastConversion();

 private:
  QString makeFile(const QString& name, const QByteArray& bytes);
  void show(TForm1Qt& form);
  void showActive(TForm1Qt& form);
  void expectState(const TForm1Qt& form, const QString& source, const QString& destination,
                   bool traitementEnabled, const QString& status);

  // Optional so that each test can have a new folder: QTemporaryDir deletes its folder when it is
  // destroyed.
  std::optional<QTemporaryDir> dir_;
};

// The driver reads and presses Qt widgets, and a platform's native dialog would offer none. The
// translation has to be in place before a form opens a dialog, since answers look for texts such
// as "&Oui".
void TestWindow::initTestCase() {
  // The dialogs under test are Qt's own, whatever platform runs the tests.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // As the program does: Qt's own texts in French.
  QVERIFY(InstallQtFrench(*qApp));
}

// Stands in for the desktop's browser: records the addresses it is given.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // QDesktopServices calls this by its name, so it must remain a slot called "open" that takes one
  // QUrl.
  void open(const QUrl& url) { opened.append(url); }
};

void TestWindow::init() {
  dir_.emplace();
  QVERIFY(dir_->isValid());
}

void TestWindow::cleanup() { dir_.reset(); }

QString TestWindow::makeFile(const QString& name, const QByteArray& bytes) {
  const QString path = dir_->filePath(name);
  // The name may contain folders, as in "wm/alim.sdf", and opening a file does not create them.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // An empty path reports the failure, which callers can check. An existing file is emptied first,
  // and tests use that to edit a source in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

// A form built with a command line converts during this call, so the answers to any box from that
// conversion must be queued before it.
void TestWindow::show(TForm1Qt& form) {
  form.show();
  // The first activation is handled from the event loop.
  QCoreApplication::processEvents();
}

void TestWindow::showActive(TForm1Qt& form) {
  show(form);
  // Keys go where the focus is, in the active window, as a keyboard's do.
  form.activateWindow();
  // Without waiting for activation the focus may not be in the window yet, and a typed key would
  // miss the control under test.
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

void TestWindow::expectState(const TForm1Qt& form, const QString& source,
                             const QString& destination, bool traitementEnabled,
                             const QString& status) {
  // A failed check here leaves only this helper. Qt Test still marks the test as failed, but the
  // lines after the call run.
  QCOMPARE(form.windowTitle(), source.isEmpty() ? QStringLiteral("Korvane")
                                                : QStringLiteral("Korvane : ") + source);
  // Reads the text as drawn, which the label shortens when it is too wide, so this helper suits
  // paths that fit.
  QCOMPARE(form.Label1->text(), source);
  QCOMPARE(form.Label2->text(), destination);
  QCOMPARE(form.Button2->isEnabled(), traitementEnabled);
  QCOMPARE(form.StatusText(), status);
}

void TestWindow::startsWaitingForASource() {
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  expectState(form, {}, {}, false, kWaitingStatus);
  // With no file on the command line there is nothing to run, and the flag stays set after the
  // first activation.
  QVERIFY(form.Form1.AutoRunPending);
  QCOMPARE(form.Button1->text(), QStringLiteral("Fichier source"));
  QCOMPARE(form.Button2->text(), QStringLiteral("Traitement"));
  QCOMPARE(form.Label3->text(), QStringLiteral("Fichier destination :"));
  QVERIFY(form.Label3->autoFillBackground());
  QCOMPARE(form.Label3->palette().color(QPalette::Window), QColor(Qt::white));
  QCOMPARE(form.font().pixelSize(), 11);
  // One text area across the whole bar.
  const QList<QLabel*> panels =
      form.StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(panels.size(), 1);
  QCOMPARE(panels.front()->text(), kWaitingStatus);
  // A panel sized to its text alone would leave long messages cut although the bar still has room.
  QVERIFY(panels.front()->width() > form.StatusBar1->width() / 2);
  // Keyboard: "Fichier source" first, then "Traitement".
  QCOMPARE(form.focusWidget(), form.Button1);
  // Steps over whatever else is in the focus chain and stops at the first of the two buttons. The
  // chain is circular, so the walk ends even if "Traitement" is not in it.
  QWidget* next = form.Button1->nextInFocusChain();
  while (next != form.Button1 && next != form.Button2) next = next->nextInFocusChain();
  QCOMPARE(next, form.Button2);
  QCOMPARE(driver.seen.size(), std::size_t{0});
}

void TestWindow::choosingAndConverting() {
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);

  // Queued before the click, which returns only once the dialog has been answered.
  driver.then(choose(source));
  form.Button1->click();
  expectState(form, source, destination, true, kReadyStatus);

  form.Button2->click();
  // Success disables "Traitement", so the same choice cannot be converted twice by accident;
  // choosing a source again enables it.
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));

  // The destination now exists: choosing the source again asks first.
  driver.then(choose(source)).then(click(QStringLiteral("&Oui")));
  form.Button1->click();
  expectState(form, source, destination, true, kReadyStatus);
  // The two file dialogs and then the question, which is why the question is at index 2.
  QCOMPARE(driver.seen.size(), std::size_t{3});
  QCOMPARE(driver.seen[2].objectName, QStringLiteral("ReplaceQuestion"));
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

void TestWindow::failedConversionKeepsTraitementEnabled() {
  const QString source = makeFile(QStringLiteral("faux.sdf"), kNotANetlist);
  const QString destination = dir_->filePath(QStringLiteral("faux.asc"));
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  // The destination does not exist yet, so this choice opens no question and the only answer
  // needed is for the error box.
  chooseDirectly(form, source);

  driver.then(click(QStringLiteral("OK")));
  form.Button2->click();
  QCOMPARE(driver.seen.size(), std::size_t{1});
  const SeenDialog& box = driver.seen[0];
  QCOMPARE(box.objectName, QStringLiteral("ConversionFailed"));
  QCOMPARE(box.title, QStringLiteral("tst_window"));
  QCOMPARE(box.text, kFailedText);
  QCOMPARE(box.icon, QMessageBox::NoIcon);
  QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
  // The status announced before the conversion is still there while the box is up; "non traité"
  // replaces it only after the box is closed.
  QCOMPARE(box.statusWhileOpen, QStringLiteral("Traitement en cours de ") + source);
  expectState(form, source, destination, true, source + QStringLiteral(" non traité"));
  // A conversion that fails must not leave a partial or empty destination behind.
  QVERIFY(!QFileInfo::exists(destination));

  // Mended in place, the same path converts on the next try.
  QVERIFY(!makeFile(QStringLiteral("faux.sdf"), kNetlist).isEmpty());
  // No new choice is made: the second click has to read the file again instead of relying on
  // anything kept from the failed try.
  form.Button2->click();
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));
  QCOMPARE(driver.seen.size(), std::size_t{1});
  QCOMPARE(driver.unplanned, 0);
}

void TestWindow::replaceQuestion_data() {
  // The column holds a function, so each row says how the question is answered and the test body
  // stays the same for all of them.
  QTest::addColumn<DialogDriver::Answer>("answer");
  QTest::addColumn<bool>("replace");
  QTest::newRow("Oui") << click(QStringLiteral("&Oui")) << true;
  QTest::newRow("Enter takes the default") << press(Qt::Key_Return) << true;
  // Only "Oui" replaces. Escape and the title bar count as "Non", so leaving the box in any other
  // way never agrees to the replacement.
  QTest::newRow("Non") << click(QStringLiteral("&Non")) << false;
  QTest::newRow("Escape") << press(Qt::Key_Escape) << false;
  QTest::newRow("closed by the title bar") << closeByTitleBar() << false;
}

void TestWindow::replaceQuestion() {
  QFETCH(DialogDriver::Answer, answer);
  QFETCH(bool, replace);
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = makeFile(QStringLiteral("alim.asc"), "ancien\r\n");
  // Its own destination, autre.asc, does not exist, so choosing this file asks nothing and leaves
  // the window ready. A refusal afterwards must clear that earlier choice too.
  const QString previous = makeFile(QStringLiteral("autre.sdf"), kNetlist);
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  // From a window that was ready for another file.
  chooseDirectly(form, previous);

  driver.then(choose(source)).then(answer);
  form.Button1->click();

  // The file dialog and the question; choosing the earlier file directly must have opened nothing.
  QCOMPARE(driver.seen.size(), std::size_t{2});
  const SeenDialog& question = driver.seen[1];
  QCOMPARE(question.title, QStringLiteral("Information"));
  QCOMPARE(question.icon, QMessageBox::Information);
  QCOMPARE(question.text,
           QStringLiteral("Voulez vous remplacer le fichier :\n") + destination);
  QCOMPARE(question.buttons, (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
  QCOMPARE(question.defaultButton, QStringLiteral("&Oui"));
  QCOMPARE(question.focusButton, QStringLiteral("&Oui"));
  QCOMPARE(driver.leftOpen, 0);
  // After a refusal neither file is kept, not even the one the window was ready for.
  if (replace)
    expectState(form, source, destination, true, kReadyStatus);
  else
    expectState(form, {}, {}, false, kRefusedStatus);
  // Asking replaces nothing by itself.
  QCOMPARE(readAll(destination), QByteArray("ancien\r\n"));
}

void TestWindow::cancelResetsAndDialogRemembers() {
  // The extension is not .sdf, so only the "*.*" entry lists this file, and the destination must
  // still be carte.asc.
  const QString source = makeFile(QStringLiteral("carte.net"), kNetlist);
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);

  // Chosen through the second filter entry.
  driver.then(choose(source, kFilterAll));
  form.Button1->click();
  expectState(form, source, dir_->filePath(QStringLiteral("carte.asc")), true, kReadyStatus);

  // Cancelled after switching back to the first entry ...
  driver.then(thenFilterAndCancel(kFilterSdf));
  form.Button1->click();
  // Cancelling is not the same as keeping: the source chosen a moment ago is cleared.
  expectState(form, {}, {}, false, kWaitingStatus);

  // ... which the next opening does not keep.
  driver.then(press(Qt::Key_Escape));
  form.Button1->click();
  expectState(form, {}, {}, false, kWaitingStatus);

  QCOMPARE(driver.seen.size(), std::size_t{3});
  const SeenDialog& first = driver.seen[0];
  QCOMPARE(first.type, QStringLiteral("file"));
  QCOMPARE(first.nameFilters, (QStringList{kFilterSdf, kFilterAll}));
  QCOMPARE(first.selectedFilter, kFilterSdf);
  QCOMPARE(first.fileMode, QFileDialog::ExistingFile);
  QVERIFY(first.sizeGrip);
  // The second opening shows the filter and file accepted in the first. The third shows them again
  // although the second was switched to the .sdf entry and cancelled, so only an accepted dialog
  // updates what is remembered.
  for (std::size_t i = 1; i < 3; ++i) {
    QCOMPARE(driver.seen[i].selectedFilter, kFilterAll);
    QCOMPARE(driver.seen[i].selectedFiles, QStringList{source});
  }
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

void TestWindow::pathsAreShownAsTheyAre() {
  // Each oddity has a meaning in Qt: "&" marks an access key, "[*]" stands for the modified mark
  // in a window title, and tags may switch a label to rich text. The slash inside "</b>" also
  // separates folders, so the file lies in a folder named "b>".
  const QString source = makeFile(QStringLiteral("R&D [*] <b>x</b>/a&b.sdf"), kNetlist);
  QVERIFY(!source.isEmpty());
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  chooseDirectly(form, source);
  QCOMPARE(form.Label1->text(), source);
  // The title as handed to the window system, after Qt has dealt with "[*]"; windowTitle() would
  // return the text before that step.
  QCOMPARE(form.windowHandle()->title(), QStringLiteral("Korvane : ") + source);
  // An "&" drawn as an access-key marker would take no room.
  QLabel withoutAmpersands;
  // Same font and same plain text as the real label, so the missing ampersands alone can explain a
  // difference in width.
  withoutAmpersands.setFont(form.Label1->font());
  withoutAmpersands.setTextFormat(Qt::PlainText);
  withoutAmpersands.setText(QString(source).remove(u'&'));
  QVERIFY(form.Label1->sizeHint().width() > withoutAmpersands.sizeHint().width());

  form.Button2->click();
  QVERIFY(readAll(dir_->filePath(QStringLiteral("R&D [*] <b>x</b>/a&b.asc")))
              .startsWith(kPadsStart));
  QCOMPARE(driver.seen.size(), std::size_t{0});
}

void TestWindow::automaticConversion_data() {
  QTest::addColumn<QString>("argument");  // relative to the folder; "-" for none
  QTest::addColumn<QString>("kind");      // "file", "folder" or "none"
  QTest::addColumn<QString>("destination");
  // The argument's rules are in test_form1.cpp; here, that Qt's activation
  // reaches them once, whether it converts or not.
  QTest::newRow("sdf") << "alim.sdf" << "file" << "alim.asc";
  QTest::newRow("no argument") << "-" << "none" << "";
  QTest::newRow("missing file") << "absent.sdf" << "none" << "";
}

void TestWindow::automaticConversion() {
  QFETCH(QString, argument);
  QFETCH(QString, kind);
  QFETCH(QString, destination);
  // An empty optional stands for a program started without an argument.
  std::optional<std::string> commandLine;
  QString source;
  if (argument != QStringLiteral("-")) {
    source = dir_->filePath(argument);
    commandLine = QFile::encodeName(source).toStdString();
  }
  if (kind == QStringLiteral("file")) QVERIFY(!makeFile(argument, kNetlist).isEmpty());
  if (kind == QStringLiteral("folder")) QVERIFY(QDir(dir_->path()).mkdir(argument));
  // An existing destination is replaced without a question.
  const QString destinationPath = destination.isEmpty() ? QString() : dir_->filePath(destination);
  // The old file is planted before the form exists, and the check for zero dialogs at the end
  // shows that it was replaced unasked.
  if (!destination.isEmpty()) QVERIFY(!makeFile(destination, "ancien").isEmpty());

  TForm1Qt form(commandLine);
  DialogDriver driver(form);
  show(form);
  const bool converts = !destination.isEmpty();
  if (converts) {
    expectState(form, source, destinationPath, false, source + QStringLiteral(" traité"));
    QVERIFY(readAll(destinationPath).startsWith(kPadsStart));
    QVERIFY(!form.Form1.AutoRunPending);
    // Removed so that a second conversion would betray itself by creating the file again.
    QVERIFY(QFile::remove(destinationPath));
  } else {
    expectState(form, {}, {}, false, kWaitingStatus);
    // The flag is still set here, yet the activations below must not convert the file that has
    // turned up in the meantime.
    QVERIFY(form.Form1.AutoRunPending);
    // Not even once the file turns up.
    if (kind == QStringLiteral("none") && !source.isEmpty())
      QVERIFY(!makeFile(argument, kNetlist).isEmpty());
  }

  // Qt may report activation again and again; the conversion stays done once.
  QEvent activate(QEvent::WindowActivate);
  // Activation is reported by a hand-sent event, by hiding and showing the window, and by a second
  // event, so one guarded route alone would not pass.
  QApplication::sendEvent(&form, &activate);
  form.hide();
  form.show();
  form.activateWindow();
  QCoreApplication::processEvents();
  QApplication::sendEvent(&form, &activate);
  QCoreApplication::processEvents();
  // For "alim.sdf" this looks for alim.asc, which must not have come back after its removal.
  QVERIFY(!QFileInfo::exists(dir_->filePath(QFileInfo(argument).completeBaseName() + ".asc")));
  QCOMPARE(driver.seen.size(), std::size_t{0});
}

void TestWindow::failedAutomaticConversionShowsOneBox() {
  const QString source = makeFile(QStringLiteral("faux.sdf"), kNotANetlist);
  TForm1Qt form(QFile::encodeName(source).toStdString());
  DialogDriver driver(form);
  // Queued before the window is shown: the conversion starts with the first activation and its box
  // opens inside show().
  driver.then(click(QStringLiteral("OK")));
  show(form);
  QCOMPARE(driver.seen.size(), std::size_t{1});
  QCOMPARE(driver.seen[0].objectName, QStringLiteral("ConversionFailed"));
  QCOMPARE(driver.seen[0].statusWhileOpen, QStringLiteral("Traitement en cours de ") + source);
  expectState(form, source, dir_->filePath(QStringLiteral("faux.asc")), true,
              source + QStringLiteral(" non traité"));

  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  QCoreApplication::processEvents();
  // Another activation must neither retry the failed conversion nor show its box again.
  QCOMPARE(driver.seen.size(), std::size_t{1});
  QCOMPARE(driver.unplanned, 0);
}

void TestWindow::droppingAFile() {
  const QString first = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString second = makeFile(QStringLiteral("autre.sdf"), kNetlist);
  QVERIFY(!makeFile(QStringLiteral("alim.asc"), "ancien").isEmpty());
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);

  // Plays the two steps of a drag and returns whether the window accepted the first. The enter
  // event is ignored beforehand, so an acceptance can only come from the window. The drop is sent
  // only after an acceptance, and the event loop then turns so that work put off by the window is
  // done before the checks.
  const auto drop = [&form](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &dropped);
    QCoreApplication::processEvents();
    return true;
  };

  // Refused: nothing that is an existing local file comes first.
  QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/a.sdf")), QUrl::fromLocalFile(first)}));
  QVERIFY(!drop({QUrl::fromLocalFile(dir_->filePath(QStringLiteral("absent.sdf")))}));
  // A folder exists and is local, but it is not a file and is refused all the same.
  QVERIFY(!drop({QUrl::fromLocalFile(dir_->path())}));
  expectState(form, {}, {}, false, kWaitingStatus);

  // The first of several, asked about its existing destination like a choice.
  driver.then(press(Qt::Key_Escape));
  // True means only that the drag was accepted; the question it led to is answered with Escape, so
  // nothing ends up chosen.
  QVERIFY(drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
  QCOMPARE(driver.seen.size(), std::size_t{1});
  QCOMPARE(driver.seen[0].objectName, QStringLiteral("ReplaceQuestion"));
  expectState(form, {}, {}, false, kRefusedStatus);

  driver.then(click(QStringLiteral("&Oui")));
  QVERIFY(drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
  expectState(form, first, dir_->filePath(QStringLiteral("alim.asc")), true, kReadyStatus);

  // While the question is open the window takes no drop: it is refused, not
  // kept for after the box.
  bool droppedWhileOpen = true;
  // The flag starts as true, so the test also fails if this answer never runs. The drop is tried
  // from inside the open question, and only then is the question closed.
  driver.then([&](QWidget* modal) {
    droppedWhileOpen = drop({QUrl::fromLocalFile(second)});
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  QVERIFY(drop({QUrl::fromLocalFile(first)}));
  QVERIFY(!droppedWhileOpen);
  // Gives a drop that had been put off the chance to show itself; a fourth dialog or a chosen file
  // would reveal it.
  QCoreApplication::processEvents();
  QCOMPARE(driver.seen.size(), std::size_t{3});
  expectState(form, {}, {}, false, kRefusedStatus);
  QCOMPARE(driver.unplanned, 0);
}

void TestWindow::warningsBox() {
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  // No small netlist gives 25 warnings of every kind; the real conversion
  // runs and the outcome gets them.
  TForm1Qt form(std::nullopt, [](const std::string& path, korvane::ConversionOutcome* outcome) {
    // The wrapper runs in place of the window's usual conversion and adds its warnings after the
    // real one has filled the outcome.
    const bool ok = korvane::ConvertNetlist(path, outcome);
    for (std::size_t i = 1; i <= 25; ++i)
      outcome->stats.warnings.push_back({i, "avertissement " + std::to_string(i)});
    return ok;
  });
  DialogDriver driver(form);
  show(form);
  chooseDirectly(form, source);

  driver.then(press(Qt::Key_Return));
  form.Button2->click();
  QCOMPARE(driver.seen.size(), std::size_t{1});
  const SeenDialog& box = driver.seen[0];
  QCOMPARE(box.objectName, QStringLiteral("ConversionWarnings"));
  QCOMPARE(box.title, QStringLiteral("Attention"));
  QCOMPARE(box.icon, QMessageBox::Warning);
  QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
  QCOMPARE(box.statusWhileOpen, source + QStringLiteral(" traité"));
  const QStringList lines = box.text.split(u'\n');
  // One heading, the first 20 warnings and one line for the remaining 5.
  QCOMPARE(lines.size(), 22);
  QCOMPARE(lines.first(), QStringLiteral("« alim.asc » a été écrit, mais :"));
  QCOMPARE(lines.at(1), QStringLiteral("ligne 1 : avertissement 1"));
  QCOMPARE(lines.at(20), QStringLiteral("ligne 20 : avertissement 20"));
  QCOMPARE(lines.last(), QStringLiteral("… et 5 autres avertissements"));
  // The text put in the box must have plain line feeds; a carriage return left over would also
  // spoil the split into lines above.
  QVERIFY(!box.text.contains(u'\r'));
  // Warnings do not make a failure: the status says "traité" and "Traitement" is disabled as after
  // any success.
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

void TestWindow::fileNamesThatAreNotUtf8() {
  // "café.sdf" in Latin-1: Qt cannot name it in a QString, so the window
  // keeps its bytes and only shows it.
  const std::string folder = QFile::encodeName(dir_->path()).toStdString();
  const std::string source = folder + "/caf\xE9.sdf";
  const std::string written = folder + "/caf\xE9.asc";
  // The byte E9 alone is not UTF-8, so the screen shows U+FFFD in its place.
  const QString shown = dir_->filePath(QStringLiteral("caf\uFFFD.sdf"));
  const QByteArray netlist = kNetlist;
  // Written through the standard library, which passes the bytes on unchanged, where a QFile would
  // need the name as a QString.
  std::ofstream(source, std::ios::binary).write(netlist.constData(), netlist.size());

  {
    // Named on the command line.
    TForm1Qt form(source);
    DialogDriver driver(form);
    show(form);
    expectState(form, shown, dir_->filePath(QStringLiteral("caf\uFFFD.asc")), false,
                shown + QStringLiteral(" traité"));
    // What is kept is the original bytes, not the text with the replacement mark, which would name
    // no file on disk.
    QCOMPARE(form.Form1.SourcePath(), source);
    // Succeeds only if the destination was written under the raw bytes. It also clears the way for
    // the next form, which would otherwise ask about replacing the file.
    QVERIFY(std::filesystem::remove(written));
    QCOMPARE(driver.seen.size(), std::size_t{0});
  }
  {
    // Dropped: the URL keeps the bytes percent-encoded.
    TForm1Qt form;
    DialogDriver driver(form);
    show(form);
    QMimeData data;
    // Byte E9 becomes %E9 while the slashes stay as they are, and fromEncoded takes the result as
    // already encoded, so the name never passes through a QString.
    data.setUrls(
        {QUrl::fromEncoded("file://" + QByteArray::fromStdString(source).toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &dropped);
    QCoreApplication::processEvents();
    QCOMPARE(form.Form1.SourcePath(), source);
    QCOMPARE(form.Label1->text(), shown);
    form.Button2->click();
    QVERIFY(std::filesystem::exists(written));
    QCOMPARE(driver.seen.size(), std::size_t{0});
  }
  // QTemporaryDir cannot see these names to remove them.
  std::filesystem::remove(source);
  std::filesystem::remove(written);
}

void TestWindow::qtSpeaksFrench() {
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  QStringList texts;
  // Collected inside the answer because the driver records no buttons or labels for a file dialog.
  // The "&" is removed so that the place of an access key does not matter.
  driver.then([&texts](QWidget* modal) {
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
      if (button->isVisible()) texts << button->text().remove(u'&');
    for (QLabel* label : modal->findChildren<QLabel*>())
      if (label->isVisible()) texts << label->text().remove(u'&');
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  form.Button1->click();
  QCOMPARE(driver.seen.size(), std::size_t{1});
  // On failure the message lists every text that was found, which shows whether the translation
  // was missing or merely worded differently.
  QVERIFY2(texts.contains(QStringLiteral("Ouvrir")), qPrintable(texts.join(u'|')));
  QVERIFY2(texts.contains(QStringLiteral("Annuler")), qPrintable(texts.join(u'|')));
  QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(u'|')));
}

void TestWindow::keysPressTheFocusedButton_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::newRow("Return") << Qt::Key_Return;
  QTest::newRow("Enter of the keypad") << Qt::Key_Enter;
  QTest::newRow("Space") << Qt::Key_Space;
}

void TestWindow::keysPressTheFocusedButton() {
  QFETCH(Qt::Key, key);
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  TForm1Qt form;
  DialogDriver driver(form);
  showActive(form);
  // Each key goes to the window's focused control, as the keyboard's would.
  const auto type = [&form](Qt::Key typed) { QTest::keyClick(form.focusWidget(), typed); };
  // The application's focus widget is set only while a window is active, so this also confirms
  // that the keys have somewhere to go.
  QCOMPARE(QApplication::focusWidget(), form.Button1);
  driver.then(choose(source));
  type(key);
  QCOMPARE(driver.seen.size(), std::size_t{1});
  expectState(form, source, destination, true, kReadyStatus);

  // The focus went on to "Traitement": the same key converts.
  QCOMPARE(form.focusWidget(), form.Button2);
  type(key);
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));
  // "Traitement" went grey under the focus, which is back on "Fichier source".
  QCOMPARE(form.focusWidget(), form.Button1);
  QCOMPARE(driver.seen.size(), std::size_t{1});
  QCOMPARE(driver.unplanned, 0);
}

void TestWindow::completionListGoesWithTheDialog() {
  const QString source = makeFile(QStringLiteral("wm/alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("wm/alim.asc"));
  TForm1Qt form;
  DialogDriver driver(form);
  showActive(form);
  bool listShown = false;
  // The path typed key by key, then Enter while the file name's completion
  // list is up: the keys go to that list first, as they do on a desktop.
  driver.then([&source, &listShown](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Leaving here without an answer keeps the dialog open, so the driver counts it and listShown
    // stays false: the test fails without hanging.
    if (edit == nullptr || edit->completer() == nullptr) return;
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    // With no widget named, QTest sends the keys where a keyboard's would go, an open popup first.
    // The cast chooses between the overloads for widgets and windows.
    QTest::keyClicks(static_cast<QWidget*>(nullptr), source);
    // The list appears some time after the typing, so the check is repeated until it is up or the
    // time runs out.
    QTRY_VERIFY(edit->completer()->popup()->isVisible());
    listShown = QApplication::activePopupWidget() != nullptr;
    // This single Enter has to accept the typed path and leave no completion list behind, as the
    // checks after the click confirm.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
  });
  form.Button1->click();
  QVERIFY(listShown);
  QCOMPARE(driver.leftOpen, 0);
  expectState(form, source, destination, true, kReadyStatus);
  QCOMPARE(QApplication::activePopupWidget(), nullptr);

  // The first click on "Traitement", through the window as the pointer's,
  // converts.
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                    form.Button2->mapTo(&form, form.Button2->rect().center()));
  // A popup still holding the pointer would have used up this click to close itself, and the
  // status would still ask for it.
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));
}

// F1, on either button, hands the guide F1's rule names to the desktop's
// browser as a local file; the window stays as it was.
void TestWindow::helpKeyOpensTheGuide() {
  UrlRecorder browser;
  // From here on file addresses go to the recorder, so no real browser is started.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
  TForm1Qt form;
  DialogDriver driver(form);
  showActive(form);
  QTest::keyClick(form.focusWidget(), Qt::Key_F1);
  // A fresh window has "Traitement" disabled, and a disabled button can take neither the focus nor
  // the key.
  form.Button2->setEnabled(true);
  form.Button2->setFocus();
  QTest::keyClick(form.Button2, Qt::Key_F1);
  // The recorder is a local object, so the handler must be withdrawn before it goes out of scope.
  // This comes before the checks because a failing one returns at once.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  const QUrl guide = QUrl::fromLocalFile(QFile::decodeName(form.Form1.GuidePath().c_str()));
  // One address for each key press, and both the same: the focused button makes no difference.
  QCOMPARE(browser.opened, QList<QUrl>({guide, guide}));
  QVERIFY(guide.toLocalFile().endsWith(QStringLiteral("guide-korvane.html")));
  QCOMPARE(form.StatusText(), kWaitingStatus);
  QCOMPARE(driver.unplanned, 0);
}

// The picture of the window in the users' guide and the README, taken from
// the window itself after it converted its argument, as a user sees it; only
// when KORVANE_QT_SCREENSHOT names the PNG file to write
// (scripts/screenshots.sh). The netlist stands in a folder of the same
// name in the system's temporary folder, so that the picture shows a short
// path.
void TestWindow::screenshotForTheGuide() {
  const QString picture = qEnvironmentVariable("KORVANE_QT_SCREENSHOT");
  if (picture.isEmpty()) QSKIP("KORVANE_QT_SCREENSHOT names no picture to write");
  const QString folder = QDir::tempPath() + QStringLiteral("/cartes");
  // The folder is deleted with all its content at the end, so the test refuses to start on one it
  // did not create.
  QVERIFY(!QFileInfo::exists(folder));
  QVERIFY(QDir().mkpath(folder));
  const QString source = folder + QStringLiteral("/alim.sdf");
  QFile file(source);
  QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kNetlist) == kNetlist.size());
  // Closing flushes the netlist to disk before the window reads it by its path.
  file.close();
  {
    TForm1Qt form(QFile::encodeName(source).toStdString());
    DialogDriver driver(form);
    show(form);
    QCOMPARE(form.StatusText(), source + QStringLiteral(" traité"));
    // Lets the layout and repainting caused by the conversion finish before the picture is taken.
    QCoreApplication::processEvents();
    QVERIFY(form.grab().save(picture, "PNG"));
  }
  QVERIFY(QDir(folder).removeRecursively());
}

// Started on a board, the window converts it; the next day's conversion is
// "Fichier source", Enter (the dialog opens on that board), "Oui", Enter.
void TestWindow::theSameBoardAgainWithTheKeyboard() {
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  TForm1Qt form(QFile::encodeName(source).toStdString());
  DialogDriver driver(form);
  showActive(form);
  // Waits for the automatic conversion to show on disk; the rest of the test starts from that
  // finished state.
  QTRY_VERIFY(readAll(destination).startsWith(kPadsStart));
  QVERIFY(QFile::remove(destination));
  // An older destination has to exist for the question to come up, and its text differs from a
  // converted file, so the last check proves that it was written again.
  QVERIFY(!makeFile(QStringLiteral("alim.asc"), "ancien\r\n").isEmpty());
  QCOMPARE(form.focusWidget(), form.Button1);

  // The first Enter accepts the file dialog with the file it already has selected, the second
  // takes "Oui" in the question.
  driver.then(press(Qt::Key_Return)).then(press(Qt::Key_Return));
  QTest::keyClick(form.focusWidget(), Qt::Key_Return);
  QCOMPARE(driver.seen.size(), std::size_t{2});
  QCOMPARE(driver.seen[0].selectedFiles, QStringList{source});
  QCOMPARE(driver.seen[1].objectName, QStringLiteral("ReplaceQuestion"));
  expectState(form, source, destination, true, kReadyStatus);
  QCOMPARE(form.focusWidget(), form.Button2);
  QTest::keyClick(form.focusWidget(), Qt::Key_Return);
  expectState(form, source, destination, false, source + QStringLiteral(" traité"));
  QVERIFY(readAll(destination).startsWith(kPadsStart));
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

// A failure says why in the box and, once it is closed, that the old
// destination is still the one on disk.
void TestWindow::failureWithAnOldDestination() {
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = makeFile(QStringLiteral("alim.asc"), "ancien\r\n");
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  // All three are queued at once: the first two serve the click on "Fichier source", the third the
  // error box after "Traitement".
  driver.then(choose(source)).then(click(QStringLiteral("&Oui"))).then(click(QStringLiteral("OK")));
  form.Button1->click();
  QVERIFY(!makeFile(QStringLiteral("alim.sdf"), "R1,10k\r\n*PARTLIST\r\nR2,1k\r\n").isEmpty());
  form.Button2->click();
  QCOMPARE(driver.seen.size(), std::size_t{3});
  QCOMPARE(driver.seen[2].text,
           QStringLiteral("Erreur lors du traitement :\n"
                          "Verifier que le fichier source est bien un fichier netlist d'ISIS\n"
                          "ligne 3 : ligne de composant avec une seule virgule : « R2,1k »"));
  expectState(form, source, destination, true,
              source + QStringLiteral(" non traité : l'ancien alim.asc est inchangé"));
  // The agreement to replace was given, but a failed conversion must leave the old bytes as they
  // were.
  QCOMPARE(readAll(destination), QByteArray("ancien\r\n"));
}

// A path of 240 characters, accents among them, never widens the window:
// the labels and the status line lose the middle of it and show it whole as
// their tooltip.
void TestWindow::longPathsAreElided() {
  QString folder = QStringLiteral("cartes-électroniques-été");
  QString path = dir_->path();
  while (path.size() + 1 + folder.size() + QStringLiteral("/alimentation.sdf").size() < 240)
    path += u'/' + folder;
  path += QStringLiteral("/alimentation.sdf");
  path = path.left(240 - 17) + QStringLiteral("/alimentation.sdf");
  QCOMPARE(path.size(), 240);
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(kNetlist);
  file.close();
  const QString destination = path.left(path.size() - 4) + QStringLiteral(".asc");

  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  // Taken before the long path is set, as the reference for the window not growing.
  const int width = form.width();
  chooseDirectly(form, path);
  form.Button2->click();
  QCoreApplication::processEvents();
  const QString status = path + QStringLiteral(" traité");
  QCOMPARE(form.StatusText(), status);
  QCOMPARE(form.width(), width);
  // The long texts must not raise the smallest size the window asks for either, or the layout
  // would force it wider than the screen.
  QVERIFY(form.minimumSizeHint().width() < form.screen()->availableGeometry().width());
  for (TElidingLabel* label : {form.Label1, form.Label2}) {
    QVERIFY(label->geometry().right() < form.width());
    QVERIFY2(label->text().contains(u'…'), qPrintable(label->text()));
    // Shortening in the middle keeps the end of the path, so the extension still tells source from
    // destination.
    QVERIFY(label->text().endsWith(label == form.Label1 ? QStringLiteral(".sdf") : QStringLiteral(".asc")));
  }
  // The tags make Qt treat the tooltip as rich text, so the path itself must be escaped, as the
  // last check of this test shows.
  const auto tip = [](const QString& text) { return QStringLiteral("<qt>") + text + QStringLiteral("</qt>"); };
  QCOMPARE(form.Label1->FullText(), path);
  QCOMPARE(form.Label1->toolTip(), tip(path));
  QCOMPARE(form.Label2->toolTip(), tip(destination));
  const auto* panel = form.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Text"));
  QVERIFY(panel->text().contains(u'…'));
  QVERIFY(panel->text().endsWith(QStringLiteral(" traité")));
  QCOMPARE(panel->toolTip(), tip(status));

  // Wide enough again, the whole path shows and the tooltip goes.
  form.resize(2000, form.height());
  QCoreApplication::processEvents();
  QCOMPARE(form.Label1->text(), path);
  // Empty once nothing is hidden: the tooltip is there only to show what the label had to leave
  // out.
  QCOMPARE(form.Label1->toolTip(), QString());
  QCOMPARE(driver.seen.size(), std::size_t{0});

  // A "<" in a path is text, not markup.
  form.resize(width, form.height());
  form.Label1->SetFullText(path + QStringLiteral("<b>x"));
  QCOMPARE(form.Label1->toolTip(), tip(path + QStringLiteral("&lt;b&gt;x")));
}

const QByteArray kSimulationBoard =
    "ISIS SCHEMATIC DESCRIPTION FORMAT 6.1\r\n"
    "*PARTLIST,3\r\n"
    "R1,10k,10k,PACKAGE=RES40\r\n"
    "V1,VSINE,VSINE,AMPL=1\r\n"
    "U1,LM358,LM358,PACKAGE=DIL08\r\n"
    "\r\n"
    "*NETLIST,1\r\n"
    "VIN,3\r\n"
    "V1,PS,+\r\n"
    "R1,PS,1\r\n"
    "U1,PS,3\r\n"
    "\r\n"
    "*GATES,0\r\n";

void TestWindow::partsWithoutAPackage_data() {
  QTest::addColumn<DialogDriver::Answer>("answer");
  QTest::addColumn<bool>("leaveOut");
  QTest::newRow("Enter takes Oui") << press(Qt::Key_Return) << true;
  QTest::newRow("Non") << click(QStringLiteral("&Non")) << false;
  QTest::newRow("Escape") << press(Qt::Key_Escape) << false;
}

// A part the simulation alone knows: the window asks whether to leave it
// out, and does as answered.
void TestWindow::partsWithoutAPackage() {
  QFETCH(DialogDriver::Answer, answer);
  QFETCH(bool, leaveOut);
  const QString source = makeFile(QStringLiteral("alim.sdf"), kSimulationBoard);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  TForm1Qt form;
  DialogDriver driver(form);
  show(form);
  chooseDirectly(form, source);
  // The second answer closes the box that follows the question, whichever it is: the warnings
  // after "Oui", the failure otherwise.
  driver.then(answer).then(press(Qt::Key_Return));
  form.Button2->click();

  QCOMPARE(driver.seen.size(), std::size_t{2});
  const SeenDialog& question = driver.seen[0];
  QCOMPARE(question.objectName, QStringLiteral("LeaveOutQuestion"));
  QCOMPARE(question.title, QStringLiteral("tst_window"));
  QCOMPARE(question.icon, QMessageBox::Question);
  QCOMPARE(question.text, QStringLiteral("Ce composant n'a pas de boîtier : V1 (VSINE). "
                                         "Le laisser de côté et convertir le reste ?"));
  QCOMPARE(question.buttons, (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
  QCOMPARE(question.defaultButton, QStringLiteral("&Oui"));
  QCOMPARE(question.statusWhileOpen, QStringLiteral("Traitement en cours de ") + source);
  const SeenDialog& after = driver.seen[1];
  if (leaveOut) {
    QCOMPARE(after.objectName, QStringLiteral("ConversionWarnings"));
    QCOMPARE(after.text, QStringLiteral("« alim.asc » a été écrit, mais :\n"
                                        "ligne 4 : le composant V1 (VSINE), sans boîtier, a été laissé de côté"));
    expectState(form, source, destination, false, source + QStringLiteral(" traité"));
    const QByteArray written = readAll(destination);
    QVERIFY(written.startsWith(kPadsStart));
    // Neither the part nor its pin may remain. The net is called VIN, with the letter I, so it
    // does not trip this search.
    QVERIFY(!written.contains("V1"));
  } else {
    // Refusing turns the missing package into an ordinary failure: no destination is written and
    // "Traitement" stays available.
    QCOMPARE(after.objectName, QStringLiteral("ConversionFailed"));
    QVERIFY(after.text.endsWith(
        QStringLiteral("\nligne 4 : le composant V1 (VSINE) n'a pas de boîtier (PACKAGE=)")));
    expectState(form, source, destination, true, source + QStringLiteral(" non traité"));
    QVERIFY(!QFileInfo::exists(destination));
  }
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

void TestWindow::changesSinceTheLastConversion_data() {
  QTest::addColumn<bool>("warnings");
  QTest::newRow("changes alone") << false;
  QTest::newRow("warnings first") << true;
}

// The daily re-conversion after a schematic change: the status counts the
// board's changes, a box lists them in a field whose text can be copied,
// after the warnings if there are any.
void TestWindow::changesSinceTheLastConversion() {
  QFETCH(bool, warnings);
  const QString source = makeFile(QStringLiteral("alim.sdf"), kNetlist);
  const QString destination = dir_->filePath(QStringLiteral("alim.asc"));
  TForm1Qt form(std::nullopt, [warnings](const std::string& path, korvane::ConversionOutcome* outcome) {
    const bool ok = korvane::ConvertNetlist(path, outcome);
    // Changes are set only when there is an older destination to compare with, so the first
    // conversion adds no warning and opens no box.
    if (warnings && outcome->stats.changes) outcome->stats.warnings.push_back({3, "avertissement"});
    return ok;
  });
  DialogDriver driver(form);
  show(form);
  chooseDirectly(form, source);
  form.Button2->click();
  QCOMPARE(form.StatusText(), source + QStringLiteral(" traité"));
  QCOMPARE(driver.seen.size(), std::size_t{0});

  // R1's value, and a capacitor joins N1.
  QByteArray edited = kNetlist;
  // The counts in the headings rise with the lines added, from 2 to 3 for the parts and for the
  // pins of N1, so the edited netlist stays consistent.
  edited.replace("R1,10k,10k", "R1,22k,22k")
      .replace("*PARTLIST,2\r\n", "*PARTLIST,3\r\nC1,100n,100n,PACKAGE=CAP10\r\n")
      .replace("N1,2\r\n", "N1,3\r\nC1,PS,1\r\n");
  QVERIFY(!makeFile(QStringLiteral("alim.sdf"), edited).isEmpty());
  const QString picture = qEnvironmentVariable("KORVANE_QT_CHANGES_SCREENSHOT");
  // The first conversion left a destination, so choosing the source again asks before the second
  // one can run.
  driver.then(click(QStringLiteral("&Oui")));
  // Queued only when a warnings box will come; otherwise this key would be used up by the box with
  // the changes.
  if (warnings) driver.then(press(Qt::Key_Return));
  driver.then([&](QWidget* modal) {
    if (!picture.isEmpty()) {
      // Lets the box finish painting before it is saved; without the environment variable no
      // picture is taken.
      QCoreApplication::processEvents();
      modal->grab().save(picture, "PNG");
    }
    QTest::keyClick(modal, Qt::Key_Return);
  });
  chooseDirectly(form, source);
  form.Button2->click();

  const QString status = source + QStringLiteral(" traité — 3 changements");
  // The replace question and the changes box, with the warnings box between them in the second
  // row. The unsigned literals avoid a narrowing conversion inside the braces.
  QCOMPARE(driver.seen.size(), std::size_t{warnings ? 3u : 2u});
  if (warnings) QCOMPARE(driver.seen[1].objectName, QStringLiteral("ConversionWarnings"));
  const SeenDialog& box = driver.seen.back();
  QCOMPARE(box.objectName, QStringLiteral("ConversionChanges"));
  QCOMPARE(box.type, QStringLiteral("list"));
  QCOMPARE(box.title, QStringLiteral("Changements depuis la dernière conversion"));
  // Three entries, matching the three counted in the status: the new part, the part whose value
  // changed and the new pin. The net's higher pin count is not an entry of its own.
  QCOMPARE(box.text, QStringLiteral("Comparaison avec l'ancien « ") + destination +
                         QStringLiteral(" » :\n\n"
                                        "composant ajouté : C1 100n@CAP10\n"
                                        "composant changé : R1 : 10k@RES40 → 22k@RES40\n\n"
                                        "broche connectée : C1.1 sur N1"));
  QVERIFY(box.readOnly);
  QVERIFY(box.selectable);
  QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
  // With the focus on the button, Enter closes the box instead of going to the text field.
  QCOMPARE(box.focusButton, QStringLiteral("OK"));
  QCOMPARE(box.statusWhileOpen, status);
  expectState(form, source, destination, false, status);
  // The part is looked for in the written file as well, so the list describes what was really
  // saved.
  QVERIFY(readAll(destination).contains("C1 100n@CAP10"));
  QCOMPARE(driver.unplanned, 0);
  QCOMPARE(driver.leftOpen, 0);
}

// Supplies a main() that creates the QApplication and runs the slots. The generated file is
// included after it because both Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
