// The user's own folders, where the programs keep what they save for the user, found as the
// desktop's file manager finds them (in the user's language: ~/Изображения on a Russian desktop).
#pragma once

#include <string>

namespace poplab::os {

std::string picturesFolder();
std::string documentsFolder();

}  // namespace poplab::os
