// The page's generations and their listeners.
#include "page_generations.hpp"

namespace kelu {

PageGeneration PageGenerations::begin_next() {
  const std::lock_guard lock(mutex_);
  const PageGeneration next = current_.load() + 1;
  current_.store(next);
  for (const auto& listener : listeners_) listener(next);
  return next;
}

void PageGenerations::on_begin(std::function<void(PageGeneration)> listener) {
  const std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

}  // namespace kelu
