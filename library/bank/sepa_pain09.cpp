#include "library/bank/sepa_pain09.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "library/bank/iban_countries.hpp"
#include "library/bank/sepa_file.hpp"
#include "platform/files.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

namespace fs = std::filesystem;

// The control sum is a decimal of 18 digits, two of them decimals.
constexpr std::int64_t kSuurinSummaSentteina = 999999999999999999;

std::optional<SepaVika> kentassa(const char* kentta, std::optional<std::string> syy) {
    if (!syy) return std::nullopt;
    return SepaVika{kentta, std::move(*syy)};
}

std::string isoiksi(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// What a byte of Windows-1252 is in the basic set, or nullptr.
const std::array<const char*, 256>& perusmerkit() {
    static const std::array<const char*, 256> taulu = [] {
        std::array<const char*, 256> t{};
        static const char* const kirjaimet[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        static const char* const pienet[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        static const char* const numerot[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 26; ++i) t['A' + i] = kirjaimet[i], t['a' + i] = pienet[i];
        for (int i = 0; i < 10; ++i) t['0' + i] = numerot[i];
        for (const char* m : {"/", "-", "?", ":", "(", ")", ".", ",", "'", "+", " "})
            t[static_cast<unsigned char>(m[0])] = m;
        const auto aseta = [&](std::string_view merkitUtf8, const char* korvaava) {
            for (unsigned char c : text::ansi(merkitUtf8)) t[c] = korvaava;
        };
        aseta("ÀÁÂÃÄÅ", "A"), aseta("àáâãäå", "a"), aseta("Æ", "AE"), aseta("æ", "ae"), aseta("Ç", "C");
        aseta("ç", "c"), aseta("ÈÉÊË", "E"), aseta("èéêë", "e"), aseta("ÌÍÎÏ", "I"), aseta("ìíîï", "i");
        aseta("Ð", "D"), aseta("ð", "d"), aseta("Ñ", "N"), aseta("ñ", "n"), aseta("ÒÓÔÕÖØ", "O");
        aseta("òóôõöø", "o"), aseta("ÙÚÛÜ", "U"), aseta("ùúûü", "u"), aseta("ÝŸ", "Y"), aseta("ýÿ", "y");
        aseta("Þ", "TH"), aseta("þ", "th"), aseta("ß", "ss"), aseta("Š", "S"), aseta("š", "s"), aseta("Ž", "Z");
        aseta("ž", "z"), aseta("Œ", "OE"), aseta("œ", "oe");
        // An apostrophe however it was typed, a dash of any length, a space that does not break.
        aseta("‘’‚´`", "'"), aseta("–—", "-"), aseta("\u00A0", " ");
        return t;
    }();
    return taulu;
}

std::string merkkiTekstina(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", u);
        return buf;
    }
    return "'" + std::string(1, c) + "'";
}

// A text of a field put into the basic set, and what its new length allows.
std::optional<SepaVika> perusmerkkeina(const char* kentta, std::string& arvo, std::size_t enintaan, SepaTeksti laji) {
    char vika = 0;
    auto uusi = sepa09_Perusmerkeiksi(arvo, &vika);
    if (!uusi)
        return SepaVika{kentta, "the character " + merkkiTekstina(vika) +
                                    " has no counterpart in the basic character set (a-z, A-Z, 0-9, / - ? : ( ) . , ' + "
                                    "and space)"};
    arvo = std::move(*uusi);
    return kentassa(kentta, sepaTekstinVika(arvo, enintaan, laji, true));
}

// An address of this form: a town and a country, with the street when there is one; a street
// without a town goes on an address line beside the country. A country alone is no address.
std::optional<SepaVika> osoitteenVika(SepaOsoite& o, bool perus) {
    o.katu = vb::Trim(o.katu), o.kaupunki = vb::Trim(o.kaupunki), o.maa = vb::Trim(o.maa);
    std::optional<SepaVika> v;
    if ((v = kentassa("street", sepaTekstinVika(o.katu, 70, SepaTeksti::Vapaa, true)))) return v;
    if ((v = kentassa("town", sepaTekstinVika(o.kaupunki, 35, SepaTeksti::Vapaa, true)))) return v;
    if (!o.maa.empty()) {
        const std::string maa = isoiksi(o.maa);
        if (!fe_OnkoISOMaakoodi(maa))
            return SepaVika{"country", "'" + o.maa + "' is not an ISO 3166 country code of two letters"};
        o.maa = maa;
        if (o.katu.empty() && o.kaupunki.empty())
            return SepaVika{"town", "an address names its town, or its street, beside the country"};
    }
    if (perus) {
        if ((v = perusmerkkeina("street", o.katu, 70, SepaTeksti::Vapaa))) return v;
        if ((v = perusmerkkeina("town", o.kaupunki, 35, SepaTeksti::Vapaa))) return v;
    }
    return std::nullopt;
}

std::optional<SepaVika> maksajanVika(const Sepa09Asetukset& a, SepaMaksaja& d, SepaOsoite& osoite) {
    // Every block of this form names its debtor.
    if (auto v = tarkistaMaksaja(d, true, true)) return v;
    if (a.perusmerkit) {
        if (auto v = perusmerkkeina("name", d.nimi, 70, SepaTeksti::Vapaa)) return v;
        if (auto v = perusmerkkeina("bank_party_id", d.tunnus, 35, SepaTeksti::Tunnus)) return v;
    }
    return osoitteenVika(osoite, a.perusmerkit);
}

// The same escaping as the family's UTF-8 form: each byte of Windows-1252 as the family's
// escaping and conversion make it, looked up rather than made again for every text.
const std::array<std::string, 256>& utf8Taulu() {
    static const std::array<std::string, 256> taulu = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) t[c] = text::ansiToUtf8(sepa_XmlSuojattu(std::string(1, static_cast<char>(c))));
        return t;
    }();
    return taulu;
}

bool suoraan(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\''; }

// The document, appended to one string reserved for the whole file.
class Kirjoittaja {
public:
    explicit Kirjoittaja(std::string& s) : s_(s), taulu_(utf8Taulu()) {}

    void rivi(std::string_view r) {
        s_ += r;
        s_ += "\r\n";
    }
    void lisaa(std::string_view valmis) { s_ += valmis; }
    // <nimi>teksti</nimi>: a text of the system (Windows-1252), escaped and in UTF-8.
    void teksti(std::string_view nimi, std::string_view ansi) {
        avaa(nimi);
        lisaaTeksti(ansi);
        sulje(nimi);
        s_ += "\r\n";
    }
    void lisaaTeksti(std::string_view ansi) {
        std::size_t i = 0;
        while (i < ansi.size()) {
            std::size_t j = i;
            while (j < ansi.size() && suoraan(static_cast<unsigned char>(ansi[j]))) ++j;
            s_.append(ansi.data() + i, j - i);
            if (j < ansi.size()) s_ += taulu_[static_cast<unsigned char>(ansi[j++])];
            i = j;
        }
    }
    void avaa(std::string_view nimi) {
        s_ += '<';
        s_ += nimi;
        s_ += '>';
    }
    void sulje(std::string_view nimi) {
        s_ += "</";
        s_ += nimi;
        s_ += '>';
    }
    void luku(std::string_view nimi, std::uint64_t n) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        avaa(nimi);
        s_.append(buf, r.ptr);
        sulje(nimi);
        s_ += "\r\n";
    }
    void rahaa(std::int64_t sentit) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, sentit / 100);
        s_.append(buf, r.ptr);
        s_ += '.';
        s_ += static_cast<char>('0' + sentit % 100 / 10);
        s_ += static_cast<char>('0' + sentit % 10);
    }
    void summa(std::string_view nimi, std::int64_t sentit) {
        avaa(nimi);
        rahaa(sentit);
        sulje(nimi);
        s_ += "\r\n";
    }

private:
    std::string& s_;
    const std::array<std::string, 256>& taulu_;
};

std::int64_t sentteina(double euroa) { return std::llround(euroa * 100); }

std::string pvm(std::string_view teksti) {
    const auto p = vb::SplitDate(*vb::ReadDate(teksti));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

// An identifier from the counters; the counter's own report has already gone out when it fails.
std::string tunnus(std::string t) {
    if (t.empty()) {
        const CurrentError& e = currentError();
        raise(e.number ? e.number : err::InvalidArgument,
              e.description.empty() ? std::string("no identifier could be drawn") : e.description);
    }
    return t;
}

// A block checked: its payments are maksut[alku, loppu) of the file's.
struct TarkistettuLohko {
    Sepa09Muoto muoto = Sepa09Muoto::Yksittain;
    bool palkka = false;
    SepaMaksaja maksaja;
    SepaOsoite osoite;
    std::size_t alku = 0, loppu = 0;
    std::int64_t sentit = 0;
};

// The payer and payments checked, with what the file's header and blocks need to know.
struct Tarkistettu {
    bool eraKirjaus = true;
    std::string aloittajanNimi, aloittajanTunnus;
    std::vector<TarkistettuLohko> lohkot;
    std::vector<SepaMaksu> maksut;
    std::vector<std::int64_t> sentit;
    std::int64_t yhteensa = 0;
    std::size_t tekstia = 0;  // bytes of free text, for the room the file needs
};

// Checks a block's payer and payments (those from maksut[alku] on) and adds it to the file.
// maksutTarkistettu: the payments have passed sepa09_TarkistaMaksu with these settings already.
void lisaaLohko(Tarkistettu& t, const Sepa09Asetukset& a, SepaMaksaja d, std::size_t alku,
                bool maksutTarkistettu = false) {
    if (a.palkka && a.muoto != Sepa09Muoto::Sepa) raise(err::InvalidArgument, "salaries go in a SEPA batch");
    TarkistettuLohko l{a.muoto, a.palkka, std::move(d), a.maksajanOsoite, alku, t.maksut.size(), 0};
    if (auto v = maksajanVika(a, l.maksaja, l.osoite)) throw Sepa09Hylatty({std::move(*v), std::nullopt});
    if (t.maksut.size() > static_cast<std::size_t>(kSepaEnintaanTapahtumia))
        raise(err::InvalidArgument, "the file holds more payments than its header can count");
    for (std::size_t i = alku; i < t.maksut.size(); ++i) {
        SepaMaksu& m = t.maksut[i];
        if (!maksutTarkistettu)
            if (auto v = sepa09_TarkistaMaksu(a, m)) throw Sepa09Hylatty({std::move(*v), i});
        const std::int64_t s = sentteina(m.summa);
        if (t.yhteensa > kSuurinSummaSentteina - s)
            raise(err::InvalidArgument, "the payments of the file together are more than its control sum can hold");
        t.yhteensa += s;
        l.sentit += s;
        t.sentit.push_back(s);
        t.tekstia += m.nimi.size() + m.viesti.size() + m.katu.size() + m.kaupunki.size() + m.hetu.size();
    }
    t.lohkot.push_back(std::move(l));
}

Tarkistettu tarkista(const Sepa09Asetukset& a, SepaMaksaja d, std::vector<SepaMaksu> maksut,
                     bool maksutTarkistettu = false) {
    Tarkistettu t;
    t.eraKirjaus = a.eraKirjaus;
    t.maksut = std::move(maksut);
    t.sentit.reserve(t.maksut.size());
    if (a.palkka && a.muoto != Sepa09Muoto::Sepa) raise(err::InvalidArgument, "salaries go in a SEPA batch");
    // The payer first: a file without payments is refused for its payer's faults too.
    SepaOsoite osoite = a.maksajanOsoite;
    if (auto v = maksajanVika(a, d, osoite)) throw Sepa09Hylatty({std::move(*v), std::nullopt});
    if (t.maksut.empty()) raise(err::InvalidArgument, "the file holds no payment");
    // The initiating party is the debtor, as in the family's files.
    t.aloittajanNimi = d.nimi, t.aloittajanTunnus = d.tunnus;
    lisaaLohko(t, a, std::move(d), 0, maksutTarkistettu);
    return t;
}

Tarkistettu tarkista(const Sepa09Asetukset& yhteiset, std::string aloittajanNimi, std::string aloittajanTunnus,
                     std::vector<Sepa09Lohko> lohkot) {
    Tarkistettu t;
    t.eraKirjaus = yhteiset.eraKirjaus;
    t.aloittajanNimi = std::move(aloittajanNimi), t.aloittajanTunnus = std::move(aloittajanTunnus);
    if (t.aloittajanNimi.empty() || t.aloittajanTunnus.empty())
        raise(err::InvalidArgument, "the initiating party has no name or no identifier");
    std::size_t n = 0;
    for (const Sepa09Lohko& l : lohkot) n += l.maksut.size();
    t.maksut.reserve(n);
    t.sentit.reserve(n);
    t.lohkot.reserve(lohkot.size());
    for (Sepa09Lohko& l : lohkot) {
        if (l.maksut.empty()) raise(err::InvalidArgument, "a block of the file holds no payment");
        const std::size_t alku = t.maksut.size();
        for (SepaMaksu& m : l.maksut) t.maksut.push_back(std::move(m));
        Sepa09Asetukset a = yhteiset;
        a.muoto = l.muoto, a.palkka = l.palkka, a.maksajanOsoite = std::move(l.maksajanOsoite);
        lisaaLohko(t, a, std::move(l.maksaja), alku);
    }
    if (t.maksut.empty()) raise(err::InvalidArgument, "the file holds no payment");
    return t;
}

class Tiedosto {
public:
    Tiedosto(const Tarkistettu& t, std::string& s) : t_(t), k_(s) {}

    void kirjoita(std::string_view luotu) {
        k_.rivi("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        k_.rivi("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\">");
        k_.rivi("<CstmrCdtTrfInitn>");
        k_.rivi("<GrpHdr>");
        k_.teksti("MsgId", tunnus(SEPA_Tilisiirto_VapaaMsgId()));
        k_.teksti("CreDtTm", luotu);
        k_.luku("NbOfTxs", t_.maksut.size());
        k_.summa("CtrlSum", t_.yhteensa);
        k_.rivi("<InitgPty>");
        k_.teksti("Nm", t_.aloittajanNimi);
        tunniste("OrgId", t_.aloittajanTunnus, "BANK");
        k_.rivi("</InitgPty>");
        k_.rivi("</GrpHdr>");
        for (const TarkistettuLohko& l : t_.lohkot) {
            pvm_ = pvm(l.maksaja.pvm);
            if (l.muoto == Sepa09Muoto::Yksittain) {
                // One transaction per block: the block's identifier is the transaction's too.
                // What every block of the payer says alike is made once.
                std::string vakio;
                {
                    Tiedosto apu(t_, vakio);
                    apu.pvm_ = pvm_;
                    apu.lohkonVakio(l);
                }
                for (std::size_t i = l.alku; i < l.loppu; ++i) {
                    const std::string id = tunnus(SEPA_Tilisiirto_VapaaPmtInfId());
                    lohkonAlku(l, id, 1, t_.sentit[i], &vakio);
                    maksu(i, id);
                    k_.rivi("</PmtInf>");
                }
            } else {
                lohkonAlku(l, tunnus(SEPA_Tilisiirto_VapaaPmtInfId()), l.loppu - l.alku, l.sentit);
                for (std::size_t i = l.alku; i < l.loppu; ++i) maksu(i, tunnus(SEPA_Tilisiirto_VapaaPmtInfId()));
                k_.rivi("</PmtInf>");
            }
        }
        k_.rivi("</CstmrCdtTrfInitn>");
        k_.rivi("</Document>");
    }

private:
    // <Id><OrgId|PrvtId><Othr><Id>tunnus</Id><SchmeNm><Cd>koodi</Cd></SchmeNm></Othr>...</Id>
    void tunniste(std::string_view laji, std::string_view arvo, std::string_view koodi) {
        k_.rivi("<Id>");
        k_.avaa(laji);
        k_.rivi("");
        k_.rivi("<Othr>");
        k_.teksti("Id", arvo);
        k_.rivi("<SchmeNm>");
        k_.teksti("Cd", koodi);
        k_.rivi("</SchmeNm>");
        k_.rivi("</Othr>");
        k_.sulje(laji);
        k_.rivi("");
        k_.rivi("</Id>");
    }

    void osoite(std::string_view katu, std::string_view kaupunki, std::string_view maa) {
        if (katu.empty() && kaupunki.empty() && maa.empty()) return;
        // The country the family's writer takes for an address without one.
        const std::string_view ctry = maa.empty() ? std::string_view("FI") : maa;
        k_.rivi("<PstlAdr>");
        if (kaupunki.empty()) {
            k_.teksti("Ctry", ctry);
            k_.teksti("AdrLine", katu);
        } else {
            if (!katu.empty()) k_.teksti("StrtNm", katu);
            k_.teksti("TwnNm", kaupunki);
            k_.teksti("Ctry", ctry);
        }
        k_.rivi("</PstlAdr>");
    }

    void tili(std::string_view nimi, std::string_view iban) {
        k_.avaa(nimi);
        k_.rivi("");
        k_.rivi("<Id>");
        k_.teksti("IBAN", iban);
        k_.rivi("</Id>");
        k_.sulje(nimi);
        k_.rivi("");
    }

    void pankki(std::string_view nimi, std::string_view bic) {
        k_.avaa(nimi);
        k_.rivi("");
        k_.rivi("<FinInstnId>");
        k_.teksti("BICFI", bic);
        k_.rivi("</FinInstnId>");
        k_.sulje(nimi);
        k_.rivi("");
    }

    // The block's opening; vakio: its part from PmtTpInf on, made already.
    void lohkonAlku(const TarkistettuLohko& l, const std::string& id, std::uint64_t maksuja, std::int64_t sentit,
                    const std::string* vakio = nullptr) {
        k_.rivi("<PmtInf>");
        k_.teksti("PmtInfId", id);
        k_.rivi("<PmtMtd>TRF</PmtMtd>");
        k_.rivi(t_.eraKirjaus ? "<BtchBookg>true</BtchBookg>" : "<BtchBookg>false</BtchBookg>");
        k_.luku("NbOfTxs", maksuja);
        k_.summa("CtrlSum", sentit);
        if (vakio) k_.lisaa(*vakio);
        else lohkonVakio(l);
    }

    // What a block says of its type, date, payer and charges.
    void lohkonVakio(const TarkistettuLohko& l) {
        const SepaMaksaja& d = l.maksaja;
        k_.rivi("<PmtTpInf>");
        k_.rivi("<SvcLvl>");
        k_.rivi("<Cd>SEPA</Cd>");
        k_.rivi("</SvcLvl>");
        if (l.palkka) {
            k_.rivi("<CtgyPurp>");
            k_.rivi("<Cd>SALA</Cd>");
            k_.rivi("</CtgyPurp>");
        }
        k_.rivi("</PmtTpInf>");
        k_.rivi("<ReqdExctnDt>");
        k_.teksti("Dt", pvm_);
        k_.rivi("</ReqdExctnDt>");
        k_.rivi("<Dbtr>");
        k_.teksti("Nm", d.nimi);
        osoite(l.osoite.katu, l.osoite.kaupunki, l.osoite.maa);
        tunniste("OrgId", d.tunnus, "BANK");
        k_.rivi("</Dbtr>");
        tili("DbtrAcct", d.iban);
        pankki("DbtrAgt", d.bic);
        k_.rivi("<ChrgBr>SLEV</ChrgBr>");
    }

    void maksu(std::size_t i, const std::string& id) {
        const SepaMaksu& m = t_.maksut[i];
        k_.rivi("<CdtTrfTxInf>");
        k_.rivi("<PmtId>");
        k_.teksti("EndToEndId", id);
        k_.rivi("</PmtId>");
        k_.rivi("<Amt>");
        k_.avaa("InstdAmt Ccy=\"EUR\"");
        k_.rahaa(t_.sentit[i]);
        k_.sulje("InstdAmt");
        k_.rivi("");
        k_.rivi("</Amt>");
        if (!m.bic.empty()) pankki("CdtrAgt", m.bic);
        k_.rivi("<Cdtr>");
        k_.teksti("Nm", m.nimi);
        osoite(m.katu, m.kaupunki, m.maa);
        // A private person is known by the identity code, as the older form's social security number.
        if (!m.hetu.empty()) tunniste("PrvtId", m.hetu, "SOSE");
        k_.rivi("</Cdtr>");
        tili("CdtrAcct", m.iban);
        if (!m.viite.empty()) {
            // The structured part on one line: its tags and data may take at most 140 characters.
            k_.rivi("<RmtInf>");
            k_.avaa("Strd");
            k_.avaa("CdtrRefInf");
            k_.avaa("Tp");
            k_.avaa("CdOrPrtry");
            k_.avaa("Cd");
            k_.lisaaTeksti("SCOR");
            k_.sulje("Cd");
            k_.sulje("CdOrPrtry");
            // An RF reference is ISO 11649's; a Finnish one is issued by no institution of the rule.
            if (m.viite.rfind("RF", 0) == 0) {
                k_.avaa("Issr");
                k_.lisaaTeksti("ISO");
                k_.sulje("Issr");
            }
            k_.sulje("Tp");
            k_.avaa("Ref");
            k_.lisaaTeksti(m.viite);
            k_.sulje("Ref");
            k_.sulje("CdtrRefInf");
            k_.sulje("Strd");
            k_.rivi("");
            k_.rivi("</RmtInf>");
        } else if (!m.viesti.empty()) {
            k_.rivi("<RmtInf>");
            k_.teksti("Ustrd", m.viesti);
            k_.rivi("</RmtInf>");
        }
        k_.rivi("</CdtTrfTxInf>");
    }

    const Tarkistettu& t_;
    Kirjoittaja k_;
    std::string pvm_;
};

std::string kirjoita(const Tarkistettu& t) {
    // Room for the whole file: a transaction's lines, a block's where each payment has its own,
    // and the texts twice over, as UTF-8 and the odd escape grow them.
    std::size_t koko = 2048 + 4 * (t.aloittajanNimi.size() + t.aloittajanTunnus.size()) + 2 * t.tekstia;
    std::int64_t tunnuksia = 0;  // the payment-information identifiers of the blocks and transactions
    for (const TarkistettuLohko& l : t.lohkot) {
        const std::size_t n = l.loppu - l.alku;
        const std::size_t maksajanTekstia = 2 * l.maksaja.nimi.size() + 2 * l.maksaja.tunnus.size() +
                                            l.osoite.katu.size() + l.osoite.kaupunki.size();
        const bool yksittain = l.muoto == Sepa09Muoto::Yksittain;
        koko += 2 * maksajanTekstia + n * (yksittain ? 1000 + 2 * maksajanTekstia : l.muoto == Sepa09Muoto::Sepa ? 600 : 480);
        tunnuksia += static_cast<std::int64_t>(yksittain ? n : n + 1);
    }
    std::string s;
    s.reserve(koko);
    const std::string luotu = sepa09_Aikaleima(std::time(nullptr));
    // Every identifier of the file, drawn before a line is made.
    SepaTunnusvaraus varaus(1, tunnuksia);
    Tiedosto(t, s).kirjoita(luotu);
    return s;
}

}  // namespace

Sepa09Hylatty::Sepa09Hylatty(Sepa09Vika v)
    : std::runtime_error((v.maksu ? "payment " + std::to_string(*v.maksu + 1) + "." : std::string("debtor.")) +
                         v.vika.kentta + ": " + v.vika.syy),
      vika_(std::move(v)) {}

std::optional<std::string> sepa09_Perusmerkeiksi(std::string_view ansi, char* vika) {
    const auto& t = perusmerkit();
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        const char* k = t[static_cast<unsigned char>(c)];
        if (!k) {
            if (vika) *vika = c;
            return std::nullopt;
        }
        out += k;
    }
    return out;
}

std::string sepa09_Aikaleima(std::time_t hetki) {
    std::tm tm{};
    if (!localtime_r(&hetki, &tm)) raise(err::Overflow, "the time cannot be shown in the local time zone");
    // The zone's offset at that instant, summer time included; seconds of it (old local mean
    // times) are beyond what the form can say and are left out.
    const long siirto = tm.tm_gmtoff;
    const long minuutit = (siirto < 0 ? -siirto : siirto) / 60;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, siirto < 0 ? '-' : '+', minuutit / 60, minuutit % 60);
    return buf;
}

std::optional<SepaVika> sepa09_TarkistaMaksaja(const Sepa09Asetukset& asetukset, SepaMaksaja& maksaja) {
    SepaOsoite osoite = asetukset.maksajanOsoite;
    return maksajanVika(asetukset, maksaja, osoite);
}

std::optional<SepaVika> sepa09_TarkistaMaksu(const Sepa09Asetukset& a, SepaMaksu& m) {
    // Every payment names its bank, as in the family's UTF-8 form.
    if (auto v = tarkistaMaksu(m, SepaMuoto{a.muoto == Sepa09Muoto::Sepa, true, true})) return v;
    if (!m.vero.empty())
        return SepaVika{"tax_text", "the additional text of a tax payment has no place in a pain.001.001.09 file"};
    SepaOsoite o{std::move(m.katu), std::move(m.kaupunki), std::move(m.maa)};
    auto v = osoitteenVika(o, a.perusmerkit);
    m.katu = std::move(o.katu), m.kaupunki = std::move(o.kaupunki), m.maa = std::move(o.maa);
    if (v) return v;
    if (a.perusmerkit) {
        if ((v = perusmerkkeina("name", m.nimi, 70, SepaTeksti::Vapaa))) return v;
        if ((v = perusmerkkeina("message", m.viesti, 140, SepaTeksti::Vapaa))) return v;
        if ((v = perusmerkkeina("personal_id", m.hetu, 35, SepaTeksti::Tunnus))) return v;
    }
    return std::nullopt;
}

std::string sepa09_Tiedosto(const Sepa09Asetukset& asetukset, SepaMaksaja maksaja, std::vector<SepaMaksu> maksut) {
    return kirjoita(tarkista(asetukset, std::move(maksaja), std::move(maksut)));
}

std::string sepa09_TiedostoTarkistetuista(const Sepa09Asetukset& asetukset, SepaMaksaja maksaja,
                                         std::vector<SepaMaksu> maksut) {
    return kirjoita(tarkista(asetukset, std::move(maksaja), std::move(maksut), true));
}

std::string sepa09_Lohkoista(const Sepa09Asetukset& yhteiset, std::string aloittajanNimi, std::string aloittajanTunnus,
                             std::vector<Sepa09Lohko> lohkot) {
    return kirjoita(tarkista(yhteiset, std::move(aloittajanNimi), std::move(aloittajanTunnus), std::move(lohkot)));
}

std::optional<SepaVika> sepa09_Perusmerkkeina(const char* kentta, std::string& arvo, std::size_t enintaan,
                                              SepaTeksti laji) {
    return perusmerkkeina(kentta, arvo, enintaan, laji);
}

void sepa09_Tallenna(std::string_view polku, const Sepa09Asetukset& asetukset, SepaMaksaja maksaja,
                     std::vector<SepaMaksu> maksut) {
    const Tarkistettu t = tarkista(asetukset, std::move(maksaja), std::move(maksut));
    // A file that cannot be saved would use up its identifiers for nothing.
    const fs::path kohde = platform::files::HostPath(polku);
    std::error_code ec;
    if (fs::is_directory(kohde, ec)) raise(err::PathFileAccess, std::string(polku) + " is a folder");
    const fs::path kansio = fs::absolute(kohde, ec).parent_path();
    if (!fs::is_directory(kansio, ec))
        raise(err::PathNotFound, "the folder " + platform::files::FromHost(kansio) + " does not exist");
    platform::files::WriteAll(polku, kirjoita(t));
}

}  // namespace kr
