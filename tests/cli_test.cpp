#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cli/kuvero_cli.hpp"
#include "services/errors.hpp"
#include "cli_fixture.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif

namespace kr::test {

using Cli = CliTest;

TEST_F(Cli, OneValue) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
        int status;
    } cases[] = {
        {{"iban", "create", "123456-785"}, "FI2112345600000785\n", 0},
        {{"iban", "create", "--grouped", "123456-785"}, "FI21 1234 5600 0007 85\n", 0},
        {{"iban", "check", "FI2112345600000786"}, "false\n", 1},
        {{"account", "machine", "423456-781"}, "42345670000081\n", 0},
        {{"account", "plain", "12345600000785"}, "123456-785\n", 0},
        {{"iban", "account", "FI21 1234 5600 0007 85"}, "123456-785\n", 0},
        {{"bic", "--name", "FI2112345600000785"}, "Nordea\n", 0},
        {{"bic", "FI2112345600000786"}, "\n", 1},
        {{"country", "se"}, "Ruotsi\n", 0},
        {{"country", "fi"}, "Suomi\n", 0},
        {{"country", "GR"}, "\n", 1},
        {{"ref", "checkdigit", "123456"}, "1\n", 0},
        {{"ref", "rf", "1234561"}, "RF34 1234 561\n", 0},
        {{"ref", "rf-check", "RF18 5390 0754 7034"}, "true\n", 0},
        {{"ref", "fi", "RF34 1234 562"}, "x\n", 1},
        {{"ref", "group", "1234561"}, "  12 34561\n", 0},
    };
    for (auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(r.err, "");
    }
    // Names cross the boundary as UTF-8.
    EXPECT_EQ(run({"country", "AT"}).out, "Itävalta\n");
}

TEST_F(Cli, BatchModeGivesOneLinePerInputLine) {
    Result r = run({"iban", "check", "-"}, "FI2112345600000785\r\n\nfi21 1234 5600 0007 85\nFI2112345600000786\nxyz");
    EXPECT_EQ(r.out, "true\nfalse\ntrue\nfalse\nfalse\n");
    EXPECT_EQ(r.status, 1);
    r = run({"iban", "create", "-"}, "123456-785\n423456-781\n");
    EXPECT_EQ(r.out, "FI2112345600000785\nFI5542345670000081\n");
    EXPECT_EQ(r.status, 0);
    // Several inputs per line are tab-separated; missing ones are empty.
    r = run({"barcode", "--version", "4", "-"},
            "FI79 4405 2020 0360 82\t86851 62596 19897\t4883,15\t12.6.2010\nFI79 4405 2020 0360 82\n");
    EXPECT_EQ(r.out, "479440520200360820048831500000000868516259619897100612\n\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Cli, UsageErrorsAndHelp) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"nosuch"}, {"iban", "create"}, {"iban", "create", "a", "b"}, {"iban", "create", "--bogus", "x"},
             {"barcode", "a", "b", "c", "d"}, {"deadline", "--today", "huomenna", "nyt+1"}, {"iban", "nosuch"}}) {
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kUsage) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
    Result h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("kuvero sepa") == std::string::npos ? h.out.find("sepa --debtor-name") : 0, std::string::npos);
    Result c = run({"hetu", "check", "--help"});
    EXPECT_EQ(c.status, 0);
    EXPECT_NE(c.out.find("Usage: kuvero hetu check"), std::string::npos);
}

TEST_F(Cli, CodesCommands) {
    EXPECT_EQ(run({"hetu", "valid", "010101A900R"}).out, "true\n");
    EXPECT_EQ(run({"hetu", "valid", "010101Y900R"}).out, "false\n");
    EXPECT_EQ(run({"hetu", "valid", "--new-signs", "010101Y900R"}).out, "true\n");
    EXPECT_EQ(run({"hetu", "complete", "010101A900"}).out, "010101A900R\n");
    Result m = run({"hetu", "check", "010101a900R"});
    EXPECT_EQ(m.status, 1);
    EXPECT_EQ(std::count(m.out.begin(), m.out.end(), '\n'), 1) << "a message stays on one line";
    EXPECT_EQ(run({"ytunnus", "check", "0000001-9"}).out, "\n");
    EXPECT_EQ(run({"ean", "digit", "400638133393"}).out, "1\n");
    EXPECT_EQ(run({"code128c", "checksum", "1234"}).out, "82\n");
    EXPECT_EQ(run({"bankday", "26.3.2027"}).status, 1) << "Good Friday is no banking day";
    EXPECT_EQ(run({"bankday", "29.3.2027"}).status, 1) << "nor Easter Monday";
    EXPECT_EQ(run({"bankday", "30.3.2027"}).out, "\n");
    EXPECT_EQ(run({"calc", "3*-2"}).out.substr(0, 5), "-6,00");
    EXPECT_EQ(run({"deadline", "--today", "15.3.2024", "nyt+14"}).out, "29.3.2024\n");
}

// Invalid input is the tool's ordinary answer: the routines' reports of it reach neither the
// problem dialog nor the error log, and each line still gets its answer.
TEST_F(Cli, InvalidInputWritesNoErrorLog) {
    std::string bad;
    for (int i = 0; i < 2000; ++i) bad += "RF99 123!\n";
    Result r = run({"ref", "rf-check", "-"}, bad + "RF18 5390 0754 7034\n");
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "false\n";
    EXPECT_EQ(r.out, expected + "true\n");
    EXPECT_EQ(r.status, cli::kInvalid);
    EXPECT_EQ(r.err, "");

    struct Case {
        std::vector<std::string> args;
        std::string input, out;
    } cases[] = {
        {{"account", "machine", "-"}, "12 34 5  \n123456-785\n", "\n12345600000785\n"},  // too short once spaced out
        {{"ref", "rf", "-"}, "12!\n1234561\n", "\nRF34 1234 561\n"},
        {{"deadline", "--today", "13.3.2024", "-"}, "15x.kk.vv\nnyt+14\n", "\n27.3.2024\n"},
        {{"calc", "-"}, "8/0\n2*3\n", "0\n6,00\n"},
    };
    for (const Case& c : cases) {
        r = run(c.args, c.input);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.status, c.args[0] == "calc" ? cli::kOk : cli::kInvalid) << c.args[0];
        EXPECT_EQ(r.err, "") << c.args[0];
    }
    for (const auto& f : fs::recursive_directory_iterator(root))
        EXPECT_NE(f.path().filename(), "virhelog.txt") << f.path();
    // The receiver lives as long as the command: reports outside the tool go to the dialog.
    EXPECT_FALSE(asetaPulmanVastaanottaja({}));
}

TEST_F(Cli, TextThatIsNoDateIsNoBankingDay) {
    struct Case {
        const char* date;
        const char* out;
        int status;
    } cases[] = {
        {"31.2.2024", "not a date\n", 1}, {"abc", "not a date\n", 1},   {"", "not a date\n", 1},
        {"2.5.2024", "\n", 0},            {"1.5.2024", "vappu\n", 1}, {"29.2.2024", "\n", 0},
    };
    for (const Case& c : cases) {
        Result r = run({"bankday", c.date});
        EXPECT_EQ(r.out, c.out) << c.date;
        EXPECT_EQ(r.status, c.status) << c.date;
    }
    Result r = run({"bankday", "-"}, "31.2.2024\n\nabc\n2.5.2024\n");
    EXPECT_EQ(r.out, "not a date\nnot a date\nnot a date\n\n");
    EXPECT_EQ(r.status, cli::kInvalid);
}

TEST_F(Cli, DeadlineWarningsGoToStandardErrorAndFail) {
    const std::string nyt = "kuvero: Virhe määräaikasäännössä nyt*14: nyt-sanan jälkeen pitää olla miinusmerkki tai "
                            "plusmerkki\n";
    Result r = run({"deadline", "--today", "13.3.2024", "nyt*14"});
    EXPECT_EQ(r.out, "\n") << "the rule has no due date";
    EXPECT_EQ(r.err, nyt);
    EXPECT_EQ(r.status, cli::kInvalid);

    r = run({"deadline", "--today", "13.3.2024", "-"}, "nyt+14\nnyt*14\ned/3\n31.kk.vv\n");
    EXPECT_EQ(r.out, "27.3.2024\n\n\n31.3.2024\n");
    EXPECT_EQ(r.err, "kuvero: line 2: " + nyt.substr(8) +
                         "kuvero: line 3: Virhe määräaikasäännössä ed/3: ed-sanan jälkeen pitää olla miinusmerkki "
                         "tai plusmerkki\n");
    EXPECT_EQ(r.status, cli::kInvalid);

    // The examples the help gives mean what it says of them (Wednesday 13.3.2024, week 11).
    const std::string help = run({"deadline", "--help"}).out;
    struct Case {
        const char* rule;
        const char* out;
    } cases[] = {
        {"15.kk+1.vv", "15.4.2024\n"},  // the 15th of next month
        {"31.kk.vv", "31.3.2024\n"},    // the last day of this month
        {"nyt+14", "27.3.2024\n"},      // in two weeks
        {"pe2", "22.3.2024\n"},         // the next Friday of an even week
        {"15.+1.+0", "15.1.2024\n"},    // a month field that is a number alone
    };
    for (const Case& c : cases) {
        EXPECT_NE(help.find(c.rule), std::string::npos) << c.rule;
        EXPECT_EQ(run({"deadline", "--today", "13.3.2024", c.rule}).out, c.out) << c.rule;
    }
}

TEST_F(Cli, DoubleDashEndsTheOptions) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
        int status;
    } cases[] = {
        {{"calc", "--", "-5"}, "-5,00\n", 0},
        {{"calc", "-5"}, "-5,00\n", 0},  // one dash is no option
        {{"calc", "--", "--5"}, "5,00\n", 0},
        {{"calc", "--", "--help"}, "0,00\n", 0},
        {{"calc", "--qk", "--", "7/2"}, "3,50\n", 0},
        {{"iban", "create", "--", "--grouped"}, "\n", 1},
        {{"iban", "create", "--grouped", "--", "123456-785"}, "FI21 1234 5600 0007 85\n", 0},
        {{"calc", "--5"}, "", 2},
        {{"calc", "--", "1", "2"}, "", 2},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.status, c.status) << c.args.back();
    }
}

TEST_F(Cli, BarcodeCarriesTheReferenceAndAmountGivenOrNothing) {
    const std::string iban = "FI79 4405 2020 0360 82";
    struct Case {
        const char* version;
        std::string reference;
        const char* amount;
        const char* due;
        const char* refusal;  // part of the reason on standard error; nullptr: a barcode
    } cases[] = {
        {"4", "12345678901234567894", "10", "", nullptr},         // 20 digits: the whole field
        {"4", "123456789012345678901", "10", "", "version 4 barcode holds 20"},
        {"4", "1234 5678 9012 3456 7890 1", "10", "", "version 4 barcode holds 20"},
        {"4", "RF45 1234 5678 9012 3456 7890 8", "10", "", "version 4 barcode holds 20"},
        {"5", "123456789012345678901", "10", "", nullptr},        // a base of 21 digits
        {"5", "1234567890123456789012", "10", "", "version 5 barcode holds 21"},
        {"5", "RF71 ABCD", "10", "", "digits only"},
        {"5", "", "10", "", "needs an RF reference"},
        {"2", "12345678901234567894", "10", "", nullptr},
        {"2", "123456789012345678901", "10", "", "version 2 barcode holds 20"},
        {"4", "1234561", "1e2", "", "amount"},
        {"4", "1234561", "0x10", "", "amount"},
        {"4", "1234561", "12,345", "", "two decimals"},
        {"4", "1234561", "0,004", "", "two decimals"},
        {"4", "1234561", "-5", "", "amount"},
        {"4", "1234561", "", "", "amount is empty"},
        {"4", "1234561", "10", "31.2.2024", "due date"},
    };
    for (const Case& c : cases) {
        const std::string account = std::string_view(c.version) == "2" ? "123456-785" : iban;
        Result r = run({"barcode", "--version", c.version, account, c.reference, c.amount, c.due});
        SCOPED_TRACE(std::string(c.version) + " " + c.reference + " " + c.amount + " " + c.due);
        if (c.refusal) {
            EXPECT_EQ(r.out, "\n");
            EXPECT_EQ(r.status, cli::kInvalid);
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        } else {
            ASSERT_EQ(r.out.size(), 55u);
            EXPECT_EQ(r.status, cli::kOk);
            // The reference field ends in the reference's own last digits, none cut away.
            const std::string field = std::string_view(c.version) == "2" ? r.out.substr(23, 20) : r.out.substr(27, 21);
            EXPECT_EQ(field.substr(field.find_first_not_of('0')), c.reference.substr(c.reference.find_first_not_of('0')));
        }
    }
    // Both marks: the last one is the decimal mark, as the family's number reader takes it.
    for (const char* amount : {"1.234,56", "1,234.56", "1 234,56", "1234.56"}) {
        Result r = run({"barcode", "--version", "4", iban, "1234561", amount, "15.3.2024"});
        EXPECT_EQ(r.out.substr(17, 8), "00123456") << amount;
        EXPECT_EQ(r.out.substr(48, 6), "240315") << amount;
    }
    // In batch mode the reason names its line.
    Result r = run({"barcode", "--version", "4", "-"}, iban + "\t1234561\t10\t\n" + iban + "\t1234561\t1e2\t\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
    EXPECT_EQ(r.err.rfind("kuvero: line 2: ", 0), 0u) << r.err;
    EXPECT_EQ(r.status, cli::kInvalid);
}

TEST_F(Cli, SepaFileFromCsv) {
    writeFile(root / "maksut.csv",
              "name;iban;bic;amount;reference;message;street;town;country;personal_id\r\n"
              "Matti Meikäläinen;FI21 1234 5600 0007 85;;12,50;;Palkka;Katu 1;Helsinki;;010101A900R\r\n"
              "\"Oy Ab; Kauppa\";DE89 3704 0044 0532 0130 00;DEUTDEFF;1234.5;RF18539007547034;;;;DE;\r\n");
    const std::string out = (root / "tiedosto.xml").string();
    Result r = run({"sepa", "--debtor-name", "Maksaja Oy", "--debtor-iban", "FI5542345670000081", "--debtor-bic",
                    "HELSFIHH", "--debtor-id", "0123456789", "--date", "30.8.2024", "--form", "sepa", "--salary",
                    "--utf8", "--always-bic", "--counters", root.string(), "-o", out, (root / "maksut.csv").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string xml = readFile(out);
    EXPECT_NE(xml.find("<NbOfTxs>2</NbOfTxs>"), std::string::npos);
    EXPECT_NE(xml.find("<Nm>Matti Meikäläinen</Nm>"), std::string::npos);
    EXPECT_NE(xml.find("<Nm>Oy Ab; Kauppa</Nm>"), std::string::npos);
    EXPECT_NE(xml.find("<CtgyPurp>SALA</CtgyPurp>"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "sepapmt.oma"));
    const std::string schema = KUVERO_SEPA_SCHEMA;
    if (!schema.empty() && fs::exists(schema) && std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string cmd = "xmllint --noout --schema '" + schema + "' '" + out + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The payments may come from standard input; the file then goes to standard output.
    r = run({"sepa", "--debtor-name", "M", "--debtor-iban", "FI5542345670000081", "--debtor-bic", "HELSFIHH",
             "--debtor-id", "1", "--date", "30.8.2024", "--form", "batch", "--counters", root.string(), "-"},
            "name;iban;amount;message\nA;FI2112345600000785;10;Kiitos\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<Ustrd>Kiitos</Ustrd>"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 13), "</Document>\r\n");

    // A malformed row names its line, and no file is written.
    writeFile(root / "huono.csv", "name;iban;amount\r\nA;FI2112345600000785;10\r\nB;FI2112345600000785;kymmenen\r\n");
    const std::string out2 = (root / "ei.xml").string();
    r = run({"sepa", "--debtor-name", "M", "--debtor-iban", "FI5542345670000081", "--debtor-bic", "HELSFIHH",
             "--debtor-id", "1", "--date", "30.8.2024", "--counters", root.string(), "-o", out2,
             (root / "huono.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out2));
}

}  // namespace kr::test
