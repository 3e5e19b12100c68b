// Printing on real print-service queues: a private scheduler of its own (never the machine's)
// with two PDF-writing queues, the editor printing through the printer dialog, and the PDF
// read back. Where no scheduler can start, the tests say so and skip.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QTimer>

#include "editor/muistio_form.hpp"
#include "fixture.hpp"
#include "platform/printer_list.hpp"
#include "platform/qt/qt_printer.hpp"
#include "qt_app.hpp"
#include "services/printer_choice.hpp"

namespace kr::test {

namespace pf = platform;

namespace {

std::string run(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (FILE* f = ::popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        const int rc = ::pclose(f);
        if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    } else if (status) {
        *status = -1;
    }
    return out;
}

// The lines of a page's text read back from a PDF, without the margins' blanks, empty lines
// and the page's form feed.
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t from = line.find_first_not_of(" \f");
        if (from == std::string::npos) continue;
        out.push_back(line.substr(from, line.find_last_not_of(" \f") + 1 - from));
    }
    return out;
}

// The scheduler's jobs, printed or not, by their ids.
std::set<std::string> jobs() {
    std::set<std::string> out;
    std::istringstream lines(run("lpstat -W all -o"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (std::string id; words >> id) out.insert(id);
    }
    return out;
}

bool have(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0; }

// A PDF-writing queue. Its conversion to PostScript goes through the cairo renderer, which
// keeps the fonts as fonts: the PDF's text can be read back letter for letter.
std::string addQueue(const std::string& name) {
    return "lpadmin -p " + name +
           " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftocairo";
}

// The private scheduler: its folder, its socket and its process.
struct Scheduler {
    fs::path dir;
    pid_t pid = -1;
    std::string why;  // why it could not start

    bool start() {
        for (const char* p : {"cupsd", "lpadmin", "lpstat", "cupsreject", "cupsaccept", "cupsdisable", "cupsenable",
                              "pdftotext", "pdffonts", "pdftocairo"})
            if (!have(p)) return why = std::string(p) + " is not installed", false;
        if (!fs::exists("/usr/lib/cups/backend/cups-pdf")) return why = "the cups-pdf backend is not installed", false;
        dir = fs::temp_directory_path() / ("kuvero-cups-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* d : {"spool", "cache", "state", "tmp", "log"}) fs::create_directories(dir / d);
        // The filters run as the scheduler's unprivileged user and write their temporary files here.
        fs::permissions(dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
        const std::string d = dir.string();
        platform::files::WriteAllHost(dir / "cupsd.conf",
                                      "Listen " + d + "/cups.sock\nLogLevel warn\n<Location />\n  Order allow,deny\n"
                                      "  Allow all\n</Location>\n");
        platform::files::WriteAllHost(dir / "cups-files.conf",
                                      "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nCacheDir " + d +
                                          "/cache\nStateDir " + d + "/state\nTempDir " + d + "/tmp\nErrorLog " + d +
                                          "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                                          "/log/page_log\nSystemGroup root\n");
        pid = ::fork();
        if (pid == 0) {
            ::execlp("cupsd", "cupsd", "-f", "-c", (d + "/cupsd.conf").c_str(), "-s", (d + "/cups-files.conf").c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0) return why = "fork failed", false;
        ::setenv("CUPS_SERVER", (d + "/cups.sock").c_str(), 1);
        for (int i = 0; i < 100 && !fs::exists(dir / "cups.sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!fs::exists(dir / "cups.sock")) return why = "the scheduler did not start", false;
        for (const char* q : {"Kuvero_A", "Kuvero_B"}) {
            int rc = 0;
            const std::string out = run(addQueue(q), &rc);
            if (rc != 0) return why = "lpadmin: " + out, false;
        }
        run("lpadmin -d Kuvero_A");
        return true;
    }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        ::unsetenv("CUPS_SERVER");
        if (!dir.empty()) fs::remove_all(dir);
    }
};

Scheduler& scheduler() {
    static Scheduler s;
    return s;
}

bool& started() {
    static bool b = false;
    return b;
}

}  // namespace

class QtCups : public SystemTest {
protected:
    static void SetUpTestSuite() {
        started() = scheduler().start();
        startQt();
    }
    static void TearDownTestSuite() { scheduler().stop(); }
    void SetUp() override {
        SystemTest::SetUp();
        if (!started()) GTEST_SKIP() << "no print scheduler: " << scheduler().why;
        g().gYrityksenHakemisto = root.string() + "/";
        pf::SetPrinterSystem(std::make_shared<pf::QtPrinterSystem>());
        outDir = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/root") / "PDF";
        before = pdfs();
        jobsBefore = jobs();
    }
    // The jobs the scheduler got since the test began.
    std::vector<std::string> newJobs() const {
        std::vector<std::string> out;
        for (const auto& id : jobs())
            if (!jobsBefore.count(id)) out.push_back(id);
        return out;
    }
    // The files of the output folder with their times: a private scheduler numbers its jobs
    // from 1 again, so a new printout may replace an older file of the same name.
    std::set<std::pair<fs::path, fs::file_time_type>> pdfs() const {
        std::set<std::pair<fs::path, fs::file_time_type>> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(outDir, ec)) out.insert({e.path(), e.last_write_time(ec)});
        return out;
    }
    // The PDF the queue wrote for the printout (waits for the backend to finish it).
    fs::path newPdf() const {
        for (int i = 0; i < 300; ++i) {
            for (const auto& p : pdfs())
                if (!before.count(p) && run("pdfinfo '" + p.first.string() + "'").find("Pages:") != std::string::npos)
                    return p.first;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    fs::path outDir;
    std::set<std::pair<fs::path, fs::file_time_type>> before;
    std::set<std::string> jobsBefore;
};

// What makes a queue print nothing: the scheduler refuses its jobs, the queue is stopped, or
// it is deleted. Each is done to a third queue, Kuvero_C, added for the case; undo, where
// there is one, makes the queue print again.
struct QueueTrouble {
    const char* what;
    const char* command;
    const char* undo;
};
const QueueTrouble kTroubles[] = {
    {"refuses jobs", "cupsreject Kuvero_C", "cupsaccept Kuvero_C"},
    {"is stopped", "cupsdisable Kuvero_C", "cupsenable Kuvero_C"},
    {"is deleted", "lpadmin -x Kuvero_C", nullptr},
};

TEST_F(QtCups, TheQueuesAreListedInTheServiceOrderWithThePdfPrinterLast) {
    std::vector<std::string> names;
    for (const auto& p : pf::Printers().printers()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Kuvero_A", "Kuvero_B", "Kuvero PDF"}));
    EXPECT_EQ(pf::Printers().defaultPrinterName(), "Kuvero_A");
}

TEST_F(QtCups, TheEditorPrintsOnTheQueueChosenInTheDialog) {
    auto& w = frmKuveroMuistio();
    w.load();
    w.teksti().setText("Tulostettu rivi\r\nToinen rivi tulostimelta \xE4\xF6");
    ui.answerModal("frmTulostin", [](pf::Form& f) {
        pf::Control& lst = f.ctl("lst");
        EXPECT_EQ(lst.text(), "Kuvero_A");  // the default
        for (int i = 0; i < lst.listCount(); ++i)
            if (lst.list(i) == "Kuvero_B") lst.setListIndex(i);
        f.ctl("txtKpl").setText("2");
        f.ctl("cmdOK").click();
    });
    w.ctl("mnuTulosta").click();
    w.ctl("mnuTiedosto").click();
    EXPECT_EQ(w.ctl("mnuTulostaOletustulostimelle").caption(), "Tulosta oletustulostimelle (Kuvero_B)");
    const fs::path pdf = newPdf();
    ASSERT_FALSE(pdf.empty()) << "no PDF in " << outDir;
    // One job, printed once, on the queue chosen.
    const std::vector<std::string> sent = newJobs();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("Kuvero_B-", 0), 0u) << sent[0];
    // Two copies of the one page.
    EXPECT_NE(run("pdfinfo '" + pdf.string() + "'").find("Pages:           2"), std::string::npos);
    // Each copy carries the text as typed, in a fixed-pitch face as on the screen.
    for (const char* page : {"1", "2"})
        EXPECT_EQ(textLines(run(std::string("pdftotext -layout -enc UTF-8 -f ") + page + " -l " + page + " '" +
                                pdf.string() + "' -")),
                  (std::vector<std::string>{"Tulostettu rivi", "Toinen rivi tulostimelta \xC3\xA4\xC3\xB6"}));
    const std::string fonts = run("pdffonts '" + pdf.string() + "'");
    EXPECT_NE(fonts.find("Mono"), std::string::npos) << fonts;
    if (getenv("KEEP_PDF") == nullptr) fs::remove(pdf);
}

// The page is measured as the queue's settings have it when the printout starts: turned to
// landscape (as the print setup dialog may do), the page is wider than high and a line as wide
// as the new page, too wide for the upright one, prints whole on it.
TEST_F(QtCups, TheSettingsOfTheQueueGiveThePageItsSize) {
    pf::QtPrinterSystem system;
    std::shared_ptr<pf::Printer> p = system.open("Kuvero_B");
    p->setScaleMode(pf::ScaleMode::Millimeters);
    const double portraitWidth = p->ScaleWidth();
    EXPECT_LT(portraitWidth, p->ScaleHeight());
    auto& queue = dynamic_cast<pf::SystemPrinterDevice&>(p->device());
    queue.qtPrinter().setPageOrientation(QPageLayout::Landscape);
    EXPECT_GT(p->ScaleWidth(), p->ScaleHeight());
    p->Font.name = "Courier New";
    p->Font.size = 10;
    std::string line;
    while (p->TextWidth(line + "x") <= p->ScaleWidth()) line += "x";
    ASSERT_GT(p->TextWidth(line), portraitWidth);
    p->Print(line, true);
    p->EndDoc();
    const fs::path pdf = newPdf();
    ASSERT_FALSE(pdf.empty()) << "no PDF in " << outDir;
    EXPECT_EQ(textLines(run("pdftotext -layout '" + pdf.string() + "' -")), std::vector<std::string>{line});
    if (getenv("KEEP_PDF") == nullptr) fs::remove(pdf);
}

// The job settings made in the print setup dialog go with the job: of a two-page document
// only the even pages print.
TEST_F(QtCups, TheJobSettingsOfTheSetupDialogGoWithTheJob) {
    pf::QtPrinterSystem system;
    std::shared_ptr<pf::Printer> p = system.open("Kuvero_B");
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* pageSet = dialog->findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
        const int even = pageSet ? pageSet->findText(QStringLiteral("Even Pages")) : -1;
        if (even >= 0) pageSet->setCurrentIndex(even);
        else ADD_FAILURE() << "the setup dialog offers no even pages";
        dialog->accept();
    });
    system.printSetup(*p);
    p->Print("Sivu 1", true);
    p->NewPage();
    p->Print("Sivu 2", true);
    p->EndDoc();
    const fs::path pdf = newPdf();
    ASSERT_FALSE(pdf.empty()) << "no PDF in " << outDir;
    EXPECT_EQ(textLines(run("pdftotext -layout '" + pdf.string() + "' -")), std::vector<std::string>{"Sivu 2"});
    if (getenv("KEEP_PDF") == nullptr) fs::remove(pdf);
}

// "Ominaisuudet..." opens the print service's setup dialog for the chosen queue. The queue
// confirmed there is the program's printer afterwards, also when the user picked another one in
// the dialog; the queue first chosen still prints on itself.
TEST_F(QtCups, ThePrinterConfirmedInTheSetupDialogIsTheProgramsPrinter) {
    auto& w = frmKuveroMuistio();
    w.load();
    w.teksti().setText("asetukset");
    const auto setupPicks = [](const char* queue) {
        QTimer::singleShot(0, [queue] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (queue) {
                auto* names = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                if (names) names->setCurrentIndex(names->findText(QString::fromLatin1(queue)));
                else ADD_FAILURE() << "the setup dialog shows no printer names";
            }
            dialog->accept();
        });
    };
    std::vector<std::string> shown;
    ui.answerModal("frmTulostin", [&](pf::Form& f) {
        pf::Control& lst = f.ctl("lst");
        const auto choose = [&](const std::string& name) {
            for (int i = 0; i < lst.listCount(); ++i)
                if (lst.list(i) == name) lst.setListIndex(i);
        };
        choose("Kuvero_B");
        setupPicks(nullptr);
        f.ctl("cmdOminaisuudet").click();
        shown.push_back(lst.text());
        choose("Kuvero_B");
        setupPicks("Kuvero_A");
        f.ctl("cmdOminaisuudet").click();
        shown.push_back(lst.text());
        f.ctl("cmdPeruuta").click();
    });
    w.ctl("mnuTulosta").click();
    EXPECT_EQ(shown, (std::vector<std::string>{"Kuvero_B", "Kuvero_A"}));
    // Kuvero_B's own printer object still prints on Kuvero_B.
    pf::SelectPrinter("Kuvero_B");
    pf::CurrentPrinter().Print("B:lle", true);
    pf::CurrentPrinter().EndDoc();
    ASSERT_FALSE(newPdf().empty());
    EXPECT_NE(run("lpstat -W completed -o Kuvero_B").find("Kuvero_B-"), std::string::npos);
}

// The queue chosen in the printer dialog fails before the printout starts: the print call
// raises the printer error, which the menu's trap reports in the problem dialog with the
// printer advice and in the error log, and the scheduler gets no job.
TEST_F(QtCups, AQueueThatCannotPrintAfterTheChoiceIsAReportedPrinterError) {
    auto& w = frmKuveroMuistio();
    w.load();
    w.teksti().setText("ei tulostu");
    const fs::path log = root / "app" / "virhelog.txt";
    int reports = 0;
    for (const QueueTrouble& trouble : kTroubles) {
        SCOPED_TRACE(std::string("the queue ") + trouble.what);
        int added = -1;
        const std::string said = run(addQueue("Kuvero_C"), &added);
        ASSERT_EQ(added, 0) << said;
        ui.answerModal("frmTulostin", [&](pf::Form& f) {
            pf::Control& lst = f.ctl("lst");
            for (int i = 0; i < lst.listCount(); ++i)
                if (lst.list(i) == "Kuvero_C") lst.setListIndex(i);
            f.ctl("cmdOK").click();
            run(trouble.command);
        });
        std::string problem, step;
        ui.answerModal("frmPulma", [&](pf::Form& f) {
            problem = f.ctl("lblPulma").caption();
            step = f.ctl("lblVaihe").caption();
            f.ctl("cmdOK").click();
        });
        w.ctl("mnuTulosta").click();
        EXPECT_NE(problem.find("(virhe 482)"), std::string::npos) << problem;
        EXPECT_EQ(problem.rfind("Tulostin \"Kuvero_C\" ei ottanut tulostetta vastaan: ", 0), 0u) << problem;
        EXPECT_NE(step.find("RATKAISU: Kun tulostimena on"), std::string::npos) << step;
        ++reports;
        const std::string logged = fs::exists(log) ? readFile(log) : std::string();
        int entries = 0;
        for (std::size_t at = 0; (at = logged.find("(virhe 482)", at)) != std::string::npos; ++at) ++entries;
        EXPECT_EQ(entries, reports) << logged;
        EXPECT_EQ(newJobs(), std::vector<std::string>{});
        run("lpadmin -x Kuvero_C");
    }
}

// A printout the service refuses says, in Finnish, which printer refused it and why, with the
// reason the queue's administrator gave; before the document starts and at its end alike.
TEST_F(QtCups, ARefusedPrintoutNamesTheQueueAndTheServicesReason) {
    using namespace text::literals;
    const std::string refused = "Tulostin \"Kuvero_C\" ei ottanut tulostetta vastaan: ";
    const struct {
        const char* what;
        const char* command;  // UTF-8, as the service's tools take it
        std::string reason;
    } troubles[] = {
        {"refuses jobs", "cupsreject -r 'Paperi loppu' Kuvero_C", "tulostin hylkää työt (Paperi loppu)"_a},
        {"is stopped", "cupsdisable -r 'Huolto käynnissä' Kuvero_C", "tulostin on pysäytetty (Huolto käynnissä)"_a},
        {"is deleted", "lpadmin -x Kuvero_C", "tulostuspalvelussa ei ole sen nimistä tulostinta"_a},
    };
    for (const auto& trouble : troubles) {
        for (const bool duringTheDocument : {false, true}) {
            SCOPED_TRACE(std::string("the queue ") + trouble.what + (duringTheDocument ? " during the document" : ""));
            int added = -1;
            const std::string said = run(addQueue("Kuvero_C"), &added);
            ASSERT_EQ(added, 0) << said;
            pf::QtPrinterSystem system;
            std::shared_ptr<pf::Printer> p = system.open("Kuvero_C");
            if (duringTheDocument) p->Print("kesken", true);
            run(trouble.command);
            std::string message;
            int number = 0;
            try {
                if (!duringTheDocument) p->Print("ei tulostu", true);
                p->EndDoc();
            } catch (const VbError& e) {
                number = e.number();
                message = e.description();
            }
            EXPECT_EQ(number, err::PrinterError);
            EXPECT_EQ(message, refused + trouble.reason);
            EXPECT_EQ(newJobs(), std::vector<std::string>{});
            run("lpadmin -x Kuvero_C");
        }
    }
}

// The queue fails while the document is being drawn: the end of the document raises the
// printer error and sends nothing. Once the queue takes jobs again, the same printer prints
// its next document, once.
TEST_F(QtCups, AQueueThatStopsPrintingDuringTheDocumentFailsItsEnd) {
    for (const QueueTrouble& trouble : kTroubles) {
        SCOPED_TRACE(std::string("the queue ") + trouble.what);
        int added = -1;
        const std::string said = run(addQueue("Kuvero_C"), &added);
        ASSERT_EQ(added, 0) << said;
        pf::QtPrinterSystem system;
        std::shared_ptr<pf::Printer> p = system.open("Kuvero_C");
        p->Print("kesken", true);
        run(trouble.command);
        int error = 0;
        try {
            p->EndDoc();
        } catch (const VbError& e) {
            error = e.number();
        }
        EXPECT_EQ(error, err::PrinterError);
        EXPECT_EQ(newJobs(), std::vector<std::string>{});
        if (trouble.undo) {
            run(trouble.undo);
            p->Print("uusi", true);
            p->EndDoc();
            EXPECT_EQ(newJobs().size(), 1u);
            const fs::path pdf = newPdf();
            EXPECT_FALSE(pdf.empty()) << "no PDF in " << outDir;
            if (!pdf.empty()) fs::remove(pdf);
            jobsBefore = jobs();
            before = pdfs();
        }
        run("lpadmin -x Kuvero_C");
    }
}

}  // namespace kr::test
