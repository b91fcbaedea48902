#!/usr/bin/env bash
# Makes the README's screenshots anew from the real code: the programs' screens on the headless
# host, and the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target screenshots classjournal >/dev/null
mkdir -p docs/screenshots
build/release/bin/screenshots docs/screenshots
cmake --preset web >/dev/null
cmake --build --preset web --parallel >/dev/null
POPLAB_PAGE="$PWD/build/web/poplab.html" node tools/page-screenshot.mjs docs/screenshots/page.png docs/screenshots/page-tablet.png
# A class's journal: 30 pupils' files, made by the real programs, merged in the page.
class_dir="$(mktemp -d)"
build/release/bin/classjournal "$class_dir" 30 10
POPLAB_PAGE="$PWD/build/web/poplab.html" node tools/journal-screenshot.mjs "$class_dir" docs/screenshots/journal.png \
  docs/screenshots/journal-print.png docs/screenshots/journal-board.png
rm -rf "$class_dir"
ls docs/screenshots
