// Where the desktop keeps the user's folders (pictures, documents...), found as the desktop's own
// file manager finds them: the environment, then the user-dirs.dirs file that xdg-user-dirs
// writes in the user's language (~/Изображения on a Russian desktop), then the English name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace poplab::platform {

// $HOME if set, else the home folder of the user's account, else ".".
std::string homeDir();

// Where the user's programs keep what they can make again: $XDG_CACHE_HOME if it is an absolute
// path, else ~/.cache.
std::string cacheHome();

// The folder XDG_<xdgName>_DIR names: $XDG_<xdgName>_DIR from the environment if set, else its
// line in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default), else ~/<fallbackName> if that
// folder exists, else the home folder. E.g. userDir("PICTURES", "Pictures").
std::string userDir(std::string_view xdgName, std::string_view fallbackName);

// The value of the last XDG_<xdgName>_DIR line of a user-dirs.dirs text, read as xdg-user-dirs
// writes it: "$HOME/..." or an absolute path, in double quotes, backslash escaping the next
// character. Comments, relative paths and malformed lines are ignored, as xdg-user-dirs ignores
// them. Nothing when no line counts.
std::optional<std::string> userDirFromText(std::string_view text, std::string_view xdgName,
                                           const std::string& home);

}  // namespace poplab::platform
