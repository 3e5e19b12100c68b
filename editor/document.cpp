#include "editor/document.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <new>

#include "platform/files.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr::editor {

using namespace text::literals;

std::string suodatinNimi(std::string_view extension) {
    const std::string lower = vb::LCase(extension);
    if (lower == "oma") return "Määrittelytiedosto"_a;
    if (lower == "exe") return "Ohjelmat";
    if (lower == "lom") return "Lomakesovitus";
    if (lower == "*" || extension.size() < 2) return "Kaikki tiedostot";
    return std::string(extension) + "-tiedostot";
}

std::string lueTeksti(std::string_view path) { return platform::files::ReadOrdinaryFile(path); }

namespace {
// Reads the file from `ohita` on into the store as its whole text; false when it changed while
// it was read or a read failed (the caller then reads it the general way).
bool lueSuoraan(int fd, std::size_t koko, std::size_t ohita, platform::TextStore& store) {
    if (::lseek(fd, static_cast<off_t>(ohita), SEEK_SET) < 0) return false;
    const std::size_t maara = koko - ohita;
    return store.setTextFrom(maara, [&](char* kohde) {
        std::size_t on = 0;
        while (on < maara) {
            const ssize_t r = ::read(fd, kohde + on, maara - on);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            on += static_cast<std::size_t>(r);
        }
        // A file that grew meanwhile is read the general way.
        char yli;
        ssize_t r;
        while ((r = ::read(fd, &yli, 1)) < 0 && errno == EINTR) {
        }
        return r == 0;
    });
}

Utf8Tarkistus tarkista(const platform::TextStore& store) {
    Utf8Tarkistus t;
    store.withPieces([&](std::string_view a, std::string_view b) { t = tarkistaUtf8(Palat{a, b}); });
    return t;
}
}  // namespace

Tiedostomuoto lueTekstiLaatikkoon(std::string_view path, platform::TextStore& store) {
    // Opened with the checks of lueTeksti: a pipe or a device is refused before a byte is read.
    auto tiedosto = platform::files::OpenOrdinaryFile(path);
    const int fd = ::fileno(tiedosto.get());
    struct stat st {};
    std::size_t koko = 0;
    Merkki merkki;
    bool luettu = false;
    if (::fstat(fd, &st) == 0 && st.st_size >= 0) {
        koko = static_cast<std::size_t>(st.st_size);
        char alku[3];
        ssize_t n;
        while ((n = ::pread(fd, alku, sizeof alku, 0)) < 0 && errno == EINTR) {
        }
        if (n > 0) merkki = tavujarjestysmerkki(std::string_view(alku, static_cast<std::size_t>(n)));
    }
    Tiedostomuoto muoto;
    if (merkki.merkisto == Merkisto::Utf16Le || merkki.merkisto == Merkisto::Utf16Be) {
        // UTF-16 is held as UTF-8; a file that is not valid UTF-16 is its bytes, as ever.
        const std::string tavut = lueTeksti(path);
        auto utf8 = utf16ToUtf8(std::string_view(tavut).substr(merkki.pituus), merkki.merkisto == Merkisto::Utf16Be);
        if (utf8) {
            store.setText(*utf8);
            muoto.merkisto = merkki.merkisto;
        } else {
            store.setText(tavut);
        }
        luettu = true;
    } else if (koko > 0 || merkki.pituus == 0) {
        luettu = lueSuoraan(fd, koko, merkki.pituus, store);
    }
    // A file that changed while it was read, or a read that failed: read again whole, which
    // takes what is there or reports the error as lueTeksti does.
    if (!luettu) {
        const std::string tavut = lueTeksti(path);
        merkki = tavujarjestysmerkki(tavut);
        if (merkki.merkisto == Merkisto::Utf16Le || merkki.merkisto == Merkisto::Utf16Be) merkki = {};
        store.setText(std::string_view(tavut).substr(merkki.pituus));
    }
    if (muoto.merkisto == Merkisto::Ansi) {
        const Utf8Tarkistus t = tarkista(store);
        if (merkki.merkisto == Merkisto::Utf8Bom) {
            if (t.kelvollinen) muoto.merkisto = Merkisto::Utf8Bom;
            else store.setText(lueTeksti(path));  // not UTF-8 after all: every byte as it is
        } else if (t.kelvollinen && t.monitavuisia) {
            muoto.merkisto = Merkisto::Utf8;
        }
    }
    store.setEncoding(onUtf8(muoto.merkisto) ? platform::TextEncoding::Utf8 : platform::TextEncoding::Ansi);
    store.withPieces([&](std::string_view a, std::string_view b) {
        const Merkisto m = muoto.merkisto;
        muoto = rivinvaihdot(Palat{a, b}, m);
    });
    store.setLineBreak(muoto.rivinvaihto);
    return muoto;
}

// ---- Tallennettu ----

namespace {
XXH128_hash_t tiiviste(const platform::TextStore& store) {
    XXH128_hash_t h{};
    store.withPieces([&](std::string_view a, std::string_view b) {
        XXH3_state_t* tila = XXH3_createState();
        if (tila == nullptr) throw std::bad_alloc();
        XXH3_128bits_reset(tila);
        XXH3_128bits_update(tila, a.data(), a.size());
        XXH3_128bits_update(tila, b.data(), b.size());
        h = XXH3_128bits_digest(tila);
        XXH3_freeState(tila);
    });
    return h;
}
}  // namespace

std::pair<std::uint64_t, std::uint64_t> tekstinTiiviste(const platform::TextStore& store) {
    const XXH128_hash_t h = tiiviste(store);
    return {h.low64, h.high64};
}

Tallennettu& Tallennettu::operator=(std::string_view text) {
    const XXH128_hash_t h = XXH3_128bits(text.data(), text.size());
    pituus_ = static_cast<std::int64_t>(text.size());
    tiivisteAla_ = h.low64;
    tiivisteYla_ = h.high64;
    versio_ = 0;
    return *this;
}

void Tallennettu::asetaNykyinen(const platform::TextStore& store) {
    const XXH128_hash_t h = tiiviste(store);
    pituus_ = store.length();
    tiivisteAla_ = h.low64;
    tiivisteYla_ = h.high64;
    versio_ = store.revision();
}

bool Tallennettu::vastaa(const platform::TextStore& store) const {
    if (versio_ != 0 && store.revision() == versio_) return true;
    if (store.length() != pituus_) return false;
    const XXH128_hash_t h = tiiviste(store);
    return h.low64 == tiivisteAla_ && h.high64 == tiivisteYla_;
}

bool Tallennettu::operator==(std::string_view text) const {
    if (static_cast<std::int64_t>(text.size()) != pituus_) return false;
    const XXH128_hash_t h = XXH3_128bits(text.data(), text.size());
    return h.low64 == tiivisteAla_ && h.high64 == tiivisteYla_;
}

std::ostream& operator<<(std::ostream& out, const Tallennettu& t) {
    return out << "(a text of " << t.pituus_ << " bytes, XXH3-128 " << std::hex << t.tiivisteYla_ << t.tiivisteAla_
               << std::dec << ")";
}

}  // namespace kr::editor
