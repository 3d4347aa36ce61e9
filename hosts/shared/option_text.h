// An option as a help page shows it: its names with the value it takes
// ("-o, --output FILE") and what it means, in one place from which the
// help page is printed and the option library is told the option.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

struct OptionText {
  const char* names;    // as the help page shows them: "-h, --help", "--scale N"
  const char* meaning;  // its lines as the help page breaks them, '\n' between
};

// The option's row on a help page: the names from column 2 (or 6, after
// room for a short name, when there is only a long one), the meaning from
// `column`, or from the next line when the names reach it; the meaning in
// the locale's language.
std::string HelpRow(const OptionText& option, std::size_t column);

// Its names as the option library takes them: "-h,--help", "--scale".
std::string LibraryNames(const OptionText& option);

// Whether `name` ("--output", "-o") is one of the option's names.
bool IsNamed(const OptionText& option, std::string_view name);

// The option library's refusal of a value (its words already quoted) in
// the locale's language: its two common forms ("--scale: Value 9 not in
// range 1 to 8", "-C: 1 required DIR missing") said anew through the
// catalogue; any other as it is.
std::string InLocalesWords(const std::string& refusal);

}  // namespace hosts
