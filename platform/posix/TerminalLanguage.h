// The language of the programs' lines in a terminal (texts/DesktopTexts.h), as the environment
// sets it: Russian where the user's locale is Russian, English otherwise.
#pragma once

#include <string_view>

#include "texts/DesktopTexts.h"

namespace poplab::platform {

// The first of LC_ALL, LC_MESSAGES and LANG that is set (LANGUAGE's first entry before them
// unless the locale is C), Russian for "ru" in UTF-8 (the text is UTF-8, a terminal in another
// code page would show garbage).
texts::TerminalLanguage terminalLanguage();
// The same for given values (empty: not set).
texts::TerminalLanguage terminalLanguageFor(std::string_view language, std::string_view lcAll,
                                            std::string_view lcMessages, std::string_view lang);

}  // namespace poplab::platform
