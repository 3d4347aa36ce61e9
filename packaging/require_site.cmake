# Run by cpack once the package's files are in place, before it packs them:
# stops when the web page is not among them (vyx-pack --site needs it).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/index.html")
list(FILTER pages INCLUDE REGEX "/share/vyx/site/index\\.html$")
if(NOT pages)
  message(FATAL_ERROR "The web page is not in the package: build it first (bash scripts/web build)")
endif()
