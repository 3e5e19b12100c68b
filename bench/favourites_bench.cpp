// Building the favourites menu from files of growing size, without a display and on real Qt
// menus (run with QT_QPA_PLATFORM=offscreen; main() sets it when unset). The time per line
// should stay flat from a thousand lines to a hundred thousand.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <filesystem>
#include <string>

#include "library/aids/favourites.hpp"
#include "platform/files.hpp"
#include "platform/headless/headless.hpp"
#include "platform/qt/qt_backend.hpp"
#include "platform/services.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = kr::platform;

// A main window of the family with its menus around the favourites menu.
class Paaikkuna : public pf::Form {
public:
    Paaikkuna() : Form("frmPaaikkuna") {}

protected:
    void design() override {
        auto menu = [&](const char* name, const char* caption, const char* parent, int index = -1) -> pf::Control& {
            pf::ControlDesign d = pf::ControlDesign::of(name, pf::Kind::Menu, caption, 0, 0, 0, 0, index);
            d.container = parent;
            return add(std::move(d));
        };
        menu("mnuTiedosto", "&Tiedosto", "");
        menu("mnuLopeta", "&Lopeta", "mnuTiedosto");
        menu("mnuAsetukset", "&Asetukset", "");
        menu("mnuMuokkaaSuosikkeja", "&Muokkaa suosikkeja...", "mnuAsetukset");
        menu("mnuSuosikit", "&Suosikit", "").setVisible(false);
        menu("mnuSuosikki", "", "mnuSuosikit", 0).setVisible(false);
        menu("mnuOhje", "&Ohje", "");
        menu("mnuOhjesivu", "&Ohjesivu", "mnuOhje");
        setDesign("Paaikkuna", 6000, 4000);
    }
};

const fs::path& folder() {
    static const fs::path d = [] {
        fs::path p = fs::temp_directory_path() / "kuvero-favourites-bench";
        fs::create_directories(p);
        return p;
    }();
    return d;
}

// A favourites file of `lines` lines in the mix a real one has: items with keys, headings
// without, separators, comments, and keys that go on in the next line.
void writeFavourites(int lines) {
    std::string data;
    for (int i = 1; i <= lines; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 10) {
        case 0: data += "-\r\n"; break;
        case 3: data += "; kommentti " + n + "\r\n"; break;
        case 5: data += "Otsikko " + n + "\r\n"; break;
        case 7: data += "Jatkuva " + n + "=%U{DOWN};\r\n"; break;
        case 8: data += "{ENTER}\r\n"; break;
        default: data += "Suosikki &" + n + "=%U{DOWN " + std::to_string(i % 9) + "}\r\n";
        }
    }
    pf::files::WriteAll(kr::fe_apppath() + "\\suosikit.oma", data);
}

int elements(pf::Form& f) {
    int n = 0;
    for (auto& c : f.controls())
        if (c->name() == "mnuSuosikki" && c->index() > 0) ++n;
    return n;
}

void build(benchmark::State& state, pf::Backend& backend) {
    pf::Runtime::get().setBackend(&backend);
    writeFavourites(static_cast<int>(state.range(0)));
    int items = 0;
    for (auto _ : state) {
        auto f = std::make_shared<Paaikkuna>();
        f->load();
        kr::se_suosikit(*f, 0);
        state.PauseTiming();
        items = elements(*f);
        f->unload();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["items"] = items;
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SuosikitHeadless(benchmark::State& state) {
    static pf::HeadlessBackend ui;
    ui.useDefaults = true;
    build(state, ui);
}
BENCHMARK(BM_SuosikitHeadless)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

pf::QtBackend* qtBackend = nullptr;

void BM_SuosikitQt(benchmark::State& state) { build(state, *qtBackend); }
BENCHMARK(BM_SuosikitQt)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The menu's first opening lays out every item it shows.
void BM_SuosikitQtAvautuu(benchmark::State& state) {
    pf::Runtime::get().setBackend(qtBackend);
    writeFavourites(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_shared<Paaikkuna>();
        f->load();
        kr::se_suosikit(*f, 0);
        auto* menu = qobject_cast<QMenu*>(pf::widgetOf(f->ctl("mnuSuosikit")));
        if (!menu) state.SkipWithError("no menu");
        state.ResumeTiming();
        if (menu) benchmark::DoNotOptimize(menu->sizeHint());
        state.PauseTiming();
        f->unload();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SuosikitQtAvautuu)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    pf::QtBackend backend;
    qtBackend = &backend;
    pf::SetAppLocation(folder().string(), "kuvero-palvelut");
    kr::resetAppPathCache();
    kr::g().gQWProjekti = "QK";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pf::Runtime::get().setBackend(&backend);
    pf::Runtime::get().reset();
    return 0;
}
