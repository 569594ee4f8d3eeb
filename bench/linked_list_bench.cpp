// The segmented list of cell values beside std::vector and std::deque of the same values:
// indexed access in order (the common pattern of the net's passes, served by the item cache),
// indexed access in random order (each lookup walks from the nearer end of the item chain), a
// full walk item by item, and the same walk with the list iterator and the counting iterator
// that the net's passes use.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "linked_list/counting_iterator.h"
#include "linked_list/list_iterator.h"
#include "linked_list/segmented_linked_list.h"
#include "linked_list/value_element_traits.h"
#include "math/cell_value.h"

namespace {

using value_list = linked_list::segmented_linked_list_customsize<ai::cell_value>;

ai::cell_value value_at(int i) {
    return ai::cell_value(static_cast<float>(i % 1000), 1.0f);
}

// Owns one list and empties it at the end, as every owner of a list must.
struct filled_list {
    explicit filled_list(int n) {
        for (int i = 0; i < n; ++i) {
            list.push_back(value_at(i));
        }
    }
    ~filled_list() { list.clear(); }
    filled_list(const filled_list&) = delete;
    filled_list& operator=(const filled_list&) = delete;
    value_list list;
};

std::vector<int> random_indices(int n) {
    std::mt19937 random(12345u);
    std::vector<int> indices(4096);
    for (int& i : indices) {
        i = static_cast<int>(random() % static_cast<uint32_t>(n));
    }
    return indices;
}

// A standard container (std::vector or std::deque) holding the same values as filled_list.
template <class Container>
Container filled_container(int n) {
    Container values;
    for (int i = 0; i < n; ++i) {
        values.push_back(value_at(i));
    }
    return values;
}

// --- indexed access in order ---

void BM_InOrderAccess_SegmentedList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filled_list values(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            sum += values.list.at(i)->sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class Container>
void BM_InOrderAccess(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Container values = filled_container<Container>(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            sum += values[i].sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// --- indexed access in random order ---

void BM_RandomAccess_SegmentedList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filled_list values(n);
    const std::vector<int> indices = random_indices(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i : indices) {
            sum += values.list.at(i)->sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size()));
}

template <class Container>
void BM_RandomAccess(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Container values = filled_container<Container>(n);
    const std::vector<int> indices = random_indices(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i : indices) {
            sum += values[i].sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size()));
}

// --- full walk ---

void BM_FullWalk_SegmentedList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filled_list values(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto* item = values.list.head; item != nullptr; item = item->next) {
            const auto& segment = item->segment;
            for (int k = 0; k < segment.count; ++k) {
                sum += segment.elements[k].sum;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <class Container>
void BM_FullWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Container values = filled_container<Container>(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (const ai::cell_value& v : values) {
            sum += v.sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FullWalk_Iterator(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filled_list values(n);
    for (auto _ : state) {
        float sum = 0.0f;
        bool at_end = false;
        linked_list::segmented_linked_list_iterator<value_list> it(&values.list, &at_end);
        while (!at_end) {
            sum += it.current(false, false)->sum;
            it.advance(&at_end);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FullWalk_CountingIterator(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    filled_list values(n);
    for (auto _ : state) {
        float sum = 0.0f;
        linked_list::segmented_linked_list_counting_iterator<value_list> it(&values.list, 0);
        for (; !it.at_end(); it.advance()) {
            sum += it.current()->sum;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// 1000 values fit two items; 100000 values take 197.
#define LIST_SIZES Arg(1000)->Arg(100000)

BENCHMARK(BM_InOrderAccess_SegmentedList)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_InOrderAccess, std::vector<ai::cell_value>)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_InOrderAccess, std::deque<ai::cell_value>)->LIST_SIZES;
BENCHMARK(BM_RandomAccess_SegmentedList)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_RandomAccess, std::vector<ai::cell_value>)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_RandomAccess, std::deque<ai::cell_value>)->LIST_SIZES;
BENCHMARK(BM_FullWalk_SegmentedList)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_FullWalk, std::vector<ai::cell_value>)->LIST_SIZES;
BENCHMARK_TEMPLATE(BM_FullWalk, std::deque<ai::cell_value>)->LIST_SIZES;
BENCHMARK(BM_FullWalk_Iterator)->LIST_SIZES;
BENCHMARK(BM_FullWalk_CountingIterator)->LIST_SIZES;

}  // namespace
