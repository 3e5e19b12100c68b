// Speed of the editor window on real Qt widgets (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "editor/muistio_form.hpp"
#include "platform/files.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/qt/text_view.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"
#include "text/ansi.hpp"

namespace {

namespace fs = std::filesystem;

// Seed 7 makes the text the same on every run and for every size. Some words hold bytes above 127,
// and lines end in CR LF after every twelfth word. The final resize cuts at exactly `bytes`, maybe
// inside a word or between CR and LF.
std::string documentOf(std::size_t bytes) {
    const char* words[] = {"tilikausi", "kirjanpito", "ja", "p\xE4iv\xE4", "\xF6ljy", "tosite", "123,45"};
    std::mt19937 rng(7);
    std::string out;
    out.reserve(bytes + 64);
    std::size_t n = 0;
    while (out.size() < bytes) {
        out += words[rng() % std::size(words)];
        out += ++n % 12 == 0 ? "\r\n" : " ";
    }
    out.resize(bytes);
    return out;
}

std::string tempDocument(std::size_t bytes) {
    fs::path p = fs::temp_directory_path() / ("kuvero-qt-bench-" + std::to_string(bytes) + ".txt");
    // The file is kept in the temporary folder between runs and written again only when it is
    // missing or of another size. The fixed seed makes a rewrite identical.
    if (!fs::exists(p) || fs::file_size(p) != bytes) kr::platform::files::WriteAll(p.string(), documentOf(bytes));
    return p.string();
}

long peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in kibibytes. It is the high-water mark of the whole process and is
    // never lowered, so the figure also counts whatever earlier benchmarks used.
    return u.ru_maxrss / 1024;
}

struct Window {
    std::shared_ptr<kr::FrmKuveroMuistio> w = kr::uusiMuistio();
    Window() {
        kr::g().gQWProjekti = "QK";  // closing then ends nothing
        w->show();
    }
    ~Window() {
        // Marking the current text as saved before unload lets the window close without a question
        // about unsaved changes.
        w->mTallennettu = w->teksti().text();
        w->unload();
        // Events posted by the unload are handled here, before the next benchmark makes its
        // window.
        QApplication::processEvents();
    }
};

void BM_PlainRead(benchmark::State& state) {
    const std::string path = tempDocument(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) benchmark::DoNotOptimize(kr::platform::files::ReadOrdinaryFile(path));
}
BENCHMARK(BM_PlainRead)->Arg(50)->Unit(benchmark::kMillisecond);

// Opening a document: read, put into the text box, status line and title.
void BM_LoadIntoTextBox(benchmark::State& state) {
    const std::string path = tempDocument(static_cast<std::size_t>(state.range(0)) << 20);
    // One window serves all iterations, so each reload replaces the previous text in the same
    // window.
    Window win;
    for (auto _ : state) {
        win.w->levylta(path);
        QApplication::processEvents();
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssMiB());
}
BENCHMARK(BM_LoadIntoTextBox)->Arg(50)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);

// A next-search on the window: the text comes from the widget, the search wraps to the top.
void BM_FindNextWrapsInWindow(benchmark::State& state) {
    std::string doc = documentOf(50u << 20);
    // The planted text differs in case from the sought one and holds '!', which no generated word
    // has. The only hit is therefore at 1000, and only a case-ignoring search finds it.
    doc.replace(1000, 6, "NEULA!");
    Window win;
    win.w->teksti().setText(doc);
    win.w->ctl("txtEtsi").setText("neula!");
    for (auto _ : state) {
        // The caret goes back to 10 characters before the end each time, past the only hit, so
        // every click must wrap to the top.
        win.w->teksti().setSelection(static_cast<std::int64_t>(doc.size()) - 10, 0);
        win.w->cmdEtsi_Click(0);
    }
    if (win.w->teksti().selStart() != 1000) state.SkipWithError("not found");
}
BENCHMARK(BM_FindNextWrapsInWindow)->Unit(benchmark::kMillisecond);

// One status-line refresh on a 60 000-character text held by the widget.
void BM_StatusLineInWindow(benchmark::State& state) {
    Window win;
    win.w->teksti().setText(documentOf(60000));
    win.w->teksti().setSelection(30000, 0);
    for (auto _ : state) win.w->alaohje();
}
BENCHMARK(BM_StatusLineInWindow)->Unit(benchmark::kMicrosecond);

// A screen reader's calls on a 100 MB document in the text box's own widget: each reads only
// what it asks for, through the line index, however large the document.
class ReaderOnLargeDocument : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        // The 100 MiB text is built once and shared by every benchmark of the fixture, while the
        // view and its accessible interface are made anew for each.
        static const std::string doc = documentOf(100u << 20);
        view = std::make_unique<kr::platform::TextView>();
        view->setAllText(doc);
        text = QAccessible::queryAccessibleInterface(view.get())->textInterface();
    }
    void TearDown(const benchmark::State&) override {
        // The text interface comes from the view's accessible interface, so the pointer is cleared
        // before the view goes.
        text = nullptr;
        view.reset();
    }
    std::unique_ptr<kr::platform::TextView> view;
    QAccessibleTextInterface* text = nullptr;
};

BENCHMARK_DEFINE_F(ReaderOnLargeDocument, CharacterCount)(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(text->characterCount());
}
BENCHMARK_REGISTER_F(ReaderOnLargeDocument, CharacterCount)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(ReaderOnLargeDocument, LineNearTheEnd)(benchmark::State& state) {
    // The offset is 100 characters before the end, so each call must reach a line near the end of
    // the document.
    const int offset = text->characterCount() - 100;
    int start = 0, end = 0;
    for (auto _ : state) benchmark::DoNotOptimize(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end));
    if (end <= start) state.SkipWithError("no line");
}
BENCHMARK_REGISTER_F(ReaderOnLargeDocument, LineNearTheEnd)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(ReaderOnLargeDocument, WordNearTheEnd)(benchmark::State& state) {
    const int offset = text->characterCount() - 100;
    int start = 0, end = 0;
    for (auto _ : state) benchmark::DoNotOptimize(text->textAtOffset(offset, QAccessible::WordBoundary, &start, &end));
}
BENCHMARK_REGISTER_F(ReaderOnLargeDocument, WordNearTheEnd)->Unit(benchmark::kMicrosecond);

// The caret set by the reader, between the two ends of the document (the view scrolls each
// time), then asked back.
BENCHMARK_DEFINE_F(ReaderOnLargeDocument, CaretMoveAndPosition)(benchmark::State& state) {
    const int ends[] = {text->characterCount() - 100, 100};
    std::size_t i = 0;
    for (auto _ : state) {
        // i ^= 1 flips between 1 and 0, so the first iteration goes to 100 and the next to the far
        // end. After the loop, ends[i] is the last place set.
        text->setCursorPosition(ends[i ^= 1]);
        benchmark::DoNotOptimize(text->cursorPosition());
    }
    if (text->cursorPosition() != ends[i]) state.SkipWithError("the caret did not move");
}
BENCHMARK_REGISTER_F(ReaderOnLargeDocument, CaretMoveAndPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // An existing QT_QPA_PLATFORM is kept, else offscreen is set. It must be in place before
    // QApplication is made.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    kr::platform::QtBackend backend;
    kr::platform::Runtime::get().setBackend(&backend);
    kr::platform::SetAppLocation(fs::temp_directory_path().string(), "kuvero-muistio");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The backend is taken out of the runtime before it and the application are destroyed at
    // return.
    kr::platform::Runtime::get().reset();
    return 0;
}
