// The messages' language: gettext's catalogue of the domain "vyx", chosen
// by the locale (LANG, LC_ALL, LC_MESSAGES, LANGUAGE), in the locale's own
// character set. Under the C locale every message is its English msgid.
#pragma once

namespace language {

// Sets the locale's LC_MESSAGES and LC_CTYPE (the rest stays C, so that
// numbers are written as ever) and opens the catalogue: share/locale beside
// the installed executable, or locale/ beside it in the build tree.
void StartTranslation();

// `message` in the locale's language.
[[gnu::format_arg(1)]] const char* Tr(const char* message);

// `one` or `many` in the locale's language, as the count `n` asks (Czech
// has three forms).
[[gnu::format_arg(1)]] [[gnu::format_arg(2)]] const char* TrCount(const char* one, const char* many,
                                                                  unsigned long n);

// Marks a message of a table for the catalogue; Tr translates it where it
// is shown.
constexpr const char* TrLater(const char* message) {
  return message;
}

}  // namespace language
