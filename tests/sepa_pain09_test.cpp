// The pain.001.001.09 credit-transfer file: every form against the bank's schema, the payment
// checks every door shares, what this form refuses on its own, saving whole or not at all,
// and the creation time in the zone's own offset.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <set>

#include "fixture.hpp"
#include "library/bank/sepa_file.hpp"
#include "library/bank/sepa_pain09.hpp"
#include "library/bank/sepa_validation.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"
#include "schema.hpp"

#ifndef KUVERO_SEPA09_SCHEMA
#define KUVERO_SEPA09_SCHEMA ""
#endif

namespace kr::test {

using namespace text::literals;

namespace {

// A text of exactly n characters: the beginning, then x's.
std::string pituinen(std::string alku, std::size_t n) {
    alku.resize(n, 'x');
    return alku;
}

// The TZ of the process while alive.
class Aikavyohyke {
public:
    explicit Aikavyohyke(const char* tz) {
        if (const char* v = std::getenv("TZ")) vanha_ = v;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Aikavyohyke() {
        if (vanha_) ::setenv("TZ", vanha_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> vanha_;
};

bool vyohykkeet() { return fs::exists("/usr/share/zoneinfo/Europe/Helsinki"); }

std::vector<std::string> kaikki(const std::string& s, const std::string& tag) {
    std::vector<std::string> out;
    const std::regex r("<" + tag + ">([^<]*)</" + tag + ">");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), r); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

std::size_t montako(const std::string& s, const std::string& mita) {
    std::size_t n = 0;
    for (std::size_t i = s.find(mita); i != std::string::npos; i = s.find(mita, i + 1)) ++n;
    return n;
}

// What the family's UTF-8 form makes of a text of the system.
std::string utf8Muoto(const std::string& ansi) { return text::ansiToUtf8(sepa_XmlSuojattu(ansi)); }

}  // namespace

class Sepa09 : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        fs::create_directories(root / "yritys");
        g().gYrityksenHakemisto = (root / "yritys").string() + "\\";
        g().gQWProjekti = "QP";
        writeFile(root / "yritys" / "perus.oma", "TXTLYTUNNUS = 1234567-8\r\n");
        platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 8, 44, 4});
    }
    void alustaLaskurit() {
        fs::remove(root / "yritys" / "sepamsg.oma");
        fs::remove(root / "yritys" / "sepapmt.oma");
    }
    bool laskuritKoskematta() const {
        return !fs::exists(root / "yritys" / "sepamsg.oma") && !fs::exists(root / "yritys" / "sepapmt.oma");
    }

    // What the bank's schema finds wrong with a file: "" when nothing.
    std::string skeemavirheet(const std::string& xml) {
        const fs::path f = root / "tarkistettava.xml";
        writeFile(f, xml);
        return schemaErrors(f, KUVERO_SEPA09_SCHEMA);
    }

    static SepaMaksaja maksaja() { return {"30.8.2024", "Maksaja Oy", "0123456789", "FI55 4234 5670 0000 81", "HELSFIHH"}; }
    static SepaMaksu maksu() {
        SepaMaksu m;
        m.summa = 12.5;
        m.nimi = "Saaja Oy";
        m.iban = "FI21 1234 5600 0007 85";
        return m;
    }
};

// Every form, in UTF-8 and in the basic set, with the longest texts the checks let through, the
// characters XML must escape and Finnish letters in every free text, and references of both
// kinds, is taken by the schema; its blocks, counts, sums and identifiers are the form's.
TEST_F(Sepa09, EveryFormIsTakenByTheSchema) {
    // Free texts: in UTF-8 with everything XML escapes, in the basic set what it can carry.
    const auto texts = [](bool perus) {
        struct {
            std::string nimi, viesti, katu, kaupunki, maksajanNimi, tunnus, hetu;
        } t;
        if (perus) {
            t.nimi = pituinen("Pörssi Åke 'Ärrä' (Öljy) + Co."_a, 70);
            t.viesti = pituinen("Lasku 17/2024: kiitos, Müller-Lüdenscheid ‘Ex’ – äöå?"_a, 140);
            t.katu = "Große Straße 1"_a;
            t.kaupunki = pituinen("Ähtäri"_a, 35);
            t.maksajanNimi = pituinen("Maksaja Öy"_a, 70);
            t.tunnus = pituinen("0123-456/789", 35);
            t.hetu = pituinen("010101A900R", 35);
        } else {
            t.nimi = pituinen("Pörssi & Co <Oy> \"Åke\" 'Ärrä' €"_a, 70);
            t.viesti = pituinen("Lasku & <17> \"kiitos\" 'äöå' ÄÖÅ"_a, 140);
            t.katu = pituinen("Mäkitie & <1> \"A\" 'b'"_a, 70);
            t.kaupunki = pituinen("Ähtäri <&> \"'"_a, 35);
            t.maksajanNimi = pituinen("Maksaja & <Öy> \"x\" 'y'"_a, 70);
            t.tunnus = pituinen("0123&<>\"'", 35);
            t.hetu = pituinen("010101A900R&<>\"'", 35);
        }
        return t;
    };
    const struct {
        const char* mika;
        Sepa09Muoto muoto;
        bool palkka, perus;
    } tapaukset[] = {
        {"single", Sepa09Muoto::Yksittain, false, false},  {"domestic batch", Sepa09Muoto::Kotimainen, false, false},
        {"SEPA batch", Sepa09Muoto::Sepa, false, false},    {"salaries", Sepa09Muoto::Sepa, true, false},
        {"single, basic", Sepa09Muoto::Yksittain, false, true}, {"domestic batch, basic", Sepa09Muoto::Kotimainen, false, true},
        {"SEPA batch, basic", Sepa09Muoto::Sepa, false, true},   {"salaries, basic", Sepa09Muoto::Sepa, true, true},
    };
    for (const auto& c : tapaukset) {
        SCOPED_TRACE(c.mika);
        alustaLaskurit();
        const auto t = texts(c.perus);
        const bool sepa = c.muoto == Sepa09Muoto::Sepa;
        Sepa09Asetukset a{c.muoto, c.palkka, c.perus, false, {t.katu, t.kaupunki, "fi"}};
        SepaMaksaja d = maksaja();
        d.nimi = t.maksajanNimi;
        d.tunnus = t.tunnus;
        std::vector<SepaMaksu> maksut(3, maksu());
        maksut[0].nimi = t.nimi;
        maksut[0].summaTekstina = "0,01";
        maksut[0].viite = "1234 5678 9012 3456 7894";  // a Finnish reference of 20 digits
        maksut[1].nimi = "Schmidt GmbH";
        maksut[1].iban = "DE89 3704 0044 0532 0130 00";
        maksut[1].bic = "DEUTDEFF";
        maksut[1].summaTekstina = "999 999 999,99";
        maksut[1].viite = "RF07 ABCD EFGH IJ12 3456 7890 1";  // an RF reference of 25 characters
        maksut[2].summa = 12.5;
        maksut[2].viesti = t.viesti;
        if (sepa) {
            maksut[0].katu = t.katu, maksut[0].kaupunki = t.kaupunki, maksut[0].maa = "FI";
            maksut[1].kaupunki = "Frankfurt", maksut[1].maa = "DE";
            maksut[2].katu = t.katu, maksut[2].hetu = t.hetu;  // a street without its town
        }
        const std::string xml = sepa09_Tiedosto(a, d, maksut);
        EXPECT_EQ(skeemavirheet(xml), "");

        // The form's blocks: one per payment, or one for all; the counts and sums of each.
        const bool yksittain = c.muoto == Sepa09Muoto::Yksittain;
        EXPECT_EQ(montako(xml, "<PmtInf>"), yksittain ? 3u : 1u);
        EXPECT_EQ(kaikki(xml, "NbOfTxs"), (yksittain ? std::vector<std::string>{"3", "1", "1", "1"}
                                                     : std::vector<std::string>{"3", "3"}));
        EXPECT_EQ(kaikki(xml, "CtrlSum"),
                  (yksittain ? std::vector<std::string>{"1000000012.50", "0.01", "999999999.99", "12.50"}
                             : std::vector<std::string>{"1000000012.50", "1000000012.50"}));
        EXPECT_EQ(montako(xml, "<CtgyPurp>\r\n<Cd>SALA</Cd>"), c.palkka ? 1u : 0u);
        EXPECT_EQ(montako(xml, "<BtchBookg>false</BtchBookg>"), yksittain ? 3u : 1u);
        EXPECT_EQ(kaikki(xml, "Dt"), std::vector<std::string>(yksittain ? 3 : 1, "2024-08-30"));
        EXPECT_EQ(kaikki(xml, "BICFI"),
                  (yksittain ? std::vector<std::string>{"HELSFIHH", "NDEAFIHH", "HELSFIHH", "DEUTDEFF", "HELSFIHH", "NDEAFIHH"}
                             : std::vector<std::string>{"HELSFIHH", "NDEAFIHH", "DEUTDEFF", "NDEAFIHH"}));

        // The identifiers drawn ahead, in order: a block's own is its transaction's when it has one.
        EXPECT_EQ(kaikki(xml, "MsgId"), std::vector<std::string>{"1-12345678-20240827084404-10000001"});
        const auto blokit = kaikki(xml, "PmtInfId"), tapahtumat = kaikki(xml, "EndToEndId");
        std::vector<std::string> odotetut;
        for (int k = 1; k <= (yksittain ? 3 : 4); ++k) odotetut.push_back("1-12345678-20240827-1100000" + std::to_string(k));
        if (yksittain) {
            EXPECT_EQ(blokit, odotetut);
            EXPECT_EQ(tapahtumat, odotetut);
        } else {
            EXPECT_EQ(blokit, std::vector<std::string>{odotetut[0]});
            EXPECT_EQ(tapahtumat, std::vector<std::string>(odotetut.begin() + 1, odotetut.end()));
        }
        EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1-12345678-20240827-1100000" + std::to_string(odotetut.size() + 1));

        // References: the RF one names its issuer, the Finnish one does not; the structured part
        // stays within its 140 characters.
        const std::regex strd("<Strd>(.*)</Strd>");
        std::vector<std::string> viitteet;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), strd); it != std::sregex_iterator(); ++it) {
            EXPECT_LE((*it)[1].length(), 140);
            viitteet.push_back((*it)[1]);
        }
        EXPECT_EQ(viitteet, (std::vector<std::string>{
                                "<CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp><Ref>12345678901234567894</Ref>"
                                "</CdtrRefInf>",
                                "<CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry><Issr>ISO</Issr></Tp><Ref>"
                                "RF07ABCDEFGHIJ12345678901</Ref></CdtrRefInf>"}));

        // The texts: as the family's UTF-8 form writes them, or in the basic set.
        const auto tekstina = [&](const std::string& ansi) {
            return c.perus ? utf8Muoto(*sepa09_Perusmerkeiksi(ansi)) : utf8Muoto(ansi);
        };
        EXPECT_EQ(kaikki(xml, "Nm")[0], tekstina(t.maksajanNimi));
        EXPECT_EQ(kaikki(xml, "Ustrd"), std::vector<std::string>{tekstina(t.viesti)});
        EXPECT_NE(xml.find("<Nm>" + tekstina(t.nimi) + "</Nm>"), std::string::npos);
        EXPECT_NE(xml.find("<Id>" + tekstina(t.tunnus) + "</Id>\r\n<SchmeNm>\r\n<Cd>BANK</Cd>"), std::string::npos);
        // The debtor's address in every block; a payee's only in a SEPA batch, the street alone
        // on an address line.
        EXPECT_EQ(montako(xml, "<StrtNm>" + tekstina(t.katu) + "</StrtNm>\r\n<TwnNm>" + tekstina(t.kaupunki) +
                                   "</TwnNm>\r\n<Ctry>FI</Ctry>"),
                  (yksittain ? 3u : 1u) + (sepa ? 1 : 0));
        EXPECT_EQ(montako(xml, "<PstlAdr>"), (yksittain ? 3u : 1u) + (sepa ? 3 : 0));
        if (sepa) {
            EXPECT_NE(xml.find("<TwnNm>Frankfurt</TwnNm>\r\n<Ctry>DE</Ctry>"), std::string::npos);
            EXPECT_NE(xml.find("<Ctry>FI</Ctry>\r\n<AdrLine>" + tekstina(t.katu) + "</AdrLine>"), std::string::npos);
            EXPECT_NE(xml.find("<PrvtId>\r\n<Othr>\r\n<Id>" + tekstina(t.hetu) + "</Id>\r\n<SchmeNm>\r\n<Cd>SOSE</Cd>"),
                      std::string::npos);
        }
        if (c.perus) {
            EXPECT_TRUE(std::all_of(xml.begin(), xml.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
            EXPECT_NE(xml.find("Porssi Ake &apos;Arra&apos; (Oljy) + Co."), std::string::npos);
            EXPECT_NE(xml.find("Muller-Ludenscheid &apos;Ex&apos; - aoa?"), std::string::npos);
        }
    }
}

// The bad payments every door refuses are refused here for the same reasons, with the amount as
// a number (the C library's, Python's) and as a text (the tool's); nothing is drawn for them.
// Good ones go into a file the schema takes.
TEST_F(Sepa09, RefusesTheSharedBadPaymentsForTheSameReasons) {
    const auto summa = [](double x, std::string teksti) {
        return [=](SepaMaksu& m, SepaMaksaja&) { m.summa = x, m.summaTekstina = teksti; };
    };
    const struct {
        const char* mika;
        std::function<void(SepaMaksu&, SepaMaksaja&)> muuta;
        const char* kentta;  // nullptr: taken; "debtor." for the payer's
        const char* syy;     // how the reason begins, or the amount written
    } tapaukset[] = {
        {"amount -5", summa(-5, "-5"), "amount", "a payment is at least 0,01"},
        {"amount 0", summa(0, "0"), "amount", "a payment is at least 0,01"},
        {"amount 1e300", summa(1e300, "1" + std::string(300, '0')), "amount", "at most 999 999 999,99 goes into one payment"},
        {"amount NaN", summa(NAN, "NaN"), "amount", "the amount is not a finite number"},
        {"amount -infinity", summa(-INFINITY, "-inf"), "amount", "the amount is not a finite number"},
        {"amount 0.001", summa(0.001, "0,001"), "amount", "an amount has at most two decimals"},
        {"amount 12.345", summa(12.345, "12.345"), "amount", "an amount has at most two decimals"},
        {"amount 1 000 000 000", summa(1e9, "1 000 000 000"), "amount", "at most 999 999 999,99 goes into one payment"},
        {"a bad IBAN", [](SepaMaksu& m, SepaMaksaja&) { m.iban = "FI21 1234 5600 0007 86"; }, "iban",
         "'FI21 1234 5600 0007 86' is not a valid IBAN"},
        {"an IBAN of a country without IBANs", [](SepaMaksu& m, SepaMaksaja&) { m.iban = "US12 3456"; }, "iban",
         "'US12 3456' is not an IBAN: no country US has IBANs"},
        {"a bad BIC", [](SepaMaksu& m, SepaMaksaja&) { m.bic = "NDEAFIH"; }, "bic", "'NDEAFIH' is not a BIC"},
        {"a foreign account without its bank", [](SepaMaksu& m, SepaMaksaja&) { m.iban = "DE89 3704 0044 0532 0130 00"; },
         "bic", "a foreign account needs its bank's BIC"},
        {"a bad country", [](SepaMaksu& m, SepaMaksaja&) { m.maa = "EL"; }, "country",
         "'EL' is not an ISO 3166 country code of two letters (Greece is GR)"},
        {"a bad reference", [](SepaMaksu& m, SepaMaksaja&) { m.viite = "1234562"; }, "reference",
         "'1234562' is not a reference: its check digit is wrong"},
        {"an RF reference too long", [](SepaMaksu& m, SepaMaksaja&) { m.viite = "RF71 1234 5678 9012 3456 7890 1234"; },
         "reference", "'RF71 1234 5678 9012 3456 7890 1234': an RF reference has at most 25 characters"},
        {"a reference and a message", [](SepaMaksu& m, SepaMaksaja&) { m.viite = "1234561", m.viesti = "Lasku 1"; },
         "message", "a payment carries a reference or a message, not both"},
        {"an empty name", [](SepaMaksu& m, SepaMaksaja&) { m.nimi = "  "; }, "name", "the payee's name is empty"},
        {"a name too long", [](SepaMaksu& m, SepaMaksaja&) { m.nimi = std::string(71, 'n'); }, "name",
         "71 characters, at most 70 fit the file"},
        {"a control character in a name", [](SepaMaksu& m, SepaMaksaja&) { m.nimi = "Saaja\tOy"; }, "name",
         "a control character cannot be written into the file"},
        {"a message too long", [](SepaMaksu& m, SepaMaksaja&) { m.viesti = std::string(141, 'm'); }, "message",
         "141 characters, at most 140"},
        {"a town too long", [](SepaMaksu& m, SepaMaksaja&) { m.kaupunki = std::string(36, 't'); }, "town",
         "36 characters, at most 35"},
        {"an identity code in other letters", [](SepaMaksu& m, SepaMaksaja&) { m.hetu = "010101Ä900R"_a; }, "personal_id",
         "an identifier is written in ASCII letters and digits"},
        {"an empty debtor IBAN", [](SepaMaksu&, SepaMaksaja& d) { d.iban = ""; }, "debtor.iban", "the IBAN is empty"},
        {"a bad debtor BIC", [](SepaMaksu&, SepaMaksaja& d) { d.bic = "AB&<CD"; }, "debtor.bic", "'AB&<CD' is not a BIC"},
        {"an empty debtor identifier", [](SepaMaksu&, SepaMaksaja& d) { d.tunnus = " "; }, "debtor.bank_party_id",
         "the debtor's identifier is empty"},
        {"a debtor identifier too long", [](SepaMaksu&, SepaMaksaja& d) { d.tunnus = std::string(36, '7'); },
         "debtor.bank_party_id", "36 characters, at most 35"},
        {"an empty debtor name", [](SepaMaksu&, SepaMaksaja& d) { d.nimi = ""; }, "debtor.name", "the debtor's name is empty"},
        {"a date that is no date", [](SepaMaksu&, SepaMaksaja& d) { d.pvm = "31.2.2024"; }, "debtor.date",
         "'31.2.2024' is not a date d.m.yyyy"},
        {"the least amount", summa(0.01, "0,01"), nullptr, "0.01"},
        {"the largest amount", summa(999999999.99, "999 999 999,99"), nullptr, "999999999.99"},
        {"cents a double cannot hold exactly", summa(0.1 + 0.2, "0,30"), nullptr, "0.30"},
        {"codes in lower case with spaces",
         [](SepaMaksu& m, SepaMaksaja& d) {
             m.iban = "fi21 1234 5600 0007 85", m.viite = "rf18 5390 0754 7034", m.maa = "fi", m.bic = "ndeafihh";
             m.kaupunki = "Helsinki", d.bic = "helsfihh";
         },
         nullptr, "12.50"},
        {"a foreign account with its bank",
         [](SepaMaksu& m, SepaMaksaja&) { m.iban = "DE89370400440532013000", m.bic = "DEUTDEFF"; }, nullptr, "12.50"},
    };
    for (const auto& t : tapaukset) {
        for (const bool tekstina : {false, true}) {
            SCOPED_TRACE(std::string(t.mika) + (tekstina ? ", the amount as text" : ", the amount as a number"));
            alustaLaskurit();
            SepaMaksu m = maksu();
            m.summaTekstina = "12,50";
            SepaMaksaja d = maksaja();
            t.muuta(m, d);
            if (!tekstina) m.summaTekstina.reset();
            // The gate every door puts a SEPA batch's payment and payer through.
            SepaMaksu portilla = m;
            SepaMaksaja maksajaPortilla = d;
            std::optional<SepaVika> portti = tarkistaMaksaja(maksajaPortilla, true, true);
            const bool maksajanVika = portti.has_value();
            if (!portti) portti = tarkistaMaksu(portilla, SepaMuoto{true, true, true});

            const Sepa09Asetukset a{.muoto = Sepa09Muoto::Sepa};
            try {
                const std::string xml = sepa09_Tiedosto(a, d, {m});
                EXPECT_EQ(t.kentta, nullptr) << "taken";
                EXPECT_FALSE(portti) << "taken here, refused by the gate";
                EXPECT_NE(xml.find("<InstdAmt Ccy=\"EUR\">" + std::string(t.syy) + "</InstdAmt>"), std::string::npos) << xml;
                EXPECT_EQ(skeemavirheet(xml), "");
            } catch (const Sepa09Hylatty& e) {
                ASSERT_NE(t.kentta, nullptr) << e.what();
                const Sepa09Vika& v = e.vika();
                EXPECT_EQ((v.maksu ? "" : "debtor.") + v.vika.kentta, t.kentta);
                EXPECT_EQ(v.vika.syy.rfind(t.syy, 0), 0u) << v.vika.syy;
                EXPECT_EQ(v.maksu, maksajanVika ? std::nullopt : std::optional<std::size_t>(0));
                ASSERT_TRUE(portti);
                EXPECT_EQ(v.vika.kentta, portti->kentta);
                EXPECT_EQ(v.vika.syy, portti->syy);
                EXPECT_TRUE(laskuritKoskematta()) << "identifiers drawn for a refused file";
            }
        }
    }
}

// What this form cannot carry is refused in its field, never dropped or replaced in silence.
TEST_F(Sepa09, RefusesWhatTheFormCannotCarry) {
    const struct {
        const char* mika;
        Sepa09Muoto muoto;
        bool perus;
        std::function<void(SepaMaksu&, SepaMaksaja&, SepaOsoite&)> muuta;
        const char* kentta;
        const char* syy;
    } tapaukset[] = {
        {"a tax payment's text", Sepa09Muoto::Kotimainen, false,
         [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.viite = "1234561", m.vero = "Verot 8/2024"; }, "tax_text",
         "the additional text of a tax payment has no place"},
        {"a payee's country alone", Sepa09Muoto::Sepa, false, [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.maa = "SE"; },
         "town", "an address names its town, or its street, beside the country"},
        {"a debtor's country alone", Sepa09Muoto::Yksittain, false,
         [](SepaMaksu&, SepaMaksaja&, SepaOsoite& o) { o.maa = "FI"; }, "debtor.town",
         "an address names its town, or its street, beside the country"},
        {"a debtor's bad country", Sepa09Muoto::Yksittain, false,
         [](SepaMaksu&, SepaMaksaja&, SepaOsoite& o) { o.kaupunki = "Oulu", o.maa = "XY"; }, "debtor.country",
         "'XY' is not an ISO 3166 country code"},
        {"a debtor's town too long", Sepa09Muoto::Kotimainen, false,
         [](SepaMaksu&, SepaMaksaja&, SepaOsoite& o) { o.kaupunki = std::string(36, 't'); }, "debtor.town",
         "36 characters, at most 35"},
        {"& in a basic name", Sepa09Muoto::Yksittain, true, [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.nimi = "A & B"; },
         "name", "the character '&' has no counterpart in the basic character set"},
        {"€ in a basic message", Sepa09Muoto::Kotimainen, true,
         [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.viesti = "100 €"_a; }, "message",
         "the character '\x80' has no counterpart"},
        {"< in a basic street", Sepa09Muoto::Sepa, true,
         [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.katu = "Tie <1>", m.kaupunki = "Oulu"; }, "street",
         "the character '<' has no counterpart"},
        {"\" in a basic debtor's name", Sepa09Muoto::Sepa, true,
         [](SepaMaksu&, SepaMaksaja& d, SepaOsoite&) { d.nimi = "\"Maksaja\" Oy"; }, "debtor.name",
         "the character '\"' has no counterpart"},
        {"_ in a basic debtor identifier", Sepa09Muoto::Yksittain, true,
         [](SepaMaksu&, SepaMaksaja& d, SepaOsoite&) { d.tunnus = "0123_456"; }, "debtor.bank_party_id",
         "the character '_' has no counterpart"},
        {"a basic name that ß makes too long", Sepa09Muoto::Yksittain, true,
         [](SepaMaksu& m, SepaMaksaja&, SepaOsoite&) { m.nimi = pituinen("Straße"_a, 70); }, "name",
         "71 characters, at most 70 fit the file"},
    };
    for (const auto& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        alustaLaskurit();
        SepaMaksu m = maksu();
        SepaMaksaja d = maksaja();
        Sepa09Asetukset a{.muoto = t.muoto, .perusmerkit = t.perus};
        t.muuta(m, d, a.maksajanOsoite);
        try {
            sepa09_Tiedosto(a, d, {maksu(), m});
            ADD_FAILURE() << "written";
        } catch (const Sepa09Hylatty& e) {
            const Sepa09Vika& v = e.vika();
            EXPECT_EQ((v.maksu ? "" : "debtor.") + v.vika.kentta, t.kentta);
            EXPECT_EQ(v.vika.syy.rfind(t.syy, 0), 0u) << v.vika.syy;
            if (v.maksu) {
                EXPECT_EQ(*v.maksu, 1u);
            }
        }
        EXPECT_TRUE(laskuritKoskematta());
    }
    // Salaries are a SEPA batch's; a file of no payments is no file.
    for (const auto& [a, maksut] : {std::pair{Sepa09Asetukset{.muoto = Sepa09Muoto::Kotimainen, .palkka = true}, std::vector{maksu()}},
                                    std::pair{Sepa09Asetukset{.muoto = Sepa09Muoto::Sepa}, std::vector<SepaMaksu>{}}}) {
        try {
            sepa09_Tiedosto(a, maksaja(), maksut);
            ADD_FAILURE() << "written";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidArgument);
        }
    }
    EXPECT_TRUE(laskuritKoskematta());
}

TEST_F(Sepa09, BasicCharactersTransliterateOrNameWhatTheyCannot) {
    const struct {
        std::string teksti;
        std::optional<std::string> perus;
        char vika;
    } tapaukset[] = {
        {"Äänekoski Öljy Åbo"_a, "Aanekoski Oljy Abo", 0},
        {"Straße Æble Œuvre Þór Ðe Ñu Ÿ Šž"_a, "Strasse AEble OEuvre THor De Nu Y Sz", 0},
        {"‘quoted’ – dash — ´x`"_a, "'quoted' - dash - 'x'", 0},
        {"a-z A-Z 0-9 / - ? : ( ) . , ' +", "a-z A-Z 0-9 / - ? : ( ) . , ' +", 0},
        {"Tom & Jerry", std::nullopt, '&'},
        {"1 × 2"_a, std::nullopt, "×"_a[0]},
        {"hinta 5 €"_a, std::nullopt, "€"_a[0]},
        {"a@b", std::nullopt, '@'},
        {"x;y", std::nullopt, ';'},
    };
    for (const auto& t : tapaukset) {
        SCOPED_TRACE(text::ansiToUtf8(t.teksti));
        char vika = 0;
        EXPECT_EQ(sepa09_Perusmerkeiksi(t.teksti, &vika), t.perus);
        EXPECT_EQ(vika, t.vika);
    }
}

// A refused payment, a folder that is not there or a path that is a folder leave the old file
// as it was and draw no identifier; a file that is made replaces it whole.
TEST_F(Sepa09, SavesTheWholeFileOrNothing) {
    const fs::path polku = root / "maksut.xml";
    writeFile(polku, "vanha");
    const Sepa09Asetukset a{.muoto = Sepa09Muoto::Kotimainen};
    SepaMaksu huono = maksu();
    huono.iban = "FI21 1234 5600 0007 86";
    EXPECT_THROW(sepa09_Tallenna(polku.string(), a, maksaja(), {maksu(), huono}), Sepa09Hylatty);
    for (const fs::path& p : {root / "puuttuu" / "maksut.xml", root / "yritys"}) {
        try {
            sepa09_Tallenna(p.string(), a, maksaja(), {maksu()});
            ADD_FAILURE() << "saved at " << p;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), p == root / "yritys" ? err::PathFileAccess : err::PathNotFound);
        }
    }
    EXPECT_EQ(readFile(polku), "vanha");
    EXPECT_TRUE(laskuritKoskematta());

    sepa09_Tallenna(polku.string(), a, maksaja(), {maksu(), maksu()});
    const std::string xml = readFile(polku);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    EXPECT_EQ(xml.substr(xml.size() - 13), "</Document>\r\n");
    EXPECT_EQ(kaikki(xml, "NbOfTxs"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(skeemavirheet(xml), "");
}

// CreDtTm is the local time with the offset its zone has at that instant: in Finland +02:00 in
// winter and +03:00 in summer, and the offsets of other zones to the minute and sign.
TEST_F(Sepa09, CreationTimeCarriesTheZonesTrueOffset) {
    if (!vyohykkeet()) GTEST_SKIP() << "no time-zone data in /usr/share/zoneinfo";
    const std::time_t talvi = 1705314030;  // 2024-01-15 10:20:30 UTC
    const std::time_t kesa = 1721038830;   // 2024-07-15 10:20:30 UTC
    const struct {
        const char* tz;
        std::time_t hetki;
        const char* odotettu;
    } tapaukset[] = {
        {"Europe/Helsinki", talvi, "2024-01-15T12:20:30+02:00"}, {"Europe/Helsinki", kesa, "2024-07-15T13:20:30+03:00"},
        {"UTC", kesa, "2024-07-15T10:20:30+00:00"},              {"Asia/Kolkata", talvi, "2024-01-15T15:50:30+05:30"},
        {"America/St_Johns", talvi, "2024-01-15T06:50:30-03:30"}, {"America/St_Johns", kesa, "2024-07-15T07:50:30-02:30"},
    };
    for (const auto& t : tapaukset) {
        SCOPED_TRACE(std::string(t.tz) + " " + std::to_string(t.hetki));
        Aikavyohyke z(t.tz);
        EXPECT_EQ(sepa09_Aikaleima(t.hetki), t.odotettu);
    }

    // The file's own: the moment it was made, as UTC through its offset.
    Aikavyohyke z("Europe/Helsinki");
    const std::time_t ennen = std::time(nullptr);
    const std::string xml = sepa09_Tiedosto({}, maksaja(), {maksu()});
    const std::time_t jalkeen = std::time(nullptr);
    const auto luotu = kaikki(xml, "CreDtTm");
    ASSERT_EQ(luotu.size(), 1u);
    std::tm tm{};
    int tunnit = 0, minuutit = 0;
    char etumerkki = 0;
    ASSERT_EQ(std::sscanf(luotu[0].c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                          &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &etumerkki, &tunnit, &minuutit),
              9)
        << luotu[0];
    tm.tm_year -= 1900, tm.tm_mon -= 1;
    const std::time_t utc = ::timegm(&tm) - (etumerkki == '-' ? -1 : 1) * (tunnit * 3600 + minuutit * 60);
    EXPECT_GE(utc, ennen) << luotu[0];
    EXPECT_LE(utc, jalkeen) << luotu[0];
}

}  // namespace kr::test
