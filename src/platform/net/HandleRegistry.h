// The open handles of one HTTP stand-in, so that a handle a caller made up
// or closed already is refused instead of being dereferenced.
//
// Thread safe. A handle found stays valid until its own caller closes it: a
// handle is used by one thread at a time, as on the platform.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

template <typename Base>
class HandleRegistry {
 public:
  void* Add(std::unique_ptr<Base> handle) {
    void* key = handle.get();
    std::lock_guard lock(mutex_);
    handles_.emplace(key, std::move(handle));
    return key;
  }

  // Null when `handle` is not open or is no T.
  template <typename T>
  T* Find(const void* handle) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(const_cast<void*>(handle));
    return it == handles_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
  }

  // The handle, no longer open; null when it was not. The caller destroys
  // it outside the lock, so that ending a transfer blocks no other handle.
  std::unique_ptr<Base> Remove(const void* handle) {
    std::lock_guard lock(mutex_);
    auto it = handles_.find(const_cast<void*>(handle));
    if (it == handles_.end())
      return nullptr;
    std::unique_ptr<Base> removed = std::move(it->second);
    handles_.erase(it);
    return removed;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<void*, std::unique_ptr<Base>> handles_;
};
