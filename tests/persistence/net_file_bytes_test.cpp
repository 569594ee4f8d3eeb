// The bytes of net files, written out by hand from the format's rules: the empty net's file in
// full, and single records whose archived order differs from their declared order.
#include <gtest/gtest.h>

#include <string>

#include "net/pipeline_roots.h"
#include "tests/persistence/archive_bytes.h"
#include "tests/persistence/net_archives.h"

namespace {

using persistence_test::archive_bytes;

class NetFileBytes : public testing::Test {
  protected:
    void SetUp() override { ai::build_pipelines(); }
    void TearDown() override { ai::free_pipelines(); }
};

// An empty list header of a class not seen before: its class information, count 0, and two null
// pointers (the first of which registers the item class).
void empty_list_header(archive_bytes& b) {
    b.class_info(false).i32(0).null_pointer().null_pointer();
}

TEST_F(NetFileBytes, AnEmptyNetIsTheHeaderAndFourRootsWithEmptyLists) {
    archive_bytes b;
    b.header();
    // inputs: class 0 (root), 1 (header), 2 (item, by its null head)
    b.new_class_pointer(0, 0);
    empty_list_header(b);
    // outputs: classes 3, 4, 5
    b.new_class_pointer(3, 1);
    empty_list_header(b);
    // association cells: class 6 (root), 7 (its empty wrapper), 8 to 17 (five nested arrays, each
    // with its plain-array base), 18 (splitter, tracked), 19 (its wrapper), 20 to 24 (operants
    // side: bridge, wrapper, classifier list, header, item), 25 to 29 (inputs side).
    b.new_class_pointer(6, 2);
    b.class_info(false);                           // the root's wrapper
    b.class_info(false).class_info(false).u32(4);  // depth 5
    uint32_t object_id = 3;
    for (int a = 0; a < 4; ++a) {
        if (a == 0) {
            b.class_info(false).class_info(false);
        }
        b.u32(4);
        for (int bi = 0; bi < 4; ++bi) {
            if (a == 0 && bi == 0) {
                b.class_info(false).class_info(false);
            }
            b.u32(4);
            for (int c = 0; c < 4; ++c) {
                if (a == 0 && bi == 0 && c == 0) {
                    b.class_info(false).class_info(false);
                }
                b.u32(4);
                for (int d = 0; d < 4; ++d) {
                    if (a == 0 && bi == 0 && c == 0 && d == 0) {
                        b.class_info(false).class_info(false);
                    }
                    b.u32(4);
                    for (int e = 0; e < 4; ++e) {
                        const bool first = object_id == 3;
                        if (first) {
                            b.class_info(true);
                        }
                        b.u32(object_id++);
                        for (int side = 0; side < 2; ++side) {
                            if (first) {
                                if (side == 0) {
                                    b.class_info(false);  // splitter wrapper
                                }
                                b.class_info(false).class_info(false).class_info(false);
                                empty_list_header(b);
                            } else {
                                b.i32(0).null_pointer().null_pointer();
                            }
                        }
                    }
                }
            }
        }
    }
    // operants: classes 30, 31, 32; the 1024 splitters took object ids 3 to 1026
    b.new_class_pointer(30, 1027);
    empty_list_header(b);
    // no list has a head: the contents pass adds nothing

    const std::string file = persistence_test::save(ai::global_net_roots());
    ASSERT_EQ(file.size(), b.size());
    EXPECT_EQ(file, b.str());
}

}  // namespace
