#pragma once

#include <cstddef>

#include "UReplaceFile.h"
#include "UTextBuffer.h"

namespace korvane {

// Where converted text goes. The converter appends to `text` and calls
// Drain() at the ends of records; a file sink writes the text out once it has
// grown past a bounded size, an in-memory sink keeps it all.
class Sink {
 public:
  virtual ~Sink() = default;
  TextBuffer text;
  virtual void Drain() {}
};

class FileSink final : public Sink {
 public:
  static constexpr std::size_t kChunk = 256 * 1024;
  explicit FileSink(ReplaceFile& file) : file_(file) { text.reserve(kChunk + 4096); }
  void Drain() override {
    if (text.size() >= kChunk) Flush();
  }
  void Flush() {
    file_.Write(text.View());
    text.clear();
  }

 private:
  ReplaceFile& file_;
};

}  // namespace korvane
