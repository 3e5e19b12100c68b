// Random texts through the identity-code, barcode, expression, deadline and banking-day
// routines. Under the sanitizers (the test command's second build) this finds memory and
// arithmetic faults; in every build it checks that related routines agree.
#include <random>

#include "fixture.hpp"
#include "library/codes/bank_barcode.hpp"
#include "library/codes/banking_days.hpp"
#include "library/codes/barcodes.hpp"
#include "library/codes/deadlines.hpp"
#include "library/codes/expression.hpp"
#include "library/codes/identity.hpp"
#include "text/error.hpp"

namespace kr::test {

class CodesFuzz : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        // Each round reports failures through the routines, so defaults must stay on for all 3000
        // rounds.
        ui.useDefaults = true;  // reported failures must not stop the run
    }
    // A third of the texts start empty and the rest from a random seed. One in fifty gets 10000
    // copies of one of four characters appended. Then 0 to 11 edits each overwrite a random
    // position (half the time, if the text is not empty) or insert a character.
    std::string randomText() {
        static const std::string seeds[] = {"010101A900R", "010101-UUUU", "0000001-9", "4006381333931", "=12,50*3+4",
                                            "(2+3)*4",     "nyt+14",      "15.+1.+0",  "pe2",           "mp-3",
                                            "26.3.2027",   "24.12.2024",  "3*-2",      "1/0",           "9.9.9999"};
        static const std::string alphabet = "0123456789-+*/()=,. AaUXYnytmpe\t\x80\xC4\xE4\xFF";
        std::string s = rng() % 3 == 0 ? std::string() : seeds[rng() % std::size(seeds)];
        if (rng() % 50 == 0) s += std::string(10000, "9(+-"[rng() % 4]);
        const std::size_t extra = rng() % 12;
        for (std::size_t i = 0; i < extra; ++i) {
            // One edit in eight uses any byte value 0..255, so bytes outside the alphabet also get
            // tested.
            const char c = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
            if (!s.empty() && rng() % 2) s[rng() % s.size()] = c;
            else s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.empty() ? 0 : rng() % s.size()), c);
        }
        return s;
    }
    // The fixed seed gives the same sequence of texts on every run, so a failing round can be
    // reproduced.
    std::mt19937 rng{12122026};
};

// Routines without a trap of their own hand a run-time error to their caller: allowed, as
// long as it is one (never a crash or another exception).
template <class F> void toCaller(F&& f) {
    // Any other exception leaves the lambda and fails the test.
    try {
        f();
    } catch (const VbError&) {
    }
}

TEST_F(CodesFuzz, RandomTextsThroughEveryRoutine) {
    const platform::db::Value eiVaihetta;
    for (int round = 0; round < 3000; ++round) {
        const std::string t = randomText();
        // Texts can exceed 10000 characters, so the trace shows only the first 60 characters
        // followed by "...".
        SCOPED_TRACE(t.size() > 60 ? t.substr(0, 60) + "..." : t);
        // Alternating the flag runs even rounds with it on and odd rounds with it off.
        g().UudetVuosisatamerkit = round % 2 == 0;

        const std::string viesti = fe_HetunTarkistus(t);
        bool hetuOk = false;
        toCaller([&] { hetuOk = fe_OnkoHetuOK(t); });
        // When the check accepts the text, the message routine must agree, and rebuilding from the
        // first ten characters must give back exactly t.
        if (hetuOk) {
            EXPECT_EQ(viesti, "");
            EXPECT_EQ(fe_HetuLuoMalliTarkisteineen(t.substr(0, 10)), t);
        }
        fe_HetunTarkistus(t, tiukasti);
        std::string arvo = t;
        for (const char* laji : {"HETU", "YTUNNUS", "ALITP", "IBAN", "BIC", "YTUNNUS_AN2", "x"}) {
            // The copy is reset before each kind, so each kind, including the unknown "x", starts
            // from the original text.
            arvo = t;
            fe_HetunYnAlitpnTarkistus(arvo, laji);
        }
        toCaller([&] { fe_YtunnuksenTarkistus(t); });
        fe_LuonnollisenHenkilonSyntymaAika(t);

        const std::string ean = fe_EANKoodinVirhe(t);
        // With no EAN fault reported, the pattern must be 95 modules and the check routine must
        // return t from its 13th character on.
        if (ean.empty()) {
            EXPECT_EQ(fe_EAN13Kuvio(t).size(), 95u);
            EXPECT_EQ(fe_EANTarkiste(t), t.substr(12));
        }
        fe_EANTarkiste(t);
        const std::string c39 = fe_Code39Kuvio(t);
        // The expected length is 14 modules per character plus two more characters, for example 70
        // for a three-character text.
        EXPECT_EQ(c39.size(), 14 * (t.size() + 2));
        try {
            const std::string c128 = fe_Code128Kuvio(t);
            EXPECT_EQ(c128.find_first_not_of("01"), std::string::npos);
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidArgument);  // a character outside 32..138
        }
        // Only non-empty, all-digit texts are passed to this check, and its value must lie in
        // 0..102.
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) {
            const int v = fe_Code128CTarkiste(t);
            EXPECT_TRUE(v >= 0 && v <= 102) << v;
        }

        // The expression routine gets a copy, so t stays as it was for the later calls.
        std::string lauseke = t;
        MatemaattisestiLaskettuQk(lauseke);
        // These results are not checked: these calls matter only for the faults the sanitizer
        // build finds.
        fe_MaaraAikaSaannosta(t, "3", "2024", nullptr, eiVaihetta, 0, eiVaihetta);
        fe_MaaraAikaViikkoSaannosta(t, vb::DateSerial(2024, 3, 15));
        fe_MaaraAika3ViikkoSaannosta(t, vb::DateSerial(2024, 3, 15));
        fe_MaaraAikaMaarapaivasta(t, vb::DateSerial(2024, 3, 15));
        fe_5pvm(t);
        OnkoRakPalvKaannAlvErapaiva(t);
        SEPA_PankkipaivattomyydenSyy(t);

        toCaller([&] {
            const std::string digits4 = fe_Virtuaaliviivakoodi4("FI2112345600000785", t, 12.5, "15.3.2024");
            // An empty result is allowed. Any other result must be exactly 54 characters.
            if (!digits4.empty()) {
                EXPECT_EQ(digits4.size(), 54u);
            }
        });
        // Here t fills two argument positions at once.
        toCaller([&] { fe_Pankkiviivakoodi5("FI2112345600000785", t, 12.5, t, 2); });
        toCaller([&] { fe_Pankkiviivakoodi2(t, "1234561", 1, t); });
    }
}

}  // namespace kr::test
