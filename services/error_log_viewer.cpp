#include "services/error_log_viewer.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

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

bool sisaltaa(const std::string& rivi, const char* mita) { return rivi.find(mita) != std::string::npos; }

// Lines as the original platform's line input reads them: a line ends at CR, CR LF or LF.
class Rivit {
public:
    explicit Rivit(std::FILE* f) : f_(f) { buf_.resize(1 << 16); }
    bool seuraava(std::string& rivi) {
        rivi.clear();
        for (;;) {
            if (pos_ == len_) {
                len_ = std::fread(buf_.data(), 1, buf_.size(), f_);
                pos_ = 0;
                if (len_ == 0) {
                    if (std::ferror(f_)) raise(err::DeviceIO, "Lokia ei voitu lukea");
                    const bool oli = kesken_;
                    kesken_ = false;
                    return oli;
                }
            }
            if (ohitaLf_) {
                ohitaLf_ = false;
                if (buf_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            const std::size_t alku = pos_;
            while (pos_ < len_ && buf_[pos_] != '\r' && buf_[pos_] != '\n') ++pos_;
            rivi.append(buf_.data() + alku, pos_ - alku);
            kesken_ = true;
            if (pos_ < len_) {
                ohitaLf_ = buf_[pos_] == '\r';
                ++pos_;
                kesken_ = false;
                return true;
            }
        }
    }

private:
    std::FILE* f_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool ohitaLf_ = false, kesken_ = false;
};

// The summary of an entry, line by line.
struct Yhteenveto {
    std::string teksti, edellinen;
    void rivi(const std::string& r) {
        if (sisaltaa(r, "Tulostettu: ")) teksti = r.size() > 12 ? r.substr(12) : std::string();
        if (sisaltaa(r, "(virhe ")) teksti += " " + edellinen + " " + r;
        for (const char* k : {"Kutsurivi ", "Moduulista ", "Rutiinista "})
            if (sisaltaa(r, k)) teksti += " " + r;
        edellinen = r;
    }
};

}  // namespace

VirhelokinLuku lueVirheloki(const std::string& path, std::int64_t summariesFrom, std::int64_t entry) {
    const auto f = pf::files::OpenOrdinaryFile(text::utf8ToAnsi(path));
    VirhelokinLuku out;
    Rivit rivit(f.get());
    Yhteenveto yv;
    std::string r;
    while (rivit.seuraava(r)) {
        if (sisaltaa(r, " - virheraportti")) {
            if (summariesFrom > 0 && out.entries >= summariesFrom) out.summaries.push_back(yv.teksti);
            ++out.entries;
            yv = Yhteenveto{};
            if (entry == kUusin) out.lines.clear();
        }
        if (out.entries == 0) continue;
        if (summariesFrom > 0 && out.entries >= summariesFrom) yv.rivi(r);
        if (out.entries == entry || entry == kUusin) out.lines.push_back(r);
    }
    if (summariesFrom > 0 && out.entries >= summariesFrom) out.summaries.push_back(yv.teksti);
    return out;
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

std::optional<VirhelokinLuku> FrmVirheLokinTarkastelu::lue(std::int64_t summariesFrom, std::int64_t entry) {
    pf::SetPointer(pf::Pointer::Hourglass);
    try {
        VirhelokinLuku luku = lueVirheloki(pf::files::HostPath(polku_).string(), summariesFrom, entry);
        pf::SetPointer(pf::Pointer::Normal);
        return luku;
    } catch (...) {
        pf::SetPointer(pf::Pointer::Normal);
        const VbError e = toVbError(std::current_exception());
        pf::MsgBox("Virhelokia " + fe_NaytettavaPolku(polku_) + " ei voi lukea: " + e.description(), pf::mb::OKOnly, pf::AppTitle());
        return std::nullopt;
    }
}

void FrmVirheLokinTarkastelu::taytaIkkuna() {
    // One reading gives the count, the newest entry and every summary listed.
    const auto luku = lue(1, kUusin);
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
    const std::int64_t ensimmainen = n_ <= kListassaEnintaan ? 1 : n_ - kListassaEnintaan;
    for (std::int64_t k = n_; k >= ensimmainen; --k) lst.addItem(luku->summaries[static_cast<std::size_t>(k - 1)]);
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
    const auto luku = lue(1, 0);
    if (!luku) return;
    std::int64_t lisatty = 0;
    for (std::int64_t k = luku->entries; k >= 1 && lisatty < 21; --k, ++lisatty)
        teksti += CRLF + luku->summaries[static_cast<std::size_t>(k - 1)];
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
