/*
 * Loads the speech and settings libraries at run time, so that the program can start without them.
 * Each accessor fills a table of function pointers through load() on its first call and keeps the
 * outcome, success or failure, for later calls. The caller gets the complete table, or null with
 * the reason.
 */
#include "platform/speech/SpeechLibraries.h"

#include <dlfcn.h>

#include <optional>

namespace poplab::platform {

namespace {

// One library opened and its functions looked up; the first failure is kept.
class Library {
 public:
  // RTLD_NOW makes unresolved symbols fail here, where the failure can be reported, not at a later
  // call.
  explicit Library(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) fail();
  }

  // Looks in the library and in those it needs (GLib's and GObject's functions come with GIO).
  template <typename Function>
  void find(Function& function, const char* name) {
    // After a failure the remaining lookups do nothing, so why_ keeps the first cause.
    if (!ok()) return;
    // Clears any older error, so that fail() reports this lookup's.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) return fail();
    function = reinterpret_cast<Function>(address);
  }

  bool ok() const { return handle_ && why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  void fail() {
    const char* error = dlerror();
    // The text is copied because a later dl call may overwrite it; "?" keeps why_ from being
    // empty, which ok() would take for success when the handle is there.
    why_ = error ? error : "?";
  }

  // Not closed on destruction: the function pointers copied out need the library to stay loaded.
  void* handle_;
  std::string why_;
};

template <typename Functions>
struct Loaded {
  std::optional<Functions> functions;
  std::string why;
};

template <typename Functions>
const Functions* answer(const Loaded<Functions>& loaded, std::string* why) {
  // `why` is written only on failure and may be null.
  if (!loaded.functions && why) *why = loaded.why;
  return loaded.functions ? &*loaded.functions : nullptr;
}

template <typename Functions, typename FindAll>
Loaded<Functions> load(const char* file, FindAll findAll) {
  Library library(file);
  Functions functions{};
  findAll(library, functions);
  Loaded<Functions> loaded;
  // One missing function discards the whole table, so callers need not check single pointers.
  if (library.ok())
    loaded.functions = functions;
  else
    loaded.why = library.why();
  return loaded;
}

}  // namespace

const SpeechdFunctions* speechdFunctions(std::string* why) {
  // Initialised once even when threads call together; the returned pointer refers into this
  // static, so callers may keep it.
  static const Loaded<SpeechdFunctions> loaded =
      load<SpeechdFunctions>(kSpeechdFile, [](Library& l, SpeechdFunctions& f) {
        l.find(f.open2, "spd_open2");
        l.find(f.close, "spd_close");
        l.find(f.setLanguage, "spd_set_language");
        l.find(f.cancel, "spd_cancel");
        l.find(f.say, "spd_say");
      });
  return answer(loaded, why);
}

const GioFunctions* gioFunctions(std::string* why) {
  static const Loaded<GioFunctions> loaded = load<GioFunctions>(kGioFile, [](Library& l, GioFunctions& f) {
    l.find(f.logSetWriterFunc, "g_log_set_writer_func");
    l.find(f.logWriterDefault, "g_log_writer_default");
    l.find(f.schemaSourceGetDefault, "g_settings_schema_source_get_default");
    l.find(f.schemaSourceLookup, "g_settings_schema_source_lookup");
    l.find(f.schemaHasKey, "g_settings_schema_has_key");
    l.find(f.schemaGetKey, "g_settings_schema_get_key");
    l.find(f.schemaKeyGetValueType, "g_settings_schema_key_get_value_type");
    l.find(f.schemaKeyUnref, "g_settings_schema_key_unref");
    l.find(f.schemaUnref, "g_settings_schema_unref");
    l.find(f.variantTypeEqual, "g_variant_type_equal");
    l.find(f.settingsNewFull, "g_settings_new_full");
    l.find(f.settingsGetBoolean, "g_settings_get_boolean");
    l.find(f.objectUnref, "g_object_unref");
  });
  return answer(loaded, why);
}

}  // namespace poplab::platform
