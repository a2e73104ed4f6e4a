#pragma once
// A shared library loaded at run time by file name, with lookup of its exported procedures
// by name; unloaded when the object goes.

#include <QString>

namespace qx {

class TDynamicLibrary {
public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary() { Unload(); }
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the library (unloading one loaded before); false when it cannot be loaded.
  bool Load(const QString& fileName);
  void Unload();
  bool Loaded() const { return Handle != nullptr; }
  // The address of the exported procedure, or null when the library has none of that name.
  void* FindProc(const char* name) const;

private:
  void* Handle = nullptr;
};

} // namespace qx
