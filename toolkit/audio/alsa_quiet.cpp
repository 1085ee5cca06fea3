#include "toolkit/audio/alsa_quiet.h"

#include <dlfcn.h>

namespace tk {

namespace {

// libasound's snd_lib_error_handler_t; asked for at run time, so that building needs no ALSA headers.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                              ...);
using SetHandler = int (*)(ErrorHandler);

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

SetHandler set_handler(void* library) {
  return library != nullptr ? reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))
                            : nullptr;
}

}  // namespace

// The same copy of the library that SDL loads: the handler is the library's own global.
QuietAlsa::QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
  if (const SetHandler set = set_handler(library_)) set(say_nothing);
}

QuietAlsa::~QuietAlsa() {
  if (const SetHandler set = set_handler(library_)) set(nullptr);  // back to the library's default
  if (library_ != nullptr) dlclose(library_);
}

}  // namespace tk
