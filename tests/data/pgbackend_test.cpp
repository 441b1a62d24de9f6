#include "data/dberror.h"
#include "data/pgbackend.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace orv::data;

namespace {

// The PostgreSQL backend on the server of ORV_TEST_PG_URI. Tables are
// temporary: they belong to the test's own session and vanish with it.
class PgBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ORV_TEST_PG_URI"))
            GTEST_SKIP() << "ORV_TEST_PG_URI is not set; scripts/test starts a PostgreSQL cluster and sets it";
        db = openPostgresBackend(qEnvironmentVariable("ORV_TEST_PG_URI"));
    }

    // Each row as its texts, untrimmed, joined by "|".
    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        for (auto cur = db->query(sql, params); cur->next();) {
            QStringList texts;
            for (int c = 0; c < cur->columnCount(); ++c)
                texts << QString::fromUtf8(cur->textBytes(c).data(), qsizetype(cur->textBytes(c).size()));
            out << texts.join(QLatin1Char('|'));
        }
        return out;
    }

    // The number and description of the error a statement raises; empty for none.
    QString error(const QString &sql, const QVariantList &params = {})
    {
        return orv::test::dbErrorText([&] { db->exec(sql, params); });
    }

    std::unique_ptr<Backend> db;
};

TEST_F(PgBackendTest, PlaceholdersOutsideQuotesOnlyBecomeParameters)
{
    const struct {
        const char *sql;
        QVariantList params;
        const char *row;
    } cases[] = {
        {"SELECT '?', ?::text", {u"x"_s}, "?|x"},
        {"SELECT 'O''Neill ?', ?::text", {u"O'Neill"_s}, "O'Neill ?|O'Neill"},
        {"SELECT E'a\\'?', ?::text", {u"y"_s}, "a'?|y"},
        {"SELECT $$?$$, $t$ ? $t$, ?::text", {u"z"_s}, "?| ? |z"},
        {"SELECT ?::text AS \"Frage?\" /* ? */ -- ?\n, ?::text", {u"a"_s, u"b"_s}, "a|b"},
        {"SELECT ?::int + ?::int", {2, 3}, "5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.sql), c.params), QStringList{QString::fromUtf8(c.row)}) << c.sql;
    EXPECT_EQ(error(u"SELECT ?, ?"_s, {1}).section(u' ', 0, 0), QString::number(ErrGeneric));
}

TEST_F(PgBackendTest, RejectedValuesCarryTheNumbersTheWindowsReactTo)
{
    db->exec(u"CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY, Beginn date, Dauer real, "
             "Art char(1) NOT NULL CHECK (Art <> 'X'))"_s);
    db->exec(u"INSERT INTO k VALUES (?, ?, ?, ?)"_s, {u"K1"_s, QDate(2027, 1, 1), 1.5, u"S"_s});
    const QVariant none;
    const struct {
        QVariantList params;
        long number;
        const char *descriptionStart;
    } cases[] = {
        {{u"K1"_s, none, none, u"S"_s}, ErrDuplicateKey, "Ein Datensatz mit diesem Schlüssel ist bereits vorhanden."},
        {{u"K1234567"_s, none, none, u"S"_s}, ErrBadValue, "Der Text ist zu lang"},
        {{u"K2"_s, u"kein Datum"_s, none, u"S"_s}, ErrBadValue, "Der Wert ist kein gültiges Datum."},
        {{u"K2"_s, u"2027-02-30"_s, none, u"S"_s}, ErrBadValue, "Der Wert ist kein gültiges Datum."},
        {{u"K2"_s, none, u"1,5"_s, u"S"_s}, ErrBadValue, "Der Wert hat nicht das Format"},
        {{u"K2"_s, none, none, none}, ErrBadValue, "Das Feld darf nicht leer sein."},
        {{u"K2"_s, none, none, u"X"_s}, ErrBadValue, "Der Wert wird von der Datenbank nicht angenommen."},
    };
    for (const auto &c : cases) {
        const QString said = error(u"INSERT INTO k VALUES (?, ?, ?, ?)"_s, c.params);
        EXPECT_TRUE(said.startsWith(u"%1 %2"_s.arg(c.number).arg(QString::fromUtf8(c.descriptionStart))))
            << said.toStdString();
    }
    EXPECT_EQ(rows(u"SELECT KursNr FROM k"_s), QStringList{u"K1    "_s});

    const QString said = error(u"SELEKT 1"_s);
    EXPECT_TRUE(said.startsWith(u"%1 Die Datenbank meldet einen Fehler. ([42601] "_s.arg(ErrGeneric)))
        << said.toStdString();
    EXPECT_THROW(db->query(u"SELECT * FROM gibt_es_nicht"_s), DbError);
}

TEST_F(PgBackendTest, CommitAfterAFailedStatementIsAnErrorAndStoresNothing)
{
    db->exec(u"CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY)"_s);
    db->begin();
    EXPECT_TRUE(db->inTransaction());
    db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K1"_s});
    EXPECT_THROW(db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K1"_s}), DbError);
    EXPECT_THROW(db->commit(), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(rows(u"SELECT KursNr FROM k"_s).isEmpty());

    db->begin();
    db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K2"_s});
    db->rollback();
    db->begin();
    db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K3"_s});
    db->commit();
    EXPECT_EQ(rows(u"SELECT KursNr FROM k"_s), QStringList{u"K3    "_s});
}

// Rows written as one stream come back as they were sent, whatever their
// texts hold; a refused stream stores none of its rows and the connection goes on.
TEST_F(PgBackendTest, CopiedRowsKeepEveryCharacter)
{
    db->exec(u"CREATE TEMP TABLE c (n int PRIMARY KEY, t varchar(40), k char(6), d date, b boolean, r real)"_s);
    const QVariant none;
    const QStringList columns = {u"n"_s, u"t"_s, u"k"_s, u"d"_s, u"b"_s, u"r"_s};
    const QList<QVariantList> sent = {
        {1, u"a\tb"_s, u"K\\1"_s, QDate(2027, 2, 28), true, 1.5},
        {2, u"zwei\nZeilen\r\n"_s, u"\\N"_s, none, false, none},
        {3, u"\\N"_s, u"\\\\N\\t"_s, none, none, 0.25},
        {4, none, QString(), none, true, -2},
        {5, u"Ärger, Üdo ß € 😀"_s, u"Ü\t\\"_s, QDate(1999, 12, 31), false, 1e-3},
    };
    QVariantList values;
    for (const QVariantList &row : sent)
        values += row;
    db->copyRows(u"c"_s, columns, values);
    EXPECT_EQ(rows(u"SELECT n, t IS NULL, t, k IS NULL, k, d, b, r FROM c ORDER BY n"_s),
              (QStringList{u"1|f|a\tb|f|K\\1   |2027-02-28|t|1.5"_s, u"2|f|zwei\nZeilen\r\n|f|\\N    ||f|"_s,
                           u"3|f|\\N|f|\\\\N\\t |||0.25"_s, u"4|t||f|      ||t|-2"_s,
                           u"5|f|Ärger, Üdo ß € 😀|f|Ü\t\\   |1999-12-31|f|0.001"_s}));
    const struct {
        QVariantList row;
        long number;
    } refused[] = {{{6, u"neu"_s, none, none, none, none}, 0},
                   {{1, u"doppelt"_s, none, none, none, none}, ErrDuplicateKey},
                   {{7, u"Null"_s + QChar(0) + u"zeichen"_s, none, none, none, none}, ErrBadValue},
                   {{8, none, u"zu lang"_s, none, none, none}, ErrBadValue}};
    for (const auto &[row, number] : refused) {
        long got = 0;
        try {
            db->copyRows(u"c"_s, columns, QVariantList{9, u"davor"_s, none, none, none, none} + row);
        } catch (const DbError &e) {
            got = e.number();
        }
        EXPECT_EQ(got, number) << row.value(1).toString().toStdString();
        EXPECT_EQ(rows(u"SELECT count(*) FROM c WHERE n = 9"_s), QStringList{number ? u"0"_s : u"1"_s});
        db->exec(u"DELETE FROM c WHERE n IN (6, 9)"_s);
    }
    EXPECT_EQ(rows(u"SELECT count(*) FROM c"_s), QStringList{u"5"_s});
}

// Cursors left half read, interrupted by another statement or outliving their
// connection keep it usable, whether the rows come one at a time or, for a
// large read, in batches from a server-side cursor in a transaction of its own.
TEST_F(PgBackendTest, CursorsLeftHalfReadKeepTheConnectionUsable)
{
    const QString series = u"SELECT g, 1 / (g - ?) FROM generate_series(1, ?) AS g"_s;
    const QString cursors = u"SELECT count(*) FROM pg_cursors WHERE name = 'orv_rows'"_s;
    qint64 count = 0;
    auto sumOf = [&count](Cursor &cur) {
        qint64 sum = 0;
        for (count = 0; cur.next(); ++count)
            sum += cur.integer(0);
        return sum;
    };
    for (const auto read : {&Backend::query, &Backend::queryMany}) {
        auto run = [&](int zeroAt, int rows) { return (*db.*read)(series, {zeroAt, rows}); };
        {
            auto cur = run(-1, 200000);
            ASSERT_TRUE(cur->next() && cur->next());
            EXPECT_EQ(cur->integer(0), 2);
        }
        EXPECT_EQ(rows(cursors), QStringList{u"0"_s});
        EXPECT_EQ(sumOf(*run(-1, 45000)), 45000LL * 45001 / 2); // the last batch short
        EXPECT_EQ(count, 45000);

        // Inside a transaction stopping early must not undo what was written,
        // and a read neither commits nor ends it.
        db->exec(u"CREATE TEMP TABLE k (n int)"_s);
        db->begin();
        db->exec(u"INSERT INTO k VALUES (?)"_s, {1});
        ASSERT_TRUE(run(-1, 50000)->next());
        db->exec(u"INSERT INTO k VALUES (?)"_s, {2});
        db->commit();
        db->begin();
        db->exec(u"INSERT INTO k VALUES (?)"_s, {3});
        EXPECT_EQ(sumOf(*run(-1, 30000)), 30000LL * 30001 / 2);
        db->rollback();
        EXPECT_EQ(rows(u"SELECT n FROM k ORDER BY n"_s), (QStringList{u"1"_s, u"2"_s}));

        // A statement run while a cursor is open (here in its second batch)
        // does not cut the cursor short.
        auto outer = run(-1, 70000);
        for (int i = 0; i < 25000; ++i)
            ASSERT_TRUE(outer->next());
        EXPECT_EQ(db->exec(u"UPDATE k SET n = n + ?"_s, {10}), 2);
        EXPECT_EQ(sumOf(*outer), 70000LL * 70001 / 2 - 25000LL * 25001 / 2);
        EXPECT_EQ(count, 45000);

        // A division by zero in the second batch is an error, not a short result.
        auto failing = run(30000, 40000);
        EXPECT_TRUE(orv::test::dbErrorText([&] { sumOf(*failing); }).contains(u"[22012]"_s));
        EXPECT_GE(count, 20000);
        EXPECT_EQ(rows(cursors), QStringList{u"0"_s});

        // A cursor may outlive its connection; it simply has no more rows.
        auto orphan = run(-1, 200000);
        ASSERT_TRUE(orphan->next());
        db = openPostgresBackend(qEnvironmentVariable("ORV_TEST_PG_URI"));
        EXPECT_FALSE(orphan->next());
    }

    // Without parameters the cursor is opened and first asked for rows in one
    // go; the batches grow on the way. A statement the server refuses there
    // leaves neither a transaction nor a cursor behind.
    EXPECT_EQ(sumOf(*db->queryMany(u"SELECT g FROM generate_series(1, 330000) AS g"_s)), 330000LL * 330001 / 2);
    EXPECT_EQ(count, 330000);
    EXPECT_TRUE(orv::test::dbErrorText([&] {
                    db->queryMany(u"SELECT nichtda FROM generate_series(1, 9)"_s);
                }).contains(u"nichtda"_s));
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rows(cursors), QStringList{u"0"_s});
    EXPECT_EQ(rows(u"SELECT 1"_s), QStringList{u"1"_s});
}

// Why a connection failed, in German, with libpq's own words after it for
// support, and never with the password of the address.
TEST_F(PgBackendTest, ConnectionFailuresSayWhyInGermanWithoutThePassword)
{
    const QString uri = qEnvironmentVariable("ORV_TEST_PG_URI");
    const QString server = uri.left(uri.lastIndexOf(QLatin1Char('/')));
    const struct {
        QString uri;
        const char *reason;
        const char *detail; // libpq's words, kept after the reason
    } cases[] = {
        {u"postgresql://orv:geheim@127.0.0.1:1/orvtest"_s,
         "Der Datenbankserver ist nicht erreichbar (er läuft nicht oder nimmt keine Verbindungen an).",
         "Connection refused"},
        {u"postgresql://127.0.0.1:1/orvtest?user=orv&password=geheim"_s,
         "Der Datenbankserver ist nicht erreichbar (er läuft nicht oder nimmt keine Verbindungen an).",
         "Connection refused"},
        {server + u"/gibt_es_nicht"_s, "Die Datenbank ist auf dem Server nicht vorhanden.", "gibt_es_nicht"},
        {server + u"/orvtest?user=niemand_hier"_s, "Der Datenbankbenutzer ist auf dem Server nicht vorhanden.",
         "niemand_hier"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        const QString said = orv::test::dbErrorText([&] { openPostgresBackend(c.uri); });
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_TRUE(said.startsWith(u"%1 Keine Verbindung zur PostgreSQL-Datenbank "_s.arg(ErrGeneric)))
            << said.toStdString();
        EXPECT_FALSE(said.contains(u"geheim"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u": "_s + reason + u" ("_s)) << said.toStdString();
        EXPECT_TRUE(said.lastIndexOf(QString::fromUtf8(c.detail)) > said.indexOf(reason)) << said.toStdString();
    }
}

// A user without the right to a table reads why in German; the server's words
// name the table for whoever grants the right.
TEST_F(PgBackendTest, MissingRightsAreSaidInGermanWithTheServersWords)
{
    const QString role = u"orv_ohne_rechte_%1"_s.arg(QCoreApplication::applicationPid());
    db->exec(u"CREATE ROLE "_s + role);
    db->exec(u"SET ROLE "_s + role);
    const QString said = error(u"SELECT * FROM pg_authid"_s);
    db->exec(u"RESET ROLE"_s);
    db->exec(u"DROP ROLE "_s + role);
    EXPECT_EQ(said, u"%1 Keine Berechtigung: Ihr Datenbankbenutzer darf diese Aktion nicht ausführen. "
                    "([42501] permission denied for table pg_authid)"_s.arg(ErrGeneric));
}

} // namespace
