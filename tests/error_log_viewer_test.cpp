// The error-log viewer over logs as the error reporter writes them, and over logs that are not.
#include "fixture.hpp"
#include "platform/printer.hpp"
#include "services/error_log_viewer.hpp"

namespace kr::test {

using namespace text::literals;

class ErrorLogViewer : public SystemTest {
protected:
    // One entry as the error reporter appends it.
    static std::string entry(int n) {
        return "Kuvero Muistio - virheraportti\r\n\r\n6.0-versio: 27.8.2024\r\nfe_apppath(): c:\\x\r\n"
               "Tulostettu: 27.8.2024\r\nKello: 14:03:05\r\n\r\nVirhe numero " + std::to_string(n) +
               "\r\n(virhe 6)\r\n\r\nKutsurivi      " + std::to_string(9000 + n) +
               "\r\nModuulista   euro\r\nRutiinista     fe_x\r\n" + std::string(70, '-') + "\r\n";
    }
    static std::string summary(int n) {
        return "27.8.2024 Virhe numero " + std::to_string(n) + " (virhe 6) Kutsurivi      " + std::to_string(9000 + n) +
               " Moduulista   euro Rutiinista     fe_x";
    }
    void writeLog(int entries, const std::string& before = {}) {
        std::string s = before;
        for (int i = 1; i <= entries; ++i) s += entry(i);
        writeFile(root / "app" / "virhelog.txt", s);
    }
    void SetUp() override {
        SystemTest::SetUp();
        g().gVersio = "27.8.2024";
    }
    FrmVirheLokinTarkastelu& open() {
        FrmVirheLokinTarkastelu& f = frmVirheLokinTarkastelu();
        f.show();
        return f;
    }
};

TEST_F(ErrorLogViewer, SummariesNewestFirstAndOneEntryWhole) {
    writeLog(3);
    auto& f = open();
    ASSERT_EQ(f.ctl("lst").listCount(), 3);
    EXPECT_EQ(f.ctl("lst").list(0), summary(3));
    EXPECT_EQ(f.ctl("lst").list(2), summary(1));
    EXPECT_EQ(f.ctl("lbl").caption(), "Virhe 3 / 3");
    const std::string teksti = f.ctl("Text1").text();
    EXPECT_EQ(teksti.substr(0, 32), "\r\nKuvero Muistio - virheraportti");
    EXPECT_EQ(teksti.substr(teksti.size() - 72), "\r\n" + std::string(70, '-'));
    EXPECT_NE(teksti.find("Virhe numero 3"), std::string::npos);
    // The second item is the entry before the newest.
    f.ctl("lst").setListIndex(1);
    f.ctl("lst").click();
    EXPECT_EQ(f.ctl("lbl").caption(), "Virhe 2 / 3");
    EXPECT_NE(f.ctl("Text1").text().find("Virhe numero 2\r\n"), std::string::npos);
    // Copy and print take the shown text.
    f.ctl("Command1").click();
    EXPECT_EQ(ui.clipboard, f.ctl("Text1").text());
    auto device = std::make_shared<platform::RecordingDevice>();
    platform::SetCurrentPrinter(std::make_shared<platform::Printer>(device));
    f.ctl("cmdTulosta").click();
    std::string printed;
    for (const auto& op : device->ops)
        if (op.kind == platform::PrintOp::Text) printed += op.text + "|";
    EXPECT_NE(printed.find("Virhe numero 2|"), std::string::npos) << printed;
    EXPECT_EQ(device->ops.back().kind, platform::PrintOp::EndDoc);
    platform::SetCurrentPrinter(nullptr);
    // The newest ones as text: all five of a shorter log under the heading.
    f.ctl("Command2").click();
    const std::string uusin = f.ctl("Text1").text();
    EXPECT_EQ(std::count(uusin.begin(), uusin.end(), '\n'), 3);
    EXPECT_NE(uusin.find("\r\n" + summary(3) + "\r\n" + summary(2) + "\r\n" + summary(1)), std::string::npos);
    EXPECT_NE(uusin.find(", versio: 27.8.2024 ("), std::string::npos) << uusin;
}

TEST_F(ErrorLogViewer, LargeLogsListTheNewest501AndTwentyOneAsText) {
    writeLog(40000);
    auto& f = open();
    ASSERT_EQ(f.ctl("lst").listCount(), 501);
    EXPECT_EQ(f.ctl("lst").list(0), summary(40000));
    EXPECT_EQ(f.ctl("lst").list(500), summary(39500));
    EXPECT_EQ(f.ctl("lbl").caption(), "Virhe 40000 / 40000") << "entries past 32 767 work";
    f.ctl("lst").setListIndex(500);
    f.ctl("lst").click();
    EXPECT_NE(f.ctl("Text1").text().find("Virhe numero 39500\r\n"), std::string::npos);
    f.ctl("Command2").click();
    const std::string uusin = f.ctl("Text1").text();
    EXPECT_EQ(std::count(uusin.begin(), uusin.end(), '\n'), 21);
    EXPECT_NE(uusin.find(summary(39980)), std::string::npos);
    EXPECT_EQ(uusin.find(summary(39979)), std::string::npos);
}

// The reading looks for entry marks in large pieces of the log: a mark or a line end that runs
// across a piece's seam, a mark twice on a line and a line longer than a piece are each read as
// the line reader reads them, and the newest summaries are those of the newest entries.
TEST_F(ErrorLogViewer, EntriesAcrossThePiecesOfALargeLog) {
    const std::string merkki = "Kuvero Muistio - virheraportti";
    const std::int64_t sauma = 1 << 20;  // where the first piece ends
    const fs::path loki = root / "app" / "virhelog.txt";
    struct Tapaus {
        const char* mika;
        std::int64_t siirto;  // where the seam falls, from the start of entry 2's first line
    } tapaukset[] = {{"between the CR and LF before the mark's line", -1},
                     {"at the mark's line", 0},
                     {"after the mark's first character", 15},
                     {"before the mark's last character", 29},
                     {"between the CR and LF of the mark's line", 31}};
    for (const Tapaus& t : tapaukset) {
        SCOPED_TRACE(t.mika);
        // Entry 1 ends in a line long enough that the seam falls where the case wants it.
        const std::string eka = entry(1);
        const std::int64_t taytetta = sauma - t.siirto - static_cast<std::int64_t>(eka.size()) - 2;
        std::string s = eka + std::string(static_cast<std::size_t>(taytetta), 'x') + "\r\n";
        for (int i = 2; i <= 4; ++i) s += entry(i);
        ASSERT_EQ(s.substr(static_cast<std::size_t>(sauma - t.siirto), merkki.size()), merkki);
        writeFile(loki, s);
        const VirhelokinLuku l = lueVirhelokinUusimmat(loki.string(), 2, kUusin);
        EXPECT_EQ(l.entries, 4);
        EXPECT_EQ(l.firstSummary, 3);
        EXPECT_EQ(l.summaries, (std::vector<std::string>{summary(3), summary(4)}));
        ASSERT_FALSE(l.lines.empty());
        EXPECT_EQ(l.lines.front(), merkki);
        EXPECT_EQ(l.lines.back(), std::string(70, '-'));
        const VirhelokinLuku toinen = lueVirheloki(loki.string(), 2, 2);
        EXPECT_EQ(toinen.summaries, (std::vector<std::string>{summary(2), summary(3), summary(4)}));
        ASSERT_GE(toinen.lines.size(), 2u);
        EXPECT_EQ(toinen.lines[0], merkki);
        EXPECT_EQ(toinen.lines[1], "");
    }
    // A line of three pieces that holds the mark twice begins one entry.
    std::string s = entry(1) + std::string(3 << 20, 'y') + " - virheraportti - virheraportti" +
                    std::string(1 << 20, 'z') + " - virheraportti\r\n" + entry(3);
    writeFile(loki, s);
    std::vector<std::pair<std::int64_t, std::int64_t>> edistys;
    const VirhelokinLuku l =
        lueVirhelokinUusimmat(loki.string(), 5, 2, [&](std::int64_t a, std::int64_t b) { edistys.emplace_back(a, b); });
    EXPECT_EQ(l.entries, 3);
    EXPECT_EQ(l.firstSummary, 1);
    ASSERT_EQ(l.summaries.size(), 3u);
    EXPECT_EQ(l.summaries[2], summary(3));
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].size(), (4u << 20) + 48);
    // Progress comes piece by piece up to the whole log.
    ASSERT_GE(edistys.size(), 2u);
    for (std::size_t k = 1; k < edistys.size(); ++k) EXPECT_GT(edistys[k].first, edistys[k - 1].first);
    EXPECT_EQ(edistys.back(), std::make_pair(static_cast<std::int64_t>(s.size()), static_cast<std::int64_t>(s.size())));
}

TEST_F(ErrorLogViewer, OddLogs) {
    // No log at all.
    ui.answerMsgBox(platform::mb::OK);
    auto& f = open();
    EXPECT_EQ(ui.shown.back().prompt, "Ei virhelokia ");
    EXPECT_NE(f.ctl("Text1").text().find("on tyhjä !"_a), std::string::npos);
    f.unload();
    // A log without entries: said, and the window closes.
    writeFile(root / "app" / "virhelog.txt", std::string("\0\x01\xff binary\r\n", 13));
    ui.answerMsgBox(platform::mb::OK);
    open();
    EXPECT_EQ(ui.shown.back().prompt, "Ei virheitä virhelogissa !"_a);
    EXPECT_FALSE(frmVirheLokinTarkastelu().loaded());
    // Lines before the first entry belong to none; a last entry cut short, a 10 MB line and
    // lone CR and LF line ends are read as they stand.
    writeLog(2, "roskaa\r\n" + std::string(10 << 20, 'r') + "\r\n");
    std::string s = readFile(root / "app" / "virhelog.txt");
    s += "Kuvero Muistio - virheraportti\rTulostettu: 1.1.2025\n(virhe 5)\r\nKutsurivi 1";
    writeFile(root / "app" / "virhelog.txt", s);
    auto& g2 = open();
    ASSERT_EQ(g2.ctl("lst").listCount(), 3);
    EXPECT_EQ(g2.ctl("lst").list(0), "1.1.2025 Tulostettu: 1.1.2025 (virhe 5) Kutsurivi 1");
    EXPECT_EQ(g2.ctl("lst").list(2), summary(1));
    EXPECT_EQ(g2.ctl("Text1").text(),
              "\r\nKuvero Muistio - virheraportti\r\nTulostettu: 1.1.2025\r\n(virhe 5)\r\nKutsurivi 1");
}

TEST_F(ErrorLogViewer, DeletingTheLogAsksFirst) {
    writeLog(2);
    auto& f = open();
    ui.answerMsgBox(platform::mb::No);
    f.ctl("Command4").click();
    EXPECT_TRUE(fs::exists(root / "app" / "virhelog.txt"));
    EXPECT_EQ(ui.shown.back().title, "TYHJENNETÄÄN VIRHELOKI"_a);
    ui.answerMsgBox(platform::mb::Yes);
    ui.answerMsgBox(platform::mb::OK);
    f.ctl("Command4").click();
    EXPECT_FALSE(fs::exists(root / "app" / "virhelog.txt"));
    EXPECT_NE(ui.shown.back().prompt.find(" poistettu"), std::string::npos);
    EXPECT_FALSE(f.loaded());
}

}  // namespace kr::test
