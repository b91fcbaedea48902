// The libraries speech needs, opened when speech may be wanted rather than linked into every
// program, whose every start would then load and relocate them: GIO, to read the desktop's
// screen-reader setting, and libspeechd, speech-dispatcher's client. Either may be missing from
// the system; speech is then off and the program runs as ever.
#pragma once

#include <gio/gio.h>
#include <libspeechd.h>

#include <string>

namespace poplab::platform {

// The functions of libspeechd the speaker calls.
struct SpeechdFunctions {
  decltype(&spd_open2) open2;
  decltype(&spd_close) close;
  decltype(&spd_set_language) setLanguage;
  decltype(&spd_cancel) cancel;
  decltype(&spd_say) say;
};

// The functions of GLib, GObject and GIO the screen-reader setting is read with.
struct GioFunctions {
  decltype(&g_log_set_writer_func) logSetWriterFunc;
  decltype(&g_log_writer_default) logWriterDefault;
  decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault;
  decltype(&g_settings_schema_source_lookup) schemaSourceLookup;
  decltype(&g_settings_schema_has_key) schemaHasKey;
  decltype(&g_settings_schema_get_key) schemaGetKey;
  decltype(&g_settings_schema_key_get_value_type) schemaKeyGetValueType;
  decltype(&g_settings_schema_key_unref) schemaKeyUnref;
  decltype(&g_settings_schema_unref) schemaUnref;
  decltype(&g_variant_type_equal) variantTypeEqual;
  decltype(&g_settings_new_full) settingsNewFull;
  decltype(&g_settings_get_boolean) settingsGetBoolean;
  decltype(&g_object_unref) objectUnref;
};

// The library's file and the package that has it, for the user who has neither.
inline constexpr const char* kSpeechdFile = "libspeechd.so.2";
inline constexpr const char* kSpeechdPackage = "libspeechd2";
inline constexpr const char* kGioFile = "libgio-2.0.so.0";

// Opened on the first call, once for the process (from any thread), and never closed: neither
// library can be unloaded safely once used. Null when the library or one of the functions is
// missing; `why` then gets the loader's own words.
const SpeechdFunctions* speechdFunctions(std::string* why = nullptr);
const GioFunctions* gioFunctions(std::string* why = nullptr);

}  // namespace poplab::platform
