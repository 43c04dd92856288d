#pragma once

// A window that records what TForm1 tells it and answers its dialogs from a
// script, for the behaviour's tests; and a scratch folder for their files.

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "UKorvane.h"

namespace korvane::test {

struct SeenBox {
  std::string kind;  // "question", "leave out", "failed", "warnings" or "changes"
  std::string title;
  std::string text;
  std::string statusWhileOpen;
  bool button2WhileOpen = false;
};

class FakeView : public TForm1View {
 public:
  // What the window shows now; it starts as the controls were designed.
  std::string caption{Form1Design::Caption};
  std::string label1, label2, status;
  bool button2 = false;
  // The control the window last gave the keyboard focus to by itself:
  // "Button2" once FocusConvert was called, "" before.
  std::string focus;

  // Answers, used in order. A dialog or question nobody planned for is
  // counted and cancelled, so that a mistake fails the test rather than
  // passing by luck.
  std::deque<std::optional<TOpenDialogChoice>> dialogAnswers;
  std::deque<bool> replaceAnswers;
  std::deque<bool> leaveOutAnswers;
  int unplanned = 0;

  std::vector<TOpenDialog> dialogsOpened;  // the settings each opening had
  std::vector<SeenBox> boxes;              // every message box, in order
  std::vector<std::string> statusLog;      // every status text, in order

  // Called while a box ("question", "failed", "warnings") or the file
  // dialog ("dialog") is open, before it is answered: what a user might do
  // meanwhile.
  std::function<void(const std::string& kind)> whileOpen;

  void ShowTitle(const std::string& text) override { caption = text; }
  void ShowSourcePath(const std::string& text) override { label1 = text; }
  void ShowDestinationPath(const std::string& text) override { label2 = text; }
  void ShowStatus(const std::string& text) override {
    status = text;
    statusLog.push_back(text);
  }
  void EnableConvert(bool enabled) override {
    button2 = enabled;
    // A disabled control keeps no focus.
    if (!enabled && focus == "Button2") focus.clear();
  }
  void FocusConvert() override { focus = "Button2"; }

  std::optional<TOpenDialogChoice> AskSourceFile(const TOpenDialog& dialog) override {
    dialogsOpened.push_back(dialog);
    if (whileOpen) whileOpen("dialog");
    if (dialogAnswers.empty()) {
      ++unplanned;
      return std::nullopt;
    }
    std::optional<TOpenDialogChoice> answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
  }

  bool AskReplace(const std::string& title, const std::string& text) override {
    Record("question", title, text);
    if (replaceAnswers.empty()) {
      ++unplanned;
      return false;
    }
    const bool answer = replaceAnswers.front();
    replaceAnswers.pop_front();
    return answer;
  }

  bool AskLeaveOutUnpackaged(const std::string& title, const std::string& text) override {
    Record("leave out", title, text);
    if (leaveOutAnswers.empty()) {
      ++unplanned;
      return false;
    }
    const bool answer = leaveOutAnswers.front();
    leaveOutAnswers.pop_front();
    return answer;
  }

  void ShowConversionFailed(const std::string& title, const std::string& text) override {
    Record("failed", title, text);
  }

  void ShowWarnings(const std::string& title, const std::string& text) override {
    Record("warnings", title, text);
  }

  void ShowChanges(const std::string& title, const std::string& text) override {
    Record("changes", title, text);
  }

  std::vector<std::string> guidesOpened;  // every path OpenGuide was given
  void OpenGuide(const std::string& path) override { guidesOpened.push_back(path); }

 private:
  void Record(const char* kind, const std::string& title, const std::string& text) {
    boxes.push_back({kind, title, text, status, button2});
    if (whileOpen) whileOpen(kind);
  }
};

// A folder of its own under the system's temporary folder, removed with
// everything in it.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("korvane-form-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The path of `name` inside, as the file system's bytes.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string Folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return Path(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace korvane::test
