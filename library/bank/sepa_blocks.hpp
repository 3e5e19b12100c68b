#pragma once
// Payment-information blocks, transactions and remittance of the credit-transfer file, in
// three calling orders: one transaction per block, a domestic batch, a SEPA batch.
#include <optional>
#include <string>
#include <string_view>

#include "library/bank/sepa_file.hpp"

namespace kr {

// A payee's BIC: the given one trimmed or, when empty, the one of the IBAN's bank. The
// caller's text receives the answer.
std::string sepa_BICtaiIBANista(std::string& bic, std::string_view iban);

// The arguments of the domestic writers, in their order.
void SEPA_Tilisiirto_KotimaanMaksuAloita(OutputFile& f, std::string_view pvm, std::string_view bkPtyId,
                                         std::string_view maksajanIban, std::string_view maksajanBic, double summa,
                                         std::string& saajanBic, std::string_view saajanNimi,
                                         std::string_view saajanIban);
void SEPA_Tilisiirto_KotimaanMaksuAloitaEra(OutputFile& f, std::string_view pvm, std::string_view bkPtyId,
                                            std::string_view maksajanIban, std::string_view maksajanBic);
void SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(OutputFile& f, double summa, std::string& saajanBic,
                                             std::string_view saajanNimi, std::string_view saajanIban);
void SEPA_Tilisiirto_KotimaanViite(OutputFile& f, std::string_view viite);
void SEPA_Tilisiirto_KotimaanViesti(OutputFile& f, std::string_view viesti);
void SEPA_Tilisiirto_KotimaanVeroViite(OutputFile& f, std::string_view viite, std::string_view lisatieto);
void SEPA_Tilisiirto_KotimaanMaksuLopeta(OutputFile& f);
void SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(OutputFile& f);
void SEPA_Tilisiirto_KotimaanMaksuLopetaEra(OutputFile& f);

// A SEPA batch; the salary marker counts by its presence.
void SEPA_Tilisiirto_SepaEraAloita(OutputFile& f, std::string_view pvm, std::string_view maksajanNimi,
                                   std::string_view bkPtyId, std::string_view maksajanIban,
                                   std::string_view maksajanBic,
                                   std::optional<std::string_view> palkka = std::nullopt);
// One whole SEPA transaction. The private-person marker counts by its presence and then needs
// the identity code; a reference, when given, goes before the message.
struct SepaMaksunLisat {
    std::optional<std::string_view> yksityishenkilo = std::nullopt;
    std::optional<std::string_view> henkilotunnus = std::nullopt;
    std::optional<std::string_view> viite = std::nullopt;
};
void SEPA_Tilisiirto_SepaMaksu(OutputFile& f, std::string_view viesti, double summa, std::string& saajanBic,
                               std::string_view saajanNimi, std::string_view katu, std::string_view kaupunki,
                               std::string_view maa, std::string_view saajanIban, const SepaMaksunLisat& lisat = {});
void SEPA_Tilisiirto_SepaEraLopeta(OutputFile& f);

}  // namespace kr
