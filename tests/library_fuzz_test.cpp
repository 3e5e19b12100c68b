// Random texts through every routine of the bank-identifier and reference library. Run
// under AddressSanitizer and UndefinedBehaviorSanitizer (KUVERO_SANITIZE=ON) this shows
// memory and arithmetic faults; in every build it checks that the routines agree with each
// other. Dialogs take their default answers, as in a batch run.
#include <random>

#include "fixture.hpp"
#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/countries.hpp"
#include "library/codes/references.hpp"

namespace kr::test {

class LibraryFuzz : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        ui.useDefaults = true;  // a reported failure must not stop the run
    }

    // Texts near the valid forms (accounts, IBANs, references) and plain noise.
    std::string randomText() {
        static const std::string seeds[] = {"123456-785", "12345600000785", "FI21 1234 5600 0007 85",
                                            "423456-781", "888888-1234561", "RF18 5390 0754 7034",
                                            "1234561", "500015-2000081", "FI", "RF", "fi", "se"};
        static const std::string alphabet = "0123456789- FIRrfAZaz.,\t\x80\xC4\xE4\xFF\x01";
        std::string s;
        switch (rng() % 4) {
        case 0: s = seeds[rng() % std::size(seeds)]; break;
        case 1: break;
        case 2: s = std::string(rng() % 3 == 0 ? 10000 : 0, '9'); break;
        default: break;
        }
        const std::size_t extra = rng() % 20;
        for (std::size_t i = 0; i < extra; ++i) {
            const char c = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
            if (!s.empty() && rng() % 2) s[rng() % s.size()] = c;
            else s.insert(s.begin() + static_cast<std::ptrdiff_t>(s.empty() ? 0 : rng() % s.size()), c);
        }
        return s;
    }
    std::mt19937 rng{20261212};
};

TEST_F(LibraryFuzz, RandomTextsThroughEveryRoutine) {
    for (int round = 0; round < 4000; ++round) {
        const std::string t = randomText();
        SCOPED_TRACE(t.size() > 60 ? t.substr(0, 60) + "..." : t);

        const bool tili = fe_TarkistaTili(t);
        const std::string iban = fe_IBAN(t, 0);
        EXPECT_EQ(tili, !iban.empty()) << "a valid account has an IBAN, and only then";
        if (tili) {
            EXPECT_TRUE(fe_onkoIBANFI(iban));
            EXPECT_EQ(fe_IBAN(t, 1), fe_ryhmittele(iban, 4));
            EXPECT_EQ(fe_konetili(fe_suomitili(iban)), iban.substr(4));
        }
        fe_konetili(t);
        fe_selvatili(t);
        fe_suomitili(t);
        fe_etunollatpois(t);
        const bool check = fe_TarkistaIBAN(t);
        EXPECT_EQ(check, !fe_IBAN(t, 2).empty());
        if (fe_onkoIBANFI(t)) {
            EXPECT_TRUE(fe_TarkistaIBAN(t));
        }
        fe_ryhmittele(t, static_cast<std::int16_t>(1 + rng() % 6));
        EXPECT_EQ(sepa_IlmanValiviivaa(t).find_first_not_of("0123456789"), std::string::npos);

        const std::string bic = fe_BIC(t, 0);
        if (!bic.empty()) {
            EXPECT_FALSE(fe_BIC(t, 2).empty()) << "a known bank has a short name";
        }
        fe_BIC(t, 1);
        fe_ISOMaa(t);

        const std::string tarkiste = fe_ViitteenTarkiste(t);
        EXPECT_EQ(tarkiste, ViitteenTarkiste(t));
        if (!t.empty()) {
            EXPECT_TRUE(fe_OnkoViiteOK(t + tarkiste));
        }
        std::string viite = t;
        const std::string rf = rf_RFviiteFIviitteesta(viite);
        EXPECT_EQ(viite.find(' '), std::string::npos) << "the caller's text loses its spaces";
        if (!viite.empty() && !rf.empty()) {
            std::string r = rf;
            EXPECT_TRUE(rf_OnkoRFviiteOK(r)) << rf.substr(0, 40);
            if (fe_OnkoViiteOK(viite) && !viite.empty()) {
                EXPECT_EQ(rf_FIviitteena(rf), viite);
            }
        }
        std::string a = t, b = t, c = t;
        rf_OnkoRFviiteOK(a);
        rf_RFviitteena(b);
        rf_ViiteRyhmina(c);
        rf_FIviiteRFviitteesta(t);
        rf_FIviitteena(t);
        EXPECT_EQ(rf_SisaltaaKirjaimia(t), t.find_first_not_of("0123456789") != std::string::npos);
    }
}

}  // namespace kr::test
