#include "platform/heap.h"

#include <cstdlib>

namespace platform {

void* heap_alloc(std::size_t size) {
    return std::malloc(size);
}

void heap_free(void* block) {
    std::free(block);
}

security_attributes* new_security_attributes(bool inherit) {
    auto* attributes = static_cast<security_attributes*>(heap_alloc(sizeof(security_attributes)));
    if (attributes != nullptr) {
        attributes->length = 12;
        attributes->descriptor = nullptr;
        attributes->inherit_handle = inherit ? 1 : 0;
    }
    return attributes;
}

}  // namespace platform
