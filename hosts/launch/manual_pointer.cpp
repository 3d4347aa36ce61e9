#include "hosts/launch/manual_pointer.h"

#include <filesystem>

namespace hosts::launch {

std::string ManualPointer() {
  std::error_code failure;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failure);
  const std::filesystem::path pages = exe.parent_path() / "packaging";
  if (failure || !std::filesystem::exists(pages / "vyx.1", failure)) {
    return "Manual: man vyx, man vyx-pack.\n";
  }
  return "Manual (vyx is not installed):\n  man -l " + (pages / "vyx.1").string() + "\n  man -l " +
         (pages / "vyx-pack.1").string() + "\n";
}

}  // namespace hosts::launch
