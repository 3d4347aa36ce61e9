// The static site vyx-pack --site writes: the web page's files as the
// install (or the web build) keeps them, with a document of the author's
// in place of the bundled one, which the page opens at start. Any static
// web server serves the folder as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The site's document, beside index.html: the data file the page opens.
inline constexpr const char* kSiteDocument = "document.txt";

// Why a site could not be written: the file or folder, and what is wrong.
struct SiteRefusal {
  std::string path;
  std::string what;
};

// The folder of the page's files: share/vyx/site as the install lays it out
// beside the executable, else, for the build tree's vyx-pack, the web
// build's site; empty when there is neither.
std::string PageFolder();

// Why `site` cannot take the site of the page in `page`: it is no folder,
// it is the page's own folder, or it holds files that are not the site's.
// A folder that is not there yet is fine.
std::optional<SiteRefusal> CheckSiteFolder(const std::string& page, const std::string& site);

// Writes the site into `site` (made when it is not there): the page's files,
// `document` (a data file) as kSiteDocument, the page's title naming
// `title`, and a service worker whose cache changes with the document. Each
// file is replaced at once; the service worker comes last, so that a
// visitor's browser meets it only with every file it keeps in place.
std::optional<SiteRefusal> WriteSite(const std::string& page, const std::string& site,
                                     std::string_view document, std::string_view title);

}  // namespace tools
