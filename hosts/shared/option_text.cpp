#include "hosts/shared/option_text.h"

#include <regex>

#include "language/sentence.h"
#include "language/translation.h"

namespace hosts {

namespace {

constexpr std::size_t kShortNameColumn = 2;
constexpr std::size_t kLongNameColumn = 6;  // past "  -x, "

// The names without the value they take: "-o, --output".
std::string_view NamesOnly(const OptionText& option) {
  const std::string_view names = option.names;
  const size_t last = names.rfind('-');
  const size_t value = names.find(' ', last == names.npos ? 0 : last);
  return names.substr(0, value);
}

}  // namespace

std::string HelpRow(const OptionText& option, std::size_t column) {
  const std::string_view names = option.names;
  std::string row(names.starts_with("--") ? kLongNameColumn : kShortNameColumn, ' ');
  row += names;
  row +=
      row.size() < column ? std::string(column - row.size(), ' ') : '\n' + std::string(column, ' ');
  for (const char c : std::string_view(language::Tr(option.meaning))) {
    row += c;
    if (c == '\n') row.append(column, ' ');
  }
  return row + '\n';
}

std::string LibraryNames(const OptionText& option) {
  std::string names(NamesOnly(option));
  for (size_t comma; (comma = names.find(", ")) != names.npos;) names.erase(comma + 1, 1);
  return names;
}

bool IsNamed(const OptionText& option, std::string_view name) {
  const std::string names = "," + LibraryNames(option) + ",";
  return names.find("," + std::string(name) + ",") != names.npos;
}

std::string InLocalesWords(const std::string& refusal) {
  static const std::regex range("^(.+): Value (.*) not in range (.+) to (.+)$");
  static const std::regex missing("^(.+): ([0-9]+) required (.+) missing$");
  std::smatch part;
  if (std::regex_match(refusal, part, range)) {
    return language::Sentence(language::Tr("%s: Value %s not in range %s to %s"),
                              part.str(1).c_str(), part.str(2).c_str(), part.str(3).c_str(),
                              part.str(4).c_str());
  }
  if (std::regex_match(refusal, part, missing)) {
    return language::Sentence(language::Tr("%s: %s required %s missing"), part.str(1).c_str(),
                              part.str(2).c_str(), part.str(3).c_str());
  }
  return refusal;
}

}  // namespace hosts
