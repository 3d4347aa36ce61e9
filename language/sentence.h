// A message made of pieces as one whole sentence: a translated format with
// printf's placeholders, which a translation may number (%2$s, %1$d) where
// its language orders the pieces otherwise; msgfmt --check holds each
// translation to them.
#pragma once

#include <string>

namespace language {

[[gnu::format(printf, 1, 2)]] std::string Sentence(const char* format, ...);

}  // namespace language
