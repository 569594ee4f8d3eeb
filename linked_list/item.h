// One item of a segmented list: its segment followed by the links to its neighbours.
//
// The links begin after the segment, at the next boundary of the item's alignment, which is 16
// bytes for element types that hold SSE vectors. An item is made and unmade only by its list
// (base_linked_list::append_new_item and remove_item); it is never copied.
#pragma once

namespace linked_list {

template <class S>
struct base_linked_list_item {
    using segment_type = S;

    S segment;
    base_linked_list_item* prev;  // null at the head
    base_linked_list_item* next;  // null at the tail

    // Constructs the segment's slots, then sets the fill count to 0 and both links to null.
    base_linked_list_item() : segment(), prev(nullptr), next(nullptr) {}

    base_linked_list_item(const base_linked_list_item&) = delete;
    base_linked_list_item& operator=(const base_linked_list_item&) = delete;

    void set_prev(base_linked_list_item* item) { prev = item; }
    void set_next(base_linked_list_item* item) { next = item; }
};

}  // namespace linked_list
