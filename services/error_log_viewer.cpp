#include "services/error_log_viewer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/files.hpp"
#include "platform/printer.hpp"
#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::ControlDesign;
using pf::Kind;

namespace {

constexpr std::int64_t kListassaEnintaan = 500;  // the list holds the newest 501 entries
const std::string CRLF = "\r\n";

bool sisaltaa(std::string_view rivi, std::string_view mita) { return rivi.find(mita) != std::string_view::npos; }

// The line that begins an entry holds this.
constexpr std::string_view kMerkki = " - virheraportti";

bool rivinvaihto(char c) { return c == '\r' || c == '\n'; }

// Lines as the original platform's line input reads them: a line ends at CR, CR LF or LF, and
// what follows the last line end is a line too.
template <class F> void rivitAlueelta(std::string_view alue, F&& kasittele) {
    std::size_t a = 0;
    while (a < alue.size()) {
        std::size_t b = a;
        while (b < alue.size() && !rivinvaihto(alue[b])) ++b;
        kasittele(alue.substr(a, b - a));
        if (b < alue.size() && alue[b] == '\r' && b + 1 < alue.size() && alue[b + 1] == '\n') ++b;
        a = b + 1;
    }
}

// The summary of an entry, line by line.
struct Yhteenveto {
    std::string teksti;
    std::string_view edellinen;
    void rivi(std::string_view r) {
        if (sisaltaa(r, "Tulostettu: ")) teksti = r.size() > 12 ? std::string(r.substr(12)) : std::string();
        if (sisaltaa(r, "(virhe ")) {
            teksti += ' ';
            teksti += edellinen;
            teksti += ' ';
            teksti += r;
        }
        for (std::string_view k : {"Kutsurivi ", "Moduulista ", "Rutiinista "})
            if (sisaltaa(r, k)) {
                teksti += ' ';
                teksti += r;
            }
        edellinen = r;
    }
};

// Where each entry's first line begins in the log, and how much of the log there was. The log
// is read in large pieces and only the entry marks are looked for: a line is looked at only
// where a mark is found, since a log of a hundred thousand entries holds over a million lines.
struct Alut {
    std::vector<std::int64_t> alku;
    std::int64_t koko = 0;
};

Alut etsiAlut(std::FILE* f, const VirhelokinEdistyminen& edistyminen) {
    Alut out;
    struct stat st {};
    const std::int64_t arvio = ::fstat(::fileno(f), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    constexpr std::size_t kPala = 1 << 20;
    std::vector<char> buf(kPala);
    std::size_t kesken = 0;   // the unfinished last line of the previous piece, at the front
    std::size_t haettu = 0;   // the search has passed this much of the front
    std::int64_t pohja = 0;   // the file offset of buf[0]
    for (;;) {
        if (buf.size() - kesken < kPala / 2) buf.resize(buf.size() * 2);  // a line longer than a piece
        const std::size_t n = std::fread(buf.data() + kesken, 1, buf.size() - kesken, f);
        if (n == 0) {
            if (std::ferror(f)) raise(err::DeviceIO, "Lokia ei voitu lukea");
            break;
        }
        const std::size_t pit = kesken + n;
        const std::string_view kaikki(buf.data(), pit);
        for (std::size_t p = haettu; p < pit;) {
            const void* osuma = ::memmem(buf.data() + p, pit - p, kMerkki.data(), kMerkki.size());
            if (!osuma) break;
            p = static_cast<std::size_t>(static_cast<const char*>(osuma) - buf.data());
            std::size_t r = p;
            while (r > 0 && !rivinvaihto(kaikki[r - 1])) --r;
            const std::int64_t alku = pohja + static_cast<std::int64_t>(r);
            if (out.alku.empty() || out.alku.back() != alku) out.alku.push_back(alku);
            // One mark is enough for a line: go on from its end.
            while (p < pit && !rivinvaihto(kaikki[p])) ++p;
        }
        // Keep the last, unfinished line for the next piece; a mark may run across the seam.
        // What was kept before holds no line end.
        std::size_t loppu = pit;
        while (loppu > kesken && !rivinvaihto(kaikki[loppu - 1])) --loppu;
        if (loppu == kesken) loppu = 0;
        kesken = pit - loppu;
        if (loppu > 0) std::memmove(buf.data(), buf.data() + loppu, kesken);
        pohja += static_cast<std::int64_t>(loppu);
        haettu = kesken >= kMerkki.size() ? kesken - (kMerkki.size() - 1) : 0;
        out.koko += static_cast<std::int64_t>(n);
        if (edistyminen) edistyminen(out.koko, std::max(arvio, out.koko));
    }
    return out;
}

// The bytes from..to of the log as read a moment ago.
std::string_view lueAlue(std::FILE* f, std::int64_t from, std::int64_t to, std::string& buf) {
    buf.resize(static_cast<std::size_t>(to - from));
    std::size_t luettu = 0;
    while (luettu < buf.size()) {
        const ssize_t r = ::pread(::fileno(f), buf.data() + luettu, buf.size() - luettu,
                                  static_cast<off_t>(from + static_cast<std::int64_t>(luettu)));
        if (r < 0 && errno == EINTR) continue;
        // A log cut short since it was counted cannot be read as counted either.
        if (r <= 0) raise(err::DeviceIO, "Lokia ei voitu lukea");
        luettu += static_cast<std::size_t>(r);
    }
    return buf;
}

// One reading: the entries counted, then the summaries from entry ekaYhteenveto(count) on
// (none when it is 0 or past the count) and the lines of the entry asked for.
VirhelokinLuku lue(const std::string& path, const std::function<std::int64_t(std::int64_t)>& ekaYhteenveto,
                   std::int64_t entry, const VirhelokinEdistyminen& edistyminen) {
    const auto f = pf::files::OpenOrdinaryFile(text::utf8ToAnsi(path));
    const Alut a = etsiAlut(f.get(), edistyminen);
    VirhelokinLuku out;
    out.entries = static_cast<std::int64_t>(a.alku.size());
    const auto alueenLoppu = [&](std::int64_t k) {  // k: 1-based
        return k < out.entries ? a.alku[static_cast<std::size_t>(k)] : a.koko;
    };
    std::string buf;
    const std::int64_t eka = ekaYhteenveto(out.entries);
    if (eka > 0 && eka <= out.entries) {
        out.firstSummary = eka;
        out.summaries.reserve(static_cast<std::size_t>(out.entries - eka + 1));
        for (std::int64_t k = eka; k <= out.entries; ++k) {
            Yhteenveto yv;
            rivitAlueelta(lueAlue(f.get(), a.alku[static_cast<std::size_t>(k - 1)], alueenLoppu(k), buf),
                          [&](std::string_view r) { yv.rivi(r); });
            out.summaries.push_back(std::move(yv.teksti));
        }
    }
    const std::int64_t n = entry == kUusin ? out.entries : entry;
    if (n >= 1 && n <= out.entries)
        rivitAlueelta(lueAlue(f.get(), a.alku[static_cast<std::size_t>(n - 1)], alueenLoppu(n), buf),
                      [&](std::string_view r) { out.lines.emplace_back(r); });
    return out;
}

}  // namespace

VirhelokinLuku lueVirheloki(const std::string& path, std::int64_t summariesFrom, std::int64_t entry) {
    return lue(path, [&](std::int64_t) { return summariesFrom; }, entry, {});
}

VirhelokinLuku lueVirhelokinUusimmat(const std::string& path, std::int64_t newest, std::int64_t entry,
                                     const VirhelokinEdistyminen& edistyminen) {
    return lue(path, [&](std::int64_t n) { return newest > 0 ? std::max<std::int64_t>(1, n - newest + 1) : 0; },
               entry, edistyminen);
}

FrmVirheLokinTarkastelu& frmVirheLokinTarkastelu() { return platform::defaultForm<FrmVirheLokinTarkastelu>(); }

void FrmVirheLokinTarkastelu::design() {
    setDesign("Virhelokin tarkastelu", 11370, 8610);
    setBackColor(pf::kWindowBackground);
    pf::Font lihava;
    lihava.bold = true;
    auto rivi = [&](const char* nimi, Kind laji, std::string teksti, int l, int t, int w, int h) -> pf::Control& {
        ControlDesign d = ControlDesign::of(nimi, laji, std::move(teksti), l, t, w, h);
        d.font = lihava;
        if (laji == Kind::TextBox) d.multiLine = d.scrollBars = true;
        return add(d);
    };
    rivi("lst", Kind::ListBox, "", 60, 60, 11085, 3345).on().click = [this] {
        const int i = ctl("lst").listIndex();
        if (i >= 0) naytaVirhe(n_ - i);
    };
    rivi("lbl", Kind::Label, "Virhe:", 60, 3780, 2652, 312);
    rivi("Text1", Kind::TextBox, "", 60, 4140, 9075, 4275);
    rivi("cmdTulosta", Kind::Button, "&Tulosta", 9285, 4470, 1860, 555).on().click = [this] {
        try {
            pf::Printer& p = pf::CurrentPrinter();
            p.PrintWrapped(ctl("Text1").text());
            p.EndDoc();
        } catch (...) {
            const VbError e = toVbError(std::current_exception());
            pf::MsgBox("Tulostus ei onnistunut: " + e.description(), pf::mb::OKOnly, pf::AppTitle());
        }
    };
    rivi("Command1", Kind::Button, "&Leikepöydälle"_a, 9285, 5070, 1860, 555).on().click = [this] {
        pf::ClipboardClear();
        pf::ClipboardSetText(ctl("Text1").text());
    };
    rivi("Command2", Kind::Button, "&20 uusinta", 9285, 5655, 1860, 555).on().click = [this] { uusimmat(); };
    rivi("Command4", Kind::Button, "T&yhjennä virheloki"_a, 9285, 6270, 1860, 555).on().click = [this] { tyhjenna(); };
    rivi("cmdSulje", Kind::Button, "&Sulje", 9285, 6870, 1860, 555).on().click = [this] { unload(); };
}

void FrmVirheLokinTarkastelu::onLoad() {
    se_DebugOtsikko(*this);
    std::string kansio = fe_apppath();
    if (kansio.empty() || kansio.back() != '\\') kansio += "\\";
    polku_ = kansio + "virhelog.txt";
    if (fe_OnkoTiedosto(polku_)) {
        taytaIkkuna();
    } else {
        pf::MsgBox("Ei virhelokia ", pf::mb::OKOnly, pf::AppTitle());
        ctl("Text1").setText("Virheloki " + polku_ + " on tyhjä !"_a);
    }
}

std::optional<VirhelokinLuku> FrmVirheLokinTarkastelu::lue(std::int64_t newest, std::int64_t entry) {
    pf::SetPointer(pf::Pointer::Hourglass);
    // A log that takes more than a moment to read says how far it has come, and the window
    // keeps repainting meanwhile; the label gets its own text back at the end.
    using Kello = std::chrono::steady_clock;
    const Kello::time_point alku = Kello::now();
    Kello::time_point naytetty{};
    std::optional<std::string> otsikko;
    const auto edistyminen = [&](std::int64_t luettu, std::int64_t koko) {
        const Kello::time_point nyt = Kello::now();
        if (nyt - alku < std::chrono::seconds(1) || nyt - naytetty < std::chrono::milliseconds(100)) return;
        naytetty = nyt;
        if (!otsikko) otsikko = ctl("lbl").caption();
        const std::int64_t prosentti = koko > 0 ? luettu * 100 / koko : 0;
        ctl("lbl").setCaption("Luetaan virhelokia: " + std::to_string(prosentti) + " %");
        pf::DoEvents();
    };
    const auto palauta = [&] {
        if (otsikko) ctl("lbl").setCaption(*otsikko);
        pf::SetPointer(pf::Pointer::Normal);
    };
    try {
        VirhelokinLuku luku = lueVirhelokinUusimmat(pf::files::HostPath(polku_).string(), newest, entry, edistyminen);
        palauta();
        return luku;
    } catch (...) {
        palauta();
        const VbError e = toVbError(std::current_exception());
        pf::MsgBox("Virhelokia " + fe_NaytettavaPolku(polku_) + " ei voi lukea: " + e.description(), pf::mb::OKOnly, pf::AppTitle());
        return std::nullopt;
    }
}

void FrmVirheLokinTarkastelu::taytaIkkuna() {
    // One reading gives the count, the newest entry and the summaries listed.
    const auto luku = lue(kListassaEnintaan + 1, kUusin);
    if (!luku) return;
    n_ = luku->entries;
    if (n_ == 0) {
        pf::MsgBox("Ei virheitä virhelogissa !"_a, pf::mb::OKOnly, pf::AppTitle());
        unload();
        return;
    }
    naytaRivit(n_, luku->lines);
    pf::SetPointer(pf::Pointer::Hourglass);
    pf::Control& lst = ctl("lst");
    lst.clearList();
    for (std::size_t k = luku->summaries.size(); k-- > 0;) lst.addItem(luku->summaries[k]);
    pf::SetPointer(pf::Pointer::Normal);
}

void FrmVirheLokinTarkastelu::naytaVirhe(std::int64_t n) {
    if (const auto luku = lue(0, n)) naytaRivit(n, luku->lines);
}

void FrmVirheLokinTarkastelu::naytaRivit(std::int64_t n, const std::vector<std::string>& rivit) {
    ctl("lbl").setCaption("Virhe " + std::to_string(n) + " / " + std::to_string(n_));
    std::string teksti;
    for (const std::string& r : rivit) teksti += CRLF + r;
    ctl("Text1").setText(teksti);
}

void FrmVirheLokinTarkastelu::uusimmat() {
    const vb::DateTime nyt = pf::Now();
    std::string teksti = pf::AppTitle() + ", versio: " + g().gVersio + " (" + fe_apppath() + "\\" + pf::AppExeName() +
                         ")" + "  Tulostettu: " + vb::ShortDate(nyt.date) + ", kello: " +
                         vb::TimeText(nyt.hour, nyt.minute, nyt.second);
    const auto luku = lue(21, 0);
    if (!luku) return;
    for (std::size_t k = luku->summaries.size(); k-- > 0;) teksti += CRLF + luku->summaries[k];
    ctl("Text1").setText(teksti);
}

void FrmVirheLokinTarkastelu::tyhjenna() {
    if (pf::MsgBox("Poistetaanko virheloki", pf::mb::YesNo | pf::mb::Question, "TYHJENNETÄÄN VIRHELOKI"_a) !=
        pf::mb::Yes)
        return;
    std::error_code ec;
    if (!std::filesystem::remove(pf::files::HostPath(polku_), ec) || ec) {
        pf::MsgBox("Virhelokia " + fe_NaytettavaPolku(polku_) + " ei voitu poistaa: " +
                       text::utf8ToAnsi(ec ? ec.message() : std::string("tiedostoa ei enää ole")),
                   pf::mb::OKOnly, pf::AppTitle());
        return;
    }
    pf::MsgBox("Virheloki " + fe_NaytettavaPolku(polku_) + " poistettu", pf::mb::OKOnly, pf::AppTitle());
    unload();
}

}  // namespace kr
