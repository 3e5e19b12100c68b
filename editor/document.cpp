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

std::string_view tallennuksenLoppu(std::string_view teksti) {
    return teksti.ends_with("\r\n") ? std::string_view() : std::string_view("\r\n");
}

std::string lueTeksti(std::string_view path) { return platform::files::ReadOrdinaryFile(path); }

void lueTekstiLaatikkoon(std::string_view path, platform::TextStore& store) {
    // Opened with the checks of lueTeksti: a pipe or a device is refused before a byte is read.
    auto tiedosto = platform::files::OpenOrdinaryFile(path);
    const int fd = ::fileno(tiedosto.get());
    struct stat st {};
    bool luettu = false;
    if (::fstat(fd, &st) == 0 && st.st_size >= 0) {
        const auto koko = static_cast<std::size_t>(st.st_size);
        luettu = store.setTextFrom(koko, [&](char* kohde) {
            std::size_t on = 0;
            while (on < koko) {
                const ssize_t r = ::read(fd, kohde + on, koko - on);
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
    // A file that changed while it was read, or a read that failed: read again whole, which
    // takes what is there or reports the error as lueTeksti does.
    if (!luettu) store.setText(lueTeksti(path));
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
