#include "editor/journal.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/files.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"

namespace kr::editor {

namespace fs = std::filesystem;
using namespace text::literals;

namespace {

// The magic: a name, then bytes a text-mode copy or an ASCII transfer would change.
constexpr char kTaika[8] = {'K', 'V', 'R', 'J', '\r', '\n', '\x1a', '\n'};
constexpr std::uint32_t kVersio = 1;
constexpr std::uint32_t kSiemen = 0x4b56524a;
constexpr unsigned char kOtsake = 1, kMuutos = 2;
constexpr std::string_view kPaate = ".palautus";
// How long the writer gathers edits after the first pending one before it writes them.
constexpr auto kViive = std::chrono::milliseconds(400);

std::string syy(int e) {
    char puskuri[256];
    return ::strerror_r(e, puskuri, sizeof puskuri);
}

std::string nimi(const fs::path& p) { return platform::files::FromHost(p); }

std::int64_t nytNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- Encoding ----

void lisaaVarint(std::string& s, std::uint64_t v) {
    while (v >= 0x80) {
        s.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    s.push_back(static_cast<char>(v));
}

void lisaaLuku(std::string& s, std::uint64_t v, int tavuja) {
    for (int i = 0; i < tavuja; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

void lisaaTeksti(std::string& s, std::string_view t) {
    lisaaVarint(s, t.size());
    s.append(t);
}

// Reads the fields of a payload; any read past its end leaves ok false.
struct Purkaja {
    std::string_view s;
    std::size_t i = 0;
    bool ok = true;

    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int siirto = 0; siirto < 64; siirto += 7) {
            if (i >= s.size()) break;
            const auto b = static_cast<unsigned char>(s[i++]);
            v |= static_cast<std::uint64_t>(b & 0x7f) << siirto;
            if ((b & 0x80) == 0) return v;
        }
        ok = false;
        return 0;
    }
    std::uint64_t luku(int tavuja) {
        if (s.size() - i < static_cast<std::size_t>(tavuja)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int k = 0; k < tavuja; ++k) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i++])) << (8 * k);
        return v;
    }
    std::string teksti() {
        const std::uint64_t n = varint();
        if (!ok || n > s.size() - i) {
            ok = false;
            return {};
        }
        std::string t(s.substr(i, n));
        i += n;
        return t;
    }
};

// The checksum of a record: over its length and fixed fields, then over the inserted bytes,
// which the writer hands to the kernel from where they lie rather than copying them.
std::uint32_t tarkiste(std::string_view alku, std::string_view lisatty) {
    return XXH32(lisatty.data(), lisatty.size(), XXH32(alku.data(), alku.size(), kSiemen));
}

// ---- Reading ----

// Buffered reads of a journal file from its start, knowing how much is left.
class Lukija {
public:
    explicit Lukija(int fd) : fd_(fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) virhe = errno;
        else koko_ = static_cast<std::uint64_t>(st.st_size);
        if (::lseek(fd, 0, SEEK_SET) < 0 && virhe == 0) virhe = errno;
    }
    std::uint64_t jaljella() const { return koko_ > kohta_ ? koko_ - kohta_ : 0; }
    // Exactly n bytes, or false at the end of the file or on a read error (then virhe is set).
    bool lue(void* kohde, std::size_t n) {
        auto* k = static_cast<char*>(kohde);
        while (n > 0) {
            if (alku_ == loppu_) {
                if (n >= sizeof puskuri_) {  // a large payload goes straight to its place
                    const std::size_t r = luePala(k, n);
                    if (r == 0) return false;
                    k += r, n -= r, kohta_ += r;
                    continue;
                }
                loppu_ = luePala(puskuri_, sizeof puskuri_);
                alku_ = 0;
                if (loppu_ == 0) return false;
            }
            const std::size_t m = std::min(n, loppu_ - alku_);
            std::memcpy(k, puskuri_ + alku_, m);
            alku_ += m, k += m, n -= m, kohta_ += m;
        }
        return true;
    }
    int virhe = 0;

private:
    // Bytes read, 0 at the end of the file or on an error.
    std::size_t luePala(char* k, std::size_t n) {
        for (;;) {
            const ssize_t r = ::read(fd_, k, n);
            if (r >= 0) return static_cast<std::size_t>(r);
            if (errno != EINTR) {
                virhe = errno;
                return 0;
            }
        }
    }
    int fd_;
    std::uint64_t koko_ = 0, kohta_ = 0;
    char puskuri_[1 << 16];
    std::size_t alku_ = 0, loppu_ = 0;
};

// One whole record: its payload, and the length of the part before the inserted bytes. False
// at the end of the file and at a record that is torn or corrupt.
bool lueTietue(Lukija& l, std::string& sisalto, std::size_t& kiintea) {
    char pituus[10];
    std::size_t np = 0;
    std::uint64_t n = 0;
    for (;;) {
        if (np == sizeof pituus || !l.lue(pituus + np, 1)) return false;
        const auto b = static_cast<unsigned char>(pituus[np]);
        n |= static_cast<std::uint64_t>(b & 0x7f) << (7 * np);
        ++np;
        if ((b & 0x80) == 0) break;
    }
    // A length the file cannot hold is a torn or corrupt record, not a reason to allocate.
    if (n == 0 || n > l.jaljella() || l.jaljella() - n < 4) return false;
    sisalto.resize(n);
    unsigned char tark[4];
    if (!l.lue(sisalto.data(), n) || !l.lue(tark, 4)) return false;
    const auto laji = static_cast<unsigned char>(sisalto[0]);
    if (laji == kOtsake) {
        kiintea = n;
    } else if (laji == kMuutos) {
        Purkaja p{sisalto, 1};
        p.varint(), p.varint(), p.varint();
        if (!p.ok) return false;
        kiintea = p.i;
    } else {
        return false;
    }
    std::string alku(pituus, np);
    alku.append(sisalto, 0, kiintea);
    const std::uint32_t odotettu = static_cast<std::uint32_t>(tark[0]) | static_cast<std::uint32_t>(tark[1]) << 8 |
                                   static_cast<std::uint32_t>(tark[2]) << 16 | static_cast<std::uint32_t>(tark[3]) << 24;
    return tarkiste(alku, std::string_view(sisalto).substr(kiintea)) == odotettu;
}

struct Luettu {
    JournaalinPohja pohja;
    std::int64_t muutoksia = 0;
    std::int64_t aikaNs = 0;
    std::string vika;  // the header cannot be read, or the file cannot
};

// Reads a journal: its header, then its whole edit records in order, each handed to
// kunkin(at, poistettu, lisatty) until that returns false.
template <class F>
Luettu lueJournaali(int fd, F&& kunkin) {
    Luettu r;
    Lukija l(fd);
    char taika[sizeof kTaika];
    std::string sisalto;
    std::size_t kiintea = 0;
    const auto lukuvirhe = [&] {
        r.vika = "Lukuvirhe: "_a + syy(l.virhe);
        return r;
    };
    if (l.virhe != 0) return lukuvirhe();
    if (!l.lue(taika, sizeof taika)) {
        if (l.virhe != 0) return lukuvirhe();
        r.vika = "Otsake on vajaa";
        return r;
    }
    if (std::memcmp(taika, kTaika, sizeof taika) != 0) {
        r.vika = "Tiedosto ei ole palautusjournaali";
        return r;
    }
    if (!lueTietue(l, sisalto, kiintea) || static_cast<unsigned char>(sisalto[0]) != kOtsake) {
        if (l.virhe != 0) return lukuvirhe();
        r.vika = "Otsake on vajaa tai vioittunut";
        return r;
    }
    Purkaja p{sisalto, 1};
    const auto versio = static_cast<std::uint32_t>(p.luku(4));
    if (p.ok && versio != kVersio) {
        r.vika = "Tuntematon journaalin versio " + std::to_string(versio);
        return r;
    }
    const auto luotu = static_cast<std::int64_t>(p.luku(8));
    JournaalinPohja& b = r.pohja;
    b.polku = p.teksti();
    b.koko = static_cast<std::int64_t>(p.luku(8));
    b.muutettuNs = static_cast<std::int64_t>(p.luku(8));
    b.tiivisteAla = p.luku(8);
    b.tiivisteYla = p.luku(8);
    b.muoto = p.teksti();
    b.pituus = static_cast<std::int64_t>(p.luku(8));
    if (!p.ok || b.pituus < 0) {
        r.pohja = {};
        r.vika = "Otsake on vioittunut";
        return r;
    }
    std::int64_t ms = 0;
    while (lueTietue(l, sisalto, kiintea) && static_cast<unsigned char>(sisalto[0]) == kMuutos) {
        Purkaja m{sisalto, 1};
        ms += static_cast<std::int64_t>(m.varint());
        const std::uint64_t at = m.varint(), poistettu = m.varint();
        ++r.muutoksia;
        if (!kunkin(at, poistettu, std::string_view(sisalto).substr(kiintea))) break;
    }
    if (l.virhe != 0) return lukuvirhe();
    r.aikaNs = luotu + ms * 1'000'000;
    return r;
}

// A text edited in place through a gap at the last edit: a run of edits near one another, as
// typing makes, moves only the bytes between them, never the whole text.
class Rako {
public:
    explicit Rako(std::string& s) : s_(s), alku_(s.size()), loppu_(s.size()) {}
    void korvaa(std::size_t at, std::size_t poistettu, std::string_view lisatty) {
        siirra(at);
        loppu_ += poistettu;
        if (loppu_ - alku_ < lisatty.size()) kasvata(lisatty.size());
        std::memcpy(s_.data() + alku_, lisatty.data(), lisatty.size());
        alku_ += lisatty.size();
    }
    void valmis() {
        siirra(alku_ + (s_.size() - loppu_));
        s_.resize(alku_);
    }

private:
    void siirra(std::size_t at) {
        if (alku_ == loppu_) {
            alku_ = loppu_ = at;
        } else if (at < alku_) {
            const std::size_t n = alku_ - at;
            std::memmove(s_.data() + loppu_ - n, s_.data() + at, n);
            alku_ -= n, loppu_ -= n;
        } else if (at > alku_) {
            const std::size_t n = at - alku_;
            std::memmove(s_.data() + alku_, s_.data() + loppu_, n);
            alku_ += n, loppu_ += n;
        }
    }
    void kasvata(std::size_t tarve) {
        const std::size_t vanha = s_.size(), hanta = vanha - loppu_;
        const std::size_t lisa = std::max({tarve, vanha / 8, std::size_t{4096}});
        s_.resize(vanha + lisa);
        std::memmove(s_.data() + loppu_ + lisa, s_.data() + loppu_, hanta);
        loppu_ += lisa;
    }
    std::string& s_;
    std::size_t alku_, loppu_;  // the gap
};

// ---- Folders and files ----

// Makes a folder and any missing parents with mode 0700; 0 or the errno of the failure.
int teeKansio(const fs::path& kansio) {
    struct stat st {};
    if (::stat(kansio.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const fs::path ylempi = kansio.parent_path();
    if (!ylempi.empty() && ylempi != kansio)
        if (const int e = teeKansio(ylempi); e != 0) return e;
    if (::mkdir(kansio.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

int kaikkiKirjoitettu(int fd, std::vector<iovec>& palat, std::size_t& kirjoitettu) {
    std::size_t i = 0;
    while (i < palat.size()) {
        const int maara = static_cast<int>(std::min<std::size_t>(palat.size() - i, IOV_MAX));
        const ssize_t r = ::writev(fd, palat.data() + i, maara);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) return ENOSPC;
        kirjoitettu += static_cast<std::size_t>(r);
        auto jaljella = static_cast<std::size_t>(r);
        while (i < palat.size() && jaljella >= palat[i].iov_len) jaljella -= palat[i++].iov_len;
        if (jaljella > 0) {
            palat[i].iov_base = static_cast<char*>(palat[i].iov_base) + jaljella;
            palat[i].iov_len -= jaljella;
        }
    }
    return 0;
}

int synkronoi(int fd, bool kaikki) {
    int r;
    while ((r = kaikki ? ::fsync(fd) : ::fdatasync(fd)) != 0 && errno == EINTR) {
    }
    return r == 0 ? 0 : errno;
}

// A name no other journal has: this process, this instant and a count within the process.
std::string uusiNimi() {
    static std::atomic<std::uint64_t> laskuri{0};
    const std::uint64_t osat[4] = {static_cast<std::uint64_t>(::getpid()), static_cast<std::uint64_t>(nytNs()),
                                   static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                                   laskuri.fetch_add(1)};
    char n[64];
    std::snprintf(n, sizeof n, "muistio-%llu-%016llx", static_cast<unsigned long long>(osat[0]),
                  static_cast<unsigned long long>(XXH64(osat, sizeof osat, kSiemen)));
    return std::string(n) + std::string(kPaate);
}

struct Muutos {
    std::int64_t at = 0, poistettu = 0;
    std::string lisatty;
};

// Joins an edit to the pending one before it when the new edit's removed range ends where the
// pending edit's inserted text ends (typing on, backspacing, overtyping the last characters).
bool yhdista(Muutos& m, std::int64_t at, std::int64_t poistettu, std::string_view lisatty) {
    const auto n = static_cast<std::int64_t>(m.lisatty.size());
    if (at + poistettu != m.at + n) return false;
    if (at >= m.at) {
        m.lisatty.resize(static_cast<std::size_t>(at - m.at));
        m.lisatty.append(lisatty);
    } else {
        // The new edit removes all the pending insertion and text before it, which stood just
        // as it does now before the pending edit.
        m.poistettu += m.at - at;
        m.at = at;
        m.lisatty.assign(lisatty);
    }
    return true;
}

}  // namespace

// ---- The folder ----

fs::path journaalikansio() {
    fs::path perusta;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x == '/') {
        perusta = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        perusta = fs::path(h) / ".local" / "state";
    } else {
        passwd pw{}, *tulos = nullptr;
        char puskuri[4096];
        if (::getpwuid_r(::getuid(), &pw, puskuri, sizeof puskuri, &tulos) == 0 && tulos && pw.pw_dir && *pw.pw_dir)
            perusta = fs::path(pw.pw_dir) / ".local" / "state";
    }
    if (perusta.empty()) return {};
    fs::path kansio = perusta / "kuvero-ruzarir";
    if (teeKansio(kansio) == 0) {
        // Journals hold what the user typed: no one else reads them.
        struct stat st {};
        if (::stat(kansio.c_str(), &st) == 0 && (st.st_mode & 07777) != 0700) ::chmod(kansio.c_str(), 0700);
    }
    return kansio;
}

// ---- The journal ----

struct Palautusjournaali::Tila {
    fs::path kansio;

    // Under `lukko`: what the editor's thread and the writer share.
    std::mutex lukko;
    std::condition_variable herata;     // the writer: edits, a request or the end
    std::condition_variable valmistui;  // tahdista(): a request done
    std::vector<Muutos> jono;
    JournaalinPohja pohja;
    bool kirjaa = true;        // recording (not after poista() until aloita())
    bool epaonnistunut = false;
    bool kirjoittaa = false;   // the writer has edits in hand
    bool lopeta = false;
    std::uint64_t pyydetty = 0, valmis = 0;  // tahdista() requests made and done
    fs::path tiedosto;         // written by the editor's thread only
    fs::path ehdokas;          // the name of the next journal file
    std::function<void(const std::string&)> kun;

    // Under `tiedostoLukko`, which is taken before `lukko`: the open file. aloita() and poista()
    // take it too, so that a file is never removed in the middle of a write.
    std::mutex tiedostoLukko;
    int fd = -1;
    fs::path auki;
    std::int64_t luotuNs = 0;
    std::int64_t viimeMs = 0;    // the time of the last record written, ms after luotuNs
    std::uint64_t kirjoitettu = 0;  // the end of the last whole record

    std::thread saie;

    void kirjoittaja();
    std::string kirjoitaJono();
    std::string sulje(bool poistaTiedosto);
    std::string epaonnistui(const std::string& viesti);
    void ilmoita(const std::string& viesti);
};

Palautusjournaali::Palautusjournaali(fs::path kansio) : t_(std::make_unique<Tila>()) {
    t_->kansio = std::move(kansio);
    t_->ehdokas = t_->kansio / uusiNimi();
    t_->saie = std::thread([t = t_.get()] { t->kirjoittaja(); });
}

Palautusjournaali::~Palautusjournaali() {
    {
        std::lock_guard lk(t_->lukko);
        t_->lopeta = true;
    }
    t_->herata.notify_one();
    t_->saie.join();
    std::lock_guard f(t_->tiedostoLukko);
    t_->sulje(false);
}

const fs::path& Palautusjournaali::tiedosto() const { return t_->tiedosto; }

void Palautusjournaali::kunEpaonnistuu(std::function<void(const std::string&)> f) {
    std::lock_guard lk(t_->lukko);
    t_->kun = std::move(f);
}

void Palautusjournaali::aloita(const JournaalinPohja& pohja) {
    std::string virhe;
    {
        std::lock_guard f(t_->tiedostoLukko);
        virhe = t_->sulje(true);
        std::lock_guard lk(t_->lukko);
        t_->jono.clear();
        t_->pohja = pohja;
        t_->kirjaa = true;
        t_->epaonnistunut = false;
        t_->tiedosto.clear();
        t_->ehdokas = t_->kansio / uusiNimi();
    }
    if (!virhe.empty()) t_->ilmoita(virhe);
}

void Palautusjournaali::poista() {
    std::string virhe;
    {
        std::lock_guard f(t_->tiedostoLukko);
        virhe = t_->sulje(true);
        std::lock_guard lk(t_->lukko);
        t_->jono.clear();
        t_->kirjaa = false;
        t_->tiedosto.clear();
    }
    if (!virhe.empty()) t_->ilmoita(virhe);
}

void Palautusjournaali::muutos(std::int64_t at, std::int64_t poistettu, std::string_view lisatty) {
    Tila& t = *t_;
    std::string virhe;
    {
        std::lock_guard lk(t.lukko);
        if (!t.kirjaa || t.epaonnistunut) return;
        try {
            if (t.tiedosto.empty()) t.tiedosto = t.ehdokas;
            if (at < 0 || poistettu < 0) {
                virhe = t.epaonnistui("Palautusjournaaliin ei voi kirjoittaa muutosta kohdassa "_a + std::to_string(at) +
                                      ", poistettu " + std::to_string(poistettu) + ": " + nimi(t.tiedosto));
            } else {
                const bool tyhja = t.jono.empty();
                if (tyhja || !yhdista(t.jono.back(), at, poistettu, lisatty))
                    t.jono.push_back(Muutos{at, poistettu, std::string(lisatty)});
                // The first pending edit wakes the writer; later ones wait with it.
                if (tyhja) t.herata.notify_one();
            }
        } catch (const std::bad_alloc&) {
            virhe = t.epaonnistui("Palautusjournaalin muisti loppui: "_a + nimi(t.tiedosto));
        }
    }
    if (!virhe.empty()) t.ilmoita(virhe);
}

bool Palautusjournaali::tahdista() {
    Tila& t = *t_;
    std::unique_lock lk(t.lukko);
    if (!t.epaonnistunut && (!t.jono.empty() || t.kirjoittaa)) {
        const std::uint64_t pyynto = ++t.pyydetty;
        t.herata.notify_one();
        t.valmistui.wait(lk, [&] { return t.valmis >= pyynto; });
    }
    return !t.epaonnistunut;
}

// Marks the journal failed and drops what is pending; returns the message, to be handed to
// the callback once no lock is held. Nothing is recorded, so nothing fails again, until the
// next aloita().
std::string Palautusjournaali::Tila::epaonnistui(const std::string& viesti) {
    epaonnistunut = true;
    jono.clear();
    return viesti;
}

void Palautusjournaali::Tila::ilmoita(const std::string& viesti) {
    std::function<void(const std::string&)> f;
    {
        std::lock_guard lk(lukko);
        f = kun;
    }
    if (!f) {
        std::fprintf(stderr, "%s\n", text::ansiToUtf8(viesti).c_str());
        return;
    }
    try {
        f(viesti);
    } catch (...) {
        // The editor's own handler failed; the writer thread has no caller to hand it to.
        std::fprintf(stderr, "%s\n", text::ansiToUtf8(viesti).c_str());
    }
}

// Closes the open journal file, removing it first when asked, while its lock still keeps
// another editor from taking it for an orphan. Under tiedostoLukko.
std::string Palautusjournaali::Tila::sulje(bool poistaTiedosto) {
    std::string virhe;
    if (fd >= 0) {
        if (poistaTiedosto && ::unlink(auki.c_str()) != 0 && errno != ENOENT)
            virhe = "Palautusjournaalia ei voi poistaa: "_a + nimi(auki) + ": " + syy(errno);
        ::close(fd);
        fd = -1;
    }
    auki.clear();
    kirjoitettu = 0;
    viimeMs = 0;
    return virhe;
}

void Palautusjournaali::Tila::kirjoittaja() {
    std::unique_lock lk(lukko);
    for (;;) {
        herata.wait(lk, [&] { return lopeta || !jono.empty() || pyydetty > valmis; });
        if (!lopeta && pyydetty <= valmis) {
            // Typing goes on: gather what follows for a moment, into one write and one sync.
            herata.wait_until(lk, std::chrono::steady_clock::now() + kViive,
                              [&] { return lopeta || pyydetty > valmis; });
        }
        const std::uint64_t kuittaa = pyydetty;
        const bool loppu = lopeta;
        lk.unlock();
        std::string viesti;
        {
            std::lock_guard f(tiedostoLukko);
            viesti = kirjoitaJono();
        }
        // Said before tahdista() returns, so that its false comes after the message.
        if (!viesti.empty()) ilmoita(viesti);
        lk.lock();
        kirjoittaa = false;
        valmis = std::max(valmis, kuittaa);
        valmistui.notify_all();
        if (loppu) return;
    }
}

// Writes the pending edits as records, creating the file first when there is none, and syncs.
// Under tiedostoLukko. Returns a failure's message to be reported.
std::string Palautusjournaali::Tila::kirjoitaJono() {
    std::vector<Muutos> era;
    JournaalinPohja b;
    fs::path polku;
    {
        std::lock_guard lk(lukko);
        if (jono.empty() || epaonnistunut || !kirjaa) return {};
        if (fd < 0) b = pohja;
        era.swap(jono);
        polku = tiedosto;
        kirjoittaa = true;
    }
    const auto epaonnistu = [&](std::string viesti) {
        std::lock_guard lk(lukko);
        return epaonnistui(viesti);
    };
    try {
        const std::int64_t nyt = nytNs();
        const bool uusi = fd < 0;
        std::string pienet;
        if (uusi) {
            if (kansio.empty())
                return epaonnistu("Palautusjournaalia ei voi luoda: ei kotikansiota eikä XDG_STATE_HOME-kansiota"_a);
            if (const int e = teeKansio(kansio); e != 0)
                return epaonnistu("Palautusjournaalia ei voi luoda: "_a + nimi(polku) + ": " + syy(e));
            fd = ::open(polku.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
            if (fd < 0) return epaonnistu("Palautusjournaalia ei voi luoda: "_a + nimi(polku) + ": " + syy(errno));
            auki = polku;
            // Held for the journal's whole life: a running editor's journal is no orphan.
            int r;
            while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (r != 0) {
                const int e = errno;
                ::unlink(auki.c_str());
                sulje(false);
                return epaonnistu("Palautusjournaalia ei voi lukita: "_a + nimi(polku) + ": " + syy(e));
            }
            luotuNs = nyt;
            viimeMs = 0;
            kirjoitettu = 0;
            pienet.append(kTaika, sizeof kTaika);
            std::string otsake(1, static_cast<char>(kOtsake));
            lisaaLuku(otsake, kVersio, 4);
            lisaaLuku(otsake, static_cast<std::uint64_t>(luotuNs), 8);
            lisaaTeksti(otsake, b.polku);
            lisaaLuku(otsake, static_cast<std::uint64_t>(b.koko), 8);
            lisaaLuku(otsake, static_cast<std::uint64_t>(b.muutettuNs), 8);
            lisaaLuku(otsake, b.tiivisteAla, 8);
            lisaaLuku(otsake, b.tiivisteYla, 8);
            lisaaTeksti(otsake, b.muoto);
            lisaaLuku(otsake, static_cast<std::uint64_t>(b.pituus), 8);
            const std::size_t alku = pienet.size();
            lisaaVarint(pienet, otsake.size());
            pienet += otsake;
            lisaaLuku(pienet, tarkiste(std::string_view(pienet).substr(alku), {}), 4);
        }

        // Each record: its length and fixed fields and, after the inserted bytes, its checksum.
        // The small parts gather in `pienet`; the inserted bytes are written from the edits.
        struct Pala {
            std::size_t alku, pituus;
            const std::string* lisatty;
        };
        std::vector<Pala> palat;
        const std::int64_t aiemmin = viimeMs;
        const std::int64_t ms = std::max<std::int64_t>((nyt - luotuNs) / 1'000'000, viimeMs);
        std::size_t kohta = 0;
        std::string kiintea;
        for (const Muutos& m : era) {
            kiintea.assign(1, static_cast<char>(kMuutos));
            lisaaVarint(kiintea, static_cast<std::uint64_t>(ms - viimeMs));
            viimeMs = ms;
            lisaaVarint(kiintea, static_cast<std::uint64_t>(m.at));
            lisaaVarint(kiintea, static_cast<std::uint64_t>(m.poistettu));
            const std::size_t alku = pienet.size();
            lisaaVarint(pienet, kiintea.size() + m.lisatty.size());
            pienet += kiintea;
            const std::uint32_t h = tarkiste(std::string_view(pienet).substr(alku), m.lisatty);
            palat.push_back({kohta, pienet.size() - kohta, &m.lisatty});
            kohta = pienet.size();
            lisaaLuku(pienet, h, 4);
        }
        std::vector<iovec> iov;
        iov.reserve(palat.size() * 2 + 1);
        for (const Pala& p : palat) {
            iov.push_back({pienet.data() + p.alku, p.pituus});
            if (!p.lisatty->empty()) iov.push_back({const_cast<char*>(p.lisatty->data()), p.lisatty->size()});
        }
        iov.push_back({pienet.data() + kohta, pienet.size() - kohta});

        std::size_t maara = 0;
        int e = kaikkiKirjoitettu(fd, iov, maara);
        if (e == 0) e = synkronoi(fd, false);
        if (e != 0) {
            viimeMs = aiemmin;
            if (uusi) {
                // Without a whole header the file is of no use to anyone.
                ::unlink(auki.c_str());
                sulje(false);
            } else if (::ftruncate(fd, static_cast<off_t>(kirjoitettu)) == 0) {
                synkronoi(fd, false);
            }
            return epaonnistu("Palautusjournaalia ei voi kirjoittaa: "_a + nimi(polku) + ": " + syy(e));
        }
        kirjoitettu += maara;
        if (uusi) {
            // The new file's name in its folder, on the disk once.
            const int kfd = ::open(kansio.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const int ke = kfd < 0 ? errno : synkronoi(kfd, true);
            if (kfd >= 0) ::close(kfd);
            if (ke != 0 && ke != EINVAL)
                return epaonnistu("Palautusjournaalia ei voi tallentaa kansioonsa: "_a + nimi(polku) + ": " + syy(ke));
        }
        return {};
    } catch (const std::exception& e) {
        // Memory, most likely: the journal has a hole all the same.
        return epaonnistu("Palautusjournaalia ei voi kirjoittaa: "_a + nimi(polku) + ": " + e.what());
    }
}

// ---- Finding and replaying ----

std::vector<LoydettyJournaali> orvotJournaalit(const fs::path& kansio) {
    std::vector<LoydettyJournaali> tulos;
    std::error_code ec;
    fs::directory_iterator it(kansio, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return tulos;
        raise(ec == std::errc::permission_denied ? err::PermissionDenied : err::PathFileAccess,
              ec.message() + ": " + nimi(kansio));
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path p = it->path();
        const std::string n = p.filename().string();
        if (n.starts_with('.') || !n.ends_with(kPaate)) continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno != ENOENT) tulos.push_back({p, {}, 0, 0, "Tiedostoa ei voi avata: " + syy(errno)});
            continue;
        }
        struct stat st {};
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            // Held: a running editor's journal.
            if (errno != EWOULDBLOCK) tulos.push_back({p, {}, 0, 0, "Tiedostoa ei voi lukita: " + syy(errno)});
        } else if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            // Removed by its editor as this looked.
        } else if (!S_ISREG(st.st_mode)) {
            tulos.push_back({p, {}, 0, 0, "Ei tavallinen tiedosto"});
        } else {
            Luettu r = lueJournaali(fd, [](std::uint64_t, std::uint64_t, std::string_view) { return true; });
            if (!r.vika.empty())
                r.aikaNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
            tulos.push_back({p, std::move(r.pohja), r.muutoksia, r.aikaNs, std::move(r.vika)});
        }
        ::close(fd);
    }
    if (ec) raise(err::PathFileAccess, ec.message() + ": " + nimi(kansio));
    std::sort(tulos.begin(), tulos.end(), [](const LoydettyJournaali& a, const LoydettyJournaali& b) {
        return a.aikaNs != b.aikaNs ? a.aikaNs > b.aikaNs : a.tiedosto < b.tiedosto;
    });
    return tulos;
}

bool toista(const fs::path& tiedosto, std::string& teksti, std::string* syyTeksti) {
    const auto ei = [&](std::string s) {
        if (syyTeksti) *syyTeksti = std::move(s);
        return false;
    };
    const int fd = ::open(tiedosto.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ei(nimi(tiedosto) + ": " + syy(errno));
    struct Sulkija {
        int fd;
        ~Sulkija() { ::close(fd); }
    } sulkija{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ei(nimi(tiedosto) + ": " + syy(errno));
    if (!S_ISREG(st.st_mode)) return ei(nimi(tiedosto) + ": Ei tavallinen tiedosto");

    // First every record is checked against the lengths it meets, so that a journal that does
    // not fit leaves the text as it was; then the records are applied.
    std::uint64_t pituus = teksti.size();
    std::int64_t sopivat = 0;
    std::string virhe;
    Luettu r = lueJournaali(fd, [&](std::uint64_t at, std::uint64_t poistettu, std::string_view lisatty) {
        if (at > pituus || poistettu > pituus - at) {
            virhe = "Muutos " + std::to_string(sopivat + 1) + " ei sovi tekstiin: kohta " + std::to_string(at) +
                    ", poistettu " + std::to_string(poistettu) + ", tekstin pituus " + std::to_string(pituus);
            return false;
        }
        pituus = pituus - poistettu + lisatty.size();
        ++sopivat;
        return true;
    });
    if (!r.vika.empty()) return ei(r.vika);
    if (static_cast<std::uint64_t>(r.pohja.pituus) != teksti.size())
        return ei("Teksti ei ole journaalin pohja: sen pituus on " + std::to_string(teksti.size()) +
                  ", journaalin pohjan " + std::to_string(r.pohja.pituus));
    if (!virhe.empty()) return ei(virhe);

    Rako rako(teksti);
    std::int64_t tehty = 0;
    Luettu toinen = lueJournaali(fd, [&](std::uint64_t at, std::uint64_t poistettu, std::string_view lisatty) {
        if (tehty == sopivat) return false;
        rako.korvaa(at, poistettu, lisatty);
        return ++tehty < sopivat;
    });
    rako.valmis();
    if (!toinen.vika.empty() || tehty != sopivat)
        return ei(toinen.vika.empty() ? "Journaali muuttui luettaessa" : toinen.vika);
    return true;
}

}  // namespace kr::editor
