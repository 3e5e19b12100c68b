#include "library/bank/countries.hpp"

#include <algorithm>
#include <array>

#include "platform/services.hpp"
#include "services/debug_title.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/web.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using platform::ControlDesign;
using platform::Kind;

namespace {

// One row per country: the code, a space and the Finnish name, in code order. Written in
// UTF-8, handed out in the system's code page by text::ansi. Two names keep the trailing
// space they have always had: the dialog shows the rows as they are, only the name lookup
// trims.
constexpr std::array<std::string_view, 197> kMaat = {
    "AD Andorra",
    "AE Arabiemiirikunnat, Arabiemiraattien liitto",
    "AF Afganistan",
    "AG Antigua ja Barbuda",
    "AL Albania",
    "AM Armenia",
    "AO Angola",
    "AR Argentiina",
    "AT Itävalta",
    "AU Australia",  // 10
    "AX Ahvenanmaa",
    "AZ Azerbaidžan",
    "BA Bosnia ja Hertsegovina ",
    "BB Barbados",
    "BD Bangladesh",
    "BE Belgia",
    "BF Burkina Faso",
    "BG Bulgaria",
    "BH Bahrain",
    "BI Burundi",  // 20
    "BJ Benin",
    "BN Brunei",
    "BO Bolivia",
    "BR Brasilia",
    "BS Bahama",
    "BT Bhutan",
    "BW Botswana",
    "BY Valko-Venäjä",
    "BZ Belize",
    "CA Kanada",  // 30
    "CD Kongon demokraattinen tasavalta",
    "CF Keski-Afrikka",
    "CG Kongo",
    "CH Sveitsi",
    "CI Norsunluurannikko",
    "CK Cookinsaaret",
    "CL Chile",
    "CM Kamerun",
    "CN Kiina",
    "CO Kolumbia",  // 40
    "CR Costa Rica",
    "CU Kuuba",
    "CV Kap Verde",
    "CY Kypros",
    "CZ Tšekin tasavalta",
    "DE Saksa",
    "DJ Djibouti",
    "DK Tanska",
    "DM Dominica",
    "DO Dominikaaninen tasavalta",  // 50
    "DZ Algeria",
    "EC Ecuador",
    "EE Viro/Eesti",
    "EG Egypti",
    "EL Kreikka",
    "ER Eritrea",
    "ES Espanja",
    "ET Etiopia",
    "FI Suomi",
    "FJ Fidži",  // 60
    "FM Mikronesia",
    "FR Ranska",
    "GA Gabon",
    "GD Grenada",
    "GE Georgia",
    "GH Ghana",
    "GM Gambia",
    "GN Guinea",
    "GQ Päiväntasaajan Guinea",
    "GT Guatemala",  // 70
    "GW Guinea-Bissau",
    "GY Guyana",
    "HN Honduras",
    "HR Kroatia",
    "HT Haiti",
    "HU Unkari",
    "ID Indonesia",
    "IE Irlanti",
    "IL Israel",
    "IN Intia",  // 80
    "IQ Irak",
    "IR Iran",
    "IS Islanti",
    "IT Italia",
    "JM Jamaika",
    "JO Jordania",
    "JP Japani",
    "KE Kenia",
    "KG Kirgisia, Kirgisistan",
    "KH Kambodža, Kamputsea",  // 90
    "KI Kiribati",
    "KM Komorit",
    "KN Saint Kitts ja Nevis",
    "KP Korean kansantasavalta / Pohjois-Korea",
    "KR Korean tasavalta / Etelä-Korea",
    "KW Kuwait",
    "KZ Kazakstan",
    "LA Laos",
    "LB Libanon",
    "LC Saint Lucia",  // 100
    "LI Liechtenstein",
    "LK Sri Lanka",
    "LR Liberia",
    "LS Lesotho",
    "LT Liettua",
    "LU Luxemburg",
    "LV Latvia",
    "LY Libya",
    "MA Marokko",
    "MC Monaco",  // 110
    "MD Moldova",
    "ME Montenegro",
    "MG Madagaskar",
    "MH Marshallinsaaret",
    "MK (2) entinen Jugoslavian tasavalta Makedonia",
    "ML Mali",
    "MM Myanmar",
    "MN Mongolia",
    "MR Mauritania",
    "MT Malta",  // 120
    "MU Mauritius",
    "MV Malediivit",
    "MW Malawi",
    "MX Meksiko",
    "MY Malesia",
    "MZ Mosambik",
    "NA Namibia",
    "NE Niger",
    "NG Nigeria",
    "NI Nicaragua",  // 130
    "NL Alankomaat",
    "NO Norja",
    "NP Nepal",
    "NR Nauru",
    "NU Niue",
    "NZ Uusi-Seelanti",
    "OM Oman",
    "PA Panama",
    "PE Peru",
    "PG Papua-Uusi-Guinea",  // 140
    "PH Filippiinit",
    "PK Pakistan",
    "PL Puola",
    "PT Portugali",
    "PW Palau/Belau",
    "PY Paraguay",
    "QA Qatar",
    "RO Romania",
    "RS Serbia",
    "RU Venäjä",  // 150
    "RW Ruanda",
    "SA Saudi-Arabia",
    "SB Salomonsaaret",
    "SC Seychellit",
    "SD Sudan",
    "SE Ruotsi",
    "SG Singapore",
    "SI Slovenia",
    "SK Slovakia",
    "SL Sierra Leone",  // 160
    "SM San Marino",
    "SN Senegal",
    "SO Somalia",
    "SR Suriname",
    "ST São Tomé ja Príncipe",
    "SV El Salvador",
    "SY Syyria",
    "SZ Swazimaa",
    "TD Tšad",
    "TG Togo",  // 170
    "TH Thaimaa",
    "TJ Tadžikistan",
    "TL Itä-Timor",
    "TM Turkmenistan, Turkmenia",
    "TN Tunisia",
    "TO Tonga",
    "TR Turkki",
    "TT Trinidad ja Tobago ",
    "TV Tuvalu",
    "TW Taiwan",  // 180
    "TZ Tansania",
    "UA Ukraina",
    "UG Uganda",
    "UK Yhdistynyt kuningaskunta",
    "US Yhdysvallat, USA",
    "UY Uruguay",
    "UZ Uzbekistan",
    "VA Pyhä istuin (Vatikaanivaltio)",
    "VC Saint Vincent ja Grenadiinit",
    "VE Venezuela",  // 190
    "VN Vietnam",
    "VU Vanuatu",
    "WS Samoa",
    "YE Jemen",
    "ZA Etelä-Afrikka",
    "ZM Sambia",
    "ZW Zimbabwe",
};
// A short list would leave empty rows at the end; the dialog lists the rows in code order.
static_assert(std::ranges::all_of(kMaat, [](std::string_view r) { return r.size() > 3 && r[2] == ' '; }));
static_assert(std::ranges::is_sorted(kMaat));

std::string rivinNimi(std::string_view rivi) { return text::ansi(rivi.substr(3)); }

std::string nimi(std::string_view koodi) {
    const std::string c = vb::UCase(vb::Left(vb::Trim(koodi), 2));
    if (!c.empty())
        for (std::string_view rivi : kMaat)
            if (rivi.substr(0, 2) == c) return vb::Trim(rivinNimi(rivi));
    return c + " (tunnistamaton)";
}

std::string valitse() {
    FrmMaakoodi& f = frmMaakoodi();
    platform::Control& lista = f.ctl("lstMaakoodi");
    lista.clearList();
    for (std::string_view rivi : kMaat) lista.addItem(rivinNimi(rivi) + " " + std::string(rivi.substr(0, 2)));
    f.show(true);
    std::string koodi;
    if (!g().gPeruttu) {
        // A dialog closed by its close box is gone: touching it loads it anew with an empty
        // list, and no code comes back.
        platform::Control& valittu = f.ctl("lstMaakoodi");
        if (valittu.listIndex() >= 0) koodi = vb::Right(valittu.list(valittu.listIndex()), 2);
    }
    f.unload();
    return koodi;
}

}  // namespace

std::string fe_ISOMaa(std::string_view koodi, std::optional<std::string_view> toiminto) {
    return trappedNormalPointer(6023, "SEPA", "fe_ISOMaa", std::string(), [&] {
        if (!toiminto) return nimi(koodi);
        if (*toiminto == "3") return valitse();
        return std::string();
    });
}

void SEPA_NaytaISOMaakoodit() { se_AvaaNettisivu("https://www.iso.org/obp/ui/#search/code/"); }

FrmMaakoodi& frmMaakoodi() { return platform::defaultForm<FrmMaakoodi>(); }

void FrmMaakoodi::design() {
    setDesign("Valitse maakoodi", 5595, 5865);
    setBorder(platform::BorderStyle::FixedDialog, false);
    auto c = [&](const char* name, Kind kind, std::string caption, int l, int t, int w, int h) -> platform::Control& {
        return add(ControlDesign::of(name, kind, std::move(caption), l, t, w, h));
    };
    c("lstMaakoodi", Kind::ListBox, "", 180, 270, 4230, 5130);
    c("cmdVie", Kind::Button, "&Vie!", 4575, 285, 840, 495).on().click = [this] {
        g().gPeruttu = false;
        hide();
    };
    c("cmdPeruuta", Kind::Button, "&Peruuta", 4575, 855, 840, 495).on().click = [this] {
        g().gPeruttu = true;
        hide();
    };
}

void FrmMaakoodi::onLoad() { se_DebugOtsikko(*this); }

}  // namespace kr
