// build() of every template with its examples, and with one large value to
// show that the time grows linearly with the size of what is typed, up to the
// longest value one field takes (MAX_VALUE_LENGTH).

#include "tvbase/psgen/psgen.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace tvbase::psgen;

void build_with_examples(benchmark::State& state, const Template* entry) {
    const Values values = examples_of(*entry);
    for (auto _ : state)
        benchmark::DoNotOptimize(build(entry->id, values));
}

// Mixed text: ASCII, accents, emoji, quotes and marker text, with white space
// at both ends for the trimming to walk over. `size` is in bytes; the value
// has fewer UTF-16 units, so 32 KiB stays within one field's limit.
std::string large_value(std::size_t size) {
    const std::string piece = "Ünï \"q\" 'a' <<path>> {name} 😀 $(x) — ";
    std::string value = "\u3000 \t";
    while (value.size() < size)
        value += piece;
    return value + " \u00A0";
}

// The value goes into the first parameter, so the second one's pass walks over
// it again: the slowest place for it.
void build_large_value(benchmark::State& state) {
    const Values values = {{"user", large_value(static_cast<std::size_t>(state.range(0)))},
                           {"path", R"(C:\Reports\j.smith-groups.csv)"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(build("remove-from-all-groups", values));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(build_large_value)
    ->RangeMultiplier(4)
    ->Range(2 << 10, 32 << 10)
    ->Complexity(benchmark::oN);

void ps1_file_bytes_large_value(benchmark::State& state) {
    const std::string script =
        build("force-password-change",
              {{"group", large_value(static_cast<std::size_t>(state.range(0)))}});
    for (auto _ : state)
        benchmark::DoNotOptimize(ps1_file_bytes(script));
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ps1_file_bytes_large_value)
    ->RangeMultiplier(4)
    ->Range(2 << 10, 32 << 10)
    ->Complexity(benchmark::oN);

} // namespace

// Registered here rather than from a static initializer, which could run
// before the catalogue in the library is initialised.
int main(int argc, char** argv) {
    for (const Template& entry : TEMPLATES)
        benchmark::RegisterBenchmark(("build_with_examples/" + entry.id).c_str(),
                                     build_with_examples, &entry);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
