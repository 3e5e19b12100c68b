// The credit-transfer file through a handle. The handle records the payments in the order the
// caller gives them and checks each against its form; the file itself is made only when the
// caller finishes it, so that every identifier is drawn at once and only a whole file is ever
// written.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "boundary.hpp"
#include "kuvero.h"
#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_file.hpp"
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

constexpr int kEnintaanTapahtumia = 32767;  // the header's count is a 16-bit integer

}  // namespace

struct kuvero_sepa {
    std::string polku;  // Windows-1252; empty: memory only
    std::string nimi, tunnus, eraKirjaus;
    Asetukset asetukset;
    Lohko auki = Lohko::Ei;
    int lohkonMaksuja = 0;
    int tapahtumia = 0;
    std::int64_t tunnuksia = 0;  // payment-information identifiers the writers will draw
    bool valmis = false;
    std::vector<std::function<void(OutputFile&)>> vaiheet;
};

namespace {

void kaytettavissa(kuvero_sepa* f) {
    if (!f) throw VaaraArgumentti{"the file handle is NULL"};
    if (f->valmis) throw Epaonnistui{KUVERO_WRONG_ORDER, 0, "the file is already finished", 0};
}

[[noreturn]] void jarjestys(const std::string& miksi) { throw Epaonnistui{KUVERO_WRONG_ORDER, 0, miksi, 0}; }

bool tyhja(const std::optional<std::string>& s) { return !s || s->find_first_not_of(' ') == std::string::npos; }

// A debtor as the writers take it; a field the form does not write must be empty.
struct Maksaja {
    std::string pvm, nimi, bkPtyId, iban, bic;
};
Maksaja maksaja(const kuvero_debtor* d, bool nimellinen) {
    if (!d) throw VaaraArgumentti{"the debtor is NULL"};
    Maksaja m{ansiksi(d->date, "debtor.date"), {}, ansiksi(d->bank_party_id, "debtor.bank_party_id"),
              ansiksi(d->iban, "debtor.iban"), ansiksi(d->bic, "debtor.bic")};
    const auto nimi = ansiksiTaiNull(d->name, "debtor.name");
    if (nimellinen) {
        if (!nimi) throw VaaraArgumentti{"debtor.name is NULL: a SEPA batch names the payer"};
        m.nimi = *nimi;
    } else if (!tyhja(nimi)) {
        throw VaaraArgumentti{"debtor.name is not written in the domestic form: leave it NULL"};
    }
    return m;
}

struct Maksu {
    double summa = 0;
    std::string nimi, iban, bic;
    std::optional<std::string> viite, viesti, vero, katu, kaupunki, maa, hetu;
};
Maksu maksu(const kuvero_payment* p, bool sepa) {
    if (!p) throw VaaraArgumentti{"the payment is NULL"};
    Maksu m;
    if (!std::isfinite(p->amount)) throw VaaraArgumentti{"payment.amount is not a finite number"};
    m.summa = p->amount;
    m.nimi = ansiksi(p->name, "payment.name");
    m.iban = ansiksi(p->iban, "payment.iban");
    m.bic = ansiksiTaiNull(p->bic, "payment.bic").value_or("");
    m.viite = ansiksiTaiNull(p->reference, "payment.reference");
    m.viesti = ansiksiTaiNull(p->message, "payment.message");
    m.vero = ansiksiTaiNull(p->tax_text, "payment.tax_text");
    m.katu = ansiksiTaiNull(p->street, "payment.street");
    m.kaupunki = ansiksiTaiNull(p->town, "payment.town");
    m.maa = ansiksiTaiNull(p->country, "payment.country");
    m.hetu = ansiksiTaiNull(p->personal_id, "payment.personal_id");
    if (m.viite && m.viite->empty()) m.viite.reset();
    if (m.viite && !tyhja(m.viesti))
        throw VaaraArgumentti{"the payment carries a reference and a message: it carries one of them"};
    if (m.vero && !m.viite) throw VaaraArgumentti{"payment.tax_text goes with a reference"};
    if (sepa) {
        if (m.vero) throw VaaraArgumentti{"payment.tax_text: a SEPA batch has no tax payments"};
        if (m.hetu && m.hetu->empty()) m.hetu.reset();
    } else {
        for (const auto& [kentta, nimi] : {std::pair{&m.katu, "payment.street"}, std::pair{&m.kaupunki, "payment.town"},
                                           std::pair{&m.maa, "payment.country"}, std::pair{&m.hetu, "payment.personal_id"}})
            if (kentta->has_value() && !(*kentta)->empty())
                throw VaaraArgumentti{std::string(nimi) + " is written in the SEPA batch only: leave it NULL"};
    }
    return m;
}

// The payee's BIC as the writer will hand it back: found only when the creditor-agent rule
// names the bank (every payment, or an IBAN that does not begin with FI).
std::string saajanBic(const kuvero_sepa& f, Maksu& m) {
    if (f.asetukset.ainaBic == 1 || vb::UCase(vb::Left(m.iban, 2)) != "FI") {
        const Voimassa v(f.asetukset);
        sepa_BICtaiIBANista(m.bic, m.iban);
    }
    return m.bic;
}

void kotimainenViestiosa(OutputFile& o, const Maksu& m) {
    if (m.vero) SEPA_Tilisiirto_KotimaanVeroViite(o, *m.viite, *m.vero);
    else if (m.viite) SEPA_Tilisiirto_KotimaanViite(o, *m.viite);
    else if (m.viesti) SEPA_Tilisiirto_KotimaanViesti(o, *m.viesti);
}

// Records a payment of any form: the checks, the hand-back of the BIC, the step.
template <class Kirjoita>
int lisaaMaksu(kuvero_sepa* f, const kuvero_payment* p, char** bic, Lohko lohko, Kirjoita kirjoita) {
    Omistettu palautus;
    const int s = kutsu([&] {
        kaytettavissa(f);
        if (lohko != f->auki)
            jarjestys(lohko == Lohko::Ei       ? "a payment of its own cannot go inside a batch: end the batch first"
                      : lohko == Lohko::Sepa   ? "no SEPA batch is open: begin one first"
                                               : "no domestic batch is open: begin one first");
        Maksu m = maksu(p, lohko == Lohko::Sepa);
        if (f->tapahtumia >= kEnintaanTapahtumia)
            throw VaaraArgumentti{"at most 32767 payments go into one file"};
        saajanBic(*f, m);
        if (bic) palautus.aseta(utf8Kopio(m.bic));
        f->vaiheet.push_back([m = std::move(m), kirjoita](OutputFile& o) mutable { kirjoita(o, m); });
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

extern "C" {

int kuvero_SEPA_Tilisiirto_Aloita(const char* output_path, const char* initiator_name, const char* initiator_id,
                                  const char* batch_booking, kuvero_sepa** out) {
    kuvero_sepa* uusi = nullptr;
    const int s = kutsu([&] {
        vaadi(out, "the out-parameter");
        auto f = std::make_unique<kuvero_sepa>();
        f->polku = ansiksiTaiNull(output_path, "the output path").value_or("");
        if (output_path && f->polku.empty()) throw VaaraArgumentti{"the output path is empty"};
        f->nimi = ansiksi(initiator_name, "the initiating party's name");
        f->tunnus = ansiksi(initiator_id, "the initiating party's identifier");
        f->eraKirjaus = ansiksi(batch_booking, "the batch-booking text");
        f->asetukset = Asetukset::nyt();
        uusi = f.release();
    });
    if (out) *out = s == KUVERO_OK ? uusi : nullptr;
    if (s != KUVERO_OK) delete uusi;
    return s;
}

int kuvero_SEPA_Tilisiirto_KotimaanMaksu(kuvero_sepa* file, const kuvero_debtor* debtor, const kuvero_payment* payment,
                                         char** payee_bic) {
    // The debtor is checked first: a payment refused for its debtor records nothing.
    std::optional<Maksaja> m;
    const int s = kutsu([&] {
        kaytettavissa(file);
        m = maksaja(debtor, false);
    });
    if (s != KUVERO_OK) {
        if (payee_bic) *payee_bic = nullptr;
        return s;
    }
    return lisaaMaksu(file, payment, payee_bic, Lohko::Ei, [d = *m](OutputFile& o, Maksu& p) {
        SEPA_Tilisiirto_KotimaanMaksuAloita(o, d.pvm, d.bkPtyId, d.iban, d.bic, p.summa, p.bic, p.nimi, p.iban);
        kotimainenViestiosa(o, p);
        SEPA_Tilisiirto_KotimaanMaksuLopeta(o);
    });
}

int kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(kuvero_sepa* file, const kuvero_debtor* debtor) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is open: end it before the next begins");
        Maksaja d = maksaja(debtor, false);
        file->vaiheet.push_back([d = std::move(d)](OutputFile& o) {
            SEPA_Tilisiirto_KotimaanMaksuAloitaEra(o, d.pvm, d.bkPtyId, d.iban, d.bic);
        });
        file->auki = Lohko::Kotimainen;
        file->lohkonMaksuja = 0;
        ++file->tunnuksia;
    });
}

int kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(kuvero_sepa* file, const kuvero_payment* payment, char** payee_bic) {
    return lisaaMaksu(file, payment, payee_bic, Lohko::Kotimainen, [](OutputFile& o, Maksu& p) {
        SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(o, p.summa, p.bic, p.nimi, p.iban);
        kotimainenViestiosa(o, p);
        SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(o);
    });
}

int kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(kuvero_sepa* file) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Kotimainen) jarjestys("no domestic batch is open");
        if (file->lohkonMaksuja == 0) jarjestys("the batch holds no payment");
        file->vaiheet.push_back([](OutputFile& o) { SEPA_Tilisiirto_KotimaanMaksuLopetaEra(o); });
        file->auki = Lohko::Ei;
    });
}

int kuvero_SEPA_Tilisiirto_SepaEraAloita(kuvero_sepa* file, const kuvero_debtor* debtor, int salary) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is open: end it before the next begins");
        Maksaja d = maksaja(debtor, true);
        const bool palkka = salary != 0;
        file->vaiheet.push_back([d = std::move(d), palkka](OutputFile& o) {
            SEPA_Tilisiirto_SepaEraAloita(o, d.pvm, d.nimi, d.bkPtyId, d.iban, d.bic,
                                          palkka ? std::optional<std::string_view>("SALA") : std::nullopt);
        });
        file->auki = Lohko::Sepa;
        file->lohkonMaksuja = 0;
        ++file->tunnuksia;
    });
}

int kuvero_SEPA_Tilisiirto_SepaMaksu(kuvero_sepa* file, const kuvero_payment* payment, char** payee_bic) {
    return lisaaMaksu(file, payment, payee_bic, Lohko::Sepa, [](OutputFile& o, Maksu& p) {
        SepaMaksunLisat lisat;
        if (p.hetu) {
            lisat.yksityishenkilo = "x";
            lisat.henkilotunnus = *p.hetu;
        }
        if (p.viite) lisat.viite = *p.viite;
        SEPA_Tilisiirto_SepaMaksu(o, p.viesti.value_or(""), p.summa, p.bic, p.nimi, p.katu.value_or(""),
                                  p.kaupunki.value_or(""), p.maa.value_or(""), p.iban, lisat);
    });
}

int kuvero_SEPA_Tilisiirto_SepaEraLopeta(kuvero_sepa* file) {
    return kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Sepa) jarjestys("no SEPA batch is open");
        if (file->lohkonMaksuja == 0) jarjestys("the batch holds no payment");
        file->vaiheet.push_back([](OutputFile& o) { SEPA_Tilisiirto_SepaEraLopeta(o); });
        file->auki = Lohko::Ei;
    });
}

int kuvero_SEPA_Tilisiirto_Lopeta(kuvero_sepa* file, char** bytes, size_t* size) {
    Omistettu tavut;
    std::size_t koko = 0;
    const int s = kutsu([&] {
        kaytettavissa(file);
        if (file->auki != Lohko::Ei) jarjestys("a batch is still open: end it first");
        if (file->tapahtumia == 0) jarjestys("the file holds no payment");
        if (!file->polku.empty()) tarkistaKansio(file->polku);

        const Voimassa v(file->asetukset);
        std::string sisalto;
        {
            // Every identifier the file needs, drawn at once before a line is made.
            SepaTunnusvaraus varaus(1, file->tunnuksia);
            OutputFile o;
            o.openInMemory();
            SEPA_Tilisiirto_Aloita(o, static_cast<std::int16_t>(file->tapahtumia), file->nimi, file->tunnus,
                                   file->eraKirjaus);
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

}  // extern "C"
