#include "fixture.hpp"
#include "platform/database.hpp"
#include "text/error.hpp"

namespace kr::test {

using platform::db::Database;
namespace dberr = platform::db::err;
using namespace text::literals;

class Database_ : public SystemTest {
protected:
    std::string path(const char* name) { return (root / name).string(); }
};

TEST_F(Database_, TablesRecordSetsAndBoundLookups) {
    auto db = Database::create(path("t.oma"), ";LANGID=0x041D;CP=1252;COUNTRY=0");
    db->execute("CREATE TABLE [Aikaleima] (Ohjelma TEXT(255),Tekijä TEXT(255),Alkoi DATETIME)"_a);
    auto rs = db->openTable("Aikaleima");
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0u);
    for (const char* who : {"Äijä", "O'Brien", "x' OR '1'='1"}) {
        rs->addNew();
        rs->setField("ohjelma", std::string("MU"));  // column names in any case
        rs->setField("Tekijä"_a, text::ansi(who));
        rs->update();
    }
    rs.reset();
    db->close();

    db = Database::open(path("t.oma"));
    rs = db->openTable("Aikaleima");
    ASSERT_EQ(rs->recordCount(), 3u);
    EXPECT_EQ(rs->field("Tekijä"_a), "Äijä"_a) << "texts keep their letters";
    EXPECT_EQ(rs->field("Alkoi"), std::nullopt) << "an empty cell is Null";
    // A lookup binds its value: a quote or a criterion in the data finds only itself.
    EXPECT_TRUE(rs->findFirst("Tekijä"_a, std::string("x' OR '1'='1")));
    EXPECT_EQ(rs->field("Tekijä"_a), "x' OR '1'='1");
    EXPECT_FALSE(rs->findFirst("Tekijä"_a, std::string("nobody")));
    rs->moveFirst();
    rs->edit();
    rs->setField("Alkoi", std::string("27.8.2024"));
    rs->update();
    auto q = db->openQuery("SELECT * FROM Aikaleima WHERE Alkoi IS NOT NULL");
    ASSERT_EQ(q->recordCount(), 1u);
    EXPECT_EQ(q->field("Tekijä"_a), "Äijä"_a);
    EXPECT_THROW(q->edit(), VbError) << "a query is read-only";
    EXPECT_THROW(rs->field("NoSuchColumn"), VbError);
}

TEST_F(Database_, Errors) {
    auto expectError = [](std::int32_t number, auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no error " << number;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), number) << e.description();
        }
    };
    writeFile(root / "teksti.oma", "not a database at all, just text that is long enough to look at");
    expectError(dberr::NotADatabase, [&] { Database::open(path("teksti.oma")); });
    expectError(dberr::FileNotFound, [&] { Database::open(path("puuttuu.oma")); });
    expectError(dberr::AlreadyExists, [&] { Database::create(path("teksti.oma")); });
    auto db = Database::create(path("uusi.oma"));
    expectError(dberr::TableNotFound, [&] { db->openTable("Viitteet"); });
    db->execute("CREATE TABLE T (A TEXT(255))");
    auto rs = db->openTable("T");
    expectError(dberr::NoCurrentRecord, [&] { rs->field("A"); });
    expectError(dberr::NotUpdating, [&] { rs->update(); });
}

TEST_F(Database_, ALockHeldLongerThanTheWaitFailsAndNothingCountsAsWritten) {
    using namespace std::chrono_literals;
    auto locked = [](auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), dberr::Locked) << e.description();
        }
    };
    auto a = Database::create(path("l.oma"));
    a->execute("CREATE TABLE T (A TEXT(255))");
    auto b = Database::open(path("l.oma"), 50ms);

    // Another writer holds the file: the transaction cannot even begin.
    a->execute("BEGIN EXCLUSIVE");
    locked([&] { b->beginImmediate(); });
    a->commit();

    // A reader holds it when the writer commits: the commit fails, and the row is not written.
    b->beginImmediate();
    b->execute("INSERT INTO T (A) VALUES (?)", {std::string("x")});
    EXPECT_EQ(b->changes(), 1);
    EXPECT_EQ(b->lastInsertRowid(), 1);
    a->execute("BEGIN");
    EXPECT_EQ(a->openQuery("SELECT COUNT(*) AS n FROM T")->field("n"), "0");
    locked([&] { b->commit(); });
    b->rollback();
    a->commit();
    EXPECT_EQ(a->openQuery("SELECT COUNT(*) AS n FROM T")->field("n"), "0");

    // Free again: the same steps go through.
    b->beginImmediate();
    b->execute("INSERT INTO T (A) VALUES (?)", {std::string("y")});
    b->commit();
    EXPECT_EQ(a->openQuery("SELECT A FROM T")->field("A"), "y");
}

}  // namespace kr::test
