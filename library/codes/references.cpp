#include "library/codes/references.hpp"

#include <algorithm>
#include <cstdint>

#include "library/bank/accounts.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/error.hpp"

namespace kr {

namespace pf = platform;

namespace {

// The trap of these routines: the pointer goes back to normal before the report.

bool onNumero(char c) { return c >= '0' && c <= '9'; }

// The 7-3-1 check digit of a non-empty base. Only the last digit of the weighted sum
// matters; the sum is 64-bit and the weight cycles by position, so no base is too long
// (a 16-bit sum and position counter overflowed at a few hundred digits).
char tarkistenumero(std::string_view pohja) noexcept {
    static constexpr std::uint64_t paino[3] = {7, 3, 1};
    std::uint64_t summa = 0;
    unsigned k = 0;
    for (auto it = pohja.rbegin(); it != pohja.rend(); ++it) {
        if (onNumero(*it)) summa += paino[k] * static_cast<std::uint64_t>(*it - '0');
        k = k == 2 ? 0 : k + 1;
    }
    return static_cast<char>('0' + (10 - summa % 10) % 10);
}

std::string tarkiste(std::string_view pohja) {
    if (pohja.empty()) return {};
    return std::string(1, tarkistenumero(pohja));
}

// The two RF check digits of a reference: 98 - (reference + "RF00" moved to its end, letters
// as numbers) mod 97. The digits are read as they come, so no text is built; the remainder
// is the same as reading the number nine digits at a time. Capital letters count as 10..35;
// anything else (a lower-case letter, a sign, a tab) cannot be read as a number and is a type
// mismatch, reported by the caller's trap.
// Gives -1 for such a text, so that the callers report it without raising: bad references
// are everyday input and cost no more than good ones.
int rfTarkiste(std::string_view viite) {
    unsigned r = 0;
    for (char c : viite) {
        if (onNumero(c)) r = (r * 10 + static_cast<unsigned>(c - '0')) % 97;
        else if (c >= 'A' && c <= 'Z') r = (r * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
        else return -1;
    }
    for (char c : std::string_view("271500")) r = (r * 10 + static_cast<unsigned>(c - '0')) % 97;
    return 98 - static_cast<int>(r);
}

void poistaValit(std::string& s) { std::erase(s, ' '); }

bool alkaaRF(std::string_view s) { return s.starts_with("RF"); }

}  // namespace

std::string fe_ViitteenTarkiste(std::string_view pohja) {
    return trappedNormalPointer(5007, "syotto", "fe_ViitteenTarkiste", std::string(), [&] { return tarkiste(pohja); });
}

std::string ViitteenTarkiste(std::string_view pohja) {
    return trappedNormalPointer(5007, "sepa", "ViitteenTarkiste", std::string(), [&] { return tarkiste(pohja); });
}

bool fe_OnkoViiteOK(std::string_view viite) {
    // This trap leaves the pointer as it is.
    return trapped(8130, "euro", "fe_OnkoViiteOK", false, [&] {
        if (viite.empty()) return true;
        // The base of a one-character reference is empty and has no check digit to match.
        if (viite.size() == 1) return false;
        return tarkistenumero(viite.substr(0, viite.size() - 1)) == viite.back();
    });
}

std::string rf_RFviiteFIviitteesta(std::string& viite) {
    return trappedNormalPointer(9535, "SEPA", "rf_RFviiteFIviitteesta", std::string(), [&] {
        poistaValit(viite);
        const int k = rfTarkiste(viite);
        if (k < 0) {
            ilmoitaVirhe(9535, "SEPA", "rf_RFviiteFIviitteesta", err::TypeMismatch, true);
            return std::string();
        }
        std::string rf;
        rf.reserve(viite.size() + 4);
        rf += "RF";
        rf += static_cast<char>('0' + k / 10);
        rf += static_cast<char>('0' + k % 10);
        rf += viite;
        return fe_ryhmittele(rf, 4);
    });
}

bool rf_OnkoRFviiteOK(std::string& viite) {
    // Reported under the converter's routine text: the error logs the family's support reads
    // have always named this check so.
    return trappedNormalPointer(9535, "SEPA", "rf_RFviiteFIviitteesta", false, [&] {
        poistaValit(viite);
        if (viite.size() < 5) return false;
        // The check number first: an unreadable tail is reported whatever the prefix.
        const int k = rfTarkiste(std::string_view(viite).substr(4));
        if (k < 0) {
            ilmoitaVirhe(9535, "SEPA", "rf_RFviiteFIviitteesta", err::TypeMismatch, true);
            return false;
        }
        return viite[0] == 'R' && viite[1] == 'F' && viite[2] == '0' + k / 10 && viite[3] == '0' + k % 10;
    });
}

std::string rf_FIviiteRFviitteesta(std::string_view viite) {
    return trappedNormalPointer(9536, "SEPA", "rf_FIviiteRFviitteesta", std::string(), [&]() -> std::string {
        std::string s;
        s.reserve(viite.size());
        for (char c : viite)
            if (c != ' ') s += c;
        if (s.size() <= 4) return "x";
        s.erase(0, 4);
        const std::string_view pohja = std::string_view(s).substr(0, s.size() - 1);
        if (ViitteenTarkiste(pohja) != std::string_view(&s.back(), 1)) return "x";
        return s;
    });
}

std::string rf_RFviitteena(std::string& viite) {
    return trappedNormalPointer(9537, "SEPA", "rf_RFviitteena", std::string(), [&] {
        if (alkaaRF(viite)) return viite;
        return rf_RFviiteFIviitteesta(viite);
    });
}

std::string rf_FIviitteena(std::string_view viite) {
    return trappedNormalPointer(9538, "SEPA", "rf_FIviitteena", std::string(), [&] {
        if (alkaaRF(viite)) return rf_FIviiteRFviitteesta(viite);
        return std::string(viite);
    });
}

bool rf_SisaltaaKirjaimia(std::string_view teksti) {
    return trappedNormalPointer(9539, "SEPA", "rf_SisaltaaKirjaimia", false,
                [&] { return std::any_of(teksti.begin(), teksti.end(), [](char c) { return !onNumero(c); }); });
}

std::string rf_ViiteRyhmina(std::string& viite) {
    return trappedNormalPointer(9546, "SEPA", "rf_ViiteRyhmina", std::string(), [&] {
        poistaValit(viite);
        if (alkaaRF(viite)) return fe_ryhmittele(viite, 4);
        // The template "&&&&& &&&&& &&&&& &&&&&" filled from the right: each of its three
        // spaces is always written, an unfilled place writes nothing. Characters beyond the
        // twentieth from the right join the first group, so nothing of a long reference is
        // lost and the spaces stay the template's three.
        const std::size_t n = viite.size();
        std::size_t pituus[4];
        std::size_t jaljella = n;
        for (int g = 3; g >= 1; --g) {
            pituus[g] = std::min<std::size_t>(5, jaljella);
            jaljella -= pituus[g];
        }
        pituus[0] = jaljella;
        std::string out;
        out.reserve(n + 3);
        std::size_t alku = 0;
        for (int g = 0; g < 4; ++g) {
            if (g > 0) out += ' ';
            out.append(viite, alku, pituus[g]);
            alku += pituus[g];
        }
        return out;
    });
}

}  // namespace kr
