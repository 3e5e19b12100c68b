#include "services/text_printing.hpp"

#include <string>

#include "platform/printer.hpp"
#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;

namespace {

std::string johtavatValit(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return std::string(s.substr(0, n));
}

std::string ilmanJohtaviaValeja(const std::string& s) { return s.substr(johtavatValit(s).size()); }

}  // namespace

void se_TulostaTeksti(std::string_view teksti) {
    normaaliOsoitin();
    pf::Printer& p = pf::CurrentPrinter();
    p.setScaleMode(pf::ScaleMode::Centimeters);
    p.FontTransparent = false;
    p.Font.name = "Courier New";
    p.Print(" ", false);  // opens the job at the top of the page
    p.Font.name = "Times New Roman";
    p.Font.size = 12;
    p.Font.bold = p.Font.italic = p.Font.underline = false;

    const double L = 1.5, R = 1.0;
    const double W = p.ScaleWidth() - L - R;
    const double rivivali = 1.2 * p.TextHeight("dq");
    auto tulosta = [&](const std::string& rivi) {
        p.setCurrentX(L);
        p.Print(rivi, false);
        p.setCurrentY(p.CurrentY() + rivivali);
    };

    std::string loput(teksti), rivi;
    do {
        const std::size_t cr = loput.find('\r');
        rivi = vb::RTrim(loput.substr(0, cr));
        // The line and the CR LF behind it leave the remaining text.
        loput = cr == std::string::npos || cr + 2 >= loput.size() ? std::string() : loput.substr(cr + 2);
        if (p.TextWidth(rivi) <= W) {
            tulosta(rivi);
            continue;
        }
        const std::string alku = johtavatValit(rivi);
        while (!rivi.empty()) {
            const std::size_t ennen = rivi.size();
            std::string kertyma = alku, mahtuu;
            for (;;) {
                mahtuu = kertyma;
                const std::string sana = rivi.substr(0, rivi.find(' '));
                kertyma += sana + " ";
                const std::string muistettu = rivi;
                rivi.erase(0, std::min(rivi.size(), sana.size() + 1));
                const bool sopii = p.TextWidth(kertyma) <= W;
                if (!rivi.empty() && sopii) continue;
                if (rivi.empty() && sopii) {
                    mahtuu = kertyma;
                    break;
                }
                rivi = muistettu;
                break;
            }
            if (ennen - rivi.size() <= alku.size()) {
                // Not one word fits beside the leading blanks: the first word is broken where the
                // page ends, at least one character at a time, so that the printout always moves
                // on and nothing is lost.
                rivi = ilmanJohtaviaValeja(rivi);
                std::size_t n = 1;
                while (n < rivi.size() && p.TextWidth(alku + rivi.substr(0, n + 1)) <= W) ++n;
                mahtuu = alku + rivi.substr(0, n);
                rivi.erase(0, n);
            }
            tulosta(mahtuu);
            if (vb::Trim(rivi).empty()) rivi.clear();
            else rivi = alku + rivi;
        }
    } while (!(rivi.empty() && loput.empty()));
    p.EndDoc();
    normaaliOsoitin();
}

}  // namespace kr
