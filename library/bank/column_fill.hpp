#pragma once
// Filling a register's account, IBAN and BIC columns from one another. The caller owns the
// record set and its database; the walk visits every record and leaves the cursor at the
// end. Only blank cells (Null, empty or spaces) are filled: a filled cell is never
// overwritten. A failure is reported; the rows changed before it stay changed.
#include <string_view>

#include "platform/database.hpp"

namespace kr {

// Blank account cells get the plain-form account of the IBAN.
void SEPA_IBANista_Tilikenttaan(platform::db::Recordset& rs, std::string_view ibanSarake, std::string_view tiliSarake);
// Blank BIC cells get the BIC of the IBAN's bank.
void SEPA_IBANista_BICkenttaan(platform::db::Recordset& rs, std::string_view ibanSarake, std::string_view bicSarake);
// Rows with a blank IBAN cell get the IBAN (grouped by four) and the BIC of the account;
// the BIC cell is written whatever it held. An invalid account gives "" in both.
void SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(platform::db::Recordset& rs, std::string_view tiliSarake,
                                            std::string_view ibanSarake, std::string_view bicSarake);

}  // namespace kr
