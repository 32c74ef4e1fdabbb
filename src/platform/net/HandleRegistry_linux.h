// The open handles of one HTTP stand-in, so that a handle a caller made up
// or closed already is refused instead of being dereferenced.
//
// One registry per handle base type, for the whole process, thread safe. A
// handle found stays valid until its own caller closes it: a handle is used
// by one thread at a time, as on the platform.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

namespace vantrel {

template <typename Base>
class HandleRegistry {
 public:
  static void* Add(std::unique_ptr<Base> handle) {
    void* key = handle.get();
    State& s = Open();
    std::lock_guard lock(s.mutex);
    s.handles.emplace(key, std::move(handle));
    return key;
  }

  // Null when `handle` is not open or is no T.
  template <typename T>
  static T* Find(const void* handle) {
    State& s = Open();
    std::lock_guard lock(s.mutex);
    auto it = s.handles.find(const_cast<void*>(handle));
    return it == s.handles.end() ? nullptr : dynamic_cast<T*>(it->second.get());
  }

  // The handle, no longer open; null when it was not. The caller destroys
  // it outside the lock, so that ending a transfer blocks no other handle.
  static std::unique_ptr<Base> Remove(const void* handle) {
    State& s = Open();
    std::lock_guard lock(s.mutex);
    auto it = s.handles.find(const_cast<void*>(handle));
    if (it == s.handles.end())
      return nullptr;
    std::unique_ptr<Base> removed = std::move(it->second);
    s.handles.erase(it);
    return removed;
  }

 private:
  struct State {
    std::mutex mutex;
    std::unordered_map<void*, std::unique_ptr<Base>> handles;
  };

  // Never destroyed: a worker may still close a handle while the process ends.
  static State& Open() {
    static auto* state = new State();
    return *state;
  }
};

}  // namespace vantrel
