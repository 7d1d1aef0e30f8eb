// The blocking pool's threads and their shutdown with the io_context.
#include "http/blocking_pool.hpp"

namespace kelu {
namespace {

// Enough for the few blocking calls that may overlap (two logins and a logout, say).
constexpr std::size_t kThreads = 4;

}  // namespace

BlockingPool::BlockingPool(boost::asio::execution_context& context)
    : boost::asio::execution_context::service(context), threads_(kThreads) {}

void BlockingPool::shutdown() {
  stopping_ = true;
  threads_.join();
}

}  // namespace kelu
