// The serialize bodies of the containers and value types that every element record uses: the list
// header, the item, the segment, the pointer lists with their segments, the fixed arrays, the cell
// value and the wrapped float.
//
// The roots pass archives a list as its header: the item count, the head item as a tracked pointer
// (which carries the whole chain, each item holding its segment and then its next item) and the
// tail item, a reference to the last item of that chain. The items' `prev` links, the pointer
// segments' slots and owning-list pointers are the contents pass's (net_file_passes.h).
//
// A load checks every list as soon as its header is complete: the count lies within what the
// list may hold, the chain from the head holds exactly `count` items and ends at the tail, every
// item but the tail is full (the tail may be empty, as the list code's truncations leave it), the
// number of elements keeps the list's rule, and numbered elements carry their positions. A
// segment's element count lies within its capacity. The header's cache is cleared.
//
// Thread safety: the calling thread's archive and allocation hints only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "linked_list/base_linked_list.h"
#include "linked_list/item.h"
#include "linked_list/pointer_list.h"
#include "linked_list/segment.h"
#include "linked_list/segmented_linked_list.h"
#include "math/aligned_array.h"
#include "math/cell_value.h"
#include "math/type_array.h"
#include "persistence/archive_parts.h"
#include "persistence/net_archive.h"

namespace persistence {

// L is the list header over its segment type itself, not a class built on one.
template <class L, template <class> class Header>
concept exactly = requires {
    typename L::segment_type;
}
&&std::is_same_v<L, Header<typename L::segment_type>>;

// L is a segmented list itself, not a class built on one.
template <class L>
concept exactly_list = requires {
    typename L::element_type;
    typename L::segment_type;
}
&&std::is_same_v<L, linked_list::segmented_linked_list_customsize<typename L::element_type,
                                                                  typename L::segment_type>>;

// The segment of a pointer-list item as the file names it: a class of its own whose one item is
// the pointer segment as its base object.
template <class S>
struct pointer_item_segment {
    S& segment;
};

// The most items a list of segments S may hold.
template <class S>
constexpr int32_t list_max_items() {
    using rule = list_rule<typename S::element_type>;
    if constexpr (rule::max_size < 0) {
        return variable_list_max_items;
    } else {
        return rule::max_size / S::capacity + 1;  // room for an empty tail after full items
    }
}

// The checks of a list whose header has just been loaded (see above).
template <class S>
void check_loaded_list(const linked_list::base_linked_list<S>& list) {
    using item_type = linked_list::base_linked_list_item<S>;
    using rule = list_rule<typename S::element_type>;
    int32_t items = 0;
    const item_type* last = nullptr;
    for (const item_type* item = list.head; item != nullptr; item = item->next) {
        net_iarchive::require(items < list.count, "a chain longer than its header's count");
        net_iarchive::require(last == nullptr || last->segment.count == S::capacity,
                              "an item before the tail is not full");
        last = item;
        ++items;
    }
    net_iarchive::require(items == list.count, "a chain shorter than its header's count");
    net_iarchive::require(list.tail == last, "the tail is not the last item of the chain");
    const int32_t size = last == nullptr ? 0 : (items - 1) * S::capacity + last->segment.count;
    net_iarchive::require(size >= rule::min_size && (rule::max_size < 0 || size <= rule::max_size),
                          "a list of a length its place does not allow");
    if constexpr (rule::numbered) {
        int32_t position = 0;
        for (const item_type* item = list.head; item != nullptr; item = item->next) {
            for (int32_t k = 0; k < item->segment.count; ++k) {
                net_iarchive::require(item->segment.elements[k].index == position++,
                                      "an element whose index word is not its position");
            }
        }
    }
}

// Items of a list are tracked; so are the pointer lists with their owner, which the owning-list
// pointers of their segments point to.
template <class S>
inline constexpr bool archived_through_pointer<linked_list::base_linked_list_item<S>> = true;
template <class T, class Owner>
inline constexpr bool archived_through_pointer<
    linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base2<T, Owner>> = true;

// A cell value's body is its sum and its weight, raw.
static_assert(sizeof(ai::cell_value) == 2 * sizeof(float) && offsetof(ai::cell_value, sum) == 0 &&
              offsetof(ai::cell_value, weight) == sizeof(float));
template <>
inline constexpr bool archived_as_floats<ai::cell_value> = true;

// A wrapped float's body is its value, raw.
static_assert(sizeof(type_array::NT_W<float>) == sizeof(float));
template <>
inline constexpr bool archived_as_floats<type_array::NT_W<float>> = true;

}  // namespace persistence

namespace boost::serialization {

// --- lists ---

// The list header: count, head, tail; a load then checks the list and clears the cache. (Only
// for a header as such: the classes built on a header have bodies of their own.)
template <class Archive, class L>
requires persistence::exactly<L, linked_list::base_linked_list>
void serialize(Archive& ar, L& list, const unsigned int) {
    using namespace persistence;
    using S = typename L::segment_type;
    serialize_prologue();
    raw(ar, list.count);
    if constexpr (is_loading_v<Archive>) {
        net_iarchive::require(list.count >= 0 && list.count <= list_max_items<S>(),
                              "a list header counts more items than its list may hold");
        const link_role head_role =
            ar.headers_refer_to_items() ? link_role::reference_or_null : link_role::new_or_null;
        ar.begin_chain(list.count);
        link(ar, list.head, head_role);
        ar.end_chain();
        link(ar, list.tail, link_role::reference_or_null);
        list.clear_cache();
        check_loaded_list(list);
    } else {
        link(ar, list.head, link_role::new_or_null);
        link(ar, list.tail, link_role::reference_or_null);
    }
}

// The item: its segment, then its next item.
template <class Archive, class S>
void serialize(Archive& ar, linked_list::base_linked_list_item<S>& item, const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    if constexpr (is_loading_v<Archive>) {
        ar.enter_item();
    }
    if constexpr (S::records_container) {
        pointer_item_segment<S> segment{item.segment};
        part(ar, segment);
    } else {
        part(ar, item.segment);
    }
    link(ar, item.next, link_role::new_or_null);
}

// The element count, then the elements in use as an element run (archive_parts.h).
template <class Archive, class T, int Capacity>
void serialize_segment(Archive& ar, linked_list::segment_slots<T, Capacity>& segment) {
    using namespace persistence;
    int32_t count = segment.count;
    raw(ar, count);
    if constexpr (is_loading_v<Archive>) {
        net_iarchive::require(count >= 0 && count <= Capacity,
                              "a segment holds more elements than its capacity");
        segment.count = count;
    }
    element_run(ar, &segment.elements[0], static_cast<std::size_t>(count));
}

template <class Archive, class T>
void serialize(Archive& ar,
               linked_list::segmented_linked_list_segment_customsize__with_container_obj_ptr<T>& s,
               const unsigned int) {
    serialize_prologue();
    serialize_segment(ar, s);
}

// The pointer segment: the element count and the slots in use (each an object of an empty body);
// the slots' values and the owning list are the contents pass's.
template <class Archive, class T, int Capacity>
void serialize(Archive& ar,
               linked_list::segmented_linked_list_segment_customsize__with_container_obj_ptr__base1<
                   T, Capacity>& s,
               const unsigned int) {
    serialize_prologue();
    serialize_segment(ar, s);
}

template <class Archive, class S>
void serialize(Archive& ar, persistence::pointer_item_segment<S>& s, const unsigned int) {
    serialize_prologue();
    persistence::part(ar, s.segment);
}

// A list archived as an object of its own class (the energy levels and their values): its header.
template <class Archive, class L>
requires persistence::exactly_list<L>
void serialize(Archive& ar, L& list, const unsigned int) {
    serialize_prologue();
    persistence::base_part<linked_list::base_linked_list<typename L::segment_type>>(ar, list);
}

// The pointer list: its header.
template <class Archive, class T>
void serialize(
    Archive& ar,
    linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base1<T>& list,
    const unsigned int) {
    using list_type =
        linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base1<T>;
    serialize_prologue();
    persistence::base_part<linked_list::base_linked_list<typename list_type::segment_type>>(ar,
                                                                                            list);
}

// The owner of a pointer list is null in the running net, and a save writes the null pointer. A
// load here accepts nothing else (the list in its futureline element takes a reference to its
// cell element as well: record_serialization.h).
template <class Archive, class Owner>
void serialize_null_owner(Archive& ar, Owner*& owner) {
    using namespace persistence;
    if constexpr (is_loading_v<Archive>) {
        link(ar, owner, link_role::null_only);
    } else {
        Owner* none = nullptr;
        link(ar, none, link_role::null_only);
    }
}

// The pointer list with its owner, as an owning-list pointer carries it: the pointer list, whose
// head and tail refer to items the file already holds, then the owner.
template <class Archive, class T, class Owner>
void serialize(
    Archive& ar,
    linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base2<T, Owner>& list,
    const unsigned int) {
    using namespace persistence;
    serialize_prologue();
    if constexpr (is_loading_v<Archive>) {
        ar.begin_referring_header();
    }
    base_part<linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base1<T>>(
        ar, list);
    if constexpr (is_loading_v<Archive>) {
        ar.end_referring_header();
    }
    serialize_null_owner(ar, list.owner);
}

// --- arrays and values ---

template <class Archive, int N, class T>
void serialize(Archive& ar, sse_vector::aligned_array<N, T, 0>& array, const unsigned int) {
    serialize_prologue();
    persistence::fixed_array(ar, array.data);
}

template <class Archive, int N>
void serialize(Archive& ar, sse_vector::aligned_array<N, float, 16>& vector, const unsigned int) {
    static_assert(sse_vector::aligned_array<N, float, 16>::blocks * 4 == N);
    serialize_prologue();
    persistence::fixed_array(ar, vector.data);
}

template <class Archive, int N, class T, int R1, int R2>
void serialize(Archive& ar, type_array::T_A<N, T, R1, R2>& array, const unsigned int) {
    serialize_prologue();
    persistence::base_part<sse_vector::aligned_array<N, T, 0>>(ar, array);
}

template <class Archive>
void serialize(Archive& ar, ai::cell_value& value, const unsigned int) {
    serialize_prologue();
    persistence::raw(ar, value.sum);
    persistence::raw(ar, value.weight);
}

template <class Archive>
void serialize(Archive& ar, type_array::NT_W<float>& wrapped, const unsigned int) {
    serialize_prologue();
    persistence::raw(ar, wrapped.value);
}

}  // namespace boost::serialization
