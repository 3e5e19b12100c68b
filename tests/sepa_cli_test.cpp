// kuvero sepa as a script uses it: a file the bank's schema takes, or no file, exit 1 and the
// line, column and reason.
#include <cstdlib>
#include <cstring>
#include <set>

#include "cli_fixture.hpp"
#include "platform/database.hpp"
#include "schema.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif
#ifndef KUVERO_SEPA09_SCHEMA
#define KUVERO_SEPA09_SCHEMA ""
#endif

namespace kr::test {

class SepaCli : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        fs::create_directories(root / "laskurit");
    }
    // The tool's arguments with the given options replaced or added.
    std::vector<std::string> args(const std::vector<std::pair<std::string, std::string>>& muutokset,
                                  const std::string& csv, const std::string& out) {
        std::vector<std::pair<std::string, std::string>> o = {
            {"--debtor-name", "Maksaja Oy"}, {"--debtor-iban", "FI5542345670000081"}, {"--debtor-bic", "HELSFIHH"},
            {"--debtor-id", "0123456789"},   {"--date", "30.8.2024"}, {"--counters", (root / "laskurit").string()}};
        for (const auto& [k, v] : muutokset) {
            auto it = std::find_if(o.begin(), o.end(), [&](const auto& p) { return p.first == k; });
            if (it != o.end()) it->second = v;
            else o.emplace_back(k, v);
        }
        std::vector<std::string> a = {"sepa"};
        for (const auto& [k, v] : o) {
            a.push_back(k);
            if (!v.empty() || k.rfind("--debtor", 0) == 0) a.push_back(v);
        }
        a.insert(a.end(), {"-o", out, csv});
        return a;
    }
    // Validates a file against the schema; false with the reason in *why when it fails.
    static bool schemaValid(const fs::path& file, std::string* why, const std::string& schema = KUVERO_SEPA_SCHEMA) {
        *why = schemaErrors(file, schema);
        return why->empty();
    }
    std::size_t counterRows(const char* file) {
        const fs::path p = root / "laskurit" / file;
        if (!fs::exists(p)) return 0;
        auto d = platform::db::Database::open(p.string());
        const std::string t = std::string(file) == "sepamsg.oma" ? "MsgId" : "PmtInfId";
        return d->hasTable(t) ? d->openQuery("SELECT * FROM " + t)->recordCount() : 0;
    }
};

TEST_F(SepaCli, EveryBadRowOrOptionStopsTheFile) {
    const std::string ok = "A Oy;FI2112345600000785;;10,00;;Lasku 1\r\n";
    struct Case {
        std::vector<std::pair<std::string, std::string>> options;
        std::string csv;  // the file; ok's first line is line 2
        const char* expect;  // in the message
    } cases[] = {
        // The debtor's options.
        {{{"--debtor-bic", "AB&<CD"}}, "", "--debtor-bic: 'AB&<CD' is not a BIC"},
        {{{"--debtor-bic", ""}}, "", "--debtor-bic: the debtor's BIC is empty"},
        {{{"--debtor-bic", "HELSFIH"}}, "", "is not a BIC"},
        {{{"--debtor-id", " "}}, "", "--debtor-id: the debtor's identifier is empty"},
        {{{"--debtor-id", std::string(36, '7')}}, "", "--debtor-id: 36 characters, at most 35"},
        {{{"--debtor-name", ""}}, "", "--debtor-name: the debtor's name is empty"},
        {{{"--debtor-name", std::string(71, 'n')}}, "", "--debtor-name: 71 characters, at most 70"},
        {{{"--debtor-iban", "1"}}, "", "--debtor-iban: '1' is not an IBAN"},
        {{{"--debtor-iban", "FI9112345600000786"}}, "", "the account number's check digit is wrong"},
        {{{"--date", "31.2.2024"}}, "", "--date: '31.2.2024' is not a date"},
        {{{"--counters", "/nonexistent/kansio"}}, "", "--counters: /nonexistent/kansio is not a folder"},
        // The payees' IBANs and banks.
        {{}, "B;1;;5;;\r\n", "line 3, column iban: '1' is not an IBAN"},
        {{}, "B;FI9112345600000786;;5;;\r\n", "line 3, column iban: 'FI9112345600000786' is not a valid IBAN"},
        {{}, "B;DE89 3704 0044 0532 0130 01;DEUTDEFF;5;;\r\n", "its check digits are wrong"},
        {{}, "B;DE89 3704 0044 0532 0130 0;DEUTDEFF;5;;\r\n", "one of DE has 22 characters, this one 21"},
        {{}, "B;DE89 3704 0044 0532 0130 00;;5;;\r\n", "line 3, column bic: a foreign account needs its bank's BIC"},
        {{}, "B;FI9108000000000010;;5;;\r\n", "line 3, column bic: the bank of this Finnish account is not known"},
        {{}, "B;FI2112345600000785;AB&<CD;5;;\r\n", "line 3, column bic: 'AB&<CD' is not a BIC"},
        // Amounts.
        {{}, "B;FI2112345600000785;;0,004;;\r\n", "line 3, column amount: an amount has at most two decimals"},
        {{}, "B;FI2112345600000785;;1e-3;;\r\n", "column amount: '1e-3' is not an amount"},
        {{}, "B;FI2112345600000785;;12,345;;\r\n", "column amount: an amount has at most two decimals"},
        {{}, "B;FI2112345600000785;;0x10;;\r\n", "column amount: '0x10' is not an amount"},
        {{}, "B;FI2112345600000785;;1e2;;\r\n", "column amount: '1e2' is not an amount"},
        {{}, "B;FI2112345600000785;;0,00;;\r\n", "column amount: a payment is at least 0,01"},
        {{}, "B;FI2112345600000785;;-5;;\r\n", "column amount: a payment is at least 0,01"},
        {{}, "B;FI2112345600000785;;1000000000;;\r\n", "column amount: at most 999 999 999,99"},
        // Texts and their lengths.
        {{}, "  ;FI2112345600000785;;5;;\r\n", "line 3, column name: the payee's name is empty"},
        {{}, std::string(71, 'a') + ";FI2112345600000785;;5;;\r\n", "column name: 71 characters, at most 70"},
        {{}, "B;FI2112345600000785;;5;;" + std::string(141, 'm') + "\r\n", "column message: 141 characters, at most 140"},
        {{}, "\xC5\x81\xC3\xB3" "d\xC5\xBA;FI2112345600000785;;5;;\r\n", "line 3, column name: the character '\xC5\x81' (U+0141)"},
        {{}, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD;FI2112345600000785;;5;;\r\n", "the character '\xD0\x98' (U+0418)"},
        {{}, "P\xF6rssi;FI2112345600000785;;5;;\r\n", "line 3, column name: the text is not valid UTF-8"},
        {{}, "B\tC;FI2112345600000785;;5;;\r\n", "column name: a control character"},
        // References.
        {{}, "B;FI2112345600000785;;5;12A3;\r\n", "line 3, column reference: '12A3' is not a reference"},
        {{}, "B;FI2112345600000785;;5;13;\r\n", "a Finnish reference has 4 to 20 digits"},
        {{}, "B;FI2112345600000785;;5;1234562;\r\n", "its check digit is wrong"},
        {{}, "B;FI2112345600000785;;5;RF34 1234 562;\r\n", "'RF34 1234 562' is not a valid RF reference"},
        {{}, "B;FI2112345600000785;;5;RF71 1234 5678 9012 3456 7890 1234 5678 9012 3;\r\n",
         "an RF reference has at most 25 characters"},
        {{}, "B;FI2112345600000785;;5;1234561;Lasku\r\n", "column message: a payment carries a reference or a message, not both"},
        // The file's shape.
        {{}, "B;FI2112345600000785;5\r\n", "line 3: 3 fields, the header has 6"},
        {{}, "\"B;FI2112345600000785;;5;;\r\n", "line 3, field 1: a quoted field is not closed"},
        {{}, "\"B\"x;FI2112345600000785;;5;;\r\n", "line 3, field 1: text after the closing quote"},
    };
    const std::string header = "name;iban;bic;amount;reference;message\r\n";
    const fs::path out = root / "maksut.xml";
    int n = 0;
    // Both forms of the file refuse them alike.
    for (const char* pain : {"02", "09"})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expect) + ", --pain " + pain);
        writeFile(root / "maksut.csv", header + ok + c.csv);
        auto o = c.options;
        o.emplace_back("--pain", pain);
        Result r = run(args(o, (root / "maksut.csv").string(), out.string()));
        EXPECT_EQ(r.status, cli::kInvalid) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out)) << "case " << n;
        ++n;
    }
    // Nothing was drawn for a file that was never written.
    EXPECT_EQ(counterRows("sepapmt.oma"), 0u);

    // The same for the header and the SEPA form's own columns.
    struct Sepa {
        std::string csv;
        const char* expect;
    } sepa[] = {
        {"name;iban;amount;amount\r\nA;FI2112345600000785;1,00;999\r\n", "line 1: the column 'amount' is named twice"},
        {"name;iban;amount;refrence\r\nA;FI2112345600000785;1,00;1234561\r\n", "line 1: unknown column 'refrence'"},
        {"name;amount\r\nA;1,00\r\n", "line 1: the header names no column 'iban'"},
        {"name;iban;amount;country\r\nA;FI2112345600000785;1;Finland\r\n", "line 2, column country: 'Finland'"},
        {"name;iban;amount;country\r\nA;FI2112345600000785;1;XX\r\n", "'XX' is not an ISO 3166 country code"},
        {"name;iban;amount;country\r\nA;FI2112345600000785;1;D&E\r\n", "'D&E' is not an ISO 3166 country code"},
        {"name;iban;amount;country\r\nA;FI2112345600000785;1;EL\r\n", "(Greece is GR)"},
        {"name;iban;amount;street\r\nA;FI2112345600000785;1;" + std::string(71, 's') + "\r\n",
         "line 2, column street: 71 characters"},
        {"name;iban;amount;town\r\nA;FI2112345600000785;1;" + std::string(36, 't') + "\r\n",
         "line 2, column town: 36 characters, at most 35"},
        {"name;iban;amount;personal_id\r\nA;FI2112345600000785;1;" + std::string(36, '1') + "\r\n",
         "column personal_id: 36 characters"},
        {"", "is empty: a header row naming the columns is needed"},
        {"name;iban;amount\r\n\r\n", "no payments in"},
    };
    for (const char* pain : {"02", "09"})
    for (const Sepa& c : sepa) {
        SCOPED_TRACE(std::string(c.expect) + ", --pain " + pain);
        writeFile(root / "maksut.csv", c.csv);
        Result r = run(args({{"--form", "sepa"}, {"--pain", pain}}, (root / "maksut.csv").string(), out.string()));
        EXPECT_EQ(r.status, cli::kInvalid) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // Addresses belong to the SEPA form only.
    writeFile(root / "maksut.csv", "name;iban;amount;town\r\nA;FI2112345600000785;1;Oulu\r\n");
    Result r = run(args({}, (root / "maksut.csv").string(), out.string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_NE(r.err.find("line 1: the column 'town' needs --form sepa"), std::string::npos) << r.err;
}

// --pain 09: the newer form in every block form and in the basic character set, the options
// of the older form refused beside it, and a character the basic set lacks named by its line.
TEST_F(SepaCli, ThePain09FormAndItsOptions) {
    writeFile(root / "maksut.csv", "name;iban;bic;amount;reference;message\r\n"
                                   "P\xC3\xB6rssi & \xC3\x85ke;FI21 1234 5600 0007 85;;1 234,50;;Lasku \"\xC3\x9F\"\r\n"
                                   "Schmidt;DE89 3704 0044 0532 0130 00;DEUTDEFF;0,01;RF18 5390 0754 7034;\r\n");
    const std::string csv = (root / "maksut.csv").string();
    const fs::path out = root / "maksut.xml";
    struct Usage {
        std::vector<std::pair<std::string, std::string>> options;
        const char* expect;
    } usage[] = {
        {{{"--pain", "09"}, {"--legacy", ""}}, "--legacy shapes only the pain.001.001.02 form: it does not go with --pain 09"},
        {{{"--pain", "09"}, {"--utf8", ""}}, "--utf8 shapes only the pain.001.001.02 form"},
        {{{"--pain", "09"}, {"--always-bic", ""}}, "--always-bic shapes only the pain.001.001.02 form"},
        {{{"--pain", "9"}}, "--pain is 02 or 09"},
        {{{"--pain", "001.001.09"}}, "--pain is 02 or 09"},
        {{{"--basic-characters", ""}}, "--basic-characters goes with --pain 09"},
        {{{"--pain", "02"}, {"--basic-characters", ""}}, "--basic-characters goes with --pain 09"},
    };
    for (const Usage& c : usage) {
        SCOPED_TRACE(c.expect);
        Result r = run(args(c.options, csv, out.string()));
        EXPECT_EQ(r.status, cli::kUsage) << r.err;
        EXPECT_EQ(r.err.rfind(std::string("kuvero sepa: ") + c.expect, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(counterRows("sepapmt.oma"), 0u);

    // Every block form, as it is and in the basic set; --pain 02 is the default form.
    struct Form {
        std::vector<std::pair<std::string, std::string>> options;
        const char* nimi;  // the first payee as written
        std::size_t blocks;
    } forms[] = {
        {{{"--pain", "09"}}, "P\xC3\xB6rssi &amp; \xC3\x85ke", 2},
        {{{"--pain", "09"}, {"--form", "batch"}, {"--batch-booking", "false"}}, "P\xC3\xB6rssi &amp; \xC3\x85ke", 1},
        {{{"--pain=09", ""}, {"--form", "sepa"}, {"--salary", ""}}, "P\xC3\xB6rssi &amp; \xC3\x85ke", 1},
        {{{"--pain", "09"}, {"--basic-characters", ""}, {"--debtor-name", "Maksaja \xC3\x96y"}}, nullptr, 2},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.options[0].first + " " + f.options[0].second + " " + std::to_string(f.options.size()));
        std::string xml;
        if (f.nimi) {
            Result r = run(args(f.options, csv, out.string()));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            xml = readFile(out);
            EXPECT_NE(xml.find("<Nm>" + std::string(f.nimi) + "</Nm>"), std::string::npos);
        } else {
            // The basic set has no '&': a file without one, its letters put into the set.
            writeFile(root / "perus.csv", "name;iban;amount;message\r\nP\xC3\xB6rssi \xC3\x85ke;FI2112345600000785;5;"
                                          "Stra\xC3\x9F" "e \xE2\x80\x93 \xC3\xA9t\xC3\xA9\r\n"
                                          "B;FI2112345600000785;6;\r\n");
            Result r = run(args(f.options, (root / "perus.csv").string(), out.string()));
            ASSERT_EQ(r.status, 0) << r.err;
            xml = readFile(out);
            EXPECT_NE(xml.find("<Nm>Maksaja Oy</Nm>"), std::string::npos);
            EXPECT_NE(xml.find("<Nm>Porssi Ake</Nm>"), std::string::npos);
            EXPECT_NE(xml.find("<Ustrd>Strasse - ete</Ustrd>"), std::string::npos);
            EXPECT_TRUE(std::all_of(xml.begin(), xml.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
        }
        EXPECT_NE(xml.find("xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\""), std::string::npos);
        std::size_t blocks = 0;
        for (std::size_t p = 0; (p = xml.find("<PmtInf>", p)) != std::string::npos; ++p) ++blocks;
        EXPECT_EQ(blocks, f.blocks);
        std::string why;
        EXPECT_TRUE(schemaValid(out, &why, KUVERO_SEPA09_SCHEMA)) << why;
        fs::remove(out);
    }
    Result r = run(args({{"--pain", "02"}}, csv, out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(out).find("pain.001.001.02"), std::string::npos);
    fs::remove(out);

    // A character the basic set has no counterpart for is named with its line and column.
    writeFile(root / "maksut.csv", "name;iban;amount;message\r\nA;FI2112345600000785;5;\r\n"
                                   "B;FI2112345600000785;5;Kiitos & hei\r\n");
    const std::size_t drawn = counterRows("sepapmt.oma");
    r = run(args({{"--pain", "09"}, {"--basic-characters", ""}}, csv, out.string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_EQ(r.err, "kuvero sepa: line 3, column message: the character '&' has no counterpart in the basic "
                     "character set (a-z, A-Z, 0-9, / - ? : ( ) . , ' + and space)\n");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(counterRows("sepapmt.oma"), drawn);
    r = run(args({{"--pain", "09"}, {"--basic-characters", ""}, {"--debtor-name", "A & B"}}, csv, out.string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_EQ(r.err.rfind("kuvero sepa: --debtor-name: the character '&' has no counterpart", 0), 0u) << r.err;
}

TEST_F(SepaCli, CountersThatCannotBeDrawnWriteNoFile) {
    writeFile(root / "maksut.csv", "name;iban;amount\r\nA;FI2112345600000785;1\r\n");
    const fs::path out = root / "maksut.xml";
    // An output folder that does not exist is found before any identifier is used up.
    Result r = run(args({}, (root / "maksut.csv").string(), (root / "puuttuu" / "x.xml").string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_NE(r.err.find("-o: the folder " + (root / "puuttuu").string() + " does not exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(root / "laskurit" / "sepamsg.oma"));
    // A counter file that is not a database.
    writeFile(root / "laskurit" / "sepamsg.oma", "tämä ei ole tietokanta, vaan tekstiä\r\n");
    r = run(args({}, (root / "maksut.csv").string(), out.string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_NE(r.err.find("no file was written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the counter file sepamsg.oma in the folder " + (root / "laskurit").string() + ": "),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
    // To standard output neither: not one byte of a file without identifiers.
    auto a = args({}, (root / "maksut.csv").string(), out.string());
    a.erase(a.end() - 3, a.end() - 1);  // no -o
    r = run(a);
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_EQ(r.out, "");
    // Nothing else is left in the folder of the output either.
    for (const auto& e : fs::directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().find(".maksut"), std::string::npos) << e.path();
}

TEST_F(SepaCli, DefaultFilesInEveryFormValidate) {
    // Finnish letters and & < > " ' in every free text, and in the values written unchanged
    // that a row can carry; codes in lower case and references with spaces.
    const std::string riskit = "&<>\"'";
    const std::string nimi = "Pörssi " + riskit + " Åke";
    struct Form {
        const char* form;
        const char* header;
        std::string rows;
    } forms[] = {
        {"single", "name;iban;bic;amount;reference;message\r\n",
         nimi + ";fi21 1234 5600 0007 85;;1 234,50;;Lasku " + riskit + " äö\r\n"
                "Oy \"Firma\" Ab;DE89 3704 0044 0532 0130 00;deutdeff;0,01;rf18 5390 0754 7034;\r\n"
                "\"Oy; \"\"Toinen\"\" Ab\";FI2112345600000785;NDEAFIHH;1.234,56;1234561;\r\n"},
        {"batch", "name;iban;bic;amount;reference;message\r\n",
         nimi + ";FI21 1234 5600 0007 85;;12.5;;" + riskit + "\r\n" + "B;FI5542345670000081;;999 999 999,99;RF34 1234 561;\r\n"},
        {"sepa", "name;iban;bic;amount;reference;message;street;town;country;personal_id\r\n",
         nimi + ";FI21 1234 5600 0007 85;;2500;;Palkka " + riskit + ";Katu " + riskit + " 1;Ääne" + riskit +
             ";fi;010101A900R\r\n" + "Schmidt;DE89 3704 0044 0532 0130 00;DEUTDEFF;10;RF18539007547034;;;;de;1<2&'\"\r\n" +
             "C;FI2112345600000785;;1;;;;;;\r\n"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.form);
        writeFile(root / "maksut.csv", std::string(f.header) + f.rows);
        const fs::path out = root / (std::string(f.form) + ".xml");
        std::vector<std::pair<std::string, std::string>> o = {{"--form", f.form}, {"--debtor-id", "1&2<" + riskit},
                                                              {"--debtor-name", "Maksaja " + riskit + " Öy"}};
        if (std::string(f.form) == "sepa") o.emplace_back("--salary", "");
        Result r = run(args(o, (root / "maksut.csv").string(), out.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string why;
        EXPECT_TRUE(schemaValid(out, &why)) << why;
        const std::string xml = readFile(out);
        EXPECT_NE(xml.find("<Nm>Pörssi &amp;&lt;&gt;&quot;&apos; Åke</Nm>"), std::string::npos) << "UTF-8 by default";
        EXPECT_NE(xml.find("<BkPtyId>1&amp;2&lt;&amp;&lt;&gt;&quot;&apos;</BkPtyId>"), std::string::npos);
        EXPECT_EQ(xml.find("<IBAN>fi"), std::string::npos) << "IBANs in capitals";
        // The payee's bank is named for every payment, Finnish ones too.
        std::size_t tx = 0, agents = 0;
        for (std::size_t p = 0; (p = xml.find("<CdtTrfTxInf>", p)) != std::string::npos; ++p) ++tx;
        for (std::size_t p = 0; (p = xml.find("<CdtrAgt>", p)) != std::string::npos; ++p) ++agents;
        EXPECT_EQ(agents, tx);
        if (std::string(f.form) == "single") {
            EXPECT_NE(xml.find("<Nm>Oy &quot;Firma&quot; Ab</Nm>"), std::string::npos) << "a quote inside a field stays";
            EXPECT_NE(xml.find("<Nm>Oy; &quot;Toinen&quot; Ab</Nm>"), std::string::npos);
            EXPECT_NE(xml.find("<CdtrRef>RF18539007547034</CdtrRef>"), std::string::npos) << "no spaces, capitals";
            EXPECT_NE(xml.find("<InstdAmt Ccy=\"EUR\">1234.50</InstdAmt>"), std::string::npos);
            EXPECT_NE(xml.find("<InstdAmt Ccy=\"EUR\">1234.56</InstdAmt>"), std::string::npos);
            EXPECT_NE(xml.find("<BIC>DEUTDEFF</BIC>"), std::string::npos);
        }
        if (std::string(f.form) == "sepa") {
            EXPECT_NE(xml.find("<Ctry>FI</Ctry>"), std::string::npos);
            EXPECT_NE(xml.find("<Ctry>DE</Ctry>"), std::string::npos);
            EXPECT_NE(xml.find("<SclSctyNb>1&lt;2&amp;&apos;&quot;</SclSctyNb>"), std::string::npos);
        }
    }
}

TEST_F(SepaCli, FilesFromSpreadsheetsAndTheOlderForm) {
    const fs::path out = root / "maksut.xml";
    // A Windows-1252 file with CR line ends only, as some programs still save them.
    writeFile(root / "maksut.csv", "name;iban;amount;message\r" "P\xF6rssi;FI2112345600000785;5;Kiitos\r"
                                   "B;FI5542345670000081;6;\r");
    Result r = run(args({{"--encoding", "windows-1252"}}, (root / "maksut.csv").string(), out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string xml = readFile(out);
    EXPECT_NE(xml.find("<Nm>Pörssi</Nm>"), std::string::npos);
    EXPECT_NE(xml.find("<NbOfTxs>2</NbOfTxs>"), std::string::npos);
    fs::remove(out);

    // --legacy: plain letters in the OEM character set, the payee's bank for foreign accounts only.
    writeFile(root / "maksut.csv", "name;iban;bic;amount\r\nPörssi;FI2112345600000785;;5\r\n"
                                   "Schmidt;DE89370400440532013000;DEUTDEFF;6\r\n");
    r = run(args({{"--legacy", ""}}, (root / "maksut.csv").string(), out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    xml = readFile(out);
    EXPECT_NE(xml.find("<Nm>Porssi</Nm>"), std::string::npos);
    std::size_t agents = 0;
    for (std::size_t p = 0; (p = xml.find("<CdtrAgt>", p)) != std::string::npos; ++p) ++agents;
    EXPECT_EQ(agents, 1u);
    fs::remove(out);
    // A letter the plain form cannot carry is named rather than turned into "?".
    writeFile(root / "maksut.csv", "name;iban;amount\r\nKauppa \xE2\x82\xAC;FI2112345600000785;5\r\n");
    r = run(args({{"--legacy", ""}}, (root / "maksut.csv").string(), out.string()));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_NE(r.err.find("line 2, column name: the character \xE2\x82\xAC has no place in the plain form"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(SepaCli, AFileDrawsItsIdentifiersOnceAndTheyKeepGrowing) {
    std::string csv = "name;iban;amount\r\n";
    for (int i = 0; i < 5; ++i) csv += "A" + std::to_string(i) + ";FI2112345600000785;1\r\n";
    writeFile(root / "maksut.csv", csv);
    std::set<std::string> ids;
    for (const char* form : {"single", "batch", "sepa"}) {
        const fs::path out = root / (std::string(form) + ".xml");
        Result r = run(args({{"--form", form}}, (root / "maksut.csv").string(), out.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string xml = readFile(out);
        for (const char* tag : {"<MsgId>", "<PmtInfId>", "<EndToEndId>"})
            for (std::size_t p = 0; (p = xml.find(tag, p)) != std::string::npos; ++p) {
                const std::size_t a = p + std::strlen(tag), b = xml.find('<', a);
                const std::string id = xml.substr(a, b - a);
                EXPECT_NE(id, "NOTPROVIDED");
                EXPECT_FALSE(id.empty());
                // The single form repeats its block identifier as the end-to-end one.
                if (std::string(form) != "single" || std::string(tag) != "<EndToEndId>") {
                    EXPECT_TRUE(ids.insert(id).second) << id;
                }
            }
    }
    // 5 + 6 + 6 payment-information numbers, 3 message numbers, each its own row.
    EXPECT_EQ(counterRows("sepapmt.oma"), 17u);
    EXPECT_EQ(counterRows("sepamsg.oma"), 3u);
}

// A file takes more payments than the family's 16-bit count: the header counts them all and
// the bank's schema takes the file.
TEST_F(SepaCli, MorePaymentsThanASixteenBitCountGoIntoOneFile) {
    constexpr int n = 40000;
    std::string csv = "name;iban;amount;reference\r\n";
    for (int i = 1; i <= n; ++i) csv += "Saaja " + std::to_string(i) + ";FI2112345600000785;" + std::to_string(i % 900 + 1) + ",50;1234561\r\n";
    writeFile(root / "maksut.csv", csv);
    const fs::path out = root / "maksut.xml";
    Result r = run(args({{"--form", "batch"}}, (root / "maksut.csv").string(), out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string xml = readFile(out);
    EXPECT_NE(xml.find("<NbOfTxs>40000</NbOfTxs>"), std::string::npos);
    std::size_t tx = 0;
    for (std::size_t p = 0; (p = xml.find("<CdtTrfTxInf>", p)) != std::string::npos; ++p) ++tx;
    EXPECT_EQ(tx, static_cast<std::size_t>(n));
    EXPECT_NE(xml.find("<Nm>Saaja 40000</Nm>"), std::string::npos);
    EXPECT_EQ(counterRows("sepapmt.oma"), static_cast<std::size_t>(n) + 1);
    std::string why;
    EXPECT_TRUE(schemaValid(out, &why)) << why;
}

// The family's Windows paths work as in the library: a backslash separates folders and c: is
// the folder the drive maps to, for the payments, the counters and the file written.
TEST_F(SepaCli, WindowsPathsGoThroughTheDriveMapping) {
    fs::create_directories(root / "c" / "laskut");
    writeFile(root / "c" / "laskut" / "maksut.csv", "name;iban;amount\r\nA;FI2112345600000785;1\r\n");
    fs::current_path(root);
    std::vector<std::string> a = args({{"--counters", "c:\\laskut"}}, "c:\\laskut\\maksut.csv", "c:\\laskut\\out.xml");
    Result r = run(a);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(root / "c" / "laskut" / "out.xml").find("<NbOfTxs>1</NbOfTxs>"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "c" / "laskut" / "sepamsg.oma"));
    EXPECT_TRUE(fs::exists(root / "c" / "laskut" / "sepapmt.oma"));
    for (const auto& e : fs::directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().find(':'), std::string::npos) << "a file named by the path: " << e.path();
    // A folder that is not there is named as given and where it was looked for.
    r = run(args({{"--counters", "c:\\puuttuu"}}, "c:\\laskut\\maksut.csv", "c:\\laskut\\out2.xml"));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_EQ(r.err, "kuvero sepa: --counters: c:\\puuttuu (" + (root / "c" / "puuttuu").string() + ") is not a folder\n");
    EXPECT_FALSE(fs::exists(root / "c" / "laskut" / "out2.xml"));
    // The host's own names pass as they are; only the library's counters need Windows-1252.
    fs::create_directories(root / "c" / "\u6F22");
    r = run(args({{"--counters", "c:\\laskut"}}, "c:\\laskut\\maksut.csv", "c:\\\u6F22\\out.xml"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(root / "c" / "\u6F22" / "out.xml"));
    r = run(args({{"--counters", "c:\\\u6F22"}}, "c:\\laskut\\maksut.csv", "c:\\laskut\\out3.xml"));
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_NE(r.err.find("U+6F22 '\u6F22' has no Windows-1252 form"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(root / "c" / "laskut" / "out3.xml"));
}

// The program code chooses the identifiers' prefix, the settings file of the business ID and
// the counters' start (clock 27.8.2024 14:03:05).
TEST_F(SepaCli, ProgramCodeNamesTheIdentifiers) {
    writeFile(root / "maksut.csv", "name;iban;amount\r\nA;FI2112345600000785;1\r\n");
    struct Case {
        std::vector<std::string> option;
        const char* settingsFile;
        const char* line;
        const char* msgId;
        const char* pmtInfId;
    } cases[] = {
        {{}, "perus.oma", "txtLYtunnus = 1234567-8", "1-12345678-20240827140305-10000001", "1-12345678-20240827-11000001"},
        {{}, nullptr, nullptr, "1--20240827140305-10000001", "1--20240827-11000001"},
        {{"--program-code=ql"}, "pmaksaja.oma", "LY-TUNNUS = 7654321-0", "2-76543210-20240827140305-20000001",
         "2-76543210-20240827-21000001"},
        {{"--program-code", "QP"}, "pmaksaja.oma", "LY-TUNNUS = 7654321-0", "1--20240827140305-10000001",
         "1--20240827-11000001"},
        {{"--program-code", "XY"}, "perus.oma", "txtLYtunnus = 1234567-8", "-20240827140305-1", "-20240827-1"},
    };
    const auto tag = [](const std::string& xml, const std::string& name) {
        const std::size_t a = xml.find("<" + name + ">"), b = xml.find("</" + name + ">");
        return a == std::string::npos || b == std::string::npos ? std::string("(none)")
                                                                : xml.substr(a + name.size() + 2, b - a - name.size() - 2);
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgId);
        const fs::path folder = root / ("yritys" + std::to_string(n++));
        fs::create_directories(folder);
        if (c.settingsFile) writeFile(folder / c.settingsFile, std::string(c.line) + "\r\n");
        std::vector<std::string> a = args({{"--counters", folder.string()}, {"--form", "batch"}},
                                          (root / "maksut.csv").string(), (folder / "out.xml").string());
        a.insert(a.begin() + 1, c.option.begin(), c.option.end());
        Result r = run(a);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string xml = readFile(folder / "out.xml");
        EXPECT_EQ(tag(xml, "MsgId"), c.msgId);
        EXPECT_EQ(tag(xml, "PmtInfId"), c.pmtInfId);
    }
    for (const char* bad : {"Q", "QPX", "Q1", "", "\xC3\x84L"}) {
        std::vector<std::string> a = args({}, (root / "maksut.csv").string(), (root / "x.xml").string());
        a.insert(a.begin() + 1, std::string("--program-code=") + bad);
        Result r = run(a);
        EXPECT_EQ(r.status, cli::kUsage) << bad;
        EXPECT_NE(r.err.find("--program-code is two letters"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(root / "x.xml"));
    }
}

TEST_F(SepaCli, OptionsTakeTheirValueAfterAnEqualsSign) {
    writeFile(root / "maksut.csv", "name;iban;amount;message\r\nP\xC3\xB6rssi;FI2112345600000785;1;Kiitos\r\n");
    const std::string csv = (root / "maksut.csv").string();
    const std::string common[] = {"--debtor-name=Maksaja = Oy", "--debtor-iban=FI5542345670000081",
                                  "--debtor-bic=HELSFIHH", "--debtor-id=0123456789", "--date=30.8.2024",
                                  "--form=sepa", "--batch-booking=false", "--encoding=utf-8",
                                  "--counters=" + (root / "laskurit").string()};
    for (const std::string& output : {"--output=" + (root / "a.xml").string(), "-o" + (root / "a.xml").string()}) {
        std::vector<std::string> a = {"sepa"};
        a.insert(a.end(), std::begin(common), std::end(common));
        a.insert(a.end(), {output, csv});
        Result r = run(a);
        ASSERT_EQ(r.status, 0) << output << ": " << r.err;
        const std::string xml = readFile(root / "a.xml");
        EXPECT_NE(xml.find("<Nm>Maksaja = Oy</Nm>"), std::string::npos) << "the value runs to the end";
        EXPECT_NE(xml.find("<BtchBookg>false</BtchBookg>"), std::string::npos);
        EXPECT_NE(xml.find("<ReqdExctnDt>2024-08-30</ReqdExctnDt>"), std::string::npos);
        fs::remove(root / "a.xml");
    }
    // A flag takes no value; an empty -o names no file rather than standard output.
    for (const auto& [option, message] : std::vector<std::pair<std::string, std::string>>{
             {"--salary=1", "--salary takes no value"}, {"--output=", "-o names the file to write"},
             {"--program-cod=QP", "unknown option --program-cod "}}) {
        std::vector<std::string> a = {"sepa"};
        a.insert(a.end(), std::begin(common), std::end(common));
        a.insert(a.end(), {option, csv});
        Result r = run(a);
        EXPECT_EQ(r.status, cli::kUsage) << option;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << option;
    }
}

}  // namespace kr::test
