#include "platform/speech/ScreenReaderSetting.h"

#include <gio/gio.h>

#include <mutex>

namespace poplab::platform {

namespace {

// GLib's warnings are for developers: dconf's "unable to create directory" where the home
// folder cannot be written, GIO's "Using the 'memory' GSettings backend" on a system without
// dconf. The program's user would only find them in the terminal among its own lines.
GLogWriterOutput onlyErrors(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (!(level & G_LOG_LEVEL_ERROR)) return G_LOG_WRITER_HANDLED;
  return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

bool screenReaderOn() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { g_log_set_writer_func(onlyErrors, nullptr, nullptr); });
  constexpr const char* kSchema = "org.gnome.desktop.a11y.applications";
  constexpr const char* kKey = "screen-reader-enabled";
  // Looked up first: g_settings_new() of a schema that is not installed aborts the program.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (!schema) return false;
  bool on = false;
  if (g_settings_schema_has_key(schema, kKey)) {
    GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kKey);
    const bool isBoolean =
        g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN);
    g_settings_schema_key_unref(key);
    if (isBoolean) {
      GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
      on = g_settings_get_boolean(settings, kKey);
      g_object_unref(settings);
    }
  }
  g_settings_schema_unref(schema);
  return on;
}

}  // namespace poplab::platform
