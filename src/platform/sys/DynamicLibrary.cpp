#include "platform/sys/DynamicLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace qx {

bool TDynamicLibrary::Load(const QString& fileName) {
  Unload();
  // Symbols stay local to the library, so two drivers built on the same framework keep
  // their own globals.
  Handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
  return Handle != nullptr;
}

void TDynamicLibrary::Unload() {
  if (!Handle) return;
  dlclose(Handle);
  Handle = nullptr;
}

void* TDynamicLibrary::FindProc(const char* name) const { return Handle ? dlsym(Handle, name) : nullptr; }

} // namespace qx
