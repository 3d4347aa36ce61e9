// A place in a text and what is wrong there, for messages of the form
// NAME:LINE:COLUMN: what.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pack {

struct Fault {
  std::size_t line;    // 1-based
  std::size_t column;  // 1-based, in characters
  std::string what;
};

// An author reads the first faults; the rest are counted, not kept.
inline constexpr std::size_t kMostFaultsShown = 20;

struct Faults {
  std::vector<Fault> shown;  // in order, at most kMostFaultsShown
  std::size_t leftOut = 0;   // found after those
  bool empty() const { return shown.empty(); }
  std::size_t size() const { return shown.size() + leftOut; }
  const Fault& operator[](std::size_t i) const { return shown[i]; }
  const Fault& at(std::size_t i) const { return shown.at(i); }
  auto begin() const { return shown.begin(); }
  auto end() const { return shown.end(); }
};

inline void Add(Faults& faults, Fault fault) {
  if (faults.shown.size() < kMostFaultsShown) {
    faults.shown.push_back(std::move(fault));
  } else {
    ++faults.leftOut;
  }
}

// A fault that ends the reading: always among those shown, as the last.
inline void AddLast(Faults& faults, Fault fault) {
  if (faults.shown.size() == kMostFaultsShown) {
    faults.shown.pop_back();
    ++faults.leftOut;
  }
  faults.shown.push_back(std::move(fault));
}

}  // namespace pack
