// Per-call cost of the identifier checks that callers run over whole registers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/codes/references.hpp"
#include "platform/forms.hpp"
#include "platform/headless/headless.hpp"

namespace {

// The inputs come in several forms, with and without spaces or a dash, and include pairs that
// differ only in their last digit.
const std::vector<std::string> kTilit = {"123456-785", "423456-781", "500015-2000081", "888888-1234561",
                                         "12345600000785", "123456-786"};
const std::vector<std::string> kIbanit = {"FI2112345600000785", "FI21 1234 5600 0007 85", "FI5542345670000081",
                                          "GB82 WEST 1234 5698 7654 32", "FI2112345600000786"};
const std::vector<std::string> kViitteet = {"1234561", "539007547034", "12345678901234567894", "1009"};
const std::vector<std::string> kRf = {"RF18 5390 0754 7034", "RF34 1234 561", "RF185390 0754 7034",
                                      "RF19539007547034"};

// Each timed iteration makes one call on the next input and wraps to the first, so the reported
// time is the mean over the whole set. DoNotOptimize keeps the result so the call cannot be
// dropped.
template <class F> void over(benchmark::State& state, const std::vector<std::string>& inputs, F&& f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(inputs[i]));
        if (++i == inputs.size()) i = 0;
    }
}

void BM_TarkistaIBAN(benchmark::State& s) { over(s, kIbanit, [](const std::string& t) { return kr::fe_TarkistaIBAN(t); }); }
BENCHMARK(BM_TarkistaIBAN);

void BM_TarkistaTili(benchmark::State& s) { over(s, kTilit, [](const std::string& t) { return kr::fe_TarkistaTili(t); }); }
BENCHMARK(BM_TarkistaTili);

// IBAN creation is timed on the account numbers, not on IBANs.
void BM_IBANLuonti(benchmark::State& s) { over(s, kTilit, [](const std::string& t) { return kr::fe_IBAN(t, 0); }); }
BENCHMARK(BM_IBANLuonti);

void BM_ViitteenTarkiste(benchmark::State& s) {
    over(s, kViitteet, [](const std::string& t) { return kr::fe_ViitteenTarkiste(t); });
}
BENCHMARK(BM_ViitteenTarkiste);

void BM_OnkoRFviiteOK(benchmark::State& s) {
    // The copy is made inside the timed call, so its cost is counted along with the check.
    over(s, kRf, [](const std::string& t) {
        std::string v = t;  // the routine hands the space-free text back through its argument
        return kr::rf_OnkoRFviiteOK(v);
    });
}
BENCHMARK(BM_OnkoRFviiteOK);

// The BIC lookup is fed the IBAN inputs, the non-Finnish one among them.
void BM_BIC(benchmark::State& s) { over(s, kIbanit, [](const std::string& t) { return kr::fe_BIC(t, 0); }); }
BENCHMARK(BM_BIC);

}  // namespace

int main(int argc, char** argv) {
    // The headless backend is installed before any benchmark runs and lives on main's stack until
    // every one has finished.
    kr::platform::HeadlessBackend ui;
    ui.useDefaults = true;
    kr::platform::Runtime::get().setBackend(&ui);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
