// Shared libraries loaded at run time. Any thread.
#pragma once

#include <memory>
#include <string>

namespace kelu {

// A shared library, loaded by open() and unloaded when the object goes. Any thread.
class SharedLibrary {
 public:
  // nullptr when the library cannot be loaded; the platform shows no error dialog.
  static std::unique_ptr<SharedLibrary> open(const std::string& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The entry point as a function pointer of type F, or nullptr when the library has none.
  template <typename F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;

  void* handle_;
};

}  // namespace kelu
