#include "pack/nearest.h"

#include "pc/code_page.h"

namespace pack {

namespace {

// U+00C0 to U+017F, each as its letter without the accent (× and ÷ as the
// signs nearest them). Letters that the code page holds never get here.
constexpr std::u32string_view kLatinBase =
    U"AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
    U"aaaaaaaceeeeiiiidnooooo:ouuuuyty"
    U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    U"GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    U"lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"
    U"SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char32_t kLatinFirst = 0xC0;

struct StandIn {
  char32_t c;
  std::u32string_view nearest;
};

// Punctuation of typeset text, and letters whose nearest keeps an accent.
constexpr StandIn kStandIns[] = {
    {U'„', U"\""},     {U'“', U"\""},     {U'”', U"\""},     {U'‟', U"\""},     {U'″', U"\""},
    {U'‚', U"'"},      {U'‘', U"'"},      {U'’', U"'"},      {U'‛', U"'"},      {U'′', U"'"},
    {U'‹', U"<"},      {U'›', U">"},      {U'‐', U"-"},      {U'‑', U"-"},      {U'‒', U"-"},
    {U'–', U"-"},      {U'—', U"-"},      {U'―', U"-"},      {U'−', U"-"},      {U'…', U"..."},
    {U'•', U"·"},      {U'‣', U"·"},      {U'©', U"(c)"},    {U'®', U"(R)"},    {U'™', U"TM"},
    {U'€', U"EUR"},    {U'\u2002', U" "}, {U'\u2003', U" "}, {U'\u2009', U" "}, {U'\u200A', U" "},
    {U'\u202F', U" "}, {U'Ő', U"Ö"},      {U'ő', U"ö"},      {U'Ű', U"Ü"},      {U'ű', U"ü"},
    {U'Ñ', U"Ň"},      {U'ñ', U"ň"},      {U'¹', U"1"},      {U'³', U"3"},      {U'¾', U"3/4"},
    {U'½', U"1/2"},
};

}  // namespace

std::u32string_view NearestInCodePage(char32_t c) {
  if (const auto code = pc::KamenickyCode(c)) return {&pc::kKamenicky[*code], 1};
  for (const StandIn& standIn : kStandIns) {
    if (standIn.c == c) return standIn.nearest;
  }
  if (c >= kLatinFirst && c - kLatinFirst < kLatinBase.size()) {
    return kLatinBase.substr(c - kLatinFirst, 1);
  }
  return {};
}

}  // namespace pack
