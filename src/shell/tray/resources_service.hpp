// The "resources" plug-in: the page closes the resources it holds. Main thread only.

#pragma once

#include <memory>

#include "shell/plugin.hpp"
#include "shell/resource_table.hpp"

namespace kelu {

// The "resources" plug-in: close {rid} releases the resource of a resource id. Main thread only.
class ResourcesService : public PluginService {
 public:
  explicit ResourcesService(std::shared_ptr<ResourceTable> table);
  ~ResourcesService() override;

  bool handle(PluginCall& call) override;

 private:
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace kelu
