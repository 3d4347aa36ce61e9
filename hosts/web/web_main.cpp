// vyx on a web page: the program runs on the page's canvas; after each end
// the page says how it ended, and its button or a document dropped onto it
// starts the program again.
#include <emscripten.h>

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/shared/excerpt.h"
#include "hosts/web/bundled_document.h"
#include "hosts/web/web_host.h"
#include "pack/file_for_viewer.h"
#include "pack/text_encoding.h"
#include "pc/dos.h"
#include "viewer/program_entry.h"

namespace {

constexpr int kWaitForPageMs = 1000;  // an ended run sleeps until the page wakes it

// The largest document the page takes (1 MiB). The viewer holds 800 lines of
// 73 characters, some 58 KB; a document many times that is refused on the
// page rather than converted in the browser's memory, which a phone has
// little of.
constexpr std::size_t kLargestPageDocument = 1u << 20;

// What vyx_open_document answers.
constexpr int kOpened = 0;
constexpr int kTooLarge = 1;
constexpr int kNoMemory = 2;
constexpr int kBinary = 3;

struct Page {
  pc::ServedFile
      document;    // the document dropped onto the page, else the site's or the bundled one
  bool runWanted;  // the page asked for a new run
  std::size_t firstLeftOut;  // the document's first line not wholly served; 0 when none is
  std::size_t lineCount;     // the document's lines
};

Page page;

// The page's side: it is told of each start and end, and gets the calls it
// makes for its button, its on-screen keys and a dropped document.
// clang-format off
EM_JS(void, JsOfferCalls, (), {
  Module['vyxRunAgain'] = function() { _vyx_run_again(); };
  Module['vyxLargestDocument'] = _vyx_largest_document();
  Module['vyxPressKey'] = function(name) {
    var size = lengthBytesUTF8(name) + 1;
    var at = _malloc(size);
    if (!at) return false;
    stringToUTF8(name, at, size);
    var known = _vyx_press_key(at);
    _free(at);
    return known !== 0;
  };
  // A file's name as the page's title and words show it.
  Module['vyxQuoted'] = function(name) {
    var size = lengthBytesUTF8(name) + 1;
    var at = _malloc(size);
    if (!at) return name.replace(/[^ -~]/g, '?');
    stringToUTF8(name, at, size);
    var quoted = UTF8ToString(_vyx_quoted(at));
    _free(at);
    return quoted;
  };
  // "opened", "too large", "no memory" or "binary": the page says the last
  // three in words.
  Module['vyxOpenDocument'] = function(bytes) {
    if (bytes.length > Module['vyxLargestDocument']) return 'too large';
    var at = _malloc(Math.max(bytes.length, 1));
    if (!at) return 'no memory';
    HEAPU8.set(bytes, at);
    var answer = _vyx_open_document(at, bytes.length);
    _free(at);
    return ['opened', 'too large', 'no memory', 'binary'][answer];
  };
  // Of the document opened last: the first line left out (0 when none
  // is) and the lines it has.
  Module['vyxOpenedLines'] = function() { return [_vyx_first_left_out(), _vyx_line_count()]; };
});
// The site's own document (vyx-pack --site), when the page fetched one.
EM_JS(void, JsTakeSiteDocument, (), {
  var bytes = Module['vyxSiteDocument'];
  if (!bytes) return;
  var at = _malloc(Math.max(bytes.length, 1));
  if (!at) return;
  HEAPU8.set(bytes, at);
  _vyx_serve_site_document(at, bytes.length);
  _free(at);
});
EM_JS(void, JsStarted, (), { Module['vyxStarted'](); });
EM_JS(void, JsEnded, (int status, bool broken), { Module['vyxEnded'](status, broken); });
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vyx_run_again() {
  page.runWanted = true;
  hosts::web::WebWake();
}

EMSCRIPTEN_KEEPALIVE int vyx_largest_document() {
  return static_cast<int>(kLargestPageDocument);
}

// `name` Quoted, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vyx_quoted(const char* name) {
  static std::string quoted;
  quoted = hosts::Quoted(name, hosts::kPathExcerptBytes);
  return quoted.c_str();
}

EMSCRIPTEN_KEEPALIVE int vyx_press_key(const char* name) {
  return hosts::web::PressNamedKey(name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int vyx_first_left_out() {
  return static_cast<int>(page.firstLeftOut);
}

EMSCRIPTEN_KEEPALIVE int vyx_line_count() {
  return static_cast<int>(page.lineCount);
}

// The site's document, as vyx-pack wrote it: served as it is, in place of
// the bundled one.
EMSCRIPTEN_KEEPALIVE void vyx_serve_site_document(const char* bytes, int length) {
  if (length < 0 || static_cast<std::size_t>(length) > kLargestPageDocument) return;
  page.document.bytes.assign(bytes, static_cast<std::size_t>(length));
}

// A document the page was given: a data file, or a text converted as
// vyx-pack would. It replaces the run that goes on; one that is too large,
// that looks like a binary file (vyx FILE shows one only when told), or
// that the browser has no memory to convert, is refused, and the run goes
// on as before.
EMSCRIPTEN_KEEPALIVE int vyx_open_document(const char* bytes, int length) {
  if (length < 0 || static_cast<std::size_t>(length) > kLargestPageDocument) return kTooLarge;
  const std::string_view given(bytes, static_cast<size_t>(length));
  if (pack::LooksBinary(given)) return kBinary;
  try {
    pack::ViewerText text;
    std::string error;  // none: the encoding is detected
    pack::TextForViewer(given, {}, text, error);
    page.document.bytes = std::move(text.bytes);
    page.firstLeftOut = text.firstLeftOut;
    page.lineCount = text.lineCount;
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  page.document.name = viewer::kDataFileName;
  page.runWanted = true;
  hosts::web::StopWebRun();
  return kOpened;
}
}

int main() {
  JsOfferCalls();
  page.document = {viewer::kDataFileName, std::string(hosts::BundledDocument())};
  JsTakeSiteDocument();
  for (;;) {
    page.runWanted = false;
    pc::PowerConfig power;
    power.served = page.document;
    JsStarted();
    if (std::optional<int> status = hosts::web::RunWeb(viewer::ProgramEntry, power)) {
      JsEnded(*status, hosts::web::WebRunBroken());
      while (!page.runWanted) hosts::web::WebSleep(kWaitForPageMs);
    }
  }
}
