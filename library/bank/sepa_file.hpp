#pragma once
// The credit-transfer file (ISO 20022 pain.001.001.02) as a whole: envelope and group header,
// the identifier counters, value formats, the free-text rule and joining two files.
// Writers append CR LF lines to the caller's open output file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace kr {

using platform::files::OutputFile;

// The count is the family's 16-bit integer: one outside -32768 ... 32767 raises Overflow to the
// caller (error 6) before anything is written, as passing it to an Integer would.
void SEPA_Tilisiirto_Aloita(OutputFile& tiedosto, std::int64_t tapahtumia, std::string_view maksajanNimi,
                            std::string_view bkPtyId, std::string_view eraKirjaus);
// The same opening lines with any count the schema's NbOfTxs takes (1 to 15 digits): the
// writers of whole files, whose files are not bound to the 16-bit count. A count outside 0 ...
// 999 999 999 999 999 raises Overflow to the caller before anything is written.
void sepa_TiedostonAlku(OutputFile& tiedosto, std::int64_t tapahtumia, std::string_view maksajanNimi,
                        std::string_view bkPtyId, std::string_view eraKirjaus);
inline constexpr std::int64_t kSepaEnintaanTapahtumia = 999999999999999;
void SEPA_Tilisiirto_Lopeta(OutputFile& tiedosto);

// New identifiers from the counter files; empty after a reported failure.
std::string SEPA_Tilisiirto_VapaaMsgId();
std::string SEPA_Tilisiirto_VapaaPmtInfId();
std::string svmigr_VapaaMessageId();

// Identifiers drawn ahead for one file: the message and payment-information numbers that the
// file will need are drawn in one transaction per counter (each still its own row), and while
// the reservation lives, SEPA_Tilisiirto_VapaaMsgId and SEPA_Tilisiirto_VapaaPmtInfId hand them
// out in order before drawing one at a time again. Numbers left unused stay used up. A counter
// that cannot be drawn raises, and nothing is reserved. While it lives, the business ID's
// digits are read once for all the identifiers of the file.
class SepaTunnusvaraus {
public:
    SepaTunnusvaraus(std::int64_t viesteja, std::int64_t maksuryhmia);
    ~SepaTunnusvaraus();
    SepaTunnusvaraus(const SepaTunnusvaraus&) = delete;
    SepaTunnusvaraus& operator=(const SepaTunnusvaraus&) = delete;
};

std::string SEPA_Tilisiirto_Aikaleima();
std::string SEPA_Tilisiirto_Pvm(std::string_view pvm);
std::string SEPA_Tilisiirto_Raha(double summa);
std::string sepa_IlmanSkandeja(std::string_view teksti);
// A free text made safe for the file: escaped for XML, then UTF-8 or plain (OEM) bytes.
std::string sepa_Vapaateksti(std::string_view teksti);
// Escaping for XML alone.
std::string sepa_XmlSuojattu(std::string_view teksti);

// The value of an element on one line, or "" (a closing tag on another line is reported).
std::string fe_taginArvo(std::string_view rivi, std::string_view nimi);
// Whether the database file at path has the table (names compare without regard to case).
bool fe_OnkoTaulu(std::string_view polku, std::string_view taulu);

// Joins the payment blocks of two finished files under the header of the first. The output
// appears only when the whole join succeeded; failures are raised to the caller.
void SEPA_YhdisteleMaksutiedostot(std::string_view eka, std::string_view toka, std::string_view tulos);

}  // namespace kr
