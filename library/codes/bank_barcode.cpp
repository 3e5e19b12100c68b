#include "library/codes/bank_barcode.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "library/bank/accounts.hpp"
#include "library/codes/barcodes.hpp"
#include "library/codes/references.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

constexpr std::size_t kPituus = 54;

bool onNumero(char c) { return c >= '0' && c <= '9'; }

bool vainNumeroita(std::string_view t) {
    return std::all_of(t.begin(), t.end(), onNumero);
}

std::string ilmanValeja(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    for (char c : t)
        if (c != ' ') s += c;
    return s;
}

// A field right-aligned in n places: leading zeros, or the rightmost n characters.
void oikealle(std::string& kohde, std::string_view t, std::size_t n) {
    if (t.size() >= n) {
        kohde.append(t.substr(t.size() - n));
    } else {
        kohde.append(n - t.size(), '0');
        kohde.append(t);
    }
}

// The account of versions 4 and 5: the IBAN's check digits and machine-form account, 16
// digits. The barcode carries only a Finnish account: the IBAN of another country, though it
// passes its own check, has letters or another length in those places and would make a
// barcode that pays somewhere else, so it fails here as an invalid IBAN does.
bool ibanKentta(std::string_view tili, std::string& kohde) {
    // A Finnish IBAN is 18 characters without its spaces; anything longer fails before it is
    // copied anywhere.
    std::array<char, 18> iban{};
    std::size_t n = 0;
    for (char c : tili) {
        if (c == ' ') continue;
        if (n == iban.size()) return false;
        iban[n++] = c;
    }
    if (n != iban.size() || !fe_TarkistaIBAN(std::string_view(iban.data(), n))) return false;
    if ((iban[0] != 'F' && iban[0] != 'f') || (iban[1] != 'I' && iban[1] != 'i')) return false;
    const std::string_view kentta(iban.data() + 2, 16);
    if (!vainNumeroita(kentta)) return false;
    kohde.append(kentta);
    return true;
}

// The amount in cents, 8 digits; 0, negative, a million or more (and what is no number at
// all) give zeros.
void summaKentta(double summa, std::string& kohde) {
    if (summa > 0 && summa < 1000000) {
        const auto sentit = static_cast<long long>(summa * 100 + 0.5);
        oikealle(kohde, std::to_string(sentit), 8);
    } else {
        kohde.append(8, '0');
    }
}

// The due date as yymmdd, or zeros when there is none or it is no date.
void erapaivaKentta(std::string_view erapaiva, std::string& kohde) {
    const std::optional<std::int64_t> paiva = erapaiva.empty() ? std::nullopt : vb::ReadDate(erapaiva);
    if (!paiva) {
        kohde.append("000000");
        return;
    }
    const vb::DateParts d = vb::SplitDate(*paiva);
    auto kaksi = [&](int v) {
        kohde += static_cast<char>('0' + v / 10);
        kohde += static_cast<char>('0' + v % 10);
    };
    kaksi(((d.year % 100) + 100) % 100);
    kaksi(d.month);
    kaksi(d.day);
}

// The Code 128 character text of the digits: start C, one character per digit pair, the check
// value, stop. Set C holds digits only: a place that is no digit (the marker x of a failed RF
// reference, a letter in a reference) cannot be drawn as what it says, and a barcode that
// scans as another reference is worse than none, so the answer is then empty.
std::string code128Merkit(std::string_view numerot) {
    if (numerot.empty() || !vainNumeroita(numerot)) return {};
    std::string merkit;
    merkit.reserve(numerot.size() / 2 + 4);
    merkit += static_cast<char>(105 + 32);
    for (std::size_t i = 0; i < numerot.size(); i += 2) {
        const int arvo = i + 1 < numerot.size() ? (numerot[i] - '0') * 10 + (numerot[i + 1] - '0') : numerot[i] - '0';
        merkit += static_cast<char>(arvo + 32);
    }
    merkit += static_cast<char>(fe_Code128CTarkiste(numerot) + 32);
    merkit += static_cast<char>(106 + 32);
    return merkit;
}

std::string versio4(std::string_view tili, std::string_view viite, double summa, std::string_view erapaiva) {
    std::string s;
    s.reserve(kPituus);
    s += '4';
    if (!ibanKentta(tili, s)) return {};
    summaKentta(summa, s);
    s += "000";
    // The spaces of a reference only group its digits for the eye.
    oikealle(s, rf_FIviitteena(ilmanValeja(viite)), 20);
    erapaivaKentta(erapaiva, s);
    return s;
}

std::string versio5(std::string_view tili, std::string_view viite, double summa, std::string_view erapaiva) {
    std::string s;
    s.reserve(kPituus);
    s += '5';
    if (!ibanKentta(tili, s)) return {};
    summaKentta(summa, s);
    std::string v(viite);
    const std::string rf = ilmanValeja(rf_RFviitteena(v));
    const std::string_view loput = std::string_view(rf).substr(std::min<std::size_t>(2, rf.size()));
    // Without its two check digits (a reference that could not be put in RF form) there is no
    // reference to carry, as with letters in the base.
    if (loput.size() < 2 || rf_SisaltaaKirjaimia(loput)) {
        s.append(23, '0');
    } else {
        s.append(loput.substr(0, 2));
        oikealle(s, loput.substr(2), 21);
    }
    erapaivaKentta(erapaiva, s);
    return s;
}

}  // namespace

std::string fe_Virtuaaliviivakoodi4(std::string_view tili, std::string_view viite, double summa,
                                    std::string_view erapaiva) {
    return versio4(tili, viite, summa, erapaiva);
}

std::string fe_Pankkiviivakoodi4(std::string_view tili, std::string_view viite, double summa,
                                 std::string_view erapaiva) {
    return code128Merkit(versio4(tili, viite, summa, erapaiva));
}

std::string fe_Pankkiviivakoodi5(std::string_view tili, std::string_view viite, double summa, std::string_view erapaiva,
                                 std::int16_t muoto) {
    std::string numerot = versio5(tili, viite, summa, erapaiva);
    if (muoto == 2) return numerot;
    return code128Merkit(numerot);
}

std::string fe_Pankkiviivakoodi2(std::string_view tili, std::string_view viite, double summa,
                                 std::string_view erapaiva) {
    if (!fe_TarkistaTili(tili)) return {};
    std::string s;
    s.reserve(kPituus);
    s += gValuutta == "mk" ? '1' : '2';
    s += fe_konetili(tili);
    summaKentta(summa, s);
    oikealle(s, ilmanValeja(viite), 20);
    erapaivaKentta(erapaiva, s);
    s += "0000";
    return code128Merkit(fe_LisaaTarkiste731(s));
}

std::string fe_LisaaTarkiste731(std::string_view numerot) {
    std::string s;
    s.reserve(numerot.size() + 1);
    s.append(numerot);
    // The rule of the Finnish reference; with no digits the sum is 0 and the digit 0.
    s += numerot.empty() ? std::string("0") : fe_ViitteenTarkiste(numerot);
    return s;
}

}  // namespace kr
