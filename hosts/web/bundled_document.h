// The bundled document, built into the page's module: the PC's DOS serves
// it from memory, so the module has no file system to open it from.
#pragma once

#include <string_view>

namespace hosts {

// The bytes of vyx!!!.TXT as document/ has it.
std::string_view BundledDocument();

}  // namespace hosts
