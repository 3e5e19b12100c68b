// libkuvero.so through kuvero.h only, as another program calls it: every text in and out is
// UTF-8, every outcome is a status, the error is the calling thread's own, and the
// credit-transfer file comes out whole or not at all.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kuvero.h"
#include "schema.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif
#ifndef KUVERO_SEPA09_SCHEMA
#define KUVERO_SEPA09_SCHEMA ""
#endif

namespace {

namespace fs = std::filesystem;

// A text the library handed over, taken and freed; NULL reads as "<NULL>".
std::string ota(char* p) {
    std::string s = p ? std::string(p) : std::string("<NULL>");
    kuvero_free(p);
    return s;
}

struct Tulos {
    int status;
    std::string arvo;
};
Tulos teksti(const std::function<int(char**)>& f) {
    char* out = reinterpret_cast<char*>(&out);  // must be overwritten
    const int s = f(&out);
    return {s, ota(out)};
}

struct Virhe {
    int32_t numero;
    std::string teksti;
    int32_t paikka;
};
Virhe virhe() { return {kuvero_error_number(), ota(kuvero_error_text()), kuvero_error_site()}; }

std::string lue(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> kaikki(const std::string& s, const std::string& kuvio) {
    std::vector<std::string> out;
    const std::regex r(kuvio);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), r); it != std::sregex_iterator(); ++it) out.push_back((*it)[1]);
    return out;
}

long long viimeinenNumero(const std::string& tunnus) { return std::stoll(tunnus.substr(tunnus.rfind('-') + 1)); }

class CapiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(kuvero_reset(), KUVERO_OK);
        root = fs::temp_directory_path() /
               ("kuvero-capi-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "yritys");
        ASSERT_EQ(kuvero_set_clock(2024, 8, 27, 14, 3, 5), KUVERO_OK);
        ASSERT_EQ(kuvero_set_gYrityksenHakemisto((root / "yritys").c_str()), KUVERO_OK);
        ASSERT_EQ(kuvero_set_gJuurenPolku((root / "yritys").c_str()), KUVERO_OK);
    }
    void TearDown() override {
        kuvero_reset();
        std::error_code ec;
        fs::permissions(root / "yritys", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// ---------------------------------------------------------------------------------------
// Each routine is reached with its own arguments: the boundary passes modes, flags and
// optional arguments through, and its UTF-8 comes back as the routine's text.

struct Tapaus {
    const char* mika;
    std::function<int(char**)> kutsu;
    const char* odotus;
};

TEST_F(CapiTest, TextRoutinesGiveTheFamilysAnswers) {
    const Tapaus tapaukset[] = {
        {"fe_konetili", [](char** o) { return kuvero_fe_konetili("423456-781", o); }, "42345670000081"},
        {"fe_selvatili", [](char** o) { return kuvero_fe_selvatili("42345670000081", o); }, "423456-781"},
        {"fe_suomitili", [](char** o) { return kuvero_fe_suomitili("FI21 1234 5600 0007 85", o); }, "123456-785"},
        {"fe_etunollatpois", [](char** o) { return kuvero_fe_etunollatpois("  0070 ", o); }, "70"},
        {"fe_IBAN 0", [](char** o) { return kuvero_fe_IBAN("123456 -785", 0, o); }, "FI2112345600000785"},
        {"fe_IBAN 1", [](char** o) { return kuvero_fe_IBAN("500015-2000081", 1, o); }, "FI13 5000 1520 0000 81"},
        {"fe_IBAN 2", [](char** o) { return kuvero_fe_IBAN("fi21 1234 5600 0007 85", 2, o); }, "fi21 1234 5600 0007 85"},
        {"fe_ryhmittele", [](char** o) { return kuvero_fe_ryhmittele("FI2112345600000785", 3, o); }, "FI2 112 345 600 000 785"},
        {"sepa_IlmanValiviivaa", [](char** o) { return kuvero_sepa_IlmanValiviivaa("FI21-12 34", o); }, "211234"},
        {"fe_BIC 0", [](char** o) { return kuvero_fe_BIC("FI21 1234 5600 0007 85", 0, o); }, "NDEAFIHH"},
        {"fe_BIC 1", [](char** o) { return kuvero_fe_BIC("600001-14", 1, o); }, "Ålandsbanken"},
        {"fe_BIC 2", [](char** o) { return kuvero_fe_BIC("123456-785", 2, o); }, "NORDEA"},
        {"fe_ISOMaa", [](char** o) { return kuvero_fe_ISOMaa(" se ", nullptr, o); }, "Ruotsi"},
        {"fe_ISOMaa ä", [](char** o) { return kuvero_fe_ISOMaa("AT", nullptr, o); }, "Itävalta"},
        {"fe_ISOMaa other", [](char** o) { return kuvero_fe_ISOMaa("FI", "2", o); }, ""},
        {"fe_ISOMaa unknown", [](char** o) { return kuvero_fe_ISOMaa("GR", nullptr, o); }, "GR (tunnistamaton)"},
        {"Pvm", [](char** o) { return kuvero_SEPA_Tilisiirto_Pvm("30.8.2024", o); }, "2024-08-30"},
        {"Raha", [](char** o) { return kuvero_SEPA_Tilisiirto_Raha(1234567.891, o); }, "1234567.89"},
        {"Aikaleima", [](char** o) { return kuvero_SEPA_Tilisiirto_Aikaleima(o); }, "2024-08-27T14:03:05+02:00"},
        {"sepa_IlmanSkandeja", [](char** o) { return kuvero_sepa_IlmanSkandeja("Pörssi Åström ´", o); }, "Porssi Astrom &apos;"},
        {"fe_taginArvo", [](char** o) { return kuvero_fe_taginArvo("<nboftxs>7</NbOfTxs>", "NbOfTxs", o); }, "7"},
        {"sepa_BICtaiIBANista", [](char** o) { return kuvero_sepa_BICtaiIBANista(" ", "FI2112345600000785", o); }, "NDEAFIHH"},
        {"fe_ViitteenTarkiste", [](char** o) { return kuvero_fe_ViitteenTarkiste("123456", o); }, "1"},
        {"ViitteenTarkiste", [](char** o) { return kuvero_ViitteenTarkiste("12A", o); }, "3"},
        {"rf_FIviiteRFviitteesta", [](char** o) { return kuvero_rf_FIviiteRFviitteesta("RF34 1234 562", o); }, "x"},
        {"rf_FIviitteena", [](char** o) { return kuvero_rf_FIviitteena("RF34 1234 561", o); }, "1234561"},
        {"fe_HetunTarkistus", [](char** o) { return kuvero_fe_HetunTarkistus("010101A900R", 0, o); }, ""},
        {"fe_HetunTarkistus strict", [](char** o) { return kuvero_fe_HetunTarkistus("010101-UUUU", 1, o); },
         "Henkilötunnus 010101-UUUU ei kelpaa.\nHenkilötunnuksen tarkistemerkki ei täsmää."},
        {"fe_HetunTarkistus lenient", [](char** o) { return kuvero_fe_HetunTarkistus("010101-UUUU", 0, o); }, ""},
        {"fe_YtunnuksenTarkistus", [](char** o) { return kuvero_fe_YtunnuksenTarkistus("0000006-1", o); },
         "Y-tunnuksen tarkistusnumero 10 ei täsmää"},
        {"fe_HetuLuoMalliTarkisteineen", [](char** o) { return kuvero_fe_HetuLuoMalliTarkisteineen("010101A900", o); }, "010101A900R"},
        {"fe_LuonnollisenHenkilonSyntymaAika", [](char** o) { return kuvero_fe_LuonnollisenHenkilonSyntymaAika("010101A900R", o); }, "010101"},
        {"fe_EANKoodinVirhe", [](char** o) { return kuvero_fe_EANKoodinVirhe("4006381333932", o); }, "EAN koodin tarkiste väärin, pitää olla 1"},
        {"fe_EANTarkiste", [](char** o) { return kuvero_fe_EANTarkiste("5512345", o); }, "7"},
        {"fe_EANMerkistoA", [](char** o) { return kuvero_fe_EANMerkistoA("0", o); }, "0001101"},
        {"fe_EANMerkistoB", [](char** o) { return kuvero_fe_EANMerkistoB("0", o); }, "0100111"},
        {"fe_EANMerkistoC", [](char** o) { return kuvero_fe_EANMerkistoC("0", o); }, "1110010"},
        {"fe_EANPariteetti", [](char** o) { return kuvero_fe_EANPariteetti("1", o); }, "AABABB"},
        {"fe_Code39Kuvio", [](char** o) { return kuvero_fe_Code39Kuvio("", o); }, "1001011011010010010110110100"},
        // Start C and stop, as the bank barcode's character text holds them (U+2030, U+0160).
        {"fe_Code128Kuvio", [](char** o) { return kuvero_fe_Code128Kuvio("\u2030\u0160", o); }, "110100111001100011101011"},
        {"fe_LisaaTarkiste731", [](char** o) { return kuvero_fe_LisaaTarkiste731("123456", o); }, "1234561"},
        {"fe_MaaraAikaSaannosta", [](char** o) {
             return kuvero_fe_MaaraAikaSaannosta("12.kk-1.vv+1", "3", "2024", nullptr, nullptr, nullptr, 0, nullptr, o);
         }, "12.2.2025"},
        {"fe_MaaraAikaViikkoSaannosta", [](char** o) { return kuvero_fe_MaaraAikaViikkoSaannosta("ma1", "13.3.2024", o); }, "25.3.2024"},
        {"fe_MaaraAika3ViikkoSaannosta", [](char** o) { return kuvero_fe_MaaraAika3ViikkoSaannosta("ma2", "13.3.2024", o); }, "8.4.2024"},
        {"fe_MaaraAikaMaarapaivasta", [](char** o) { return kuvero_fe_MaaraAikaMaarapaivasta("mp-5", "13.3.2024", o); }, "8.3.2024"},
        {"fe_5pvm", [](char** o) { return kuvero_fe_5pvm("1.12.2025", o); }, "01125"},
        {"SEPA_PankkipaivattomyydenSyy", [](char** o) { return kuvero_SEPA_PankkipaivattomyydenSyy("1.4.2024", o); }, "toinen pääsiäispäivä"},
        {"SEPA_PankkipaivattomyydenSyy banking day", [](char** o) { return kuvero_SEPA_PankkipaivattomyydenSyy("2.5.2024", o); }, ""},
        {"MatemaattisestiLaskettuQk", [](char** o) { return kuvero_MatemaattisestiLaskettuQk("1 234,5+0,5", o, nullptr); }, "1 235,00"},
    };
    for (const Tapaus& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        const Tulos r = teksti(t.kutsu);
        EXPECT_EQ(r.status, KUVERO_OK);
        EXPECT_EQ(r.arvo, t.odotus);
        EXPECT_EQ(kuvero_error_number(), 0);
    }
}

struct Totuus {
    const char* mika;
    std::function<int(int*)> kutsu;
    int odotus;
};

TEST_F(CapiTest, BooleanAndNumberRoutinesGiveTheFamilysAnswers) {
    const Totuus tapaukset[] = {
        {"fe_TarkistaTili plain", [](int* o) { return kuvero_fe_TarkistaTili("888888-1234561", o); }, 1},
        {"fe_TarkistaTili wrong digit", [](int* o) { return kuvero_fe_TarkistaTili("123456-786", o); }, 0},
        {"fe_TarkistaIBAN one character", [](int* o) { return kuvero_fe_TarkistaIBAN("1", o); }, 1},
        {"fe_onkoIBANFI one character", [](int* o) { return kuvero_fe_onkoIBANFI("1", o); }, 0},
        {"fe_onkoIBANFI", [](int* o) { return kuvero_fe_onkoIBANFI("fi21 1234 5600 0007 85", o); }, 1},
        {"fe_IBANinPituus", [](int* o) { return kuvero_fe_IBANinPituus("DE", o); }, 22},
        {"fe_OnkoTaydellinenIBAN", [](int* o) { return kuvero_fe_OnkoTaydellinenIBAN("FI2112345600000785", o); }, 1},
        {"fe_OnkoTaydellinenIBAN short", [](int* o) { return kuvero_fe_OnkoTaydellinenIBAN("FI211234560000078", o); }, 0},
        {"fe_OnkoISOMaakoodi", [](int* o) { return kuvero_fe_OnkoISOMaakoodi("XK", o); }, 1},
        {"fe_OnkoBICMuoto", [](int* o) { return kuvero_fe_OnkoBICMuoto("NDEAFIHHXXX", o); }, 1},
        {"fe_OnkoViiteOK", [](int* o) { return kuvero_fe_OnkoViiteOK("12A3", o); }, 1},
        {"rf_OnkoRFviiteOK", [](int* o) { return kuvero_rf_OnkoRFviiteOK("RF185390 0754 7034", o, nullptr); }, 1},
        {"rf_OnkoRFviiteOK lower", [](int* o) { return kuvero_rf_OnkoRFviiteOK("rf18539007547034", o, nullptr); }, 0},
        {"rf_SisaltaaKirjaimia", [](int* o) { return kuvero_rf_SisaltaaKirjaimia("12 3", o); }, 1},
        {"fe_OnkoHetuOK UUUU", [](int* o) { return kuvero_fe_OnkoHetuOK("010101-UUUU", o); }, 0},
        {"fe_OnkoHetuOK", [](int* o) { return kuvero_fe_OnkoHetuOK("010101A900R", o); }, 1},
        {"fe_OnkoHetuOK spaces", [](int* o) { return kuvero_fe_OnkoHetuOK(" 010101A900R ", o); }, 0},
        {"fe_Code128CTarkiste", [](int* o) { return kuvero_fe_Code128CTarkiste("1234", o); }, 82},
        {"OnkoRakPalvKaannAlvErapaiva before", [](int* o) { return kuvero_OnkoRakPalvKaannAlvErapaiva("31.5.2011", o); }, 0},
        {"OnkoRakPalvKaannAlvErapaiva", [](int* o) { return kuvero_OnkoRakPalvKaannAlvErapaiva("1.6.2011", o); }, 1},
        {"SEPA_PankkipaivallaJatketaanko banking day", [](int* o) { return kuvero_SEPA_PankkipaivallaJatketaanko("2.5.2024", o); }, 1},
    };
    for (const Totuus& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        int arvo = -1;
        EXPECT_EQ(t.kutsu(&arvo), KUVERO_OK);
        EXPECT_EQ(arvo, t.odotus);
    }
}

TEST_F(CapiTest, ByReferenceArgumentsComeBackAsTheRoutineLeftThem) {
    char* out = nullptr;
    char* takaisin = nullptr;
    ASSERT_EQ(kuvero_rf_RFviiteFIviitteesta("5390 0754 7034", &out, &takaisin), KUVERO_OK);
    EXPECT_EQ(ota(out), "RF18 5390 0754 7034");
    EXPECT_EQ(ota(takaisin), "539007547034");

    ASSERT_EQ(kuvero_rf_RFviitteena("RF18 5390 0754 7034", &out, &takaisin), KUVERO_OK);
    EXPECT_EQ(ota(out), "RF18 5390 0754 7034");  // an RF reference is returned as passed
    EXPECT_EQ(ota(takaisin), "RF18 5390 0754 7034");

    ASSERT_EQ(kuvero_rf_ViiteRyhmina("1234 561", &out, &takaisin), KUVERO_OK);
    EXPECT_EQ(ota(out), "  12 34561");
    EXPECT_EQ(ota(takaisin), "1234561");

    int ok = -1;
    ASSERT_EQ(kuvero_rf_OnkoRFviiteOK("RF18 5390 0754 7034", &ok, &takaisin), KUVERO_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ota(takaisin), "RF18539007547034");

    ASSERT_EQ(kuvero_fe_HetunYnAlitpnTarkistus("0000001-9ABCD", "ALITP", &out, &takaisin), KUVERO_OK);
    EXPECT_EQ(ota(out), "");
    EXPECT_EQ(ota(takaisin), "0000001-9");

    ASSERT_EQ(kuvero_MatemaattisestiLaskettuQk("=5", &out, &takaisin), KUVERO_OK);
    EXPECT_EQ(ota(out), "5,00");
    EXPECT_EQ(ota(takaisin), "5");
}

// ---------------------------------------------------------------------------------------
// What the boundary refuses, and how a routine's failure reaches the caller.

TEST_F(CapiTest, ArgumentsTheLibraryCannotTakeAreRefusedAndNothingIsReturned) {
    const struct {
        const char* mika;
        std::function<int(char**)> kutsu;
    } tapaukset[] = {
        {"NULL text", [](char** o) { return kuvero_fe_konetili(nullptr, o); }},
        {"truncated UTF-8", [](char** o) { return kuvero_fe_konetili("123\xC3", o); }},
        {"overlong UTF-8", [](char** o) { return kuvero_fe_konetili("\xC0\xAF", o); }},
        {"a surrogate", [](char** o) { return kuvero_fe_konetili("\xED\xA0\x80", o); }},
        {"a lone continuation byte", [](char** o) { return kuvero_fe_konetili("\x80", o); }},
        {"a character Windows-1252 lacks", [](char** o) { return kuvero_sepa_IlmanSkandeja("Pörssi \u2713", o); }},
        {"a mode beyond 16 bits", [](char** o) { return kuvero_fe_IBAN("123456-785", 40000, o); }},
        {"a group length of 0", [](char** o) { return kuvero_fe_ryhmittele("FI21", 0, o); }},
        {"a start date that is no date", [](char** o) { return kuvero_fe_MaaraAikaViikkoSaannosta("ma", "32.1.2024", o); }},
        {"an index outside the table", [](char** o) {
             char* nimi = nullptr;
             const int s = kuvero_ISOMaa_at(197, o, &nimi);
             EXPECT_EQ(nimi, nullptr);
             return s;
         }},
    };
    for (const auto& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        const Tulos r = teksti(t.kutsu);
        EXPECT_EQ(r.status, KUVERO_INVALID_ARGUMENT);
        EXPECT_EQ(r.arvo, "<NULL>");
        const Virhe v = virhe();
        EXPECT_EQ(v.numero, 5);
        EXPECT_FALSE(v.teksti.empty());
    }
    EXPECT_EQ(kuvero_fe_konetili("123456-785", nullptr), KUVERO_INVALID_ARGUMENT);
    int ennallaan = 42;
    EXPECT_EQ(kuvero_fe_TarkistaIBAN("\xFF", &ennallaan), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(ennallaan, 42);
}

TEST_F(CapiTest, AReportedFailureIsNoSuccessAndCarriesTheFamilysError) {
    // Nine characters that keep six once their spaces are gone: the routine traps and reports.
    Tulos r = teksti([](char** o) { return kuvero_fe_konetili("12 34 5 6", o); });
    EXPECT_EQ(r.status, KUVERO_REPORTED);
    EXPECT_EQ(r.arvo, "");
    Virhe v = virhe();
    EXPECT_EQ(v.paikka, 2043);
    EXPECT_NE(v.numero, 0);
    EXPECT_FALSE(v.teksti.empty());

    // A database Null cannot be taken as text.
    int tulos = -1;
    EXPECT_EQ(kuvero_fe_TarkistaTili(nullptr, &tulos), KUVERO_REPORTED);
    EXPECT_EQ(tulos, 0);
    EXPECT_EQ(kuvero_error_site(), 2044);

    // A text that is no date has no banking day.
    r = teksti([](char** o) { return kuvero_SEPA_PankkipaivattomyydenSyy("huomenna", o); });
    EXPECT_EQ(r.status, KUVERO_REPORTED);
    EXPECT_EQ(kuvero_error_number(), 13);
    EXPECT_EQ(kuvero_error_site(), 9558);

    // The routine's "0" for a division by zero is no amount.
    char* takaisin = nullptr;
    char* out = nullptr;
    EXPECT_EQ(kuvero_MatemaattisestiLaskettuQk("=8/0", &out, &takaisin), KUVERO_REPORTED);
    EXPECT_EQ(ota(out), "0");
    EXPECT_EQ(ota(takaisin), "8/0");
    EXPECT_EQ(kuvero_error_number(), 11);

    // A success clears the thread's error.
    r = teksti([](char** o) { return kuvero_fe_konetili("123456-785", o); });
    EXPECT_EQ(r.status, KUVERO_OK);
    v = virhe();
    EXPECT_EQ(v.numero, 0);
    EXPECT_EQ(v.teksti, "");
    EXPECT_EQ(v.paikka, 0);
}

TEST_F(CapiTest, AnUntrappedRunTimeErrorFailsWithoutAResult) {
    Tulos r = teksti([](char** o) { return kuvero_fe_Code128Kuvio("\x01", o); });
    EXPECT_EQ(r.status, KUVERO_FAILED);
    EXPECT_EQ(r.arvo, "<NULL>");
    EXPECT_EQ(kuvero_error_number(), 5);

    r = teksti([](char** o) { return kuvero_SEPA_Tilisiirto_Raha(NAN, o); });
    EXPECT_EQ(r.status, KUVERO_FAILED);
    EXPECT_EQ(kuvero_error_number(), 6);

    const fs::path eka = root / "eka.xml", toka = root / "puuttuu.xml", tulos = root / "tulos.xml";
    std::ofstream(eka) << "<NbOfTxs>1</NbOfTxs>\r\n<PmtInf>\r\n</pain.001.001.02>\r\n";
    EXPECT_EQ(kuvero_SEPA_YhdisteleMaksutiedostot(eka.c_str(), toka.c_str(), tulos.c_str()), KUVERO_FAILED);
    EXPECT_EQ(kuvero_error_number(), 53);
    EXPECT_FALSE(fs::exists(tulos));
}

TEST_F(CapiTest, AWarningIsShownToTheHandlerAndMarksTheCall) {
    Tulos r = teksti([](char** o) {
        return kuvero_fe_MaaraAikaSaannosta("nyt*14", "8", "2024", nullptr, nullptr, nullptr, 0, nullptr, o);
    });
    EXPECT_EQ(r.status, KUVERO_WARNED);
    EXPECT_EQ(r.arvo, "27.8.2024");  // the base date, as after the warning
    Virhe v = virhe();
    EXPECT_EQ(v.numero, 0);
    EXPECT_EQ(v.teksti, "Virhe määräaikasäännössä nyt*14\nnyt-sanan jälkeen pitää olla miinusmerkki tai plusmerkki");

    std::vector<std::string> nahty;
    ASSERT_EQ(kuvero_set_question_handler(
                  [](void* c, const char* prompt, const char*, int buttons) -> int {
                      static_cast<std::vector<std::string>*>(c)->push_back(std::string(prompt) + "|" + std::to_string(buttons));
                      return KUVERO_ANSWER_NO;  // not offered by a warning: ignored
                  },
                  &nahty),
              KUVERO_OK);
    r = teksti([](char** o) {
        return kuvero_fe_MaaraAikaSaannosta("ed?3", "8", "2024", nullptr, nullptr, nullptr, 0, nullptr, o);
    });
    EXPECT_EQ(r.status, KUVERO_WARNED);
    ASSERT_EQ(nahty.size(), 1u);
    EXPECT_EQ(nahty[0], "Virhe määräaikasäännössä ed?3\ned-sanan jälkeen pitää olla miinusmerkki tai plusmerkki|0");
}

// ---------------------------------------------------------------------------------------
// Questions and inputs go to the caller's handlers; without one nothing is done.

struct Kysymykset {
    int vastaus = KUVERO_ANSWER_YES;
    std::vector<std::string> kysytyt;
    static int kysy(void* c, const char* prompt, const char* title, int buttons) {
        auto* k = static_cast<Kysymykset*>(c);
        k->kysytyt.push_back(std::string(prompt) + "|" + title + "|" + std::to_string(buttons));
        return k->vastaus;
    }
};

TEST_F(CapiTest, ABankingDayQuestionGoesToTheHandler) {
    int jatketaan = -1;
    EXPECT_EQ(kuvero_SEPA_PankkipaivallaJatketaanko("24.12.2024", &jatketaan), KUVERO_UNANSWERED);
    EXPECT_EQ(jatketaan, -1);
    EXPECT_NE(virhe().teksti.find("24.12.2024 on jouluaatto"), std::string::npos);

    Kysymykset k;
    ASSERT_EQ(kuvero_set_question_handler(&Kysymykset::kysy, &k), KUVERO_OK);
    const struct {
        int vastaus, status, tulos;
    } vastaukset[] = {
        {KUVERO_ANSWER_YES, KUVERO_OK, 1},
        {KUVERO_ANSWER_NO, KUVERO_OK, 0},
        {KUVERO_ANSWER_OK, KUVERO_UNANSWERED, -1},  // not a button of the question
        {KUVERO_ANSWER_NONE, KUVERO_UNANSWERED, -1},
    };
    for (const auto& v : vastaukset) {
        SCOPED_TRACE(v.vastaus);
        k.vastaus = v.vastaus;
        jatketaan = -1;
        EXPECT_EQ(kuvero_SEPA_PankkipaivallaJatketaanko("24.12.2024", &jatketaan), v.status);
        EXPECT_EQ(jatketaan, v.tulos);
    }
    ASSERT_EQ(k.kysytyt.size(), 4u);
    EXPECT_EQ(k.kysytyt[0],
              "24.12.2024 on jouluaatto, joka ei ehkä ole pankkipäivä Suomessa.\nMaksetaanko silti silloin?||" +
                  std::to_string(KUVERO_BUTTONS_YES_NO + 256));

    // A banking day asks nothing.
    EXPECT_EQ(kuvero_SEPA_PankkipaivallaJatketaanko("2.5.2024", &jatketaan), KUVERO_OK);
    EXPECT_EQ(k.kysytyt.size(), 4u);
}

TEST_F(CapiTest, AHandlerMayCallTheLibraryOnItsOwnThread) {
    struct Sisakkain {
        std::string iban;
        static int kysy(void* c, const char*, const char*, int) {
            char* out = nullptr;
            if (kuvero_fe_IBAN("123456-785", 1, &out) != KUVERO_OK) return KUVERO_ANSWER_NONE;
            static_cast<Sisakkain*>(c)->iban = ota(out);
            return KUVERO_ANSWER_YES;
        }
    } s;
    ASSERT_EQ(kuvero_set_question_handler(&Sisakkain::kysy, &s), KUVERO_OK);
    int jatketaan = -1;
    EXPECT_EQ(kuvero_SEPA_PankkipaivallaJatketaanko("25.12.2024", &jatketaan), KUVERO_OK);
    EXPECT_EQ(jatketaan, 1);
    EXPECT_EQ(s.iban, "FI21 1234 5600 0007 85");
}

TEST_F(CapiTest, TheYearsReferenceIsAskedFromTheInputHandlerAndStored) {
    const std::string kanta = (root / "viitteet.oma").string();
    char* out = nullptr;
    // Nobody answers: nothing is stored, so the next call asks again.
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2024, kanta.c_str(), &out), KUVERO_UNANSWERED);
    EXPECT_EQ(out, nullptr);

    struct Syotto {
        int kysytty = 0;
        const char* vastaus;
        std::string kehote;
        static char* anna(void* c, const char* prompt, const char*, const char*) {
            auto* s = static_cast<Syotto*>(c);
            ++s->kysytty;
            s->kehote = prompt;
            return s->vastaus ? kuvero_strdup(s->vastaus) : nullptr;
        }
    } s{0, "RF18 5390 0754 7034", {}};
    ASSERT_EQ(kuvero_set_input_handler(&Syotto::anna, &s), KUVERO_OK);
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2024, kanta.c_str(), &out), KUVERO_OK);
    EXPECT_EQ(ota(out), "RF18 5390 0754 7034");
    EXPECT_EQ(s.kysytty, 1);
    EXPECT_EQ(s.kehote, "Syötä oma-aloitteisten verojen viitenumero");
    // Stored: the same year and a later one are answered without asking.
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2024, kanta.c_str(), &out), KUVERO_OK);
    EXPECT_EQ(ota(out), "RF18 5390 0754 7034");
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2025, kanta.c_str(), &out), KUVERO_OK);
    EXPECT_EQ(ota(out), "RF18 5390 0754 7034");
    EXPECT_EQ(s.kysytty, 1);

    // An answer that is no UTF-8 is no answer; Cancel is the empty answer.
    const std::string toinen = (root / "toinen.oma").string();
    s.vastaus = "\xC3";
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2024, toinen.c_str(), &out), KUVERO_UNANSWERED);
    s.vastaus = nullptr;
    EXPECT_EQ(kuvero_fe_ViitenumeroVuodelle(2024, toinen.c_str(), &out), KUVERO_OK);
    EXPECT_EQ(ota(out), "");
    EXPECT_EQ(s.kysytty, 3);

    EXPECT_EQ(kuvero_se_LuoViitetietokanta(toinen.c_str()), KUVERO_REPORTED);  // it exists
    EXPECT_EQ(kuvero_error_site(), 3699);
}

TEST_F(CapiTest, TheCountryChooserNeedsAWindowAndTheTableIsData) {
    char* out = nullptr;
    EXPECT_EQ(kuvero_fe_ISOMaa("", "3", &out), KUVERO_NEEDS_WINDOW);
    EXPECT_EQ(out, nullptr);

    int n = 0;
    ASSERT_EQ(kuvero_ISOMaa_count(&n), KUVERO_OK);
    ASSERT_EQ(n, 197);
    std::string edellinen;
    for (int i = 0; i < n; ++i) {
        char* koodi = nullptr;
        char* nimi = nullptr;
        ASSERT_EQ(kuvero_ISOMaa_at(i, &koodi, &nimi), KUVERO_OK);
        const std::string k = ota(koodi), m = ota(nimi);
        EXPECT_LT(edellinen, k);  // code order
        edellinen = k;
        // Every row is what the name lookup gives for its code.
        ASSERT_EQ(kuvero_fe_ISOMaa(k.c_str(), nullptr, &out), KUVERO_OK);
        EXPECT_EQ(ota(out), m);
        if (i == 58) {
            EXPECT_EQ(k + " " + m, "FI Suomi");
        }
        if (k == "BA") {
            EXPECT_EQ(m, "Bosnia ja Hertsegovina");  // trimmed
        }
    }
}

// ---------------------------------------------------------------------------------------
// Settings reach the routines, and the clock is the library's.

TEST_F(CapiTest, SettingsReachTheRoutines) {
    auto laske = [] { return teksti([](char** o) { return kuvero_MatemaattisestiLaskettuQk("1/3", o, nullptr); }).arvo; };
    EXPECT_EQ(laske(), "0,333333333333333");
    ASSERT_EQ(kuvero_set_gQWProjekti("QK"), KUVERO_OK);
    EXPECT_EQ(laske(), "0,33");

    auto hetu = [] { return teksti([](char** o) { return kuvero_fe_HetunTarkistus("010101Y900R", 0, o); }).arvo; };
    EXPECT_NE(hetu(), "");
    ASSERT_EQ(kuvero_set_UudetVuosisatamerkit(1), KUVERO_OK);
    EXPECT_EQ(hetu(), "");

    // The version digit of the older bank barcode: markka gives 1.
    auto versio = [] {
        const std::string m = teksti([](char** o) { return kuvero_fe_Pankkiviivakoodi2("123456-785", "1234561", 10, "", o); }).arvo;
        char* kuvio = nullptr;
        EXPECT_EQ(kuvero_fe_Code128Kuvio(m.c_str(), &kuvio), KUVERO_OK);
        EXPECT_EQ(ota(kuvio).size(), 332u);
        // The first digit pair after start C (a two-byte UTF-8 character or one ASCII byte).
        const unsigned char b = static_cast<unsigned char>(m[3]);
        return b < 0x80 ? b - 32 : -1;
    };
    EXPECT_EQ(versio() / 10, 2);
    ASSERT_EQ(kuvero_set_gValuutta("mk"), KUVERO_OK);
    EXPECT_EQ(versio() / 10, 1);

    // Bank group 4 changes hands by date: find a valid account beginning 47.
    std::string tili;
    for (char c = '0'; c <= '9' && tili.empty(); ++c) {
        const std::string ehdokas = std::string("470001-12") + c;
        int ok = 0;
        ASSERT_EQ(kuvero_fe_TarkistaTili(ehdokas.c_str(), &ok), KUVERO_OK);
        if (ok) tili = ehdokas;
    }
    ASSERT_FALSE(tili.empty());
    auto bic = [&] { return teksti([&](char** o) { return kuvero_fe_BIC(tili.c_str(), 0, o); }).arvo; };
    ASSERT_EQ(kuvero_set_clock(2015, 2, 7, 0, 0, 0), KUVERO_OK);
    EXPECT_EQ(bic(), "POPFFI22");
    ASSERT_EQ(kuvero_set_clock(2015, 2, 6, 23, 59, 59), KUVERO_OK);
    EXPECT_EQ(bic(), "HELSFIHH");

    EXPECT_EQ(kuvero_set_clock(2023, 2, 29, 0, 0, 0), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(kuvero_set_clock(2024, 1, 1, 24, 0, 0), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(kuvero_set_gSepaAinaBIC(70000), KUVERO_INVALID_ARGUMENT);

    // Back to the start: the program code, the signs, the currency and the clock.
    ASSERT_EQ(kuvero_reset(), KUVERO_OK);
    EXPECT_EQ(laske(), "0,333333333333333");
    EXPECT_NE(hetu(), "");
    EXPECT_EQ(versio() / 10, 2);
    const std::string aika = teksti([](char** o) { return kuvero_SEPA_Tilisiirto_Aikaleima(o); }).arvo;
    EXPECT_NE(aika.substr(0, 4), "2015");
}

// ---------------------------------------------------------------------------------------
// The bank barcode carries exactly what it is given, or nothing.

TEST_F(CapiTest, TheBankBarcodeCarriesWhatItIsGivenOrIsRefused) {
    const char* iban = "FI21 1234 5600 0007 85";
    Tulos r = teksti([&](char** o) { return kuvero_fe_Virtuaaliviivakoodi4(iban, "RF34 1234 561", 1234.56, "15.3.2024", o); });
    ASSERT_EQ(r.status, KUVERO_OK);
    EXPECT_EQ(r.arvo, "421123456000007850012345600000000000000001234561240315");
    r = teksti([&](char** o) { return kuvero_fe_Pankkiviivakoodi5(iban, "1234561", 0.005, "", 2, o); });
    ASSERT_EQ(r.status, KUVERO_OK);
    EXPECT_EQ(r.arvo.substr(17, 8), "00000001");
    EXPECT_EQ(r.arvo.substr(25, 23), "34000000000000001234561");
    // The character text of the same barcode: 30 characters, start C to stop.
    r = teksti([&](char** o) { return kuvero_fe_Pankkiviivakoodi5(iban, "1234561", 0.005, "", 1, o); });
    ASSERT_EQ(r.status, KUVERO_OK);
    EXPECT_EQ(r.arvo.rfind("\u2030", 0), 0u);
    EXPECT_EQ(r.arvo.substr(r.arvo.size() - 2), "\u0160");
    char* kuvio = nullptr;
    ASSERT_EQ(kuvero_fe_Code128Kuvio(r.arvo.c_str(), &kuvio), KUVERO_OK);
    EXPECT_EQ(ota(kuvio).size(), 332u);
    // An account that fails its check gives the empty text: the routine's answer.
    r = teksti([&](char** o) { return kuvero_fe_Pankkiviivakoodi4("FI21 1234 5600 0007 86", "1234561", 1, "", o); });
    EXPECT_EQ(r.status, KUVERO_OK);
    EXPECT_EQ(r.arvo, "");

    const struct {
        const char* mika;
        std::function<int(char**)> kutsu;
    } vaarat[] = {
        {"21 digits in version 4", [&](char** o) { return kuvero_fe_Virtuaaliviivakoodi4(iban, "123456789012345678901", 1, "", o); }},
        {"an RF reference whose Finnish part is wrong", [&](char** o) { return kuvero_fe_Virtuaaliviivakoodi4(iban, "RF34 1234 562", 1, "", o); }},
        {"no reference in version 5", [&](char** o) { return kuvero_fe_Pankkiviivakoodi5(iban, "", 1, "", 2, o); }},
        {"letters in version 5", [&](char** o) { return kuvero_fe_Pankkiviivakoodi5(iban, "RF71 ABC", 1, "", 2, o); }},
        {"21 characters in version 2", [&](char** o) { return kuvero_fe_Pankkiviivakoodi2("123456-785", "123456789012345678901", 1, "", o); }},
        {"a due date that is no date", [&](char** o) { return kuvero_fe_Pankkiviivakoodi4(iban, "1234561", 1, "31.2.2024", o); }},
        {"an amount that is no number", [&](char** o) { return kuvero_fe_Pankkiviivakoodi4(iban, "1234561", NAN, "", o); }},
    };
    for (const auto& v : vaarat) {
        SCOPED_TRACE(v.mika);
        r = teksti(v.kutsu);
        EXPECT_EQ(r.status, KUVERO_INVALID_ARGUMENT);
        EXPECT_EQ(r.arvo, "<NULL>");
    }
}

// ---------------------------------------------------------------------------------------
// Tables of a database file: the register routines and the phase records of deadlines.

class Tietokanta {
public:
    explicit Tietokanta(const fs::path& p) { EXPECT_EQ(sqlite3_open(p.c_str(), &db_), SQLITE_OK); }
    ~Tietokanta() { sqlite3_close(db_); }
    void aja(const std::string& sql) {
        char* e = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &e), SQLITE_OK) << (e ? e : "");
        sqlite3_free(e);
    }
    std::vector<std::string> sarake(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            out.push_back(t ? reinterpret_cast<const char*>(t) : "<NULL>");
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(CapiTest, TheRegisterRoutinesFillBlankCellsOfANamedTable) {
    const fs::path p = root / "rekisteri.db";
    {
        Tietokanta d(p);
        // A table name with a quote in it is a name, not SQL.
        d.aja("CREATE TABLE \"Saa\"\"jat\" (Tili TEXT, IBAN TEXT, BIC TEXT)");
        d.aja("INSERT INTO \"Saa\"\"jat\" VALUES ('123456-785', NULL, 'OMA'), (NULL, 'FI21 1234 5600 0007 85', NULL),"
              " ('123456-786', '', ''), ('', 'FI13 5000 1520 0000 81', 'OKOYFIHH')");
    }
    const std::string kanta = p.string();
    EXPECT_EQ(kuvero_SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(kanta.c_str(), "Saa\"jat", "Tili", "IBAN", "BIC"), KUVERO_OK);
    EXPECT_EQ(kuvero_SEPA_IBANista_Tilikenttaan(kanta.c_str(), "Saa\"jat", "IBAN", "Tili"), KUVERO_OK);
    EXPECT_EQ(kuvero_SEPA_IBANista_BICkenttaan(kanta.c_str(), "Saa\"jat", "IBAN", "BIC"), KUVERO_OK);
    Tietokanta d(p);
    EXPECT_EQ(d.sarake("SELECT Tili FROM \"Saa\"\"jat\" ORDER BY rowid"),
              (std::vector<std::string>{"123456-785", "123456-785", "123456-786", "500015-281"}));
    EXPECT_EQ(d.sarake("SELECT IBAN FROM \"Saa\"\"jat\" ORDER BY rowid"),
              (std::vector<std::string>{"FI21 1234 5600 0007 85", "FI21 1234 5600 0007 85", "", "FI13 5000 1520 0000 81"}));
    EXPECT_EQ(d.sarake("SELECT BIC FROM \"Saa\"\"jat\" ORDER BY rowid"),
              (std::vector<std::string>{"NDEAFIHH", "NDEAFIHH", "", "OKOYFIHH"}));

    int on = -1;
    EXPECT_EQ(kuvero_fe_OnkoTaulu(kanta.c_str(), "saa\"JAT", &on), KUVERO_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(kuvero_SEPA_IBANista_Tilikenttaan(kanta.c_str(), "Maksajat", "IBAN", "Tili"), KUVERO_FAILED);
    EXPECT_EQ(kuvero_error_number(), 3078);
    EXPECT_EQ(kuvero_SEPA_IBANista_Tilikenttaan((root / "ei.db").c_str(), "Saajat", "IBAN", "Tili"), KUVERO_FAILED);
}

TEST_F(CapiTest, ADeadlineFromThePreviousPhaseReadsThePhaseTable) {
    const fs::path p = root / "vaiheet.db";
    {
        Tietokanta d(p);
        d.aja("CREATE TABLE Vaiheet (Vaihenumero TEXT, Tavoitepäivä TEXT, Määräpäivä TEXT)");
        d.aja("INSERT INTO Vaiheet VALUES ('3', '1.3.2024', '10.3.2024'), ('5', '1.4.2024', '10.4.2024')");
    }
    const std::string kanta = p.string();
    auto saanto = [&](const char* rule, const char* vaihe, int tavoite, const char* nimetty) {
        return teksti([&](char** o) {
            return kuvero_fe_MaaraAikaSaannosta(rule, "8", "2024", kanta.c_str(), "Vaiheet", vaihe, tavoite, nimetty, o);
        });
    };
    EXPECT_EQ(saanto("ed-2", "4", 0, nullptr).arvo, "8.3.2024");
    EXPECT_EQ(saanto("ed-2", "4", 1, nullptr).arvo, "28.2.2024");
    EXPECT_EQ(saanto("et+1", "9", 0, "5").arvo, "11.4.2024");
    EXPECT_EQ(saanto("ed+3", nullptr, 0, nullptr).arvo, "30.8.2024");  // a Null phase: today
    EXPECT_EQ(saanto("ed-2", "7", 0, nullptr).arvo, "25.8.2024");      // no phase 6: today
    // Without the records a rule that needs them is reported.
    const Tulos r = teksti([](char** o) {
        return kuvero_fe_MaaraAikaSaannosta("ed-2", "8", "2024", nullptr, nullptr, "4", 0, nullptr, o);
    });
    EXPECT_EQ(r.status, KUVERO_REPORTED);
    EXPECT_EQ(kuvero_error_site(), 8102);
}

// ---------------------------------------------------------------------------------------
// Routines that open something on the desktop hand it to the desktop's opener.

TEST_F(CapiTest, TheTestCodesAndTheCodeListGoToTheDesktopsOpener) {
    const fs::path bin = root / "bin", loki = root / "avattu.txt";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << loki.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string polku = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + polku).c_str(), 1);
    setenv("KUVERO_DRIVE_C", (root / "c").c_str(), 1);
    fs::create_directories(root / "c");

    EXPECT_EQ(kuvero_se_HetujaTiedostoon(), KUVERO_OK);
    EXPECT_EQ(kuvero_SEPA_NaytaISOMaakoodit(), KUVERO_OK);
    setenv("PATH", polku.c_str(), 1);
    unsetenv("KUVERO_DRIVE_C");

    // The opener runs on its own; its record is complete once both items are in it.
    const auto avattuja = [&] {
        const std::string s = lue(loki);
        return std::count(s.begin(), s.end(), '\n');
    };
    for (int i = 0; i < 100 && avattuja() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::istringstream koodit(lue(root / "c" / "hetuja.txt"));
    int rivit = 0;
    for (std::string rivi; std::getline(koodit, rivi);) {
        if (!rivi.empty() && rivi.back() == '\r') rivi.pop_back();
        int ok = 0;
        ASSERT_EQ(kuvero_fe_OnkoHetuOK(rivi.c_str(), &ok), KUVERO_OK);
        EXPECT_EQ(ok, 1) << rivi;
        ++rivit;
    }
    EXPECT_EQ(rivit, 100);
    std::istringstream avatut(lue(loki));
    std::set<std::string> nahty;
    for (std::string rivi; std::getline(avatut, rivi);) nahty.insert(rivi);
    EXPECT_EQ(nahty, (std::set<std::string>{(root / "c" / "hetuja.txt").string(), "https://www.iso.org/obp/ui/#search/code/"}));
}

// ---------------------------------------------------------------------------------------
// The credit-transfer file.

kuvero_debtor maksaja(const char* nimi = nullptr) {
    return {sizeof(kuvero_debtor), "30.8.2024", nimi, "0123456789", "FI21 1234 5600 0007 85", "NDEAFIHH"};
}
kuvero_payment maksu(double summa, const char* nimi, const char* iban) {
    kuvero_payment p{};
    p.size = sizeof p;
    p.amount = summa;
    p.name = nimi;
    p.iban = iban;
    return p;
}

// What the bank's schema finds wrong with a file ("" when nothing).
std::string skeemavirheet(const fs::path& tiedosto, const std::string& skeema = KUVERO_SEPA_SCHEMA) {
    return kr::test::schemaErrors(tiedosto, skeema);
}

TEST_F(CapiTest, AFileOfAllThreeFormsIsMadeWholeWithItsIdentifiersDrawnAtOnce) {
    ASSERT_EQ(kuvero_set_gQWProjekti("QP"), KUVERO_OK);
    std::ofstream(root / "yritys" / "perus.oma") << "txtLYtunnus = 1234567-8\r\n";
    ASSERT_EQ(kuvero_set_gSepaUtf8("ok"), KUVERO_OK);
    ASSERT_EQ(kuvero_set_gSepaAinaBIC(1), KUVERO_OK);  // the bank's schema wants the payee's bank
    const fs::path polku = root / "maksut.xml";

    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(polku.c_str(), "Pörssi & Co <Oy>", "0123456789", "true", &f), KUVERO_OK);
    ASSERT_NE(f, nullptr);
    // Settings changed after the file began do not reach it.
    ASSERT_EQ(kuvero_set_gSepaUtf8(""), KUVERO_OK);
    ASSERT_EQ(kuvero_set_gSepaAinaBIC(0), KUVERO_OK);

    kuvero_debtor d = maksaja();
    kuvero_payment p = maksu(12.5, "Matti Meikäläinen", "FI13 5000 1520 0000 81");
    p.reference = "RF18 5390 0754 7034";
    char* bic = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, &bic), KUVERO_OK);
    EXPECT_EQ(ota(bic), "OKOYFIHH");  // found from the IBAN and handed back

    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, &d), KUVERO_OK);
    p = maksu(100, "Verohallinto", "FI21 1234 5600 0007 85");
    p.reference = "1234561";
    p.tax_text = "Oma-aloitteiset verot 8/2024";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, &p, nullptr), KUVERO_OK);
    p = maksu(3, "Liisa", "DE89 3704 0044 0532 0130 00");
    p.bic = " COBADEFFXXX ";
    p.message = "Lasku 15";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, &p, &bic), KUVERO_OK);
    EXPECT_EQ(ota(bic), "COBADEFFXXX");  // trimmed and handed back: a foreign IBAN names its bank
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f), KUVERO_OK);

    d = maksaja("Yritys Oy");
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &d, 1), KUVERO_OK);
    p = maksu(2500, "Työntekijä", "FI13 5000 1520 0000 81");
    p.street = "Katu 1";
    p.town = "Oulu";
    p.personal_id = "010101A900R";
    p.message = "Palkka 8/2024";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr), KUVERO_OK);
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraLopeta(f), KUVERO_OK);

    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK) << virhe().teksti;
    const std::string sisalto(tavut, koko);
    EXPECT_EQ(tavut[koko], '\0');
    kuvero_free(tavut);
    EXPECT_EQ(lue(polku), sisalto);
    EXPECT_EQ(skeemavirheet(polku), "");

    EXPECT_NE(sisalto.find("<NbOfTxs>4</NbOfTxs>"), std::string::npos);
    EXPECT_NE(sisalto.find("<Nm>Pörssi &amp; Co &lt;Oy&gt;</Nm>"), std::string::npos);  // UTF-8 as when it began
    EXPECT_NE(sisalto.find("<Nm>Matti Meikäläinen</Nm>"), std::string::npos);
    EXPECT_NE(sisalto.find("<Issr>ISO</Issr>"), std::string::npos);
    EXPECT_NE(sisalto.find("<AddtlRmtInf>Oma-aloitteiset verot 8/2024</AddtlRmtInf>"), std::string::npos);
    EXPECT_NE(sisalto.find("<CtgyPurp>SALA</CtgyPurp>"), std::string::npos);
    EXPECT_NE(sisalto.find("<SclSctyNb>010101A900R</SclSctyNb>"), std::string::npos);
    EXPECT_NE(sisalto.find("<BIC>COBADEFFXXX</BIC>"), std::string::npos);
    EXPECT_NE(sisalto.find("\r\n</Document>\r\n"), std::string::npos);

    // One message identifier and six payment-information identifiers (1 + 2 + 1 + 2 + 0, the
    // single payment's end-to-end identifier being its block's), all with the business ID,
    // all consecutive from the counters' start.
    const auto msg = kaikki(sisalto, "<MsgId>([^<]*)</MsgId>");
    ASSERT_EQ(msg.size(), 1u);
    EXPECT_EQ(msg[0], "1-12345678-20240827140305-10000001");
    std::set<long long> numerot;
    for (const auto& t : kaikki(sisalto, "<(?:PmtInfId|EndToEndId)>([^<]*)</")) {
        EXPECT_EQ(t.rfind("1-12345678-20240827-", 0), 0u) << t;
        numerot.insert(viimeinenNumero(t));
    }
    EXPECT_EQ(numerot, (std::set<long long>{11000001, 11000002, 11000003, 11000004, 11000005, 11000006}));
    // The counters go on after the numbers the file used.
    EXPECT_EQ(viimeinenNumero(teksti([](char** o) { return kuvero_SEPA_Tilisiirto_VapaaPmtInfId(o); }).arvo), 11000007);

    // Finished: the handle takes nothing more.
    p = maksu(1, "X", "FI21 1234 5600 0007 85");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, nullptr), KUVERO_WRONG_ORDER);
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr), KUVERO_WRONG_ORDER);
    kuvero_sepa_free(f);
}

// The pain.001.001.09 form through the same handle: every block names its debtor, a version
// the library lacks or one chosen too late is refused, and the basic character set puts every
// text into it or names the field it cannot.
TEST_F(CapiTest, TheNewerFormIsChosenOnTheHandleBeforeItsFirstPayment) {
    ASSERT_EQ(kuvero_set_gQWProjekti("QP"), KUVERO_OK);
    const fs::path polku = root / "maksut09.xml";
    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(polku.c_str(), "Pörssi & Co", "0123456789", "true", &f), KUVERO_OK);
    // A C caller may pass any int, a negative one too, and the library reads the argument's bytes
    // as the int they are; C++ can pass only the enum's range, as here.
    for (int huono : {0, 1, 3, 8, 10, 0x7fffffff}) {
        EXPECT_EQ(kuvero_sepa_set_version(f, static_cast<kuvero_sepa_version>(huono)), KUVERO_INVALID_ARGUMENT) << huono;
        EXPECT_NE(virhe().teksti.find("version: " + std::to_string(huono) + " is no form of the file"), std::string::npos);
    }
    EXPECT_EQ(kuvero_sepa_set_basic_characters(f, 1), KUVERO_INVALID_ARGUMENT) << "the 02 form has no such option";
    ASSERT_EQ(kuvero_sepa_set_version(f, KUVERO_SEPA_PAIN_001_001_09), KUVERO_OK);
    // The initiating party's name is known already: its '&' has no counterpart in the basic set.
    EXPECT_EQ(kuvero_sepa_set_basic_characters(f, 1), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(virhe().teksti.rfind("initiator_name: the character '&' has no counterpart", 0), 0u) << virhe().teksti;
    kuvero_sepa_free(f);
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(polku.c_str(), "Pörssi ja Co", "0123456789", "true", &f), KUVERO_OK);
    ASSERT_EQ(kuvero_sepa_set_version(f, KUVERO_SEPA_PAIN_001_001_09), KUVERO_OK);
    ASSERT_EQ(kuvero_sepa_set_basic_characters(f, 1), KUVERO_OK);
    EXPECT_EQ(kuvero_sepa_set_version(f, KUVERO_SEPA_PAIN_001_001_02), KUVERO_INVALID_ARGUMENT);
    EXPECT_NE(virhe().teksti.find("turn it off first"), std::string::npos);

    // The domestic forms name their debtor too; one without a name is refused for it.
    kuvero_debtor d = maksaja();
    kuvero_payment p = maksu(12.5, "Matti Meikäläinen", "FI13 5000 1520 0000 81");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(virhe().teksti, "debtor.name: the debtor's name is empty");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, &d), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(virhe().teksti, "debtor.name: the debtor's name is empty");
    // A character without a counterpart in the basic set, and a tax text the form has no room for.
    d = maksaja("Maksaja Öy");
    kuvero_payment euro = maksu(1, "Kauppa €", "FI13 5000 1520 0000 81");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &euro, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(virhe().teksti.rfind("payment.name: the character '€' has no counterpart in the basic character set", 0), 0u)
        << virhe().teksti;
    kuvero_payment vero = maksu(100, "Verohallinto", "FI21 1234 5600 0007 85");
    vero.reference = "1234561", vero.tax_text = "Oma-aloitteiset verot";
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &vero, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(virhe().teksti.rfind("payment.tax_text: ", 0), 0u) << virhe().teksti;

    // A file of every form: payments of their own with their own debtors, a domestic batch, salaries.
    char* bic = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, &bic), KUVERO_OK) << virhe().teksti;
    EXPECT_EQ(ota(bic), "OKOYFIHH");
    EXPECT_EQ(kuvero_sepa_set_version(f, KUVERO_SEPA_PAIN_001_001_02), KUVERO_WRONG_ORDER);
    EXPECT_EQ(kuvero_sepa_set_basic_characters(f, 0), KUVERO_WRONG_ORDER);
    kuvero_debtor toinen = maksaja("Toinen Oy");
    toinen.iban = "FI55 4234 5670 0000 81", toinen.bic = "HELSFIHH";
    p = maksu(3, "Liisa", "DE89 3704 0044 0532 0130 00");
    p.bic = "COBADEFFXXX", p.reference = "RF18 5390 0754 7034";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &toinen, &p, nullptr), KUVERO_OK) << virhe().teksti;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, &d), KUVERO_OK);
    p = maksu(100, "Verohallinto", "FI21 1234 5600 0007 85");
    p.reference = "1234561";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, &p, nullptr), KUVERO_OK) << virhe().teksti;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f), KUVERO_OK);
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &d, 1), KUVERO_OK);
    p = maksu(2500, "Työntekijä Åström", "FI13 5000 1520 0000 81");
    p.street = "Große Straße 1", p.town = "Oulu", p.personal_id = "010101A900R", p.message = "Palkka 8/2024";
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr), KUVERO_OK) << virhe().teksti;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraLopeta(f), KUVERO_OK);
    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK) << virhe().teksti;
    const std::string sisalto(tavut, koko);
    kuvero_free(tavut);
    kuvero_sepa_free(f);
    EXPECT_EQ(lue(polku), sisalto);
    EXPECT_EQ(skeemavirheet(polku, KUVERO_SEPA09_SCHEMA), "");
    EXPECT_NE(sisalto.find("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"), std::string::npos);
    // The initiating party is the handle's; each block's debtor its own, in the basic set.
    EXPECT_EQ(kaikki(sisalto, "<Nm>([^<]*)</Nm>"),
              (std::vector<std::string>{"Porssi ja Co", "Maksaja Oy", "Matti Meikalainen", "Toinen Oy", "Liisa",
                                        "Maksaja Oy", "Verohallinto", "Maksaja Oy", "Tyontekija Astrom"}));
    EXPECT_EQ(kaikki(sisalto, "<NbOfTxs>([^<]*)</NbOfTxs>"), (std::vector<std::string>{"4", "1", "1", "1", "1"}));
    EXPECT_NE(sisalto.find("<StrtNm>Grosse Strasse 1</StrtNm>"), std::string::npos);
    EXPECT_NE(sisalto.find("<Cd>SALA</Cd>"), std::string::npos);
    EXPECT_EQ(kaikki(sisalto, "<PmtInfId>([^<]*)</PmtInfId>").size(), 4u);
}

// More payments than the family's 16-bit count: the header counts them all and the bank's
// schema takes the file.
TEST_F(CapiTest, AFileTakesMorePaymentsThanASixteenBitCount) {
    ASSERT_EQ(kuvero_set_gSepaUtf8("ok"), KUVERO_OK);
    ASSERT_EQ(kuvero_set_gSepaAinaBIC(1), KUVERO_OK);
    const fs::path polku = root / "maksut.xml";
    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(polku.c_str(), "Yritys Oy", "0123456789", "true", &f), KUVERO_OK);
    kuvero_debtor d = maksaja("Yritys Oy");
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &d, 0), KUVERO_OK);
    constexpr int n = 40000;
    for (int i = 1; i <= n; ++i) {
        const std::string nimi = "Saaja " + std::to_string(i);
        kuvero_payment p = maksu(i % 900 + 0.25, nimi.c_str(), "FI13 5000 1520 0000 81");
        p.reference = "1234561";
        ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr), KUVERO_OK) << i << ": " << virhe().teksti;
    }
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraLopeta(f), KUVERO_OK);
    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK) << virhe().teksti;
    const std::string sisalto(tavut, koko);
    kuvero_free(tavut);
    kuvero_sepa_free(f);
    EXPECT_NE(sisalto.find("<NbOfTxs>40000</NbOfTxs>"), std::string::npos);
    std::size_t tx = 0;
    for (std::size_t p = 0; (p = sisalto.find("<CdtTrfTxInf>", p)) != std::string::npos; ++p) ++tx;
    EXPECT_EQ(tx, static_cast<std::size_t>(n));
    EXPECT_NE(sisalto.find("<Nm>Saaja 40000</Nm>"), std::string::npos);
    EXPECT_EQ(lue(polku), sisalto);
    EXPECT_EQ(skeemavirheet(polku), "");
}

TEST_F(CapiTest, ThePlainFormAndTheBicRuleFollowTheSettingsAtTheStart) {
    ASSERT_EQ(kuvero_set_gSepaAinaBIC(1), KUVERO_OK);
    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(nullptr, "Pörssi & Co <Oy>", "1", "false", &f), KUVERO_OK);
    ASSERT_EQ(kuvero_set_gSepaAinaBIC(0), KUVERO_OK);
    kuvero_debtor d = maksaja();
    kuvero_payment p = maksu(1, "Åke", "FI21 1234 5600 0007 85");
    char* bic = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, &bic), KUVERO_OK);
    EXPECT_EQ(ota(bic), "NDEAFIHH");  // every payment names its bank, found from the IBAN
    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK);
    const std::string sisalto(tavut, koko);
    kuvero_free(tavut);
    kuvero_sepa_free(f);
    EXPECT_NE(sisalto.find("<Nm>Porssi &amp; Co &lt;Oy&gt;</Nm>"), std::string::npos);
    EXPECT_NE(sisalto.find("<Nm>Ake</Nm>"), std::string::npos);
    EXPECT_NE(sisalto.find("<BIC>NDEAFIHH</BIC>\r\n</FinInstnId>\r\n</CdtrAgt>"), std::string::npos);
    // Nothing was written anywhere: no path was given.
    EXPECT_TRUE(fs::is_empty(root / "yritys") || !fs::exists(root / "maksut.xml"));
}

TEST_F(CapiTest, AFileIsMadeInOrderOrNotAtAll) {
    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(nullptr, "Maksaja", "1", "true", &f), KUVERO_OK);
    kuvero_debtor d = maksaja();
    kuvero_debtor sepaMaksaja = maksaja("Maksaja");
    kuvero_payment p = maksu(1, "Saaja", "FI21 1234 5600 0007 85");
    const struct {
        const char* mika;
        std::function<int()> kutsu;
    } vaarin[] = {
        {"the file without payments", [&] { return kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr); }},
        {"a batch payment without a batch", [&] { return kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, &p, nullptr); }},
        {"a SEPA payment without a batch", [&] { return kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr); }},
        {"an end without a batch", [&] { return kuvero_SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f); }},
        {"an empty batch", [&] {
             EXPECT_EQ(kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &sepaMaksaja, 0), KUVERO_OK);
             return kuvero_SEPA_Tilisiirto_SepaEraLopeta(f);
         }},
        {"a second batch inside the first", [&] { return kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, &d); }},
        {"a payment of its own inside a batch", [&] { return kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, nullptr); }},
        {"a domestic payment in a SEPA batch", [&] { return kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, &p, nullptr); }},
        {"the file with a batch open", [&] {
             EXPECT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr), KUVERO_OK);
             return kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr);
         }},
    };
    for (const auto& v : vaarin) {
        SCOPED_TRACE(v.mika);
        EXPECT_EQ(v.kutsu(), KUVERO_WRONG_ORDER);
        EXPECT_FALSE(virhe().teksti.empty());
    }
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraLopeta(f), KUVERO_OK);

    // Payments the form would not carry whole are refused and leave no trace.
    const auto pelkka = [](auto muuta) {
        kuvero_payment q = maksu(1, "Saaja", "FI21 1234 5600 0007 85");
        muuta(q);
        return q;
    };
    const struct {
        const char* mika;
        kuvero_payment maksu;
        bool sepa;
    } torjutut[] = {
        {"a reference and a message", pelkka([](kuvero_payment& q) { q.reference = "1234561", q.message = "x"; }), false},
        {"a tax text without a reference", pelkka([](kuvero_payment& q) { q.tax_text = "vero"; }), false},
        {"an address in the domestic form", pelkka([](kuvero_payment& q) { q.street = "Katu 1"; }), false},
        {"a tax text in a SEPA batch", pelkka([](kuvero_payment& q) { q.reference = "1234561", q.tax_text = "vero"; }), true},
        {"an amount that is no number", pelkka([](kuvero_payment& q) { q.amount = INFINITY; }), false},
        {"a name that is no UTF-8", pelkka([](kuvero_payment& q) { q.name = "\xE4"; }), false},
        {"no IBAN", pelkka([](kuvero_payment& q) { q.iban = nullptr; }), false},
    };
    for (const auto& t : torjutut) {
        SCOPED_TRACE(t.mika);
        if (t.sepa) {
            ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraAloita(f, &sepaMaksaja, 0), KUVERO_OK);
            EXPECT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &t.maksu, nullptr), KUVERO_INVALID_ARGUMENT);
            EXPECT_EQ(kuvero_SEPA_Tilisiirto_SepaMaksu(f, &p, nullptr), KUVERO_OK);
            ASSERT_EQ(kuvero_SEPA_Tilisiirto_SepaEraLopeta(f), KUVERO_OK);
        } else {
            EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &t.maksu, nullptr), KUVERO_INVALID_ARGUMENT);
        }
    }
    kuvero_debtor nimella = maksaja("Nimi");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &nimella, &p, nullptr), KUVERO_INVALID_ARGUMENT);

    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK);
    const std::string sisalto(tavut, koko);
    kuvero_free(tavut);
    kuvero_sepa_free(f);
    EXPECT_NE(sisalto.find("<NbOfTxs>2</NbOfTxs>"), std::string::npos);  // the two payments accepted
    EXPECT_EQ(kaikki(sisalto, "<(CdtTrfTxInf)>").size(), 2u);
}

TEST_F(CapiTest, AFileThatCannotBeSavedDrawsNothingAndOneThatCannotBeMadeSavesNothing) {
    auto tiedosto = [&](const fs::path& polku) {
        kuvero_sepa* f = nullptr;
        EXPECT_EQ(kuvero_SEPA_Tilisiirto_Aloita(polku.c_str(), "Maksaja", "1", "true", &f), KUVERO_OK);
        kuvero_debtor d = maksaja();
        kuvero_payment p = maksu(1, "Saaja", "FI21 1234 5600 0007 85");
        EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, nullptr), KUVERO_OK);
        return f;
    };
    // A folder that does not exist: found before any identifier is drawn.
    kuvero_sepa* f = tiedosto(root / "ei" / "maksut.xml");
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr), KUVERO_FAILED);
    EXPECT_EQ(kuvero_error_number(), 76);
    EXPECT_FALSE(fs::exists(root / "yritys" / "sepamsg.oma"));
    kuvero_sepa_free(f);

    // Counters that cannot be drawn: no file, and the old one stays as it was. The error names
    // the counter file and its folder.
    const fs::path polku = root / "maksut.xml";
    std::ofstream(polku) << "vanha";
    ASSERT_EQ(kuvero_set_gYrityksenHakemisto((root / "ei-ole").c_str()), KUVERO_OK);
    f = tiedosto(polku);
    char* tavut = reinterpret_cast<char*>(&f);
    EXPECT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, nullptr), KUVERO_FAILED);
    EXPECT_EQ(tavut, nullptr);
    EXPECT_NE(kuvero_error_number(), 0);
    EXPECT_EQ(virhe().teksti, "the counter file sepamsg.oma in the folder " + (root / "ei-ole").string() +
                                  " cannot be made: the folder does not exist");
    EXPECT_EQ(lue(polku), "vanha");
    kuvero_sepa_free(f);

    // The handle took its company folder when it began: the same file made again after the
    // folder exists is whole.
    fs::create_directories(root / "ei-ole");
    f = tiedosto(polku);
    ASSERT_EQ(kuvero_set_gYrityksenHakemisto((root / "muu").c_str()), KUVERO_OK);
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr), KUVERO_OK)
        << kuvero_error_number() << " " << virhe().teksti;
    EXPECT_TRUE(fs::exists(root / "ei-ole" / "sepapmt.oma"));
    EXPECT_NE(lue(polku).find("</Document>"), std::string::npos);
    kuvero_sepa_free(f);

    // Two finished files join under the first one's header.
    const fs::path toinen = root / "toinen.xml", yhdessa = root / "yhdessa.xml";
    ASSERT_EQ(kuvero_set_gYrityksenHakemisto((root / "ei-ole").c_str()), KUVERO_OK);
    f = tiedosto(toinen);
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, nullptr, nullptr), KUVERO_OK);
    kuvero_sepa_free(f);
    ASSERT_EQ(kuvero_SEPA_YhdisteleMaksutiedostot(polku.c_str(), toinen.c_str(), yhdessa.c_str()), KUVERO_OK);
    const std::string yhd = lue(yhdessa);
    EXPECT_NE(yhd.find("<NbOfTxs>2</NbOfTxs>"), std::string::npos);
    EXPECT_EQ(kaikki(yhd, "<(CdtTrfTxInf)>").size(), 2u);
    EXPECT_EQ(kaikki(yhd, "<MsgId>([^<]*)<"), kaikki(lue(polku), "<MsgId>([^<]*)<"));
}

// ---------------------------------------------------------------------------------------
// Two threads.

TEST_F(CapiTest, EachThreadKeepsItsOwnErrorWhileTheOtherCalls) {
    // The threads take turns: A fails, B succeeds, then each reads its own error.
    std::atomic<int> vuoro{0};
    auto odota = [&](int v) {
        while (vuoro.load() != v) std::this_thread::yield();
    };
    int32_t aNumero = -1, bNumero = -1;
    std::string aTeksti;
    std::thread a([&] {
        char* out = nullptr;
        EXPECT_EQ(kuvero_fe_konetili("\xFF", &out), KUVERO_INVALID_ARGUMENT);
        vuoro = 1;
        odota(2);
        aNumero = kuvero_error_number();
        aTeksti = ota(kuvero_error_text());
    });
    std::thread b([&] {
        odota(1);
        char* out = nullptr;
        EXPECT_EQ(kuvero_fe_konetili("123456-785", &out), KUVERO_OK);
        kuvero_free(out);
        bNumero = kuvero_error_number();
        vuoro = 2;
    });
    a.join();
    b.join();
    EXPECT_EQ(aNumero, 5);
    EXPECT_NE(aTeksti.find("UTF-8"), std::string::npos);
    EXPECT_EQ(bNumero, 0);
}

TEST_F(CapiTest, TwoThreadsCallingAtOnceGetTheirOwnAnswers) {
    // Different routines and settings-free inputs in both threads, many times over: any
    // sharing of a result or a half-made state between calls shows as a wrong answer.
    auto aja = [](int kierros, std::vector<std::string>& virheet) {
        for (int i = 0; i < 2000; ++i) {
            char* out = nullptr;
            if (kierros == 0) {
                if (kuvero_fe_IBAN("123456-785", 0, &out) != KUVERO_OK || ota(out) != "FI2112345600000785")
                    virheet.push_back("IBAN " + std::to_string(i));
                if (kuvero_fe_konetili("12 34 5 6", &out) != KUVERO_REPORTED || kuvero_error_site() != 2043)
                    virheet.push_back("report " + std::to_string(i));
                kuvero_free(out);
            } else {
                if (kuvero_SEPA_PankkipaivattomyydenSyy("21.6.2024", &out) != KUVERO_OK || ota(out) != "juhannusaatto")
                    virheet.push_back("bank day " + std::to_string(i));
                if (kuvero_rf_RFviiteFIviitteesta("1234561", &out, nullptr) != KUVERO_OK || ota(out) != "RF34 1234 561" ||
                    kuvero_error_number() != 0)
                    virheet.push_back("RF " + std::to_string(i));
            }
        }
    };
    std::vector<std::string> a, b;
    std::thread ta(aja, 0, std::ref(a)), tb(aja, 1, std::ref(b));
    ta.join();
    tb.join();
    EXPECT_TRUE(a.empty()) << a.front();
    EXPECT_TRUE(b.empty()) << b.front();
}

TEST_F(CapiTest, TwoThreadsMakingFilesAtOnceNeverShareAnIdentifier) {
    auto tee = [&](int n, std::string& sisalto, int& status) {
        kuvero_sepa* f = nullptr;
        status = kuvero_SEPA_Tilisiirto_Aloita(nullptr, "Maksaja", "1", "true", &f);
        kuvero_debtor d = maksaja();
        kuvero_payment p = maksu(1, "Saaja", "FI21 1234 5600 0007 85");
        for (int i = 0; i < n && status == KUVERO_OK; ++i) status = kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &p, nullptr);
        char* tavut = nullptr;
        size_t koko = 0;
        if (status == KUVERO_OK) status = kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko);
        if (tavut) sisalto.assign(tavut, koko);
        kuvero_free(tavut);
        kuvero_sepa_free(f);
    };
    std::set<long long> kaikkiNumerot, viestit;
    size_t tunnuksia = 0;
    for (int kierros = 0; kierros < 10; ++kierros) {
        std::string a, b;
        int sa = -1, sb = -1;
        std::thread ta(tee, 3, std::ref(a), std::ref(sa)), tb(tee, 4, std::ref(b), std::ref(sb));
        ta.join();
        tb.join();
        ASSERT_EQ(sa, KUVERO_OK);
        ASSERT_EQ(sb, KUVERO_OK);
        for (const std::string* s : {&a, &b}) {
            for (const auto& t : kaikki(*s, "<PmtInfId>([^<]*)</")) {
                kaikkiNumerot.insert(viimeinenNumero(t));
                ++tunnuksia;
            }
            for (const auto& t : kaikki(*s, "<MsgId>([^<]*)</")) viestit.insert(viimeinenNumero(t));
        }
    }
    EXPECT_EQ(tunnuksia, 70u);
    EXPECT_EQ(kaikkiNumerot.size(), 70u);  // never the same number twice
    EXPECT_EQ(*kaikkiNumerot.rbegin() - *kaikkiNumerot.begin(), 69);  // and none lost
    EXPECT_EQ(viestit.size(), 20u);
}

// ---------------------------------------------------------------------------------------
// The interface as a C library: statuses, versions, structs that grow, symbol versions.

TEST(CapiInterface, EveryStatusHasItsOwnStaticText) {
    std::set<std::string> tekstit;
    for (int s = KUVERO_OK; s <= KUVERO_NEEDS_WINDOW; ++s) {
        const char* t = kuvero_status_text(static_cast<kuvero_status>(s));
        ASSERT_NE(t, nullptr) << s;
        EXPECT_STRNE(t, "unknown status") << s;
        EXPECT_EQ(t, kuvero_status_text(static_cast<kuvero_status>(s))) << "one static text per status";
        tekstit.insert(t);
    }
    EXPECT_EQ(tekstit.size(), 9u) << "no two statuses read alike";
    EXPECT_STREQ(kuvero_status_text(KUVERO_INVALID_ARGUMENT), "invalid argument");
    EXPECT_STREQ(kuvero_status_text(static_cast<kuvero_status>(KUVERO_NEEDS_WINDOW + 1)), "unknown status");
    EXPECT_STREQ(kuvero_status_text(static_cast<kuvero_status>(-1)), "unknown status");
}

TEST(CapiInterface, TheLoadedLibraryIsTheHeadersRelease) {
    EXPECT_STREQ(kuvero_version(), KUVERO_VERSION);
    EXPECT_EQ(kuvero_version_number(), KUVERO_VERSION_NUMBER);
    EXPECT_EQ(KUVERO_VERSION_NUMBER, KUVERO_VERSION_MAJOR * 1000 + KUVERO_VERSION_MINOR);
    EXPECT_EQ(std::string(KUVERO_VERSION), std::to_string(KUVERO_VERSION_MAJOR) + "." + std::to_string(KUVERO_VERSION_MINOR));
}

// The library file the test runs with, as the dynamic linker found it.
std::string kirjastonPolku() {
    Dl_info i{};
    if (!dladdr(reinterpret_cast<void*>(&kuvero_free), &i) || !i.dli_fname) return {};
    return i.dli_fname;
}

TEST(CapiInterface, SymbolsKeepTheVersionNodeTheyCameWith) {
    void* h = dlopen(kirjastonPolku().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr) << kirjastonPolku();
    const struct {
        const char* nimi;
        const char* solmu;
    } symbolit[] = {
        {"kuvero_free", "KUVERO_1"},
        {"kuvero_fe_IBAN", "KUVERO_1"},
        {"kuvero_SEPA_Tilisiirto_SepaMaksu", "KUVERO_1"},
        {"kuvero_status_text", "KUVERO_1.1"},
        {"kuvero_version", "KUVERO_1.1"},
        {"kuvero_version_number", "KUVERO_1.1"},
        {"kuvero_number_check", "KUVERO_1.1"},
        {"kuvero_number_check_many", "KUVERO_1.1"},
        {"kuvero_iban_check_strict", "KUVERO_1.1"},
        {"kuvero_sepa_set_version", "KUVERO_1.2"},
        {"kuvero_sepa_set_basic_characters", "KUVERO_1.2"},
    };
    // The payment functions whose structs gained a size: the first release's versions stay in
    // KUVERO_1, the sized ones are the defaults of KUVERO_1.3.
    const std::set<std::string> kaksiversioiset = {
        "kuvero_SEPA_Tilisiirto_KotimaanMaksu", "kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra",
        "kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu", "kuvero_SEPA_Tilisiirto_SepaEraAloita",
        "kuvero_SEPA_Tilisiirto_SepaMaksu"};
    for (const std::string& n : kaksiversioiset) {
        SCOPED_TRACE(n);
        void* vanha = dlvsym(h, n.c_str(), "KUVERO_1");
        void* uusi = dlvsym(h, n.c_str(), "KUVERO_1.3");
        EXPECT_NE(vanha, nullptr);
        EXPECT_NE(uusi, nullptr);
        EXPECT_NE(vanha, uusi) << "two versions, two functions";
    }
    for (const auto& s : symbolit) {
        SCOPED_TRACE(s.nimi);
        EXPECT_NE(dlvsym(h, s.nimi, s.solmu), nullptr);
        // Never in another node: an old program asking for KUVERO_1 finds only the old symbols.
        const char* muu = std::string(s.solmu) == "KUVERO_1" ? "KUVERO_1.1" : "KUVERO_1";
        if (!kaksiversioiset.count(s.nimi)) EXPECT_EQ(dlvsym(h, s.nimi, muu), nullptr);
    }
    dlclose(h);

    // Every exported symbol has a node, and only the new ones are in KUVERO_1.1; the library's
    // C++ stays inside.
    if (std::system("command -v objdump >/dev/null 2>&1") != 0) GTEST_SKIP() << "objdump is not installed";
    std::string taulu;
    if (FILE* p = ::popen(("objdump -T '" + kirjastonPolku() + "'").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) taulu.append(buf, n);
        ASSERT_EQ(::pclose(p), 0);
    }
    std::map<std::string, std::set<std::string>> solmuissa;
    std::istringstream rivit(taulu);
    for (std::string rivi; std::getline(rivit, rivi);) {
        std::istringstream sanat(rivi);
        std::vector<std::string> s{std::istream_iterator<std::string>(sanat), std::istream_iterator<std::string>()};
        if (s.size() < 2 || rivi.find(" .text") == std::string::npos) continue;
        // A kept older version shows its node in parentheses.
        std::string solmu = s[s.size() - 2];
        if (solmu.size() > 2 && solmu.front() == '(' && solmu.back() == ')') solmu = "vanha " + solmu.substr(1, solmu.size() - 2);
        solmuissa[solmu].insert(s.back());
    }
    EXPECT_EQ(solmuissa["KUVERO_1.1"], (std::set<std::string>{"kuvero_status_text", "kuvero_version", "kuvero_version_number",
                                                              "kuvero_number_check", "kuvero_number_check_many",
                                                              "kuvero_iban_check_strict"}));
    EXPECT_EQ(solmuissa["KUVERO_1.2"],
              (std::set<std::string>{"kuvero_sepa_set_version", "kuvero_sepa_set_basic_characters"}));
    EXPECT_EQ(solmuissa["KUVERO_1.3"], kaksiversioiset);
    EXPECT_EQ(solmuissa["vanha KUVERO_1"], kaksiversioiset);
    EXPECT_GT(solmuissa["KUVERO_1"].size(), 90u);
    for (const auto& [solmu, nimet] : solmuissa) {
        EXPECT_TRUE(solmu == "KUVERO_1" || solmu == "KUVERO_1.1" || solmu == "KUVERO_1.2" || solmu == "KUVERO_1.3" ||
                    solmu == "vanha KUVERO_1")
            << solmu << ": " << *nimet.begin();
        for (const auto& n : nimet) EXPECT_EQ(n.rfind("kuvero_", 0), 0u) << n;
    }
}

// A struct as a program built against some version of kuvero.h hands it over: this version's
// fields, then one that a newer header would have.
enum class Versio { IlmanKokoa, EnsimmaistaPienempi, Tama, UudempiTyhjin, UudempiAsetetuin, MikaanEi };
template <class T>
struct Uudempi {
    T t;
    uint64_t uusiKentta;
};
template <class T>
Uudempi<T> versiona(const T& t, Versio v) {
    Uudempi<T> u{t, v == Versio::UudempiAsetetuin ? 7u : 0u};
    switch (v) {
    case Versio::IlmanKokoa: u.t.size = 0; break;
    case Versio::EnsimmaistaPienempi: u.t.size = sizeof(T) - sizeof(const char*); break;
    case Versio::Tama: u.t.size = sizeof(T); break;
    case Versio::UudempiTyhjin:
    case Versio::UudempiAsetetuin: u.t.size = sizeof(Uudempi<T>); break;
    case Versio::MikaanEi: u.t.size = size_t(1) << 40; break;
    }
    return u;
}

TEST_F(CapiTest, AStructIsReadAsFarAsItsSizeSays) {
    kuvero_sepa* f = nullptr;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Aloita(nullptr, "Maksaja", "1", "true", &f), KUVERO_OK);
    const kuvero_debtor d = maksaja();
    const kuvero_payment p = maksu(1, "Saaja", "FI21 1234 5600 0007 85");
    const struct {
        const char* mika;
        Versio versio;
        bool otetaan;
    } tapaukset[] = {
        {"no size", Versio::IlmanKokoa, false},
        {"smaller than the first version", Versio::EnsimmaistaPienempi, false},
        {"this version", Versio::Tama, true},
        {"a newer one with its new field unset", Versio::UudempiTyhjin, true},
        {"a newer one that sets its new field", Versio::UudempiAsetetuin, false},
        {"a size no struct has", Versio::MikaanEi, false},
    };
    size_t otettuja = 0;
    for (const auto& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        const kuvero_status odotus = t.otetaan ? KUVERO_OK : KUVERO_INVALID_ARGUMENT;
        const auto maksu = versiona(p, t.versio);
        EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &d, &maksu.t, nullptr), odotus);
        if (!t.otetaan) {
            EXPECT_EQ(virhe().teksti.rfind("payment", 0), 0u) << virhe().teksti;
        }
        const auto maksaja = versiona(d, t.versio);
        EXPECT_EQ(kuvero_SEPA_Tilisiirto_KotimaanMaksu(f, &maksaja.t, &p, nullptr), odotus);
        if (!t.otetaan) {
            EXPECT_EQ(virhe().teksti.rfind("debtor", 0), 0u) << virhe().teksti;
        }
        otettuja += t.otetaan ? 2 : 0;
    }
    char* tavut = nullptr;
    size_t koko = 0;
    ASSERT_EQ(kuvero_SEPA_Tilisiirto_Lopeta(f, &tavut, &koko), KUVERO_OK);
    const std::string sisalto(tavut, koko);
    kuvero_free(tavut);
    kuvero_sepa_free(f);
    EXPECT_EQ(kaikki(sisalto, "<(CdtTrfTxInf)>").size(), otettuja) << "a refused struct records nothing";
}

// ---------------------------------------------------------------------------------------
// Numbers as typed: the fault a check names, the compact form, and many numbers in one call.

struct Numero {
    kuvero_number laji;
    const char* teksti;
    int vika;
    const char* tiivis;
};

int vikaYksin(kuvero_number laji, const char* teksti, std::string* tiivis = nullptr) {
    int vika = -1;
    char* t = nullptr;
    const kuvero_status s = kuvero_number_check(laji, teksti, &vika, tiivis ? &t : nullptr);
    EXPECT_EQ(s, KUVERO_OK) << teksti << ": " << virhe().teksti;
    if (tiivis) *tiivis = ota(t);
    return vika;
}

TEST_F(CapiTest, ANumberAsTypedIsCompactedAndItsFirstFaultNamed) {
    const Numero tapaukset[] = {
        // IBANs by the registry: the layout counts as much as the check digits (each of the
        // IBANs with a wrong layout has right check digits).
        {KUVERO_NUMBER_IBAN, " fi21 1234 5600 0007 85\t", KUVERO_FAULT_NONE, "FI2112345600000785"},
        {KUVERO_NUMBER_IBAN, "GB82 WEST 1234 5698 7654 32", KUVERO_FAULT_NONE, "GB82WEST12345698765432"},
        {KUVERO_NUMBER_IBAN, "GB25123412345698765432", KUVERO_FAULT_FORMAT, "GB25123412345698765432"},
        {KUVERO_NUMBER_IBAN, "NL91ABNA0417164300", KUVERO_FAULT_NONE, "NL91ABNA0417164300"},
        {KUVERO_NUMBER_IBAN, "NL44ABN10417164300", KUVERO_FAULT_FORMAT, "NL44ABN10417164300"},
        {KUVERO_NUMBER_IBAN, "DE89370400440532013000", KUVERO_FAULT_NONE, "DE89370400440532013000"},
        {KUVERO_NUMBER_IBAN, "DE0537040044053201300A", KUVERO_FAULT_FORMAT, "DE0537040044053201300A"},
        {KUVERO_NUMBER_IBAN, "BR9700360305000010009795493P1", KUVERO_FAULT_NONE, "BR9700360305000010009795493P1"},
        {KUVERO_NUMBER_IBAN, "BR450036030500001000979549311", KUVERO_FAULT_FORMAT, "BR450036030500001000979549311"},
        {KUVERO_NUMBER_IBAN, "MU17BOMM0101101030300200000MUR", KUVERO_FAULT_NONE, "MU17BOMM0101101030300200000MUR"},
        {KUVERO_NUMBER_IBAN, "FK88SC123456789012", KUVERO_FAULT_NONE, "FK88SC123456789012"},
        {KUVERO_NUMBER_IBAN, "YE15CBYE0001018861234567891234", KUVERO_FAULT_NONE, "YE15CBYE0001018861234567891234"},
        {KUVERO_NUMBER_IBAN, "FI2112345600000786", KUVERO_FAULT_CHECKSUM, "FI2112345600000786"},
        {KUVERO_NUMBER_IBAN, "FI9112345600000786", KUVERO_FAULT_CHECKSUM, "FI9112345600000786"},  // the account's own digit
        {KUVERO_NUMBER_IBAN, "XX0812345600000785", KUVERO_FAULT_COMPONENT, "XX0812345600000785"},
        {KUVERO_NUMBER_IBAN, "FI211234560000078", KUVERO_FAULT_LENGTH, "FI211234560000078"},
        {KUVERO_NUMBER_IBAN, "FI", KUVERO_FAULT_LENGTH, "FI"},
        {KUVERO_NUMBER_IBAN, "", KUVERO_FAULT_LENGTH, ""},
        {KUVERO_NUMBER_IBAN, "FI21-1234-5600-0007-85", KUVERO_FAULT_FORMAT, "FI21-1234-5600-0007-85"},
        {KUVERO_NUMBER_IBAN, "21FI12345600000785", KUVERO_FAULT_FORMAT, "21FI12345600000785"},
        {KUVERO_NUMBER_IBAN, "FI21 1234 5600 0007 8\xc3\xa4", KUVERO_FAULT_FORMAT, "FI211234560000078\xc3\xa4"},
        // Accounts: the machine form is the compact form.
        {KUVERO_NUMBER_ACCOUNT, "123456-785", KUVERO_FAULT_NONE, "12345600000785"},
        {KUVERO_NUMBER_ACCOUNT, " 423456 - 781 ", KUVERO_FAULT_NONE, "42345670000081"},
        {KUVERO_NUMBER_ACCOUNT, "12345600000785", KUVERO_FAULT_NONE, "12345600000785"},
        {KUVERO_NUMBER_ACCOUNT, "123456-786", KUVERO_FAULT_CHECKSUM, "12345600000786"},
        {KUVERO_NUMBER_ACCOUNT, "1234567-85", KUVERO_FAULT_FORMAT, "1234567-85"},
        {KUVERO_NUMBER_ACCOUNT, "123456-78-5", KUVERO_FAULT_FORMAT, "123456-78-5"},
        {KUVERO_NUMBER_ACCOUNT, "123456-7", KUVERO_FAULT_LENGTH, "123456-7"},
        {KUVERO_NUMBER_ACCOUNT, "1234560000078", KUVERO_FAULT_LENGTH, "1234560000078"},
        {KUVERO_NUMBER_ACCOUNT, "12345A-785", KUVERO_FAULT_FORMAT, "12345A-785"},
        // Finnish references as printed in groups of five.
        {KUVERO_NUMBER_REFERENCE, "  12 34561", KUVERO_FAULT_NONE, "1234561"},
        {KUVERO_NUMBER_REFERENCE, "12345 67890 12345 67894", KUVERO_FAULT_NONE, "12345678901234567894"},
        {KUVERO_NUMBER_REFERENCE, "12 34562", KUVERO_FAULT_CHECKSUM, "1234562"},
        {KUVERO_NUMBER_REFERENCE, "", KUVERO_FAULT_LENGTH, ""},  // the family's own check takes it
        {KUVERO_NUMBER_REFERENCE, "1232", KUVERO_FAULT_NONE, "1232"},
        {KUVERO_NUMBER_REFERENCE, "13", KUVERO_FAULT_NONE, "13"},
        {KUVERO_NUMBER_REFERENCE, "7", KUVERO_FAULT_LENGTH, "7"},
        {KUVERO_NUMBER_REFERENCE, "123456789012345678901", KUVERO_FAULT_LENGTH, "123456789012345678901"},
        {KUVERO_NUMBER_REFERENCE, "RF341234561", KUVERO_FAULT_FORMAT, "RF341234561"},
        // RF references.
        {KUVERO_NUMBER_RF, "rf18 5390 0754 7034", KUVERO_FAULT_NONE, "RF18539007547034"},
        {KUVERO_NUMBER_RF, "RF45ABC", KUVERO_FAULT_NONE, "RF45ABC"},
        {KUVERO_NUMBER_RF, "RF19539007547034", KUVERO_FAULT_CHECKSUM, "RF19539007547034"},
        {KUVERO_NUMBER_RF, "RF18-5390", KUVERO_FAULT_FORMAT, "RF18-5390"},
        {KUVERO_NUMBER_RF, "XX18539007547034", KUVERO_FAULT_FORMAT, "XX18539007547034"},
        {KUVERO_NUMBER_RF, "RF18", KUVERO_FAULT_LENGTH, "RF18"},
        {KUVERO_NUMBER_RF, "RF0412345678901234567890123", KUVERO_FAULT_LENGTH, "RF0412345678901234567890123"},
        // Identity codes: a birth date that exists, digits where digits stand.
        {KUVERO_NUMBER_HETU, "131052-308t", KUVERO_FAULT_NONE, "131052-308T"},
        {KUVERO_NUMBER_HETU, "010101A900R", KUVERO_FAULT_COMPONENT, "010101A900R"},  // a temporary code ...
        {KUVERO_NUMBER_HETU_TEMPORARY, "010101A900R", KUVERO_FAULT_NONE, "010101A900R"},  // ... taken as such
        {KUVERO_NUMBER_HETU, "290200A1239", KUVERO_FAULT_NONE, "290200A1239"},  // 2000 was a leap year ...
        {KUVERO_NUMBER_HETU, "290200-1234", KUVERO_FAULT_COMPONENT, "290200-1234"},  // ... 1900 was not
        {KUVERO_NUMBER_HETU, "310452-308T", KUVERO_FAULT_COMPONENT, "310452-308T"},
        {KUVERO_NUMBER_HETU, "131052-308U", KUVERO_FAULT_CHECKSUM, "131052-308U"},
        {KUVERO_NUMBER_HETU, "131052X308T", KUVERO_FAULT_FORMAT, "131052X308T"},  // a reform sign, not taken
        {KUVERO_NUMBER_HETU, "13105A-308T", KUVERO_FAULT_FORMAT, "13105A-308T"},
        {KUVERO_NUMBER_HETU, "131052-30AT", KUVERO_FAULT_FORMAT, "131052-30AT"},
        {KUVERO_NUMBER_HETU, "131052-308G", KUVERO_FAULT_FORMAT, "131052-308G"},
        {KUVERO_NUMBER_HETU, "010101AUUUU", KUVERO_FAULT_FORMAT, "010101AUUUU"},
        {KUVERO_NUMBER_HETU, "131052-308", KUVERO_FAULT_LENGTH, "131052-308"},
        // Business IDs, with their hyphen or without.
        {KUVERO_NUMBER_YTUNNUS, "2077474-0", KUVERO_FAULT_NONE, "2077474-0"},
        {KUVERO_NUMBER_YTUNNUS, "20774740", KUVERO_FAULT_NONE, "2077474-0"},
        {KUVERO_NUMBER_YTUNNUS, "2077474-1", KUVERO_FAULT_CHECKSUM, "2077474-1"},
        {KUVERO_NUMBER_YTUNNUS, "0000006-1", KUVERO_FAULT_CHECKSUM, "0000006-1"},  // remainder 1: no check digit
        {KUVERO_NUMBER_YTUNNUS, "2077474/0", KUVERO_FAULT_FORMAT, "2077474/0"},
        {KUVERO_NUMBER_YTUNNUS, "207747A-0", KUVERO_FAULT_FORMAT, "207747A-0"},
        {KUVERO_NUMBER_YTUNNUS, "207747-0", KUVERO_FAULT_LENGTH, "207747-0"},
    };
    for (const Numero& n : tapaukset) {
        SCOPED_TRACE(std::to_string(n.laji) + " '" + n.teksti + "'");
        std::string tiivis;
        EXPECT_EQ(vikaYksin(n.laji, n.teksti, &tiivis), n.vika);
        EXPECT_EQ(tiivis, n.tiivis);
        EXPECT_EQ(vikaYksin(n.laji, n.teksti), n.vika) << "the same without the compact form";
        if (n.laji == KUVERO_NUMBER_IBAN) {
            int ok = -1, vika = -1;
            ASSERT_EQ(kuvero_iban_check_strict(n.teksti, &ok, &vika), KUVERO_OK);
            EXPECT_EQ(vika, n.vika);
            EXPECT_EQ(ok, n.vika == KUVERO_FAULT_NONE);
        }
    }
    // The family's own IBAN check takes what only the registry's layout refuses.
    int ok = 0;
    ASSERT_EQ(kuvero_fe_OnkoTaydellinenIBAN("GB25123412345698765432", &ok), KUVERO_OK);
    EXPECT_EQ(ok, 1);
}

TEST_F(CapiTest, TheIdentityCodeCenturySignsFollowTheSetting) {
    EXPECT_EQ(vikaYksin(KUVERO_NUMBER_HETU_TEMPORARY, "010101B900R"), KUVERO_FAULT_FORMAT);
    ASSERT_EQ(kuvero_set_UudetVuosisatamerkit(1), KUVERO_OK);
    EXPECT_EQ(vikaYksin(KUVERO_NUMBER_HETU_TEMPORARY, "010101B900R"), KUVERO_FAULT_NONE);
    EXPECT_EQ(vikaYksin(KUVERO_NUMBER_HETU, "131052X308T"), KUVERO_FAULT_NONE);
    EXPECT_EQ(vikaYksin(KUVERO_NUMBER_HETU, "290200Y1234"), KUVERO_FAULT_COMPONENT) << "Y is the 1900s";
}

// Every country's IBAN length by the registry; the library works them out from the layouts.
TEST(CapiNumbers, EveryCountrysLayoutGivesTheRegistrysLength) {
    const std::map<std::string, int> pituudet = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
        {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27},
        {"DK", 18}, {"DO", 28}, {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27},
        {"GB", 22}, {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21}, {"HU", 28},
        {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28},
        {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20}, {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22},
        {"MK", 19}, {"MN", 20}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
        {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"RU", 33}, {"SA", 24},
        {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28},
        {"TL", 23}, {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
    };
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string maa{a, b};
            int n = -1;
            ASSERT_EQ(kuvero_fe_IBANinPituus(maa.c_str(), &n), KUVERO_OK);
            const auto it = pituudet.find(maa);
            EXPECT_EQ(n, it == pituudet.end() ? 0 : it->second) << maa;
        }
}

// The check characters worked out beside the family's routines agree with them on every code
// whose structure passes: identity codes, business IDs and RF references, drawn at random.
TEST(CapiNumbers, TheCheckCharactersAreTheFamilysOwn) {
    std::mt19937 rng(20261213);
    auto numerot = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
        return s;
    };
    const std::string merkit = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    int kelpaavia = 0;
    for (int i = 0; i < 20000; ++i) {
        char pvm[8];
        std::snprintf(pvm, sizeof pvm, "%02u%02u%02u", static_cast<unsigned>(1 + rng() % 28),
                      static_cast<unsigned>(1 + rng() % 12), static_cast<unsigned>(rng() % 100));
        const std::string hetu = pvm + std::string(1, "-+A"[rng() % 3]) + numerot(3) + merkit[rng() % merkit.size()];
        int perhe = -1;
        ASSERT_EQ(kuvero_fe_OnkoHetuOK(hetu.c_str(), &perhe), KUVERO_OK);
        // The family's routine takes every individual number; the temporary kind refuses only
        // 000 and 001, which are never given.
        const bool annettu = hetu.compare(7, 3, "000") != 0 && hetu.compare(7, 3, "001") != 0;
        const int vika = vikaYksin(KUVERO_NUMBER_HETU_TEMPORARY, hetu.c_str());
        EXPECT_EQ(vika, !annettu ? KUVERO_FAULT_COMPONENT : perhe ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM) << hetu;
        kelpaavia += perhe;

        const std::string y = numerot(7) + "-" + numerot(1);
        char* viesti = nullptr;
        ASSERT_EQ(kuvero_fe_YtunnuksenTarkistus(y.c_str(), &viesti), KUVERO_OK);
        EXPECT_EQ(vikaYksin(KUVERO_NUMBER_YTUNNUS, y.c_str()), ota(viesti).empty() ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM) << y;

        std::string rf = "RF" + numerot(2);
        for (int k = 1 + static_cast<int>(rng() % 21); k > 0; --k) rf += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rng() % 36];
        ASSERT_EQ(kuvero_rf_OnkoRFviiteOK(rf.c_str(), &perhe, nullptr), KUVERO_OK);
        EXPECT_EQ(vikaYksin(KUVERO_NUMBER_RF, rf.c_str()), perhe ? KUVERO_FAULT_NONE : KUVERO_FAULT_CHECKSUM) << rf;
    }
    EXPECT_GT(kelpaavia, 300) << "valid codes were drawn too";
}

TEST(CapiNumbers, ManyNumbersInOneCallAreCheckedAsEachAlone) {
    const std::vector<std::pair<kuvero_number, std::vector<std::string>>> erat = {
        {KUVERO_NUMBER_IBAN, {"FI2112345600000785", "GB25123412345698765432", "", "xx", "fi21 1234 5600 0007 85"}},
        {KUVERO_NUMBER_HETU, {"131052-308T", "131052-308U", "310452-308T", " 010101a900r "}},
        {KUVERO_NUMBER_YTUNNUS, {"2077474-0", "20774740", "2077474-1"}},
        {KUVERO_NUMBER_REFERENCE, {"  12 34561", "1234562", ""}},
        {KUVERO_NUMBER_RF, {"RF18539007547034", "RF19539007547034"}},
        {KUVERO_NUMBER_ACCOUNT, {"123456-785", "123456-786", "1234567-85"}},
    };
    for (const auto& [laji, numerot] : erat) {
        std::string puskuri;
        for (const auto& n : numerot) puskuri.append(n).push_back('\0');
        std::vector<unsigned char> viat(numerot.size(), 0xFF);
        ASSERT_EQ(kuvero_number_check_many(laji, puskuri.data(), puskuri.size(), viat.data(), viat.size()), KUVERO_OK);
        for (std::size_t i = 0; i < numerot.size(); ++i) EXPECT_EQ(viat[i], vikaYksin(laji, numerot[i].c_str())) << numerot[i];
    }
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_HETU, nullptr, 0, nullptr, 0), KUVERO_OK) << "nothing to check";
}

TEST(CapiNumbers, ABufferOrKindThatIsNotWhatItSaysIsRefused) {
    unsigned char viat[3];
    const std::string kaksi("2077474-0\0" "2077474-1\0", 20);
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_YTUNNUS, kaksi.data(), kaksi.size(), viat, 3), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_YTUNNUS, kaksi.data(), kaksi.size(), viat, 1), KUVERO_INVALID_ARGUMENT)
        << "bytes left over";
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_YTUNNUS, kaksi.data(), kaksi.size() - 1, viat, 2), KUVERO_INVALID_ARGUMENT)
        << "the last text has no NUL";
    const std::string rikki("2077474-0\0\xc3(\0", 13);
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_YTUNNUS, rikki.data(), rikki.size(), viat, 2), KUVERO_INVALID_ARGUMENT);
    EXPECT_NE(virhe().teksti.find("UTF-8"), std::string::npos);
    EXPECT_EQ(kuvero_number_check_many(KUVERO_NUMBER_YTUNNUS, nullptr, 0, viat, 1), KUVERO_INVALID_ARGUMENT);

    int vika = 7;
    EXPECT_EQ(kuvero_number_check(static_cast<kuvero_number>(99), "2077474-0", &vika, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(vika, 7) << "no result on a refusal";
    EXPECT_EQ(kuvero_number_check_many(static_cast<kuvero_number>(0), kaksi.data(), kaksi.size(), viat, 2), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(kuvero_number_check(KUVERO_NUMBER_HETU, nullptr, &vika, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(kuvero_number_check(KUVERO_NUMBER_HETU, "131052-308T", nullptr, nullptr), KUVERO_INVALID_ARGUMENT);
    char* tiivis = reinterpret_cast<char*>(&vika);
    EXPECT_EQ(kuvero_number_check(KUVERO_NUMBER_HETU, "\xff", &vika, &tiivis), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(tiivis, nullptr);
    int ok = 5;
    EXPECT_EQ(kuvero_iban_check_strict(nullptr, &ok, nullptr), KUVERO_INVALID_ARGUMENT);
    EXPECT_EQ(ok, 5);
}

TEST(CapiMemory, TextsChangeOwnerWithThePointer) {
    kuvero_free(nullptr);
    EXPECT_EQ(kuvero_strdup(nullptr), nullptr);
    char* k = kuvero_strdup("äö");
    EXPECT_STREQ(k, "äö");
    kuvero_free(k);
    // Each error text is a copy of its own.
    char* out = nullptr;
    EXPECT_EQ(kuvero_fe_konetili(nullptr, &out), KUVERO_INVALID_ARGUMENT);
    char* a = kuvero_error_text();
    char* b = kuvero_error_text();
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, b);
    kuvero_free(a);
    kuvero_free(b);
}

}  // namespace
