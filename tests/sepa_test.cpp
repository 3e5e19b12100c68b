#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <set>

#include "fixture.hpp"
#include "library/bank/sepa_blocks.hpp"
#include "library/bank/sepa_file.hpp"
#include "platform/database.hpp"
#include "text/error.hpp"
#include "schema.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif

namespace kr::test {

using namespace text::literals;

class Sepa : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        fs::create_directories(root / "yritys");
        g().gYrityksenHakemisto = (root / "yritys").string() + "\\";
        g().gJuurenPolku = app() + "\\";
        platform::SetClock(vb::DateTime{vb::DateSerial(2024, 8, 27), 8, 44, 4});
    }
    std::string file(const char* name) { return (root / name).string(); }
    static std::string lines(std::initializer_list<const char*> ls) {
        std::string s;
        for (auto l : ls) s += std::string(l) + "\r\n";
        return s;
    }
    // Writes a complete file in one of the three block forms with two payments.
    void completeFile(const std::string& path, int form) {
        platform::files::OutputFile f(path);
        SEPA_Tilisiirto_Aloita(f, 2, "Pörssi & Co <Oy>"_a, "0123456789", "true");
        std::string bic1, bic2 = "DEUTDEFF";
        const char* fi = "FI21 1234 5600 0007 85";
        const char* de = "DE89 3704 0044 0532 0130 00";
        if (form == 0) {
            SEPA_Tilisiirto_KotimaanMaksuAloita(f, "30.8.2024", "0123456789", "FI5542345670000081", "HELSFIHH", 12.5,
                                                bic1, "Matti Meikäläinen"_a, fi);
            SEPA_Tilisiirto_KotimaanViite(f, "RF18 5390 0754 7034");
            SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
            SEPA_Tilisiirto_KotimaanMaksuAloita(f, "30.8.2024", "0123456789", "FI5542345670000081", "HELSFIHH", 1234.5,
                                                bic2, "Schmidt GmbH", de);
            SEPA_Tilisiirto_KotimaanVeroViite(f, "1234561", "Verot 8/2024");
            SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
        } else if (form == 1) {
            SEPA_Tilisiirto_KotimaanMaksuAloitaEra(f, "30.8.2024", "0123456789", "FI5542345670000081", "HELSFIHH");
            SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, 12.5, bic1, "Matti Meikäläinen"_a, fi);
            SEPA_Tilisiirto_KotimaanViesti(f, "Lasku 17 \"kiitos\"");
            SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(f);
            SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, 99.99, bic2, "Schmidt GmbH", de);
            SEPA_Tilisiirto_KotimaanViite(f, "1234561");
            SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(f);
            SEPA_Tilisiirto_KotimaanMaksuLopetaEra(f);
        } else {
            SEPA_Tilisiirto_SepaEraAloita(f, "30.8.2024", "Palkanmaksaja Oy", "0123456789", "FI5542345670000081",
                                          "HELSFIHH", "palkka");
            SEPA_Tilisiirto_SepaMaksu(f, "Palkka 8/2024", 2500, bic1, "Matti Meikäläinen"_a, "Katu 1", "Helsinki", "",
                                      fi, {.yksityishenkilo = "x", .henkilotunnus = "010101A900R"});
            SEPA_Tilisiirto_SepaMaksu(f, "ei näy"_a, 10, bic2, "Schmidt GmbH", "", "", "DE", de,
                                      {.viite = "RF18539007547034"});
            SEPA_Tilisiirto_SepaEraLopeta(f);
        }
        SEPA_Tilisiirto_Lopeta(f);
        f.close();
    }
};

TEST_F(Sepa, IdentifierCountersStartByProgramAndGrow) {
    struct Case {
        const char* program;
        const char* msg;
        const char* pmt;
    } cases[] = {
        {"QP", "1-12345678-20240827084404-10000001", "1-12345678-20240827-11000001"},
        {"QL", "2--20240827084404-20000001", "2--20240827-21000001"},
        {"MU", "-20240827084404-1", "-20240827-1"},
    };
    writeFile(root / "yritys" / "perus.oma", "x = 1\r\nTXTLYTUNNUS =  1234567-8 \r\n");
    for (auto& c : cases) {
        fs::remove(root / "yritys" / "sepamsg.oma");
        fs::remove(root / "yritys" / "sepapmt.oma");
        g().gQWProjekti = c.program;
        EXPECT_EQ(SEPA_Tilisiirto_VapaaMsgId(), c.msg);
        EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), c.pmt);
    }
    EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "-20240827-2");
    // A counter file that lost its table gets it back and starts again.
    {
        auto d = platform::db::Database::open((root / "yritys" / "sepapmt.oma").string());
        d->execute("DROP TABLE PmtInfId");
    }
    EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "-20240827-1");
    g().gQWProjekti = "QR";
    EXPECT_EQ(svmigr_VapaaMessageId(), "KuveroI-20240827-10000001");
    EXPECT_TRUE(fs::exists(root / "app" / "svmigrmi.oma"));
}

TEST_F(Sepa, TwoProgramsDrawingAtOnceNeverShareANumber) {
    g().gQWProjekti = "MU";
    SEPA_Tilisiirto_VapaaPmtInfId();  // the file exists before the race
    const int kDraws = 60;
    const std::string childOut = file("child.txt");
    ::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::ofstream out(childOut);
        for (int i = 0; i < kDraws; ++i) out << SEPA_Tilisiirto_VapaaPmtInfId() << "\n";
        out.close();
        ::_exit(0);
    }
    std::set<std::string> ids;
    for (int i = 0; i < kDraws; ++i) EXPECT_TRUE(ids.insert(SEPA_Tilisiirto_VapaaPmtInfId()).second);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(childOut);
    int fromChild = 0;
    for (std::string id; std::getline(in, id); ++fromChild) {
        EXPECT_FALSE(id.empty());
        EXPECT_TRUE(ids.insert(id).second) << "drawn twice: " << id;
    }
    EXPECT_EQ(fromChild, kDraws);
    EXPECT_EQ(ids.size(), 2u * kDraws);
}

TEST_F(Sepa, ProgramsStartingOnAnEmptyFolderAtOnceGetEveryNumberOnce) {
    // Several programs begin on a brand-new counters folder at the same moment: creating the
    // file and its table is part of the draw, so no draw fails and no number comes twice.
    g().gQWProjekti = "MU";
    const int kRounds = 12, kPrograms = 5;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = root / ("uusi" + std::to_string(round));
        fs::create_directories(folder);
        g().gYrityksenHakemisto = folder.string() + "\\";
        ::fflush(nullptr);
        std::vector<pid_t> children;
        for (int c = 0; c < kPrograms; ++c) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ui.useDefaults = true;
                std::ofstream out((folder / ("ids" + std::to_string(c))).string());
                {
                    SepaTunnusvaraus varaus(1, 3);
                    for (int k = 0; k < 3; ++k) out << SEPA_Tilisiirto_VapaaPmtInfId() << "\n";
                    out << SEPA_Tilisiirto_VapaaMsgId() << "\n";
                }
                out << SEPA_Tilisiirto_VapaaPmtInfId() << "\n" << SEPA_Tilisiirto_VapaaMsgId() << "\n";
                out.close();
                ::_exit(out ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        std::set<std::string> ids;
        for (int c = 0; c < kPrograms; ++c) {
            std::ifstream in((folder / ("ids" + std::to_string(c))).string());
            int n = 0;
            for (std::string id; std::getline(in, id); ++n) {
                EXPECT_NE(id.find_last_of('-'), id.size() - 1) << "a blank number in round " << round;
                // The number after the last hyphen, kind by kind (message ids hold the time).
                const bool msg = std::count(id.begin(), id.end(), '-') == 2 && id.size() > 16;
                EXPECT_TRUE(ids.insert((msg ? "m" : "p") + id.substr(id.find_last_of('-'))).second)
                    << "drawn twice in round " << round << ": " << id;
            }
            EXPECT_EQ(n, 6) << "round " << round;
        }
        EXPECT_EQ(ids.size(), static_cast<std::size_t>(6 * kPrograms));
    }
}

TEST_F(Sepa, AReservationHandsOutItsNumbersThenDrawingGoesOn) {
    g().gQWProjekti = "QP";
    EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1--20240827-11000001");
    {
        SepaTunnusvaraus varaus(1, 3);
        // Another program drawing meanwhile gets numbers after the reserved ones.
        auto d = platform::db::Database::open((root / "yritys" / "sepapmt.oma").string());
        auto q = d->openQuery("SELECT MAX(PmtInfId) FROM PmtInfId");
        EXPECT_EQ(q->field(q->columns()[0]), "11000004");
        EXPECT_EQ(SEPA_Tilisiirto_VapaaMsgId(), "1--20240827084404-10000001");
        for (const char* n : {"11000002", "11000003", "11000004", "11000005"})
            EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), std::string("1--20240827-") + n);
    }
    EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1--20240827-11000006");
    {
        auto d = platform::db::Database::open((root / "yritys" / "sepapmt.oma").string());
        EXPECT_EQ(d->openTable("PmtInfId")->recordCount(), 6u) << "every number its own row";
    }
    // A reservation that cannot be drawn raises and leaves nothing reserved.
    g().gYrityksenHakemisto = (root / "puuttuu").string() + "\\";
    EXPECT_THROW(SepaTunnusvaraus(1, 2), VbError);
    g().gYrityksenHakemisto = (root / "yritys").string() + "\\";
    EXPECT_EQ(SEPA_Tilisiirto_VapaaMsgId(), "1--20240827084404-10000002");
    // A reservation reads the business ID once; the next one reads it anew.
    const auto ytunnus = [&](const char* y) { writeFile(root / "yritys" / "perus.oma", std::string("txtLYtunnus = ") + y + "\r\n"); };
    ytunnus("1234567-8");
    {
        SepaTunnusvaraus varaus(0, 2);
        EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1-12345678-20240827-11000007");
        EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1-12345678-20240827-11000008");
    }
    ytunnus("7654321-0");
    {
        SepaTunnusvaraus varaus(0, 1);
        EXPECT_EQ(SEPA_Tilisiirto_VapaaPmtInfId(), "1-76543210-20240827-11000009");
    }
    EXPECT_EQ(SEPA_Tilisiirto_VapaaMsgId(), "1-76543210-20240827084404-10000003");
}

// The routine of the family's 16-bit count refuses a count it cannot hold, and the file's own
// opening takes any count the header's 15 digits hold; a refused count writes nothing.
TEST_F(Sepa, TransactionCountsOfTheHeader) {
    struct Tapaus {
        bool kuusitoista;  // SEPA_Tilisiirto_Aloita; otherwise sepa_TiedostonAlku
        std::int64_t n;
        const char* nbOfTxs;  // nullptr: Overflow
    } tapaukset[] = {
        {true, 32767, "32767"},          {true, -32768, "-32768"},   {true, 32768, nullptr},
        {true, 40000, nullptr},          {true, 65537, nullptr},     {true, -32769, nullptr},
        {false, 40000, "40000"},         {false, 0, "0"},            {false, 999999999999999, "999999999999999"},
        {false, 1000000000000000, nullptr}, {false, -1, nullptr},
    };
    for (const Tapaus& t : tapaukset) {
        SCOPED_TRACE(std::to_string(t.n) + (t.kuusitoista ? " (16-bit)" : " (file)"));
        platform::files::OutputFile f;
        f.openInMemory();
        const auto kirjoita = [&] {
            if (t.kuusitoista) SEPA_Tilisiirto_Aloita(f, t.n, "Nimi", "0123456789", "true");
            else sepa_TiedostonAlku(f, t.n, "Nimi", "0123456789", "true");
        };
        if (!t.nbOfTxs) {
            try {
                kirjoita();
                ADD_FAILURE() << "no overflow";
            } catch (const VbError& e) {
                EXPECT_EQ(e.number(), err::Overflow);
            }
            EXPECT_EQ(f.takeBytes(), "");
            continue;
        }
        kirjoita();
        const std::string alku = f.takeBytes();
        EXPECT_NE(alku.find(std::string("\r\n<NbOfTxs>") + t.nbOfTxs + "</NbOfTxs>\r\n"), std::string::npos) << alku;
    }
}

TEST_F(Sepa, ValuesWrittenUnchangedAreEscapedOnlyWhenTheyMustBe) {
    g().gSepaUtf8 = "ok";
    g().gSepaAinaBIC = 1;
    const std::string path = file("f.xml");
    {
        platform::files::OutputFile f(path);
        SEPA_Tilisiirto_Aloita(f, 2, "Nimi", "1&2", "true");
        std::string bic = "AB&<CD";
        SEPA_Tilisiirto_KotimaanMaksuAloita(f, "30.8.2024", "<id>", "FI5542345670000081", "HELSFIHH", 1, bic, "N",
                                            "FI2112345600000785");
        SEPA_Tilisiirto_KotimaanVeroViite(f, "RF18 5390 0754 7034", "Vero \"8/2024\" & 'muut'");
        SEPA_Tilisiirto_KotimaanMaksuLopeta(f);
        SEPA_Tilisiirto_SepaEraAloita(f, "30.8.2024", "N", "0123456789", "FI5542345670000081", "HELSFIHH", std::nullopt);
        std::string bic2;
        SEPA_Tilisiirto_SepaMaksu(f, "", 1, bic2, "N", "", "", "D&E", "FI2112345600000785",
                                  {.yksityishenkilo = "x", .henkilotunnus = "1<2", .viite = "1234561"});
        SEPA_Tilisiirto_SepaEraLopeta(f);
        SEPA_Tilisiirto_Lopeta(f);
        f.close();
    }
    const std::string xml = readFile(path);
    for (const char* expected :
         {"<BkPtyId>1&amp;2</BkPtyId>", "<BkPtyId>&lt;id&gt;</BkPtyId>", "<BIC>AB&amp;&lt;CD</BIC>",
          "<AddtlRmtInf>Vero &quot;8/2024&quot; &amp; &apos;muut&apos;</AddtlRmtInf>", "<Ctry>D&amp;E</Ctry>",
          "<SclSctyNb>1&lt;2</SclSctyNb>", "<CdtrRef>RF18 5390 0754 7034</CdtrRef>", "<CdtrRef>1234561</CdtrRef>",
          "<BkPtyId>0123456789</BkPtyId>", "<BIC>HELSFIHH</BIC>"})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    // However odd its values, the file is well-formed XML.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
    }
}

TEST_F(Sepa, ValueFormats) {
    EXPECT_EQ(SEPA_Tilisiirto_Aikaleima(), "2024-08-27T08:44:04+02:00");
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 12, 31), 23, 59, 59});
    EXPECT_EQ(SEPA_Tilisiirto_Aikaleima(), "2024-12-31T23:59:59+02:00");
    vb::locale().timeSeparator = '.';
    platform::SetClock(vb::DateTime{vb::DateSerial(2024, 7, 1), 9, 5, 0});
    EXPECT_EQ(SEPA_Tilisiirto_Aikaleima(), "2024-07-01T09:05:00+02:00") << "the offset stays, dots become colons";

    struct Raha {
        double in;
        const char* out;
    } amounts[] = {{12.5, "12.50"}, {1234567.891, "1234567.89"}, {-3, "-3.00"}, {0, "0.00"},
                   {2.675, "2.68"}, {0.005, "0.01"},            {-0.004, "0.00"}, {1e9, "1000000000.00"}};
    for (auto& a : amounts) EXPECT_EQ(SEPA_Tilisiirto_Raha(a.in), a.out) << a.in;
    // Whole cents, a hair off them either way and half-way between, up to the largest amounts:
    // each as the pattern "0.00" rounds it.
    for (const char erotin : {',', '.'}) {
        vb::locale().decimal = erotin;
        for (const double euroa : {0.0, 0.01, 0.29, 1.005, 2.675, 19.99, 1234.565, 999999999.99, 99999999999.99,
                                   999999999999.99, 1e12, 4.35e12})
            for (const double x : {euroa, std::nextafter(euroa, 0.0), std::nextafter(euroa, 1e300), euroa + 1e-7,
                                   euroa - 1e-7, euroa + 0.004999, euroa + 0.005}) {
                std::string odotus = vb::Format(x, "0.00");
                for (char& c : odotus)
                    if (c == ',') c = '.';
                EXPECT_EQ(SEPA_Tilisiirto_Raha(x), odotus) << std::setprecision(17) << x;
            }
    }
    vb::locale().decimal = ',';
    EXPECT_EQ(SEPA_Tilisiirto_Pvm("30.8.2024"), "2024-08-30");
    EXPECT_EQ(SEPA_Tilisiirto_Pvm(""), "");
    EXPECT_EQ(SEPA_Tilisiirto_Pvm("huomenna"), "huomenna");
}

TEST_F(Sepa, FreeTextRule) {
    EXPECT_EQ(sepa_Vapaateksti("Pörssi & Co <Oy>"_a), "Porssi &amp; Co &lt;Oy&gt;");
    EXPECT_EQ(sepa_Vapaateksti("O'Neil ´x´ \"y\"  "_a), "O&apos;Neil &apos;x&apos; &quot;y&quot;");
    EXPECT_EQ(sepa_Vapaateksti("Straße Æsir"_a), "Stra\xE1\x65 \x92sir") << "left to the OEM code page";
    EXPECT_EQ(sepa_Vapaateksti("nul\x01la"), "nulla") << "a control character XML forbids is dropped";
    g().gSepaUtf8 = "ok";
    EXPECT_EQ(sepa_Vapaateksti("Pörssi & Co <Oy> ´"_a), "Pörssi &amp; Co &lt;Oy&gt; ´");
    EXPECT_EQ(sepa_IlmanSkandeja("ÅÄÖ åäö Ñ ÿ Ÿ ´`¨~^ ßøæ"_a), "AAO aao N y Y &apos;&apos;&apos;&apos;&apos; ßøæ"_a);
    EXPECT_EQ(fe_taginArvo("<nboftxs>7</NbOfTxs>", "NbOfTxs"), "7");
    EXPECT_EQ(fe_taginArvo("<Nm>x</Nm>", "NbOfTxs"), "");
    std::string shown;
    answerProblem(&shown);
    EXPECT_EQ(fe_taginArvo("<NbOfTxs>7", "NbOfTxs"), "") << "the closing tag on another line is reported";
    EXPECT_NE(shown.find("Kutsurivi      9541"), std::string::npos);
}

TEST_F(Sepa, EnvelopeAndBlocksByteForByte) {
    g().gQWProjekti = "MU";
    const std::string path = file("maksut.xml");
    completeFile(path, 0);
    const std::string bytes = readFile(path);
    const std::string head = lines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<Document  xmlns = \"urn:iso:std:iso:20022:tech:xsd:pain.001.001.02\" xmlns:xsi = "
        "\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation = "
        "\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.02 pain.001.001.02.xsd\">",
        "<pain.001.001.02>", "<GrpHdr>", "<MsgId>-20240827084404-1</MsgId>",
        "<CreDtTm>2024-08-27T08:44:04+02:00</CreDtTm>", "<BtchBookg>true</BtchBookg>", "<NbOfTxs>2</NbOfTxs>",
        "<Grpg>MIXD</Grpg>", "<InitgPty>", "<Nm>Porssi &amp; Co &lt;Oy&gt;</Nm>", "<Id>", "<OrgId>",
        "<BkPtyId>0123456789</BkPtyId>", "</OrgId>", "</Id>", "</InitgPty>", "</GrpHdr>",
        // One transaction per block: the end-to-end identifier is the block's.
        "<PmtInf>", "<PmtInfId>-20240827-1</PmtInfId>", "<PmtMtd>TRF</PmtMtd>", "<ReqdExctnDt>2024-08-30</ReqdExctnDt>",
        "<Dbtr>", "<Id>", "<OrgId>", "<BkPtyId>0123456789</BkPtyId>", "</OrgId>", "</Id>", "</Dbtr>", "<DbtrAcct>",
        "<Id>", "<IBAN>FI5542345670000081</IBAN>", "</Id>", "</DbtrAcct>", "<DbtrAgt>", "<FinInstnId>",
        "<BIC>HELSFIHH</BIC>", "</FinInstnId>", "</DbtrAgt>", "<CdtTrfTxInf>", "<PmtId>",
        "<EndToEndId>-20240827-1</EndToEndId>", "</PmtId>", "<Amt>", "<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>",
        "</Amt>", "<Cdtr>", "<Nm>Matti Meikalainen</Nm>", "</Cdtr>", "<CdtrAcct>", "<Id>",
        "<IBAN>FI2112345600000785</IBAN>", "</Id>", "</CdtrAcct>", "<RmtInf>", "<Strd>", "<CdtrRefInf>",
        "<CdtrRefTp>", "<Cd>SCOR</Cd>", "<Issr>ISO</Issr>", "</CdtrRefTp>", "<CdtrRef>RF18 5390 0754 7034</CdtrRef>",
        "</CdtrRefInf>", "</Strd>", "</RmtInf>", "</CdtTrfTxInf>", "</PmtInf>",
    });
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The foreign payee gets its given bank; a tax reference its purpose and extra text.
    EXPECT_NE(bytes.find(lines({"<CdtrAgt>", "<FinInstnId>", "<BIC>DEUTDEFF</BIC>"})), std::string::npos);
    EXPECT_NE(bytes.find(lines({"<Purp>", "<Cd>TAXS</Cd>", "</Purp>", "<RmtInf>"})), std::string::npos);
    EXPECT_NE(bytes.find("<AddtlRmtInf>Verot 8/2024</AddtlRmtInf>\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 33), "</pain.001.001.02>\r\n</Document>\r\n");
}

TEST_F(Sepa, CreditorAgentRule) {
    auto block = [&](const char* iban, std::string& bic) {
        const std::string path = file("t.xml");
        platform::files::OutputFile f(path);
        SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, 1, bic, "X", iban);
        f.close();
        return readFile(path);
    };
    std::string bic = "";
    EXPECT_EQ(block("DE89370400440532013000", bic).find("CdtrAgt"), std::string::npos) << "no BIC known";
    bic = "  ";
    EXPECT_EQ(block("FI2112345600000785", bic).find("CdtrAgt"), std::string::npos);
    EXPECT_EQ(bic, "  ") << "the caller's BIC is left alone";
    EXPECT_NE(block(" FI2112345600000785", bic).find("<BIC>NDEAFIHH</BIC>"), std::string::npos)
        << "a leading space makes the IBAN foreign";
    g().gSepaAinaBIC = 1;
    bic = "";
    EXPECT_NE(block("FI2112345600000785", bic).find("<BIC>NDEAFIHH</BIC>"), std::string::npos);
    EXPECT_EQ(bic, "NDEAFIHH") << "handed back";
}

TEST_F(Sepa, IdentifiersUsedPerForm) {
    for (int form : {0, 1, 2}) {
        fs::remove(root / "yritys" / "sepapmt.oma");
        completeFile(file("f.xml"), form);
        auto d = platform::db::Database::open((root / "yritys" / "sepapmt.oma").string());
        EXPECT_EQ(d->openTable("PmtInfId")->recordCount(), form == 0 ? 2u : 3u) << form;
    }
    const std::string bytes = readFile(root / "f.xml");
    EXPECT_NE(bytes.find(lines({"<Cd>SEPA</Cd>", "</SvcLvl>", "<CtgyPurp>SALA</CtgyPurp>"})), std::string::npos);
    EXPECT_NE(bytes.find(lines({"<PstlAdr>", "<StrtNm>Katu 1</StrtNm>", "<TwnNm>Helsinki</TwnNm>", "<Ctry>FI</Ctry>"})),
              std::string::npos);
    EXPECT_NE(bytes.find(lines({"<PstlAdr>", "<Ctry>DE</Ctry>", "</PstlAdr>"})), std::string::npos);
    EXPECT_NE(bytes.find("<SclSctyNb>010101A900R</SclSctyNb>"), std::string::npos);
    EXPECT_EQ(bytes.find("ei n"), std::string::npos) << "a reference goes before the message";
}

TEST_F(Sepa, CompleteFilesValidateAgainstTheSchema) {
    const char* env = std::getenv("KUVERO_SEPA_SCHEMA");
    const std::string schema = env && *env ? env : KUVERO_SEPA_SCHEMA;
    g().gSepaUtf8 = "ok";
    g().gSepaAinaBIC = 1;
    for (int form : {0, 1, 2}) {
        const std::string path = file("tiedosto.xml");
        completeFile(path, form);
        EXPECT_EQ(schemaErrors(path, schema), "") << "form " << form;
    }
}

TEST_F(Sepa, JoiningTwoFiles) {
    g().gQWProjekti = "MU";
    completeFile(file("a.xml"), 0);
    completeFile(file("b.xml"), 2);
    std::string b = readFile(root / "b.xml");
    b.replace(b.find("<NbOfTxs>2</NbOfTxs>"), 20, "<NbOfTxs>3</NbOfTxs>");
    writeFile(root / "b.xml", b);
    SEPA_YhdisteleMaksutiedostot(file("a.xml"), file("b.xml"), file("c.xml"));
    const std::string a = readFile(root / "a.xml"), c = readFile(root / "c.xml");
    EXPECT_NE(c.find("<NbOfTxs>5</NbOfTxs>\r\n"), std::string::npos);
    EXPECT_EQ(c.substr(0, a.find("<NbOfTxs>")), a.substr(0, a.find("<NbOfTxs>"))) << "the first file's header";
    EXPECT_EQ(c.substr(c.size() - 200), b.substr(b.size() - 200)) << "the second file's end";
    auto count = [](const std::string& s, const char* what) {
        std::size_t n = 0;
        for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(c, "<CdtTrfTxInf>"), 4u);
    EXPECT_EQ(count(c, "</pain.001.001.02>"), 1u);

    // A failing join leaves no output at all.
    writeFile(root / "tyhja.xml", "<Document>\r\n</Document>\r\n");
    for (const char* second : {"puuttuu.xml", "tyhja.xml"}) {
        fs::remove(root / "d.xml");
        EXPECT_THROW(SEPA_YhdisteleMaksutiedostot(file("a.xml"), file(second), file("d.xml")), VbError) << second;
        EXPECT_FALSE(fs::exists(root / "d.xml")) << second;
    }
}

TEST_F(Sepa, BadOutputAndCounterFiles) {
    // Writing to a closed file is reported and writes nothing.
    platform::files::OutputFile suljettu;
    std::string shown;
    answerProblem(&shown);
    SEPA_Tilisiirto_Lopeta(suljettu);
    EXPECT_NE(shown.find("Kutsurivi      6016"), std::string::npos);

    // A counter file that is no database: the draw is reported and the identifier is
    // empty, so the transaction says NOTPROVIDED.
    writeFile(root / "yritys" / "sepapmt.oma", "tämä ei ole tietokanta, vaan tavallista tekstiä"_a);
    ui.useDefaults = true;
    const std::string path = file("x.xml");
    platform::files::OutputFile f(path);
    std::string bic;
    SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(f, 1, bic, "X", "FI2112345600000785");
    f.close();
    EXPECT_NE(readFile(path).find("<EndToEndId>NOTPROVIDED</EndToEndId>"), std::string::npos);
    EXPECT_EQ(readFile(root / "yritys" / "sepapmt.oma").substr(0, 5), "t\xE4m\xE4 ") << "left as it was";

    // A company folder where no counter can be made: the same, NOTPROVIDED.
    writeFile(root / "tiedosto", "x");
    g().gYrityksenHakemisto = (root / "tiedosto").string() + "\\";
    platform::files::OutputFile g2(path);
    SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(g2, 1, bic, std::string(10000, 'N') + "&<\"'", "FI2112345600000785");
    g2.close();
    const std::string xml = readFile(path);
    EXPECT_NE(xml.find("<EndToEndId>NOTPROVIDED</EndToEndId>"), std::string::npos);
    EXPECT_NE(xml.find("<Nm>" + std::string(10000, 'N') + "&amp;&lt;&quot;&apos;</Nm>\r\n"), std::string::npos)
        << "a long name stays one escaped line";
}

}  // namespace kr::test
