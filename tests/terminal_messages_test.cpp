// The language of the programs' terminal messages, chosen from the locale as the environment
// names it.
#include <gtest/gtest.h>

#include "platform/posix/TerminalLanguage.h"
#include "texts/DesktopTexts.h"

namespace {

using poplab::platform::terminalLanguageFor;
using poplab::texts::TerminalLanguage;
using poplab::texts::WindowFailure;
using poplab::texts::windowFailureMessage;
using poplab::texts::windowSystemError;

// Each row is one environment, and the rows together fix the precedence. LC_ALL beats LC_MESSAGES,
// which beats LANG, and the winner alone is judged: it must name both the ru language and UTF-8.
// LANGUAGE is looked at only once that locale is not C. So with LANGUAGE=ru, LC_ALL=C and
// LANG=ru_RU.UTF-8 the winner is C, and the answer is English although two variables ask for
// Russian.
TEST(TerminalMessages, LanguageFromTheLocale) {
  constexpr auto ru = TerminalLanguage::Russian;
  constexpr auto en = TerminalLanguage::English;
  struct Case {
    // The four strings stand in the order of the function's arguments. They share one type, so
    // swapping two columns would still compile and only change what a row tests.
    const char *language, *lcAll, *lcMessages, *lang;
    TerminalLanguage expected;
  } cases[] = {
      {"", "", "", "", en},
      {"", "", "", "ru_RU.UTF-8", ru},
      {"", "", "", "ru_UA.utf8", ru},
      {"", "", "", "ru_RU.UTF-8@euro", ru},
      {"", "", "", "en_US.UTF-8", en},
      {"", "", "", "C.UTF-8", en},
      {"", "", "", "rw_RW.UTF-8", en},   // Kinyarwanda, not Russian
      {"", "", "", "ru_RU.KOI8-R", en},  // a terminal in KOI8-R: UTF-8 would be garbage
      {"", "", "", "ru_RU", en},         // ISO 8859-5 on Debian
      {"", "", "C", "ru_RU.UTF-8", en},  // LC_MESSAGES over LANG
      {"", "", "ru_RU.UTF-8", "en_US.UTF-8", ru},
      {"", "en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", en},  // LC_ALL over both
      {"", "ru_RU.UTF-8", "", "en_US.UTF-8", ru},
      {"ru:en", "", "", "en_US.UTF-8", ru},  // LANGUAGE's first choice
      {"en:ru", "", "", "ru_RU.UTF-8", en},
      {"ru", "", "", "", en},  // LANGUAGE means nothing under the C locale
      {"ru", "C", "", "ru_RU.UTF-8", en},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminalLanguageFor(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages
        << " LANG=" << c.lang;
}

// The detail ends the message for CannotConnect (the display's name) and for Other (the reason).
// It is passed on as given, so a Russian message can end in English, as "Out of memory" does here.
TEST(TerminalMessages, EveryFailureInBothLanguages) {
  constexpr auto ru = TerminalLanguage::Russian;
  constexpr auto en = TerminalLanguage::English;
  struct Case {
    WindowFailure failure;
    const char* detail;
    TerminalLanguage language;
    const char* expected;
  } cases[] = {
      {WindowFailure::NoDisplay, "", en, "start: cannot open a window: no display (DISPLAY is not set)"},
      {WindowFailure::NoDisplay, "", ru,
       "start: не удаётся открыть окно: нет экрана (не задана переменная DISPLAY)"},
      {WindowFailure::CannotConnect, ":7", en,
       "start: cannot open a window: cannot connect to the display :7"},
      {WindowFailure::CannotConnect, ":7", ru, "start: не удаётся открыть окно: нет связи с экраном :7"},
      {WindowFailure::NoDisplayOpened, "", en, "start: cannot open a window: no display could be opened"},
      {WindowFailure::NoDisplayOpened, "", ru, "start: не удаётся открыть окно: не открылся ни один экран"},
      {WindowFailure::Other, "Out of memory", ru, "start: не удаётся открыть окно: Out of memory"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windowFailureMessage("start", c.failure, c.detail, c.language), c.expected);
}

// An X error the program goes on after, with the request's name where Xlib knows it.
TEST(TerminalMessages, AWindowSystemErrorInBothLanguages) {
  // A known request name follows the number in parentheses: 12 and X_ConfigureWindow give "request
  // 12 (X_ConfigureWindow)".
  EXPECT_EQ(windowSystemError("start", "BadValue (integer parameter out of range for operation)", 12,
                              "X_ConfigureWindow", TerminalLanguage::English),
            "start: X error BadValue (integer parameter out of range for operation) on request 12 "
            "(X_ConfigureWindow), going on");
  // Without a name the parentheses go too and the number stands alone. Request codes from 128 up
  // belong to X extensions, so 149 is no core request.
  EXPECT_EQ(windowSystemError("fleapop", "BadAlloc", 149, "", TerminalLanguage::Russian),
            "fleapop: ошибка X BadAlloc в запросе 149, работа продолжается");
}

}  // namespace
