#include "language/translation.h"

#include <clocale>
#include <filesystem>

#ifndef __EMSCRIPTEN__
#include <libintl.h>
#endif

namespace language {

#ifdef __EMSCRIPTEN__
// The page translates its own words; the module speaks English.
void StartTranslation() {}

const char* Tr(const char* message) {
  return message;
}

const char* TrCount(const char* one, const char* many, unsigned long n) {
  return n == 1 ? one : many;
}
#else
namespace {

constexpr const char* kDomain = "vyx";

// The catalogue's folder: the install's, else the build tree's (beside vyx,
// above vyx-pack); empty when
// neither is there.
std::filesystem::path CatalogueFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  for (const char* beside : {VYX_LOCALE_FROM_BIN, "locale", "../locale"}) {
    const std::filesystem::path folder = (exe.parent_path() / beside).lexically_normal();
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return {};
}

}  // namespace

void StartTranslation() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const std::filesystem::path folder = CatalogueFolder();
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  textdomain(kDomain);
}

const char* Tr(const char* message) {
  return gettext(message);
}

const char* TrCount(const char* one, const char* many, unsigned long n) {
  return ngettext(one, many, n);
}
#endif

}  // namespace language
