#include "hosts/launch/manual_pointer.h"

#include <filesystem>
#include <string_view>

#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::launch {

namespace {

// The language of the catalogue the messages come from ("cs"), from its
// header's Language field; empty for the English msgids themselves.
std::string MessageLanguage() {
  const char* const header = "";  // gettext's key of the catalogue's header
  const std::string_view fields = language::Tr(header);
  const std::string_view kField = "Language: ";
  const std::size_t at = fields.find(kField);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = fields.substr(at + kField.size());
  return std::string(rest.substr(0, rest.find('\n')));
}

}  // namespace

std::string ManualPointer() {
  std::error_code failure;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failure);
  std::filesystem::path pages = exe.parent_path() / "packaging";
  if (failure || !std::filesystem::exists(pages / "vyx.1", failure)) {
    return language::Tr("Manual: man vyx, man vyx-pack.\n");
  }
  // The build's pages in the help's language where it has them (packaging/cs).
  const std::string spoken = MessageLanguage();
  const bool aName =
      !spoken.empty() &&
      spoken.find_first_not_of("abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
          std::string::npos;
  if (aName && std::filesystem::exists(pages / spoken / "vyx.1", failure)) {
    pages /= spoken;
  }
  return language::Sentence(
      language::Tr("Manual (vyx is not installed):\n  man -l %s\n  man -l %s\n"),
      (pages / "vyx.1").string().c_str(), (pages / "vyx-pack.1").string().c_str());
}

}  // namespace hosts::launch
