/*
 * Looks up the desktop's folders by key, each with an English name as fallback.
 */
#include "platform/os/UserFolders.h"

#include "platform/posix/UserDirs.h"

namespace poplab::os {

std::string picturesFolder() { return platform::userDir("PICTURES", "Pictures"); }

std::string documentsFolder() { return platform::userDir("DOCUMENTS", "Documents"); }

}  // namespace poplab::os
