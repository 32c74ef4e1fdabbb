/*
 * Raise sets the shared atomic and then, under the mutex, runs whatever wake the flag's thread
 * registered; WatchAbandon hands that Shared to a thread_local pointer, which ThreadAbandoned
 * polls and AbandonWaker uses to install and clear the wake.
 */
#include "platform/net/TransferAbort_linux.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace vantrel {

struct AbandonFlag::Shared {
  std::atomic<bool> raised{false};
  std::mutex mutex;  // guards wake
  std::function<void()> wake;
};

namespace {

thread_local std::shared_ptr<AbandonFlag::Shared> threadFlag;

}  // namespace

AbandonFlag::AbandonFlag() : shared_(std::make_shared<Shared>()) {}

void AbandonFlag::Raise() const {
  shared_->raised = true;
  std::lock_guard lock(shared_->mutex);
  if (shared_->wake)
    shared_->wake();
}

bool AbandonFlag::Raised() const {
  return shared_->raised;
}

void WatchAbandon(const AbandonFlag& flag) {
  threadFlag = flag.shared_;
}

bool ThreadAbandoned() {
  return threadFlag && threadFlag->raised;
}

AbandonWaker::AbandonWaker(std::function<void()> wake) {
  if (!threadFlag)
    return;
  std::lock_guard lock(threadFlag->mutex);
  // A later waker on the same thread replaces the earlier one's wake.
  threadFlag->wake = std::move(wake);
}

AbandonWaker::~AbandonWaker() {
  if (!threadFlag)
    return;
  // Waits for a raise that is running the wake-up.
  std::lock_guard lock(threadFlag->mutex);
  threadFlag->wake = nullptr;
}

}  // namespace vantrel
