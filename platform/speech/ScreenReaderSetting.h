// Whether the desktop's screen reader is on, as GNOME and MATE keep it: the key
// `screen-reader-enabled` of `org.gnome.desktop.a11y.applications`, read through GSettings.
#pragma once

namespace poplab::platform {

// False where the schema or its key is not installed (another desktop, a bare system). May
// take a moment (the settings back end is loaded): not on the program's own thread.
bool screenReaderOn();

}  // namespace poplab::platform
