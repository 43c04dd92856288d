// Reads the Windows window of korvane.exe, and its message boxes, from the
// outside through the system (another process, as a screen reader would) and
// prints what it finds as NAME=VALUE lines in UTF-8, for the wine tests.
//
//   korvane-probe form [SECONDS]        the main window and its controls
//   korvane-probe box TITLE [SECONDS]   the dialog or message box of that title
//   korvane-probe start COMMAND-LINE    starts a program with exactly that
//                                       command line, and does not wait
//   korvane-probe close [SECONDS]       closes the main window, waits for
//                                       its program to end
//
// Waits up to SECONDS (default 10) for the window to be there; exits 1 when
// it never is. Control characters in texts are printed as \n, \r, \t.
// Bounds are left,top,width,height; Centre is a point on the screen.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string out;

void Print(const std::string& name, const std::string& value) {
  out += name;
  out += '=';
  for (char c : value) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  out += '\n';
}

void Flush() {
  // The bytes as they are: the C runtime would translate them.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
            nullptr);
  out.clear();
}

// The text of a window of another process: GetWindowText would answer from
// a cache that controls do not fill; WM_GETTEXT is carried across.
std::wstring Text(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8(name);
}

// Left,top,width,height: relative to the parent's client area for a child,
// on the screen for a top-level window.
std::string Centre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2);
}

std::string Hex(COLORREF c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return hex;
}

std::string Bounds(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  if (HWND parent = GetAncestor(window, GA_PARENT); parent != GetDesktopWindow())
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
}

// The colour the screen shows at a point of a window's client area.
std::string Colour(HWND window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(window, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return Hex(c);
}

// How wide a text is in the layout's font, "MS Sans Serif" of 11 pixels.
int WidthInLayoutFont(const std::wstring& text) {
  if (text.empty()) return 0;
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  RECT extent = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(font);
  return extent.right - extent.left;
}

// The first visible top-level window of the class (and title): another,
// hidden one of the same class, such as one a program still closing
// leaves behind, must not hide it.
HWND WaitFor(const wchar_t* className, const wchar_t* title, double seconds) {
  for (double waited = 0; waited <= seconds; waited += 0.05) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, title)) != nullptr) {
      if (IsWindowVisible(window)) return window;
    }
    Sleep(50);
  }
  return nullptr;
}

// Every top-level window of a class, for the report of a window not found.
void ListWindows(const wchar_t* className) {
  HWND window = nullptr;
  int count = 0;
  while ((window = FindWindowExW(nullptr, window, className, nullptr)) != nullptr) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    std::fprintf(stderr, "korvane-probe: a window of that class: process %lu, %s, %s, \"%s\"\n",
                 static_cast<unsigned long>(processId), IsWindowVisible(window) ? "visible" : "hidden",
                 IsWindowEnabled(window) ? "enabled" : "disabled", Utf8(Text(window)).c_str());
    ++count;
  }
  if (count == 0) std::fputs("korvane-probe: no window of that class at all\n", stderr);
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

int Form(double seconds) {
  HWND form = WaitFor(L"TForm1", nullptr, seconds);
  if (form == nullptr) {
    std::fputs("korvane-probe: no visible window of class TForm1\n", stderr);
    ListWindows(L"TForm1");
    return 1;
  }
  Print("Form1.Caption", Utf8(Text(form)));
  Print("Form1.Bounds", Bounds(form));
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  std::string styles;
  if (style & WS_THICKFRAME) styles += "sizeable,";
  if (style & WS_SYSMENU) styles += "sysmenu,";
  if (style & WS_MINIMIZEBOX) styles += "minimize,";
  if (style & WS_MAXIMIZEBOX) styles += "maximize,";
  if (!styles.empty()) styles.pop_back();
  Print("Form1.Style", styles);
  Print("Form1.Enabled", IsWindowEnabled(form) ? "1" : "0");
  RECT client;
  GetClientRect(form, &client);
  Print("Form1.ClientWidth", std::to_string(client.right));
  Print("Form1.Colour", Colour(form, client.right - 40, 40));
  Print("System.ButtonFace", Hex(GetSysColor(COLOR_BTNFACE)));

  const struct {
    const char* name;
    int id;
  } controls[] = {{"Button1", 101}, {"Button2", 102}, {"Label1", 103},
                  {"Label2", 104},  {"Label3", 105},  {"StatusBar1", 106}};
  HWND focus = FocusOf(form);
  std::string focusName = focus == nullptr ? "" : "?";
  for (const auto& control : controls) {
    HWND window = GetDlgItem(form, control.id);
    const std::string name = control.name;
    if (window == nullptr) {
      Print(name, "missing");
      continue;
    }
    if (window == focus) focusName = name;
    const std::wstring text = Text(window);
    Print(name + ".Class", ClassOf(window));
    Print(name + ".Caption", Utf8(text));
    Print(name + ".Bounds", Bounds(window));
    Print(name + ".Enabled", IsWindowEnabled(window) ? "1" : "0");
    Print(name + ".Centre", Centre(window));
    const LONG controlStyle = GetWindowLongW(window, GWL_STYLE);
    Print(name + ".TabStop", (controlStyle & WS_TABSTOP) ? "1" : "0");
    if (ClassOf(window) == "Button")
      Print(name + ".Default", (controlStyle & 0x0F) == BS_DEFPUSHBUTTON ? "1" : "0");
    if (ClassOf(window) == "Static") {
      Print(name + ".NoPrefix", (controlStyle & SS_NOPREFIX) ? "1" : "0");
      Print(name + ".LayoutFontWidth", std::to_string(WidthInLayoutFont(text)));
      RECT r;
      GetClientRect(window, &r);
      if (r.right > 0 && r.bottom > 0)
        Print(name + ".Colour", Colour(window, r.right - 1, r.bottom - 1));
    }
  }
  Print("Focus", focusName);
  Flush();
  return 0;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

int Box(const std::wstring& title, double seconds) {
  HWND box = WaitFor(L"#32770", title.c_str(), seconds);
  if (box == nullptr) {
    std::fprintf(stderr, "korvane-probe: no box titled \"%s\"\n", Utf8(title).c_str());
    return 1;
  }
  Print("Box.Caption", Utf8(Text(box)));
  Print("Box.Bounds", Bounds(box));
  RECT screen;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  Print("Screen.WorkArea", std::to_string(screen.left) + "," + std::to_string(screen.top) + "," +
                               std::to_string(screen.right - screen.left) + "," +
                               std::to_string(screen.bottom - screen.top));
  std::vector<HWND> children;
  EnumChildWindows(box, &CollectChild, reinterpret_cast<LPARAM>(&children));
  HWND focus = FocusOf(box);
  if (focus != nullptr && IsChild(box, focus)) Print("Box.FocusClass", ClassOf(focus));
  std::string buttons, icon = "none";
  for (HWND child : children) {
    const std::string className = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (className == "Button") {
      if (!buttons.empty()) buttons += "|";
      buttons += Utf8(Text(child));
      if (child == focus) Print("Box.Focus", Utf8(Text(child)));
      if ((style & 0x0F) == BS_DEFPUSHBUTTON) Print("Box.Default", Utf8(Text(child)));
    } else if (className == "Edit" || className == "ComboBox") {
      Print("Box." + className, Utf8(Text(child)));
      if (className == "Edit") Print("Box.EditReadOnly", (style & ES_READONLY) ? "1" : "0");
    } else if (className == "Static") {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) icon = "shown";
      } else if (GetDlgCtrlID(child) == 0xFFFF) {
        Print("Box.Text", Utf8(Text(child)));
      }
    }
  }
  Print("Box.Buttons", buttons);
  Print("Box.Icon", icon);
  Flush();
  return 0;
}

int Start(const std::wstring& commandLine) {
  std::wstring line = commandLine;  // CreateProcessW may write into it
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "korvane-probe: cannot start (error %lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int Close(double seconds) {
  HWND form = FindWindowW(L"TForm1", nullptr);
  if (form == nullptr) return 0;
  DWORD processId = 0;
  GetWindowThreadProcessId(form, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  PostMessageW(form, WM_CLOSE, 0, 0);
  const DWORD waited = process != nullptr
                           ? WaitForSingleObject(process, static_cast<DWORD>(seconds * 1000))
                           : WAIT_FAILED;
  if (process != nullptr) CloseHandle(process);
  if (waited != WAIT_OBJECT_0) {
    std::fputs("korvane-probe: the window's program did not end\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main() {
  // The arguments as UTF-16, then UTF-8: a title may hold accents.
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(arguments[i]));
  LocalFree(arguments);

  if (!args.empty() && args[0] == "form" && args.size() <= 2)
    return Form(args.size() == 2 ? std::atof(args[1].c_str()) : 10.0);
  if (!args.empty() && args[0] == "box" && (args.size() == 2 || args.size() == 3))
    return Box(Wide(args[1].c_str()), args.size() == 3 ? std::atof(args[2].c_str()) : 10.0);
  if (args.size() == 2 && args[0] == "start") return Start(Wide(args[1].c_str()));
  if (!args.empty() && args[0] == "close" && args.size() <= 2)
    return Close(args.size() == 2 ? std::atof(args[1].c_str()) : 10.0);
  std::fputs(
      "usage: korvane-probe form [SECONDS] | box TITLE [SECONDS] | start COMMAND-LINE |"
      " close [SECONDS]\n",
      stderr);
  return 2;
}
