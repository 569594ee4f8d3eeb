// The process-private table of named synchronisation objects.
//
// Opening a name that is already open gives the same object, so two objects of one name in one
// process share one state, as named kernel objects do. Nothing is shared with other processes:
// a crashed run can never leave a lock behind for the next one. An empty name always makes a
// new private object.
//
// Thread safety: every function may be called from any thread; the table has its own mutex.
// Invariant: an object is in the table exactly while its reference count is above zero.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace platform::detail {

// Object must have an `int references` member, starting at 0.
template <class Object>
class named_registry {
  public:
    // The object of this name, made on first use; its reference count is raised by one.
    // Returns null when the object cannot be made.
    Object* open(const char* name) {
        std::lock_guard<std::mutex> guard(mutex_);
        Object* object = nullptr;
        if (name == nullptr || name[0] == '\0') {
            object = new Object();
        } else {
            auto found = objects_.find(name);
            if (found != objects_.end()) {
                object = found->second;
            } else {
                object = new Object();
                object->name = name;
                objects_.emplace(object->name, object);
            }
        }
        ++object->references;
        return object;
    }

    // Drops one reference; the last one removes the object from the table and deletes it.
    void close(Object* object) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (--object->references > 0) {
            return;
        }
        if (!object->name.empty()) {
            objects_.erase(object->name);
        }
        delete object;
    }

  private:
    std::mutex mutex_;
    std::map<std::string, Object*> objects_;
};

// One table per object kind, made on first use and never destroyed, so static objects that
// close their handles at process exit still find it.
template <class Object>
named_registry<Object>& registry_of() {
    static auto* table = new named_registry<Object>();
    return *table;
}

}  // namespace platform::detail
