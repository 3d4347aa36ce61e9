#include "hosts/window/window_module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::window {

bool DesktopMayBeReachable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}) {
    // A variable set to nothing counts as unset: an empty DISPLAY alone gives false.
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool WindowHostBuilt() {
  return VYX_WINDOW_BUILT;
}

const WindowModule* LoadWindowModule(std::string& error) {
  if (!WindowHostBuilt()) {
    error = language::Tr("this build of vyx has no window host (it was built without SDL2)");
    return nullptr;
  }
  std::error_code failure;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error =
        language::Sentence(language::Tr("the window host is not installed (/proc/self/exe: %s)"),
                           failure.message().c_str());
    return nullptr;
  }
  const std::vector<std::filesystem::path> folders = {
      exe.parent_path(), (exe.parent_path() / VYX_MODULE_FROM_BIN).lexically_normal()};
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path file = folder / kWindowModuleFile;
    if (!std::filesystem::exists(file, failure)) continue;
    // Every symbol bound now: a module that does not fit this executable is
    // refused here, with the symbol named, not in the middle of a run.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      error = language::Sentence(language::Tr("the window host cannot be loaded (%s)"), dlerror());
      return nullptr;
    }
    auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(handle, kWindowModuleEntry));
    if (entry == nullptr) {
      error = language::Sentence(language::Tr("the window host cannot be loaded (%s has no %s)"),
                                 file.string().c_str(), kWindowModuleEntry);
      return nullptr;
    }
    return entry();
  }
  // The module comes in a package of its own, which a terminal-only install
  // leaves out: the line names it.
  error = language::Sentence(language::Tr("the window host is not installed (no %s in %s or %s; "
                                          "install the package vyx-window)"),
                             kWindowModuleFile, folders[0].string().c_str(),
                             folders[1].string().c_str());
  return nullptr;
}

}  // namespace hosts::window
