// Costs of the element-wise operations on 32-float vectors, each beside a plain scalar loop that
// computes the same lanes one float at a time (kept from being vectorised by the compiler).
#include <benchmark/benchmark.h>

#include "math/vector_arithmetic.h"

namespace {

using vector32 = sse_vector::float_vector<32>;

// a runs from 1 to 8.75 in steps of 0.25 and b from 1.5 down to -2.375 in steps of 0.125; s, 3, is
// both the factor and the divisor, so no lane divides by zero.
struct operands {
    vector32 a;
    vector32 b;
    vector32 out;
    float s = 3.0f;

    operands() {
        for (int i = 0; i < 32; ++i) {
            a[i] = 0.25f * static_cast<float>(i) + 1.0f;
            b[i] = 1.5f - 0.125f * static_cast<float>(i);
            out[i] = 0.0f;
        }
    }
};

// noinline keeps each loop a separate call, and the GCC optimize attribute turns off tree
// vectorisation for it, so the loop handles one float per iteration.
#define SCALAR_LOOP __attribute__((noinline, optimize("no-tree-vectorize")))

SCALAR_LOOP void scalar_add(float* out, const float* a, const float* b) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] + b[i];
    }
}

SCALAR_LOOP void scalar_subtract(float* out, const float* a, const float* b) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] - b[i];
    }
}

SCALAR_LOOP void scalar_multiply(float* out, const float* a, const float* b) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] * b[i];
    }
}

SCALAR_LOOP void scalar_multiply_scalar(float* out, const float* a, float s) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] * s;
    }
}

// Each b lane is divided by s before the add: with s = 3, lane 0 gives 1 + 1.5 / 3 = 1.5.
SCALAR_LOOP void scalar_add_divided(float* out, const float* a, const float* b, float s) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] + b[i] / s;
    }
}

// Lane 0 with s = 3: 1 - 1.5 / 3 = 0.5.
SCALAR_LOOP void scalar_subtract_divided(float* out, const float* a, const float* b, float s) {
    for (int i = 0; i < 32; ++i) {
        out[i] = a[i] - b[i] / s;
    }
}

// DoNotOptimize on the address makes the compiler assume the operands may have been read or
// changed, and ClobberMemory forces the stores to out, so the operation is neither hoisted out of
// the timed loop nor dropped.
template <class Operation>
void run(benchmark::State& state, Operation operation) {
    // Built once outside the timed loop; every iteration writes the same values into out.
    operands v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&v);
        operation(v);
        benchmark::ClobberMemory();
    }
}

void BM_SseAdd(benchmark::State& state) {
    // Each vector benchmark works on the float_vector objects, its scalar twin on their data
    // arrays.
    run(state, [](operands& v) { sse_vector::add(v.out, v.a, v.b); });
}
void BM_ScalarAdd(benchmark::State& state) {
    run(state, [](operands& v) { scalar_add(v.out.data, v.a.data, v.b.data); });
}
void BM_SseSubtract(benchmark::State& state) {
    run(state, [](operands& v) { sse_vector::subtract(v.out, v.a, v.b); });
}
void BM_ScalarSubtract(benchmark::State& state) {
    run(state, [](operands& v) { scalar_subtract(v.out.data, v.a.data, v.b.data); });
}
void BM_SseMultiply(benchmark::State& state) {
    run(state, [](operands& v) { sse_vector::multiply(v.out, v.a, v.b); });
}
void BM_ScalarMultiply(benchmark::State& state) {
    run(state, [](operands& v) { scalar_multiply(v.out.data, v.a.data, v.b.data); });
}
void BM_SseMultiplyScalar(benchmark::State& state) {
    run(state, [](operands& v) { sse_vector::multiply_scalar(v.out, v.a, v.s); });
}
void BM_ScalarMultiplyScalar(benchmark::State& state) {
    run(state, [](operands& v) { scalar_multiply_scalar(v.out.data, v.a.data, v.s); });
}
void BM_SseAddDivided(benchmark::State& state) {
    run(state, [](operands& v) { sse_vector::add_divided(v.out, v.a, v.b, v.s); });
}
void BM_ScalarAddDivided(benchmark::State& state) {
    run(state, [](operands& v) { scalar_add_divided(v.out.data, v.a.data, v.b.data, v.s); });
}
void BM_SseSubtractDivided(benchmark::State& state) {
    run(state, [](operands& v) { sse_vector::subtract_divided(v.out, v.a, v.b, v.s); });
}
void BM_ScalarSubtractDivided(benchmark::State& state) {
    run(state, [](operands& v) { scalar_subtract_divided(v.out.data, v.a.data, v.b.data, v.s); });
}

}  // namespace

// Registered in pairs so that the report lists each vector operation beside its scalar loop.
BENCHMARK(BM_SseAdd);
BENCHMARK(BM_ScalarAdd);
BENCHMARK(BM_SseSubtract);
BENCHMARK(BM_ScalarSubtract);
BENCHMARK(BM_SseMultiply);
BENCHMARK(BM_ScalarMultiply);
BENCHMARK(BM_SseMultiplyScalar);
BENCHMARK(BM_ScalarMultiplyScalar);
BENCHMARK(BM_SseAddDivided);
BENCHMARK(BM_ScalarAddDivided);
BENCHMARK(BM_SseSubtractDivided);
BENCHMARK(BM_ScalarSubtractDivided);
