// vyx's options and keys, each described once: the help page is printed
// from this table, the option library is told each option's names and
// meaning from it, and an option's host is read from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hosts/shared/option_text.h"

namespace hosts::launch {

enum class HostChoice : uint8_t { kAny, kWindow, kTerminal, kHeadless };

// The help page's groups of options, in its order.
enum class OptionGroup : uint8_t { kHosts, kGeneral, kTerminal, kWindow, kHeadless };

struct OptionRow {
  OptionText text;
  OptionGroup group;
  // kHosts: the host the option names; a host's group: the only host it is
  // for; kGeneral: kAny.
  HostChoice host;
  bool choosesHost;  // without a host option, given, it chooses its host
};

std::span<const OptionRow> Options();

// The row of the option of this name ("--scale", "-C"); a name of none is a
// fault of the program's, which ends it.
const OptionRow& Described(std::string_view name);

// The help page, before the pointer to the manual.
std::string HelpPage();

}  // namespace hosts::launch
