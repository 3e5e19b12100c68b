#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "cli/input_text.hpp"
#include "cli/kuvero_cli.hpp"
#include "services/errors.hpp"
#include "cli_fixture.hpp"
#include "schema.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif

extern char** environ;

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
    };
    for (const Case& c : cases) {
        r = run(c.args, c.input);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.status, cli::kInvalid) << c.args[0];
        EXPECT_EQ(r.err, "") << c.args[0];
    }
    // A division by zero is no program error either: the tool says it, the log stays empty.
    r = run({"calc", "-"}, "8/0\n2*3\n");
    EXPECT_EQ(r.out, "0\n6,00\n");
    EXPECT_EQ(r.status, cli::kInvalid);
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
    EXPECT_EQ(schemaErrors(out, KUVERO_SEPA_SCHEMA), "");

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

TEST_F(Cli, VersionHelpAndNoArguments) {
    for (const char* option : {"--version", "-V"}) {
        Result r = run({option});
        EXPECT_EQ(r.status, cli::kOk) << option;
        EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(kuvero \(Kuvero Ruzarir\) [0-9]+\.[0-9]+(\.[0-9]+)?\n)")))
            << r.out;
        EXPECT_EQ(r.err, "");
    }
    // Nothing to do is a usage error: the short usage on standard error, nothing on standard output.
    Result r = run({});
    EXPECT_EQ(r.status, cli::kUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Usage: kuvero COMMAND", 0), 0u) << r.err;
    // Asked for, the help is the answer: standard output, exit 0. Every option of kuvero sepa is in it.
    r = run({"--help"});
    EXPECT_EQ(r.status, cli::kOk);
    EXPECT_EQ(r.err, "");
    for (const char* o : {"--version", "--legacy", "--encoding", "--program-code", "--counters", "--OPTION=VALUE"})
        EXPECT_NE(r.out.find(o), std::string::npos) << o;
    // A group alone is an incomplete command; with --help it lists its commands.
    r = run({"iban"});
    EXPECT_EQ(r.status, cli::kUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("iban create"), std::string::npos);
    r = run({"iban", "--help"});
    EXPECT_EQ(r.status, cli::kOk);
    EXPECT_NE(r.out.find("iban create"), std::string::npos);
}

// Each command's help states its own exit rule; the rule of the commands whose empty answer
// is the good one says so.
TEST_F(Cli, HelpStatesEachCommandsExitRule) {
    struct Case {
        std::vector<std::string> args;
        const char* rule;
    } cases[] = {
        {{"bankday"}, "0 when every date is a banking day"},
        {{"hetu", "check"}, "0 when every input is valid (an empty line)"},
        {{"iban", "check"}, "0 when every answer is true"},
        {{"calc"}, "0 when every expression has a value, 1 when one divides by zero or overflows"},
        {{"sepa"}, "0 when the file was written"},
    };
    for (Case& c : cases) {
        c.args.push_back("--help");
        Result r = run(c.args);
        EXPECT_EQ(r.status, cli::kOk) << c.args[0];
        // The help is wrapped for the terminal: compare it with its line breaks undone.
        std::string text = std::regex_replace(r.out, std::regex("\n *"), " ");
        EXPECT_NE(text.find(std::string("Exit status: ") + c.rule), std::string::npos) << r.out;
    }
}

TEST_F(Cli, OptionsTakeTheirValueAfterAnEqualsSign) {
    const std::string iban = "FI79 4405 2020 0360 82";
    struct Case {
        std::vector<std::string> spaced, joined;
    } cases[] = {
        {{"deadline", "--today", "13.3.2024", "nyt+14"}, {"deadline", "--today=13.3.2024", "nyt+14"}},
        {{"barcode", "--version", "4", iban, "1234561", "10", ""}, {"barcode", "--version=4", iban, "1234561", "10", ""}},
        {{"barcode", "--pattern", "--version", "5", "-"}, {"barcode", "--pattern", "--version=5", "-"}},
    };
    const std::string input = iban + "\tRF34 1234 561\t12,50\t1.2.2025\n";
    for (const Case& c : cases) {
        Result a = run(c.spaced, input), b = run(c.joined, input);
        EXPECT_EQ(a.status, cli::kOk) << c.joined[1] << a.err;
        EXPECT_GT(a.out.size(), 2u);
        EXPECT_EQ(b.out, a.out) << c.joined[1];
        EXPECT_EQ(b.status, a.status) << c.joined[1];
    }
    // An empty value is a value; a flag takes none.
    struct Bad {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"deadline", "--today=", "nyt+14"}, "--today takes a date"},
        {{"iban", "create", "--grouped=yes", "123456-785"}, "--grouped takes no value"},
        {{"iban", "create", "--groupe=1", "123456-785"}, "unknown option --groupe "},
        {{"deadline", "--today"}, "--today needs a value"},
    };
    for (const Bad& c : bad) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, cli::kUsage) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Every input the tool refuses says why, in batch mode with its line; nothing becomes "?". The
// refused input still gets its line of output, so the lines stay in step with the input.
TEST_F(Cli, RefusedInputsSayWhy) {
    const std::string longest(cli::kPisinRivi, '7'), tooLong(cli::kPisinRivi + 1, '7');
    struct Case {
        std::vector<std::string> args;
        std::string input, out, err;
    } cases[] = {
        {{"hetu", "check", "010101-\u6F22\u6F22\u6F22"}, "", "invalid input\n",
         "kuvero: U+6F22 '\u6F22' has no Windows-1252 form\n"},
        {{"ref", "rf-check", "-"},
         "RF18 5390 0754 7034\nP\xF6rssi\n\u6F22\n" + tooLong + "\r\nRF18 5390 0754 7034\n" + longest + "\n",
         "true\nfalse\nfalse\nfalse\ntrue\nfalse\n",
         "kuvero: line 2: not UTF-8 (the byte 0xF6 at byte 2)\n"
         "kuvero: line 3: U+6F22 '\u6F22' has no Windows-1252 form\n"
         "kuvero: line 4: the line is longer than 65536 bytes\n"},
        // A stray continuation byte, a cut sequence, an overlong form, a surrogate: none is UTF-8.
        {{"iban", "create", "-"}, "\x80\n\xC3\n\xC0\xAF\n\xED\xA0\x80\n123456-785\n", "\n\n\n\nFI2112345600000785\n",
         "kuvero: line 1: not UTF-8 (the byte 0x80 at byte 1)\nkuvero: line 2: not UTF-8 (the byte 0xC3 at byte 1)\n"
         "kuvero: line 3: not UTF-8 (the byte 0xC0 at byte 1)\nkuvero: line 4: not UTF-8 (the byte 0xED at byte 1)\n"},
        // A line with no end at all, far over the limit, is one refusal.
        {{"iban", "check", "-"}, std::string(3 << 20, 'F'), "false\n", "kuvero: line 1: the line is longer than 65536 bytes\n"},
        {{"iban", "check", tooLong}, "", "false\n", "kuvero: the input is longer than 65536 bytes\n"},
        // Letters of Windows-1252 go through as themselves; an editor's byte-order mark is no input.
        {{"ref", "group", "\u00C4\u20AC12"}, "", "   \u00C4\u20AC12\n", ""},
        {{"iban", "create", "-"}, "\xEF\xBB\xBF" "123456-785\n", "FI2112345600000785\n", ""},
    };
    for (const Case& c : cases) {
        Result r = run(c.args, c.input);
        SCOPED_TRACE(c.args[0] + " " + c.args.back().substr(0, 40));
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? cli::kOk : cli::kInvalid);
    }
    Result r = run({"hetu", "check", "010101-\u00C4\u00D6\u20AC"});
    EXPECT_NE(r.out.find("010101-\u00C4\u00D6\u20AC"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('?'), std::string::npos) << r.out;
}

// The routine's answer to a division by zero or an overflow stays "0", but a script can tell it
// from a zero: the tool says why and the exit status is 1.
TEST_F(Cli, CalcTellsItsZeroFromAFailure) {
    const std::string why = "the expression divides by zero or overflows: the result 0 is no value\n";
    struct Case {
        std::vector<std::string> args;
        const char* out;
        bool failure;
    } cases[] = {
        {{"calc", "1/0"}, "0\n", true},
        {{"calc", "--qk", "=5/0"}, "0\n", true},
        {{"calc", "1e308*10"}, "0\n", true},  // overflow
        {{"calc", "5-5"}, "0,00\n", false},
        {{"calc", "0/7"}, "0,00\n", false},
        {{"calc", "--qk", "0"}, "0,00\n", false},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args.back();
        EXPECT_EQ(r.status, c.failure ? cli::kInvalid : cli::kOk) << c.args.back();
        EXPECT_EQ(r.err, c.failure ? "kuvero: " + why : "") << c.args.back();
    }
    Result r = run({"calc", "-"}, "2*3\n1/0\n");
    EXPECT_EQ(r.out, "6,00\n0\n");
    EXPECT_EQ(r.err, "kuvero: line 2: " + why);
    EXPECT_EQ(r.status, cli::kInvalid);
}

// The reader keeps one buffer of a megabyte and a line's end moves to its front: lines that
// cross a block's edge, the longest line allowed across it, CR LF, a NUL byte inside a line and
// a last line without its end all come out one answer each, in step with the input.
TEST_F(Cli, BatchLinesCrossTheReadBlocks) {
    const std::string hyva = "FI2112345600000785", huono = "FI2112345600000786";
    std::string input, want;
    auto lisaa = [&](const std::string& rivi, const char* loppu, const char* vastaus) {
        input += rivi + loppu;
        want += vastaus;
    };
    for (int i = 0; input.size() < (1u << 20) - 1000; ++i)
        lisaa(i % 3 ? hyva : huono, i % 2 ? "\r\n" : "\n", i % 3 ? "true\n" : "false\n");
    // The longest line starts before the first block's end and closes in the second.
    lisaa(std::string(cli::kPisinRivi, '7'), "\r\n", "false\n");
    lisaa(hyva.substr(0, 4) + std::string(1, '\0') + hyva.substr(4), "\n", "false\n");
    for (int i = 0; input.size() < (5u << 19); ++i) lisaa(i % 2 ? hyva : huono, "\n", i % 2 ? "true\n" : "false\n");
    lisaa(hyva, "", "true\n");
    const Result r = run({"iban", "check", "-"}, input);
    EXPECT_TRUE(r.out == want) << r.out.size() << " bytes, " << want.size() << " wanted";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, cli::kInvalid);
}

// An input that cannot be read (here a folder in place of a file) fails the batch with the
// reason, never ends it as if the input were empty.
TEST_F(Cli, AnInputThatCannotBeReadFailsTheBatch) {
    const int in = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(in, 0);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = cli::run({"iban", "check", "-"}, in, out, err);
    ::close(in);
    EXPECT_EQ(status, cli::kUsage);
    EXPECT_EQ(slurp(out), "");
    EXPECT_EQ(slurp(err), std::string("kuvero: cannot read the input: ") + std::strerror(EISDIR) + "\n");
    std::fclose(out);
    std::fclose(err);
    platform::Runtime::get().setBackend(&ui);
}

// A result of thousands of characters goes out whole, its Windows-1252 letters in UTF-8.
TEST_F(Cli, LongResultsAreWrittenWhole) {
    std::string kirjaimet;
    for (int i = 0; i < 6000; ++i) kirjaimet += "\u00C4";
    const Result r = run({"ref", "group", "-"}, kirjaimet + "123456789012345\n12\n");
    EXPECT_TRUE(r.out == kirjaimet + " 12345 67890 12345\n   12\n") << r.out.substr(0, 80);
    EXPECT_EQ(r.status, cli::kOk);
}

// References are taken as people copy them: in the groups that ref group prints.
TEST_F(Cli, GroupedReferencesAreChecked) {
    for (const char* base : {"123", "123456", "1234567890123456789"}) {
        const std::string reference = base + run({"ref", "checkdigit", base}).out.substr(0, 1);
        std::string grouped = run({"ref", "group", reference}).out;
        grouped.pop_back();
        ASSERT_NE(grouped.find(' '), std::string::npos) << grouped;
        for (const std::string& form : {reference, grouped}) {
            Result r = run({"ref", "check", form});
            EXPECT_EQ(r.out, "true\n") << "'" << form << "'";
            EXPECT_EQ(r.status, cli::kOk);
        }
    }
    Result r = run({"ref", "check", "-"}, "12 34561\n12 34562\n  12 34561\n1 2 3 4 5 6 1\n");
    EXPECT_EQ(r.out, "true\nfalse\ntrue\ntrue\n");
    EXPECT_EQ(r.status, cli::kInvalid);
}

// --strict asks the IBAN registry as well as the check digits: the same question as the C
// library's and Python's strict check.
TEST_F(Cli, StrictIbanCheckFollowsTheRegistry) {
    struct Case {
        const char* iban;
        const char *plain, *strict;
    } cases[] = {
        {"FI21 1234 5600 0007 85", "true", "true"},
        {"fi21 1234 5600 0007 85", "true", "true"},
        {"DE89 3704 0044 0532 0130 00", "true", "true"},
        {"GB82 WEST 1234 5698 7654 32", "true", "true"},
        {"GB25 1234 1234 5698 7654 32", "true", "false"},   // digits where the bank's letters belong
        {"DE89 3704 0044 0532 0130 0", "false", "false"},   // one digit short
        {"XX89 3704 0044 0532 0130 00", "false", "false"},  // no such country
    };
    std::string plainIn, strictWant;
    for (const Case& c : cases) {
        EXPECT_EQ(run({"iban", "check", c.iban}).out, std::string(c.plain) + "\n") << c.iban;
        EXPECT_EQ(run({"iban", "check", "--strict", c.iban}).out, std::string(c.strict) + "\n") << c.iban;
        plainIn += std::string(c.iban) + "\n";
        strictWant += std::string(c.strict) + "\n";
    }
    EXPECT_EQ(run({"iban", "check", "--strict", "-"}, plainIn).out, strictWant);
}

// What cannot be written is an error: exit 2 and the reason, for results, help and version
// alike, as GNU tools close their standard output.
TEST_F(Cli, OutputThatCannotBeWrittenIsAnError) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::string lines;
    for (int i = 0; i < 120000; ++i) lines += "123456-785\n";
    writeFile(root / "stdin.txt", lines);
    writeFile(root / "maksut.csv", "name;iban;amount\nA;FI2112345600000785;1\n");
    const std::vector<std::vector<std::string>> cases = {
        {"iban", "create", "123456-785"},
        {"iban", "create", "-"},  // output in several blocks: the first that fails ends it
        {"--help"},
        {"--version"},
        {"hetu", "check", "--help"},
        {"iban", "--help"},
        {"sepa", "--debtor-name", "M", "--debtor-iban", "FI5542345670000081", "--debtor-bic", "HELSFIHH", "--debtor-id",
         "1", "--date", "30.8.2024", "--counters", root.string(), (root / "maksut.csv").string()},
    };
    for (const auto& args : cases) {
        const int in = ::open((root / "stdin.txt").c_str(), O_RDONLY);
        std::FILE* err = std::tmpfile();
        const int status = cli::run(args, in, full, err);
        ::close(in);
        std::clearerr(full);
        const std::string e = slurp(err);
        std::fclose(err);
        EXPECT_EQ(status, cli::kUsage) << args[0];
        EXPECT_NE(e.find(std::strerror(ENOSPC)), std::string::npos) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    std::fclose(full);
    platform::Runtime::get().setBackend(&ui);
}

#ifdef KUVERO_TOOL
// The tool as a script meets it: its own process, standard output a file or a device.
TEST_F(Cli, TheProgramItself) {
    const auto aja = [&](std::vector<std::string> argv, const char* out) {
        argv.insert(argv.begin(), KUVERO_TOOL);
        const std::string errPath = (root / "err.txt").string();
        posix_spawn_file_actions_t t;
        posix_spawn_file_actions_init(&t);
        posix_spawn_file_actions_addopen(&t, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&t, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&t, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        pid_t pid = 0;
        int status = -1;
        if (posix_spawn(&pid, a[0], &t, nullptr, a.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid &&
            WIFEXITED(status))
            status = WEXITSTATUS(status);
        posix_spawn_file_actions_destroy(&t);
        return Result{status, std::string(), readFile(errPath)};
    };
    const std::string outPath = (root / "out.txt").string();
    Result r = aja({"--version"}, outPath.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(outPath), run({"--version"}).out);
    r = aja({"-V"}, outPath.c_str());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(outPath), run({"--version"}).out);
    r = aja({}, outPath.c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(readFile(outPath), "");
    EXPECT_EQ(r.err.rfind("Usage: kuvero", 0), 0u) << r.err;
    if (fs::exists("/dev/full")) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"iban", "create", "123456-785"},
                                                      std::vector<std::string>{"--help"}}) {
            r = aja(args, "/dev/full");
            EXPECT_EQ(r.status, 2) << args[0];
            EXPECT_EQ(r.err, std::string("kuvero: cannot write the output: ") + std::strerror(ENOSPC) + "\n");
        }
    }
}
#endif

}  // namespace kr::test
