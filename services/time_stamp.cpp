#include "services/time_stamp.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/database.hpp"
#include "platform/files.hpp"
#include "platform/forms.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "services/paths.hpp"
#include "services/user_drive.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

using namespace text::literals;
namespace pf = platform;
namespace db = platform::db;
using Kello = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The error log names a stamp that could not be written by this site.
constexpr std::int32_t kSite = 8109;
constexpr const char* kModuuli = "RudeRedAzu2";

std::atomic<long long> odotusMs{5000};
milliseconds odotus() { return milliseconds(odotusMs.load()); }

std::string nyt() {
    const vb::DateTime t = pf::Now();
    const auto p = vb::SplitDate(t.date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, t.hour, t.minute, t.second);
    return buf;
}

const std::string& luontilause() {
    static const std::string s = "CREATE TABLE [Aikaleima] ("
                                 "Ohjelma TEXT(255),"
                                 "Yritys TEXT(255),"
                                 "Hakemisto TEXT(255),"
                                 "Tekijä TEXT(255),"
                                 "Alkoi DATETIME,"
                                 "Päättyi DATETIME)"_a;
    return s;
}

std::string tekija() {
    try {
        const std::string polku = fe_AikaleimaTyontekijanNimitiedosto();
        if (polku.empty() || !pf::files::IsFile(polku)) return {};
        return fe_LueEnsimmainenRivi(polku);
    } catch (...) {
        return {};
    }
}

// A stamp made ready on the program's thread: the writer touches only the database, and the
// error log when the stamp fails.
struct Leima {
    bool alku = false;
    std::string tietokanta;        // the start's database file
    std::vector<db::Value> arvot;  // start: Ohjelma, Yritys, Hakemisto, Tekijä, Alkoi; end: Päättyi
    VirhelokinMerkinta loki;
};

std::unique_ptr<db::Database> avaa(const std::string& polku, milliseconds odotus) {
    if (pf::files::IsFile(polku)) return db::Database::open(polku, odotus);
    try {
        return db::Database::create(polku, ";LANGID=0x041D;CP=1252;COUNTRY=0", odotus);
    } catch (const VbError& e) {
        // Another workstation made the file a moment ago.
        if (e.number() != db::err::AlreadyExists) throw;
        return db::Database::open(polku, odotus);
    }
}

// The stamp writer: one thread that takes the stamps in the order given.
class Kirjoittaja {
public:
    const pid_t pid = ::getpid();

    // Hands a stamp over; the writer's thread starts with the first.
    void anna(Leima l) {
        std::lock_guard lukko(m_);
        if (!saie_.joinable()) saie_ = std::thread([this] { aja(); });
        if (l.alku) kaynti_ = l.tietokanta;
        jono_.push_back(std::move(l));
        muuttui_.notify_all();
    }

    // The database of the visit that the last start began, if any (the caller's side).
    const std::optional<std::string>& kaynti() const { return kaynti_; }

    // Waits until nothing is left to write or the stamps left have had all their time.
    bool odota() {
        std::unique_lock lukko(m_);
        return odotaLukossa(lukko);
    }

    // The end: what is left is written or logged; true when the thread has ended (this object
    // may go), false when it is still inside a stamp (this object must stay).
    bool sulje() {
        std::vector<VirhelokinMerkinta> kirjoittamatta;
        std::unique_lock lukko(m_);
        const bool valmis = odotaLukossa(lukko);
        if (!valmis) {
            for (const Leima& l : jono_) kirjoittamatta.push_back(l.loki);
            jono_.clear();
            if (keskenLoki_) kirjoittamatta.push_back(*keskenLoki_);
            hylatty_ = true;
        }
        lopeta_ = true;
        muuttui_.notify_all();
        lukko.unlock();
        for (const auto& m : kirjoittamatta)
            se_KirjoitaVirhelokiin(m, db::err::Locked,
                                   "Aikaleimaa ei saatu kirjoitettua ennen ohjelman loppua: tietokanta oli varattu"_a);
        if (!saie_.joinable()) return true;
        if (valmis) {
            saie_.join();
            return true;
        }
        saie_.detach();
        return false;
    }

private:
    bool odotaLukossa(std::unique_lock<std::mutex>& lukko) {
        // Each stamp waits at most its own time for the database, and a moment for the rest.
        const std::size_t jaljella = jono_.size() + (kesken_ ? 1 : 0);
        const auto raja = Kello::now() + static_cast<int>(jaljella) * (odotus() + milliseconds(1000));
        return muuttui_.wait_until(lukko, raja, [this] { return jono_.empty() && !kesken_; });
    }

    void aja() {
        std::unique_lock lukko(m_);
        for (;;) {
            muuttui_.wait(lukko, [this] { return lopeta_ || !jono_.empty(); });
            if (jono_.empty()) break;
            Leima l = std::move(jono_.front());
            jono_.pop_front();
            kesken_ = true;
            keskenLoki_ = l.loki;
            lukko.unlock();
            const std::optional<VbError> virhe = kirjoita(l);
            lukko.lock();
            if (virhe && !hylatty_) {
                // Logged before the stamp counts as done: whoever waits for the writer finds it.
                // The end no longer logs it in its stead.
                keskenLoki_.reset();
                lukko.unlock();
                se_KirjoitaVirhelokiin(l.loki, virhe->number(), virhe->description());
                lukko.lock();
            }
            kesken_ = false;
            keskenLoki_.reset();
            muuttui_.notify_all();
        }
        // The connection belongs to this thread; a writer left behind at the end closes it here.
        tietokanta_.reset();
    }

    std::optional<VbError> kirjoita(const Leima& l) {
        const auto raja = Kello::now() + odotus();
        const auto aikaa = [raja] {
            return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(raja - Kello::now()));
        };
        try {
            if (l.alku) aloita(l, aikaa);
            else lopeta(l, aikaa);
            return std::nullopt;
        } catch (const VbError& e) {
            return e;
        } catch (...) {
            return toVbError(std::current_exception());
        }
    }

    template <class Aikaa>
    void aloita(const Leima& l, const Aikaa& aikaa) {
        tietokanta_.reset();
        rivi_.reset();
        polku_ = l.tietokanta;
        std::unique_ptr<db::Database> d = avaa(l.tietokanta, aikaa());
        // Making the table and adding the row are one transaction: whoever comes first makes the
        // table while the others wait, and a row is either wholly there or not at all.
        d->setBusyWait(aikaa());
        d->beginImmediate();
        try {
            if (!d->hasTable("Aikaleima")) d->execute(luontilause());
            d->execute("INSERT INTO [Aikaleima] (Ohjelma, Yritys, Hakemisto, [Tekijä], Alkoi) VALUES (?, ?, ?, ?, ?)"_a,
                       l.arvot);
            const std::int64_t rivi = d->lastInsertRowid();
            d->setBusyWait(aikaa());
            d->commit();
            rivi_ = rivi;
        } catch (...) {
            peru(d);
            throw;
        }
        tietokanta_ = std::move(d);
    }

    template <class Aikaa>
    void lopeta(const Leima& l, const Aikaa& aikaa) {
        // Without the start's row there is nothing to end: its failure is in the log already.
        if (!rivi_) return;
        if (!tietokanta_) tietokanta_ = avaa(polku_, aikaa());
        tietokanta_->setBusyWait(aikaa());
        tietokanta_->beginImmediate();
        try {
            tietokanta_->execute("UPDATE [Aikaleima] SET [Päättyi] = ? WHERE rowid = ?"_a,
                                 {l.arvot.at(0), std::to_string(*rivi_)});
            if (tietokanta_->changes() != 1)
                raise(db::err::NoCurrentRecord, "Käynnin riviä ei enää ole taulussa."_a);
            tietokanta_->setBusyWait(aikaa());
            tietokanta_->commit();
        } catch (...) {
            peru(tietokanta_);
            throw;
        }
    }

    // A transaction that could not be rolled back ends with its connection, which the engine
    // then rolls back; the next stamp opens the file anew.
    static void peru(std::unique_ptr<db::Database>& d) {
        try {
            d->rollback();
        } catch (...) {
            d.reset();
        }
    }

    std::mutex m_;
    std::condition_variable muuttui_;
    std::deque<Leima> jono_;
    bool kesken_ = false;  // a stamp is being written
    std::optional<VirhelokinMerkinta> keskenLoki_;
    bool lopeta_ = false;
    bool hylatty_ = false;  // the end gave up on the stamp in hand and logged it
    std::thread saie_;
    std::optional<std::string> kaynti_;
    // The writer's thread alone touches these.
    std::unique_ptr<db::Database> tietokanta_;
    std::string polku_;
    std::optional<std::int64_t> rivi_;
};

Kirjoittaja*& nykyinen() {
    static Kirjoittaja* k = nullptr;
    return k;
}

Kirjoittaja& kirjoittaja() {
    static const bool kiinni = [] {
        // A test's new run starts with the last run's stamps written and without its visit.
        pf::Runtime::get().onReset([] { se_AikaleimaSulje(); });
        return true;
    }();
    (void)kiinni;
    Kirjoittaja*& k = nykyinen();
    // A forked child has its parent's writer without the thread: it leaves that one alone.
    if (!k || k->pid != ::getpid()) k = new Kirjoittaja;
    return *k;
}

}  // namespace

std::string fe_AikaleimaTyontekijanNimitiedosto() {
    return trapped(8107, "RudeRedAzu2", "fe_AikaleimaTyontekijanNimitiedosto", std::string(),
                   [] { return fe_LokaaliLevyasema() + "\\kuverohk\\ttnimi.oma"; });
}

void se_Aikaleima(std::string_view yritys, std::string_view hakemisto, std::string_view mita) {
    std::string vaihe(mita);
    try {
        Kirjoittaja& k = kirjoittaja();
        Leima l;
        if (mita != "alkoi") {
            if (!k.kaynti()) return;
            vaihe += " " + *k.kaynti();
            l.arvot = {nyt()};
        } else {
            // A program that has ended starts no visit (a closing dialog may still return here).
            if (pf::Runtime::get().ended()) return;
            std::string polku(hakemisto);
            if (polku.empty() || (polku.back() != '\\' && polku.back() != '/')) polku += "\\";
            polku += "aikleima.oma";
            vaihe += " " + polku;
            // The columns hold 255 characters; a longer value is cut rather than the visit lost.
            auto sarake = [](std::string_view v) { return std::string(v.substr(0, 255)); };
            l.alku = true;
            l.tietokanta = polku;
            l.arvot = {sarake(g().gQWProjekti), sarake(yritys), sarake(hakemisto), sarake(tekija()), nyt()};
        }
        l.loki = fe_VirhelokinMerkinta(kSite, kModuuli, "se_Aikaleima", vaihe);
        k.anna(std::move(l));
    } catch (...) {
        // The stamp could not even be handed over (no memory, no thread): it is lost, but not
        // without a word.
        const VbError e = toVbError(std::current_exception());
        try {
            se_KirjoitaVirhelokiin(fe_VirhelokinMerkinta(kSite, kModuuli, "se_Aikaleima", vaihe), e.number(),
                                   e.description());
        } catch (...) {
            std::fprintf(stderr, "a time stamp was lost: %s\n", text::ansiToUtf8(e.description()).c_str());
        }
    }
}

void se_AikaleimaOdota() {
    Kirjoittaja* k = nykyinen();
    if (k && k->pid == ::getpid()) k->odota();
}

void se_AikaleimaSulje() {
    Kirjoittaja*& k = nykyinen();
    if (!k) return;
    Kirjoittaja* vanha = k;
    k = nullptr;
    // A writer inherited from the parent process is the parent's to end.
    if (vanha->pid != ::getpid()) return;
    // A writer still inside a stamp keeps its object until the process ends.
    if (vanha->sulje()) delete vanha;
}

void asetaAikaleimanOdotus(std::chrono::milliseconds odotus) { odotusMs.store(odotus.count()); }

}  // namespace kr
