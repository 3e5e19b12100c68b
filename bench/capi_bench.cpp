// One call of a routine through the C boundary (libkuvero.so: the lock, the UTF-8 texts in and
// out, the result's memory) beside the same routine called in C++. bench/boundary.py puts these
// beside the Python module and python-stdnum.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kuvero.h"
#include "library/bank/accounts.hpp"
#include "library/bank/iban_countries.hpp"
#include "library/codes/identity.hpp"
#include "library/codes/references.hpp"

namespace {

// The same inputs as bench/boundary.py: valid and invalid mixed, none that a routine reports.
const std::vector<std::string> kIbanit = {"FI2112345600000785", "FI5542345670000081", "GB82WEST12345698765432",
                                          "DE89370400440532013000", "FI2112345600000786"};
const std::vector<std::string> kTilit = {"123456-785", "423456-781", "500015-2000081", "888888-1234561"};
const std::vector<std::string> kHetut = {"010101A900R", "131052-308T", "010101A900S", "290200+123H"};
const std::vector<std::string> kYtunnukset = {"0000001-9", "1572860-0", "0000001-8", "0000006-0"};
const std::vector<std::string> kRf = {"RF18539007547034", "RF341234561", "RF19539007547034", "RF71ABC"};

template <class F>
void over(benchmark::State& state, const std::vector<std::string>& inputs, F&& f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(inputs[i]));
        if (++i == inputs.size()) i = 0;
    }
}

int c(kuvero_status (*f)(const char*, int*), const std::string& s) {
    int out = 0;
    f(s.c_str(), &out);
    return out;
}

void iban_valid_cpp(benchmark::State& s) { over(s, kIbanit, [](const std::string& t) { return kr::fe_OnkoTaydellinenIBAN(t); }); }
void iban_valid_c(benchmark::State& s) { over(s, kIbanit, [](const std::string& t) { return c(kuvero_fe_OnkoTaydellinenIBAN, t); }); }
BENCHMARK(iban_valid_cpp);
BENCHMARK(iban_valid_c);

void iban_create_cpp(benchmark::State& s) { over(s, kTilit, [](const std::string& t) { return kr::fe_IBAN(t, 0).size(); }); }
void iban_create_c(benchmark::State& s) {
    over(s, kTilit, [](const std::string& t) {
        char* out = nullptr;
        kuvero_fe_IBAN(t.c_str(), 0, &out);
        const bool ok = out && out[0];
        kuvero_free(out);
        return ok;
    });
}
BENCHMARK(iban_create_cpp);
BENCHMARK(iban_create_c);

void hetu_valid_cpp(benchmark::State& s) { over(s, kHetut, [](const std::string& t) { return kr::fe_OnkoHetuOK(t); }); }
void hetu_valid_c(benchmark::State& s) { over(s, kHetut, [](const std::string& t) { return c(kuvero_fe_OnkoHetuOK, t); }); }
BENCHMARK(hetu_valid_cpp);
BENCHMARK(hetu_valid_c);

void ytunnus_valid_cpp(benchmark::State& s) {
    over(s, kYtunnukset, [](const std::string& t) { return kr::fe_YtunnuksenTarkistus(t).empty(); });
}
void ytunnus_valid_c(benchmark::State& s) {
    over(s, kYtunnukset, [](const std::string& t) {
        char* out = nullptr;
        kuvero_fe_YtunnuksenTarkistus(t.c_str(), &out);
        const bool ok = out && !out[0];
        kuvero_free(out);
        return ok;
    });
}
BENCHMARK(ytunnus_valid_cpp);
BENCHMARK(ytunnus_valid_c);

void rf_valid_cpp(benchmark::State& s) {
    over(s, kRf, [](const std::string& t) {
        std::string v = t;
        return kr::rf_OnkoRFviiteOK(v);
    });
}
void rf_valid_c(benchmark::State& s) {
    over(s, kRf, [](const std::string& t) {
        int out = 0;
        kuvero_rf_OnkoRFviiteOK(t.c_str(), &out, nullptr);
        return out;
    });
}
BENCHMARK(rf_valid_cpp);
BENCHMARK(rf_valid_c);

}  // namespace

BENCHMARK_MAIN();
