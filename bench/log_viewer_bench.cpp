// The error-log viewer opening a log of 100 000 entries (about 100 MB): counting the entries,
// the summaries of the newest 501, the newest entry whole, in one reading of the log; the
// reading alone, and the window opening with it. The log is made in KUVERO_BENCH_LOG_DIR when it
// is set, or taken from there when an earlier run made it (bench/log_viewer.sh puts grep -c
// beside it on the same file), else made in the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/headless/headless.hpp"
#include "platform/services.hpp"
#include "services/error_log_viewer.hpp"

namespace {

namespace fs = std::filesystem;

fs::path logFolder() {
    static const fs::path folder = [] {
        const char* env = std::getenv("KUVERO_BENCH_LOG_DIR");
        fs::path d = env && *env ? fs::path(env) : fs::temp_directory_path() / "kuvero-log-bench";
        fs::create_directories(d);
        // A log made by an earlier run in the named folder is read as it is.
        std::error_code ec;
        if (env && *env && fs::is_regular_file(d / "virhelog.txt", ec) && fs::file_size(d / "virhelog.txt", ec) > 0) return d;
        std::ofstream out(d / "virhelog.txt", std::ios::binary);
        const std::string padding(760, '.');
        for (int i = 1; i <= 100000; ++i)
            out << "Kuvero Muistio - virheraportti\r\n\r\n6.0-versio: 27.8.2024\r\nTulostettu: 27.8.2024\r\n"
                   "Kello: 14:03:05\r\n\r\nOverflow " << i << "\r\n(virhe 6)\r\n\r\nKutsurivi      9002\r\n"
                   "Moduulista   euro\r\nRutiinista     fe_x\r\n" << padding << "\r\n" << std::string(70, '-') << "\r\n";
        return d;
    }();
    return folder;
}

void BM_VirhelokinTarkastelu100000(benchmark::State& state) {
    const fs::path folder = logFolder();
    static kr::platform::HeadlessBackend ui;
    ui.useDefaults = true;
    kr::platform::Runtime::get().setBackend(&ui);
    kr::platform::SetAppLocation(folder.string(), "kuvero-palvelut");
    for (auto _ : state) {
        auto& f = kr::frmVirheLokinTarkastelu();
        f.show();
        benchmark::DoNotOptimize(f.ctl("lst").listCount());
        f.unload();
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(folder / "virhelog.txt")) / (1 << 20);
}
BENCHMARK(BM_VirhelokinTarkastelu100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_VirhelokinYhteenveto100000(benchmark::State& state) {
    const std::string path = (logFolder() / "virhelog.txt").string();
    for (auto _ : state) {
        const kr::VirhelokinLuku luku = kr::lueVirhelokinUusimmat(path, 501, kr::kUusin);
        if (luku.entries != 100000 || luku.summaries.size() != 501) state.SkipWithError("the log was misread");
        benchmark::DoNotOptimize(luku.summaries.data());
    }
}
BENCHMARK(BM_VirhelokinYhteenveto100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
