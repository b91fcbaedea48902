// Build-time tool: writes the application icon as square RGBA PNGs.
//
//   icongen OUT_DIR SIZE...      writes OUT_DIR/SIZE.png for each size
#include <cstdio>
#include <cstdlib>
#include <string>

#include "appicon/AppIcon.h"
#include "platform/Png.h"

using namespace poplab;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icongen OUT_DIR SIZE...\n");
    return 2;
  }
  for (int a = 2; a < argc; ++a) {
    const int size = std::atoi(argv[a]);
    if (size < 16 || size > 1024) return 2;
    std::string error;
    const std::string path = std::string(argv[1]) + "/" + argv[a] + ".png";
    if (!platform::writePngRgba(path, size, size, appicon::drawAppIcon(size), &error)) {
      std::fprintf(stderr, "icongen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
