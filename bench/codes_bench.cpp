// Per-call cost of the codes library's routines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/codes/expression.hpp"
#include "library/codes/identity.hpp"

// ---- Identity codes, business IDs and arithmetic in numeric fields ----
namespace identity_bench {

// Payroll registers hold mostly valid codes; the invalid ones build their message.
const std::vector<std::string> kHetutKelvolliset = {"010101A900R", "131052-308T", "311299-999F", "010594Y9032",
                                                     "010101-UUUU"};
const std::vector<std::string> kHetutVirheelliset = {"010101A900S", "010101a900R", "010101Y900R", "010101A900",
                                                      "0000001-8"};
const std::vector<std::string> kYtunnukset = {"0112038-9", "0000001-9", "1000000-4", "0000006-1", "12345X7-1",
                                               "00000019"};
const std::vector<std::string> kLausekkeet = {"=12,50*3+4", "100-15", "1 234,5+0,5", "=1250/12", "(2+3)*4",
                                               "3*-2", "19,90x12-10"};

template <class F> void kierra(benchmark::State& state, const std::vector<std::string>& syotteet, F&& f) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(syotteet[i]));
        if (++i == syotteet.size()) i = 0;
    }
}

void BM_HetuTarkistusKelvollinen(benchmark::State& s) {
    kierra(s, kHetutKelvolliset, [](const std::string& h) { return kr::fe_HetunTarkistus(h); });
}
BENCHMARK(BM_HetuTarkistusKelvollinen);

void BM_HetuTarkistusVirheellinen(benchmark::State& s) {
    kierra(s, kHetutVirheelliset, [](const std::string& h) { return kr::fe_HetunTarkistus(h); });
}
BENCHMARK(BM_HetuTarkistusVirheellinen);

void BM_HetuOnkoOKKelvollinen(benchmark::State& s) {
    kierra(s, kHetutKelvolliset, [](const std::string& h) { return kr::fe_OnkoHetuOK(h); });
}
BENCHMARK(BM_HetuOnkoOKKelvollinen);

void BM_HetuOnkoOKVirheellinen(benchmark::State& s) {
    kierra(s, kHetutVirheelliset, [](const std::string& h) { return kr::fe_OnkoHetuOK(h); });
}
BENCHMARK(BM_HetuOnkoOKVirheellinen);

void BM_YtunnusTarkistus(benchmark::State& s) {
    kierra(s, kYtunnukset, [](const std::string& y) { return kr::fe_YtunnuksenTarkistus(y); });
}
BENCHMARK(BM_YtunnusTarkistus);

void BM_LaskentaKentassa(benchmark::State& s) {
    kierra(s, kLausekkeet, [](const std::string& l) {
        std::string kentta = l;  // the routine removes a leading "=" from its argument
        return kr::MatemaattisestiLaskettuQk(kentta);
    });
}
BENCHMARK(BM_LaskentaKentassa);

// A long column of additions pasted into one field.
void BM_LaskentaPitkaSumma(benchmark::State& s) {
    std::string summa;
    for (int i = 0; i < 200; ++i) summa += i ? "+12,35" : "12,35";
    kierra(s, {summa}, [](const std::string& l) {
        std::string kentta = l;
        return kr::MatemaattisestiLaskettuQk(kentta);
    });
}
BENCHMARK(BM_LaskentaPitkaSumma);

// A whole column pasted into one field: a million terms of every operator, and one group of
// parentheses per term. The time grows with the length of the text, not with its square.
std::string miljoonaTermia(bool sulkeet) {
    const char* termit[] = {"12,35", "7", "0,5", "1 234,5", "3"};
    const char operaattorit[] = {'+', '*', '-', '/', '+', 'x'};
    std::string l;
    l.reserve(10'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        if (i) l += operaattorit[i % 6];
        if (sulkeet && i % 2 == 0) {
            l += '(';
            l += termit[i % 5];
            l += "+1)";
        } else {
            l += termit[i % 5];
        }
    }
    return l;
}

void BM_LaskentaMiljoonaTermia(benchmark::State& s) {
    const std::string lauseke = miljoonaTermia(s.range(0) != 0);
    for (auto _ : s) {
        std::string kentta = lauseke;
        benchmark::DoNotOptimize(kr::MatemaattisestiLaskettuQk(kentta));
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) * static_cast<std::int64_t>(lauseke.size()));
}
BENCHMARK(BM_LaskentaMiljoonaTermia)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace identity_bench

// --- Barcodes and the bank barcode: per-call cost ---
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "library/codes/bank_barcode.hpp"
#include "library/codes/barcodes.hpp"

namespace viivakoodi_bench {

struct Lasku {
    const char* tili;
    const char* viite;
    double summa;
    const char* erapaiva;
};
// Finnish and RF references, grouped and not, with and without a due date.
const std::array<Lasku, 4> kLaskut = {{
    {"FI79 4405 2020 0360 82", "868516259619897", 4883.15, "12.6.2010"},
    {"FI2112345600000785", "RF09 8685 1625 9619 897", 125.5, ""},
    {"FI21 1234 5600 0007 85", "12345 61", 0.05, "15.3.2024"},
    {"FI5542345670000081", "RF34 1234 561", 999999.99, "31.12.2099"},
}};

template <class F> void laskuittain(benchmark::State& state, F&& f) {
    std::size_t i = 0;
    for (auto _ : state) {
        const Lasku& l = kLaskut[i];
        benchmark::DoNotOptimize(f(l));
        if (++i == kLaskut.size()) i = 0;
    }
}

void BM_Pankkiviivakoodi4Numerot(benchmark::State& s) {
    laskuittain(s, [](const Lasku& l) { return kr::fe_Virtuaaliviivakoodi4(l.tili, l.viite, l.summa, l.erapaiva); });
}
BENCHMARK(BM_Pankkiviivakoodi4Numerot);

void BM_Pankkiviivakoodi4Code128(benchmark::State& s) {
    laskuittain(s, [](const Lasku& l) { return kr::fe_Pankkiviivakoodi4(l.tili, l.viite, l.summa, l.erapaiva); });
}
BENCHMARK(BM_Pankkiviivakoodi4Code128);

void BM_Pankkiviivakoodi5Numerot(benchmark::State& s) {
    laskuittain(s, [](const Lasku& l) { return kr::fe_Pankkiviivakoodi5(l.tili, l.viite, l.summa, l.erapaiva, 2); });
}
BENCHMARK(BM_Pankkiviivakoodi5Numerot);

void BM_EAN13Kuvio(benchmark::State& s) {
    const std::array<std::string, 3> koodit = {"4006381333931", "0036000291452", "6416543210983"};
    std::size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(kr::fe_EAN13Kuvio(koodit[i]));
        if (++i == koodit.size()) i = 0;
    }
}
BENCHMARK(BM_EAN13Kuvio);

void BM_EANKoodinVirhe(benchmark::State& s) {
    const std::array<std::string, 3> koodit = {"4006381333931", "0036000291452", "6416543210983"};
    std::size_t i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(kr::fe_EANKoodinVirhe(koodit[i]));
        if (++i == koodit.size()) i = 0;
    }
}
BENCHMARK(BM_EANKoodinVirhe);

}  // namespace viivakoodi_bench
