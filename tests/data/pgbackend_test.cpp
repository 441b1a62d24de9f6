#include "data/dberror.h"
#include "data/pgbackend.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

using namespace orv::data;

namespace {

QString text(const Cursor &c, int col) { return QString::fromUtf8(c.textBytes(col).data(), qsizetype(c.textBytes(col).size())); }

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
        {"SELECT '?', ?::text", {QStringLiteral("x")}, {QStringLiteral("?"), QStringLiteral("x")}},
        {"SELECT 'O''Neill ?', ?::text", {QStringLiteral("O'Neill")}, {QStringLiteral("O'Neill ?"), QStringLiteral("O'Neill")}},
        {"SELECT E'a\\'?', ?::text", {QStringLiteral("y")}, {QStringLiteral("a'?"), QStringLiteral("y")}},
        {"SELECT $$?$$, $t$ ? $t$, ?::text", {QStringLiteral("z")}, {QStringLiteral("?"), QStringLiteral(" ? "), QStringLiteral("z")}},
        {"SELECT ?::text AS \"Frage?\" /* ? */ -- ?\n, ?::text", {QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"SELECT ?::int + ?::int", {2, 3}, {QStringLiteral("5")}},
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
    EXPECT_EQ(errorNumber(QStringLiteral("SELECT ?, ?"), {1}), ErrGeneric);
}

TEST_F(PgBackendTest, FixedWidthTextIsFoundWithoutItsTrailingBlanks)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY, Art char(1), Referent varchar(30))"));
    db->exec(QStringLiteral("INSERT INTO k VALUES (?, ?, ?)"), {QStringLiteral("K1"), QStringLiteral(" "), QStringLiteral("Dr. Öztürk")});

    auto cur = db->query(QStringLiteral("SELECT KursNr, Art, Referent FROM k WHERE KursNr = ?"), {QStringLiteral("K1")});
    ASSERT_EQ(cur->columnCount(), 3);
    EXPECT_EQ(cur->column(0).name, QStringLiteral("kursnr"));
    EXPECT_EQ(cur->column(0).type, ColType::Text);
    EXPECT_EQ(cur->column(0).definedSize, 6);
    EXPECT_EQ(cur->column(1).definedSize, 1);
    EXPECT_EQ(cur->column(2).definedSize, 30);
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(text(*cur, 0), QStringLiteral("K1    "));
    EXPECT_EQ(text(*cur, 1), QStringLiteral(" "));
    EXPECT_EQ(text(*cur, 2), QStringLiteral("Dr. Öztürk"));
    EXPECT_FALSE(cur->next());

    // The padded form finds the same row, and an update reports its row.
    EXPECT_EQ(column0(QStringLiteral("SELECT KursNr FROM k WHERE KursNr = ?"), {QStringLiteral("K1    ")}).size(), 1);
    EXPECT_EQ(db->exec(QStringLiteral("UPDATE k SET Art = ? WHERE KursNr = ?"), {QStringLiteral("S"), QStringLiteral("K1")}), 1);
    EXPECT_EQ(db->exec(QStringLiteral("UPDATE k SET Art = ? WHERE KursNr = ?"), {QStringLiteral("S"), QStringLiteral("K2")}), 0);
}

TEST_F(PgBackendTest, ValuesOfEveryColumnTypeComeBackAsStored)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE t (id int, von date, ja boolean, kosten real, summe double precision, "
                            "betrag numeric(10,2), anzahl bigint)"));
    const QDate von(2027, 2, 28);
    db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {1, von, true, 1234.5, 0.1, 99.95, qint64(5000000000)});
    db->exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?, ?)"), {2, QVariant(), false, QVariant(), QVariant(), QVariant(), QVariant()});

    auto cur = db->query(QStringLiteral("SELECT id, von, ja, kosten, summe, betrag, anzahl FROM t ORDER BY id"));
    const ColType expected[] = {ColType::Integer, ColType::Date, ColType::Bool, ColType::Single,
                                ColType::Double, ColType::Double, ColType::Integer};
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
    EXPECT_EQ(column0(QStringLiteral("SELECT id FROM t WHERE von = ? AND ja = ?"), {von, true}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column0(QStringLiteral("SELECT id FROM t WHERE ja = ?"), {false}), QStringList{QStringLiteral("2")});
}

TEST_F(PgBackendTest, RejectedValuesCarryTheNumbersTheWindowsReactTo)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY, Beginn date, Dauer real, "
                            "Art char(1) NOT NULL CHECK (Art <> 'X'))"));
    db->exec(QStringLiteral("INSERT INTO k VALUES (?, ?, ?, ?)"), {QStringLiteral("K1"), QDate(2027, 1, 1), 1.5, QStringLiteral("S")});

    struct Case {
        const char *what;
        QVariantList params;
        long number;
        const char *descriptionStart;
    };
    const Case cases[] = {
        {"duplicate key", {QStringLiteral("K1"), QVariant(), QVariant(), QStringLiteral("S")}, ErrDuplicateKey,
         "Ein Datensatz mit diesem Schlüssel ist bereits vorhanden."},
        {"text too long", {QStringLiteral("K1234567"), QVariant(), QVariant(), QStringLiteral("S")}, ErrBadValue,
         "Der Text ist zu lang"},
        {"not a date", {QStringLiteral("K2"), QStringLiteral("kein Datum"), QVariant(), QStringLiteral("S")}, ErrBadValue,
         "Der Wert ist kein gültiges Datum."},
        {"no such day", {QStringLiteral("K2"), QStringLiteral("2027-02-30"), QVariant(), QStringLiteral("S")}, ErrBadValue,
         "Der Wert ist kein gültiges Datum."},
        {"not a number", {QStringLiteral("K2"), QVariant(), QStringLiteral("1,5"), QStringLiteral("S")}, ErrBadValue,
         "Der Wert hat nicht das Format"},
        {"missing value", {QStringLiteral("K2"), QVariant(), QVariant(), QVariant()}, ErrBadValue, "Das Feld darf nicht leer sein."},
        {"check rule", {QStringLiteral("K2"), QVariant(), QVariant(), QStringLiteral("X")}, ErrBadValue,
         "Der Wert wird von der Datenbank nicht angenommen."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString description;
        EXPECT_EQ(errorNumber(QStringLiteral("INSERT INTO k VALUES (?, ?, ?, ?)"), c.params, &description), c.number);
        EXPECT_TRUE(description.startsWith(QString::fromUtf8(c.descriptionStart))) << description.toStdString();
    }
    EXPECT_EQ(column0(QStringLiteral("SELECT KursNr FROM k")), QStringList{QStringLiteral("K1    ")});

    QString description;
    EXPECT_EQ(errorNumber(QStringLiteral("SELEKT 1"), {}, &description), ErrGeneric);
    EXPECT_TRUE(description.startsWith(QStringLiteral("[42601] "))) << description.toStdString();
    EXPECT_THROW(db->query(QStringLiteral("SELECT * FROM gibt_es_nicht")), DbError);
}

TEST_F(PgBackendTest, CommitAfterAFailedStatementIsAnErrorAndStoresNothing)
{
    db->exec(QStringLiteral("CREATE TEMP TABLE k (KursNr char(6) PRIMARY KEY)"));
    db->begin();
    EXPECT_TRUE(db->inTransaction());
    db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {QStringLiteral("K1")});
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {QStringLiteral("K1")}), DbError);
    EXPECT_THROW(db->commit(), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(column0(QStringLiteral("SELECT KursNr FROM k")).isEmpty());

    db->begin();
    db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {QStringLiteral("K2")});
    db->rollback();
    db->begin();
    db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {QStringLiteral("K3")});
    db->commit();
    EXPECT_EQ(column0(QStringLiteral("SELECT KursNr FROM k")), QStringList{QStringLiteral("K3    ")});
}

TEST_F(PgBackendTest, CursorsLeftHalfReadKeepTheConnectionUsable)
{
    const QString many = QStringLiteral("SELECT g, 'Zeile ' || g FROM generate_series(1, 200000) AS g");
    {
        auto cur = db->query(many);
        ASSERT_TRUE(cur->next());
        ASSERT_TRUE(cur->next());
        EXPECT_EQ(cur->integer(0), 2);
    }
    EXPECT_EQ(column0(QStringLiteral("SELECT ?::text"), {QStringLiteral("danach")}), QStringList{QStringLiteral("danach")});

    // Inside a transaction stopping early must not undo what was written.
    db->exec(QStringLiteral("CREATE TEMP TABLE k (n int)"));
    db->begin();
    db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {1});
    {
        auto cur = db->query(QStringLiteral("SELECT g FROM generate_series(1, 50000) AS g"));
        ASSERT_TRUE(cur->next());
    }
    db->exec(QStringLiteral("INSERT INTO k VALUES (?)"), {2});
    db->commit();
    EXPECT_EQ(column0(QStringLiteral("SELECT n FROM k ORDER BY n")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // A statement run while a cursor is open does not cut the cursor short.
    auto outer = db->query(QStringLiteral("SELECT g FROM generate_series(1, 1000) AS g"));
    ASSERT_TRUE(outer->next());
    EXPECT_EQ(db->exec(QStringLiteral("UPDATE k SET n = n + ?"), {10}), 2);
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
        QStringLiteral("postgresql://orv:geheim@127.0.0.1:1/orvtest"),
        QStringLiteral("postgresql://127.0.0.1:1/orvtest?user=orv&password=geheim"),
    };
    for (const QString &uri : uris) {
        SCOPED_TRACE(uri.toStdString());
        try {
            openPostgresBackend(uri);
            ADD_FAILURE() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), ErrGeneric);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Keine Verbindung zur PostgreSQL-Datenbank ")))
                << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("geheim"))) << e.description().toStdString();
        }
    }

    // The right server, a database that does not exist.
    const QString uri = qEnvironmentVariable("ORV_TEST_PG_URI");
    const QString wrongDb = uri.left(uri.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/gibt_es_nicht");
    try {
        openPostgresBackend(wrongDb);
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ErrGeneric);
        EXPECT_TRUE(e.description().contains(QStringLiteral("gibt_es_nicht"))) << e.description().toStdString();
    }
}

TEST_F(PgBackendTest, GermanOrderAndCaseFoldingKnowUmlauts)
{
    // Under the C collation plain ORDER BY and lower() know only ASCII, as on many servers.
    db->exec(QStringLiteral("CREATE TEMP TABLE m (Name char(30) COLLATE \"C\")"));
    const QStringList names{QStringLiteral("Zander"), QStringLiteral("Äpfel"), QStringLiteral("Birne"), QStringLiteral("oz"),
                            QStringLiteral("öd"),     QStringLiteral("Apfel"), QStringLiteral("ob"),    QStringLiteral("ÜBEL")};
    for (const QString &n : names)
        db->exec(QStringLiteral("INSERT INTO m VALUES (?)"), {n});

    QStringList sorted;
    for (const QString &n : column0(QStringLiteral("SELECT Name FROM m ORDER BY ") + db->germanOrder(QStringLiteral("Name"))))
        sorted << n.trimmed();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("Apfel"), QStringLiteral("Äpfel"), QStringLiteral("Birne"), QStringLiteral("ob"),
                                   QStringLiteral("öd"), QStringLiteral("oz"), QStringLiteral("ÜBEL"), QStringLiteral("Zander")}));

    EXPECT_EQ(column0(QStringLiteral("SELECT ") + db->lowerCase(QStringLiteral("?")), {QStringLiteral("ÄÖÜ Straße AB")}),
              QStringList{QStringLiteral("äöü straße ab")});
    const QString contains = QStringLiteral("SELECT Name FROM m WHERE ") + db->lowerCase(QStringLiteral("Name")) + QStringLiteral(" LIKE ?");
    EXPECT_EQ(column0(contains, {QStringLiteral("%übe%")}).size(), 1);
    EXPECT_EQ(column0(contains, {QStringLiteral("%äpf%")}).size(), 1);
}

} // namespace
