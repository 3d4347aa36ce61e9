#include "tools/site.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "hosts/shared/excerpt.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pack/output_file.h"

namespace tools {

namespace {

constexpr const char* kIndex = "index.html";
constexpr const char* kWorker = "service_worker.js";
constexpr const char* kTitlePrefix = "vyx – ";  // as the page's script titles a document
constexpr std::size_t kUnknownShown = 3;        // of the files not the site's, those named

// What the service worker's template gives every built worker (see
// hosts/web/service_worker.js): the version, and the list of files it keeps.
constexpr std::string_view kVersionStart = "const kVersion = '";
constexpr std::string_view kFilesStart = "const kFiles = [";

std::string Joined(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// The whole file, or nullopt with errno set.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The page's files: the regular files of its folder.
std::set<std::string> PageFiles(const std::string& page) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(page, error)) {
    if (entry.is_regular_file(error)) names.insert(entry.path().filename().string());
  }
  return names;
}

std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The page with its <title> naming `title`, and telling the page's script
// which file is the document to open; nullopt when it has no title.
std::optional<std::string> TitledPage(std::string page, std::string_view title) {
  const std::size_t start = page.find("<title");
  const std::size_t end = page.find("</title>", start);
  if (start == std::string::npos || end == std::string::npos) return std::nullopt;
  const std::string element = std::string("<title data-document=\"") + kSiteDocument + "\">" +
                              kTitlePrefix + HtmlEscaped(title);
  page.replace(start, end - start, element);
  return page;
}

// The service worker keeping the document too, under a version of its own:
// a new document brings a new worker, whose cache holds the new files.
std::optional<std::string> WorkerFor(std::string worker, std::string_view version) {
  const std::size_t at = worker.find(kVersionStart);
  const std::size_t versionEnd =
      at == std::string::npos ? at : worker.find('\'', at + kVersionStart.size());
  const std::size_t files = worker.find(kFilesStart);
  if (versionEnd == std::string::npos || files == std::string::npos) return std::nullopt;
  worker.insert(files + kFilesStart.size(), std::string("\"") + kSiteDocument + "\", ");
  worker.insert(versionEnd, std::string("-") + std::string(version));
  return worker;
}

// 64-bit FNV-1a of the document and its title, in hex: it only has to
// change when either does.
std::string DocumentVersion(std::string_view document, std::string_view title) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  };
  add(document);
  add(std::string_view("\0", 1));
  add(title);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

SiteRefusal CannotWrite(const std::string& path) {
  return {path, language::Sentence(language::Tr("cannot write: %s"), std::strerror(errno))};
}

}  // namespace

std::string PageFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path installed =
      (exe.parent_path() / VYX_DATA_FROM_BIN / "site").lexically_normal();
  if (std::filesystem::is_regular_file(installed / kIndex, error)) return installed.string();
  // The build tree's vyx-pack takes the web build's page, when there is one.
  if (exe.parent_path() == std::filesystem::path(VYX_BUILD_BIN_DIR) &&
      std::filesystem::is_regular_file(std::filesystem::path(VYX_BUILD_SITE) / kIndex, error)) {
    return VYX_BUILD_SITE;
  }
  return {};
}

std::optional<SiteRefusal> CheckSiteFolder(const std::string& page, const std::string& site) {
  struct stat st, pageSt;
  if (stat(site.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return SiteRefusal{site,
                       language::Sentence(language::Tr("cannot use it: %s"), std::strerror(errno))};
  }
  if (!S_ISDIR(st.st_mode)) {
    return SiteRefusal{site, language::Tr("is not a folder: the site is written into a folder")};
  }
  if (stat(page.c_str(), &pageSt) == 0 && pageSt.st_dev == st.st_dev &&
      pageSt.st_ino == st.st_ino) {
    return SiteRefusal{
        site, language::Tr("is the folder of the page itself: name another one for the site")};
  }
  std::set<std::string> known = PageFiles(page);
  known.insert(kSiteDocument);
  std::vector<std::string> unknown;
  std::error_code error;
  std::filesystem::directory_iterator entries(site, error);
  if (error) {
    return SiteRefusal{site, language::Sentence(language::Tr("cannot read the folder: %s"),
                                                error.message().c_str())};
  }
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!known.contains(name) || !entry.is_regular_file(error)) unknown.push_back(name);
  }
  if (unknown.empty()) return std::nullopt;
  std::sort(unknown.begin(), unknown.end());
  std::string named;
  for (std::size_t i = 0; i < std::min(unknown.size(), kUnknownShown); ++i) {
    named += (i == 0 ? "" : ", ") + hosts::Quoted(unknown[i], hosts::kPathExcerptBytes);
  }
  if (unknown.size() > kUnknownShown) {
    named += language::Sentence(language::Tr(" and %zu more"), unknown.size() - kUnknownShown);
  }
  return SiteRefusal{site,
                     language::Sentence(language::Tr("holds what is not the site's (%s): name a "
                                                     "new or empty folder, or one that "
                                                     "vyx-pack --site wrote"),
                                        named.c_str())};
}

std::optional<SiteRefusal> WriteSite(const std::string& page, const std::string& site,
                                     std::string_view document, std::string_view title) {
  if (std::optional<SiteRefusal> refusal = CheckSiteFolder(page, site)) return refusal;
  const std::optional<std::string> index = ReadWhole(Joined(page, kIndex));
  const std::optional<std::string> worker = ReadWhole(Joined(page, kWorker));
  if (!index || !worker) {
    return SiteRefusal{
        Joined(page, index ? kWorker : kIndex),
        language::Sentence(language::Tr("cannot read the page: %s"), std::strerror(errno))};
  }
  const std::optional<std::string> titled = TitledPage(*index, title);
  const std::optional<std::string> kept = WorkerFor(*worker, DocumentVersion(document, title));
  if (!titled || !kept) {
    return SiteRefusal{Joined(page, titled ? kWorker : kIndex),
                       language::Tr("is not the page this vyx-pack writes sites from")};
  }
  if (mkdir(site.c_str(), 0777) != 0 && errno != EEXIST) return CannotWrite(site);
  const auto put = [&site](const std::string& name, std::string_view bytes) {
    const std::string path = Joined(site, name);
    return pack::WriteOutputFile(path, bytes) ? std::nullopt
                                              : std::optional<SiteRefusal>(CannotWrite(path));
  };
  std::optional<SiteRefusal> refusal = put(kSiteDocument, document);
  for (const std::string& name : PageFiles(page)) {
    if (refusal || name == kIndex || name == kWorker) continue;
    const std::optional<std::string> bytes = ReadWhole(Joined(page, name));
    if (!bytes) {
      return SiteRefusal{
          Joined(page, name),
          language::Sentence(language::Tr("cannot read the page: %s"), std::strerror(errno))};
    }
    refusal = put(name, *bytes);
  }
  if (!refusal) refusal = put(kIndex, *titled);
  if (!refusal) refusal = put(kWorker, *kept);
  return refusal;
}

}  // namespace tools
