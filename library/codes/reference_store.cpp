#include "library/codes/reference_store.hpp"

#include <memory>

#include "platform/database.hpp"
#include "platform/files.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/ansi.hpp"
#include "text/vb.hpp"

namespace kr {

namespace pf = platform;
namespace db = platform::db;
using namespace text::literals;

namespace {

constexpr std::string_view kModuuli = "RudeRedAzu2";
// Swedish/Finnish sort order, code page 1252: the years and references compare as the
// family's other programs compare them.
constexpr std::string_view kLokaali = ";LANGID=0x041D;CP=1252;COUNTRY=0";


// A new store with its table; an existing file is an error of the database layer.
std::unique_ptr<db::Database> luo(std::string_view polku) {
    auto d = db::Database::create(polku, kLokaali);
    d->execute(std::string("CREATE TABLE [Viitteet] (") + "Vuosi TEXT(255)," + "Viitenumero TEXT(255))");
    return d;
}

}  // namespace

std::string fe_ViitenumeroVuodelle(std::int16_t vuosi, std::string_view polku) {
    return trappedNormalPointer(3698, kModuuli, "fe_ViitenumeroVuodelle", std::string(), [&] {
        // The record sets are declared after the database, so they are gone before it closes,
        // on every way out.
        std::unique_ptr<db::Database> d = pf::files::IsFile(polku) ? db::Database::open(polku) : luo(polku);
        std::unique_ptr<db::Recordset> rs = d->openTable("Viitteet");
        const std::string vuosiTeksti = vb::CStr(std::int64_t{vuosi});

        if (rs->recordCount() > 0) {
            if (rs->findFirst("Vuosi", vuosiTeksti)) {
                std::string viite = rs->field("Viitenumero").value_or("");
                rs.reset();
                d->close();
                return viite;
            }
            // A year without a row of its own reuses the latest year's reference and writes
            // nothing: the user is asked once, for the first year stored.
            std::unique_ptr<db::Recordset> uusin = d->openQuery("SELECT * FROM Viitteet ORDER BY Vuosi DESC");
            if (!uusin->eof()) {
                std::string viite = uusin->field("Viitenumero").value_or("");
                uusin.reset();
                rs.reset();
                d->close();
                return viite;
            }
        }

        // A cancelled prompt answers "" and is stored as it is: the year has been asked.
        std::string vastaus = pf::InputBox("Syötä oma-aloitteisten verojen viitenumero"_a);
        rs->addNew();
        rs->setField("Vuosi", vuosiTeksti);
        rs->setField("Viitenumero", vastaus);
        rs->update();
        rs.reset();
        d->close();
        return vastaus;
    });
}

void se_LuoViitetietokanta(std::string_view polku) {
    trappedNormalPointer(3699, kModuuli, "se_LuoViitetietokanta", 0, [&] {
        luo(polku)->close();
        return 0;
    });
}

}  // namespace kr
