// The records that commands receive by type. Filled before the first request, read-only after, so
// any thread may read it.
#pragma once

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace kelu {

// The records that commands receive by type. Filled once before the first request and
// read-only afterwards, so any thread may look records up without a lock; each record
// carries its own rules for concurrent use.
class ManagedState {
 public:
  template <typename T>
  void manage(std::shared_ptr<T> record) {
    records_[std::type_index(typeid(T))] = std::move(record);
  }

  // The record of type T, or nullptr when none was registered.
  template <typename T>
  std::shared_ptr<T> get() const {
    const auto it = records_.find(std::type_index(typeid(T)));
    if (it == records_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::any> records_;
};

}  // namespace kelu
