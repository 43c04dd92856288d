#include "UKorvaneQt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromUtf8(const std::string& text) { return FromUtf8(std::string_view(text)); }

// The room a path label leaves to the window's right edge.
constexpr int kRightMargin = 8;

QRect Bounds(const Form1Design::TBounds& bounds) {
  return {bounds.Left, bounds.Top, bounds.Width, bounds.Height};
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

}  // namespace

bool InstallQtFrench(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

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

void TElidingLabel::SetFullText(const QString& text) {
  full_ = text;
  Elide();
  updateGeometry();
}

QSize TElidingLabel::sizeHint() const {
  QSize size = QLabel::sizeHint();
  const QFontMetrics metrics = fontMetrics();
  size.setWidth(size.width() - metrics.horizontalAdvance(text()) + metrics.horizontalAdvance(full_));
  return size;
}

QSize TElidingLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TElidingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidingLabel::Elide() {
  const QFontMetrics metrics = fontMetrics();
  const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
  const bool fits = metrics.horizontalAdvance(full_) <= room;
  setText(fits ? full_ : metrics.elidedText(full_, Qt::ElideMiddle, std::max(room, 0)));
  // Marked as rich text, escaped, so that a "<" in a path is shown, not
  // read as markup.
  setToolTip(fits ? QString() : QStringLiteral("<qt>") + full_.toHtmlEscaped() + QStringLiteral("</qt>"));
}

TForm1Qt::TForm1Qt(std::optional<std::string> commandLineArgument, TForm1::TConvert convert,
                   QWidget* parent)
    : QMainWindow(parent),
      Form1(*this,
            {std::move(commandLineArgument),
             QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()},
            std::move(convert)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(FromUtf8(Form1Design::Caption));
  SetUpFontAndColours();
  auto* client = new QWidget(this);
  setCentralWidget(client);
  CreateButtons(client);
  CreateLabels(client);
  CreateStatusBar();
  CreateOpenDialog();
  SetUpKeyboard();
  connect(Button1, &QPushButton::clicked, this, [this] { Form1.Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Form1.Button2Click(); });
  setAcceptDrops(true);
  move(Form1Design::Form1.Left, Form1Design::Form1.Top);
  // Qt sizes the client area; the frame's share is the desktop's.
  resize(470, 160);
  Form1.FormCreate();
}

void TForm1Qt::SetUpFontAndColours() {
  // The layout was drawn for an 11-pixel "MS Sans Serif"; where that font is
  // missing the system's own takes its place at the same height.
  QFont font(FromUtf8(Form1Design::FontName));
  if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
    font = QApplication::font();
  font.setPixelSize(Form1Design::FontPixelHeight);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  setFont(font);

  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
  setPalette(windowPalette);
}

void TForm1Qt::CreateButtons(QWidget* client) {
  Button1 = new QPushButton(FromUtf8(Form1Design::Button1Caption), client);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(Bounds(Form1Design::Button1));

  Button2 = new QPushButton(FromUtf8(Form1Design::Button2Caption), client);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(Bounds(Form1Design::Button2));
  Button2->setEnabled(false);
}

void TForm1Qt::CreateLabels(QWidget* client) {
  // Paths are shown as they are: plain text (a "<" must not start markup)
  // and no buddy, so an "&" stays an "&" rather than marking an access key.
  const auto makeLabel = []<typename Label>(Label* label, const QString& name) {
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
  };
  Label1 = makeLabel(new TElidingLabel(client), QStringLiteral("Label1"));
  Label1->move(Form1Design::Label1.Left, Form1Design::Label1.Top);
  Label2 = makeLabel(new TElidingLabel(client), QStringLiteral("Label2"));
  Label3 = makeLabel(new QLabel(client), QStringLiteral("Label3"));
  Label3->setText(FromUtf8(Form1Design::Label3Caption));
  // White whatever the theme, so its text has to stay dark on it.
  QPalette whitePalette = Label3->palette();
  whitePalette.setColor(QPalette::Window, Qt::white);
  whitePalette.setColor(QPalette::WindowText, Qt::black);
  Label3->setPalette(whitePalette);
  Label3->setAutoFillBackground(true);
  const Form1Design::TDestinationRow row =
      Form1Design::DestinationRow(Label3->sizeHint().width());
  Label3->setGeometry(Bounds(row.Label3));
  Label2->move(row.Label2Left, row.Label2Top);
  ShowSourcePath({});
  ShowDestinationPath({});
}

void TForm1Qt::CreateStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  statusPanel_ = new TElidingLabel(StatusBar1);
  statusPanel_->setObjectName(QStringLiteral("StatusBar1Text"));
  statusPanel_->setTextFormat(Qt::PlainText);
  statusPanel_->setIndent(2);  // clear of the window's edge
  StatusBar1->addWidget(statusPanel_, 1);
  setStatusBar(StatusBar1);
  StatusBar1->setFixedHeight(
      std::max(Form1Design::StatusBar1Height, StatusBar1->sizeHint().height()));
}

void TForm1Qt::CreateOpenDialog() {
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  // Qt reads each entry's patterns from the parentheses of its caption.
  for (const Form1Design::TFilterEntry& entry : Form1Design::OpenDialog1Filter)
    filters << FromUtf8(entry.Caption);
  OpenDialog1->setNameFilters(filters);
  OpenDialog1->setSizeGripEnabled(true);
}

void TForm1Qt::SetUpKeyboard() {
  // The focused button is pressed by Enter as well as by Space, as on the
  // desktop the layout comes from; Qt gives Enter to buttons in dialogs only.
  for (QPushButton* button : {Button1, Button2}) button->setAutoDefault(true);
  setTabOrder(Button1, Button2);
  Button1->setFocus();
  // F1 wherever the focus is in the window; a box, being modal, keeps it.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { Form1.FormHelp(); });
}

TForm1Qt::~TForm1Qt() = default;

QString TForm1Qt::StatusText() const { return statusPanel_->FullText(); }

std::vector<std::string> TForm1Qt::DroppedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) {
      paths.emplace_back();
    } else if (url.host().isEmpty() || url.host() == QStringLiteral("localhost")) {
      // A file name that is not UTF-8 stays percent-encoded in the URL; its
      // bytes come from there, not from a decoded text that lost them.
      paths.push_back(
          QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    } else {
      paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
  }
  return paths;
}

void TForm1Qt::ShowTitle(const std::string& text) {
  // Qt reads "[*]" in a title as the modified-document marker; doubled, it
  // is shown as written.
  QString title = FromUtf8(text);
  title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(title);
}

void TForm1Qt::ShowSourcePath(const std::string& text) {
  Label1->SetFullText(FromUtf8(text));
  PlacePathLabels();
}

void TForm1Qt::ShowDestinationPath(const std::string& text) {
  Label2->SetFullText(FromUtf8(text));
  PlacePathLabels();
}

void TForm1Qt::PlacePathLabels() {
  for (TElidingLabel* label : {Label1, Label2}) {
    const QSize whole = label->sizeHint();
    label->resize(std::max(0, std::min(whole.width(), width() - label->x() - kRightMargin)),
                  whole.height());
  }
}

void TForm1Qt::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  PlacePathLabels();
}

void TForm1Qt::ShowStatus(const std::string& text) {
  statusPanel_->SetFullText(FromUtf8(text));
  // A conversion holds the event loop right after this; the line must show
  // where it stands before that.
  if (statusPanel_->isVisible()) statusPanel_->repaint();
}

void TForm1Qt::EnableConvert(bool enabled) { Button2->setEnabled(enabled); }

void TForm1Qt::FocusConvert() {
  // Given even while a box or the dialog is the active window: Qt hands it
  // over when this window is active again.
  Button2->setFocus(Qt::OtherFocusReason);
}

std::optional<TOpenDialogChoice> TForm1Qt::AskSourceFile(const TOpenDialog& dialog) {
  const QStringList filters = OpenDialog1->nameFilters();
  const std::size_t index = std::clamp<std::size_t>(dialog.FilterIndex, 1, filters.size());
  OpenDialog1->selectNameFilter(filters.at(static_cast<qsizetype>(index - 1)));
  // A file named on the command line may be relative to the folder the
  // program started in, which the dialog knows nothing of.
  if (!dialog.FileName.empty())
    OpenDialog1->selectFile(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(dialog.FileName))).absoluteFilePath());
  const int result = OpenDialog1->exec();
  CloseLeftOverPopups();
  if (result != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
    return std::nullopt;
  TOpenDialogChoice choice;
  choice.FileName = QFile::encodeName(OpenDialog1->selectedFiles().constFirst()).toStdString();
  const qsizetype filter = filters.indexOf(OpenDialog1->selectedNameFilter());
  choice.FilterIndex = filter < 0 ? 1 : static_cast<std::size_t>(filter) + 1;
  return choice;
}

void TForm1Qt::CloseLeftOverPopups() {
  // Enter typed while the file name's completion list is up goes through
  // that list to the line edit, and the dialog accepts and closes; the list
  // hides itself only once its line edit has lost the focus, which the focus
  // does not do while a list is up. Left so, it outlives the dialog and
  // swallows the next click anywhere. This window opens no list of its own:
  // any still up came from the dialog.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (window->windowType() == Qt::Popup && window->isVisible()) window->hide();
}

bool TForm1Qt::AskReplace(const std::string& title, const std::string& text) {
  return AskYesNo(QMessageBox::Information, "ReplaceQuestion", title, text);
}

bool TForm1Qt::AskLeaveOutUnpackaged(const std::string& title, const std::string& text) {
  return AskYesNo(QMessageBox::Question, "LeaveOutQuestion", title, text);
}

bool TForm1Qt::AskYesNo(QMessageBox::Icon icon, const char* name, const std::string& title,
                        const std::string& text) {
  TMessageBox box(icon, FromUtf8(title), FromUtf8(text), QMessageBox::NoButton, this);
  box.setObjectName(QLatin1String(name));
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(FromUtf8(Form1Design::YesButton), QMessageBox::YesRole);
  QPushButton* no = box.addButton(FromUtf8(Form1Design::NoButton), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  // Escape and the title bar's close button both answer through this one.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

namespace {

// One OK button, the text as it is (no rich text, no access keys); the
// object name lets the tests find the box.
void ShowOkBox(QWidget* parent, QMessageBox::Icon icon, const char* name, const std::string& title,
               const std::string& text) {
  TMessageBox box(icon, FromUtf8(title), FromUtf8(text), QMessageBox::Ok, parent);
  box.setObjectName(QLatin1String(name));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

void TForm1Qt::ShowConversionFailed(const std::string& title, const std::string& text) {
  ShowOkBox(this, QMessageBox::NoIcon, "ConversionFailed", title, text);
}

void TForm1Qt::ShowWarnings(const std::string& title, const std::string& text) {
  ShowOkBox(this, QMessageBox::Warning, "ConversionWarnings", title, text);
}

void TForm1Qt::ShowChanges(const std::string& title, const std::string& text) {
  // Hundreds of lines: a field that scrolls, whose text can be selected and
  // copied, rather than a message box taller than the screen.
  QDialog box(this);
  box.setObjectName(QStringLiteral("ConversionChanges"));
  box.setWindowTitle(FromUtf8(title));
  auto* layout = new QVBoxLayout(&box);
  auto* list = new QPlainTextEdit(FromUtf8(text), &box);
  list->setObjectName(QStringLiteral("ChangesText"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  buttons->setCenterButtons(true);
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Ok)->setFocus();
  box.resize(Form1Design::Scale(560, logicalDpiX()), Form1Design::Scale(360, logicalDpiY()));
  // Centred on the screen, as every box of the window.
  if (QScreen* screen = this->screen()) box.move(screen->availableGeometry().center() - box.rect().center());
  box.exec();
}

void TForm1Qt::OpenGuide(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

void TForm1Qt::ActivateLater() {
  // Run from the event loop rather than inside the event that announced it:
  // the conversion may open a modal box. TForm1 keeps only the first.
  QMetaObject::invokeMethod(
      this, [this] { Form1.WindowActivated(); }, Qt::QueuedConnection);
}

bool TForm1Qt::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate) ActivateLater();
  return handled;
}

void TForm1Qt::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Without a window manager (a bare X server) the window may never be made
  // active; being shown counts as an activation.
  ActivateLater();
}

void TForm1Qt::dragEnterEvent(QDragEnterEvent* event) {
  if (Form1.FormDragOver(DroppedPaths(event->mimeData()))) event->acceptProposedAction();
}

void TForm1Qt::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = DroppedPaths(event->mimeData());
  if (!Form1.FormDragOver(paths)) return;
  event->acceptProposedAction();
  // The drop finishes first: a question asked inside it would keep the other
  // program's drag waiting. Form1 refuses it still if a box has opened since.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { Form1.FormDragDrop(paths); },
      Qt::QueuedConnection);
}

namespace korvane {

bool HasGraphicalDisplay(const char* platform, const char* display,
                         const char* waylandDisplay) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (!set(platform)) return set(display) || set(waylandDisplay);
  std::string_view list = platform;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view entry = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    const std::string_view name = entry.substr(0, entry.find(':'));  // "xcb:option"
    if (name.empty()) continue;
    if (name == "xcb") {
      if (set(display)) return true;
    } else if (name.substr(0, 7) == "wayland") {
      if (set(waylandDisplay)) return true;
    } else {
      // offscreen, vnc, eglfs, ...: none of them needs a desktop session.
      return true;
    }
  }
  return false;
}

}  // namespace korvane
