// The native objects the page holds by resource id (tray icons, menus, images, update
// offers). Any thread; toolkit-bound resources are closed on the main thread.

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kelu {

// A native object that the page holds by a resource id (a tray icon, a menu, an image, an
// update offer). Closing it is dropping the table's reference; the object's destructor releases
// what it holds.
class Resource {
 public:
  virtual ~Resource() = default;
};

// The resource ids handed to the page, shared by the services that make resources.
//
// Thread contract: every member may be called from any thread. A resource whose destructor
// touches the window toolkit is closed on the main thread only (the services that make such
// resources call in from there).
class ResourceTable {
 public:
  // Keeps `resource` and answers its new id (never 0, never reused).
  std::int64_t add(std::shared_ptr<Resource> resource);

  // The resource of `id` when it exists and is a T.
  template <typename T>
  std::shared_ptr<T> get(std::int64_t id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }

  // Drops the resource of `id`; false when there is none.
  bool close(std::int64_t id);

  // Drops every resource (at the end of the application, on the main thread).
  void clear();

 private:
  std::shared_ptr<Resource> find(std::int64_t id) const;

  mutable std::mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<Resource>> resources_;
  std::int64_t next_id_ = 1;
};

}  // namespace kelu
