/*
 * Lowers UTF-8 text by way of UTF-16, the form CharLowerBuffW works on, and returns the text
 * unlowered if a size can't be measured.
 */
#include <windows.h>

#include "UWindowRules.h"

namespace korvane {

std::string LowerCaseText(std::string_view text) {
  // MultiByteToWideChar fails on a zero length.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (wideLength <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideLength);
  // As the framework lowers its application title: the user's locale.
  CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  // Measured afresh, since a lowered character can take a different number of UTF-8 bytes; the
  // explicit wideLength keeps a terminator out of the count.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string(text);
  std::string lowered(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, lowered.data(), length, nullptr,
                      nullptr);
  return lowered;
}

}  // namespace korvane
