// The credit-transfer file: one identifier draw (a durable transaction on the counter file),
// and whole files of 10 000 payments in each block form, drawing their identifiers one at a
// time or all ahead in one transaction. The counters live in KUVERO_BENCH_DIR when it is set
// (a folder on a real disk: durable transactions cost what the disk's flushes cost there).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_file.hpp"
#include "services/globals.hpp"

namespace {

namespace fs = std::filesystem;

fs::path kansio() {
    static const fs::path p = [] {
        const char* env = std::getenv("KUVERO_BENCH_DIR");
        fs::path d = (env && *env ? fs::path(env) : fs::temp_directory_path()) / "kuvero-sepa-bench";
        fs::remove_all(d);
        fs::create_directories(d);
        kr::g().gYrityksenHakemisto = d.string() + "/";
        kr::g().gJuurenPolku = d.string() + "/";
        kr::g().gQWProjekti = "QL";
        kr::g().gSepaUtf8 = "ok";
        return d;
    }();
    return p;
}

void BM_TunnuksenNosto(benchmark::State& state) {
    kansio();
    for (auto _ : state) benchmark::DoNotOptimize(kr::SEPA_Tilisiirto_VapaaPmtInfId());
}
BENCHMARK(BM_TunnuksenNosto)->Unit(benchmark::kMillisecond);

// Args: the form (0 one transaction per block, 1 domestic batch, 2 SEPA batch), and whether the
// identifiers are drawn ahead (1) or one at a time (0).
void BM_Tiedosto10000Maksua(benchmark::State& state) {
    const fs::path path = kansio() / "maksut.xml";
    const int form = static_cast<int>(state.range(0));
    const int n = 10000;
    const bool ahead = state.range(1) != 0;
    for (auto _ : state) {
        std::optional<kr::SepaTunnusvaraus> varaus;
        if (ahead) varaus.emplace(1, form == 0 ? n : n + 1);
        kr::OutputFile f(path.string());
        kr::SEPA_Tilisiirto_Aloita(f, n, "Maksaja Oy", "0123456789", "true");
        if (form == 1) kr::SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, "30.8.2024", "0123456789", "FI5542345670000081", "HELSFIHH");
        if (form == 2) kr::SEPA_Tilisiirto_SepaEraAloita(f, "30.8.2024", "Maksaja Oy", "0123456789", "FI5542345670000081", "HELSFIHH");
        for (int i = 0; i < n; ++i) {
            std::string bic;
            if (form == 0) {
                kr::SEPA_Tilisiirto_KotimaanMaksuAloita(f, "30.8.2024", "0123456789", "FI5542345670000081", "HELSFIHH",
                                                        100 + i, bic, "Saaja " + std::to_string(i), "FI2112345600000785");
                kr::SEPA_Tilisiirto_KotimaanViite(f, "1234561");
                kr::SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
            } else if (form == 1) {
                kr::SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, 100 + i, bic, "Saaja", "FI2112345600000785");
                kr::SEPA_Tilisiirto_KotimaanViite(f, "1234561");
                kr::SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(f);
            } else {
                kr::SEPA_Tilisiirto_SepaMaksu(f, "Lasku", 100 + i, bic, "Saaja", "Katu 1", "Helsinki", "FI",
                                              "FI2112345600000785", {.viite = "1234561"});
            }
        }
        if (form == 1) kr::SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f);
        if (form == 2) kr::SEPA_Tilisiirto_SepaEraLopeta(f);
        kr::SEPA_Tilisiirto_Lopeta(f);
        f.close();
    }
    state.counters["payments/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Tiedosto10000Maksua)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"form", "ahead"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
