#include "library/bank/sepa_blocks.hpp"

#include <algorithm>

#include "library/bank/bic.hpp"
#include "services/errors.hpp"
#include "services/globals.hpp"
#include "text/vb.hpp"

namespace kr {

namespace {

std::string ilmanValilyonteja(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

bool tyhja(std::string_view s) { return vb::Trim(s).empty(); }

void rivit(OutputFile& f, std::initializer_list<std::string_view> rs) {
    for (auto r : rs) f.writeLine(r);
}

void elementti(OutputFile& f, std::string_view nimi, std::string_view arvo) {
    std::string r;
    r.reserve(nimi.size() * 2 + arvo.size() + 5);
    r += '<';
    r += nimi;
    r += '>';
    r += arvo;
    r += "</";
    r += nimi;
    r += '>';
    f.writeLine(r);
}

// A value that goes into the file unchanged (identifiers, codes, references) is still escaped
// for XML: one that holds none of & < > " ' is written exactly as given.
void arvo(OutputFile& f, std::string_view nimi, std::string_view a) {
    const bool puhdas = a.find_first_of("&<>\"'") == std::string_view::npos &&
                        std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (puhdas) elementti(f, nimi, a);
    else elementti(f, nimi, sepa_XmlSuojattu(a));
}

void maksajanTili(OutputFile& f, std::string_view iban, std::string_view bic) {
    rivit(f, {"<DbtrAcct>", "<Id>"});
    arvo(f, "IBAN", ilmanValilyonteja(iban));
    rivit(f, {"</Id>", "</DbtrAcct>", "<DbtrAgt>", "<FinInstnId>"});
    arvo(f, "BIC", bic);
    rivit(f, {"</FinInstnId>", "</DbtrAgt>"});
}

// The domestic block header; returns the block's identifier.
std::string kotimainenOtsikko(OutputFile& f, std::string_view pvm, std::string_view bkPtyId, std::string_view iban,
                              std::string_view bic) {
    f.writeLine("<PmtInf>");
    std::string tunnus = SEPA_Tilisiirto_VapaaPmtInfId();
    elementti(f, "PmtInfId", tunnus);
    f.writeLine("<PmtMtd>TRF</PmtMtd>");
    arvo(f, "ReqdExctnDt", SEPA_Tilisiirto_Pvm(pvm));
    rivit(f, {"<Dbtr>", "<Id>", "<OrgId>"});
    arvo(f, "BkPtyId", bkPtyId);
    rivit(f, {"</OrgId>", "</Id>", "</Dbtr>"});
    maksajanTili(f, iban, bic);
    return tunnus;
}

void endToEnd(OutputFile& f, const std::string& tunnus, bool suojaa) {
    rivit(f, {"<CdtTrfTxInf>", "<PmtId>"});
    elementti(f, "EndToEndId", tunnus.empty() ? std::string("NOTPROVIDED") : suojaa ? sepa_XmlSuojattu(tunnus) : tunnus);
    f.writeLine("</PmtId>");
}

void summa(OutputFile& f, double s) {
    f.writeLine("<Amt>");
    f.writeLine("<InstdAmt Ccy=\"EUR\">" + SEPA_Tilisiirto_Raha(s) + "</InstdAmt>");
    f.writeLine("</Amt>");
}

// The payee's bank, when every transaction carries it or the IBAN is not Finnish.
void saajanPankki(OutputFile& f, std::string& bic, std::string_view iban) {
    if (g().gSepaAinaBIC != 1 && vb::UCase(iban.substr(0, 2)) == "FI") return;
    if (sepa_BICtaiIBANista(bic, iban).empty()) return;
    rivit(f, {"<CdtrAgt>", "<FinInstnId>"});
    arvo(f, "BIC", bic);
    rivit(f, {"</FinInstnId>", "</CdtrAgt>"});
}

void saajanTili(OutputFile& f, std::string_view iban) {
    rivit(f, {"<CdtrAcct>", "<Id>"});
    arvo(f, "IBAN", ilmanValilyonteja(iban));
    rivit(f, {"</Id>", "</CdtrAcct>"});
}

void kotimainenMaksu(OutputFile& f, const std::string& tunnus, double s, std::string& bic, std::string_view nimi,
                     std::string_view iban) {
    endToEnd(f, tunnus, true);
    summa(f, s);
    saajanPankki(f, bic, iban);
    f.writeLine("<Cdtr>");
    elementti(f, "Nm", sepa_Vapaateksti(nimi));
    f.writeLine("</Cdtr>");
    saajanTili(f, iban);
}

bool rfViite(std::string_view viite) { return vb::UCase(viite.substr(0, 2)) == "RF"; }

void viiteLohko(OutputFile& f, std::string_view viite, std::optional<std::string_view> lisatieto) {
    rivit(f, {"<RmtInf>", "<Strd>", "<CdtrRefInf>", "<CdtrRefTp>", "<Cd>SCOR</Cd>"});
    if (rfViite(viite)) f.writeLine("<Issr>ISO</Issr>");
    f.writeLine("</CdtrRefTp>");
    arvo(f, "CdtrRef", viite);
    f.writeLine("</CdtrRefInf>");
    if (lisatieto) arvo(f, "AddtlRmtInf", *lisatieto);
    rivit(f, {"</Strd>", "</RmtInf>"});
}

}  // namespace

std::string sepa_BICtaiIBANista(std::string& bic, std::string_view iban) {
    bic = vb::Trim(bic);
    if (bic.empty()) bic = fe_BIC(iban, 0);
    return bic;
}

void SEPA_Tilisiirto_KotimaanMaksuAloita(OutputFile& f, std::string_view pvm, std::string_view bkPtyId,
                                         std::string_view maksajanIban, std::string_view maksajanBic, double s,
                                         std::string& saajanBic, std::string_view saajanNimi,
                                         std::string_view saajanIban) {
    trappedNormalPointer(6013, "SEPA", "SEPA_Tilisiirto_KotimaanMaksuAloita", [&] {
        // One transaction per block: its end-to-end identifier is the block's own.
        const std::string tunnus = kotimainenOtsikko(f, pvm, bkPtyId, maksajanIban, maksajanBic);
        kotimainenMaksu(f, tunnus, s, saajanBic, saajanNimi, saajanIban);
    });
}

void SEPA_Tilisiirto_KotimaanMaksuAloitaEra(OutputFile& f, std::string_view pvm, std::string_view bkPtyId,
                                            std::string_view maksajanIban, std::string_view maksajanBic) {
    trappedNormalPointer(6901, "SEPA", "SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu",
                         [&] { kotimainenOtsikko(f, pvm, bkPtyId, maksajanIban, maksajanBic); });
}

void SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu(OutputFile& f, double s, std::string& saajanBic,
                                             std::string_view saajanNimi, std::string_view saajanIban) {
    trappedNormalPointer(6902, "SEPA", "SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu", [&] {
        kotimainenMaksu(f, SEPA_Tilisiirto_VapaaPmtInfId(), s, saajanBic, saajanNimi, saajanIban);
    });
}

void SEPA_Tilisiirto_KotimaanViite(OutputFile& f, std::string_view viite) {
    trappedNormalPointer(6014, "SEPA", "SEPA_Tilisiirto_KotimaanViite", [&] { viiteLohko(f, viite, std::nullopt); });
}

void SEPA_Tilisiirto_KotimaanViesti(OutputFile& f, std::string_view viesti) {
    if (tyhja(viesti)) return;
    f.writeLine("<RmtInf>");
    elementti(f, "Ustrd", sepa_Vapaateksti(viesti));
    f.writeLine("</RmtInf>");
}

void SEPA_Tilisiirto_KotimaanVeroViite(OutputFile& f, std::string_view viite, std::string_view lisatieto) {
    rivit(f, {"<Purp>", "<Cd>TAXS</Cd>", "</Purp>"});
    viiteLohko(f, viite, lisatieto);
}

void SEPA_Tilisiirto_KotimaanMaksuLopeta(OutputFile& f) {
    trappedNormalPointer(6015, "SEPA", "SEPA_Tilisiirto_KotimaanMaksuLopeta",
                         [&] { rivit(f, {"</CdtTrfTxInf>", "</PmtInf>"}); });
}

void SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu(OutputFile& f) {
    trappedNormalPointer(6903, "SEPA", "SEPA_Tilisiirto_KotimaanMaksuLopetaYksiMaksu",
                         [&] { f.writeLine("</CdtTrfTxInf>"); });
}

void SEPA_Tilisiirto_KotimaanMaksuLopetaEra(OutputFile& f) {
    trappedNormalPointer(6904, "SEPA", "SEPA_Tilisiirto_KotimaanMaksuLopetaEra", [&] { f.writeLine("</PmtInf>"); });
}

void SEPA_Tilisiirto_SepaEraAloita(OutputFile& f, std::string_view pvm, std::string_view maksajanNimi,
                                   std::string_view bkPtyId, std::string_view maksajanIban,
                                   std::string_view maksajanBic, std::optional<std::string_view> palkka) {
    f.writeLine("<PmtInf>");
    elementti(f, "PmtInfId", SEPA_Tilisiirto_VapaaPmtInfId());
    rivit(f, {"<PmtMtd>TRF</PmtMtd>", "<PmtTpInf>", "<SvcLvl>", "<Cd>SEPA</Cd>", "</SvcLvl>"});
    if (palkka) f.writeLine("<CtgyPurp>SALA</CtgyPurp>");
    f.writeLine("</PmtTpInf>");
    arvo(f, "ReqdExctnDt", SEPA_Tilisiirto_Pvm(pvm));
    f.writeLine("<Dbtr>");
    elementti(f, "Nm", sepa_Vapaateksti(maksajanNimi));
    rivit(f, {"<Id>", "<OrgId>"});
    arvo(f, "BkPtyId", bkPtyId);
    rivit(f, {"</OrgId>", "</Id>", "</Dbtr>"});
    maksajanTili(f, maksajanIban, maksajanBic);
}

void SEPA_Tilisiirto_SepaMaksu(OutputFile& f, std::string_view viesti, double s, std::string& saajanBic,
                               std::string_view saajanNimi, std::string_view katu, std::string_view kaupunki,
                               std::string_view maa, std::string_view saajanIban, const SepaMaksunLisat& lisat) {
    // A private person without an identity code is the caller's mistake: nothing is written.
    if (lisat.yksityishenkilo && !lisat.henkilotunnus) raise(449, "Argument not optional");
    endToEnd(f, SEPA_Tilisiirto_VapaaPmtInfId(), false);
    summa(f, s);
    f.writeLine("<ChrgBr>SLEV</ChrgBr>");
    saajanPankki(f, saajanBic, saajanIban);
    f.writeLine("<Cdtr>");
    elementti(f, "Nm", sepa_Vapaateksti(saajanNimi));
    if (!tyhja(katu) || !tyhja(kaupunki) || !tyhja(maa)) {
        f.writeLine("<PstlAdr>");
        if (!tyhja(katu)) elementti(f, "StrtNm", sepa_Vapaateksti(katu));
        if (!tyhja(kaupunki)) elementti(f, "TwnNm", sepa_Vapaateksti(kaupunki));
        arvo(f, "Ctry", tyhja(maa) ? std::string_view("FI") : maa);
        f.writeLine("</PstlAdr>");
    }
    if (lisat.yksityishenkilo) {
        rivit(f, {"<Id>", "<PrvtId>"});
        arvo(f, "SclSctyNb", *lisat.henkilotunnus);
        rivit(f, {"</PrvtId>", "</Id>"});
    }
    f.writeLine("</Cdtr>");
    saajanTili(f, saajanIban);
    if (lisat.viite) viiteLohko(f, *lisat.viite, std::nullopt);
    else if (!tyhja(viesti)) {
        f.writeLine("<RmtInf>");
        elementti(f, "Ustrd", sepa_Vapaateksti(viesti));
        f.writeLine("</RmtInf>");
    }
    f.writeLine("</CdtTrfTxInf>");
}

void SEPA_Tilisiirto_SepaEraLopeta(OutputFile& f) { f.writeLine("</PmtInf>"); }

}  // namespace kr
