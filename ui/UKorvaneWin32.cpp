#include "UKorvaneWin32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "UWin32Text.h"

namespace {

using korvane::Utf8ToWide;
using korvane::WideToUtf8;

std::wstring Wide(std::string_view text) { return Utf8ToWide(text); }

// Posted on every activation of the window, so that TForm1 hears of it
// outside the activation itself: the conversion it may start opens a box.
constexpr UINT kActivatedMessage = WM_APP + 1;

// The longest path the file dialog hands back: the system's own limit for
// "\\?\" paths.
constexpr DWORD kLongestPath = 32768;

// GetDpiForWindow exists from Windows 10 (1607) on; before, every window has
// the screen's dots per inch.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// The three boxes are the system's own message box; a hook on this thread
// sees each one just before it shows, centres it on its screen (as every box
// of the program is) and, for the replace question, renames OK and Cancel to
// "&Oui" and "&Non". MB_YESNO would read "Oui"/"Non" only on a French
// Windows, and its box ignores Escape; Cancel keeps Escape and the close
// button answering "Non".
class TBoxHook {
 public:
  explicit TBoxHook(bool renameButtons) : renameButtons_(renameButtons) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, &TBoxHook::Proc, nullptr, GetCurrentThreadId());
  }
  ~TBoxHook() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  TBoxHook(const TBoxHook&) = delete;
  TBoxHook& operator=(const TBoxHook&) = delete;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    TBoxHook* self = current_;
    if (code == HCBT_ACTIVATE && self != nullptr && !self->done_) {
      HWND box = reinterpret_cast<HWND>(wParam);
      wchar_t className[16] = {};
      GetClassNameW(box, className, 16);
      if (std::wstring_view(className) == L"#32770") {
        self->done_ = true;
        if (self->renameButtons_) {
          SetDlgItemTextW(box, IDOK, Wide(Form1Design::YesButton).c_str());
          SetDlgItemTextW(box, IDCANCEL, Wide(Form1Design::NoButton).c_str());
        }
        CentreOnScreen(box);
      }
    }
    return CallNextHookEx(self != nullptr ? self->hook_ : nullptr, code, wParam, lParam);
  }

  static void CentreOnScreen(HWND box) {
    RECT bounds;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(box, &bounds) ||
        !GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor))
      return;
    const RECT& area = monitor.rcWork;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    SetWindowPos(box, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static inline TBoxHook* current_ = nullptr;
  HHOOK hook_ = nullptr;
  bool renameButtons_;
  bool done_ = false;
};

int ShowBox(HWND owner, const std::string& title, const std::string& text, UINT type,
            bool renameButtons = false) {
  TBoxHook hook(renameButtons);
  return MessageBoxW(owner, Wide(text).c_str(), Wide(title).c_str(), type);
}

}  // namespace

TForm1Win32::TForm1Win32(HINSTANCE instance, TForm1::TStartUp startUp, TForm1::TConvert convert)
    : Form1(*this, std::move(startUp), std::move(convert)), instance_(instance) {}

TForm1Win32::~TForm1Win32() {
  if (Handle != nullptr) DestroyWindow(Handle);
  if (font_ != nullptr) DeleteObject(font_);
}

bool TForm1Win32::Create() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &TForm1Win32::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kForm1ClassName;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return false;

  const Form1Design::TBounds& bounds = Form1Design::Form1;
  // WS_EX_CONTROLPARENT: Tab walks through the controls as in a dialog.
  Handle = CreateWindowExW(WS_EX_CONTROLPARENT, kForm1ClassName,
                           Wide(Form1Design::Caption).c_str(),
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds.Left, bounds.Top,
                           bounds.Width, bounds.Height, nullptr, nullptr, instance_, this);
  if (Handle == nullptr) return false;
  CreateControls();
  ApplyDpi(WindowDpi(Handle));
  KeepInsideWorkArea();
  DragAcceptFiles(Handle, TRUE);
  Form1.FormCreate();
  return true;
}

void TForm1Win32::CreateControls() {
  const auto create = [this](const wchar_t* className, std::string_view text, DWORD style,
                             int id) {
    return CreateWindowExW(0, className, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                           0, 0, Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance_, nullptr);
  };
  // Created in tab order: Button1 first, so that it has the focus.
  Button1 = create(L"BUTTON", Form1Design::Button1Caption, WS_TABSTOP | BS_PUSHBUTTON,
                   kButton1Id);
  Button2 = create(L"BUTTON", Form1Design::Button2Caption,
                   WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kButton2Id);
  // The path labels show an "&" as it is, not as an access-key marker.
  // (SS_PATHELLIPSIS would shorten a long path by itself, but wine's
  // DrawText fails an assertion on it and ends the program.)
  Label1 = create(L"STATIC", {}, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLabel1Id);
  Label2 = create(L"STATIC", {}, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kLabel2Id);
  Label3 = create(L"STATIC", Form1Design::Label3Caption, SS_LEFTNOWORDWRAP, kLabel3Id);
  // Placed by the window rather than by itself, at the height it was drawn
  // for; the size grip stays, the window being sizeable.
  StatusBar1 = create(STATUSCLASSNAMEW, {},
                      SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                      kStatusBar1Id);
  int right = -1;  // one part, across the whole bar
  SendMessageW(StatusBar1, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
  focus_ = Button1;
}

int TForm1Win32::Scale(int pixelsAt96) const {
  return Form1Design::Scale(pixelsAt96, static_cast<int>(dpi_));
}

void TForm1Win32::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  HFONT old = font_;
  const std::wstring face = Wide(Form1Design::FontName);
  font_ = CreateFontW(-Scale(Form1Design::FontPixelHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  for (HWND control : {Button1, Button2, Label1, Label2, Label3, StatusBar1})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (old != nullptr) DeleteObject(old);

  const auto place = [this](HWND control, const Form1Design::TBounds& bounds) {
    SetWindowPos(control, nullptr, Scale(bounds.Left), Scale(bounds.Top), Scale(bounds.Width),
                 Scale(bounds.Height), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(Button1, Form1Design::Button1);
  place(Button2, Form1Design::Button2);
  LayoutLabels();
  const Form1Design::TBounds& bounds = Form1Design::Form1;
  SetWindowPos(Handle, nullptr, 0, 0, Scale(bounds.Width), Scale(bounds.Height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutStatusBar();
  InvalidateRect(Handle, nullptr, TRUE);
}

int TForm1Win32::TextWidth(HWND control) const { return TextWidth(WindowText(control)); }

int TForm1Win32::TextWidth(const std::wstring& text) const {
  if (text.empty()) return 0;
  HDC dc = GetDC(Handle);
  HGDIOBJ previous = SelectObject(dc, font_);
  RECT extent = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(Handle, dc);
  return extent.right - extent.left;
}

void TForm1Win32::LayoutLabels() {
  HDC dc = GetDC(Handle);
  HGDIOBJ previous = SelectObject(dc, font_);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(Handle, dc);
  const int lineHeight = metrics.tmHeight;

  const Form1Design::TDestinationRow row =
      Form1Design::DestinationRow(TextWidth(Label3), static_cast<int>(dpi_));
  SetWindowPos(Label3, nullptr, row.Label3.Left, row.Label3.Top, row.Label3.Width,
               row.Label3.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The path labels are as wide and as high as their text, up to the
  // window's right edge: a longer path loses its middle rather than widen
  // the window off the screen.
  RECT client;
  GetClientRect(Handle, &client);
  const auto place = [&](HWND label, const std::wstring& text, int left, int top) {
    const int room = std::max(0, static_cast<int>(client.right) - left - Scale(8));
    const std::wstring shown = Elided(text, room);
    if (WindowText(label) != shown) SetWindowTextW(label, shown.c_str());
    SetWindowPos(label, nullptr, left, top, std::min(TextWidth(shown), room), lineHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(Label1, label1Text_, Scale(Form1Design::Label1.Left), Scale(Form1Design::Label1.Top));
  place(Label2, label2Text_, row.Label2Left, row.Label2Top);
}

std::wstring TForm1Win32::Elided(const std::wstring& text, int room) const {
  if (TextWidth(text) <= room) return text;
  // The most characters kept, half from each end, that fit with "…"
  // between them: the folder it starts from and the file's name both show.
  const auto kept = [&text](std::size_t count) {
    const std::size_t head = (count + 1) / 2;
    const std::size_t tail = count / 2;
    return text.substr(0, head) + L"\u2026" + text.substr(text.size() - tail);
  };
  std::size_t low = 0, high = text.size() - 1;  // kept(low) fits, or nothing does
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (TextWidth(kept(middle)) <= room)
      low = middle;
    else
      high = middle - 1;
  }
  return kept(low);
}

void TForm1Win32::KeepInsideWorkArea() {
  RECT bounds;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!GetWindowRect(Handle, &bounds) ||
      !GetMonitorInfoW(MonitorFromWindow(Handle, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const RECT& area = monitor.rcWork;
  const LONG width = std::min(bounds.right - bounds.left, area.right - area.left);
  const LONG height = std::min(bounds.bottom - bounds.top, area.bottom - area.top);
  const LONG left = std::clamp(bounds.left, area.left, area.right - width);
  const LONG top = std::clamp(bounds.top, area.top, area.bottom - height);
  if (left != bounds.left || top != bounds.top || width != bounds.right - bounds.left ||
      height != bounds.bottom - bounds.top)
    SetWindowPos(Handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1Win32::LayoutStatusBar() {
  RECT client;
  GetClientRect(Handle, &client);
  const int height = Scale(Form1Design::StatusBar1Height);
  SetWindowPos(StatusBar1, nullptr, 0, client.bottom - height, client.right, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  FitStatusText();
}

void TForm1Win32::FitStatusText() {
  // Its end says what became of the conversion (« traité », « non
  // traité »): a long path gives up its middle rather than that.
  // Its one part runs across the bar, up to the size grip.
  RECT bar = {0, 0, 0, 0};
  GetClientRect(StatusBar1, &bar);
  const int room = std::max(0, static_cast<int>(bar.right) - GetSystemMetrics(SM_CXVSCROLL) - Scale(6));
  // A bar not laid out yet shows it whole until it is.
  const std::wstring shown = bar.right > 0 ? Elided(statusText_, room) : statusText_;
  SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

int TForm1Win32::Run(int showCommand) {
  ShowWindow(Handle, showCommand);
  UpdateWindow(Handle);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Shift+Tab, Return and Space on the buttons, as in a dialog, where
    // Return presses the focused button (DM_GETDEFID below).
    ShowFocusedAsDefault();
    // F1 on the window or any of its buttons; a box has its own loop.
    if (message.message == WM_KEYDOWN && message.wParam == VK_F1 &&
        (message.hwnd == Handle || IsChild(Handle, message.hwnd))) {
      Form1.FormHelp();
      continue;
    }
    if (IsDialogMessageW(Handle, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT CALLBACK TForm1Win32::WindowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm1Win32*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->Handle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1Win32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1Win32::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<LRESULT> result;
  switch (message) {
    case WM_COMMAND: result = OnCommand(wParam, lParam); break;
    case WM_ACTIVATE: result = OnActivate(wParam); break;
    case kActivatedMessage: result = OnActivated(); break;
    case WM_SETFOCUS: result = OnSetFocus(); break;
    case WM_DROPFILES: result = OnDropFiles(reinterpret_cast<HDROP>(wParam)); break;
    case WM_CTLCOLORSTATIC:
      result = OnColourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case DM_GETDEFID: result = OnGetDefaultId(); break;
    case WM_SIZE: result = OnSize(); break;
    case WM_DPICHANGED:
      result = OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      break;
    case WM_DESTROY: result = OnDestroy(); break;
    default: break;
  }
  return result ? *result : DefWindowProcW(Handle, message, wParam, lParam);
}

std::optional<LRESULT> TForm1Win32::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED || lParam == 0) return std::nullopt;
  HWND control = reinterpret_cast<HWND>(lParam);
  if (control == Button1) Form1.Button1Click();
  if (control == Button2) Form1.Button2Click();
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    // Kept to give back when the window is active again.
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle, focus)) focus_ = focus;
    return std::nullopt;
  }
  PostMessageW(Handle, kActivatedMessage, 0, 0);
  // A minimised window keeps the focus itself until it is restored.
  if (HIWORD(wParam) != 0) return std::nullopt;
  RestoreFocus();
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnActivated() {
  // The window shows itself whole before a conversion holds the loop.
  UpdateWindow(Handle);
  Form1.WindowActivated();
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnSetFocus() {
  // Back from being minimised or from another program: the control that
  // had the focus gets it again.
  RestoreFocus();
  return 0;
}

void TForm1Win32::RestoreFocus() {
  SetFocus(focus_ != nullptr && IsWindowEnabled(focus_) ? focus_ : Button1);
}

std::optional<LRESULT> TForm1Win32::OnColourStatic(HDC dc, HWND control) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (control == Label3) {
    SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

std::optional<LRESULT> TForm1Win32::OnGetDefaultId() {
  // Asked by IsDialogMessage when Enter comes to a button not drawn as the
  // default one: the focused button all the same.
  HWND focus = GetFocus();
  if ((focus == Button1 || focus == Button2) && IsWindowEnabled(focus))
    return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnSize() {
  if (StatusBar1 != nullptr) LayoutStatusBar();
  if (Label2 != nullptr) LayoutLabels();
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnDpiChanged(UINT dpi, const RECT& suggested) {
  ApplyDpi(dpi);
  SetWindowPos(Handle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

std::optional<LRESULT> TForm1Win32::OnDestroy() {
  Handle = nullptr;
  PostQuitMessage(0);
  return 0;
}

void TForm1Win32::ShowFocusedAsDefault() {
  // As in a dialog, the focused push button is the default one, drawn with
  // the heavier border. IsDialogMessage moves that border itself only when
  // Tab moves the focus, not when a click, the activation or a disabled
  // "Traitement" does.
  HWND focus = GetFocus();
  if (focus != Button1 && focus != Button2) return;
  for (HWND button : {Button1, Button2}) {
    const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    const LONG_PTR wanted = button == focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (type != wanted) SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>(wanted), TRUE);
  }
}

std::optional<LRESULT> TForm1Win32::OnDropFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths.push_back(WideToUtf8(path));
  }
  DragFinish(drop);
  Form1.FormDragDrop(paths);
  return 0;
}

void TForm1Win32::ShowTitle(const std::string& text) {
  SetWindowTextW(Handle, Wide(text).c_str());
}

void TForm1Win32::ShowSourcePath(const std::string& text) {
  label1Text_ = Wide(text);
  LayoutLabels();
}

void TForm1Win32::ShowDestinationPath(const std::string& text) {
  label2Text_ = Wide(text);
  LayoutLabels();
}

void TForm1Win32::ShowStatus(const std::string& text) {
  statusText_ = Wide(text);
  FitStatusText();
  // A conversion holds the message loop right after this; the line must
  // show where it stands before that.
  UpdateWindow(StatusBar1);
}

void TForm1Win32::EnableConvert(bool enabled) {
  // A disabled button keeps no focus: it goes back to "Fichier source".
  if (!enabled && GetFocus() == Button2) SetFocus(Button1);
  if (!enabled && focus_ == Button2) focus_ = Button1;
  EnableWindow(Button2, enabled ? TRUE : FALSE);
}

void TForm1Win32::FocusConvert() {
  // Given back on the next activation if the window is not the active one
  // now (a drop from another program): taking the focus would activate it.
  focus_ = Button2;
  if (GetActiveWindow() == Handle) SetFocus(Button2);
}

std::optional<TOpenDialogChoice> TForm1Win32::AskSourceFile(const TOpenDialog& dialog) {
  std::wstring filter;
  for (const Form1Design::TFilterEntry& entry : Form1Design::OpenDialog1Filter) {
    filter += Wide(entry.Caption);
    filter += L'\0';
    filter += Wide(entry.Pattern);
    filter += L'\0';
  }  // the string's own terminator ends the list

  // The dialog opens on the file chosen last, in its folder; a file named on
  // the command line may be relative to the folder the program started in.
  std::wstring file = Wide(dialog.FileName);
  if (!file.empty()) {
    std::wstring full(kLongestPath, L'\0');
    const DWORD length = GetFullPathNameW(file.c_str(), kLongestPath, full.data(), nullptr);
    if (length > 0 && length < kLongestPath) file.assign(full.c_str(), length);
  }
  if (file.size() >= kLongestPath) file.clear();
  file.resize(kLongestPath, L'\0');

  OPENFILENAMEW settings = {};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = Handle;
  settings.lpstrFilter = filter.c_str();
  settings.nFilterIndex = static_cast<DWORD>(dialog.FilterIndex);
  settings.lpstrFile = file.data();
  settings.nMaxFile = kLongestPath;
  settings.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING |
                   OFN_NOCHANGEDIR;
  // OFN_NOCHANGEDIR is not honoured by every version of the open dialog:
  // the process's current folder is put back by hand as well, so that a
  // relative path means the same before and after the dialog.
  std::wstring folder(kLongestPath, L'\0');
  folder.resize(GetCurrentDirectoryW(kLongestPath, folder.data()));

  const BOOL chosen = GetOpenFileNameW(&settings);
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
  if (!chosen) return std::nullopt;

  TOpenDialogChoice choice;
  choice.FileName = WideToUtf8(file.c_str());
  choice.FilterIndex = settings.nFilterIndex;
  return choice;
}

bool TForm1Win32::AskReplace(const std::string& title, const std::string& text) {
  return ShowBox(Handle, title, text, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON1, true) ==
         IDOK;
}

bool TForm1Win32::AskLeaveOutUnpackaged(const std::string& title, const std::string& text) {
  return ShowBox(Handle, title, text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1, true) == IDOK;
}

void TForm1Win32::ShowConversionFailed(const std::string& title, const std::string& text) {
  ShowBox(Handle, title, text, MB_OK);
}

void TForm1Win32::ShowWarnings(const std::string& title, const std::string& text) {
  ShowBox(Handle, title, text, MB_OK | MB_ICONWARNING);
}

namespace {

// The changes box: a dialog made in memory, without a resource, holding a
// read-only field that scrolls (its text can be selected and copied) and an
// OK button; centred on the screen, modal.
struct TChangesBox {
  std::wstring title;
  std::wstring text;  // lines joined by CR LF, as an edit control takes them
  HFONT font = nullptr;
};

constexpr int kChangesTextId = 100;

INT_PTR CALLBACK ChangesBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* changes = reinterpret_cast<const TChangesBox*>(lParam);
      SetWindowTextW(box, changes->title.c_str());
      RECT client;
      GetClientRect(box, &client);
      const int margin = 8, buttonWidth = 75, buttonHeight = 23;
      HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE |
                                      ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                  margin, margin, client.right - 2 * margin,
                                  client.bottom - 3 * margin - buttonHeight, box,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kChangesTextId)), nullptr, nullptr);
      HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                (client.right - buttonWidth) / 2, client.bottom - margin - buttonHeight, buttonWidth,
                                buttonHeight, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), nullptr,
                                nullptr);
      for (HWND control : {text, ok}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(changes->font), TRUE);
      SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
      SetWindowTextW(text, changes->text.c_str());
      SetFocus(ok);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDOK);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void TForm1Win32::ShowChanges(const std::string& title, const std::string& text) {
  TChangesBox changes;
  changes.title = Wide(title);
  for (wchar_t c : Wide(text)) {
    if (c == L'\n') changes.text += L'\r';
    changes.text += c;
  }
  changes.font = font_ != nullptr ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The template: no menu, the default class, no title (set at
  // WM_INITDIALOG); its size in dialog units of the system font, some
  // 750 by 460 pixels at 96 dots per inch.
  struct alignas(DWORD) {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } layout = {};
  layout.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  layout.dialog.cx = 373;
  layout.dialog.cy = 220;
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &layout.dialog, Handle, &ChangesBoxProc,
                          reinterpret_cast<LPARAM>(&changes));
}

void TForm1Win32::OpenGuide(const std::string& path) {
  // The program the user chose for HTML files: their browser. Not the
  // "\\?\" form of long paths, which browsers do not take.
  ShellExecuteW(Handle, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace korvane {

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
  // Bytes above 127 are ordinary characters: compare as unsigned.
  const auto byteAt = [&](std::size_t i) -> unsigned char {
    return i < commandLine.size() ? static_cast<unsigned char>(commandLine[i]) : 0;
  };
  std::vector<std::string> arguments;
  std::size_t p = 0;
  for (;;) {
    for (;;) {
      while (byteAt(p) != 0 && byteAt(p) <= ' ') ++p;
      if (byteAt(p) == '"' && byteAt(p + 1) == '"')
        p += 2;
      else
        break;
    }
    std::string argument;
    while (byteAt(p) > ' ') {
      if (byteAt(p) == '"') {
        ++p;
        while (byteAt(p) != 0 && byteAt(p) != '"') argument += commandLine[p++];
        if (byteAt(p) != 0) ++p;
      } else {
        argument += commandLine[p++];
      }
    }
    if (argument.empty()) break;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace korvane
