#include "data/dberror.h"
#include "data/pgbackend.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace orv::data;

namespace {

QString text(const Cursor &c, int col)
{
    return QString::fromUtf8(c.textBytes(col).data(), qsizetype(c.textBytes(col).size()));
}

// The PostgreSQL backend on the server of ORV_TEST_PG_URI. Tables are
// temporary: they belong to the test's own session and vanish with it.
class PgBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_uri = qEnvironmentVariable("ORV_TEST_PG_URI");
        if (m_uri.isEmpty())
            GTEST_SKIP() << "ORV_TEST_PG_URI is not set; scripts/test starts a PostgreSQL cluster and sets it";
        db = openPostgresBackend(m_uri);
    }

    std::unique_ptr<Backend> openAgain() const { return openPostgresBackend(m_uri); }

    QStringList column0(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        auto cur = db->query(sql, params);
        while (cur->next())
            out << text(*cur, 0);
        return out;
    }

    long errorNumber(const QString &sql, const QVariantList &params, QString *description = nullptr)
    {
        try {
            db->exec(sql, params);
        } catch (const DbError &e) {
            if (description)
                *description = e.description();
            return e.number();
        }
        return 0;
    }

    std::unique_ptr<Backend> db;

private:
    QString m_uri;
};

TEST_F(PgBackendTest, PlaceholdersOutsideQuotesOnlyBecomeParameters)
{
    struct Case {
        const char *sql;
        QVariantList params;
        QStringList expected;
    };
    const Case cases[] = {
        {"SELECT '?', ?::text", {u"x"_s}, {u"?"_s, u"x"_s}},
        {"SELECT 'O''Neill ?', ?::text", {u"O'Neill"_s}, {u"O'Neill ?"_s, u"O'Neill"_s}},
        {"SELECT E'a\\'?', ?::text", {u"y"_s}, {u"a'?"_s, u"y"_s}},
        {"SELECT $$?$$, $t$ ? $t$, ?::text", {u"z"_s}, {u"?"_s, u" ? "_s, u"z"_s}},
        {"SELECT ?::text AS \"Frage?\" /* ? */ -- ?\n, ?::text", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}},
        {"SELECT ?::int + ?::int", {2, 3}, {u"5"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        auto cur = db->query(QString::fromUtf8(c.sql), c.params);
        ASSERT_TRUE(cur->next());
        ASSERT_EQ(cur->columnCount(), c.expected.size());
        for (int i = 0; i < cur->columnCount(); ++i)
            EXPECT_EQ(text(*cur, i), c.expected.at(i));
        EXPECT_FALSE(cur->next());
    }
    EXPECT_EQ(errorNumber(u"SELECT ?, ?"_s, {1}), ErrGeneric);
}

TEST_F(PgBackendTest, FixedWidthTextIsFoundWithoutItsTrailingBlanks)
{
    db->exec(u"CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY, Art char(1), Referent varchar(30))"_s);
    db->exec(u"INSERT INTO k VALUES (?, ?, ?)"_s, {u"K1"_s, u" "_s, u"Dr. Öztürk"_s});

    auto cur = db->query(u"SELECT KursNr, Art, Referent FROM k WHERE KursNr = ?"_s, {u"K1"_s});
    ASSERT_EQ(cur->columnCount(), 3);
    EXPECT_EQ(cur->column(0).name, u"kursnr"_s);
    EXPECT_EQ(cur->column(0).type, ColType::Text);
    EXPECT_EQ(cur->column(0).definedSize, 6);
    EXPECT_EQ(cur->column(1).definedSize, 1);
    EXPECT_EQ(cur->column(2).definedSize, 30);
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(text(*cur, 0), u"K1    "_s);
    EXPECT_EQ(text(*cur, 1), u" "_s);
    EXPECT_EQ(text(*cur, 2), u"Dr. Öztürk"_s);
    EXPECT_FALSE(cur->next());

    // The padded form finds the same row, and an update reports its row.
    EXPECT_EQ(column0(u"SELECT KursNr FROM k WHERE KursNr = ?"_s, {u"K1    "_s}).size(), 1);
    EXPECT_EQ(db->exec(u"UPDATE k SET Art = ? WHERE KursNr = ?"_s, {u"S"_s, u"K1"_s}), 1);
    EXPECT_EQ(db->exec(u"UPDATE k SET Art = ? WHERE KursNr = ?"_s, {u"S"_s, u"K2"_s}), 0);
}

TEST_F(PgBackendTest, ValuesOfEveryColumnTypeComeBackAsStored)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE t (id int, von date, ja boolean, kosten real, summe double precision, "
                            "betrag numeric(10,2), anzahl bigint)"));
    const QDate von(2027, 2, 28);
    db->exec(u"INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)"_s, {1, von, true, 1234.5, 0.1, 99.95, qint64(5000000000)});
    db->exec(u"INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
             {2, QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant()});

    auto cur = db->query(u"SELECT id, von, ja, kosten, summe, betrag, anzahl FROM t ORDER BY id"_s);
    const ColType expected[] = {ColType::Integer, ColType::Date,   ColType::Bool,   ColType::Single,
                                ColType::Double,  ColType::Double, ColType::Integer};
    ASSERT_EQ(cur->columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cur->column(c).type, expected[c]) << c;

    ASSERT_TRUE(cur->next());
    EXPECT_EQ(cur->integer(0), 1);
    EXPECT_EQ(cur->julianDay(1), von.toJulianDay());
    EXPECT_TRUE(cur->boolean(2));
    EXPECT_FLOAT_EQ(float(cur->real(3)), 1234.5f);
    EXPECT_DOUBLE_EQ(cur->real(4), 0.1);
    EXPECT_DOUBLE_EQ(cur->real(5), 99.95);
    EXPECT_EQ(cur->integer(6), qint64(5000000000));

    ASSERT_TRUE(cur->next());
    EXPECT_FALSE(cur->boolean(2));
    for (int c : {1, 3, 4, 5, 6})
        EXPECT_TRUE(cur->isNull(c)) << c;
    EXPECT_EQ(cur->julianDay(1), 0);
    EXPECT_EQ(cur->real(3), 0);
    EXPECT_FALSE(cur->next());

    // Dates and yes/no values as parameters compare with the stored ones.
    EXPECT_EQ(column0(u"SELECT id FROM t WHERE von = ? AND ja = ?"_s, {von, true}), QStringList{u"1"_s});
    EXPECT_EQ(column0(u"SELECT id FROM t WHERE ja = ?"_s, {false}), QStringList{u"2"_s});
}

TEST_F(PgBackendTest, RejectedValuesCarryTheNumbersTheWindowsReactTo)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY, Beginn date, Dauer real, "
                            "Art char(1) NOT NULL CHECK (Art <> 'X'))"));
    db->exec(u"INSERT INTO k VALUES (?, ?, ?, ?)"_s, {u"K1"_s, QDate(2027, 1, 1), 1.5, u"S"_s});

    struct Case {
        const char *what;
        QVariantList params;
        long number;
        const char *descriptionStart;
    };
    const Case cases[] = {
        {"duplicate key",
         {u"K1"_s, QVariant(), QVariant(), u"S"_s},
         ErrDuplicateKey,
         "Ein Datensatz mit diesem Schlüssel ist bereits vorhanden."},
        {"text too long", {u"K1234567"_s, QVariant(), QVariant(), u"S"_s}, ErrBadValue, "Der Text ist zu lang"},
        {"not a date",
         {u"K2"_s, u"kein Datum"_s, QVariant(), u"S"_s},
         ErrBadValue,
         "Der Wert ist kein gültiges Datum."},
        {"no such day",
         {u"K2"_s, u"2027-02-30"_s, QVariant(), u"S"_s},
         ErrBadValue,
         "Der Wert ist kein gültiges Datum."},
        {"not a number", {u"K2"_s, QVariant(), u"1,5"_s, u"S"_s}, ErrBadValue, "Der Wert hat nicht das Format"},
        {"missing value", {u"K2"_s, QVariant(), QVariant(), QVariant()}, ErrBadValue, "Das Feld darf nicht leer sein."},
        {"check rule",
         {u"K2"_s, QVariant(), QVariant(), u"X"_s},
         ErrBadValue,
         "Der Wert wird von der Datenbank nicht angenommen."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString description;
        EXPECT_EQ(errorNumber(u"INSERT INTO k VALUES (?, ?, ?, ?)"_s, c.params, &description), c.number);
        EXPECT_TRUE(description.startsWith(QString::fromUtf8(c.descriptionStart))) << description.toStdString();
    }
    EXPECT_EQ(column0(u"SELECT KursNr FROM k"_s), QStringList{u"K1    "_s});

    QString description;
    EXPECT_EQ(errorNumber(u"SELEKT 1"_s, {}, &description), ErrGeneric);
    EXPECT_TRUE(description.startsWith(u"[42601] "_s)) << description.toStdString();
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
    EXPECT_TRUE(column0(u"SELECT KursNr FROM k"_s).isEmpty());

    db->begin();
    db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K2"_s});
    db->rollback();
    db->begin();
    db->exec(u"INSERT INTO k VALUES (?)"_s, {u"K3"_s});
    db->commit();
    EXPECT_EQ(column0(u"SELECT KursNr FROM k"_s), QStringList{u"K3    "_s});
}

TEST_F(PgBackendTest, CursorsLeftHalfReadKeepTheConnectionUsable)
{
    const QString many = u"SELECT g, 'Zeile ' || g FROM generate_series(1, 200000) AS g"_s;
    {
        auto cur = db->query(many);
        ASSERT_TRUE(cur->next());
        ASSERT_TRUE(cur->next());
        EXPECT_EQ(cur->integer(0), 2);
    }
    EXPECT_EQ(column0(u"SELECT ?::text"_s, {u"danach"_s}), QStringList{u"danach"_s});

    // Inside a transaction stopping early must not undo what was written.
    db->exec(u"CREATE TEMP TABLE k (n int)"_s);
    db->begin();
    db->exec(u"INSERT INTO k VALUES (?)"_s, {1});
    {
        auto cur = db->query(u"SELECT g FROM generate_series(1, 50000) AS g"_s);
        ASSERT_TRUE(cur->next());
    }
    db->exec(u"INSERT INTO k VALUES (?)"_s, {2});
    db->commit();
    EXPECT_EQ(column0(u"SELECT n FROM k ORDER BY n"_s), (QStringList{u"1"_s, u"2"_s}));

    // A statement run while a cursor is open does not cut the cursor short.
    auto outer = db->query(u"SELECT g FROM generate_series(1, 1000) AS g"_s);
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(db->exec(u"UPDATE k SET n = n + ?"_s, {10}), 2);
    qint64 sum = outer->integer(0), rows = 1;
    while (outer->next()) {
        sum += outer->integer(0);
        ++rows;
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(sum, 500500);

    // A cursor may outlive its connection; it simply has no more rows.
    auto orphan = db->query(many);
    ASSERT_TRUE(orphan->next());
    db.reset();
    EXPECT_FALSE(orphan->next());
}

TEST_F(PgBackendTest, AServerThatCannotBeReachedIsAnErrorWithoutThePassword)
{
    const QString uris[] = {
        u"postgresql://orv:geheim@127.0.0.1:1/orvtest"_s,
        u"postgresql://127.0.0.1:1/orvtest?user=orv&password=geheim"_s,
    };
    for (const QString &uri : uris) {
        SCOPED_TRACE(uri.toStdString());
        try {
            openPostgresBackend(uri);
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), ErrGeneric);
            EXPECT_TRUE(e.description().startsWith(u"Keine Verbindung zur PostgreSQL-Datenbank "_s))
                << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(u"geheim"_s)) << e.description().toStdString();
        }
    }

    // The right server, a database that does not exist.
    const QString uri = qEnvironmentVariable("ORV_TEST_PG_URI");
    const QString wrongDb = uri.left(uri.lastIndexOf(QLatin1Char('/'))) + u"/gibt_es_nicht"_s;
    try {
        openPostgresBackend(wrongDb);
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ErrGeneric);
        EXPECT_TRUE(e.description().contains(u"gibt_es_nicht"_s)) << e.description().toStdString();
    }
}

} // namespace
