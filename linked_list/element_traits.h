// What a segmented list needs to know about its element type: how many elements one segment
// holds, how a slot is brought to its empty state when a list takes it into use, and what a
// popped element releases.
//
// Every element type of a list has exactly one specialization of element_traits, written beside
// the type's other list glue. The capacity is a fixed constant of the element type: it decides
// how a list is cut into segments, which shows in every saved net, so it is never derived from
// the element's size in memory.
#pragma once

#include <concepts>

namespace linked_list {

// Deliberately left undefined: a list of a type without a row does not compile.
// A specialization provides
//   static constexpr int capacity;   elements per segment
//   static void init(T& slot);       the empty state of a slot taken into use by grow_to or
//                                    emplace_back (may do nothing)
//   static void destroy(T& slot);    releases what the element owns; run by pop_back with
//                                    destroy set (does nothing for plain values)
template <class T>
struct element_traits;

template <class T>
concept list_element = requires(T& slot) {
    { element_traits<T>::capacity } -> std::convertible_to<int>;
    element_traits<T>::init(slot);
    element_traits<T>::destroy(slot);
}
&&(element_traits<T>::capacity > 0);

// The row of a plain value: a slot taken into use becomes a default-constructed value, and
// popping releases nothing.
template <class T, int Capacity>
struct plain_value_traits {
    static constexpr int capacity = Capacity;
    static void init(T& slot) { slot = T(); }
    static void destroy(T&) {}
};

}  // namespace linked_list
