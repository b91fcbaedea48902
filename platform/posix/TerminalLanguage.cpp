/*
 * Chooses Russian or English from the locale variables. terminalLanguage() reads them and
 * terminalLanguageFor() decides, without touching the environment itself. The codeset is checked
 * before the language, so a Russian locale without UTF-8 gives English.
 */
#include "platform/posix/TerminalLanguage.h"

#include <cstdlib>
#include <string>

#include "platform/os/Locale.h"

namespace poplab::platform {

namespace {

// A string_view must not be built from null, so an unset variable becomes an empty one.
std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the part between the dot and any '@' without case or hyphens: "ru_RU.UTF-8" gives
// "utf8".
bool isUtf8(std::string_view locale) {
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset;
  for (char c : locale.substr(dot + 1)) {
    if (c == '@') break;
    if (c != '-') codeset += lower(c);
  }
  return codeset == "utf8";
}

// The third character must end the language code, so "ru_RU" passes and "run" does not.
bool isRussian(std::string_view name) {
  return name.substr(0, 2) == "ru" &&
         (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

}  // namespace

texts::TerminalLanguage terminalLanguageFor(std::string_view language, std::string_view lcAll,
                                            std::string_view lcMessages, std::string_view lang) {
  using texts::TerminalLanguage;
  std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (locale.empty() || locale == "C" || locale == "POSIX") return TerminalLanguage::English;
  if (!isUtf8(locale)) return TerminalLanguage::English;
  // LANGUAGE lists languages in order of preference; its first one counts.
  std::string_view chosen = language.substr(0, language.find(':'));
  // An empty first entry, as in ":ru", falls back to the locale. With "en:ru" and a locale of
  // "ru_RU.UTF-8", "en" is chosen.
  if (chosen.empty()) chosen = locale;
  return isRussian(chosen) ? TerminalLanguage::Russian : TerminalLanguage::English;
}

texts::TerminalLanguage terminalLanguage() {
  return terminalLanguageFor(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

}  // namespace poplab::platform

namespace poplab::os {

bool terminalIsRussian() { return platform::terminalLanguage() == texts::TerminalLanguage::Russian; }

}  // namespace poplab::os
