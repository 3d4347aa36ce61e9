// vyx on a web page: the program runs on the page's canvas; after each end
// the page shows the exit status, and its button or a document dropped onto
// it starts the program again.
#include <emscripten.h>

#include <optional>
#include <string_view>

#include "hosts/web/web_host.h"
#include "pack/file_for_viewer.h"
#include "pc/dos.h"
#include "viewer/program_entry.h"

namespace {

constexpr int kWaitForPageMs = 1000;  // an ended run sleeps until the page wakes it

struct Page {
  pc::ServedFile document;  // the document dropped onto the page; empty name: the bundled one
  bool runWanted;           // the page asked for a new run
};

Page page;

// The page's side: it is told of each start and end, and gets the calls it
// makes for its button and for a dropped document.
// clang-format off
EM_JS(void, JsOfferCalls, (), {
  Module['vyxRunAgain'] = function() { _vyx_run_again(); };
  Module['vyxOpenDocument'] = function(bytes) {
    var at = _malloc(bytes.length);
    HEAPU8.set(bytes, at);
    _vyx_open_document(at, bytes.length);
    _free(at);
  };
});
EM_JS(void, JsStarted, (), { Module['vyxStarted'](); });
EM_JS(void, JsEnded, (int status), { Module['vyxEnded'](status); });
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vyx_run_again() {
  page.runWanted = true;
  hosts::WebWake();
}

// A document the page was given: a data file, or a UTF-8 text converted as
// vyx-pack would. It replaces the run that goes on.
EMSCRIPTEN_KEEPALIVE void vyx_open_document(const char* bytes, int length) {
  page.document.name = viewer::kDataFileName;
  page.document.bytes = pack::DataFileFor(std::string_view(bytes, static_cast<size_t>(length)));
  page.runWanted = true;
  hosts::StopWebRun();
}
}

int main() {
  JsOfferCalls();
  for (;;) {
    page.runWanted = false;
    pc::PowerConfig power;
    power.served = page.document;
    JsStarted();
    if (std::optional<int> status = hosts::RunWeb(viewer::ProgramEntry, power)) {
      JsEnded(*status);
      while (!page.runWanted) hosts::WebSleep(kWaitForPageMs);
    }
  }
}
