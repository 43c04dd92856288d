#pragma once

// The source netlist opened for reading, in USourceFilePosix.cpp or
// USourceFileWin32.cpp. Only regular files are read: a folder, a pipe or a
// device is refused at once rather than blocking the conversion.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// Bytes read front to back.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `capacity` bytes into `into`; 0 at the end. Throws ConversionError
  // (subject Source) on a read error.
  virtual std::size_t Read(char* into, std::size_t capacity) = 0;
  virtual void Close() noexcept {}
};

class SourceFile final : public ByteSource {
 public:
  // Throws ConversionError (subject Source) when `path` cannot be opened or is
  // not a regular file. On Windows others may read it meanwhile, not write.
  explicit SourceFile(const std::string& path);
  ~SourceFile() override;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Up to `capacity` bytes into `into`; 0 at the end of the file. Throws
  // ConversionError (subject Source) on a read error.
  std::size_t Read(char* into, std::size_t capacity) override;

  void Close() noexcept override;
  bool IsOpen() const noexcept { return handle_ != kClosed; }

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a file descriptor, or a HANDLE
};

// The failures a source meets, in their one wording for both platforms
// (USourceFile.cpp); `error` is the system's error number.
[[noreturn]] void ThrowSourceNotOpened(int error);
[[noreturn]] void ThrowSourceNotAFile(bool folder);
[[noreturn]] void ThrowSourceNotRead(int error);

}  // namespace korvane
