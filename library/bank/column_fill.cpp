#include "library/bank/column_fill.hpp"

#include "library/bank/accounts.hpp"
#include "library/bank/bic.hpp"
#include "platform/services.hpp"
#include "services/errors.hpp"
#include "text/vb.hpp"

namespace kr {

namespace db = platform::db;

namespace {

std::string teksti(const db::Recordset& rs, std::string_view sarake) { return rs.field(sarake).value_or(""); }

bool tyhja(const db::Recordset& rs, std::string_view sarake) {
    return teksti(rs, sarake).find_first_not_of(' ') == std::string::npos;
}

// The account inside an IBAN: the text after the country code and check digits, spaces out.
// The country is not looked at; a foreign IBAN fails the Finnish rules that follow.
std::string ibaninTili(const db::Recordset& rs, std::string_view ibanSarake) {
    const std::string iban = teksti(rs, ibanSarake);
    return vb::Replace(iban.size() > 4 ? std::string_view(iban).substr(4) : std::string_view(), " ", "");
}

// Visits every record and lets tayta fill those whose kohde cell is blank, under the busy
// pointer. The report's dialog gets the normal pointer back.
template <class F>
void taytaTyhjat(db::Recordset& rs, std::string_view kohde, std::int32_t site, std::string_view rutiini, F&& tayta) {
    trapped(site, "SEPA", rutiini, [&] {
        if (rs.recordCount() == 0) return;
        try {
            platform::SetPointer(platform::Pointer::Hourglass);
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                if (!tyhja(rs, kohde)) continue;
                tayta();
            }
            platform::SetPointer(platform::Pointer::Normal);
        } catch (...) {
            platform::SetPointer(platform::Pointer::Normal);
            throw;
        }
    });
}

}  // namespace

void SEPA_IBANista_Tilikenttaan(db::Recordset& rs, std::string_view ibanSarake, std::string_view tiliSarake) {
    taytaTyhjat(rs, tiliSarake, 6026, "SEPA_IBANista_Tilikenttaan", [&] {
        const std::string tili = fe_selvatili(ibaninTili(rs, ibanSarake));
        rs.edit();
        rs.setField(tiliSarake, tili);
        rs.update();
    });
}

// Reported as site 6627 under the account routine's name, as it always has been: error logs
// and support searches know it by that pair.
void SEPA_IBANista_BICkenttaan(db::Recordset& rs, std::string_view ibanSarake, std::string_view bicSarake) {
    taytaTyhjat(rs, bicSarake, 6627, "SEPA_IBANista_Tilikenttaan", [&] {
        const std::string bic = fe_BIC(ibaninTili(rs, ibanSarake), 0);
        rs.edit();
        rs.setField(bicSarake, bic);
        rs.update();
    });
}

void SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(db::Recordset& rs, std::string_view tiliSarake, std::string_view ibanSarake,
                                            std::string_view bicSarake) {
    taytaTyhjat(rs, ibanSarake, 6026, "SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin", [&] {
        const std::string tili = teksti(rs, tiliSarake);
        const std::string iban = fe_IBAN(tili, 1);
        const std::string bic = fe_BIC(tili, 0);
        rs.edit();
        rs.setField(ibanSarake, iban);
        rs.setField(bicSarake, bic);
        rs.update();
    });
}

}  // namespace kr
