#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cli/kuvero_cli.hpp"
#include "fixture.hpp"

#ifndef KUVERO_SEPA_SCHEMA
#define KUVERO_SEPA_SCHEMA ""
#endif

namespace kr::test {

class Cli : public SystemTest {
protected:
    struct Result {
        int status;
        std::string out, err;
    };
    // Runs the tool as a script would, with the given standard input.
    Result run(std::vector<std::string> args, const std::string& input = {}) {
        writeFile(root / "stdin.txt", input);
        const int in = ::open((root / "stdin.txt").c_str(), O_RDONLY);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Result r{cli::run(args, in, out, err), slurp(out), slurp(err)};
        ::close(in);
        std::fclose(out);
        std::fclose(err);
        platform::Runtime::get().setBackend(&ui);
        return r;
    }
    static std::string slurp(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        return s;
    }
};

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
