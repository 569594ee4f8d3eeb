// The items of which every serialize body is made, for both directions: an object (a member, an
// element or a base object, through its own class's body), a raw field (its bytes as they lie in
// memory), a tracked pointer in its role, and a fixed array (an element count, then the
// elements). On load each item first tells the reader what the file must hold there, so that the
// reader can refuse a file that holds anything else before the archive library acts on it.
//
// Every body begins with serialize_prologue, which clears the calling thread's pool_hint and
// keep_pool_hint, so that a pool request left over from a caller never reaches the archive's own
// allocations.
//
// Thread safety: the calling thread's archive and allocation hints only.
#pragma once

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/collection_size_type.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "persistence/net_archive.h"
#include "runtime/allocation_hints.h"

// The first step of every serialize body of the net's types, saving and loading alike.
inline void serialize_prologue() {
    allocation_hints& hints = thread_allocation_hints;
    hints.pool_hint = 0;
    hints.keep_pool_hint = 0;
}

namespace persistence {

template <class Archive>
inline constexpr bool is_loading_v = Archive::is_loading::value;

// An object of class T.
template <class Archive, class T>
void part(Archive& ar, T& object) {
    if constexpr (is_loading_v<Archive>) {
        ar.template expect_object<T>();
    }
    ar& object;
}

// The base class Base of an object, archived as an object of class Base.
template <class Base, class Archive, class Derived>
void base_part(Archive& ar, Derived& object) {
    static_assert(std::is_base_of_v<Base, Derived>);
    part(ar, static_cast<Base&>(object));
}

// A raw 4-byte or 1-byte field.
template <class Archive, class T>
void raw(Archive& ar, T& field) {
    static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 4 || sizeof(T) == 1));
    ar& field;
}

// A tracked pointer in the given role.
template <class Archive, class T>
void link(Archive& ar, T*& pointer, link_role role) {
    if constexpr (is_loading_v<Archive>) {
        ar.template expect_pointer<T>(role);
    }
    ar& pointer;
}

// Whether the body of class T is nothing but its floats, in memory order, with no padding and
// nothing else (sizeof(T) is a whole number of floats). Such a class is untracked, so the library
// writes its class information with the first object of the class that an archive meets and
// nothing of the class's own for every later one: after its first element, an array of them is
// the same bytes as one array of their floats. Specialised beside the serialize bodies.
template <class T>
inline constexpr bool archived_as_floats = false;

// Off: every element goes through the library one by one, as an object of its class (the same
// bytes, slower). For the tests and benchmarks that set the two ways side by side; set it only
// while no archive is at work.
inline bool archive_float_runs = true;

// `count` elements in a row, each an object of its class; those of a class archived as floats
// (above), while archive_float_runs is set, as the first one's object and then one array of the
// others' floats: the same bytes, with one class lookup of the library instead of one per
// element.
template <class Archive, class T>
void element_run(Archive& ar, T* elements, std::size_t count) {
    std::size_t k = 0;
    if constexpr (archived_as_floats<T>) {
        static_assert(std::is_standard_layout_v<T> && sizeof(T) % sizeof(float) == 0);
        static_assert(!archived_through_pointer<T>, "a tracked class writes an id per object");
        if (count > 0 && archive_float_runs) {
            part(ar, elements[0]);
            if (count > 1) {
                auto floats =
                    boost::serialization::make_array(reinterpret_cast<float*>(elements + 1),
                                                     (count - 1) * (sizeof(T) / sizeof(float)));
                ar& floats;
            }
            k = count;
        }
    }
    for (; k < count; ++k) {
        part(ar, elements[k]);
    }
}

// A fixed array of N elements: the element count N, then the elements, each an object of its
// class (or, for floats, its raw bytes). A load takes the stored count: a count above N is the
// library's error "array size too short", a smaller one loads that many elements from the start
// and leaves the others as they were. The elements of other classes go as an element run
// (above).
template <class Archive, class T, int N>
void fixed_array(Archive& ar, T (&elements)[N]) {
    boost::serialization::collection_size_type count(static_cast<std::size_t>(N));
    ar& count;
    if constexpr (is_loading_v<Archive>) {
        if (static_cast<std::size_t>(count) > static_cast<std::size_t>(N)) {
            throw boost::archive::archive_exception(
                boost::archive::archive_exception::array_size_too_short);
        }
    }
    if constexpr (std::is_same_v<T, float>) {
        if (count > 0) {
            auto floats =
                boost::serialization::make_array(elements, static_cast<std::size_t>(count));
            ar& floats;
        }
    } else {
        element_run(ar, elements, static_cast<std::size_t>(count));
    }
}

// --- list rules ---

// The longest variable-length list a net file may hold, in items: the lists of classifiers,
// association-cell pointers, energy levels and energy values. A loaded list nests one level of
// calls per item, so the bound keeps a hostile file from exhausting the loading thread's stack.
inline constexpr int32_t variable_list_max_items = 1024;

// What a loaded list of elements of type T must look like: its least and greatest number of
// elements, and whether every element carries its position as its index word. The lists of
// fixed length (rings, lines, futurelines) and the root lists say so beside their element
// records; every other list is of variable length.
template <class T>
struct list_rule {
    static constexpr int32_t min_size = 0;
    static constexpr int32_t max_size = -1;  // no bound but the items'
    static constexpr bool numbered = false;
};

}  // namespace persistence
