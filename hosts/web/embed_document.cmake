# Writes the bundled document as a C++ array (cmake -DIN=FILE -DOUT=CPP -P
# embed_document.cmake), which the page serves to the PC's DOS from the
# module's memory: no file system in the module.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")  # one long line
file(WRITE "${OUT}" "// Written by hosts/web/embed_document.cmake from the bundled document.
#include \"hosts/web/bundled_document.h\"

namespace hosts {

constexpr char kBytes[${size} + 1] = {
    ${bytes}
};

std::string_view BundledDocument() {
  return {kBytes, ${size}};
}

}  // namespace hosts
")
