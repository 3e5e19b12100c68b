#include "services/form_defaults.hpp"

#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/files.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
using pf::Control;
using pf::Kind;

namespace {

const std::string CRLF = "\r\n";
const std::string& multiLineBreak() {
    static const std::string mark = "¿"_a;
    return mark;
}

bool isCheck(const Control& c) {
    return c.design().interfaceId == pf::kCheckBoxInterface || (c.design().interfaceId.empty() && c.kind() == Kind::CheckBox);
}
bool isOption(const Control& c) {
    return c.design().interfaceId == pf::kOptionInterface || (c.design().interfaceId.empty() && c.kind() == Kind::Option);
}
bool isStandard(const Control& c, Kind k) { return c.design().interfaceId.empty() && c.kind() == k; }
bool isMultiLine(const Control& c) { return c.kind() == Kind::TextBox && c.design().multiLine; }

std::string keyOf(const Control& c) {
    std::string i = fe_KontrolliIndeksi(c);
    return i.empty() ? c.name() : c.name() + "(" + i + ")";
}

std::string selectedItem(const Control& c) { return c.listIndex() >= 0 ? c.list(c.listIndex()) : std::string(); }

// A line's key and value: the key is what stands before the first "=" less the blank before
// it, the value what follows the blank after it. A line without "=" has none; a line that
// begins with "=" has no room for a key (error 5).
bool split(const std::string& line, std::string& key, std::string& value) {
    const std::int64_t pos = vb::InStr(line, "=");
    if (pos == 0) return false;
    key = vb::Left(line, pos - 2);
    value = vb::Mid(line, pos + 2);
    return true;
}

Control* controlFor(pf::Form& form, const std::string& key, bool (*wanted)(const Control&) = nullptr) {
    for (auto& c : form.controls()) {
        if (wanted && !wanted(*c)) continue;
        if (keyOf(*c) == key) return c.get();
    }
    return nullptr;
}

// A whole number from text as the platform converts it: decimal or &H hexadecimal; anything
// else is a type mismatch, and a number beyond 32 bits an overflow.
std::int32_t longOf(std::string_view text) {
    std::string t = vb::Trim(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int base = 10;
    if (t.size() - i > 2 && t[i] == '&' && (t[i + 1] == 'H' || t[i + 1] == 'h')) {
        base = 16;
        i += 2;
    }
    if (i == t.size()) raise(err::TypeMismatch);
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else raise(err::TypeMismatch);
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) raise(err::Overflow);
    }
    // A hexadecimal number takes all 32 bits, as the platform's colour numbers do.
    if (base == 16 && !negative && v > INT32_MAX) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) raise(err::Overflow);
    return static_cast<std::int32_t>(v);
}

// ---- Writing ----

enum class Arvo { Main, Colour };

// The line of one control for the main writer and its variants, or nothing for a kind that is
// not saved. `cleanUp` passes a one-line text box's line through fe_SiistiRivi.
bool lineOf(const Control& c, Arvo arvo, bool cleanUp, std::string& line) {
    const std::string key = keyOf(c);
    if (!isCheck(c) && !isOption(c) && c.kind() != Kind::TextBox && c.kind() != Kind::ComboBox &&
        c.kind() != Kind::ListBox)
        return false;
    if (arvo == Arvo::Colour) {
        line = key + " = " + vb::CStr(std::int64_t{c.backColor()});
        return true;
    }
    if (isCheck(c)) line = key + " = " + vb::CStr(std::int64_t{c.value()});
    else if (isOption(c)) line = key + " = " + (c.value() ? "True" : "False");
    else if (c.kind() == Kind::TextBox && c.design().multiLine)
        line = fe_KorvaaKaikki(key + " = " + c.text(), CRLF, multiLineBreak());
    else if (c.kind() == Kind::TextBox) line = cleanUp ? fe_SiistiRivi(key + " = " + c.text()) : key + " = " + c.text();
    else if (c.kind() == Kind::ComboBox) line = key + " = " + c.text();
    else line = key + " = " + selectedItem(c);
    return true;
}

// The file is written whole through a temporary file: a failure leaves the old one intact.
void writeForm(std::string_view path, pf::Form& form, const std::function<bool(const Control&, std::string&)>& lineFor) {
    form.load();
    std::string bytes;
    for (auto& c : form.controls()) {
        std::string line;
        if (lineFor(*c, line)) bytes += line + CRLF;
    }
    pf::files::WriteAll(path, bytes);
}

void writeWithWarning(std::string_view path, pf::Form& form,
                      const std::function<bool(const Control&, std::string&)>& lineFor) {
    try {
        writeForm(path, form, lineFor);
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        // The platform's writer had one file open at a time: its number was 1.
        se_NaytaVirhe("Pulma lomakkeen oletustekstien tallennuksessa\nTiedostonimi = '" + std::string(path) +
                      "'\nNumero = 1");
    }
}

// ---- Reading ----

// Sets a control from a file's value as the main reader does.
void apply(Control& c, const std::string& value) {
    if (isOption(c)) {
        c.setValue(value == "True" || value == "Tosi" ? 1 : 0);
    } else if (isCheck(c)) {
        c.setValue(value == "True" || value == "Tosi" || value == "1" ? 1 : 0);
    } else if (c.kind() == Kind::ComboBox) {
        for (int i = 0; i < c.listCount(); ++i)
            if (c.list(i) == value) {
                c.setListIndex(i);
                return;
            }
        if (c.style() != 2) c.setText(value);
    } else if (c.kind() == Kind::TextBox) {
        c.setText(value);
    } else if (c.kind() == Kind::ListBox) {
        for (int i = 0; i < c.listCount(); ++i)
            if (c.list(i) == value) {
                c.setListIndex(i);
                return;
            }
    } else if (c.kind() != Kind::CommonDialog) {
        c.setCaption(value);
    }
}

struct Lukija {
    std::function<std::string(const std::string&)> decode;                  // empty: lines as read
    bool (*wanted)(const Control&) = nullptr;                                // empty: every control
    std::function<void(Control&, const std::string&)> set = apply;
    bool numberInTitle = true;
    bool restoreBreaks = true;  // a multi-line box that took a value gets its line breaks back
};

void readForm(std::string_view path, pf::Form& form, const Lukija& lukija) {
    try {
        const std::string data = pf::files::ReadSettingsFile(path);
        form.load();
        for (const std::string& raw : vb::SettingsLines(data)) {
            const std::string line = lukija.decode ? lukija.decode(raw) : raw;
            std::string key, value;
            if (!split(line, key, value)) continue;
            Control* c = controlFor(form, key, lukija.wanted);
            if (!c) continue;
            lukija.set(*c, value);
            if (lukija.restoreBreaks && isMultiLine(*c)) c->setText(fe_KorvaaKaikki(c->text(), multiLineBreak(), CRLF));
        }
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        if (e.number() == err::FileNotFound) return;  // no file: the design values stand
        setCurrentError(e.number(), e.description());
        se_NaytaVirhe(lukija.numberInTitle ? "Pulma lomakkeen oletusarvoja luettaessa" + vb::CStr(std::int64_t{e.number()})
                                           : std::string("Pulma lomakkeen oletusarvoja luettaessa"));
    }
}

bool isMonthList(const Control& c) { return c.name() == "listKuusta" || c.name() == "listKuuhun"; }

}  // namespace

std::string fe_KontrolliIndeksi(const Control& control) {
    return control.index() >= 0 ? vb::CStr(std::int64_t{control.index()}) : std::string();
}

std::string fe_SiistiRivi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\v' && c != '\t') out += c;
    return vb::Trim(out);
}

void se_TallennaLomakkeenOletusarvot(std::string_view path, pf::Form& form) {
    writeWithWarning(path, form, [](const Control& c, std::string& line) { return lineOf(c, Arvo::Main, true, line); });
}

void se_LueLomakkeenOletusarvot(std::string_view path, pf::Form& form) { readForm(path, form, Lukija{}); }

std::string fe_LueOletusarvo(std::string_view path, std::string_view ignored, std::string_view key) {
    try {
        if (!pf::files::IsFile(path)) return {};
        const std::string want = vb::LCase(vb::Trim(key) + " = ");
        for (const std::string& line : vb::SettingsLines(pf::files::ReadSettingsFile(path)))
            if (line.size() >= want.size() && vb::LCase(std::string_view(line).substr(0, want.size())) == want)
                return vb::Trim(std::string_view(line).substr(want.size()));
    } catch (...) {
    }
    return {};
}

RivinKoodaus& rivinKoodaus() {
    static RivinKoodaus k{[](std::string_view) { return std::string(); }, [](std::string_view) { return std::string(); }};
    return k;
}

void se_TallennaLomakkeenOletusarvotKoodattuna(std::string_view path, pf::Form& form) {
    writeWithWarning(path, form, [](const Control& c, std::string& line) {
        if (!lineOf(c, Arvo::Main, false, line)) return false;
        line = rivinKoodaus().koodaa ? rivinKoodaus().koodaa(line) : std::string();
        return true;
    });
}

void se_LueLomakkeenOletusarvotKoodattuna(std::string_view path, pf::Form& form) {
    Lukija l;
    l.decode = [](const std::string& line) { return rivinKoodaus().pura ? rivinKoodaus().pura(line) : std::string(); };
    readForm(path, form, l);
}

void se_TallennaLomakkeenValintaruudut(std::string_view path, pf::Form& form) {
    writeWithWarning(path, form, [](const Control& c, std::string& line) {
        if (!isStandard(c, Kind::CheckBox)) return false;
        line = keyOf(c) + " = " + vb::CStr(std::int64_t{c.value()});
        return true;
    });
}

void se_TallennaLomakkeenTagit(std::string_view path, pf::Form& form) {
    try {
        writeForm(path, form, [](const Control& c, std::string& line) {
            std::string value;
            if (isStandard(c, Kind::TextBox) || isStandard(c, Kind::ComboBox)) value = c.text();
            else if (isStandard(c, Kind::CheckBox)) value = vb::CStr(std::int64_t{c.value()});
            else if (isStandard(c, Kind::Option)) value = c.value() ? "True" : "False";
            else if (isStandard(c, Kind::ListBox)) value = selectedItem(c);
            else return false;
            line = c.tag() + " = " + value;
            return true;
        });
    } catch (...) {
        VbError e = toVbError(std::current_exception());
        setCurrentError(e.number(), e.description());
        se_Pulma(112, "", "Pulma lomakkeen oletustekstien tallennuksessa");
    }
}

void se_TallennaKuukausilistat(std::string_view path, pf::Form& form) {
    writeWithWarning(path, form, [](const Control& c, std::string& line) {
        return isMonthList(c) && lineOf(c, Arvo::Main, false, line);
    });
}

void se_LueKuukausilistat(std::string_view path, pf::Form& form) {
    Lukija l;
    l.wanted = isMonthList;
    l.numberInTitle = false;
    l.set = [](Control& c, const std::string& value) {
        if (c.kind() != Kind::ComboBox && c.kind() != Kind::ListBox) {
            apply(c, value);
            return;
        }
        // The start of the period takes the first equal month, its end the last one.
        if (c.name() == "listKuusta") {
            for (int i = 0; i < c.listCount(); ++i)
                if (c.list(i) == value) {
                    c.setListIndex(i);
                    return;
                }
        } else {
            for (int i = c.listCount() - 1; i >= 0; --i)
                if (c.list(i) == value) {
                    c.setListIndex(i);
                    return;
                }
        }
    };
    readForm(path, form, l);
}

void se_TallennaLomakkeenVarit(std::string_view path, pf::Form& form) {
    writeWithWarning(path, form, [](const Control& c, std::string& line) { return lineOf(c, Arvo::Colour, false, line); });
}

void se_LueLomakkeenVarit(std::string_view path, pf::Form& form) {
    Lukija l;
    l.set = [](Control& c, const std::string& value) {
        if (isOption(c) || isCheck(c) || c.kind() == Kind::ComboBox) apply(c, value);
        else c.setBackColor(longOf(value));
    };
    l.restoreBreaks = false;
    readForm(path, form, l);
}

}  // namespace kr
