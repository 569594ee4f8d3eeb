#include "runtime/memory_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/allocation_hints.h"
#include "tests/fresh_process.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>
#endif
#include "tests/hint_defaults.h"

namespace {

void resetHints() {
    reset_thread_allocation_hints();
}

// One pool page, asked for as the list code asks for one.
void* takeThroughHints() {
    thread_allocation_hints.pool_hint = 12;
    return allocate_with_hints(pool_page_size);
}

char* firstChunkBase() {
    return memory_manager_instance->chunk_map.begin()->first;
}

// Clears the calling thread's hints before and after each test.
class MemoryManagerTest : public testing::Test {
  protected:
    void SetUp() override { resetHints(); }
    void TearDown() override { resetHints(); }
};

// The fresh-start checks run in a fresh process of this test program, so that they see the pool
// as main built it whatever the tests before them took: 64 chunks, every page free, the first
// chunk current.
void pagesComeFromTheTopOfTheFirstChunk() {
    ASSERT_EQ(pool_chunk_count(), pool_chunks_at_start);
    ASSERT_EQ(pool_free_page_count(), std::size_t{pool_chunks_at_start} * pool_pages_per_chunk);
    char* base = firstChunkBase();
    EXPECT_EQ(memory_manager_instance->current_chunk->base, base);

    void* first = takeThroughHints();
    void* second = takeThroughHints();
    EXPECT_EQ(first, base + 255 * pool_page_size);
    EXPECT_EQ(second, base + 254 * pool_page_size);
    EXPECT_EQ(pool_free_page_count(), std::size_t{pool_chunks_at_start} * pool_pages_per_chunk - 2);

    release_with_hints(first);
    EXPECT_EQ(takeThroughHints(), first);
    release_with_hints(first);
    release_with_hints(second);
}

TEST_F(MemoryManagerTest, PagesComeFromTheTopOfTheFirstChunkAndAReturnedPageIsReusedFirst) {
    expect_in_fresh_process(pagesComeFromTheTopOfTheFirstChunk);
}

void thePoolGrowsOnlyAfterAllStartChunksAreUsed() {
    std::vector<void*> pages;
    const std::size_t startPages = std::size_t{pool_chunks_at_start} * pool_pages_per_chunk;
    pages.reserve(startPages + 1);
    // Keeping the hint set across the growth also shows that the pool's own allocations under
    // its lock do not ask the pool again.
    thread_allocation_hints.pool_hint = 12;
    thread_allocation_hints.keep_pool_hint = 1;
    for (uint32_t i = 0; i < pool_pages_per_chunk; ++i) {
        pages.push_back(allocate_with_hints(pool_page_size));
    }
    // The first chunk is used up: the next page comes from the chunk on top of the stack, the
    // last one made at start.
    const char* lastMade = std::prev(memory_manager_instance->chunk_map.end())->first;
    pages.push_back(allocate_with_hints(pool_page_size));
    EXPECT_EQ(pages.back(), lastMade + 255 * pool_page_size);

    while (pages.size() < startPages) {
        pages.push_back(allocate_with_hints(pool_page_size));
    }
    EXPECT_EQ(pool_chunk_count(), pool_chunks_at_start);
    EXPECT_EQ(pool_free_page_count(), 0u);
    pages.push_back(allocate_with_hints(pool_page_size));
    EXPECT_EQ(pool_chunk_count(), pool_chunks_at_start + 1);
    EXPECT_TRUE(pointer_in_pool(pages.back()));
    resetHints();

    for (void* page : pages) {
        release_with_hints(page);  // back to the pool without any hint set
    }
    EXPECT_EQ(pool_free_page_count(), std::size_t{pool_chunks_at_start + 1} * pool_pages_per_chunk);
}

TEST_F(MemoryManagerTest, ThePoolGrowsByOneChunkOnlyAfterAllStartChunksAreUsed) {
    expect_in_fresh_process(thePoolGrowsOnlyAfterAllStartChunksAreUsed);
}

TEST_F(MemoryManagerTest, PoolHintRulesAtOnePageAndBeyond) {
    const struct {
        std::size_t size;
        uint8_t keep;
        bool fromPool;
        uint8_t hintAfter;
    } cases[] = {
        {4096, 0, true, 0},   {4096, 1, true, 12},  {1, 0, true, 0},
        {4097, 0, false, 12}, {4097, 1, false, 12},
    };
    for (const auto& c : cases) {
        resetHints();
        thread_allocation_hints.pool_hint = 12;
        thread_allocation_hints.keep_pool_hint = c.keep;
        void* block = allocate_with_hints(c.size);
        EXPECT_EQ(pointer_in_pool(block), c.fromPool) << c.size << " keep " << int(c.keep);
        EXPECT_EQ(thread_allocation_hints.pool_hint, c.hintAfter) << c.size;
        void* next = allocate_with_hints(16);
        EXPECT_EQ(pointer_in_pool(next), c.hintAfter != 0) << c.size;
        release_with_hints(next);
        release_with_hints(block);
    }
}

TEST_F(MemoryManagerTest, AlignmentHintIsUsedOnceUnlessKept) {
    for (uint32_t alignment : {16u, 64u, 4096u}) {
        resetHints();
        thread_allocation_hints.alignment = alignment;
        void* once = allocate_with_hints(24);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(once) % alignment, 0u);
        EXPECT_EQ(thread_allocation_hints.alignment, 4u);
        release_with_hints(once);

        thread_allocation_hints.alignment = alignment;
        thread_allocation_hints.keep_alignment = 1;
        for (int i = 0; i < 3; ++i) {
            void* kept = allocate_with_hints(24);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(kept) % alignment, 0u);
            release_with_hints(kept);
        }
        EXPECT_EQ(thread_allocation_hints.alignment, alignment);
    }
}

TEST_F(MemoryManagerTest, ReleasesGoWhereTheBlockCameFrom) {
    const int64_t liveBefore = live_block_count();
    const std::size_t freeBefore = pool_free_page_count();
    release_with_hints(nullptr);
    EXPECT_EQ(live_block_count(), liveBefore);

    // A heap block on a page boundary, released with the pool's check bits set, is no page.
    thread_allocation_hints.alignment = 4096;
    void* heapBlock = allocate_with_hints(100);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(heapBlock) % 4096, 0u);
    EXPECT_FALSE(pointer_in_pool(heapBlock));
    thread_allocation_hints.free_check_bits = 12;
    release_with_hints(heapBlock);
    EXPECT_EQ(pool_free_page_count(), freeBefore);

    // A pool page released with no hint set still goes back to the pool.
    resetHints();
    void* page = takeThroughHints();
    EXPECT_EQ(pool_free_page_count(), freeBefore - 1);
    delete static_cast<char*>(page);
    EXPECT_EQ(pool_free_page_count(), freeBefore);
    EXPECT_EQ(live_block_count(), liveBefore);
}

// An aligned heap that refuses every request of the thread that installed it and counts the
// refusals; other threads (an ending thread of an earlier test, say) are served as usual.
std::thread::id refusedThread;
aligned_heap_function systemHeap = nullptr;
std::atomic<int> refusals{0};

void* refuseThisThread(std::size_t size, std::size_t alignment) {
    if (std::this_thread::get_id() != refusedThread) {
        return systemHeap(size, alignment);
    }
    ++refusals;
    return nullptr;
}

TEST_F(MemoryManagerTest, AHeapThatRefusesIsTriedAHundredTimesThenASmallRequestTakesAPage) {
    refusedThread = std::this_thread::get_id();
    refusals = 0;
    systemHeap = set_aligned_heap(refuseThisThread);
    const std::size_t freeBefore = pool_free_page_count();

    thread_allocation_hints.alignment = 16;
    void* small = allocate_with_hints(pool_page_size);
    const int smallTries = refusals.exchange(0);
    const uint32_t alignmentAfter = thread_allocation_hints.alignment;
    void* large = allocate_with_hints(pool_page_size + 1);
    const int largeTries = refusals.exchange(0);
    set_aligned_heap(nullptr);

    EXPECT_EQ(smallTries, 100);
    EXPECT_TRUE(pointer_in_pool(small));
    EXPECT_EQ(pool_free_page_count(), freeBefore - 1);
    EXPECT_EQ(alignmentAfter, 4u);  // the heap part ended, even though the pool served
    EXPECT_EQ(largeTries, 100);
    EXPECT_EQ(large, nullptr);
    release_with_hints(small);
    EXPECT_EQ(pool_free_page_count(), freeBefore);
}

// Threads take pages at the same time, across chunk boundaries, and fill each page with their
// own stamp: no page is handed out twice, and every page comes back.
TEST_F(MemoryManagerTest, SeveralThreadsTakeAndReturnPagesAtOnce) {
    constexpr int threadCount = 8;
    constexpr int pagesPerThread = 300;  // more than one chunk each
    constexpr int rounds = 3;
    constexpr std::size_t wordsPerPage = pool_page_size / sizeof(uint64_t);
    const std::size_t freeBefore = pool_free_page_count();
    const std::size_t chunksBefore = pool_chunk_count();

    std::vector<std::vector<uint64_t*>> held(threadCount);
    std::atomic<bool> start{false};
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            while (!start.load()) {
                std::this_thread::yield();
            }
            for (int round = 0; round < rounds; ++round) {
                for (int i = 0; i < pagesPerThread; ++i) {
                    auto* page = static_cast<uint64_t*>(takeThroughHints());
                    const uint64_t stamp = (uint64_t{static_cast<uint32_t>(t)} << 32) | i;
                    std::fill(page, page + wordsPerPage, stamp);
                    held[t].push_back(page);
                }
                if (round + 1 == rounds) {
                    break;  // the last round's pages are checked after every thread is done
                }
                for (int i = 0; i < pagesPerThread; ++i) {
                    const uint64_t stamp = (uint64_t{static_cast<uint32_t>(t)} << 32) | i;
                    damaged += std::count(held[t][i], held[t][i] + wordsPerPage, stamp) !=
                               static_cast<long>(wordsPerPage);
                    release_with_hints(held[t][i]);
                }
                held[t].clear();
            }
        });
    }
    start = true;
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::set<uint64_t*> distinct;
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < pagesPerThread; ++i) {
            uint64_t* page = held[t][i];
            const uint64_t stamp = (uint64_t{static_cast<uint32_t>(t)} << 32) | i;
            EXPECT_TRUE(pointer_in_pool(page));
            damaged +=
                std::count(page, page + wordsPerPage, stamp) != static_cast<long>(wordsPerPage);
            distinct.insert(page);
        }
    }
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(distinct.size(), std::size_t{threadCount} * pagesPerThread);
    for (uint64_t* page : distinct) {
        release_with_hints(page);
    }
    EXPECT_EQ(pool_free_page_count(),
              freeBefore + (pool_chunk_count() - chunksBefore) * pool_pages_per_chunk);
}

TEST_F(MemoryManagerTest, TheStandardLibraryAllocatesThroughTheReplacedFunctions) {
    const int64_t before = live_block_count();
    {
        std::vector<int> numbers(1000, 7);
        std::string text(200, 'x');
        EXPECT_EQ(live_block_count(), before + 2);

        thread_allocation_hints.alignment = 16;
        thread_allocation_hints.keep_alignment = 1;
        auto* aligned = new (std::align_val_t{64}) char[10];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
        EXPECT_EQ(thread_allocation_hints.alignment, 16u);
        operator delete[](aligned, std::align_val_t{64});
    }
    EXPECT_EQ(live_block_count(), before);
}

TEST_F(MemoryManagerTest, AFailedRequestThrowsAndTheNothrowFormGivesNull) {
    const std::size_t impossible = std::size_t{1} << 62;
    EXPECT_THROW((void)::operator new(impossible), std::bad_alloc);
    EXPECT_EQ(::operator new(impossible, std::nothrow), nullptr);
    EXPECT_EQ(allocate_with_hints(impossible), nullptr);
}

// Holds a pool page until the static objects are destroyed, which is after the pool's clean-up
// at exit.
#if defined(__SANITIZE_ADDRESS__)
// Out of line, so that no copy of the block's address stays in the caller's frame.
[[gnu::noinline]] void leaveTheOnlyPointerAt(void** slot) {
    *slot = new int(7);
}

[[gnu::noinline]] void moveThePointer(void** from, void** to) {
    *to = *from;
    *from = nullptr;
}

// The leak check scans the pool's chunks in use (the 64 made at start only once they hand out a
// page): a heap block held only from a page of a second chunk is no leak, and the same block
// held only from memory the check does not scan is one.
TEST_F(MemoryManagerTest, UnderTheLeakCheckABlockHeldOnlyFromAPageOfAnyChunkIsNoLeak) {
    std::vector<void*> taken{takeThroughHints()};
    const pool_chunk* first = find_pool_chunk(taken.front());
    while (find_pool_chunk(taken.back()) == first) {
        taken.push_back(takeThroughHints());
    }
    auto** slot = static_cast<void**>(taken.back());
    leaveTheOnlyPointerAt(slot);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);

    void* unscanned =
        mmap(nullptr, pool_page_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unscanned, MAP_FAILED);
    auto** hidden = static_cast<void**>(unscanned);
    moveThePointer(slot, hidden);
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0);
    delete static_cast<int*>(*hidden);
    munmap(unscanned, pool_page_size);
    for (void* page : taken) {
        release_with_hints(page);
    }
}
#endif

struct ReleasedAfterCleanup {
    void* page = nullptr;
    ~ReleasedAfterCleanup() { release_with_hints(page); }
} releasedAfterCleanup;

TEST_F(MemoryManagerTest, APageReleasedAfterThePoolsCleanUpIsHarmless) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            releasedAfterCleanup.page = takeThroughHints();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
