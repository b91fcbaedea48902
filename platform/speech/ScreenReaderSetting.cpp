#include "platform/speech/ScreenReaderSetting.h"

#include <mutex>

#include "platform/speech/SpeechLibraries.h"

namespace poplab::platform {

namespace {

const GioFunctions* gio = nullptr;

// GLib's warnings are for developers: dconf's "unable to create directory" where the home
// folder cannot be written, GIO's "Using the 'memory' GSettings backend" on a system without
// dconf. The program's user would only find them in the terminal among its own lines.
GLogWriterOutput onlyErrors(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if (!(level & G_LOG_LEVEL_ERROR)) return G_LOG_WRITER_HANDLED;
  return gio->logWriterDefault(level, fields, count, nullptr);
}

}  // namespace

bool screenReaderOn() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    // Without GIO there are no desktop settings to read: the screen reader is taken as off,
    // as where the schema is not installed.
    gio = gioFunctions();
    if (gio) gio->logSetWriterFunc(onlyErrors, nullptr, nullptr);
  });
  if (!gio) return false;
  constexpr const char* kSchema = "org.gnome.desktop.a11y.applications";
  constexpr const char* kKey = "screen-reader-enabled";
  // Looked up first: g_settings_new() of a schema that is not installed aborts the program.
  GSettingsSchemaSource* source = gio->schemaSourceGetDefault();
  if (!source) return false;
  GSettingsSchema* schema = gio->schemaSourceLookup(source, kSchema, TRUE);
  if (!schema) return false;
  bool on = false;
  if (gio->schemaHasKey(schema, kKey)) {
    GSettingsSchemaKey* key = gio->schemaGetKey(schema, kKey);
    const bool isBoolean = gio->variantTypeEqual(gio->schemaKeyGetValueType(key), G_VARIANT_TYPE_BOOLEAN);
    gio->schemaKeyUnref(key);
    if (isBoolean) {
      GSettings* settings = gio->settingsNewFull(schema, nullptr, nullptr);
      on = gio->settingsGetBoolean(settings, kKey);
      gio->objectUnref(settings);
    }
  }
  gio->schemaUnref(schema);
  return on;
}

}  // namespace poplab::platform
