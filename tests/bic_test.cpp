// The bank behind an account, the country table and its chooser, and filling a register's
// account, IBAN and BIC columns over a real database table.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.hpp"
#include "library/bank/bic.hpp"
#include "library/bank/column_fill.hpp"
#include "library/bank/countries.hpp"
#include "platform/database.hpp"
#include "services/globals.hpp"
#include "text/vb.hpp"

namespace kr::test {

using namespace text::literals;
namespace db = platform::db;
using platform::Pointer;

namespace {

// Texts no caller should send, but some register will: every routine takes them.
std::vector<std::string> oddTexts() {
    // Builds a 128-byte text holding each byte value from 128 to 255 once, in rising order, so
    // every routine meets every non-ASCII byte.
    std::string high;
    for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
    // The list runs from empty and blank input through bare or lowercase prefixes and letters to
    // texts of exactly 10000 characters. It ends with a text whose length of 11 keeps the embedded
    // zero byte and the characters after it, instead of ending the string at the zero.
    return {"", "   ", "F", "FI", "fi21", "abc", "ÄÖ"_a, high, std::string(10000, '9'),
            "FI" + std::string(9998, '1'), std::string("123456\0-785", 11)};
}

}  // namespace

// ---- fe_BIC ----

class Bic : public SystemTest {
protected:
    // Sets the platform clock to the given date and time. The hour defaults to noon, so a test
    // that passes only a date sees midday, and fe_BIC answers by that clock.
    void today(int y, int m, int d, int hour = 12, int minute = 0, int second = 0) {
        platform::SetClock(vb::DateTime{vb::DateSerial(y, m, d), hour, minute, second});
    }
};

// Every spelling of one account gives the same bank: the short form, spaced parts, the 14-digit
// form, the IBAN with or without spaces, in any letter case. Mode 1 gives the name and mode 2 the
// abbreviation; modes 3 and -1 give the BIC, as mode 0 does.
TEST_F(Bic, NordeaFromEveryFormOfItsAccount) {
    // Padded with 5000 spaces on each side, so the account sits inside a text of more than 10000
    // characters and must still be found.
    const std::string padded = std::string(5000, ' ') + "123456-785" + std::string(5000, ' ');
    // The elements are C strings, so each tili is a fresh std::string copy, and padded.c_str() can
    // share the list with the literals.
    for (const std::string tili : {"123456-785", " 123456 - 785", "12345600000785", "FI2112345600000785",
                                   "FI21 1234 5600 0007 85", "fi21 1234 5600 0007 85", "  Fi 21 12 34 56 00 00 07 85 ",
                                   padded.c_str()}) {
        // Only the first 40 characters are traced, so the padded case does not flood a failure
        // message.
        SCOPED_TRACE(tili.substr(0, 40));
        EXPECT_EQ(fe_BIC(tili, 0), "NDEAFIHH");
        EXPECT_EQ(fe_BIC(tili, 1), "Nordea");
        EXPECT_EQ(fe_BIC(tili, 2), "NORDEA");
        EXPECT_EQ(fe_BIC(tili, 3), "NDEAFIHH");
        EXPECT_EQ(fe_BIC(tili, -1), "NDEAFIHH");
    }
}

TEST_F(Bic, EveryBankOfTheTable) {
    // The clock stands at 27.8.2024: group 4 is split three ways.
    struct Case {
        // Each case gives the answer for mode 1 (nimi), mode 2 (lyhenne) and mode 0 (bic). An
        // empty triple means no bank in the table owns that prefix. Trailing spaces in names such
        // as "Danske Bank " are part of the expected answer.
        const char* tili;
        std::string nimi, lyhenne, bic;
    } cases[] = {
        {"100001-122", "Nordea", "NORDEA", "NDEAFIHH"},
        {"200001-120", "Nordea", "NORDEA", "NDEAFIHH"},
        {"312345-128", "Handelsbanken", "SHB", "HANDFIHH"},
        {"331234-122", "Skandinaviska Enskilda Banken", "SEB", "ESSEFIHX"},
        {"341234-121", "Danske Bank", "DANSKE BANK", "DABAFIHX"},
        {"351234-120", "", "", ""},
        {"361234-129", "S-Pankki", "S-PANKKI", "SBANFIHH"},
        {"371234-128", "DnB NOR Bank ", "DnB NOR", "DNBAFIHX"},
        {"381234-127", "Swedbank", "SWEDBANK", "SWEDFIHH"},
        {"391234-126", "S-Pankki", "S-PANKKI", "SBANFIHH"},
        {"405123-127", "Aktia", "AKTIA", "HELSFIHH"},
        {"497123-124", "Aktia", "AKTIA", "HELSFIHH"},
        {"471234-125", "POP Pankki", "POP", "POPFFI22"},
        {"412345-125", "Säästöpankki"_a, "Sp", "ITELFIHH"},
        {"FI55 4234 5670 0000 81", "Säästöpankki"_a, "Sp", "ITELFIHH"},
        {"500015-2000081", "OP", "OP", "OKOYFIHH"},
        {"FI13 5000 1520 0000 81", "OP", "OP", "OKOYFIHH"},
        {"600001-121", "Ålandsbanken"_a, "ÅAB"_a, "AABAFI22"},
        {"700001-129", "", "", ""},
        {"800001-127", "Danske Bank ", "DANSKE BANK", "DABAFIHH"},
        {"888888-1234561", "Danske Bank ", "DANSKE BANK", "DABAFIHH"},
        {"900001-125", "", "", ""},
        {"000001-124", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tili);
        EXPECT_EQ(fe_BIC(c.tili, 1), c.nimi);
        EXPECT_EQ(fe_BIC(c.tili, 2), c.lyhenne);
        EXPECT_EQ(fe_BIC(c.tili, 0), c.bic);
    }
}

// A wrong last digit ("786" for "785"), a trailing letter, or a Swedish or German IBAN gives an
// empty text in modes 0, 1 and 2.
TEST_F(Bic, InvalidAccountsAndForeignIbansGiveNothing) {
    // Known prefixes with a wrong check digit or a stray letter; foreign IBANs.
    for (const char* tili : {"123456-786", "12345600000786", "FI2112345600000786", "FI2112345600000785x", "312345-129",
                             "412345-126", "SE4550000000058398257466", "DE89370400440532013000"})
        for (std::int16_t tila : {0, 1, 2}) EXPECT_EQ(fe_BIC(tili, tila), "") << tili << " mode " << tila;
    // The IBAN's own check digits are left to the IBAN check: the account decides.
    EXPECT_EQ(fe_BIC("FI99 1234 5600 0007 85", 0), "NDEAFIHH");
}

// Traced at both ends of each day: 471 accounts answer HELSFIHH through 6.2.2015 and POPFFI22 from
// 7.2.2015. 412 accounts answer HELSFIHH through 1.11.2014 and ITELFIHH from 2.11.2014. 405 and
// 497 accounts stay HELSFIHH on every date tried.
TEST_F(Bic, GroupFourFollowsTodaysDate) {
    struct Case {
        int y, m, d;
        const char* tili;
        const char* bic;
    } cases[] = {
        {2014, 11, 1, "471234-125", "HELSFIHH"}, {2014, 11, 2, "471234-125", "HELSFIHH"},
        {2015, 2, 6, "471234-125", "HELSFIHH"},  {2015, 2, 7, "471234-125", "POPFFI22"},
        {2030, 1, 1, "471234-125", "POPFFI22"},  {2000, 1, 1, "412345-125", "HELSFIHH"},
        {2014, 11, 1, "412345-125", "HELSFIHH"}, {2014, 11, 2, "412345-125", "ITELFIHH"},
        {2015, 2, 7, "412345-125", "ITELFIHH"},  {2014, 11, 1, "405123-127", "HELSFIHH"},
        {2015, 2, 7, "405123-127", "HELSFIHH"},  {2014, 11, 2, "497123-124", "HELSFIHH"},
        {2030, 1, 1, "497123-124", "HELSFIHH"},
    };
    for (const Case& c : cases) {
        // Whole dates: the first and the last second of a day answer alike.
        for (auto [h, mi, s] : {std::tuple{0, 0, 0}, std::tuple{23, 59, 59}}) {
            // Only the hour is written into the failure message; together with the date it tells
            // the two passes apart.
            today(c.y, c.m, c.d, h, mi, s);
            EXPECT_EQ(fe_BIC(c.tili, 0), c.bic) << c.tili << " on " << c.d << "." << c.m << "." << c.y << " " << h;
        }
    }
    // The IBAN form follows the same date switch: on 7.2.2015 mode 1 names POP Pankki, and a day
    // earlier it names Aktia.
    today(2015, 2, 7);
    EXPECT_EQ(fe_BIC("FI56 4712 3410 0000 25", 1), "POP Pankki");
    today(2015, 2, 6);
    EXPECT_EQ(fe_BIC("FI56 4712 3410 0000 25", 1), "Aktia");
}

// Each odd text gives an empty answer in every mode. ui.shown must stay empty, so none of them
// raises a report.
TEST_F(Bic, AnyTextIsSafe) {
    for (const std::string& t : oddTexts())
        for (std::int16_t tila : {0, 1, 2}) EXPECT_EQ(fe_BIC(t, tila), "") << t.substr(0, 20);
    EXPECT_TRUE(ui.shown.empty()) << "no report";
}

// ---- fe_ISOMaa and the country chooser ----

class Country : public SystemTest {};

// The code is trimmed, upper-cased and cut to its first two characters. For example, "Finland"
// becomes "FI" and gives Suomi, and "f i" becomes "F ", giving "F  (tunnistamaton)". An unknown
// pair, including GR and GB, comes back as the pair plus " (tunnistamaton)". Empty input gives
// only " (tunnistamaton)".
TEST_F(Country, NameLookup) {
    std::string high;
    for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
    struct Case {
        std::string koodi, nimi;
    } cases[] = {
        {"fi", "Suomi"},
        {" se ", "Ruotsi"},
        {"Finland", "Suomi"},
        {"EL", "Kreikka"},
        {"GR", "GR (tunnistamaton)"},
        {"uk", "Yhdistynyt kuningaskunta"},
        {"GB", "GB (tunnistamaton)"},
        {"BA", "Bosnia ja Hertsegovina"},
        {"tt", "Trinidad ja Tobago"},
        {"AD", "Andorra"},
        {"zw", "Zimbabwe"},
        {"mk", "(2) entinen Jugoslavian tasavalta Makedonia"},
        {"at", "Itävalta"_a},
        {"CZ", "Tšekin tasavalta"_a},
        {"st", "São Tomé ja Príncipe"_a},
        {"", " (tunnistamaton)"},
        {"   ", " (tunnistamaton)"},
        {"f", "F (tunnistamaton)"},
        {"f i", "F  (tunnistamaton)"},
        {"äx"_a, "ÄX (tunnistamaton)"_a},
        {"šœ"_a, "ŠŒ (tunnistamaton)"_a},
        {high, high.substr(0, 2) + " (tunnistamaton)"},
        {std::string(10000, 'x'), "XX (tunnistamaton)"},
    };
    for (const Case& c : cases) EXPECT_EQ(fe_ISOMaa(c.koodi), c.nimi) << c.koodi.substr(0, 20);
    // Only operation "3" means anything besides the lookup.
    for (const char* toiminto : {"", "1", " 3", "33", "3 "}) EXPECT_EQ(fe_ISOMaa("FI", toiminto), "") << toiminto;
    // Neither the lookups nor the unknown operations may open any form.
    EXPECT_TRUE(ui.shown.empty()) << "no dialog, no report";
}

TEST_F(Country, ChooserListsEveryCountryAsNameThenCode) {
    // With gDebug set, the caption carries the form name and the gVersio text, as the next check
    // expects.
    g().gDebug = true;
    g().gVersio = "27.8.2024";
    std::vector<std::string> items;
    ui.answerModal("frmMaakoodi", [&](platform::Form& f) {
        EXPECT_EQ(f.caption(), "Valitse maakoodi - frmMaakoodi (ver:27.8.2024)");
        EXPECT_EQ(f.scaleWidth(), 5595);
        EXPECT_EQ(f.scaleHeight(), 5865);
        EXPECT_EQ(f.borderStyle(), platform::BorderStyle::FixedDialog);
        EXPECT_FALSE(f.showInTaskbar());
        // Joining both names and expecting an empty text checks that neither a default nor a
        // cancel button is set.
        EXPECT_EQ(f.defaultButton() + f.cancelButton(), "");
        auto& list = f.ctl("lstMaakoodi");
        for (int i = 0; i < list.listCount(); ++i) items.push_back(list.list(i));
        // Index 58 is Suomi. The call below passes "SE" and still gets "FI", so the answer comes
        // from the selected item.
        list.setListIndex(58);
        f.ctl("cmdVie").click();
    });
    EXPECT_EQ(fe_ISOMaa("SE", "3"), "FI");
    ASSERT_EQ(items.size(), 197u);
    EXPECT_EQ(items[0], "Andorra AD");
    // Two spaces: this name itself ends with a space before the separating one.
    EXPECT_EQ(items[12], "Bosnia ja Hertsegovina  BA");
    EXPECT_EQ(items[58], "Suomi FI");
    EXPECT_EQ(items[177], "Trinidad ja Tobago  TT");
    EXPECT_EQ(items[196], "Zimbabwe ZW");
    // Every item is a name, a space and a code that the lookup turns back into the name,
    // and the codes run in order.
    std::string previous;
    // The last two characters form the code and the one before them must be a space. Trimming the
    // name is needed because some names end with a space.
    for (const std::string& item : items) {
        ASSERT_GE(item.size(), 4u);
        const std::string code = item.substr(item.size() - 2);
        EXPECT_EQ(item[item.size() - 3], ' ') << item;
        // Codes must rise strictly, so the list is ordered by code, not by name, and holds no
        // duplicates.
        EXPECT_GT(code, previous) << item;
        EXPECT_EQ(fe_ISOMaa(code), vb::Trim(item.substr(0, item.size() - 3))) << item;
        previous = code;
    }
    // The chooser is unloaded once it has answered.
    EXPECT_FALSE(frmMaakoodi().loaded());
}

// gPeruttu is cleared by cmdVie even with nothing selected, set by cmdPeruuta, and left as it was
// by the close box. Every outcome except a chosen item gives an empty text.
TEST_F(Country, ChooserOutcomes) {
    enum Action { Vie, Peruuta, CloseBox };
    struct Case {
        const char* what;
        int index;
        Action action;
        bool peruttuBefore;
        std::string want;
        bool peruttuAfter;
    } cases[] = {
        {"Bosnia, whose name ends with a space", 12, Vie, true, "BA", false},
        {"nothing selected", -1, Vie, true, "", false},
        {"cancelled", 58, Peruuta, false, "", true},
        {"closed by its close box", 58, CloseBox, false, "", false},
        {"closed after an earlier cancel", 58, CloseBox, true, "", true},
        {"Greece", 54, Vie, false, "EL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g().gPeruttu = c.peruttuBefore;
        int count = 0;
        ui.answerModal("frmMaakoodi", [&](platform::Form& f) {
            // The count is read before any selection. Seeing 197 on every round shows the list is
            // rebuilt rather than appended to.
            count = f.ctl("lstMaakoodi").listCount();
            if (c.index >= 0) f.ctl("lstMaakoodi").setListIndex(c.index);
            if (c.action == Vie) f.ctl("cmdVie").click();
            if (c.action == Peruuta) f.ctl("cmdPeruuta").click();
            if (c.action == CloseBox) f.requestClose();
        });
        EXPECT_EQ(fe_ISOMaa("", "3"), c.want);
        EXPECT_EQ(count, 197) << "the list is filled anew each time";
        EXPECT_EQ(g().gPeruttu, c.peruttuAfter);
        EXPECT_FALSE(frmMaakoodi().loaded());
        // The runtime count must be back to zero after each chooser call.
        EXPECT_EQ(platform::Runtime::get().count(), 0u);
    }
}

// The handlers are queued in the order the forms appear: the chooser first, then the report raised
// by the inner call made from within it. The outer call still finishes with the selection at index
// 12 and gives BA.
TEST_F(Country, ChooserFailureIsReportedAndGivesNothing) {
    // Asking for the chooser while it is already up fails inside the inner call.
    std::string inner = "not called", report;
    Pointer pointerAtReport = Pointer::Hourglass;
    ui.answerModal("frmMaakoodi", [&](platform::Form& f) {
        // The hourglass set here must be back to the normal pointer by the time the report shows.
        platform::SetPointer(Pointer::Hourglass);
        inner = fe_ISOMaa("", "3");
        f.ctl("lstMaakoodi").setListIndex(12);
        f.ctl("cmdVie").click();
    });
    ui.answerModal("frmPulma", [&](platform::Form& f) {
        report = f.ctl("lblPulma").caption();
        pointerAtReport = ui.pointer;
        f.ctl("cmdOK").click();
    });
    EXPECT_EQ(fe_ISOMaa("", "3"), "BA");
    EXPECT_EQ(inner, "");
    EXPECT_NE(report.find("Kutsurivi      6023\r\nModuulista   SEPA\r\nRutiinista     fe_ISOMaa"), std::string::npos)
        << report;
    EXPECT_EQ(pointerAtReport, Pointer::Normal);
}

// The shell opener is replaced by a recorder, so the test sees exactly one item handed over, an
// address on the ISO website.
TEST_F(Country, CodeListPageOpensInTheBrowser) {
    std::vector<std::string> opened;
    platform::SetShellOpener([&](const std::string& item) {
        opened.push_back(item);
        return true;
    });
    SEPA_NaytaISOMaakoodit();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://www.iso.org/", 0), 0u) << opened[0];
}

// ---- Filling a register's columns ----

class ColumnFill : public SystemTest {
protected:
    using Row = std::vector<db::Value>;  // Tili, IBAN, BIC
    using Fill = std::function<void(db::Recordset&)>;

    // Each test gets a fresh database file under root, holding the three-column text table with no
    // rows.
    void SetUp() override {
        SystemTest::SetUp();
        path = (root / "saajat.mdb").string();
        base = db::Database::create(path);
        base->execute("CREATE TABLE Saajat (Tili TEXT, IBAN TEXT, BIC TEXT)");
    }
    void TearDown() override {
        // The connection is closed before the base fixture tears down.
        base.reset();
        SystemTest::TearDown();
    }
    void insert(const std::vector<Row>& rows) {
        // Parameters carry each cell, so a Null value is stored as SQL NULL rather than as text.
        for (const Row& r : rows) base->execute("INSERT INTO Saajat (Tili, IBAN, BIC) VALUES (?, ?, ?)", r);
    }
    // The table as another connection sees it.
    std::vector<Row> readBack() {
        // A second connection sees only what the fill has actually written to the file.
        auto other = db::Database::open(path);
        auto back = other->openTable("Saajat");
        std::vector<Row> rows;
        for (back->moveFirst(); !back->eof(); back->moveNext())
            rows.push_back({back->field("Tili"), back->field("IBAN"), back->field("BIC")});
        return rows;
    }
    std::vector<Row> run(const Fill& fill) {
        auto rs = base->openTable("Saajat");
        fill(*rs);
        // Every fill must walk the whole recordset and leave the cursor at its end.
        EXPECT_TRUE(rs->eof()) << "the cursor is left at the end";
        return readBack();
    }

    // These wrappers fix the column names, so the tests can pass them as plain Fill values.
    static void tili(db::Recordset& rs) { SEPA_IBANista_Tilikenttaan(rs, "IBAN", "Tili"); }
    static void bic(db::Recordset& rs) { SEPA_IBANista_BICkenttaan(rs, "IBAN", "BIC"); }
    static void ibanJaBic(db::Recordset& rs) { SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(rs, "Tili", "IBAN", "BIC"); }

    std::string path;
    std::unique_ptr<db::Database> base;
};

// An empty optional stands for an SQL NULL cell.
const db::Value Null = std::nullopt;

// Tili is written only where it is NULL, empty or blank. It is derived from the IBAN, for example
// "FI21 1234 5600 0007 85" becomes "123456-785". A NULL IBAN writes an empty Tili. A row whose
// Tili already holds text is kept as it is, even when that text is no valid account.
TEST_F(ColumnFill, AccountsFromIbans) {
    const std::vector<Row> in = {
        {Null, "FI21 1234 5600 0007 85", Null},
        {"", "FI5542345670000081", Null},
        {"   ", "fi13 5000 1520 0000 81", "B"},
        {Null, Null, "B"},
        {"999999-999", "FI21 1234 5600 0007 85", Null},
        {" x ", Null, Null},
    };
    insert(in);
    const std::vector<Row> want = {
        {"123456-785", "FI21 1234 5600 0007 85", Null},
        {"423456-781", "FI5542345670000081", Null},
        {"500015-281", "fi13 5000 1520 0000 81", "B"},
        {"", Null, "B"},
        in[4],
        in[5],
    };
    EXPECT_EQ(run(tili), want);
    EXPECT_EQ(ui.pointer, Pointer::Normal);
}

// A NULL, empty or blank BIC is filled from the IBAN. A foreign, invalid or NULL IBAN writes an
// empty text. An existing BIC such as "KEEPME" stays.
TEST_F(ColumnFill, BicsFromIbans) {
    const std::vector<Row> in = {
        {Null, "FI21 1234 5600 0007 85", Null},
        {Null, "FI55 4234 5670 0000 81", ""},
        {"x", "FI2988888801234561", "  "},
        {Null, "SE45 5000 0000 0583 9825 7466", Null},
        {Null, "FI21 1234 5600 0007 86", Null},
        {Null, Null, Null},
        {Null, "FI21 1234 5600 0007 85", "KEEPME"},
    };
    insert(in);
    const std::vector<Row> want = {
        {Null, "FI21 1234 5600 0007 85", "NDEAFIHH"},
        {Null, "FI55 4234 5670 0000 81", "ITELFIHH"},
        {"x", "FI2988888801234561", "DABAFIHH"},
        {Null, "SE45 5000 0000 0583 9825 7466", ""},
        {Null, "FI21 1234 5600 0007 86", ""},
        {Null, Null, ""},
        in[6],
    };
    EXPECT_EQ(run(bic), want);
}

// Where the IBAN is NULL or blank, the IBAN is written in spaced groups of four and the BIC is
// renewed too, overwriting any old value. An invalid or NULL account writes empty texts to both. A
// row whose IBAN already holds text is left whole, including its NULL BIC.
TEST_F(ColumnFill, IbanAndBicFromAccounts) {
    const std::vector<Row> in = {
        {"123456-785", Null, Null},
        {"423456-781", "  ", "VANHA"},  // a blank IBAN renews the BIC too
        {"888888-1234561", "", Null},
        {"50001520000081", Null, Null},
        {"123456-786", Null, "X"},
        {Null, Null, Null},
        {"123456-785", "FI00 kept", Null},
    };
    insert(in);
    const std::vector<Row> want = {
        {"123456-785", "FI21 1234 5600 0007 85", "NDEAFIHH"},
        {"423456-781", "FI55 4234 5670 0000 81", "ITELFIHH"},
        {"888888-1234561", "FI29 8888 8801 2345 61", "DABAFIHH"},
        {"50001520000081", "FI13 5000 1520 0000 81", "OKOYFIHH"},
        {"123456-786", "", ""},
        {Null, "", ""},
        in[6],
    };
    EXPECT_EQ(run(ibanJaBic), want);
}

TEST_F(ColumnFill, OddTextsGiveEmptyCells) {
    std::vector<Row> in;
    for (const std::string& t : oddTexts()) in.push_back({t, t, Null});
    insert(in);
    for (const Row& r : run(bic)) EXPECT_EQ(r[2], "") << r[1]->substr(0, 20);
    // After the IBAN is cleared, the IBAN-and-BIC fill works on every row again.
    base->execute("UPDATE Saajat SET IBAN = NULL");
    for (const Row& r : run(ibanJaBic)) {
        EXPECT_EQ(r[1], "") << r[0]->substr(0, 20);
        EXPECT_EQ(r[2], "") << r[0]->substr(0, 20);
    }
    // The right side of SET reads the row's old values, so IBAN takes the former Tili while Tili
    // becomes NULL. The Tili fill must then write something into every row.
    base->execute("UPDATE Saajat SET Tili = NULL, IBAN = Tili");
    for (const Row& r : run(tili)) EXPECT_TRUE(r[0].has_value()) << "written";
    EXPECT_TRUE(ui.shown.empty()) << "no report";
}

// The column names do not exist, yet nothing fails, because an empty table is left before any
// column is looked up.
TEST_F(ColumnFill, EmptyTableIsLeftAtOnce) {
    // Nothing is read, not even the columns, and the pointer is not touched.
    for (const Fill& fill : std::vector<Fill>{
             [](db::Recordset& rs) { SEPA_IBANista_Tilikenttaan(rs, "Ei", "Ole"); },
             [](db::Recordset& rs) { SEPA_IBANista_BICkenttaan(rs, "Ei", "Ole"); },
             [](db::Recordset& rs) { SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin(rs, "Ei", "Ole", "Kaan"); },
         }) {
        platform::SetPointer(Pointer::Hourglass);
        EXPECT_TRUE(run(fill).empty());
        EXPECT_EQ(ui.pointer, Pointer::Hourglass);
    }
    EXPECT_TRUE(ui.shown.empty()) << "no report";
}

// Row 2 is locked by a trigger, so each fill changes row 1, then reports the failure with its call
// site and routine. Row 2 stays unchanged, and so does row 3 after it. The pointer is normal both
// when the report shows and afterwards.
TEST_F(ColumnFill, FailureIsReportedAndEarlierRowsStayChanged) {
    struct Case {
        Fill fill;
        std::string site;
        std::string routine;
        Row in, filled;
    } cases[] = {
        {tili, "6026", "SEPA_IBANista_Tilikenttaan", {Null, "FI2112345600000785", Null},
         {"123456-785", "FI2112345600000785", Null}},
        {bic, "6627", "SEPA_IBANista_Tilikenttaan", {Null, "FI2112345600000785", Null},
         {Null, "FI2112345600000785", "NDEAFIHH"}},
        {ibanJaBic, "6026", "SEPA_Tilikentasta_IBAN_ja_BIC_kenttiin", {"123456-785", Null, Null},
         {"123456-785", "FI21 1234 5600 0007 85", "NDEAFIHH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site + " " + c.routine);
        // The database refuses to change the second row.
        base->execute("DROP TABLE IF EXISTS Saajat");
        base->execute("CREATE TABLE Saajat (Tili TEXT, IBAN TEXT, BIC TEXT)");
        base->execute("CREATE TRIGGER lukittu BEFORE UPDATE ON Saajat WHEN old.rowid = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'lukittu'); END");
        insert({c.in, c.in, c.in});
        std::string report;
        Pointer pointerAtReport = Pointer::Hourglass;
        ui.answerModal("frmPulma", [&](platform::Form& f) {
            report = f.ctl("lblPulma").caption();
            pointerAtReport = ui.pointer;
            f.ctl("cmdOK").click();
        });
        auto rs = base->openTable("Saajat");
        c.fill(*rs);
        // Only the first row holds the filled values; the rows from the refused one onward keep
        // their input.
        EXPECT_EQ(readBack(), (std::vector<Row>{c.filled, c.in, c.in}));
        EXPECT_NE(report.find("Kutsurivi      " + c.site + "\r\nModuulista   SEPA\r\nRutiinista     " + c.routine),
                  std::string::npos)
            << report;
        EXPECT_EQ(pointerAtReport, Pointer::Normal);
        EXPECT_EQ(ui.pointer, Pointer::Normal);
    }
}

}  // namespace kr::test
