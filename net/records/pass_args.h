// The argument records that the net's passes hand from level to level: `pipelines::pass_args`,
// a record of 1 to 16 slots, each an address (a pointer into the net, into a caller's frame or
// into a global) or a signed 32-bit number.
//
// The length and the meaning of every slot are part of the record's type. Slot order is the
// order of descent: a pass going down one level builds a record one slot longer than its own
// (`with_appended_slot`), and to give a sub-walk another value in one inherited slot it builds a
// copy with that slot replaced (`with_replaced_slot`). The caller's record never changes, so it
// stays valid for the next element of the caller's walk. Results travel through the pointers in
// the slots, never through the record.
//
// A record of n slots is the record of its first n − 1 slots (`leading`) followed by slot n − 1
// (`last`), so a replacement can also be composed from the leading part: replace the slot there,
// then copy the last slot. Both ways give the same record.
//
// Address slots hold whole pointers; number slots stay 32-bit. A record owns nothing: what its
// pointers designate outlives the call that receives it. Copies are fixed sequences of word
// moves, meant to be inlined into the passes.
//
// Thread safety: a record lives on the stack of the thread that runs the pass and is never
// shared; whatever its slots point at is protected by the locks of the pass that built it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pipelines {

// What a slot may hold: an address, or a 32-bit number.
template <class T>
concept pass_slot = std::is_pointer_v<T> ||(std::is_integral_v<T> && sizeof(T) == 4);

// The longest record that the passes build.
inline constexpr int pass_args_max_slots = 16;

template <pass_slot... Slots>
struct pass_args;

namespace detail {

template <class Tuple, class Indices>
struct leading_args;
template <class... Ts, std::size_t... I>
struct leading_args<std::tuple<Ts...>, std::index_sequence<I...>> {
    using type = pass_args<std::tuple_element_t<I, std::tuple<Ts...>>...>;
};

}  // namespace detail

// A record of one slot.
template <pass_slot S0>
struct pass_args<S0> {
    static constexpr int size = 1;
    template <int K>
    using slot_type = std::tuple_element_t<K, std::tuple<S0>>;

    S0 last{};

    pass_args() = default;
    // Slot 0 = the value.
    explicit pass_args(S0 value) : last(value) {}

    // Slot K's content. REQUIRES (checked at compile time): 0 <= K < size.
    template <int K>
    S0 slot() const {
        static_assert(K == 0, "slot index out of range");
        return last;
    }
    // The same read; the argument, a selector known by its type alone, is ignored.
    template <int K, class Selector>
    S0 slot(Selector) const {
        return slot<K>();
    }

    // Slot K for building a record in place.
    template <int K>
    S0& slot_ref() {
        static_assert(K == 0, "slot index out of range");
        return last;
    }

    template <pass_slot V>
    pass_args<S0, V> with_appended_slot(V value) const;
    template <int K>
    pass_args with_replaced_slot(slot_type<K> value) const;

    friend bool operator==(const pass_args&, const pass_args&) = default;
};

// A record of two to sixteen slots: the leading record of the first n − 1 slots, then the last.
template <pass_slot... Slots>
struct pass_args {
    static constexpr int size = sizeof...(Slots);
    static_assert(size >= 2 && size <= pass_args_max_slots, "records hold 1 to 16 slots");

    template <int K>
    using slot_type = std::tuple_element_t<K, std::tuple<Slots...>>;
    using leading_type = typename detail::leading_args<std::tuple<Slots...>,
                                                       std::make_index_sequence<size - 1>>::type;
    using last_type = slot_type<size - 1>;

    leading_type leading;
    last_type last{};

    pass_args() = default;
    // The leading record followed by the value (appending a slot), in either order.
    pass_args(const leading_type& source, last_type value) : leading(source), last(value) {}
    pass_args(last_type value, const leading_type& source) : leading(source), last(value) {}

    // Slot K's content. REQUIRES (checked at compile time): 0 <= K < size.
    template <int K>
    slot_type<K> slot() const {
        static_assert(K >= 0 && K < size, "slot index out of range");
        if constexpr (K == size - 1) {
            return last;
        } else {
            return leading.template slot<K>();
        }
    }
    // The same read; the argument, a selector known by its type alone, is ignored.
    template <int K, class Selector>
    slot_type<K> slot(Selector) const {
        return slot<K>();
    }

    // Slot K for building a record in place.
    template <int K>
    slot_type<K>& slot_ref() {
        static_assert(K >= 0 && K < size, "slot index out of range");
        if constexpr (K == size - 1) {
            return last;
        } else {
            return leading.template slot_ref<K>();
        }
    }

    // This record with the value appended as a new last slot.
    template <pass_slot V>
    pass_args<Slots..., V> with_appended_slot(V value) const;
    // This record with slot K replaced by the value.
    template <int K>
    pass_args with_replaced_slot(slot_type<K> value) const;

    friend bool operator==(const pass_args&, const pass_args&) = default;
};

// Writes the source's slots followed by the value into *result and returns result.
template <pass_slot V, pass_slot... Slots>
pass_args<Slots..., V>* with_appended_slot(pass_args<Slots..., V>* result,
                                           const pass_args<Slots...>& source, V value) {
    *result = pass_args<Slots..., V>(source, value);
    return result;
}

// Writes a copy of the source with slot K replaced by the value into *result and returns result.
template <int K, pass_slot... Slots>
pass_args<Slots...>* with_replaced_slot(pass_args<Slots...>* result,
                                        const pass_args<Slots...>& source,
                                        typename pass_args<Slots...>::template slot_type<K> value) {
    *result = source;
    result->template slot_ref<K>() = value;
    return result;
}

// The copy of a record with slot K replaced, built by its constructor: a record of the source's
// slots (it adds nothing) that takes the source and the value in either order.
template <int K, class Record>
struct replaced_pass_args : Record {
    using value_type = typename Record::template slot_type<K>;

    replaced_pass_args(const Record& source, value_type value) {
        pipelines::with_replaced_slot<K>(static_cast<Record*>(this), source, value);
    }
    replaced_pass_args(value_type value, const Record& source)
        : replaced_pass_args(source, value) {}
};

template <pass_slot S0>
template <pass_slot V>
pass_args<S0, V> pass_args<S0>::with_appended_slot(V value) const {
    pass_args<S0, V> result;
    return *pipelines::with_appended_slot(&result, *this, value);
}

template <pass_slot S0>
template <int K>
pass_args<S0> pass_args<S0>::with_replaced_slot(slot_type<K> value) const {
    pass_args result;
    return *pipelines::with_replaced_slot<K>(&result, *this, value);
}

template <pass_slot... Slots>
template <pass_slot V>
pass_args<Slots..., V> pass_args<Slots...>::with_appended_slot(V value) const {
    pass_args<Slots..., V> result;
    return *pipelines::with_appended_slot(&result, *this, value);
}

template <pass_slot... Slots>
template <int K>
pass_args<Slots...> pass_args<Slots...>::with_replaced_slot(slot_type<K> value) const {
    pass_args result;
    return *pipelines::with_replaced_slot<K>(&result, *this, value);
}

}  // namespace pipelines
