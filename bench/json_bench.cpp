// The root module's JSON reader and writer on documents of 2.5, 5 and 10 MB,
// beside nlohmann's own parse and dump of the same documents, and load_json
// and save_json of the 10 MB document through a file. The fitted complexity
// shows how the cost grows with size.

#include "tvbase/core/json.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using tvbase::Document;

constexpr std::size_t MB = std::size_t{1024} * 1024;

// One record of a saved list, in the shapes such lists hold: text with
// escapes and non-ASCII, whole and fractional numbers, words, nesting.
Document record(int i) {
    return {{"id", i},
            {"name", "Item " + std::to_string(i) + " caf\xC3\xA9 \xE2\x82\xAC"},
            {"path", "\\\\server\\share\\folder " + std::to_string(i % 97) + "\\\"quoted\""},
            {"score", i * 0.37},
            {"ratio", 1e-7 * i},
            {"tags", {"alpha", "beta", "gamma"}},
            {"enabled", i % 3 == 0},
            {"note", nullptr},
            {"limits", {{"low", -i}, {"high", i * 1000003LL}, {"empty", Document::object()}}}};
}

// A Document's destructor may allocate (nested values are taken apart
// without recursion), which the check reads as a throwing destructor.
struct Sample { // NOLINT(bugprone-exception-escape)
    Document document;
    std::string text;
};

// A list of records whose written form is about `bytes` long; built once.
const Sample& sample(std::size_t bytes) {
    static std::map<std::size_t, Sample> samples;
    auto found = samples.find(bytes);
    if (found != samples.end()) return found->second;
    const std::size_t record_size = tvbase::write_json(Document::array({record(1000)})).size();
    Document list = Document::array();
    for (std::size_t i = 0; i * record_size < bytes; ++i)
        list.push_back(record(static_cast<int>(i)));
    Sample& made = samples[bytes];
    made.text = tvbase::write_json(list);
    made.document = std::move(list);
    return made;
}

// One object with `keys` members: lookups of repeated keys must not make
// reading wide objects quadratic.
const Sample& wide_sample(std::size_t keys) {
    static std::map<std::size_t, Sample> samples;
    auto found = samples.find(keys);
    if (found != samples.end()) return found->second;
    Document object = Document::object();
    auto& members = object.get_ref<Document::object_t&>();
    for (std::size_t i = 0; i < keys; ++i)
        members.emplace_back("key " + std::to_string(i), i);
    Sample& made = samples[keys];
    made.text = tvbase::write_json(object);
    made.document = std::move(object);
    return made;
}

std::size_t size_of(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0)) * MB / 4;
}

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.SetComplexityN(static_cast<std::int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / MB;
}

void read_json(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(tvbase::read_json(s.text));
    report(state, s.text.size());
}

void nlohmann_parse(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(Document::parse(s.text));
    report(state, s.text.size());
}

void write_json(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(tvbase::write_json(s.document));
    report(state, s.text.size());
}

void nlohmann_dump(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.document.dump(2));
    report(state, s.text.size());
}

std::filesystem::path bench_file() {
    return std::filesystem::temp_directory_path() / "tv-json-bench" / "list.json";
}

void save_json(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    for (auto _ : state)
        tvbase::save_json(bench_file(), s.document);
    report(state, s.text.size());
    std::filesystem::remove_all(bench_file().parent_path());
}

void load_json(benchmark::State& state) {
    const Sample& s = sample(size_of(state));
    tvbase::save_json(bench_file(), s.document);
    for (auto _ : state)
        benchmark::DoNotOptimize(tvbase::load_json(bench_file()));
    report(state, s.text.size());
    std::filesystem::remove_all(bench_file().parent_path());
}

void read_json_wide(benchmark::State& state) {
    const Sample& s = wide_sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tvbase::read_json(s.text));
    report(state, s.text.size());
}

void nlohmann_parse_wide(benchmark::State& state) {
    const Sample& s = wide_sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Document::parse(s.text));
    report(state, s.text.size());
}

// Arguments are quarter megabytes: 2.5, 5 and 10 MB.
#define SIZES ->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

BENCHMARK(read_json) SIZES;
BENCHMARK(nlohmann_parse) SIZES;
BENCHMARK(write_json) SIZES;
BENCHMARK(nlohmann_dump) SIZES;
BENCHMARK(save_json)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(load_json)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(read_json_wide)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(nlohmann_parse_wide)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
