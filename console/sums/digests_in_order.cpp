#include "console/sums/digests_in_order.h"

namespace quarnel {

DigestsInOrder::DigestsInOrder(DigestSet digests, std::function<void(const Feed &)> readInOrder)
    : thread_([this, digests, read = std::move(readInOrder)] {
          try {
              SumState state(nullptr, digests);
              read([&](const uint8_t *data, size_t len) {
                  if (stop_)
                      throw Stopped{};
                  state.update(data, len);
              });
              sums_ = state.result();
          } catch (const Stopped &) {
          } catch (...) {
              error_ = std::current_exception();
          }
      })
{
}

DigestsInOrder::~DigestsInOrder()
{
    if (thread_.joinable()) {
        stop_ = true;
        thread_.join();
    }
}

Sums DigestsInOrder::finish()
{
    thread_.join();
    if (error_)
        std::rethrow_exception(error_);
    return sums_;
}

} // namespace quarnel
