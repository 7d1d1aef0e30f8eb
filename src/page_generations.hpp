// The generations of the page in the window "main": each time the page the shell shows goes away
// (it is loaded again, or its web process ended), a new generation begins. Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kelu {

// Which page a page call came from: 0 until the first page has been loaded, then one more for
// every page after it.
using PageGeneration = std::uint64_t;

// The page's generations. Work that a page starts (a job container run) is tied to the
// generation of the call that started it, and let go by the listeners once a newer generation
// begins: the page it would answer is gone.
//
// Thread contract: every member may be called from any thread; add listeners during start-up,
// before the first page begins. Listeners run on the thread that begins a generation, one after
// the other in the order added, and must not begin one themselves.
class PageGenerations {
 public:
  PageGenerations() = default;
  PageGenerations(const PageGenerations&) = delete;
  PageGenerations& operator=(const PageGenerations&) = delete;

  // The generation of the page shown now.
  PageGeneration current() const { return current_.load(); }

  // The page shown so far has gone: a new generation begins, and every listener hears of it.
  // Answers the new generation.
  PageGeneration begin_next();

  // `listener` hears of every generation that begins from now on, with its number.
  void on_begin(std::function<void(PageGeneration)> listener);

 private:
  std::atomic<PageGeneration> current_{0};
  std::mutex mutex_;  // for listeners_, and so that generations are told in order
  std::vector<std::function<void(PageGeneration)>> listeners_;
};

}  // namespace kelu
