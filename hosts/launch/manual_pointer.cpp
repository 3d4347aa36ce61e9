#include "hosts/launch/manual_pointer.h"

#include <filesystem>

#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::launch {

std::string ManualPointer() {
  std::error_code failure;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failure);
  const std::filesystem::path pages = exe.parent_path() / "packaging";
  if (failure || !std::filesystem::exists(pages / "vyx.1", failure)) {
    return language::Tr("Manual: man vyx, man vyx-pack.\n");
  }
  return language::Sentence(
      language::Tr("Manual (vyx is not installed):\n  man -l %s\n  man -l %s\n"),
      (pages / "vyx.1").string().c_str(), (pages / "vyx-pack.1").string().c_str());
}

}  // namespace hosts::launch
