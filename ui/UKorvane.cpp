#include "UKorvane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QUrl>

#include "UConversionError.h"
#include "UPath.h"
#include "UPlatform.h"
#include "UWindowRules.h"

namespace {

const QString kCaption = QStringLiteral("Korvane");
const QString kCaptionPrefix = QStringLiteral("Korvane : ");
const QString kStatusChooseFile = QStringLiteral("Selectionner un fichier");
const QString kStatusChooseSource = QStringLiteral("Selectionner le fichier source");
const QString kStatusClickConvert =
    QStringLiteral("Cliquer sur le bouton \"Traitement\"");
const QString kStatusConverting = QStringLiteral("Traitement en cours de ");
const QString kStatusConverted = QStringLiteral(" traité");
const QString kFilterSdf = QStringLiteral("Netlist d'ISIS (*.sdf)");
const QString kFilterAll = QStringLiteral("Tous les fichier (*.*)");

// Qt hands file names around as QString; the conversion wants the bytes the
// file system uses.
std::string ToBytes(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString FromBytes(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// Folder separators of the program's own path as Qt reports it: Qt uses "/"
// on every platform, Windows also knows "\" and the drive's ":".
#ifdef _WIN32
constexpr QStringView kProgramPathSeparators = u"/\\:";
#else
constexpr QStringView kProgramPathSeparators = u"/";
#endif

QString ApplicationTitle() {
  return korvane::ApplicationTitleFromProgramPath(
      QCoreApplication::applicationFilePath(), kProgramPathSeparators);
}

// Desktops disagree on where "Yes" and "No" go; the question must read
// "&Oui", "&Non" everywhere, so its button row takes the order they were
// added in and stands centred.
class TButtonRowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DialogButtonLayout) return QDialogButtonBox::WinLayout;
    if (hint == SH_MessageBox_CenterButtons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// The first dropped item, when it is a local file that exists.
std::optional<QString> FirstDroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return std::nullopt;
  const QString path = urls.constFirst().toLocalFile();
  if (!korvane::IsExistingFile(ToBytes(path))) return std::nullopt;
  return path;
}

}  // namespace

void TMessageBox::showEvent(QShowEvent* event) {
  if (!styled_) {
    styled_ = true;
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
      auto* style =
          new TButtonRowStyle(QStyleFactory::create(QApplication::style()->name()));
      // A child of the box created after the button row, so it outlives it.
      style->setParent(this);
      buttons->setStyle(style);
      buttons->setCenterButtons(true);
    }
  }
  QMessageBox::showEvent(event);  // sizes the box
  // Placed after sizing and before the window is mapped, so it never jumps.
  QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
  if (screen != nullptr) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

TForm1::TForm1(std::optional<std::string> commandLineArgument, QWidget* parent)
    : QMainWindow(parent), commandLineArgument_(std::move(commandLineArgument)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kCaption);

  // The layout was drawn for an 11-pixel "MS Sans Serif"; where that font is
  // missing the system's own takes its place at the same height.
  QFont font(QStringLiteral("MS Sans Serif"));
  if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
    font = QApplication::font();
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  setFont(font);

  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
  setPalette(windowPalette);

  auto* client = new QWidget(this);
  setCentralWidget(client);

  Button1 = new QPushButton(QStringLiteral("Fichier source"), client);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(8, 8, 97, 25);

  Button2 = new QPushButton(QStringLiteral("Traitement"), client);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(8, 72, 97, 25);
  Button2->setEnabled(false);

  // Paths are shown as they are: plain text (a "<" must not start markup)
  // and no buddy, so an "&" stays an "&" rather than marking an access key.
  const auto makeLabel = [client](const QString& name) {
    auto* label = new QLabel(client);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
  };
  Label1 = makeLabel(QStringLiteral("Label1"));
  Label1->move(112, 16);
  Label2 = makeLabel(QStringLiteral("Label2"));
  Label3 = makeLabel(QStringLiteral("Label3"));
  Label3->setText(QStringLiteral("Fichier destination :"));
  // White whatever the theme, so its text has to stay dark on it.
  QPalette whitePalette = Label3->palette();
  whitePalette.setColor(QPalette::Window, Qt::white);
  whitePalette.setColor(QPalette::WindowText, Qt::black);
  Label3->setPalette(whitePalette);
  Label3->setAutoFillBackground(true);
  // A fallback font may draw the caption wider than the 91 pixels it was
  // given; the label and the destination beside it then make room.
  const int label3Width = std::max(91, Label3->sizeHint().width());
  Label3->setGeometry(8, 48, label3Width, 13);
  Label2->move(8 + label3Width + 16, 48);
  SetPathLabel(Label1, QString());
  SetPathLabel(Label2, QString());

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  statusPanel_ = new QLabel(StatusBar1);
  statusPanel_->setObjectName(QStringLiteral("StatusBar1Text"));
  statusPanel_->setTextFormat(Qt::PlainText);
  statusPanel_->setIndent(2);  // clear of the window's edge
  StatusBar1->addWidget(statusPanel_, 1);
  setStatusBar(StatusBar1);
  StatusBar1->setFixedHeight(std::max(19, StatusBar1->sizeHint().height()));

  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setNameFilters({kFilterSdf, kFilterAll});
  OpenDialog1->setSizeGripEnabled(true);
  lastNameFilter_ = kFilterSdf;

  setTabOrder(Button1, Button2);
  Button1->setFocus();

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

  setAcceptDrops(true);
  move(294, 119);
  resize(470, 160);

  FormCreate();
}

TForm1::~TForm1() = default;

QString TForm1::StatusText() const { return statusPanel_->text(); }

QString TForm1::DestinationFor(const QString& sourcePath) {
  const std::string source = ToBytes(sourcePath);
  return FromBytes(korvane::FileNamesIgnoreCase()
                       ? korvane::ChangeExtension(source, ".ASC")
                       : korvane::DestinationPath(source));
}

void TForm1::FormCreate() {
  AutoRunPending = true;
  SetStatusText(kStatusChooseFile);
}

void TForm1::FormActivate() {
  if (!AutoRunPending || !commandLineArgument_) return;
  const std::string& argument = *commandLineArgument_;
  if (!korvane::HasSdfExtension(argument)) return;
  if (!korvane::IsExistingFile(argument)) return;
  AutoRunPending = false;
  const QString path = FromBytes(argument);
  SetPathLabel(Label1, path);
  SetPathLabel(Label2, FromBytes(korvane::ChangeExtension(argument, ".asc")));
  SetCaption(kCaptionPrefix + path);
  Button2Click();
}

void TForm1::Button1Click() {
  // The dialog keeps the last chosen file; the filter entry is the one that
  // was selected when that file was chosen, not one left by a cancel.
  OpenDialog1->selectNameFilter(lastNameFilter_);
  if (!lastChosenFile_.isEmpty()) OpenDialog1->selectFile(lastChosenFile_);
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) {
    ResetToWaiting(kStatusChooseFile);
    return;
  }
  lastChosenFile_ = OpenDialog1->selectedFiles().constFirst();
  lastNameFilter_ = OpenDialog1->selectedNameFilter();
  ChooseSource(lastChosenFile_);
}

void TForm1::ChooseSource(const QString& path) {
  SetCaption(kCaptionPrefix + path);
  SetPathLabel(Label1, path);
  const QString destination = DestinationFor(path);
  if (korvane::IsExistingFile(ToBytes(destination)) && !AskReplace(destination)) {
    ResetToWaiting(kStatusChooseSource);
    return;
  }
  SetPathLabel(Label2, destination);
  SetStatusText(kStatusClickConvert);
  Button2->setEnabled(true);
}

void TForm1::Button2Click() {
  const QString path = Label1->text();
  SetStatusText(kStatusConverting + path);
  // The conversion holds the event loop; show where it stands before that.
  statusPanel_->repaint();
  const bool ok = korvane::ConvertNetlist(ToBytes(path));
  // The failure is told while the status line still says what was tried.
  if (!ok) ShowConversionFailed();
  Button2->setEnabled(!ok);
  SetStatusText(path + kStatusConverted);
}

bool TForm1::AskReplace(const QString& destination) {
  TMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                  korvane::MessageLinesForDisplay(
                      QStringLiteral("Voulez vous remplacer le fichier :\n\r") + destination),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("ReplaceQuestion"));
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  // Escape and the title bar's close button both answer through this one.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void TForm1::ShowConversionFailed() {
  TMessageBox box(QMessageBox::NoIcon, ApplicationTitle(),
                  korvane::MessageLinesForDisplay(QString::fromStdString(
                      korvane::Windows1252ToUtf8(korvane::kConversionFailedMessage))),
                  QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("ConversionFailed"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TForm1::ResetToWaiting(const QString& status) {
  SetPathLabel(Label1, QString());
  SetPathLabel(Label2, QString());
  SetCaption(kCaption);
  SetStatusText(status);
  Button2->setEnabled(false);
}

void TForm1::SetStatusText(const QString& text) { statusPanel_->setText(text); }

void TForm1::SetCaption(const QString& text) {
  // Qt reads "[*]" in a title as the modified-document marker; doubled, it
  // is shown as written.
  QString title = text;
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(title);
}

void TForm1::SetPathLabel(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

void TForm1::ActivateOnce() {
  if (activationQueued_) return;
  activationQueued_ = true;
  // Run from the event loop rather than inside the event that announced it:
  // the conversion may open a modal box.
  QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
}

bool TForm1::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate) ActivateOnce();
  return handled;
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Without a window manager (a bare X server) the window may never be made
  // active; being shown for the first time counts as the first activation.
  ActivateOnce();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (FirstDroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = FirstDroppedFile(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  // The drop finishes first: a question asked inside it would keep the other
  // program's drag waiting.
  QMetaObject::invokeMethod(
      this, [this, chosen = *path] { ChooseSource(chosen); }, Qt::QueuedConnection);
}
