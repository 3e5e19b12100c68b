#include "library/aids/favourites.hpp"

#include <algorithm>
#include <vector>

#include "platform/files.hpp"
#include "platform/send_keys.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;

namespace {

std::string suosikkisivu() { return webSite() + "/suosikit-valikko/"; }

std::vector<std::string> esimerkit(const std::string& koodi) {
    if (koodi == "QM")
        return {"&Finvoice=%tef", "; avaa alloleva valinta lisäämällä yhtäsuurikuinmerkki prosenttimerkkiä ennen"_a,
                "&Apix automaattilähetys seuraavat 10 Finvoice laskua %tef%1%o{ENTER}"_a};
    if (koodi == "QP") return {"Merkitse kaikki maksettaviksi=%S{RIGHT}{ENTER}{ESC}", "Poista merkinnät=%Spk"_a};
    if (koodi == "QL")
        return {"Tulosta palkanmaksukerran tuloste&nippu=%U{ENTER}",
                "Tulosta / &Tiliöintitosite / DOS-päiväkirjaksi=%UND"_a,
                "Tulosta / &SEPA tilisiirron XML=%UX",
                "Tulosta / &verkkopalkka / luo=%U.",
                "Tulorekisteri / &Palkkatietoilmoitus =%LP",
                "Tulorekisteri / Työnantajan &erillisilmoitus / tältä kuukaudelta=%LET"_a,
                "&Lopeta=%TL"};
    if (koodi == "QK")
        return {"; Kirjausmakro: Kokeilla voi suosikkien käyttämistä kirjausmakroina"_a,
                "; Varattua merkkiä (+,^,%,~,(,)) käytetään laittamalla se aaltosulkeisiin {}"_a,
                ";    {%}  {+}  {^}  {%}  {~}  {(}  {)}",
                "; Tauko (DoEvents) tehdään # merkillä tilanteessa, jossa ohjelmalle tulee antaa hetkeksi vuoro tilinumeron jälkeisen Enter painamisen jälkeen"_a,
                "; Esimerkki kirjauksen jakamisesta %-osuuksissa kahdelle tilille, {HOME} siirtyy tosno kenttään = varmistetaan, missä solussa ollaan "_a,
                ";   &1 kirjausmakro={HOME}{ENTER 5}Testiselite 1{ENTER 2}1710{ENTER}#{ENTER}#{%}15{ENTER}#{HOME}{ENTER 5}seliterivi 2{ENTER 2}1020{ENTER}#{ENTER}#*{ENTER}  ",
                ";   &2 Vastikelasku=%mo2{ENTER}{DOWN}{HOME}{ENTER 5}sähköennakot{ENTER 2}6655{ENTER}#{ENTER}#97{ENTER}#{ENTER 5}hoitovastikkeet{ENTER 2}6105{ENTER}#{ENTER}#*{ENTER}#  "_a,
                ";   &3 Kopiokone huoltosopimus=%mo2{ENTER}{DOWN}{HOME}{ENTER 5}käyttöohjeiden osuus{ENTER 2}4010{ENTER}#{ENTER}#{%}12{ENTER}#{ENTER 5}toimistotulostuksen osuus{ENTER 2}6900{ENTER}#{ENTER}#*{ENTER}#  "_a,
                ";   &4 OmaVeropohja={HOME}{ENTER 5}ennakonpidätys{ENTER 2}2461{DOWN}#{HOME}{ENTER 5}sava{ENTER 2}2462{DOWN}#{HOME}{ENTER 5}alv{ENTER 2}2464{DOWN}#{HOME}{ENTER 5}OmaVeron hyvityskorko{ENTER 3}#7301{DOWN}#1522{UP}#{UP 2}{HOME}.{DOWN}#.{DOWN}#.{DOWN}#.{UP}#{UP 3}{END}  "_a,
                "; ks. " + suosikkisivu() + "#:~:text=Kirjausmakro  ",
                "",
                "&Etsi=%ME",
                "&Poista=%MP",
                "ALV / kirjaa &br.kirj.alv=%Ab",
                "Kirjaa &EU-ostojen,maahant.ALV=%A{DOWN}{DOWN}{ENTER}",
                "&ALV veroilmoitus=%A{DOWN 5}{ENTER}",
                "&Sähköinen ALV veroilmoitus=%A{DOWN 6}{ENTER}"_a,
                "-",
                "Tulosta / päivä&kirja=%UP"_a,
                "Pääkirjan saldoluettelo=%US"_a,
                "Pääkirja=%UK"_a,
                "Tilinpäätöksen asetukset=%UÖ"_a,
                "Tase-erittelyt=%U-",
                "Tilin tapahtumat jaksolta=%Uh",
                "Voitto/tappio ruudulle=%Uo",
                "Tiliöintitosite=%Ui"_a,
                "Ikkuna / Muistiinpanot=%I{ENTER}",
                "Tallenna ikkunoiden paikat=%I{DOWN 7}"};
    return {};
}

// Creates the file with its default content when it does not exist; an existing file is
// never changed.
void luoOletus() {
    const std::string polku = fe_SuosikkiTiedosto();
    if (fe_OnkoTiedosto(polku)) return;
    pf::files::WriteAll(polku, fe_SuosikkienOletussisalto());
}

void rakenna(pf::Form& ikkuna) {
    ikkuna.ctl("mnuSuosikki", 0).setVisible(false);
    const std::string polku = fe_SuosikkiTiedosto();
    if (!fe_OnkoTiedosto(polku)) return;
    ikkuna.ctl("mnuSuosikit").setVisible(true);
    const std::string data = pf::files::ReadSettingsFile(polku);

    // The whole file first, keys that go on in the next line joined to their item, so that
    // the menu gets each item once, complete.
    struct Suosikki {
        std::string otsikko, nappaimet;
    };
    std::vector<Suosikki> suosikit;
    for (const std::string& raaka : vb::SettingsLines(data)) {
        const std::string rivi = vb::Trim(raaka);
        if (rivi.empty() || rivi[0] == ';') continue;
        if (!suosikit.empty()) {
            std::string& k = suosikit.back().nappaimet;
            if (!k.empty() && (k.back() == ';' || k.back() == '_')) {
                // The keys go on in this line, joined without a blank.
                const std::string alku = vb::Trim(k);
                k = vb::Trim(alku.substr(0, alku.size() - 1)) + rivi;
                continue;
            }
        }
        suosikit.push_back({vb::Trim(fe_Kentta(rivi, 1, '=')), vb::Trim(fe_Kentta(rivi, 2, '='))});
    }

    int n = 0;
    auto uusi = [&](const std::string& otsikko, const std::string& nappaimet) {
        pf::Control& item = ikkuna.loadElement("mnuSuosikki", ++n);
        item.setVisible(true);
        item.setCaption(otsikko);
        item.setTag(nappaimet);
        if (nappaimet.empty() && otsikko != "-") item.setEnabled(false);
    };
    const std::size_t naytetaan = std::min<std::size_t>(suosikit.size(), kSuosikkejaValikossaEnintaan);
    for (std::size_t i = 0; i < naytetaan; ++i) uusi(suosikit[i].otsikko, suosikit[i].nappaimet);
    if (g().gQWProjekti == "QK") uusi("Muodosta valituista riveistä kirjausmakro leikepöydälle"_a, "muodostamakro");
    // Beyond the limit the menu says how many it leaves out; a separator is no favourite.
    const auto poisjaavat = std::count_if(suosikit.begin() + static_cast<std::ptrdiff_t>(naytetaan), suosikit.end(),
                                          [](const Suosikki& s) { return s.otsikko != "-"; });
    if (poisjaavat > 0)
        uusi("… ja "_a + std::to_string(poisjaavat) + " muuta suosikkia: muokkaa suosikit.oma", "");
}

}  // namespace

std::string fe_SuosikkiTiedosto() {
    const std::string yritys = g().gYrityksenHakemisto + "\\suosikit.oma";
    if (!g().gYrityksenHakemisto.empty() && fe_OnkoTiedosto(yritys)) return yritys;
    return fe_apppath() + "\\suosikit.oma";
}

std::string fe_SuosikkienOletussisalto() {
    std::vector<std::string> r = {
        "; rakenna oma suosikkivalikkosi",
        ";   " + suosikkisivu(),
        "; & alleviivaa kirjaimen pikavalinnaksi, esim T&ulosta=%U",
        "; - pelkästään tekee valikkoon jakoviivan komentojen ryhmittelemiseksi"_a,
        "; = erottaa valikkotekstin ja lähetettävän näppäinkäskyn"_a,
        "; puolipiste rivin alussa tarkoittaa kommenttiriviä tai piilotettua komentoa"_a,
        "; % tarkoittaa Alt näppäintä, esim %U = Alt U, joka avaa tulosta valikon"_a,
        "; {DOWN} = nuoli alas",
        "; {DOWN 7} = nuoli alas 7 kertaa",
        "; {RIGHT} = NuoliOikealle (esim. alivalikon alivalikon avaaminen)",
        "; {ENTER} = Enter",
        "; harmaan valikon valinnan saa, jos = (yhtä suuri kuin merkki) puuttuu (esim. otsikko- tai ohjeteksti)"_a,
        ";",
        "; Perustilanteessa suosikit-valikko on kaikille yrityksille yhteinen",
        "; Kopioimalla suosikit.oma ohjelmakansiosta (esim " + fe_apppath() + "\\suosikit.oma) yrityksen kansioon (esim " +
            g().gYrityksenHakemisto + "\\suosikit.oma) saat yrityskohtaisen suosikit valikon",
        ";",
    };
    for (std::string& e : esimerkit(g().gQWProjekti)) r.push_back(std::move(e));
    r.push_back("-");
    std::string out;
    for (const std::string& rivi : r) out += rivi + "\r\n";
    return out;
}

void se_suosikit(pf::Form& ikkuna, std::int32_t mode) {
    trapped(20220121, "RudeRedAzu2", "se_suosikit", [&] {
        if (mode == 0) {
            rakenna(ikkuna);
        } else if (mode == -1) {
            luoOletus();
            se_AvaaMuistiossa(fe_SuosikkiTiedosto());
        } else if (mode == -2) {
            luoOletus();
        } else if (mode > 0) {
            const std::string nappaimet = ikkuna.ctl("mnuSuosikki", mode).tag();
            pf::SendKeys(nappaimet, true);
        }
    });
}

}  // namespace kr
