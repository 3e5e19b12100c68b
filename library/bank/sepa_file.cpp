#include "library/bank/sepa_file.hpp"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/database.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/placement.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;
namespace db = platform::db;
using namespace text::literals;

namespace {

constexpr const char* kLocale = ";LANGID=0x041D;CP=1252;COUNTRY=0";

std::string pvm8(const vb::DateTime& t) {
    const auto p = vb::SplitDate(t.date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
    return buf;
}

std::string aika6(const vb::DateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
    return buf;
}

struct Laskuri {
    std::string polku;
    const char* taulu;
    std::int64_t alku;
};

std::int64_t alkuarvo(std::string_view projekti, const char* a, std::int64_t aArvo, const char* b, std::int64_t bArvo) {
    if (projekti == a) return aArvo;
    if (projekti == b) return bArvo;
    return 0;
}

std::string hakemisto(const std::string& kansio) {
    return kansio.empty() || kansio.back() == '\\' || kansio.back() == '/' ? kansio : kansio + "\\";
}

std::unique_ptr<db::Database> avaaTaiLuo(const std::string& polku) {
    if (pf::files::IsFile(polku)) return db::Database::open(polku);
    try {
        return db::Database::create(polku, kLocale);
    } catch (const VbError& e) {
        // Another program created the file a moment ago: use it.
        if (e.number() != db::err::AlreadyExists) throw;
        return db::Database::open(polku);
    }
}

// A failure of a counter names its file and folder: the database engine's "unable to open
// database file" says neither, nor that the folder is missing.
[[noreturn]] void laskuriEpaonnistui(const Laskuri& l) {
    const VbError e = toVbError(std::current_exception());
    const std::size_t erotin = l.polku.find_last_of("\\/");
    const std::string kansio = erotin == std::string::npos ? std::string() : l.polku.substr(0, erotin + 1);
    const std::string nimi = l.polku.substr(erotin == std::string::npos ? 0 : erotin + 1);
    // The folder as it was set, without the separator the path was joined with.
    const std::string naytto =
        kansio.size() > 1 && kansio[kansio.size() - 2] != ':' ? kansio.substr(0, kansio.size() - 1) : kansio;
    std::string kuvaus = "the counter file " + nimi + " in the folder " + (naytto.empty() ? "." : naytto);
    if (!kansio.empty() && !pf::files::IsDirectory(kansio)) kuvaus += " cannot be made: the folder does not exist";
    else kuvaus += ": " + e.description();
    raise(e.number(), kuvaus);
}

// Draws the next n numbers of a counter file and returns the first. The table test, the
// largest number and the new rows are all inside one immediate transaction, so programs
// drawing at once, even on a brand-new file, never get the same number or a missing table,
// and the numbers are on disk before anyone uses them. Every number is its own row.
std::int64_t nosta(const Laskuri& l, std::int64_t n = 1) try {
    std::unique_ptr<db::Database> d = avaaTaiLuo(l.polku);
    d->beginImmediate();
    try {
        const std::string t = std::string(l.taulu);
        if (!d->hasTable(t)) d->execute("CREATE TABLE [" + t + "] (" + t + " LONG)");
        // An index keeps the largest number a lookup however many numbers are drawn.
        d->execute("CREATE INDEX IF NOT EXISTS [" + t + "_suurin] ON [" + t + "] (" + t + ")");
        std::int64_t edellinen = l.alku;
        if (d->openQuery("SELECT 1 FROM " + t + " LIMIT 1")->recordCount() > 0) {
            auto q = d->openQuery("SELECT MAX(" + t + ") FROM " + t);
            const db::Value max = q->field(q->columns()[0]);
            edellinen = max ? std::stoll(*max) : 0;
        }
        const std::int64_t eka = edellinen + 1, vika = edellinen + n;
        if (n == 1)
            d->execute("INSERT INTO " + t + " (" + t + ") VALUES (?)", {std::to_string(eka)});
        else
            d->execute("WITH RECURSIVE c(x) AS (SELECT " + std::to_string(eka) + " UNION ALL SELECT x + 1 FROM c WHERE x < " +
                       std::to_string(vika) + ") INSERT INTO " + t + " (" + t + ") SELECT x FROM c");
        d->commit();
        return eka;
    } catch (...) {
        d->rollback();
        throw;
    }
} catch (...) {
    laskuriEpaonnistui(l);
}

// Numbers drawn ahead for the writers of one file.
struct Varaus {
    std::int64_t seuraava = 0, loppu = 0;  // [seuraava, loppu)
    bool ota(std::int64_t& n) {
        if (seuraava >= loppu) return false;
        n = seuraava++;
        return true;
    }
};
Varaus& msgVaraus() {
    static Varaus v;
    return v;
}
Varaus& pmtVaraus() {
    static Varaus v;
    return v;
}
// The business ID's digits while a reservation lives: read at its first identifier, not at each.
struct Numerot {
    bool varattu = false;
    std::optional<std::string> numerot;
};
Numerot& varauksenNumerot() {
    static Numerot n;
    return n;
}

Laskuri msgLaskuri() {
    return {hakemisto(g().gYrityksenHakemisto) + "sepamsg.oma", "MsgId",
            alkuarvo(g().gQWProjekti, "QP", 10000000, "QL", 20000000)};
}
Laskuri pmtLaskuri() {
    return {hakemisto(g().gYrityksenHakemisto) + "sepapmt.oma", "PmtInfId",
            alkuarvo(g().gQWProjekti, "QP", 11000000, "QL", 21000000)};
}

std::string luettuYtunnus() {
    const std::string kansio = hakemisto(g().gYrityksenHakemisto);
    std::string y;
    if (g().gQWProjekti == "QP") y = fe_LueIni(kansio + "perus.oma", "", "txtLYtunnus");
    else if (g().gQWProjekti == "QL") y = fe_LueIni(kansio + "pmaksaja.oma", "", "LY-TUNNUS");
    std::string numerot;
    for (char c : y)
        if (c >= '0' && c <= '9') numerot += c;
    return numerot;
}

std::string ytunnuksenNumerot() {
    Numerot& v = varauksenNumerot();
    if (!v.varattu) return luettuYtunnus();
    if (!v.numerot) v.numerot = luettuYtunnus();
    return *v.numerot;
}

std::string etuliite() {
    if (g().gQWProjekti == "QP") return "1-";
    if (g().gQWProjekti == "QL") return "2-";
    return {};
}

// Characters that XML 1.0 does not allow in a document at all.
bool kiellettyXml(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

bool fe_OnkoTaulu(std::string_view polku, std::string_view taulu) {
    try {
        auto d = db::Database::open(polku);
        return d->hasTable(taulu);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(2024, "euro:fe_OnkoTaulu", std::string(polku) + ":" + std::string(taulu));
        return false;
    }
}

std::string SEPA_Tilisiirto_VapaaMsgId() {
    return trappedNormalPointer(6008, "SEPA", "SEPA_Tilisiirto_VapaaMsgId", std::string(), [] {
        std::int64_t n;
        if (!msgVaraus().ota(n)) n = nosta(msgLaskuri());
        const std::string numerot = ytunnuksenNumerot();
        const vb::DateTime nyt = pf::Now();
        return etuliite() + numerot + "-" + pvm8(nyt) + aika6(nyt) + "-" + std::to_string(n);
    });
}

std::string SEPA_Tilisiirto_VapaaPmtInfId() {
    return trappedNormalPointer(6010, "SEPA", "SEPA_Tilisiirto_VapaaPmtInfId", std::string(), [] {
        std::int64_t n;
        if (!pmtVaraus().ota(n)) n = nosta(pmtLaskuri());
        const std::string numerot = ytunnuksenNumerot();
        return etuliite() + numerot + "-" + pvm8(pf::Now()) + "-" + std::to_string(n);
    });
}

SepaTunnusvaraus::SepaTunnusvaraus(std::int64_t viesteja, std::int64_t maksuryhmia) {
    if (viesteja < 0 || maksuryhmia < 0) raise(err::InvalidArgument);
    // Both are drawn before either is installed: a failure leaves no reservation behind.
    const std::int64_t m = viesteja ? nosta(msgLaskuri(), viesteja) : 0;
    const std::int64_t p = maksuryhmia ? nosta(pmtLaskuri(), maksuryhmia) : 0;
    msgVaraus() = {m, m + viesteja};
    pmtVaraus() = {p, p + maksuryhmia};
    varauksenNumerot() = {true, std::nullopt};
}

SepaTunnusvaraus::~SepaTunnusvaraus() {
    msgVaraus() = {};
    pmtVaraus() = {};
    varauksenNumerot() = {};
}

std::string svmigr_VapaaMessageId() {
    return trappedNormalPointer(6108, "SEPA", "svmigr_VapaaMessageId", std::string(), [] {
        const std::int64_t n = nosta({hakemisto(g().gJuurenPolku) + "svmigrmi.oma", "MsgId",
                                      alkuarvo(g().gQWProjekti, "QR", 10000000, "QM", 20000000)});
        const std::string etu = g().gQWProjekti == "QR" ? "KuveroI-" : g().gQWProjekti == "QM" ? "KuveroL-" : "";
        return etu + pvm8(pf::Now()) + "-" + std::to_string(n);
    });
}

std::string SEPA_Tilisiirto_Aikaleima() {
    return trappedNormalPointer(6009, "SEPA", "SEPA_Tilisiirto_Aikaleima", std::string(), [] {
        const vb::DateTime t = pf::Now();
        const auto p = vb::SplitDate(t.date);
        const char s = vb::locale().timeSeparator;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d%c%02d%c%02d+02:00", p.year, p.month, p.day, t.hour, s,
                      t.minute, s, t.second);
        std::string out = buf;
        for (auto& c : out)
            if (c == '.') c = ':';
        return out;
    });
}

std::string SEPA_Tilisiirto_Pvm(std::string_view pvm) {
    return trappedNormalPointer(6011, "SEPA", "SEPA_Tilisiirto_Pvm", std::string(), [&] {
        const auto d = vb::ReadDate(pvm);
        if (!d) return std::string(pvm);
        const auto p = vb::SplitDate(*d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
        return std::string(buf);
    });
}

std::string SEPA_Tilisiirto_Raha(double summa) {
    if (!std::isfinite(summa)) raise(err::Overflow);
    // An amount of whole cents, as every payment's is, has one text whatever the rounding: it
    // is made directly. The pattern's rounding of 15 digits can differ from the nearest cent only
    // half a cent away from one, far outside the margin taken here.
    const char erotin = vb::locale().decimal;
    if (summa >= 0 && summa < 1e12 && (erotin == ',' || erotin == '.')) {
        const double sentit = std::nearbyint(summa * 100);
        if (std::fabs(summa * 100 - sentit) < 1e-3) {
            const auto s = static_cast<std::int64_t>(sentit);
            char buf[32];
            const int n = std::snprintf(buf, sizeof buf, "%lld.%02d", static_cast<long long>(s / 100),
                                        static_cast<int>(s % 100));
            return std::string(buf, static_cast<std::size_t>(n));
        }
    }
    std::string teksti = vb::Format(summa, "0.00");
    for (auto& c : teksti)
        if (c == ',') c = '.';
    return teksti;
}

std::string sepa_IlmanSkandeja(std::string_view teksti) {
    return trappedNormalPointer(9534, "SEPA", "sepa_IlmanSkandeja", std::string(), [&] {
        static const std::string a = "åäáàâÅÄÁÀÂ"_a, e = "éèëêÉÈËÊ"_a, i = "ïíìîÏÍÌÎ"_a, o = "öóòõôÖÓÒÕÔ"_a,
                                 u = "üúùûÜÚÙÛ"_a, y = "ýÿÝŸ"_a, n = "ñÑ"_a, merkit = "´`¨~^"_a;
        std::string out;
        out.reserve(teksti.size());
        for (char c : teksti) {
            auto korvaa = [&](const std::string& joukko, char pieni) {
                const auto k = joukko.find(c);
                if (k == std::string::npos) return false;
                out += k < joukko.size() / 2 ? pieni : static_cast<char>(pieni - 32);
                return true;
            };
            if (korvaa(a, 'a') || korvaa(e, 'e') || korvaa(i, 'i') || korvaa(o, 'o') || korvaa(u, 'u') ||
                korvaa(y, 'y') || korvaa(n, 'n'))
                continue;
            if (merkit.find(c) != std::string::npos) out += "&apos;";
            else out += c;
        }
        return out;
    });
}

std::string sepa_XmlSuojattu(std::string_view teksti) {
    std::string out;
    out.reserve(teksti.size() + 16);
    for (char c : teksti) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default:
            // A control character that XML forbids would make the whole file unreadable.
            if (!kiellettyXml(static_cast<unsigned char>(c))) out += c;
        }
    }
    return out;
}

std::string sepa_Vapaateksti(std::string_view teksti) {
    const std::string suojattu = sepa_XmlSuojattu(teksti);
    if (g().gSepaUtf8 == "ok") return text::ansiToUtf8(suojattu);
    return vb::RTrim(text::ansiToOem(sepa_IlmanSkandeja(suojattu)));
}

namespace {

void alku(OutputFile& f, std::int64_t tapahtumia, std::string_view maksajanNimi, std::string_view bkPtyId,
          std::string_view eraKirjaus) {
    trappedNormalPointer(6007, "SEPA", "SEPA_Tilisiirto_Aloita", [&] {
        f.writeLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        f.writeLine("<Document  xmlns = \"urn:iso:std:iso:20022:tech:xsd:pain.001.001.02\" "
                    "xmlns:xsi = \"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xsi:schemaLocation = \"urn:iso:std:iso:20022:tech:xsd:pain.001.001.02 pain.001.001.02.xsd\">");
        f.writeLine("<pain.001.001.02>");
        f.writeLine("<GrpHdr>");
        f.writeLine("<MsgId>" + SEPA_Tilisiirto_VapaaMsgId() + "</MsgId>");
        f.writeLine("<CreDtTm>" + SEPA_Tilisiirto_Aikaleima() + "</CreDtTm>");
        f.writeLine("<BtchBookg>" + sepa_XmlSuojattu(eraKirjaus) + "</BtchBookg>");
        f.writeLine("<NbOfTxs>" + std::to_string(tapahtumia) + "</NbOfTxs>");
        f.writeLine("<Grpg>MIXD</Grpg>");
        f.writeLine("<InitgPty>");
        f.writeLine("<Nm>" + sepa_Vapaateksti(maksajanNimi) + "</Nm>");
        f.writeLine("<Id>");
        f.writeLine("<OrgId>");
        f.writeLine("<BkPtyId>" + sepa_XmlSuojattu(bkPtyId) + "</BkPtyId>");
        f.writeLine("</OrgId>");
        f.writeLine("</Id>");
        f.writeLine("</InitgPty>");
        f.writeLine("</GrpHdr>");
    });
}

}  // namespace

void SEPA_Tilisiirto_Aloita(OutputFile& f, std::int64_t tapahtumia, std::string_view maksajanNimi,
                            std::string_view bkPtyId, std::string_view eraKirjaus) {
    if (tapahtumia < -32768 || tapahtumia > 32767) raise(err::Overflow);
    alku(f, tapahtumia, maksajanNimi, bkPtyId, eraKirjaus);
}

void sepa_TiedostonAlku(OutputFile& f, std::int64_t tapahtumia, std::string_view maksajanNimi,
                        std::string_view bkPtyId, std::string_view eraKirjaus) {
    if (tapahtumia < 0 || tapahtumia > kSepaEnintaanTapahtumia) raise(err::Overflow);
    alku(f, tapahtumia, maksajanNimi, bkPtyId, eraKirjaus);
}

void SEPA_Tilisiirto_Lopeta(OutputFile& f) {
    trappedNormalPointer(6016, "SEPA", "SEPA_Tilisiirto_Lopeta", [&] {
        f.writeLine("</pain.001.001.02>");
        f.writeLine("</Document>");
    });
}

std::string fe_taginArvo(std::string_view rivi, std::string_view nimi) {
    return trappedNormalPointer(9541, "SEPA", "fe_taginArvo", std::string(), [&]() -> std::string {
        const std::int64_t alku = vb::InStr(1, rivi, "<" + std::string(nimi), vb::Compare::Text);
        if (alku == 0) return {};
        const std::int64_t gt = vb::InStr(alku, rivi, ">");
        if (gt == 0) return {};
        const std::int64_t loppu = vb::InStr(gt + 1, rivi, "</" + std::string(nimi), vb::Compare::Text);
        // The closing tag on another line leaves a negative length.
        if (loppu == 0) raise(err::InvalidArgument);
        return vb::Mid(rivi, gt + 1, loppu - gt - 1);
    });
}

namespace {

std::vector<std::string_view> rivit(const std::string& data) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from < data.size()) {
        std::size_t lf = data.find('\n', from);
        std::size_t end = lf == std::string::npos ? data.size() : lf;
        std::string_view r(data.data() + from, end - from);
        if (!r.empty() && r.back() == '\r') r.remove_suffix(1);
        out.push_back(r);
        from = lf == std::string::npos ? data.size() : lf + 1;
    }
    return out;
}

bool sisaltaa(std::string_view rivi, std::string_view mita) { return rivi.find(mita) != std::string_view::npos; }

}  // namespace

void SEPA_YhdisteleMaksutiedostot(std::string_view eka, std::string_view toka, std::string_view tulos) {
    const std::string a = pf::files::ReadOrdinaryFile(eka), b = pf::files::ReadOrdinaryFile(toka);
    const auto ra = rivit(a), rb = rivit(b);
    double yhteensa = 0;
    for (const auto* rs : {&ra, &rb})
        for (auto r : *rs)
            if (sisaltaa(r, "<NbOfTxs>")) yhteensa += std::strtod(fe_taginArvo(r, "NbOfTxs").c_str(), nullptr);

    std::string out;
    std::size_t i = 0;
    for (; i < ra.size() && !sisaltaa(ra[i], "<PmtInf>"); ++i) {
        if (sisaltaa(ra[i], "<NbOfTxs>")) out += "<NbOfTxs>" + vb::CStr(yhteensa) + "</NbOfTxs>\r\n";
        else out += std::string(ra[i]) + "\r\n";
    }
    if (i == ra.size()) raise(62, "Input past end of file");
    for (; i < ra.size() && !sisaltaa(ra[i], "</pain.001.001.02>"); ++i) out += std::string(ra[i]) + "\r\n";
    std::size_t j = 0;
    while (j < rb.size() && !sisaltaa(rb[j], "<PmtInf>")) ++j;
    if (j == rb.size()) raise(62, "Input past end of file");
    for (; j < rb.size(); ++j) out += std::string(rb[j]) + "\r\n";
    // Written whole and renamed into place: a failed join leaves no half-written output.
    pf::files::WriteAll(tulos, out);
}

}  // namespace kr
