/*
 * Tests the nested fixed array T_A and the float wrapper NT_W. Default construction of a T_A
 * constructs every element, and cell_value elements start empty. Five levels of four elements nest
 * into one flat array of 1024 elements, in row-major order with no padding. Copy assignment copies
 * each element, and NT_W multiplies through a pointer without changing its stored value.
 */
#include "math/type_array.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/cell_value.h"

namespace {

using type_array::T_A;

// Stands in for the association cells' element: 40 bytes with a constructor that marks it.
struct stand_in_cell {
    int32_t mark = 7;
    char rest[36] = {};
};

using association_block = T_A<4, T_A<4, T_A<4, T_A<4, T_A<4, stand_in_cell>>>>>;

// Gives the byte distance from the start of the block in whole elements. This equals the flat
// index only if no level adds padding.
std::ptrdiff_t element_index(const association_block& block, int a, int b, int c, int d, int e) {
    const auto* start = reinterpret_cast<const char*>(&block);
    const auto* element = reinterpret_cast<const char*>(&block[a][b][c][d][e]);
    return (element - start) / static_cast<std::ptrdiff_t>(sizeof(stand_in_cell));
}

TEST(TypeArray, FreshCellValueArrayHoldsEmptyValues) {
    const T_A<8, ai::cell_value> prototypes;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(prototypes[i].sum, 0.0f);
        EXPECT_EQ(prototypes[i].weight, FLT_MIN);
    }
    static_assert(sizeof(T_A<32, ai::cell_value>) == 32 * sizeof(ai::cell_value));
}

TEST(TypeArray, NestedAssociationBlockIsOneFlatArray) {
    static_assert(sizeof(association_block) == 1024 * sizeof(stand_in_cell));
    const auto block = std::make_unique<association_block>();

    struct {
        int a, b, c, d, e;
        std::ptrdiff_t index;
    } const cases[] = {
        {0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 1, 1},   {0, 0, 0, 1, 0, 4},
        {1, 0, 0, 0, 0, 256}, {2, 1, 3, 0, 2, 626}, {3, 3, 3, 3, 3, 1023},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(element_index(*block, c.a, c.b, c.c, c.d, c.e), c.index)
            << c.a << c.b << c.c << c.d << c.e;
    }

    // Construction constructs every element.
    int marked = 0;
    // Walks all five levels through each level's data member, so every one of the 1024 elements is
    // counted.
    for (const auto& b : block->data) {
        for (const auto& c : b.data) {
            for (const auto& d : c.data) {
                for (const auto& e : d.data) {
                    for (const stand_in_cell& cell : e.data) {
                        marked += cell.mark == 7 ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_EQ(marked, 1024);
}

TEST(TypeArray, AssignmentCopiesEveryElement) {
    T_A<4, ai::cell_value> source;
    for (int i = 0; i < 4; ++i) {
        source[i] = ai::cell_value(static_cast<float>(i), 1.0f);
    }
    T_A<4, ai::cell_value> copy;
    copy = source;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copy[i].sum, static_cast<float>(i));
        EXPECT_EQ(copy[i].weight, 1.0f);
    }
}

TEST(TypeArray, FloatElementMultipliesWithoutChanging) {
    // The multiplication reads the pointed-to float and returns the product; the stored value
    // stays 1.5.
    type_array::NT_W<float> element{1.5f};
    const float two = 2.0f;
    EXPECT_EQ(element * &two, 3.0f);
    EXPECT_EQ(element.value, 1.5f);

    const float four = 4.0f;
    // Assigning a pointer makes get() reach 4.0, and pointer() refers back to the wrapper itself.
    element = &four;
    EXPECT_EQ(*element.get(), 4.0f);
    EXPECT_EQ(element.pointer().get(), &element);
}

}  // namespace
