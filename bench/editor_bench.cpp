// Speed of the editor's text work on large documents. Run: build/bench/kuvero_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "editor/document.hpp"
#include "editor/search.hpp"
#include "editor/utf8_repair.hpp"
#include "platform/files.hpp"
#include "text/ansi.hpp"

namespace {

// A document of Finnish-looking lines with CR LF line ends.
std::string documentOf(std::size_t bytes, bool utf8) {
    const std::string words[] = {"tilikausi", "kirjanpito", "ja", "päivä", "öljy", "äiti", "€", "tosite", "123,45"};
    std::mt19937 rng(42);
    std::string out;
    out.reserve(bytes + 64);
    std::size_t line = 0;
    while (out.size() < bytes) {
        const std::string& w = words[rng() % std::size(words)];
        out += utf8 ? w : kr::text::utf8ToAnsi(w);
        if (++line % 12 == 0) out += "\r\n";
        else out += ' ';
    }
    out.resize(bytes);
    return out;
}

std::string tempFile(const std::string& bytes) {
    auto p = std::filesystem::temp_directory_path() / "kuvero-bench.txt";
    kr::platform::files::WriteAll(p.string(), bytes);
    return p.string();
}

void BM_PlainRead50MB(benchmark::State& state) {
    const std::string path = tempFile(documentOf(50u << 20, false));
    for (auto _ : state) benchmark::DoNotOptimize(kr::platform::files::ReadOrdinaryFile(path));
    state.SetBytesProcessed(state.iterations() * (50 << 20));
}
BENCHMARK(BM_PlainRead50MB)->Unit(benchmark::kMillisecond);

void BM_ReadDocument50MB(benchmark::State& state) {
    const std::string path = tempFile(documentOf(50u << 20, false));
    for (auto _ : state) benchmark::DoNotOptimize(kr::editor::lueTeksti(path));
    state.SetBytesProcessed(state.iterations() * (50 << 20));
}
BENCHMARK(BM_ReadDocument50MB)->Unit(benchmark::kMillisecond);

// The only occurrence lies just before the caret: the search runs to the end of the text and
// wraps to the top. Arg 1: match case.
void BM_FindNextWraps50MB(benchmark::State& state) {
    std::string text = documentOf(50u << 20, false);
    text.replace(1000, 6, "neula!");
    const bool matchCase = state.range(0) != 0;
    for (auto _ : state)
        if (kr::editor::etsiSeuraava(text, "NEULA!", 2000, 0, matchCase) != (matchCase ? 0 : 1001))
            state.SkipWithError("wrong position");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindNextWraps50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The only occurrence lies just after the caret: the search wraps to the end and runs back.
void BM_FindPreviousWraps50MB(benchmark::State& state) {
    std::string text = documentOf(50u << 20, false);
    text.replace(1000, 6, "NEULA!");
    for (auto _ : state)
        if (kr::editor::etsiEdellinen(text, "neula!", 500, false) != 1001) state.SkipWithError("wrong position");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindPreviousWraps50MB)->Unit(benchmark::kMillisecond);

void BM_Utf8Repair10MB(benchmark::State& state) {
    const std::string text = kr::text::ansi("") + documentOf(10u << 20, true);  // UTF-8 bytes read as ANSI
    for (auto _ : state) benchmark::DoNotOptimize(kr::editor::fe_KorvaaUtf8Merkit(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Utf8Repair10MB)->Unit(benchmark::kMillisecond);

// Detection alone on a text that holds no pattern (the whole text is scanned).
void BM_Utf8Detect10MBClean(benchmark::State& state) {
    const std::string text = documentOf(10u << 20, false);
    for (auto _ : state) benchmark::DoNotOptimize(kr::editor::fe_OnkoUtf8Merkkeja(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Utf8Detect10MBClean)->Unit(benchmark::kMillisecond);

void BM_StatusLine60000(benchmark::State& state) {
    const std::string text = documentOf(60000, false);
    const std::string saved = text.substr(0, 59999) + "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(kr::editor::tilarivi(kr::editor::sijainti(text, 30000, false), "ANSI, Windows (CR LF)",
                                                      "C:\\Data\\muistio.txt", text != saved, "Luettu"));
}
BENCHMARK(BM_StatusLine60000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
