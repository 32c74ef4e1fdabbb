// Abandoning a thread's network work: once the work of a thread is no longer
// wanted (a later query superseded it), another thread raises the thread's
// flag, and the HTTP transfers of that thread end at once, failing as a
// broken connection does; so do the transfers it starts later.
//
// The flag is made before its thread starts, so that it may be raised before
// the thread takes it with WatchAbandon.
#pragma once

#include <functional>
#include <memory>

namespace vantrel {

class AbandonFlag {
 public:
  AbandonFlag();
  // From any thread; raising it again does nothing more.
  void Raise() const;
  bool Raised() const;

  struct Shared;  // what the flag's copies and its thread share

 private:
  friend void WatchAbandon(const AbandonFlag& flag);
  std::shared_ptr<Shared> shared_;
};

// Makes `flag` the calling thread's.
void WatchAbandon(const AbandonFlag& flag);

// Whether the calling thread's flag is raised (false without a flag).
bool ThreadAbandoned();

// While alive, raising the calling thread's flag also runs `wake`, on the
// raising thread: the transfer's way out of a wait on its sockets. One at a
// time per thread; nothing happens on a thread without a flag.
class AbandonWaker {
 public:
  explicit AbandonWaker(std::function<void()> wake);
  ~AbandonWaker();
  AbandonWaker(const AbandonWaker&) = delete;
  AbandonWaker& operator=(const AbandonWaker&) = delete;
};

}  // namespace vantrel
