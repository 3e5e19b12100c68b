// The credit-transfer file through a handle. The handle records the payments in the order the
// caller gives them and checks each against its form; the file itself is made only when the
// caller finishes it, so that every identifier is drawn at once and only a whole file is ever
// written.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "boundary.hpp"
#include "kuvero.h"
#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_file.hpp"
#include "library/bank/sepa_pain09.hpp"
#include "library/bank/sepa_validation.hpp"
#include "platform/files.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

using namespace kr;
using namespace kr::capi;
namespace fs = std::filesystem;
using kr::platform::files::OutputFile;

namespace {

// The settings that shape a file, taken when it begins.
struct Asetukset {
    std::string projekti, yritys, juuri, utf8;
    std::int16_t ainaBic = 0;
    static Asetukset nyt() {
        return {g().gQWProjekti, g().gYrityksenHakemisto, g().gJuurenPolku, g().gSepaUtf8, g().gSepaAinaBIC};
    }
    void kayttoon() const {
        g().gQWProjekti = projekti;
        g().gYrityksenHakemisto = yritys;
        g().gJuurenPolku = juuri;
        g().gSepaUtf8 = utf8;
        g().gSepaAinaBIC = ainaBic;
    }
};

// While alive, the file's own settings are the process's; the caller's come back after.
class Voimassa {
public:
    explicit Voimassa(const Asetukset& a) : vanhat_(Asetukset::nyt()) { a.kayttoon(); }
    ~Voimassa() { vanhat_.kayttoon(); }

private:
    Asetukset vanhat_;
};

enum class Lohko { Ei, Kotimainen, Sepa };

}  // namespace

struct kuvero_sepa {
    std::string polku;  // Windows-1252; empty: memory only
    std::string nimi, tunnus, eraKirjaus;
    Asetukset asetukset;
    Lohko auki = Lohko::Ei;
    std::int64_t lohkonMaksuja = 0;
    std::int64_t tapahtumia = 0;
    std::int64_t tunnuksia = 0;  // payment-information identifiers the writers will draw
    bool valmis = false;
    std::vector<std::function<void(OutputFile&)>> vaiheet;  // the pain.001.001.02 file's steps
    // The pain.001.001.09 file: its blocks as the writer of that form takes them.
    bool pain09 = false;
    bool perusmerkit = false;
    std::vector<Sepa09Lohko> lohkot;
};

namespace {

void kaytettavissa(kuvero_sepa* f) {
    if (!f) throw VaaraArgumentti{"the file handle is NULL"};
    if (f->valmis) throw Epaonnistui{KUVERO_WRONG_ORDER, 0, "the file is already finished", 0};
}

[[noreturn]] void jarjestys(const std::string& miksi) { throw Epaonnistui{KUVERO_WRONG_ORDER, 0, miksi, 0}; }

// A struct of the caller's version of kuvero.h. Its leading size says how much of it there
// is: less than the first version is refused, and fields of a newer version than this
// library's are taken only when unset, since a value this library cannot honour must not be
// dropped in silence. A struct of more than 64 KiB is no version of it at all.
template <class T>
T rakenne(const T* p, const char* mika, std::size_t ensimmainenKoko) {
    if (!p) throw VaaraArgumentti{std::string(mika) + " is NULL"};
    const std::size_t koko = p->size;
    if (koko < ensimmainenKoko || koko > (64u << 10))
        throw VaaraArgumentti{std::string(mika) + ".size is " + std::to_string(koko) + ": set it to sizeof(kuvero_" +
                              (std::is_same_v<T, kuvero_payment> ? "payment" : "debtor") + "), " +
                              std::to_string(sizeof(T)) + " in this library"};
    const auto* tavut = reinterpret_cast<const unsigned char*>(p);
    for (std::size_t i = sizeof(T); i < koko; ++i)
        if (tavut[i] != 0)
            throw VaaraArgumentti{std::string(mika) + " sets a field of a newer kuvero.h (byte " + std::to_string(i) +
                                  " of " + std::to_string(koko) + "), which this library (" +
                                  std::to_string(sizeof(T)) + " bytes) cannot carry out"};
    T t{};
    std::memcpy(&t, p, std::min(koko, sizeof(T)));
    return t;
}
// The first sized versions' sizes, up to their last fields: they stay when fields are added.
constexpr std::size_t kMaksajaAluksi = offsetof(kuvero_debtor, bic) + sizeof(kuvero_debtor::bic);
constexpr std::size_t kMaksuAluksi = offsetof(kuvero_payment, personal_id) + sizeof(kuvero_payment::personal_id);

// The first interface's unsized structs, which the KUVERO_1 versions of the payment functions
// take: their layouts are fixed for ever, and each is the sized struct's first version without
// the size.
static_assert(sizeof(kuvero_debtor_v1) == 5 * sizeof(const char*));
static_assert(sizeof(kuvero_payment_v1) == sizeof(double) + 10 * sizeof(const char*));
static_assert(kMaksajaAluksi == sizeof(std::size_t) + sizeof(kuvero_debtor_v1));
static_assert(kMaksuAluksi == sizeof(std::size_t) + sizeof(kuvero_payment_v1));

// A struct of the first interface as the sized one of its first version, in `uusi`; NULL stays
// NULL, to be refused as the sized versions refuse it.
const kuvero_debtor* kokoon(const kuvero_debtor_v1* p, kuvero_debtor& uusi) {
    if (!p) return nullptr;
    uusi = kuvero_debtor{};
    uusi.size = kMaksajaAluksi;
    uusi.date = p->date;
    uusi.name = p->name;
    uusi.bank_party_id = p->bank_party_id;
    uusi.iban = p->iban;
    uusi.bic = p->bic;
    return &uusi;
}
const kuvero_payment* kokoon(const kuvero_payment_v1* p, kuvero_payment& uusi) {
    if (!p) return nullptr;
    uusi = kuvero_payment{};
    uusi.size = kMaksuAluksi;
    uusi.amount = p->amount;
    uusi.name = p->name;
    uusi.iban = p->iban;
    uusi.bic = p->bic;
    uusi.reference = p->reference;
    uusi.message = p->message;
    uusi.tax_text = p->tax_text;
    uusi.street = p->street;
    uusi.town = p->town;
    uusi.country = p->country;
    uusi.personal_id = p->personal_id;
    return &uusi;
}

std::string teksti(const char* p, const char* mika) { return ansiksiTaiNull(p, mika).value_or(""); }

// A fault the payment checks found, with the field: "payment.amount: a payment is at least 0,01".
[[noreturn]] void hylatty(const char* mika, const SepaVika& v) {
    throw VaaraArgumentti{std::string(mika) + "." + v.kentta + ": " + text::ansiToUtf8(v.syy)};
}

SepaMuoto muoto(const kuvero_sepa& f, bool sepa) {
    return {sepa, f.asetukset.utf8 == "ok", f.asetukset.ainaBic == 1};
}

// The pain.001.001.09 writer's settings for a block of the given form.
Sepa09Asetukset asetukset09(const kuvero_sepa& f, Lohko lohko) {
    Sepa09Asetukset a;
    a.muoto = lohko == Lohko::Sepa ? Sepa09Muoto::Sepa : lohko == Lohko::Kotimainen ? Sepa09Muoto::Kotimainen
                                                                                     : Sepa09Muoto::Yksittain;
    a.perusmerkit = f.perusmerkit;
    a.eraKirjaus = f.eraKirjaus == "true";
    return a;
}

// A debtor as the writers take it, checked as every door checks it. The pain.001.001.09 form
// names the debtor in every block, so there the name is required whatever the block.
SepaMaksaja maksaja(const kuvero_sepa& f, const kuvero_debtor* p, bool nimellinen, Lohko lohko) {
    const kuvero_debtor d = rakenne(p, "debtor", kMaksajaAluksi);
    SepaMaksaja m{ansiksi(d.date, "debtor.date"), teksti(d.name, "debtor.name"),
                  ansiksi(d.bank_party_id, "debtor.bank_party_id"), ansiksi(d.iban, "debtor.iban"),
                  ansiksi(d.bic, "debtor.bic")};
    if (const auto v = f.pain09 ? sepa09_TarkistaMaksaja(asetukset09(f, lohko), m)
                                : tarkistaMaksaja(m, nimellinen, f.asetukset.utf8 == "ok"))
        hylatty("debtor", *v);
    return m;
}

// The initiating party's texts in the basic character set, or the refusal naming them.
void aloittajaPerusmerkein(const kuvero_sepa& f, std::string& nimi, std::string& tunnus) {
    nimi = f.nimi, tunnus = f.tunnus;
    if (const auto v = sepa09_Perusmerkkeina("initiator_name", nimi, 70, SepaTeksti::Vapaa))
        throw VaaraArgumentti{v->kentta + ": " + text::ansiToUtf8(v->syy)};
    if (const auto v = sepa09_Perusmerkkeina("initiator_id", tunnus, 35, SepaTeksti::Tunnus))
        throw VaaraArgumentti{v->kentta + ": " + text::ansiToUtf8(v->syy)};
}

SepaMaksu maksu(const kuvero_sepa& f, const kuvero_payment* p, bool sepa) {
    const kuvero_payment q = rakenne(p, "payment", kMaksuAluksi);
    SepaMaksu m;
    m.summa = q.amount;
    m.nimi = ansiksi(q.name, "payment.name");
    m.iban = ansiksi(q.iban, "payment.iban");
    m.bic = teksti(q.bic, "payment.bic");
    m.viite = teksti(q.reference, "payment.reference");
    m.viesti = teksti(q.message, "payment.message");
    m.vero = teksti(q.tax_text, "payment.tax_text");
    m.katu = teksti(q.street, "payment.street");
    m.kaupunki = teksti(q.town, "payment.town");
    m.maa = teksti(q.country, "payment.country");
    m.hetu = teksti(q.personal_id, "payment.personal_id");
    // The payee's bank is found under the file's settings, as the writer would find it.
    const Voimassa v(f.asetukset);
    if (const auto vika = f.pain09 ? sepa09_TarkistaMaksu(asetukset09(f, sepa ? Lohko::Sepa : Lohko::Ei), m)
                                   : tarkistaMaksu(m, muoto(f, sepa)))
        hylatty("payment", *vika);
    return m;
}

void kotimainenViestiosa(OutputFile& o, const SepaMaksu& m) {
    if (!m.vero.empty()) SEPA_Tilisiirto_KotimaanVeroViite(o, m.viite, m.vero);
    else if (!m.viite.empty()) SEPA_Tilisiirto_KotimaanViite(o, m.viite);
    else SEPA_Tilisiirto_KotimaanViesti(o, m.viesti);
}

// Records a payment of any form: the checks, the hand-back of the BIC, the step. A payment of
// its own (yksin: its payer) is a block of its own in the pain.001.001.09 file.
template <class Kirjoita>
kuvero_status lisaaMaksu(kuvero_sepa* f, const kuvero_payment* p, char** bic, Lohko lohko, Kirjoita kirjoita,
                         const SepaMaksaja* yksin = nullptr) {
    Omistettu palautus;
    const kuvero_status s = kutsu([&] {
        kaytettavissa(f);
        if (lohko != f->auki)
            jarjestys(lohko == Lohko::Ei       ? "a payment of its own cannot go inside a batch: end the batch first"
                      : lohko == Lohko::Sepa   ? "no SEPA batch is open: begin one first"
                                               : "no domestic batch is open: begin one first");
        SepaMaksu m = maksu(*f, p, lohko == Lohko::Sepa);
        if (f->tapahtumia >= kSepaEnintaanTapahtumia)
            throw VaaraArgumentti{"the file holds as many payments as its header can count"};
        if (bic) palautus.aseta(utf8Kopio(m.bic));
        if (f->pain09) {
            if (yksin) f->lohkot.push_back({Sepa09Muoto::Yksittain, false, *yksin, {}, {}});
            f->lohkot.back().maksut.push_back(std::move(m));
        } else {
            f->vaiheet.push_back([m = std::move(m), kirjoita](OutputFile& o) mutable { kirjoita(o, m); });
        }
        ++f->tapahtumia;
        ++f->tunnuksia;
        ++f->lohkonMaksuja;
    });
    if (bic) *bic = kantaaTuloksen(s) ? palautus.anna() : nullptr;
    return s;
}

// The host folder of the output must take the file before any identifier is drawn: a file
// that cannot be saved would use them up for nothing.
void tarkistaKansio(const std::string& polku) {
    const fs::path kohde = platform::files::HostPath(polku);
    std::error_code ec;
    if (fs::is_directory(kohde, ec)) throw Epaonnistui{KUVERO_FAILED, err::PathFileAccess, "the output path is a folder", 0};
    fs::path kansio = fs::absolute(kohde, ec).parent_path();
    if (!fs::is_directory(kansio, ec))
        throw Epaonnistui{KUVERO_FAILED, err::PathNotFound, "the folder " + kansio.string() + " does not exist", 0};
    if (::access(kansio.c_str(), W_OK) != 0)
        throw Epaonnistui{KUVERO_FAILED, err::PermissionDenied, "the folder " + kansio.string() + " cannot be written", 0};
}

}  // namespace

// The payment functions are in the library twice (kuvero.h, VERSIONS AND COMPATIBILITY):
// name@KUVERO_1 takes the first interface's unsized structs, the default name@@KUVERO_1.3 the
// sized ones. Each is defined under a name of its own (name_v1, name_v13), which
// capi/kuvero.map keeps inside the library, and exported under the versioned name; a program
// linked now is bound to the default.
#define KUVERO_KAHDESTI(nimi) \
    __asm__(".symver " #nimi "_v1, " #nimi "@KUVERO_1\n\t.symver " #nimi "_v13, " #nimi "@@KUVERO_1.3")
KUVERO_KAHDESTI(kuvero_SEPA_Tilisiirto_KotimaanMaksu);
KUVERO_KAHDESTI(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra);
KUVERO_KAHDESTI(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu);
KUVERO_KAHDESTI(kuvero_SEPA_Tilisiirto_SepaEraAloita);
KUVERO_KAHDESTI(kuvero_SEPA_Tilisiirto_SepaMaksu);

extern "C" {

kuvero_status kuvero_SEPA_Tilisiirto_Aloita(const char* output_path, const char* initiator_name, const char* initiator_id,
                                            const char* batch_booking, kuvero_sepa** out) {
    kuvero_sepa* uusi = nullptr;
    const kuvero_status s = kutsu([&] {
        vaadi(out, "the out-parameter");
        auto f = std::make_unique<kuvero_sepa>();
        f->polku = ansiksiTaiNull(output_path, "the output path").value_or("");
        if (output_path && f->polku.empty()) throw VaaraArgumentti{"the output path is empty"};
        f->asetukset = Asetukset::nyt();
        // The group header's texts, checked as the tool checks its debtor's name and identifier.
        f->nimi = vb::Trim(ansiksi(initiator_name, "initiator_name"));
        f->tunnus = vb::Trim(ansiksi(initiator_id, "initiator_id"));
        const bool utf8 = f->asetukset.utf8 == "ok";
        if (f->nimi.empty()) throw VaaraArgumentti{"initiator_name: the initiating party's name is empty"};
        if (const auto v = sepaTekstinVika(f->nimi, 70, SepaTeksti::Vapaa, utf8))
            throw VaaraArgumentti{"initiator_name: " + text::ansiToUtf8(*v)};
        if (f->tunnus.empty()) throw VaaraArgumentti{"initiator_id: the initiating party's identifier is empty"};
        if (const auto v = sepaTekstinVika(f->tunnus, 35, SepaTeksti::Tunnus, utf8))
            throw VaaraArgumentti{"initiator_id: " + text::ansiToUtf8(*v)};
        f->eraKirjaus = ansiksi(batch_booking, "batch_booking");
        if (f->eraKirjaus != "true" && f->eraKirjaus != "false")
            throw VaaraArgumentti{"batch_booking: the batch-booking text is true or false"};
        uusi = f.release();
    });
    if (out) *out = s == KUVERO_OK ? uusi : nullptr;
    if (s != KUVERO_OK) delete uusi;
    return s;
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu_v13(kuvero_sepa* file, const kuvero_debtor* debtor,
                                                                  const kuvero_payment* payment, char** payee_bic) {
    // The debtor is checked first: a payment refused for its debtor records nothing.
    std::optional<SepaMaksaja> m;
    const kuvero_status s = kutsu([&] {
        kaytettavissa(file);
        m = maksaja(*file, debtor, false, Lohko::Ei);
    });
    if (s != KUVERO_OK) {
        if (payee_bic) *payee_bic = nullptr;
        return s;
    }
    return lisaaMaksu(file, payment, payee_bic, Lohko::Ei, [d = *m](OutputFile& o, SepaMaksu& p) {
        SEPA_Tilisiirto_KotimaanMaksuAloita(o, d.pvm, d.tunnus, d.iban, d.bic, p.summa, p.bic, p.nimi, p.iban);
        kotimainenViestiosa(o, p);
        SEPA_Tilisiirto_KotimaanMaksuLopeta(o);
    }, &*m);
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra_v13(kuvero_sepa* file,
                                                                           const kuvero_debtor* debtor) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is open: end it before the next begins");
        SepaMaksaja d = maksaja(*file, debtor, false, Lohko::Kotimainen);
        if (file->pain09) file->lohkot.push_back({Sepa09Muoto::Kotimainen, false, std::move(d), {}, {}});
        else
            file->vaiheet.push_back([d = std::move(d)](OutputFile& o) {
                SEPA_Tilisiirto_KotimaanMaksuAloitaEra(o, d.pvm, d.tunnus, d.iban, d.bic);
            });
        file->auki = Lohko::Kotimainen;
        file->lohkonMaksuja = 0;
        ++file->tunnuksia;
    });
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu_v13(kuvero_sepa* file,
                                                                            const kuvero_payment* payment,
                                                                            char** payee_bic) {
    return lisaaMaksu(file, payment, payee_bic, Lohko::Kotimainen, [](OutputFile& o, SepaMaksu& p) {
        SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(o, p.summa, p.bic, p.nimi, p.iban);
        kotimainenViestiosa(o, p);
        SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(o);
    });
}

kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(kuvero_sepa* file) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Kotimainen) jarjestys("no domestic batch is open");
        if (file->lohkonMaksuja == 0) jarjestys("the batch holds no payment");
        file->vaiheet.push_back([](OutputFile& o) { SEPA_Tilisiirto_KotimaanMaksuLopetaEra(o); });
        file->auki = Lohko::Ei;
    });
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaEraAloita_v13(kuvero_sepa* file, const kuvero_debtor* debtor,
                                                                  int salary) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is open: end it before the next begins");
        SepaMaksaja d = maksaja(*file, debtor, true, Lohko::Sepa);
        const bool palkka = salary != 0;
        if (file->pain09) file->lohkot.push_back({Sepa09Muoto::Sepa, palkka, std::move(d), {}, {}});
        else
            file->vaiheet.push_back([d = std::move(d), palkka](OutputFile& o) {
                SEPA_Tilisiirto_SepaEraAloita(o, d.pvm, d.nimi, d.tunnus, d.iban, d.bic,
                                              palkka ? std::optional<std::string_view>("SALA") : std::nullopt);
            });
        file->auki = Lohko::Sepa;
        file->lohkonMaksuja = 0;
        ++file->tunnuksia;
    });
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaMaksu_v13(kuvero_sepa* file, const kuvero_payment* payment,
                                                              char** payee_bic) {
    return lisaaMaksu(file, payment, payee_bic, Lohko::Sepa, [](OutputFile& o, SepaMaksu& p) {
        SepaMaksunLisat lisat;
        if (!p.hetu.empty()) {
            lisat.yksityishenkilo = "x";
            lisat.henkilotunnus = p.hetu;
        }
        if (!p.viite.empty()) lisat.viite = p.viite;
        SEPA_Tilisiirto_SepaMaksu(o, p.viesti, p.summa, p.bic, p.nimi, p.katu, p.kaupunki, p.maa, p.iban, lisat);
    });
}

kuvero_status kuvero_SEPA_Tilisiirto_SepaEraLopeta(kuvero_sepa* file) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Sepa) jarjestys("no SEPA batch is open");
        if (file->lohkonMaksuja == 0) jarjestys("the batch holds no payment");
        file->vaiheet.push_back([](OutputFile& o) { SEPA_Tilisiirto_SepaEraLopeta(o); });
        file->auki = Lohko::Ei;
    });
}

kuvero_status kuvero_SEPA_Tilisiirto_Lopeta(kuvero_sepa* file, char** bytes, size_t* size) {
    Omistettu tavut;
    std::size_t koko = 0;
    const kuvero_status s = kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is still open: end it first");
        if (file->tapahtumia == 0) jarjestys("the file holds no payment");
        if (!file->polku.empty()) tarkistaKansio(file->polku);

        const Voimassa v(file->asetukset);
        std::string sisalto;
        if (file->pain09) {
            std::string nimi = file->nimi, tunnus = file->tunnus;
            if (file->perusmerkit) aloittajaPerusmerkein(*file, nimi, tunnus);
            try {
                // A copy: a file that fails may be finished again.
                sisalto = sepa09_Lohkoista(asetukset09(*file, Lohko::Ei), std::move(nimi), std::move(tunnus),
                                           file->lohkot);
            } catch (const Sepa09Hylatty& h) {
                throw VaaraArgumentti{h.what()};
            }
        } else {
            // Every identifier the file needs, drawn at once before a line is made.
            SepaTunnusvaraus varaus(1, file->tunnuksia);
            OutputFile o;
            o.openInMemory();
            // Room for the whole file, so that a large one is not copied as it grows.
            o.reserve(4096 + static_cast<std::size_t>(file->tapahtumia) * 1536);
            sepa_TiedostonAlku(o, file->tapahtumia, file->nimi, file->tunnus, file->eraKirjaus);
            for (auto& vaihe : file->vaiheet) vaihe(o);
            SEPA_Tilisiirto_Lopeta(o);
            sisalto = o.takeBytes();
        }
        // A writer that reported a failure has left a file that is not whole: it goes nowhere.
        if (!kirjaus().raportit.empty()) {
            const PulmaRaportti& r = kirjaus().raportit.front();
            throw Epaonnistui{KUVERO_FAILED, r.number, text::ansiToUtf8(r.description), r.site};
        }
        if (!file->polku.empty()) platform::files::WriteAll(file->polku, sisalto);
        if (bytes) tavut.aseta(tavuKopio(sisalto));
        koko = sisalto.size();
        file->valmis = true;
    });
    if (bytes) *bytes = s == KUVERO_OK ? tavut.anna() : nullptr;
    if (size && s == KUVERO_OK) *size = koko;
    return s;
}

void kuvero_sepa_free(kuvero_sepa* file) { delete file; }

// The KUVERO_1 versions: the first interface's structs, taken as the first sized versions are.
KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu_v1(kuvero_sepa* file, const kuvero_debtor_v1* debtor,
                                                                 const kuvero_payment_v1* payment, char** payee_bic) {
    kuvero_debtor d;
    kuvero_payment p;
    return kuvero_SEPA_Tilisiirto_KotimaanMaksu_v13(file, kokoon(debtor, d), kokoon(payment, p), payee_bic);
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra_v1(kuvero_sepa* file,
                                                                          const kuvero_debtor_v1* debtor) {
    kuvero_debtor d;
    return kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra_v13(file, kokoon(debtor, d));
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu_v1(kuvero_sepa* file,
                                                                           const kuvero_payment_v1* payment,
                                                                           char** payee_bic) {
    kuvero_payment p;
    return kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu_v13(file, kokoon(payment, p), payee_bic);
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaEraAloita_v1(kuvero_sepa* file, const kuvero_debtor_v1* debtor,
                                                                 int salary) {
    kuvero_debtor d;
    return kuvero_SEPA_Tilisiirto_SepaEraAloita_v13(file, kokoon(debtor, d), salary);
}

KUVERO_API kuvero_status kuvero_SEPA_Tilisiirto_SepaMaksu_v1(kuvero_sepa* file, const kuvero_payment_v1* payment,
                                                             char** payee_bic) {
    kuvero_payment p;
    return kuvero_SEPA_Tilisiirto_SepaMaksu_v13(file, kokoon(payment, p), payee_bic);
}

kuvero_status kuvero_sepa_set_version(kuvero_sepa* file, kuvero_sepa_version version) {
    return kutsu([&] {
        kaytettavissa(file);
        const int arvo = enumArvo(version);
        if (arvo != KUVERO_SEPA_PAIN_001_001_02 && arvo != KUVERO_SEPA_PAIN_001_001_09)
            throw VaaraArgumentti{"version: " + std::to_string(arvo) +
                                  " is no form of the file (KUVERO_SEPA_PAIN_001_001_02 or KUVERO_SEPA_PAIN_001_001_09)"};
        const bool pain09 = arvo == KUVERO_SEPA_PAIN_001_001_09;
        if (pain09 == file->pain09) return;
        if (file->tunnuksia > 0) jarjestys("the form of the file is chosen before its first payment or batch");
        if (!pain09 && file->perusmerkit)
            throw VaaraArgumentti{"version: the basic character set goes with pain.001.001.09 only: turn it off first"};
        file->pain09 = pain09;
    });
}

kuvero_status kuvero_sepa_set_basic_characters(kuvero_sepa* file, int on) {
    return kutsu([&] {
        kaytettavissa(file);
        if ((on != 0) == file->perusmerkit) return;
        if (file->tunnuksia > 0) jarjestys("the character set of the file is chosen before its first payment or batch");
        if (on && !file->pain09)
            throw VaaraArgumentti{"on: the basic character set goes with pain.001.001.09 only: set that version first"};
        // The initiating party is known already: a text without a counterpart is named now.
        if (on) {
            std::string nimi, tunnus;
            aloittajaPerusmerkein(*file, nimi, tunnus);
        }
        file->perusmerkit = on != 0;
    });
}

}  // extern "C"
