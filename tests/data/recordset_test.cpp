#include "data/changelog.h"
#include "data/dberror.h"
#include "data/dbtext.h"
#include "data/recordset.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

using namespace orv::data;
using orv::test::dbErrorOf;
using orv::test::dbErrorText;
using orv::test::DbTest;
using orv::test::firstText;

namespace {

// The given columns of every row in the set's current order, trimmed and joined by "/".
QStringList keys(RecordSet &rs, const QStringList &cols = {u"KursNr"_s})
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList texts;
        for (const QString &c : cols)
            texts << rs.text(c).trimmed();
        out << texts.join(QLatin1Char('/'));
    }
    return out;
}

// Courses stored out of key order, so that positions and sort orders differ.
class RecordSetTest : public DbTest {
protected:
    void setUpOnDatabase() override
    {
        addKurs(u"K3"_s, u"IT"_s, u"Excel"_s, u"I"_s, u"Meier"_s, 100.5, 8.5);
        addKurs(u"K1"_s, u"Sprachen"_s, u"Englisch"_s, u"E"_s, QString(), 250.5, 16);
        addKurs(u"K2"_s, u"Qualität"_s, u"Öko-Audit"_s, u"A"_s, u"Özdemir"_s, 0, 4);
        conn = connect();
    }
    void TearDown() override
    {
        conn.close();
        DbTest::TearDown();
    }
    RecordSet table(const QString &name = u"Kurs"_s)
    {
        RecordSet rs;
        rs.openTable(conn, name);
        return rs;
    }
    RecordSet at(const QString &key, const QString &name = u"Kurs"_s)
    {
        RecordSet rs = table(name);
        EXPECT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, key))) << key.toStdString();
        return rs;
    }
    Connection conn;
};

TEST_P(RecordSetTest, BookmarksAreQueryPositionsAndMovesStopAtTheEnds)
{
    RecordSet rs = table();
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(keys(rs), (QStringList{"K3", "K1", "K2"}));
    rs.moveFirst();
    EXPECT_EQ(rs.bookmark(), 1);

    rs.sort(u"KursNr"_s);
    EXPECT_EQ(keys(rs), (QStringList{"K1", "K2", "K3"}));
    ASSERT_TRUE(rs.gotoBookmark(1));
    EXPECT_EQ(rs.text(u"KursNr"_s), u"K3    "_s);
    EXPECT_EQ(rs.absolutePosition(), 3);
    rs.moveNext();
    EXPECT_TRUE(rs.eof() && !rs.bof());
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.bookmark(), 0);

    // A second set of the same query names the same row by the same position.
    RecordSet other;
    other.openQuery(conn, u"select * from Kurs"_s);
    ASSERT_TRUE(other.gotoBookmark(3));
    EXPECT_EQ(other.text(u"KursNr"_s).trimmed(), u"K2"_s);

    rs.requery();
    EXPECT_EQ(rs.sortColumns(), u"KursNr"_s);
    EXPECT_EQ(keys(rs), (QStringList{"K1", "K2", "K3"}));
    ASSERT_TRUE(rs.gotoBookmark(3));
    EXPECT_EQ(rs.text(u"KursNr"_s).trimmed(), u"K2"_s);
    EXPECT_FALSE(rs.gotoBookmark(4) || rs.gotoBookmark(0));

    db().exec(u"DELETE FROM Kurs"_s);
    rs.requery();
    EXPECT_TRUE(rs.bof() && rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST_P(RecordSetTest, FixedWidthTextIsPaddedAndFoundWithoutBlanks)
{
    RecordSet rs = at(u"K1"_s);
    EXPECT_EQ(rs.text(u"KursNr"_s), u"K1    "_s);
    EXPECT_EQ(rs.text(u"Rubrik"_s).size(), 40);
    EXPECT_TRUE(rs.isNull(u"Referent"_s)); // null reads as empty text
    EXPECT_EQ(rs.text(u"Referent"_s), QString());

    // SQL equality with the typed value finds the blank-filled one.
    EXPECT_TRUE(conn.exists(u"SELECT KursNr FROM Kurs WHERE KursNr = ?"_s, {u"K1"_s}));
    EXPECT_FALSE(conn.exists(u"SELECT KursNr FROM Kurs WHERE KursNr = ?"_s, {u"k1"_s}));
    // Dates and yes/no values read back typed.
    addMitarbeiter(u"Ötzi, Otto"_s, u"4711"_s, QString(), u"O"_s, u"Logistik"_s);
    addPlan(u"K1"_s, u"Ötzi, Otto"_s, u"1"_s, QDate(2027, 1, 1), QDate(2027, 12, 31), u"1"_s, u"ZM"_s, true);
    RecordSet plan = table(u"Trainingsplan"_s);
    EXPECT_EQ(plan.date(u"Datum_von"_s), QDate(2027, 1, 1));
    EXPECT_TRUE(plan.boolean(u"Rechnung"_s) && !plan.boolean(u"Beurteilung"_s));
    if (isPostgres())
        return;
    // Dates another program wrote into an older file, whose table had no checks:
    // with a time part, none at all, or no date.
    db().exec(u"PRAGMA ignore_check_constraints = ON"_s);
    db().exec(u"UPDATE Trainingsplan SET Datum_von = '2027-03-04 10:00:00', Datum_bis = '2027-02-30'"_s);
    addPlan(u"K2"_s, u"Ötzi, Otto"_s, u"1"_s, QDate(), QDate(2028, 2, 29), u"1"_s, u"ZM"_s, false);
    plan = table(u"Trainingsplan"_s);
    plan.sort(u"KursNr"_s);
    EXPECT_EQ(plan.date(u"Datum_von"_s), QDate(2027, 3, 4));
    EXPECT_TRUE(plan.isNull(u"Datum_bis"_s));
    plan.moveNext();
    EXPECT_TRUE(plan.isNull(u"Datum_von"_s));
    EXPECT_EQ(plan.date(u"Datum_bis"_s), QDate(2028, 2, 29));
}

TEST_P(RecordSetTest, FindCloneAndFilter)
{
    RecordSet rs = table();
    rs.sort(u"KursNr"_s);
    const std::pair<Criterion, QStringList> cases[] = {
        // Case and umlauts as the search dialog's cases show; here several hits, nulls, one-letter columns.
        {Criterion::equals("Beschreibung", "excel"), {}},
        {Criterion::contains("Beschreibung", "l"), {"K1", "K3"}},
        {Criterion::contains("Referent", "e"), {"K2", "K3"}},
        {Criterion::contains("Beschreibung", "ö-"), {}},
        {Criterion::equals("Art", "A"), {"K2"}},
    };
    for (const auto &[crit, expected] : cases) {
        QStringList hits;
        for (rs.moveFirst(); rs.find(crit); rs.moveNext())
            hits << rs.text(u"KursNr"_s).trimmed();
        EXPECT_TRUE(rs.eof());
        EXPECT_EQ(hits, expected) << crit.column.toStdString() << " " << crit.value.toString().toStdString();
    }

    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("KursNr", "K2"), Criterion::equals("Art", "A")});
    ASSERT_EQ(copy.recordCount(), 1);
    ASSERT_TRUE(rs.gotoBookmark(copy.bookmark()));
    EXPECT_EQ(rs.text(u"KursNr"_s).trimmed(), u"K2"_s);
    EXPECT_EQ(rs.recordCount(), 3); // the original keeps all rows
    copy.filter({Criterion::equals("KursNr", "K9")});
    EXPECT_TRUE(copy.recordCount() == 0 && copy.eof());
}

TEST_P(RecordSetTest, GermanSortOrderInMemoryAndInSql)
{
    for (const char *n : {"Zander, Zoe", "Ärger, Anna", "Abel, Bert", "Öttl, Olga", "Ober, Otto", "Müller, Max",
                          "Mueller, Mia", "O'Neill, Sean", "abend, Alma", "Grot, Ida", "Große, Ute", "Grosjean, Ida"})
        addMitarbeiter(QString::fromUtf8(n), QString(), QString(), u"Ets"_s, u"Logistik"_s);
    // Case does not decide before the letters do; punctuation sorts before letters; ß is ss
    // (as s, Große would come before Grosjean).
    const QStringList expected{"Abel, Bert",    "abend, Alma", "Ärger, Anna",  "Grosjean, Ida",
                               "Große, Ute",    "Grot, Ida",   "Mueller, Mia", "Müller, Max",
                               "O'Neill, Sean", "Ober, Otto",  "Öttl, Olga",   "Zander, Zoe"};
    RecordSet rs = table(u"Mitarbeiter"_s);
    rs.sort(u"Name"_s);
    EXPECT_EQ(keys(rs, {u"Name"_s}), expected);
    EXPECT_EQ(rows(u"SELECT Name FROM Mitarbeiter ORDER BY "_s + conn.backend().germanOrder(u"Name"_s)), expected);
}

TEST_P(RecordSetTest, SortByListIsStableAndRejectsUnknownColumns)
{
    for (const char *n : {"Berg, Bea", "Adam, Al", "Cohn, Cid"})
        addMitarbeiter(QString::fromUtf8(n), QString(), QString(), u"Ets"_s, u"Einkauf"_s);
    for (const QString k : {"K3", "K1"})
        for (const QString n : {"Cohn, Cid", "Adam, Al", "Berg, Bea"})
            addPlan(k, n, n == QLatin1String("Adam, Al") ? "2" : "0");
    RecordSet rs = table(u"Trainingsplan"_s);
    rs.sort(u"Name,KursNr"_s);
    EXPECT_EQ(keys(rs, {"Name", "KursNr"}), (QStringList{"Adam, Al/K1", "Adam, Al/K3", "Berg, Bea/K1", "Berg, Bea/K3",
                                                         "Cohn, Cid/K1", "Cohn, Cid/K3"}));
    // Equal status: the order of the query result stays.
    rs.sort(u"Status"_s);
    EXPECT_EQ(keys(rs, {"Name", "KursNr"}), (QStringList{"Cohn, Cid/K3", "Berg, Bea/K3", "Cohn, Cid/K1", "Berg, Bea/K1",
                                                         "Adam, Al/K3", "Adam, Al/K1"}));
    // A course without costs stands before the free one, which is read before it.
    db().exec(u"UPDATE Kurs SET Kosten = NULL WHERE KursNr = 'K2'"_s);
    db().exec(u"UPDATE Kurs SET Kosten = 0 WHERE KursNr = 'K1'"_s);
    RecordSet kurse = table();
    kurse.sort(u"Kosten"_s);
    EXPECT_EQ(keys(kurse), (QStringList{"K2", "K1", "K3"}));
    EXPECT_EQ(dbErrorOf([&] { rs.sort(u"Name,Unbekannt"_s); }), 3265);
    EXPECT_EQ(rs.sortColumns(), u"Status"_s);
}

TEST_P(RecordSetTest, WritesByKeyAddAndDelete)
{
    RecordSet rs = at(u"K1"_s);
    // Another workstation changes another column of the same row: the write by key still goes through.
    connect().exec(u"UPDATE Kurs SET Referent = ? WHERE KursNr = ?"_s, {u"Neu"_s, u"K1"_s});
    rs.setField("Beschreibung", u"Englisch für Fortgeschrittene"_s);
    rs.setField("Kosten", 12.5);
    EXPECT_EQ(rs.text("Beschreibung").trimmed(), u"Englisch für Fortgeschrittene"_s);
    rs.update();
    EXPECT_EQ(rows(u"SELECT Beschreibung, Kosten, Referent FROM Kurs WHERE KursNr = 'K1'"_s),
              QStringList{u"Englisch für Fortgeschrittene/12.5/Neu"_s});

    // A new row, with an apostrophe in its key, is appended and current.
    rs.addNew();
    EXPECT_FALSE(rs.bof() || rs.eof());
    for (auto [col, value] : {std::pair{"KursNr", "O'K"}, {"Rubrik", "IT"}, {"Art", "I"}, {"Kosten", "9999,99"}})
        rs.setField(col, QString::fromUtf8(value));
    rs.update();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.bookmark(), 4);
    EXPECT_EQ(rs.text("KursNr"), u"O'K   "_s);
    EXPECT_NEAR(rs.number("Kosten"), 9999.99, 0.001);
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"O'K"}), 1);

    // Deleting leaves the cursor on the gap; the next move shows the following row.
    rs.requery();
    rs.sort("KursNr");
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K2")));
    rs.deleteCurrent();
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    EXPECT_EQ(rs.text("KursNr").trimmed(), u"K3"_s);
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K2"}), 0);

    // Cancelling a new row goes back to the row shown before.
    rs.addNew();
    rs.setField("KursNr", u"K9"_s);
    rs.cancelUpdate();
    EXPECT_EQ(rs.text("KursNr").trimmed(), u"K3"_s);
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K9"}), 0);
}

// While nobody else writes, a re-read comes from memory; it must give what a
// full read gives, row for row, for the window's set and for the search's.
TEST_P(RecordSetTest, RequeryWithoutOtherWritersEqualsAFullRead)
{
    RecordSet rs = table();
    rs.sort(u"Rubrik,KursNr"_s);
    // Each row with its position and every value, in the set's order. A
    // server gives its rows in no fixed order (a changed row moves in its
    // file): there the rows count, with their order only where sorted.
    auto dump = [&](RecordSet &set) {
        QStringList out;
        for (set.moveFirst(); !set.eof(); set.moveNext()) {
            QString row = isPostgres() ? QString() : QString::number(set.bookmark());
            for (int c = 0; c < set.columnCount(); ++c)
                row += u" %1=%2"_s.arg(set.column(c).name, set.value(c).toString());
            out << row;
        }
        if (isPostgres() && set.sortColumns().isEmpty())
            out.sort();
        return out;
    };
    auto sameAsFullRead = [&](const char *step) {
        SCOPED_TRACE(step);
        rs.requery();
        Connection fresh = connect(); // a full read, from no memory of earlier reads
        RecordSet search = rs.reread(), full, fullSearch;
        full.openTable(fresh, u"Kurs"_s);
        full.sort(u"Rubrik,KursNr"_s);
        fullSearch.openQuery(fresh, u"select * from Kurs"_s);
        EXPECT_EQ(dump(rs), dump(full));
        EXPECT_EQ(dump(search), dump(fullSearch));
    };
    auto edit = [&](const char *key, std::initializer_list<std::pair<const char *, QVariant>> fields) {
        rs.moveFirst();
        if (!rs.find(Criterion::equals("KursNr", key)))
            rs.addNew();
        for (const auto &[col, value] : fields)
            rs.setField(col, value);
        rs.update();
    };
    edit("K5", {{"KursNr", u"K5"_s}, {"Rubrik", u"IT"_s}, {"Dauer", u"2,5"_s}});
    edit("K3", {{"Kosten", u"12,34"_s}, {"Beschreibung", u"Excel für Profis  "_s}});
    edit("K1", {{"Referent", QString()}});
    rs.moveFirst();
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K2")));
    rs.deleteCurrent();
    sameAsFullRead("own writes only");

    Connection other = connect();
    addKurs(u"K0"_s, u"Ärger"_s, u"Konflikte"_s, u"I"_s);
    other.exec(u"UPDATE Kurs SET Referent = ? WHERE KursNr = ?"_s, {u"Neu"_s, u"K3"_s});
    other.exec(u"DELETE FROM Kurs WHERE KursNr = ?"_s, {u"K1"_s});
    edit("K5", {{"Art", u"E"_s}});
    sameAsFullRead("another workstation wrote");

    conn.exec(u"UPDATE Kurs SET Dauer = ? WHERE KursNr = ?"_s, {3, u"K5"_s});
    sameAsFullRead("the window's connection wrote outside the set");

    {
        Transaction tx(conn);
        edit("K5", {{"Art", u"I"_s}});
        rs.moveFirst();
        ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K3")));
        rs.deleteCurrent();
    } // rolled back: the table keeps both as they were
    sameAsFullRead("the save's transaction was rolled back");
}

// After a save the set shows what others wrote meanwhile. A save that nobody
// else's write preceded reads nothing again, on either engine; on a server
// the rows others changed are read again, and only those.
TEST_P(RecordSetTest, ASaveReadsAgainOnlyWhatOthersChanged)
{
    for (int i = 10; i < 310; ++i)
        addKurs(u"M%1"_s.arg(i), u"IT"_s, u"Kurs %1"_s.arg(i), u"I"_s);
    RecordSet rs = table();
    rs.sort(u"KursNr"_s);
    const auto readFor = [&](const std::function<void()> &act) {
        const quint64 before = conn.tableRowsRead();
        act();
        rs.requery();
        return conn.tableRowsRead() - before;
    };
    const auto save = [&](const char *key, const QString &referent) {
        rs.moveFirst();
        ASSERT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, QLatin1String(key))));
        rs.setField(u"Referent"_s, referent);
        rs.update();
    };
    EXPECT_EQ(readFor([&] { save("M100", u"eigene"_s); }), 0u);

    Connection other = connect();
    const quint64 read = readFor([&] {
        other.exec(u"INSERT INTO Kurs (KursNr, Rubrik, Beschreibung, Art) VALUES ('N1', 'IT', 'neu', 'I')"_s);
        other.exec(u"UPDATE Kurs SET Referent = 'anderswo' WHERE KursNr = 'M200'"_s);
        other.exec(u"DELETE FROM Kurs WHERE KursNr = 'M300'"_s);
        save("M101", u"zweite"_s);
    });
    if (isPostgres()) {
        EXPECT_EQ(read, 2u); // N1 and M200; M300 is gone, M101 was this set's own
    }
    EXPECT_EQ(rs.recordCount(), 303);
    EXPECT_EQ(keys(rs, {u"KursNr"_s, u"Referent"_s}).filter(QRegularExpression(u"/."_s)),
              (QStringList{u"K2/Özdemir"_s, u"K3/Meier"_s, u"M100/eigene"_s, u"M101/zweite"_s, u"M200/anderswo"_s}));
    rs.moveFirst();
    EXPECT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, u"N1"_s)));
    EXPECT_EQ(rs.text(u"Beschreibung"_s).trimmed(), u"neu"_s);
}

// The server keeps the log, whoever writes: psql too. Where the log cannot
// tell (entries cleared away, a table emptied at once, a new session after
// the old one was lost), the whole table is read again.
class ChangeLogTest : public RecordSetTest {};

TEST_P(ChangeLogTest, WritesOfAnyProgramAreSeenAndALostMarkReadsTheWholeTable)
{
    RecordSet rs = table();
    const auto readFor = [&](const std::function<void()> &act) {
        const quint64 before = conn.tableRowsRead();
        act();
        rs.requery();
        return conn.tableRowsRead() - before;
    };
    const QString schema = firstText(db(), u"SELECT current_schema()"_s);
    EXPECT_EQ(readFor([&] {
                  QProcess psql;
                  psql.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s,
                                         qEnvironmentVariable("ORV_TEST_PG_URI"), u"-c"_s,
                                         u"SET search_path TO %1; UPDATE Kurs SET Referent = 'psql' WHERE KursNr = "
                                         "'K1'"_s.arg(schema)});
                  ASSERT_TRUE(psql.waitForFinished(30000));
                  ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
              }),
              1u);
    ASSERT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, u"K1"_s)));
    EXPECT_EQ(rs.text(u"Referent"_s).trimmed(), u"psql"_s);

    // The clean-up of a later start takes entries older than a day, which
    // this set would need: it reads the whole table, then goes on by the log,
    // even while another program's transaction stays open across it.
    Connection elsewhere = connect();
    auto longRunning = std::make_unique<Transaction>(elsewhere);
    elsewhere.query(u"SELECT pg_current_xact_id()"_s)->next();
    EXPECT_EQ(readFor([&] {
                  db().exec(u"UPDATE Kurs SET Referent = 'alt' WHERE KursNr = 'K3'"_s);
                  db().exec(u"UPDATE Aenderung SET Zeit = now() - interval '25 hours'"_s);
                  changelog::tidy(db());
              }),
              3u);
    EXPECT_EQ(firstText(db(), u"SELECT count(*) FROM Aenderung"_s), u"0"_s);
    EXPECT_EQ(readFor([&] { db().exec(u"UPDATE Kurs SET Referent = 'neu' WHERE KursNr = 'K3'"_s); }), 1u);
    longRunning.reset();
    // The session was ended by the server: the new one reads the table whole.
    const QString pid = firstText(conn, u"SELECT pg_backend_pid()"_s);
    db().exec(u"SELECT pg_terminate_backend(?)"_s, {pid.toInt()});
    db().exec(u"UPDATE Kurs SET Referent = 'nach Neustart' WHERE KursNr = 'K2'"_s);
    EXPECT_EQ(readFor([&] {
                  try {
                      rs.requery();
                  } catch (const DbError &) {
                      // Met before the loss was noticed: said once, the next action connects anew.
                  }
              }),
              3u);
    rs.moveFirst();
    ASSERT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, u"K2"_s)));
    EXPECT_EQ(rs.text(u"Referent"_s).trimmed(), u"nach Neustart"_s);
    // Emptied at once by another program.
    EXPECT_EQ(readFor([&] { db().exec(u"TRUNCATE Kurs CASCADE"_s); }), 0u);
    EXPECT_EQ(rs.recordCount(), 0);
}

// A read of many rows comes from a server in batches: the same rows and
// values, nulls, dates and yes/no values included, as one row at a time.
TEST_P(RecordSetTest, AReadOfManyRowsGivesTheSameValuesAsOneOfFew)
{
    const QString date =
        isPostgres() ? u"DATE '2020-01-01' + i % 2000"_s : u"date('2020-01-01', '+' || (i % 2000) || ' days')"_s;
    conn.exec(
        u"INSERT INTO Trainingsplan (KursNr, Name, Datum_von, Rechnung, Bemerkung, Status) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000) "
        "SELECT 'K' || (i % 997), 'Name ' || i, CASE WHEN i % 11 = 0 THEN NULL ELSE %1 END, CASE WHEN i % 7 > 0 THEN i % 3 = 0 END, "
        "CASE WHEN i % 13 = 0 THEN NULL ELSE 'Bemerkung ' || (i % 4001) END, '0' FROM n"_s.arg(date));
    QByteArray seen[2];
    for (const qint64 expected : {0, 45000}) {
        RecordSet rs;
        rs.openQuery(conn, u"SELECT * FROM Trainingsplan ORDER BY Name"_s, {}, expected);
        ASSERT_EQ(rs.recordCount(), 45000);
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            for (int c = 0; c < rs.columnCount(); ++c)
                h.addData((rs.value(c).toString() + u'|').toUtf8());
        seen[expected ? 1 : 0] = h.result();
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_P(RecordSetTest, ConflictAndValueErrorsCarryTheirNumbers)
{
    RecordSet gone = at(u"K3"_s), rs = at(u"K1"_s), plan = table(u"Trainingsplan"_s);
    connect().exec(u"DELETE FROM Kurs WHERE KursNr = ?"_s, {u"K3"_s});
    // Each step leaves its set as the window's "Rückgängig" does.
    const struct {
        const char *what;
        RecordSet &rs;
        std::vector<std::pair<const char *, QString>> fields; // "": add a new row first
        long number;
    } cases[] = {
        {"changed by another workstation", gone, {{"Beschreibung", "x"}}, ErrRowGone},
        {"longer than its column", rs, {{"KursNr", "K1234567"}}, ErrBadValue},
        {"not a number", rs, {{"Kosten", "abc"}}, ErrBadValue},
        {"the same key added first elsewhere", rs, {{"", ""}, {"KursNr", "K2"}}, ErrDuplicateKey},
        {"no such day",
         plan,
         {{"", ""}, {"KursNr", "K1"}, {"Name", "Abel, Bert"}, {"Datum_von", "31.02.2027"}},
         ErrBadValue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[col, value] : c.fields)
            *col ? c.rs.setField(col, value) : c.rs.addNew();
        EXPECT_EQ(dbErrorOf([&] { c.rs.update(); }), c.number);
        c.rs.cancelUpdate();
    }
    EXPECT_EQ(dbErrorOf([&] { gone.deleteCurrent(); }), ErrRowGone);
    EXPECT_EQ(rows(u"SELECT KursNr, Beschreibung FROM Kurs ORDER BY KursNr"_s),
              (QStringList{"K1/Englisch", "K2/Öko-Audit"}));

    // A statement that fails after thousands of rows: the error reaches the caller, no half-read set stays.
    Connection conn = connect();
    RecordSet failing;
    EXPECT_THROW(failing.openQuery(conn,
                                   u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "SELECT 'x' || i, abs(CASE WHEN i = 15000 THEN -9223372036854775807 - 1 "
                                   "ELSE i END) FROM n"_s),
                 DbError);
    EXPECT_FALSE(failing.isOpen());

    // A two-digit year reads as in the windows: 00-29 in this century, the rest in the last.
    plan.addNew();
    for (auto [col, value] :
         {std::pair{"KursNr", "K1"}, {"Name", "Zander, Zoe"}, {"Datum_von", "1.12.26"}, {"Datum_bis", "31.12.85"}})
        plan.setField(col, QString::fromUtf8(value));
    plan.update();
    EXPECT_EQ(rows(u"SELECT Name, Datum_von, Datum_bis FROM Trainingsplan"_s),
              QStringList{u"Zander, Zoe/2026-12-01/1985-12-31"_s});
}

// A window writes every field of its copy; only what the user changed may
// reach the table, so that two workstations keep their changes to different
// columns of one row. The same column: the later save wins.
TEST_P(RecordSetTest, SaveWritesOnlyWhatChangedSinceReading)
{
    // An amount without an exact binary form: unchanged at the column's precision.
    db().exec(u"UPDATE Kurs SET Kosten = 12.34 WHERE KursNr = 'K3'"_s);
    Connection b = connect();
    RecordSet first = at(u"K3"_s), second;
    second.openTable(b, u"Kurs"_s);
    ASSERT_TRUE(second.find(Criterion::equals("KursNr", "K3")));
    auto writeAll = [](RecordSet &rs, const QString &column, const QVariant &value) {
        for (int c = 0; c < rs.columnCount(); ++c)
            rs.setField(c, rs.column(c).name == column ? value : rs.value(c));
        rs.update();
    };
    writeAll(second, u"Kosten"_s, 120.5);
    writeAll(first, u"Beschreibung"_s, u"Excel I"_s); // its Kosten of 12,34 untouched
    writeAll(second, u"Referent"_s, u"Schulz"_s);
    EXPECT_EQ(rows(u"SELECT Beschreibung, Referent, Kosten, Dauer FROM Kurs WHERE KursNr = 'K3'"_s),
              QStringList{u"Excel I/Schulz/120.5/8.5"_s});
    writeAll(first, u"Kosten"_s, 130.5);
    EXPECT_EQ(rows(u"SELECT Kosten FROM Kurs WHERE KursNr = 'K3'"_s), QStringList{u"130.5"_s});

    // Nothing changed: nothing written, but a row deleted meanwhile is still reported.
    b.exec(u"DELETE FROM Kurs WHERE KursNr = ?"_s, {u"K3"_s});
    EXPECT_EQ(dbErrorOf([&] { writeAll(first, QString(), QVariant()); }), ErrRowGone);
}

TEST_P(RecordSetTest, TransactionsRollBackTogether)
{
    addMitarbeiter(u"Abel, Bert"_s, QString(), QString(), u"Ets"_s, u"Einkauf"_s);
    addPlan(u"K1"_s, u"Abel, Bert"_s);
    EXPECT_EQ(dbErrorOf([&] {
                  Transaction tx(conn);
                  conn.exec(u"DELETE FROM Trainingsplan WHERE KursNr = ?"_s, {u"K1"_s});
                  conn.exec(u"INSERT INTO Kurs (KursNr) VALUES (?)"_s, {u"K2"_s}); // duplicate
                  tx.commit();
              }),
              ErrDuplicateKey);
    EXPECT_EQ(count("Trainingsplan"), 1);
    // The connection that failed is clean: its next write goes through on its own.
    EXPECT_FALSE(conn.backend().inTransaction());
    conn.exec(u"DELETE FROM Trainingsplan WHERE KursNr = ?"_s, {u"K1"_s});
    EXPECT_EQ(count("Trainingsplan"), 0);
}

// The commit itself fails, after every statement went through: on SQLite a
// workstation still reading holds its lock past the wait, on PostgreSQL a key
// checked only at the commit is taken. The rows and the edit are as before
// the save, and the same save once the cause is gone writes.
TEST_P(RecordSetTest, AFailedCommitLeavesTheRowsAndTheEditAsBeforeTheSave)
{
    Connection reader;
    std::unique_ptr<Cursor> reading;
    std::function<void()> block, release;
    if (isPostgres()) {
        conn.exec(u"ALTER TABLE Kurs ADD CONSTRAINT kurs_text_einmal UNIQUE (Beschreibung) "
                  "DEFERRABLE INITIALLY DEFERRED"_s);
        block = [] {}; // the text the save writes is another course's
        release = [&] { db().exec(u"UPDATE Kurs SET Beschreibung = ? WHERE KursNr = ?"_s, {u"Tabellen"_s, u"K3"_s}); };
    } else {
        conn.exec(u"PRAGMA busy_timeout = 50"_s);
        reader = connect();
        block = [&] {
            reading = reader.query(u"SELECT KursNr FROM Kurs"_s);
            ASSERT_TRUE(reading->next());
        };
        release = [&] { reading.reset(); };
    }
    RecordSet rs = at(u"K1"_s);
    QString said;
    auto save = [&] {
        said = dbErrorText([&] {
            Transaction tx(conn);
            rs.update();
            tx.commit();
        });
        return said.isEmpty();
    };

    block();
    rs.setField("Beschreibung", u"Excel"_s);
    ASSERT_FALSE(save());
    EXPECT_TRUE(rs.isEditing());
    EXPECT_EQ(rs.text("Beschreibung").trimmed(), u"Excel"_s);
    rs.cancelUpdate();
    EXPECT_EQ(rs.text("Beschreibung").trimmed(), u"Englisch"_s);
    rs.setField("Beschreibung", u"Excel"_s);
    release();
    ASSERT_TRUE(save()) << said.toStdString();
    EXPECT_EQ(rows(u"SELECT Beschreibung FROM Kurs WHERE KursNr = 'K1'"_s), QStringList{u"Excel"_s});

    // A new row whose commit fails is not among the rows; the set goes on adding it.
    block();
    rs.addNew();
    for (auto [col, value] : {std::pair{"KursNr", "K9"}, {"Beschreibung", "Excel"}, {"Art", "I"}})
        rs.setField(col, QString::fromUtf8(value));
    ASSERT_FALSE(save());
    EXPECT_TRUE(rs.isAdding());
    EXPECT_EQ(rs.text("KursNr").trimmed(), u"K9"_s);
    rs.cancelUpdate();
    EXPECT_EQ(rs.text("KursNr").trimmed(), u"K1"_s);
    EXPECT_EQ(keys(rs), (QStringList{"K3", "K1", "K2"}));
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K9"}), 0);
    release();
}

ORV_DB_TEST_SUITE(RecordSetTest);
ORV_POSTGRES_TEST_SUITE(ChangeLogTest);

// The file database alone: opening failures, locking, the journal, and big columns.
class ConnectionTest : public orv::test::OrvTest {
protected:
    QString file() const { return tempPath() + u"/orv.mdb"_s; }
    Connection create() { return orv::test::newDatabase(file()); }
};

// Opening failures never leave a half-open connection.
TEST_F(ConnectionTest, FileFailuresAreReportedAsErrors)
{
    Connection c;
    EXPECT_THROW(c.open(ConnectionTarget::sqliteFile(tempPath() + u"/fehlt/orv.mdb"_s)), DbError);
    EXPECT_FALSE(c.isOpen());

    // A legacy Jet file under the same name.
    ASSERT_TRUE(
        orv::test::writeFile(file(), QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, 'x')));
    EXPECT_EQ(dbErrorText([&] { c.open(ConnectionTarget::sqliteFile(file())); }),
              u"26 Die Datei ist keine Datenbank, die ORV öffnen kann."_s);
    EXPECT_FALSE(c.isOpen());
}

// A workstation that only reads holds the file while its read runs; a commit
// that cannot wait for it says the database is in use, not that it is written.
TEST_F(ConnectionTest, ALockHeldByAReaderIsNotCalledWriting)
{
    Connection writer = create(), reader;
    reader.open(ConnectionTarget::sqliteFile(file()));
    writer.exec(u"INSERT INTO Kurs (KursNr, Art) VALUES ('K1', 'I'), ('K2', 'I')"_s);
    writer.exec(u"PRAGMA busy_timeout = 50"_s);
    auto reading = reader.query(u"SELECT KursNr FROM Kurs"_s);
    ASSERT_TRUE(reading->next());
    EXPECT_EQ(dbErrorText([&] {
                  Transaction tx(writer);
                  writer.exec(u"UPDATE Kurs SET Art = 'E'"_s);
                  tx.commit();
              }),
              QString::number(SQLITE_BUSY)
                  + u" Die Datenbank ist gesperrt, ein anderer Arbeitsplatz benutzt sie gerade."_s);
}

// The rollback journal with full syncs, not WAL: the file may sit on a network share.
// (That a second writer waits for the first, the two-workstation check shows.)
TEST_F(ConnectionTest, TheFileKeepsARollbackJournalAndOpensInPlainSqlite)
{
    create().close();
    Connection b;
    b.open(ConnectionTarget::sqliteFile(file()));
    b.exec(u"INSERT INTO Kurs (KursNr) VALUES (?)"_s, {u"A1"_s});
    EXPECT_EQ(orv::test::firstText(b, u"PRAGMA journal_mode"_s), u"delete"_s);
    EXPECT_EQ(orv::test::firstText(b, u"PRAGMA synchronous"_s), u"2"_s); // FULL
    b.close();
    EXPECT_FALSE(QFile::exists(file() + u"-wal"_s));
    // The plain sqlite3 library, without ORV's collation, reads and writes the file.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(raw,
                                "UPDATE Kurs SET Beschreibung = 'roh' WHERE KursNr = 'A1';"
                                "INSERT INTO Mitarbeiter (Name, Kategorie, Bereich) VALUES ('Roh, Ria', 'Ets', 'E');"
                                "SELECT Name FROM Mitarbeiter ORDER BY Name; SELECT * FROM Kurs ORDER BY KursNr;"
                                "PRAGMA integrity_check",
                                nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
}

// A column whose values hardly repeat stops looking for repeats while the
// rows are read; finding, filtering and sorting must not notice.
TEST_F(ConnectionTest, ColumnsOfMostlyDistinctValuesStillFindAndSortEqualTexts)
{
    Connection c = create();
    c.exec(u"INSERT INTO Trainingsplan (KursNr, Name, Bemerkung, Status) "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140000) "
           "SELECT 'K' || (i % 50), 'Name ' || i, "
           "CASE WHEN i % 20000 = 7 THEN 'Gleich' ELSE 'Bemerkung ' || i END, '0' FROM n"_s);
    RecordSet rs;
    rs.openTable(c, u"Trainingsplan"_s);
    ASSERT_EQ(rs.recordCount(), 140000);
    const QStringList equal{"Name 7",     "Name 20007",  "Name 40007", "Name 60007",
                            "Name 80007", "Name 100007", "Name 120007"};
    QStringList hits;
    for (rs.moveFirst(); rs.find(Criterion::equals("Bemerkung", "Gleich")); rs.moveNext())
        hits << rs.text("Name").trimmed();
    EXPECT_EQ(hits, equal);
    rs.sort(u"Bemerkung"_s);
    hits.clear();
    for (rs.moveLast(); hits.size() < equal.size(); rs.movePrevious())
        hits.prepend(rs.text("Name").trimmed());
    EXPECT_EQ(hits, equal);
    EXPECT_EQ(rs.text("Bemerkung").trimmed(), u"Bemerkung 99999"_s);
    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("Bemerkung", "Gleich"), Criterion::equals("Name", "Name 40007")});
    EXPECT_EQ(copy.recordCount(), 1);
}

// Every form of address libpq takes, shown without its secrets.
TEST(ConnectionTarget, DisplayNameHidesPasswords)
{
    const struct {
        const char *address, *shown;
    } cases[] = {
        {"postgresql://ute:geheim@db.example:5432/orv", "postgresql://ute@db.example:5432/orv"},
        {"postgresql://db/orv?user=ute&password=geheim", "postgresql://db/orv?user=ute"},
        {"postgres://db/orv?sslpassword=geheim&sslmode=require", "postgres://db/orv?sslmode=require"},
        {"postgresql://db/orv?pass%77ord=geheim", "postgresql://db/orv"},
        // libpq's key=value form, rebuilt in libpq's order of the settings.
        {"host=db.example dbname=orv user=ute password=geheim", "user=ute dbname=orv host=db.example"},
        {"password=geheim host=db.example", "host=db.example"},
        // Blanks around "=", quoted values with blanks, quotes and backslashes.
        {"host = db.example  password = 'ge heim\\'s\\\\'  dbname= orv", "dbname=orv host=db.example"},
        {"host=db application_name='Schulung Nord' sslkey='/k\\'s' sslpassword=geheim",
         "host=db application_name='Schulung Nord' sslkey='/k\\'s'"},
        // libpq cannot read it either: nothing from the secret's name on.
        {"host=db.example password='geheim", "host=db.example …"},
        {"host=db.example PASSWORD=geheim", "host=db.example …"},
        {"host=db.example passwordgeheim", "host=db.example …"},
        // A name alone is the database's.
        {"orv", "orv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const ConnectionTarget t = ConnectionTarget::postgres(QString::fromUtf8(c.address));
        EXPECT_EQ(t.displayName(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(t.displayName().contains(u"geheim"_s, Qt::CaseInsensitive));
    }
    EXPECT_EQ(ConnectionTarget::fromString("postgresql://db/orv").kind, BackendKind::Postgres);
    EXPECT_EQ(ConnectionTarget::fromString("/daten/orv.mdb").kind, BackendKind::Sqlite);
    // The key=value form names a server too (orvdb takes it on its command line).
    EXPECT_EQ(ConnectionTarget::fromString(" host=db dbname=orv password=geheim").kind, BackendKind::Postgres);
    EXPECT_EQ(ConnectionTarget::fromString("DBNAME = orv").kind, BackendKind::Postgres);
    EXPECT_EQ(ConnectionTarget::fromString("/daten/a=b/orv.mdb").kind, BackendKind::Sqlite);
}

} // namespace
