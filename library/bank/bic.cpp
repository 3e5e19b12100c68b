#include "library/bank/bic.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>

#include "library/bank/accounts.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"

namespace kr {
namespace {

// The texts are written in UTF-8 and handed out in the system's code page by text::ansi.
// Some names end with a space: callers compare them as they always were, so it stays.
struct Pankki {
    std::string_view nimi, lyhenne, bic;
};

constexpr Pankki kNordea{"Nordea", "NORDEA", "NDEAFIHH"};
constexpr Pankki kHandelsbanken{"Handelsbanken", "SHB", "HANDFIHH"};
constexpr Pankki kSeb{"Skandinaviska Enskilda Banken", "SEB", "ESSEFIHX"};
constexpr Pankki kDanske34{"Danske Bank", "DANSKE BANK", "DABAFIHX"};
constexpr Pankki kSPankki{"S-Pankki", "S-PANKKI", "SBANFIHH"};
constexpr Pankki kDnbNor{"DnB NOR Bank ", "DnB NOR", "DNBAFIHX"};
constexpr Pankki kSwedbank{"Swedbank", "SWEDBANK", "SWEDFIHH"};
constexpr Pankki kAktia{"Aktia", "AKTIA", "HELSFIHH"};
constexpr Pankki kSaastopankki{"Säästöpankki", "Sp", "ITELFIHH"};
constexpr Pankki kPopPankki{"POP Pankki", "POP", "POPFFI22"};
constexpr Pankki kOp{"OP", "OP", "OKOYFIHH"};
constexpr Pankki kAlandsbanken{"Ålandsbanken", "ÅAB", "AABAFI22"};
constexpr Pankki kDanske8{"Danske Bank ", "DANSKE BANK", "DABAFIHH"};
constexpr Pankki kTuntematon{"", "", ""};

constexpr std::int64_t paivaluku(std::chrono::year_month_day paiva) {
    using namespace std::chrono;
    return (sys_days{paiva} - sys_days{1899y / December / 30}).count();
}

// Bank group 4 was Aktia's alone until the savings banks took the accounts outside Aktia's
// own 405 and 497 on 2.11.2014, and the POP banks the 47 accounts on 7.2.2015. The answer
// follows the computer's date today.
constexpr std::int64_t kSaastopankitAlkaen = paivaluku(std::chrono::year{2014} / 11 / 2);
constexpr std::int64_t kPopPankitAlkaen = paivaluku(std::chrono::year{2015} / 2 / 7);
static_assert(kSaastopankitAlkaen == 41945 && kPopPankitAlkaen == 42042);

const Pankki& ryhma4(std::string_view tili) {
    if (tili.starts_with("405") || tili.starts_with("497")) return kAktia;
    const std::int64_t tanaan = platform::Now().date;
    if (tili.starts_with("47")) return tanaan >= kPopPankitAlkaen ? kPopPankki : kAktia;
    return tanaan >= kSaastopankitAlkaen ? kSaastopankki : kAktia;
}

// The account's first digits name the bank; the form (plain or machine) does not matter.
const Pankki& pankki(std::string_view tili) {
    if (tili.empty()) return kTuntematon;
    switch (tili[0]) {
    case '1':
    case '2': return kNordea;
    case '3':
        switch (tili.size() > 1 ? tili[1] : '\0') {
        case '1': return kHandelsbanken;
        case '3': return kSeb;
        case '4': return kDanske34;
        case '6':
        case '9': return kSPankki;
        case '7': return kDnbNor;
        case '8': return kSwedbank;
        default: return kTuntematon;
        }
    case '4': return ryhma4(tili);
    case '5': return kOp;
    case '6': return kAlandsbanken;
    case '8': return kDanske8;
    default: return kTuntematon;
    }
}

// A bank's answers in the system's code page, converted once: a register of accounts asks
// for the same few thousands of times.
const std::string& ansina(const Pankki& p, std::int16_t tila) {
    static constexpr const Pankki* kPankit[] = {&kNordea, &kHandelsbanken, &kSeb,        &kDanske34,   &kSPankki,
                                                &kDnbNor, &kSwedbank,      &kAktia,      &kSaastopankki, &kPopPankki,
                                                &kOp,     &kAlandsbanken,  &kDanske8,    &kTuntematon};
    struct Muodot {
        std::string nimi, lyhenne, bic;
    };
    static const auto muodot = [] {
        std::array<Muodot, std::size(kPankit)> m;
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i] = {text::ansi(kPankit[i]->nimi), text::ansi(kPankit[i]->lyhenne), text::ansi(kPankit[i]->bic)};
        return m;
    }();
    std::size_t i = 0;
    while (i + 1 < std::size(kPankit) && kPankit[i] != &p) ++i;
    const Muodot& m = muodot[i];
    return tila == 1 ? m.nimi : tila == 2 ? m.lyhenne : m.bic;
}

}  // namespace

std::string fe_BIC(std::string_view teksti, std::int16_t tila) {
    return trappedNormalPointer(6022, "SEPA", "fe_BIC", std::string(), [&] {
        // One pass drops every space and upper-cases; an account in either form fits the
        // string's own buffer.
        Arvo tili(std::in_place);
        tili->reserve(teksti.size());
        for (char c : teksti) {
            if (c == ' ') continue;
            const auto b = static_cast<unsigned char>(c);
            tili->push_back(static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b < 0x80 ? b : text::upperAnsi(b)));
        }
        // A Finnish IBAN is the machine form behind "FI" and two check digits; the
        // account's own check digit is what is tested.
        if (tili->starts_with("FI")) tili->erase(0, std::min<std::size_t>(4, tili->size()));
        if (!fe_TarkistaTili(tili)) return std::string();
        return ansina(pankki(*tili), tila);
    });
}

}  // namespace kr
