#include "services/time_stamp.hpp"

#include <cstdio>
#include <memory>

#include "platform/database.hpp"
#include "platform/files.hpp"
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

namespace {

struct Leima {
    std::unique_ptr<db::Database> tietokanta;
    std::unique_ptr<db::Recordset> rivit;
};

Leima& leima() {
    static Leima l;
    return l;
}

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

}  // namespace

std::string fe_AikaleimaTyontekijanNimitiedosto() {
    return trapped(8107, "RudeRedAzu2", "fe_AikaleimaTyontekijanNimitiedosto", std::string(),
                   [] { return fe_LokaaliLevyasema() + "\\kuverohk\\ttnimi.oma"; });
}

void se_Aikaleima(std::string_view yritys, std::string_view hakemisto, std::string_view mita) {
    try {
        Leima& l = leima();
        if (mita != "alkoi") {
            if (!l.rivit || l.rivit->eof()) return;
            l.rivit->edit();
            l.rivit->setField("Päättyi"_a, nyt());
            l.rivit->update();
            return;
        }
        std::string polku(hakemisto);
        if (polku.empty() || (polku.back() != '\\' && polku.back() != '/')) polku += "\\";
        polku += "aikleima.oma";
        std::unique_ptr<db::Database> d;
        if (pf::files::IsFile(polku)) {
            d = db::Database::open(polku);
        } else {
            try {
                d = db::Database::create(polku, ";LANGID=0x041D;CP=1252;COUNTRY=0");
            } catch (const VbError& e) {
                // Another workstation created the file a moment ago.
                if (e.number() != db::err::AlreadyExists) throw;
                d = db::Database::open(polku);
            }
        }
        // Whoever comes first makes the table; the test and the statement are one step, so a
        // program that opens the file while another one is making it waits rather than fails.
        d->beginImmediate();
        try {
            if (!d->hasTable("Aikaleima")) d->execute(luontilause());
            d->commit();
        } catch (...) {
            d->rollback();
            throw;
        }
        auto rs = d->openTable("Aikaleima");
        rs->addNew();
        // The columns hold 255 characters; a longer value is cut rather than the visit lost.
        auto sarake = [](std::string_view v) { return std::string(v.substr(0, 255)); };
        rs->setField("Ohjelma", sarake(g().gQWProjekti));
        rs->setField("Yritys", sarake(yritys));
        rs->setField("Hakemisto", sarake(hakemisto));
        rs->setField("Tekijä"_a, sarake(tekija()));
        rs->setField("Alkoi", nyt());
        rs->update();
        rs->moveLast();
        l.rivit.reset();
        l.tietokanta = std::move(d);
        l.rivit = std::move(rs);
    } catch (...) {
        // A time stamp never stops the program.
    }
}

void se_AikaleimaSulje() {
    leima().rivit.reset();
    leima().tietokanta.reset();
}

}  // namespace kr
