// The net's file: the default names of the three net classes, saving and loading through files
// (an empty net, a filled net whose second save is byte-identical), the loads that fail and leave
// an empty net, saves that fail and leave the last file as it was, and, after each, the thread's
// hints at their defaults and the net's lock free.
#include <gtest/gtest.h>

#include <boost/archive/binary_oarchive.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "net/net_file.h"
#include "net_fixture.h"
#include "persistence/net_file_passes.h"
#include "runtime/allocation_hints.h"
#include "runtime/memory_manager.h"
#include "runtime/my_flexi_semaphore.h"
#include "tests/full_disk_stream.h"
#include "tests/hint_defaults.h"
#include "tests/persistence/net_filler.h"

namespace {

using net_test::NetFixture;
using PC = pipelines::net_collection;

// Reads the whole file as raw bytes. A missing or unreadable file yields no characters, so the
// result is an empty string.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier contents with exactly these bytes. Binary mode keeps the bytes
// untranslated.
void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file of the test's own in the working directory, removed before and after the test (tests of
// one program may run at the same time, each with its own names).
class scratch_file {
  public:
    // Removing in the constructor as well clears what an earlier run left under the same name if
    // it stopped before its destructor ran.
    explicit scratch_file(std::string name) : name_(std::move(name)) { remove(); }
    ~scratch_file() { remove(); }
    const std::string& name() const { return name_; }
    const char* c_str() const { return name_.c_str(); }

  private:
    // remove_all also takes away a directory made under the name, as some tests do. The error code
    // keeps a missing file from throwing. The name with replacing_file_ending is the temporary
    // that a replacing save writes beside the file.
    void remove() {
        std::error_code ignored;
        std::filesystem::remove_all(name_, ignored);
        std::filesystem::remove(name_ + ai::replacing_file_ending, ignored);
    }
    std::string name_;
};

// The net's four roots are those of an empty net: no cells, every splitter list empty.
void expect_empty_net(ai::operant_net& net) {
    EXPECT_EQ(net.input_count(), 0);
    EXPECT_EQ(net.output_count(), 0);
    EXPECT_EQ(net.operant_count(), 0);
    // ASSERT stops here, before the null root would be dereferenced below.
    ASSERT_NE(assoc_cells_pipeline, nullptr);
    // The loop indexes splitter_count entries from this one, so the splitters are taken to lie
    // side by side from element (0,0,0,0,0).
    const pipelines::assoc_splitter* splitters = &assoc_cells_pipeline->at(0, 0, 0, 0, 0);
    for (int k = 0; k < pipelines::assoc_cells_root::splitter_count; ++k) {
        EXPECT_EQ(splitters[k].operants_side.classifiers.head, nullptr);
        EXPECT_EQ(splitters[k].inputs_side.classifiers.head, nullptr);
    }
}

class NetFile : public NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        // Resetting after the base SetUp gives every test the default hints that TearDown checks.
        reset_thread_allocation_hints();
    }
    void TearDown() override {
        // Every test must end with the thread's hints at their defaults and no entry held on the
        // net's lock.
        EXPECT_TRUE(thread_allocation_hints_are_defaults());
        EXPECT_EQ(flexi_semaphore.entryCount(), 0);
        NetFixture::TearDown();
    }

    // Fills the fixture's current net, so a test must call build first. The seed is passed on to
    // the filler.
    void fill(uint32_t seed) {
        persistence_test::fill_plan plan;
        plan.inputs = 3;
        plan.outputs = 2;
        persistence_test::net_filler(seed).fill(plan);
    }
};

// The name is built as "net_o_", the first setting, "_", the second setting, then "_4", the suffix
// and ".dat".
TEST_F(NetFile, TheDefaultNamesFollowTheClassAndTheSettingsOfTheMoment) {
    ai::operant_net& n = build(0, 0, false);
    char buffer[ai::net_file_name_capacity];
    n.net_file_name(buffer);
    EXPECT_STREQ(buffer, "net_o_0_0_4_insightful_operant_7.dat");
    // set_parameter(value, index): index 0 gives the first number in the name, index 1 the second.
    n.set_parameter(30, 0);
    n.set_parameter(6, 1);
    n.net_file_name(buffer);
    EXPECT_STREQ(buffer, "net_o_30_6_4_insightful_operant_7.dat");
    // The qualified calls reach the base classes' versions. One writes "net_c_", and the plain net
    // class leaves both settings out.
    n.ai::quinde_1_with_echolines_ct<PC>::net_file_name(buffer);
    EXPECT_STREQ(buffer, "net_c_30_6_4_insightful_operant_7.dat");
    n.ai::quinde_1_net_ct<PC>::net_file_name(buffer);
    EXPECT_STREQ(buffer, "net_4_insightful_operant_7.dat");
    // The longest settings still fit the buffer.
    n.set_parameter(INT32_MIN, 0);
    // INT32_MIN prints as 11 characters, the widest any int32 can take, so this is the longest
    // name and must fit net_file_name_capacity.
    n.set_parameter(INT32_MIN, 1);
    n.net_file_name(buffer);
    EXPECT_STREQ(buffer, "net_o_-2147483648_-2147483648_4_insightful_operant_7.dat");
}

TEST_F(NetFile, LoadingBeforeTheSettingsAreSetUsesTheirZeroName) {
    // The scratch name equals the default name with both settings 0, so save_net(nullptr) writes
    // here and the file is still removed afterwards.
    scratch_file file("net_o_0_0_4_insightful_operant_7.dat");
    ai::operant_net& n = build(2, 1);
    EXPECT_TRUE(n.save_net(nullptr));
    const std::string saved = read_file(file.name());
    ASSERT_FALSE(saved.empty());
    // The new net gets no counts and no settings. load_net(nullptr) finds the same zero-settings
    // name and restores 2 inputs, 1 output and 1 operant.
    build(0, 0, false);
    EXPECT_TRUE(net->load_net(nullptr));
    EXPECT_EQ(net->input_count(), 2);
    EXPECT_EQ(net->output_count(), 1);
    EXPECT_EQ(net->operant_count(), 1);
}

TEST_F(NetFile, AnEmptyNetSavesItsHeaderAndRootsOnlyAndLoadsBack) {
    scratch_file file("net_file_test_empty.dat");
    ai::operant_net& n = build(0, 0, false);
    n.save_net(file.c_str());
    const std::string saved = read_file(file.name());
    std::ostringstream expected;
    // The expected bytes come from writing the global roots straight through write_net_archive.
    // Equality shows save_net writes nothing before or after the archive.
    persistence::write_net_archive(expected, ai::global_net_roots());
    EXPECT_EQ(saved, expected.str());
    // The ASSERT keeps substr below from running on a shorter string.
    ASSERT_GE(saved.size(), 35u);
    EXPECT_EQ(saved.substr(0, 35),
              std::string("\x16\0\0\0serialization::archive\3\4\4\4\x08\1\0\0\0", 35));

    EXPECT_TRUE(n.load_net(file.c_str()));
    expect_empty_net(n);
}

TEST_F(NetFile, AFilledNetLoadsBackAndSavesTheSameBytesAgain) {
    scratch_file first("net_file_test_first.dat");
    scratch_file second("net_file_test_second.dat");
    ai::operant_net& n = build(0, 0, false);
    fill(404u);
    const float input_value = n.input_value(1);
    n.save_net(first.c_str());
    const std::string saved = read_file(first.name());

    // Once the inputs are dropped, a load that appended instead of replacing could not end with
    // exactly 3 inputs.
    n.set_input_count(0);  // the load must replace, not add to, what the net holds
    const int64_t before_load = live_block_count();
    ASSERT_TRUE(n.load_net(first.c_str()));
    // The count rises because the load allocates the cells it reads.
    EXPECT_GT(live_block_count(), before_load);
    EXPECT_EQ(n.input_count(), 3);
    EXPECT_EQ(n.output_count(), 2);
    EXPECT_EQ(n.operant_count(), 1);
    // Comparing bit patterns also catches a value that compares equal but differs, such as -0.0
    // against 0.0.
    EXPECT_EQ(net_test::bits(n.input_value(1)), net_test::bits(input_value));
    n.save_net(second.c_str());
    // The second save must match byte for byte, so the load restores everything the save wrote.
    EXPECT_EQ(read_file(second.name()), saved);

    // With the flag set, the loaded net's rings start empty.
    ASSERT_TRUE(n.load_net_and_clear(first.c_str(), true));
    // -1 is the write position of a ring that holds no entry yet.
    EXPECT_EQ(inputs_pipeline->at(0)->echoline_container.ring.write_position, -1);
}

TEST_F(NetFile, FailedLoadsLeaveAnEmptyNetAndNothingBehind) {
    scratch_file missing("net_file_test_missing.dat");
    scratch_file empty("net_file_test_empty_file.dat");
    scratch_file directory("net_file_test_directory.dat");
    scratch_file text("net_file_test_text.dat");
    scratch_file stock("net_file_test_stock.dat");
    scratch_file cut("net_file_test_cut.dat");
    // The six bad files are: missing, empty, a directory, plain text, a real archive that holds
    // only an int, and a real net file cut in half.
    write_file(empty.name(), "");
    std::filesystem::create_directory(directory.name());
    write_file(text.name(), "a text of some length, not an archive of a net\n");
    {
        // The braces close the archive and the stream before any load, so the file is complete on
        // disk.
        std::ofstream out(stock.name(), std::ios::binary);
        boost::archive::binary_oarchive archive(out);
        const int value = 4;
        archive << value;
    }
    ai::operant_net& n = build(0, 0, false);
    fill(5u);
    n.save_net(cut.c_str());
    const std::string whole = read_file(cut.name());
    write_file(cut.name(), whole.substr(0, whole.size() / 2));

    build(0, 0, false);
    // This fresh net's block count is the baseline that each failed load must return to.
    const int64_t empty_net_blocks = live_block_count();
    for (const scratch_file* file : {&missing, &empty, &directory, &text, &stock, &cut}) {
        // Filling again before each load gives every failed load contents to clear. It must leave
        // an empty net, not the previous one.
        fill(6u);
        EXPECT_FALSE(net->load_net(file->c_str())) << file->name();
        expect_empty_net(*net);
        // An equal count means the failed load freed both the filled cells and anything it read
        // before failing.
        EXPECT_EQ(live_block_count(), empty_net_blocks) << file->name();
        EXPECT_TRUE(thread_allocation_hints_are_defaults()) << file->name();
        EXPECT_EQ(flexi_semaphore.entryCount(), 0) << file->name();
    }
}

TEST_F(NetFile, ALoadPutsTheCallersAlignmentBackAndClearsThePoolHints) {
    scratch_file file("net_file_test_hints.dat");
    ai::operant_net& n = build(1, 1);
    n.save_net(file.c_str());
    for (bool loads : {true, false}) {
        allocation_hints& hints = thread_allocation_hints;
        // The alignment values must come back to the caller's whether or not the load succeeds.
        // The pool hints are checked only after a load that succeeds, which clears them.
        hints.alignment = 8;
        hints.keep_alignment = 1;
        hints.pool_hint = 12;
        hints.free_check_bits = 12;
        std::istringstream in(loads ? read_file(file.name()) : std::string("not a net"));
        EXPECT_EQ(n.load_from_archive(in), loads);
        EXPECT_EQ(hints.alignment, 8u);
        EXPECT_EQ(hints.keep_alignment, 1);
        if (loads) {
            EXPECT_EQ(hints.pool_hint, 0);
            EXPECT_EQ(hints.free_check_bits, 0);
        }
        // Resetting and loading from the file lets the next round and TearDown start from default
        // hints and a loaded net.
        reset_thread_allocation_hints();
        n.load_net(file.c_str());
    }
}

TEST_F(NetFile, ASaveThatFailsPartWayLeavesTheLastFileAsItWas) {
    scratch_file file("net_file_test_kept.dat");
    ai::operant_net& n = build(0, 0, false);
    fill(8u);
    n.save_net(file.c_str());
    const std::string last = read_file(file.name());
    // After this change, any save that got through would make the file differ from last.
    n.set_output_value(0, 0.125f);  // the net now differs from the file
    // The limits are: nothing written, one byte, one byte short of the 35-byte header, exactly the
    // header, partway, half, and one byte short of the whole file. Each one ends the stream before
    // the save finishes.
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{34}, std::size_t{35},
                              std::size_t{1000}, last.size() / 2, last.size() - 1}) {
        // failing_after wraps the real buffer and fails once limit bytes are written.
        // write_file_replacing returns a non-empty reason when writing fails.
        const std::string reason = ai::write_file_replacing(file.name(), [&](std::ostream& os) {
            failing_after failing(*os.rdbuf(), limit);
            std::ostream limited(&failing);
            n.save_to_archive(limited);
        });
        EXPECT_FALSE(reason.empty()) << limit;
        EXPECT_EQ(read_file(file.name()), last) << limit;
        EXPECT_FALSE(std::filesystem::exists(file.name() + ai::replacing_file_ending)) << limit;
        EXPECT_TRUE(thread_allocation_hints_are_defaults()) << limit;
    }
    // With no limit the save goes through and replaces the file with the changed net.
    n.save_net(file.c_str());
    EXPECT_NE(read_file(file.name()), last);
}

TEST_F(NetFile, ASaveThatCannotWriteOrReplaceChangesNothingAndIsLogged) {
    scratch_file directory("net_file_test_a_directory.dat");
    std::filesystem::create_directory(directory.name());
    ai::operant_net& n = build(1, 1);
    // Gives 0 when the log does not exist yet, so growth can be checked even on a first run.
    const auto log_size = [] {
        std::error_code error;
        const auto size = std::filesystem::file_size("syslog.log", error);
        return error ? std::uintmax_t{0} : size;
    };
    const std::uintmax_t before = log_size();
    // The name is a directory: the rename fails.
    EXPECT_FALSE(n.save_net(directory.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(directory.name()));
    EXPECT_FALSE(std::filesystem::exists(directory.name() + ai::replacing_file_ending));
    // The temporary file cannot be made.
    EXPECT_FALSE(n.save_net("net_file_test_no_such_directory/net.dat"));
    // The failed save must not create the missing directory.
    EXPECT_FALSE(std::filesystem::exists("net_file_test_no_such_directory"));
    const std::string log = read_file("syslog.log");
    EXPECT_GT(log.size(), before);
    // The log must name each target that could not be written.
    EXPECT_NE(log.find("could not be saved to net_file_test_a_directory.dat"), std::string::npos);
    EXPECT_NE(log.find("could not be saved to net_file_test_no_such_directory/net.dat"),
              std::string::npos);
}

// Files cut short and changed at random bytes, loaded through load_net: each load either fails
// with an empty net or gives a net that saves and loads again, and neither leaves a block, a hint
// or the lock behind. (The file's reader is checked in depth by the persistence tests.)
TEST_F(NetFile, DamagedFilesLoadAsFailedLoadsOrCheckedNetsWithNothingLeftBehind) {
    scratch_file file("net_file_test_damaged.dat");
    scratch_file resaved("net_file_test_resaved.dat");
    ai::operant_net& n = build(0, 0, false);
    persistence_test::fill_plan plan;
    plan.inputs = 1;
    plan.outputs = 1;
    plan.filled_splitters = 2;
    plan.special_lists = false;
    persistence_test::net_filler(12u).fill(plan);
    n.save_net(file.c_str());
    const std::string whole = read_file(file.name());
    ai::operant_net& loading = build(0, 0, false);
    const int64_t empty_net_blocks = live_block_count();

    // A fixed seed gives the same 300 damaged files on every run, so a failing k can be repeated.
    std::mt19937 random(2718u);
    for (int k = 0; k < 300; ++k) {
        {
            std::string damaged = whole;
            // Every third case cuts the file to a random length shorter than the whole, possibly
            // 0. The others overwrite 2 or 3 bytes; for example, k = 4 gives 1 + 1 = 2.
            if (k % 3 == 0) {
                damaged.resize(random() % whole.size());
            } else {
                for (int b = 0; b < 1 + k % 3; ++b) {
                    // Positions start at 35, so the 35 header bytes checked in the empty-net test
                    // stay whole and the damage lands in the net's contents.
                    damaged[35 + random() % (whole.size() - 35)] = static_cast<char>(random());
                }
            }
            write_file(file.name(), damaged);
        }
        // A load that succeeds must give a consistent net: its save loads again and saves the same
        // bytes a second time.
        if (loading.load_net(file.c_str())) {
            loading.save_net(resaved.c_str());
            const std::string again = read_file(resaved.name());
            EXPECT_TRUE(loading.load_net(resaved.c_str())) << k;
            loading.save_net(resaved.c_str());
            EXPECT_EQ(read_file(resaved.name()), again) << k;
        } else {
            expect_empty_net(loading);
        }
        // Loading a missing file leaves an empty net, which brings the block count back to the
        // baseline checked below.
        loading.load_net("net_file_test_no_such_file.dat");
        EXPECT_EQ(live_block_count(), empty_net_blocks) << k;
        EXPECT_TRUE(thread_allocation_hints_are_defaults()) << k;
        EXPECT_EQ(flexi_semaphore.entryCount(), 0) << k;
    }
}

}  // namespace
