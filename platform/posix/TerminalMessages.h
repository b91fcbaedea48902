// What the programs print in a terminal when they cannot show their window: in Russian where the
// user's locale is Russian, in English otherwise.
#pragma once

#include <string>
#include <string_view>

namespace poplab::platform {

enum class TerminalLanguage { English, Russian };

// The language of messages as the environment sets it: the first of LC_ALL, LC_MESSAGES and
// LANG that is set (LANGUAGE's first entry before them unless the locale is C), Russian for
// "ru" in UTF-8 (the text is UTF-8, a terminal in another code page would show garbage).
TerminalLanguage terminalLanguage();
// The same for given values (empty: not set).
TerminalLanguage terminalLanguageFor(std::string_view language, std::string_view lcAll,
                                     std::string_view lcMessages, std::string_view lang);

// Why the window did not open.
enum class WindowFailure {
  NoDisplay,        // no DISPLAY or WAYLAND_DISPLAY set
  CannotConnect,    // the X display named cannot be reached; detail: its name
  NoDisplayOpened,  // only an offscreen or dummy video driver came up
  Other,            // detail: the window system's own words
};

// One line, without the newline: "<program>: cannot open a window: <why>".
std::string windowFailureMessage(std::string_view program, WindowFailure failure, std::string_view detail,
                                 TerminalLanguage language);

}  // namespace poplab::platform
