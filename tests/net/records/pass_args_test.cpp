// The argument records of the passes: one slot longer by appending, one slot different by
// replacing, the three forms of each operation giving the same record, a replacement composed
// from the leading part equal to a direct one, and slots that keep their full width.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "net/records/pass_args.h"

namespace {

using pipelines::pass_args;
using pipelines::replaced_pass_args;

// Address slots hold whole pointers, number slots 32 bits.
static_assert(sizeof(pass_args<int32_t>) == 4);
// A one-slot record of a pointer is exactly one pointer wide, so the record adds no bytes of its
// own around the slot.
static_assert(sizeof(pass_args<int32_t*>) == sizeof(void*));
// Slot indices follow the order of the template arguments: index 1 is the second type written,
// here the number.
static_assert(std::is_same_v<pass_args<int32_t*, int32_t>::slot_type<1>, int32_t>);
// Records that mix pointer and number slots stay trivially copyable, so they can be copied
// bytewise, as with memcpy.
static_assert(std::is_trivially_copyable_v<pass_args<int32_t*, float*, int32_t, uint8_t*>>);

// The pass's variables that the slots point at.
struct frame {
    int32_t step_mode = 2;
    int32_t local_mode = 3;
    uint8_t flag = 0;
    // As an argument, the array decays to a pointer to its first element, which is what slot 0 is
    // compared against below.
    float vector[8] = {};
    int32_t lane = 0;
};

TEST(PassArgs, AppendingToOneSlotGivesTwoSlotsStartingWithTheSource) {
    frame f;
    const pass_args<float*> one(f.vector);
    // Appending returns a new, longer record; the one-slot source is left as it was.
    const auto two = one.with_appended_slot(&f.lane);
    static_assert(std::is_same_v<decltype(two), const pass_args<float*, int32_t*>>);
    EXPECT_EQ(two.slot<0>(), f.vector);
    EXPECT_EQ(two.slot<1>(), &f.lane);
}

TEST(PassArgs, TheThreeFormsOfAppendingGiveTheSameRecord) {
    frame f;
    // Built inside out: each appending constructor takes the shorter record first and the new last
    // slot second, giving vector, lane, step_mode.
    const pass_args<float*, int32_t*, int32_t*> source(
        pass_args<float*, int32_t*>(pass_args<float*>(f.vector), &f.lane), &f.step_mode);
    using result = pass_args<float*, int32_t*, int32_t*, uint8_t*>;
    result written;
    // The function form writes the longer record into the given destination and returns that same
    // pointer.
    EXPECT_EQ(pipelines::with_appended_slot(&written, source, &f.flag), &written);
    const result constructed(source, &f.flag);
    // The constructor takes the new last slot either before or after the source, and both orders
    // put it in slot 3.
    const result constructed_reversed(&f.flag, source);
    const result member = source.with_appended_slot(&f.flag);
    EXPECT_EQ(written, constructed);
    EXPECT_EQ(written, constructed_reversed);
    EXPECT_EQ(written, member);
    EXPECT_EQ(member.slot<3>(), &f.flag);
    EXPECT_EQ(member.slot<2>(), &f.step_mode);
}

TEST(PassArgs, ReplacingASlotLeavesTheSourceAndTheOtherSlotsAsTheyWere) {
    frame f;
    const auto source = pass_args<float*>(f.vector)
                            .with_appended_slot(&f.lane)
                            .with_appended_slot(&f.step_mode)
                            .with_appended_slot(&f.flag);
    // Replacing gives a copy with slot 2 changed; the check below shows the source still points at
    // step_mode.
    const auto replaced = source.with_replaced_slot<2>(&f.local_mode);
    EXPECT_EQ(source.slot<2>(), &f.step_mode);
    EXPECT_EQ(replaced.slot<2>(), &f.local_mode);
    EXPECT_EQ(replaced.slot<0>(), f.vector);
    EXPECT_EQ(replaced.slot<1>(), &f.lane);
    EXPECT_EQ(replaced.slot<3>(), &f.flag);

    // The function form and both constructor orders agree.
    auto written = source;
    // written starts as a copy of source, so overwriting slot 2 is the only thing that can make it
    // equal to replaced.
    EXPECT_EQ(pipelines::with_replaced_slot<2>(&written, source, &f.local_mode), &written);
    using R = std::remove_const_t<decltype(source)>;
    // replaced_pass_args is stored into R, the source's own type, so replacing a slot keeps every
    // slot type the same.
    const R constructed = replaced_pass_args<2, R>(source, &f.local_mode);
    const R reversed = replaced_pass_args<2, R>(&f.local_mode, source);
    EXPECT_EQ(written, replaced);
    EXPECT_EQ(constructed, replaced);
    EXPECT_EQ(reversed, replaced);
}

TEST(PassArgs, ReplacingASlotWithItsOwnValueGivesTheSource) {
    frame f;
    const auto source = pass_args<int32_t>(-7).with_appended_slot(&f.flag);
    // A record with slot 0 replaced by the same -7 compares equal to the source.
    EXPECT_EQ(source.with_replaced_slot<0>(-7), source);
    EXPECT_EQ(source.with_replaced_slot<1>(&f.flag), source);
}

TEST(PassArgs, NullPointersAndNegativeNumbersAreCopiedUnchanged) {
    const auto source = pass_args<int32_t*>(nullptr).with_appended_slot(int32_t{-1});
    // The cast gives the new slot the type float*; a bare nullptr would not be a float pointer.
    const auto longer = source.with_appended_slot(static_cast<float*>(nullptr));
    EXPECT_EQ(longer.slot<0>(), nullptr);
    EXPECT_EQ(longer.slot<1>(), -1);
    EXPECT_EQ(longer.slot<2>(), nullptr);
    // INT32_MIN is the most negative 32-bit value, and it is stored in the slot unchanged.
    const auto replaced = longer.with_replaced_slot<1>(INT32_MIN);
    EXPECT_EQ(replaced.slot<1>(), INT32_MIN);
    EXPECT_EQ(replaced.slot<0>(), nullptr);
}

// Builds a record of 8 address slots over the given array.
pass_args<int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*>
eight_slots(int32_t (&v)[9]) {
    // The array holds 9 values so that v[8] is an address outside the record, which later tests
    // use as the replacement.
    return pass_args<int32_t*>(&v[0])
        .with_appended_slot(&v[1])
        .with_appended_slot(&v[2])
        .with_appended_slot(&v[3])
        .with_appended_slot(&v[4])
        .with_appended_slot(&v[5])
        .with_appended_slot(&v[6])
        .with_appended_slot(&v[7]);
}

TEST(PassArgs, AReplacementComposedThroughTheLeadingRecordsEqualsADirectOne) {
    int32_t v[9] = {};
    const auto source = eight_slots(v);
    using R8 = decltype(source)::leading_type;
    (void)sizeof(R8);
    const auto direct = source.with_replaced_slot<2>(&v[8]);
    // 8 slots, slot 2 replaced through 7 and then 6 slots: the 6-slot part replaced, then the
    // two last slots copied back on.
    const auto& seven = source.leading;
    const auto& six = seven.leading;
    // Slot 2 becomes v[8] in the 6-slot part, then seven.last (v[6]) and source.last (v[7]) are
    // appended back, giving 8 slots.
    const auto composed = std::remove_const_t<decltype(source)>(
        std::remove_cvref_t<decltype(seven)>(six.with_replaced_slot<2>(&v[8]), seven.last),
        source.last);
    EXPECT_EQ(composed, direct);
    EXPECT_EQ(composed.slot<2>(), &v[8]);
    // Slot 7 still holds v[7], which shows the last slot was carried over by the outer rebuild.
    EXPECT_EQ(composed.slot<7>(), &v[7]);

    // 7 slots with slot 1 replaced through the 6-slot part.
    const auto seven_direct = seven.with_replaced_slot<1>(&v[8]);
    const auto seven_composed =
        std::remove_cvref_t<decltype(seven)>(six.with_replaced_slot<1>(&v[8]), seven.last);
    EXPECT_EQ(seven_composed, seven_direct);
}

TEST(PassArgs, SixteenSlotsReadBackInOrderAndTheSelectorFormReadsTheSame) {
    int32_t v[9] = {};
    // Eight address slots followed by eight number slots, so each slot from 8 to 15 holds its own
    // index.
    const auto sixteen = eight_slots(v)
                             .with_appended_slot(int32_t{8})
                             .with_appended_slot(int32_t{9})
                             .with_appended_slot(int32_t{10})
                             .with_appended_slot(int32_t{11})
                             .with_appended_slot(int32_t{12})
                             .with_appended_slot(int32_t{13})
                             .with_appended_slot(int32_t{14})
                             .with_appended_slot(int32_t{15});
    // size is a compile-time constant, so it can be checked with static_assert.
    static_assert(decltype(sixteen)::size == 16);
    EXPECT_EQ(sixteen.slot<0>(), &v[0]);
    EXPECT_EQ(sixteen.slot<7>(), &v[7]);
    EXPECT_EQ(sixteen.slot<15>(), 15);
    struct selector {};
    // Called with a value of a local empty type, slot<12> returns the same number as the plain
    // form.
    EXPECT_EQ(sixteen.slot<12>(selector{}), 12);
    // Replacing slot 14, a number slot after the eight address slots, changes it to -14.
    EXPECT_EQ(sixteen.with_replaced_slot<14>(-14).slot<14>(), -14);
}

}  // namespace
