#pragma once

// What the replacement tests of both platforms share: the destinations each
// platform refuses, listed by its own file (test_replacement_posix.cpp,
// test_replacement_win32.cpp).

#include <vector>

#include "TestFiles.h"

namespace korvane::test {

struct RefusedDestination {
  const char* why;
  void (*make)(const ScratchDir&);  // lays out "n.asc" so that it is refused
  const char* detail;               // what the error's detail says
};
std::vector<RefusedDestination> RefusedDestinations();

// Undoes what a row's `make` did that would keep its folder from being removed.
void ReleaseRefused(const ScratchDir& dir);

}  // namespace korvane::test
