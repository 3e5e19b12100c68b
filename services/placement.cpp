/*
 * Saves and restores window places as text lines "Name.Property = value" with CR LF ends, and
 * reads values back by key through fe_LueIni. linesOf makes the lines of one window. write and
 * read wrap a whole save or restore so that any error is shown through se_NaytaVirhe instead of
 * being thrown. restore applies the read values one property at a time and uses number to turn
 * each text into twips. The many-window variants walk the runtime's loaded MDI children, keep them
 * all in one file in the company folder, and on reading hand focus back to the window that was
 * active.
 */
#include "services/placement.hpp"

#include <cmath>

#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;

namespace {

std::string linesOf(pf::Form& window, bool normalAfterState) {
    const std::string& n = window.name();
    auto line = [&](const char* prop, std::int64_t v) { return n + "." + prop + " = " + vb::CStr(v) + "\r\n"; };
    // The state is read before any change, so the file keeps a maximised or minimised state even
    // when the MDI variant then sets Normal.
    std::string text = line("WindowState", static_cast<int>(window.windowState()));
    // For the main window the size lines that follow then hold its normal size rather than the
    // maximised one.
    if (normalAfterState) window.setWindowState(pf::WindowState::Normal);
    return text + line("Height", window.height()) + line("Left", window.left()) + line("Top", window.top()) +
           line("Width", window.width());
}

void write(pf::Form& window, std::string_view path, bool normalAfterState) {
    try {
        // WriteAll replaces the whole file with the new lines.
        pf::files::WriteAll(path, linesOf(window, normalAfterState));
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe("Pulma ikkunan paikan tallennuksessa");
    }
}

// A window property from its text as the platform converts it: a number in the user's
// locale (blanks around it allowed), rounded to whole twips. Anything else is a type
// mismatch; a number beyond 32 bits an overflow.
int number(std::string_view text) {
    const std::string t = vb::Trim(text);
    std::size_t i = 0;
    // One leading sign is allowed and is copied into plain as it stands.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    bool digits = false, mark = false;
    std::string plain = t.substr(0, i);
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            plain += c;
        } else if (c == vb::locale().decimal && !mark) {
            mark = true;
            // plain always uses a point, whatever mark the locale has.
            plain += '.';
        } else {
            raise(err::TypeMismatch);
        }
    }
    // A text with no digits, such as "-" or an empty one, is a type mismatch.
    if (!digits) raise(err::TypeMismatch);
    const double v = std::round(vb::Val(plain));
    // The range check comes after rounding, so 2147483647.4 still fits.
    if (v < -2147483648.0 || v > 2147483647.0) raise(err::Overflow);
    return static_cast<int>(v);
}

// Steps of restoring a window whose height text is known: normal state, then height, left,
// top and width in that order, then the state. A size the window cannot take raises 380.
void restore(pf::Form& w, std::string_view path, const std::string& heightText) {
    const std::string& n = w.name();
    // Normal comes first so that the moves below act on the normal frame.
    w.setWindowState(pf::WindowState::Normal);
    // Each move changes one property and keeps the others at their current values, so later moves
    // see what earlier ones set.
    w.move(w.left(), w.top(), w.width(), number(heightText));
    w.move(number(fe_LueIni(path, "", n + ".Left")), w.top(), w.width(), w.height());
    w.move(w.left(), number(fe_LueIni(path, "", n + ".Top")), w.width(), w.height());
    w.move(w.left(), w.top(), number(fe_LueIni(path, "", n + ".Width")), w.height());
    const int state = number(fe_LueIni(path, "", n + ".WindowState"));
    // Only states 0 to 2 are taken; any other value raises 380 after the size and position have
    // already been applied.
    if (state < 0 || state > 2) raise(380, "Invalid property value");
    w.setWindowState(static_cast<pf::WindowState>(state));
}

void read(pf::Form& window, std::string_view path) {
    try {
        // A missing file, or a file without this window's Height line, leaves the window as it is
        // and shows nothing.
        if (!fe_OnkoTiedosto(path)) return;
        const std::string height = fe_LueIni(path, "", window.name() + ".Height");
        if (height.empty()) return;
        restore(window, path, height);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe("Pulma ikkunan paikkaa luettaessa");
    }
}

// True for a loaded window that is a child of the main MDI window, never for the MDI window
// itself.
bool isChild(const pf::Form& f) { return f.loaded() && !f.isMdiForm() && f.isMdiChild(); }

}  // namespace

void se_TallennaIkkunanPaikka(pf::Form& window, std::string_view path) { write(window, path, false); }
void se_TallennaMdiIkkunanPaikka(pf::Form& window, std::string_view path) { write(window, path, true); }
void se_LueIkkunanPaikka(pf::Form& window, std::string_view path) { read(window, path); }
void se_LueMdiIkkunanPaikka(pf::Form& window, std::string_view path) { read(window, path); }

void se_TallennaIkkunoidenPaikat(std::string_view fileName) {
    try {
        std::string text;
        for (auto& f : pf::Runtime::get().forms())
            if (isChild(*f)) text += linesOf(*f, false);
        // The file name is added straight to the folder text, with no separator between them, so
        // the folder text must end in one for the file to land inside it.
        pf::files::WriteAll(g().gYrityksenHakemisto + std::string(fileName), text);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe("Pulma ikkunoiden paikkojen tallennuksessa");
    }
}

void se_LueIkkunoidenPaikat(std::string_view fileName) {
    const std::string path = g().gYrityksenHakemisto + std::string(fileName);
    auto* active = pf::Runtime::get().activeForm();
    // The shared pointer keeps the active window alive while other windows are moved, so focus can
    // be given back to it at the end.
    std::shared_ptr<pf::Form> keep = active ? active->shared_from_this() : nullptr;
    std::string current;
    try {
        if (fe_OnkoTiedosto(path)) {
            // auto deduces a value type, so the loop walks its own copy of the form list.
            const auto forms = pf::Runtime::get().forms();
            for (auto& f : forms) {
                if (!isChild(*f)) continue;
                // Remembered so that an error message can name the window that was being restored.
                current = f->name();
                const std::string height = fe_LueIni(path, "", f->name() + ".Height");
                if (!height.empty()) restore(*f, path, height);
            }
        }
        // Skipped when an error stops the loop; in that case the later windows stay unrestored
        // too.
        if (keep && keep->loaded()) keep->setFocus();
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        // A minimised or maximised window cannot be moved: that is no news to the user.
        if (e.number() == 384) return;
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe("Pulma ikkunoiden paikkoja luettaessa:" + current);
    }
}

std::string fe_LueIni(std::string_view path, std::string_view section, std::string_view key) {
    return trapped(2008, "euro", "fe_LueIni", std::string(), [&] {
        if (!pf::files::IsFile(path)) return std::string();
        // The key matches only when it is followed by exactly " = ". For the key "frmA.Left", the
        // line "FRMA.LEFT = 300" gives "300", but "frmA.Left=300" gives no match.
        const std::string want = vb::LCase(std::string(key) + " = ");
        for (const std::string& rivi : vb::SettingsLines(pf::files::ReadSettingsFile(path))) {
            const std::string_view lineView(rivi);
            // The first matching line wins, and a missing key gives empty text.
            if (lineView.size() >= want.size() && vb::LCase(lineView.substr(0, want.size())) == want)
                return vb::Trim(lineView.substr(want.size()));
        }
        return std::string();
    });
}

int fe_NaytotKpl() { return pf::MonitorCount(); }

void se_KeskitaIkkuna(pf::Form& window) {
    // With none or several monitors the window is left where it is.
    if (fe_NaytotKpl() != 1) return;
    // Integer division: on a screen 15360 wide, a window 6000 wide gets left 4680.
    window.move((pf::ScreenWidth() - window.width()) / 2, (pf::ScreenHeight() - window.height()) / 2, window.width(),
                window.height());
}

}  // namespace kr
