#include "library/codes/identity.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "library/bank/accounts.hpp"
#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

using namespace text::literals;

constexpr std::string_view kModuuli = "RudeRedAzu2";
constexpr std::string_view kTarkistemerkit = "0123456789ABCDEFHJKLMNPRSTUVWXY";
constexpr std::string_view kVuosisatamerkit = "-+A";
constexpr std::string_view kUudetVuosisatamerkit = "-+ABCDEFYXWVU";

// The family's texts in the system's code page, made once.
struct Tekstit {
    std::string hetu = "Henkilötunnus "_a;
    std::string ytunnus = "Y-tunnus ";
    std::string tunnus = "Y-tunnus, alitilityspisteen tunnus tai henkilötunnus "_a;
    std::string eiKelpaa = " ei kelpaa.";

    std::string yNumerot = "Y-tunnuksessa on oltava seitsemän numeroa, väliviiva ja yksi numero."_a;
    std::string yValiviiva = "Y-tunnuksen kahdeksannen merkin on oltava väliviiva -"_a;
    std::string yJakojaannos1 = "Jakojäännös 1. Kyseinen yksilöintinumero ei ole käytössä."_a;
    std::string yTarkiste = "Tarkistemerkki ei täsmää."_a;

    std::string hPituus = "Henkilötunnuksen on oltava 11 merkin pituinen, muotoa PPKKVVXNNNY"_a;
    std::string hPienet = "Henkilötunnuksessa käytettävien kirjainten on oltava suuraakkosia."_a;
    std::string hValimerkkiUudet =
        "Henkilötunnuksen välimerkin (syntymävuosisatamerkki) on oltava -, A, Y, X, W, V, U, B, C, D, E, F tai +"_a;
    std::string hValimerkki = "Henkilötunnuksen välimerkin (syntymävuosisatamerkki) on oltava -, + tai A"_a;
    std::string hSyntymamerkkiUudet =
        "Henkilötunnuksen syntymävuosisatamerkin on oltava -, A, Y, X, W, V, U, B, C, D, E, F tai +"_a;
    std::string hSyntymamerkki = "Henkilötunnuksen syntymävuosisatamerkin on oltava -, + tai A"_a;
    std::string hTarkiste = "Henkilötunnuksen tarkistemerkki ei täsmää."_a;
    std::string hEiAnneta = "Henkilötunnuksen yksilönumeroja 000 ja 001 ei anneta kenellekään."_a;
    std::string hTilapainen = "Yksilönumerot 900-999 ovat vain tilapäisissä henkilötunnuksissa."_a;

    std::string pituusVaara = "Tunnuksen pituus on väärä."_a;
    std::string bicPituus = " ei kelpaa. Sen pitää olla 8 merkin pituinen."_a;

    std::string yoPituus = "Y-tunnus ei ole 9 merkin mittainen. Ilmoita Y-tunnus väliviivan kanssa."_a;
    std::string yoValiviiva = "Y-tunnuksesta puuttuu väliviiva erottimena. Ilmoita Y-tunnus väliviivan kanssa."_a;
    std::string yoKielletty = "Y-tunnuksessa on kiellettu merkki ";
    std::string yoTarkiste = "Y-tunnuksen tarkistusnumero ";
    std::string yoEiTasmaa = " ei täsmää"_a;
};

const Tekstit& tekstit() {
    static const Tekstit t;
    return t;
}

bool numero(char c) { return c >= '0' && c <= '9'; }

// Label, the examined text, " ei kelpaa.", a line feed and the detail.
std::string viesti(std::string_view otsikko, std::string_view arvo, std::string_view selitys) {
    const std::string& eiKelpaa = tekstit().eiKelpaa;
    std::string s;
    s.reserve(otsikko.size() + arvo.size() + eiKelpaa.size() + 1 + selitys.size());
    s.append(otsikko).append(arvo).append(eiKelpaa).append(1, '\n').append(selitys);
    return s;
}

// The check character of an identity code: characters 1 to 6 and 8 to 10 read as one
// decimal number (the reading stops at the first character that is not a digit), mod 31.
char tarkistemerkki(std::string_view h) noexcept {
    std::uint32_t luku = 0;  // nine digits at most
    const std::size_t alku = std::min<std::size_t>(h.size(), 6);
    std::size_t i = 0;
    for (; i < alku && numero(h[i]); ++i) luku = luku * 10 + static_cast<std::uint32_t>(h[i] - '0');
    if (i == alku && h.size() > 7) {
        const std::size_t loppu = std::min<std::size_t>(h.size(), 10);
        for (i = 7; i < loppu && numero(h[i]); ++i) luku = luku * 10 + static_cast<std::uint32_t>(h[i] - '0');
    }
    return kTarkistemerkit[luku % 31];
}

// What is wrong with a 9-character business ID.
enum class YVika { Ei, Numerot, Valiviiva, Jakojaannos1, Tarkiste };

// The check digit of the business ID body 1 to 7 (digits): 0..9, or 10 when the remainder
// is 1, which no valid business ID has.
int ytunnuksenTarkiste(std::string_view y) noexcept {
    static constexpr int paino[7] = {7, 9, 10, 5, 8, 4, 2};
    int summa = 0;
    for (std::size_t i = 0; i < 7; ++i) summa += (y[i] - '0') * paino[i];
    const int r = summa % 11;
    return r == 0 ? 0 : 11 - r;
}

YVika ytunnusVika(std::string_view y) noexcept {
    // Position 9 is a digit too, and is tested before the hyphen.
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u})
        if (!numero(y[i])) return YVika::Numerot;
    if (y[7] != '-') return YVika::Valiviiva;
    const int t = ytunnuksenTarkiste(y);
    if (t == 10) return YVika::Jakojaannos1;
    if (y[8] != '0' + t) return YVika::Tarkiste;
    return YVika::Ei;
}

std::string ytunnusViesti(std::string_view y, YVika v) {
    const Tekstit& t = tekstit();
    switch (v) {
    case YVika::Ei: return {};
    case YVika::Numerot: return viesti(t.ytunnus, y, t.yNumerot);
    case YVika::Valiviiva: return viesti(t.ytunnus, y, t.yValiviiva);
    case YVika::Jakojaannos1: return viesti(t.ytunnus, y, t.yJakojaannos1);
    case YVika::Tarkiste: return viesti(t.ytunnus, y, t.yTarkiste);
    }
    return {};
}

// What is wrong with an identity code.
enum class HVika { Ei, Pituus, Pienet, Vuosisata, Tarkiste };

bool suuraakkosin(std::string_view h) noexcept {
    // An ASCII text, the usual one, is told in one pass without a branch a character.
    unsigned char kaikki = 0;
    bool pieni = false;
    for (char c : h) {
        const auto b = static_cast<unsigned char>(c);
        kaikki |= b;
        pieni |= static_cast<unsigned char>(b - 'a') < 26;
    }
    if (kaikki < 0x80) return !pieni;
    for (char c : h) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 ? b >= 'a' && b <= 'z' : text::upperAnsi(b) != b) return false;
    }
    return true;
}

// The strict check tests neither length nor letter case, and lets no "UUUU" ending pass.
HVika hetuVika(std::string_view h, bool tiukka) noexcept {
    if (!tiukka) {
        if (h.size() != 11) return HVika::Pituus;
        if (!suuraakkosin(h)) return HVika::Pienet;
    }
    const std::string_view merkit = g().UudetVuosisatamerkit ? kUudetVuosisatamerkit : kVuosisatamerkit;
    if (h.size() < 7 || merkit.find(h[6]) == std::string_view::npos) return HVika::Vuosisata;
    if (h.ends_with("UUUU")) return tiukka ? HVika::Tarkiste : HVika::Ei;
    if (h.size() < 11 || h[10] != tarkistemerkki(h)) return HVika::Tarkiste;
    return HVika::Ei;
}

// The message of an identity code; the field check has its own century-sign texts.
std::string hetuViesti(std::string_view h, HVika v, bool kentanTarkistus) {
    const Tekstit& t = tekstit();
    const bool uudet = g().UudetVuosisatamerkit;
    switch (v) {
    case HVika::Ei: return {};
    case HVika::Pituus: return viesti(t.hetu, h, t.hPituus);
    case HVika::Pienet: return viesti(t.hetu, h, t.hPienet);
    case HVika::Vuosisata:
        if (kentanTarkistus) return viesti(t.hetu, h, uudet ? t.hSyntymamerkkiUudet : t.hSyntymamerkki);
        return viesti(t.hetu, h, uudet ? t.hValimerkkiUudet : t.hValimerkki);
    case HVika::Tarkiste: return viesti(t.hetu, h, t.hTarkiste);
    }
    return {};
}

std::string_view trimmattu(std::string_view s) noexcept {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string fe_HetunTarkistus(std::string_view hetu, std::optional<Tiukasti> tiukka) {
    return trappedNormalPointer(3002, kModuuli, "fe_HetunTarkistus", std::string(), [&] {
        if (!tiukka && hetu.size() == 9) return ytunnusViesti(hetu, ytunnusVika(hetu));
        return hetuViesti(hetu, hetuVika(hetu, tiukka.has_value()), false);
    });
}

std::string fe_HetunYnAlitpnTarkistus(std::string& arvo, std::string_view kentanLaji) {
    return trappedNormalPointer(3002, kModuuli, "fe_HetunYnAlitpnTarkistus", std::string(), [&]() -> std::string {
        if (kentanLaji == "YTUNNUS_AN2") return {};
        auto sisaltaa = [&](std::string_view sana) { return kentanLaji.find(sana) != std::string_view::npos; };
        const Tekstit& t = tekstit();
        if (sisaltaa("IBAN") && !fe_TarkistaIBAN(arvo)) return "IBAN " + arvo + t.eiKelpaa + "\n";
        if (sisaltaa("BIC") && arvo.size() != 8) return "BIC " + arvo + t.bicPituus + "\n";
        const bool ytunnus = sisaltaa("YTUNNUS"), alitp = sisaltaa("ALITP"), hetu = sisaltaa("HETU");
        if (!ytunnus && !alitp && !hetu) return {};
        const std::size_t n = arvo.size();
        const bool yritys = (n == 9 && ytunnus) || (n == 13 && alitp);
        if (!yritys && !(n == 11 && hetu)) return viesti(t.tunnus, arvo, t.pituusVaara);
        if (yritys) {
            // A sub-accounting unit code is its business ID and four more digits.
            arvo.resize(9);
            return ytunnusViesti(arvo, ytunnusVika(arvo));
        }
        return hetuViesti(arvo, hetuVika(arvo, false), true);
    });
}

bool fe_OnkoHetuOK(std::string_view hetu) {
    const std::string_view t = trimmattu(hetu);
    if (t.size() != 11 || t.ends_with("UUUU")) return false;
    // The code as passed is at least 11 characters long here, so never judged as a business ID.
    return hetuVika(hetu, false) == HVika::Ei;
}

Yksilonumero hetunYksilonumero(std::string_view hetu) noexcept {
    if (hetu.size() < 10 || !numero(hetu[7]) || !numero(hetu[8]) || !numero(hetu[9])) return Yksilonumero::Annettu;
    const int n = (hetu[7] - '0') * 100 + (hetu[8] - '0') * 10 + (hetu[9] - '0');
    return n < 2 ? Yksilonumero::EiAnneta : n >= 900 ? Yksilonumero::Tilapainen : Yksilonumero::Annettu;
}

std::string hetunYksilonumeronVika(std::string_view hetu, bool tilapainenKay) {
    const Tekstit& t = tekstit();
    switch (hetunYksilonumero(hetu)) {
    case Yksilonumero::Annettu: return {};
    case Yksilonumero::EiAnneta: return viesti(t.hetu, hetu, t.hEiAnneta);
    case Yksilonumero::Tilapainen: return tilapainenKay ? std::string() : viesti(t.hetu, hetu, t.hTilapainen);
    }
    return {};
}

std::string fe_YtunnuksenTarkistus(std::string_view ytunnus) {
    const Tekstit& t = tekstit();
    if (ytunnus.size() != 9) return t.yoPituus;
    if (ytunnus[7] != '-') return t.yoValiviiva;
    for (std::size_t i = 0; i < 7; ++i)
        if (!numero(ytunnus[i])) return t.yoKielletty + ytunnus[i];
    // Compared as text: the number 10 of remainder 1 matches no character, and a letter in
    // place of the check digit is no 0.
    const int tarkiste = ytunnuksenTarkiste(ytunnus);
    if (tarkiste == 10 || ytunnus[8] != '0' + tarkiste) return t.yoTarkiste + std::to_string(tarkiste) + t.yoEiTasmaa;
    return {};
}

std::string fe_HetuLuoMalliTarkisteineen(std::string_view alku) {
    return trapped(9305, kModuuli, "fe_HetuLuoMalliTarkisteineen", std::string(), [&] {
        std::string s;
        s.reserve(alku.size() + 1);
        s.append(alku).append(1, tarkistemerkki(alku));
        return s;
    });
}

std::string fe_LuonnollisenHenkilonSyntymaAika(std::string_view hetu) {
    return trapped(9302, kModuuli, "fe_LuonnollisenHenkilonSyntymaAika", std::string(), [&] {
        const std::string_view h = trimmattu(hetu);
        // A business ID's hyphen stands second to last: its holder is no natural person.
        if (h.size() > 2 && h[h.size() - 2] == '-') return std::string();
        if (h.size() < 7) return std::string(h);
        // "+" (born in the 1800s) does not give a birth date by the old signs.
        const std::string_view merkit = g().UudetVuosisatamerkit ? kUudetVuosisatamerkit : std::string_view("-A");
        if (merkit.find(h[6]) != std::string_view::npos) return std::string(h.substr(0, 6));
        return std::string(h);
    });
}

void se_HetujaTiedostoon() {
    static constexpr const char* kPolku = "c:\\hetuja.txt";
    auto arvo = [](int alin, int ylin) { return static_cast<int>((ylin - alin + 1) * vb::Rnd() + alin); };
    std::string sisalto;
    sisalto.reserve(100 * 13);
    for (int rivi = 0; rivi < 100; ++rivi) {
        const int paiva = arvo(1, 28);
        const int kuukausi = arvo(1, 12);
        const int vuosi = arvo(1918, 1988);
        const int yksilo = arvo(1, 239);
        char alku[16];
        std::snprintf(alku, sizeof alku, "%02d%02d%02d-%03d", paiva, kuukausi, vuosi % 100, yksilo);
        sisalto += fe_HetuLuoMalliTarkisteineen(alku);
        sisalto += "\r\n";
    }
    platform::files::WriteAll(kPolku, sisalto);
    // The opener's answer is not looked at: the file is written either way.
    platform::ShellOpen(kPolku);
}

}  // namespace kr
