#include "data/dberror.h"
#include "data/dbtext.h"
#include "data/recordset.h"
#include "data/schema.h"
#include "data/sqlitebackend.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <limits>
#include <sqlite3.h>
#include <thread>

using namespace orv::data;
using orv::test::DbTest;

namespace {

class RecordSetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addKurs(u"K3"_s, u"IT"_s, u"Excel"_s, u"I"_s, u"Meier"_s, 100, 8);
        addKurs(u"K1"_s, u"Sprachen"_s, u"Englisch"_s, u"E"_s, QString(), 250.5, 16);
        addKurs(u"K2"_s, u"Qualität"_s, u"Öko-Audit"_s, u"A"_s, u"Özdemir"_s, 0, 4);
    }
    // The KursNr of every row in the set's current order, trimmed.
    static QStringList keys(RecordSet &rs, const QString &col = u"KursNr"_s)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.text(col).trimmed();
        return out;
    }
};

TEST_P(RecordSetTest, BookmarksAreQueryPositionsAndSurviveSortAndRequery)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(keys(rs), (QStringList{"K3", "K1", "K2"}));
    rs.moveFirst();
    EXPECT_EQ(rs.bookmark(), 1);

    rs.sort(u"KursNr"_s);
    EXPECT_EQ(keys(rs), (QStringList{"K1", "K2", "K3"}));
    ASSERT_TRUE(rs.gotoBookmark(1));
    EXPECT_EQ(rs.text(u"KursNr"_s), u"K3    "_s);
    EXPECT_EQ(rs.absolutePosition(), 3);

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
    EXPECT_FALSE(rs.gotoBookmark(4));
    EXPECT_FALSE(rs.gotoBookmark(0));
}

TEST_P(RecordSetTest, MovesStopAtBofAndEof)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    rs.sort(u"KursNr"_s);
    rs.moveLast();
    EXPECT_EQ(rs.text(u"KursNr"_s).trimmed(), u"K3"_s);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.bof());
    rs.moveLast();
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.bookmark(), 0);

    db().exec(u"DELETE FROM Kurs"_s);
    rs.requery();
    EXPECT_TRUE(rs.bof() && rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST_P(RecordSetTest, FixedWidthTextIsPaddedAndFoundWithoutBlanks)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    ASSERT_TRUE(rs.find(Criterion::equals(u"KursNr"_s, u"K1"_s)));
    EXPECT_EQ(rs.text(u"KursNr"_s), u"K1    "_s);
    EXPECT_EQ(rs.text(u"Rubrik"_s).size(), 40);
    EXPECT_EQ(rs.column(rs.columnIndex(u"Rubrik"_s)).definedSize, 40);
    EXPECT_TRUE(rs.isNull(u"Referent"_s)); // null reads as empty text
    EXPECT_EQ(rs.text(u"Referent"_s), QString());

    // SQL equality with the typed value finds the blank-filled one.
    EXPECT_TRUE(conn.exists(u"SELECT KursNr FROM Kurs WHERE KursNr = ?"_s, {u"K1"_s}));
    EXPECT_FALSE(conn.exists(u"SELECT KursNr FROM Kurs WHERE KursNr = ?"_s, {u"k1"_s}));

    addMitarbeiter(u"Ötzi, Otto"_s, u"4711"_s, QString(), u"O"_s, u"Logistik"_s);
    addPlan(u"K1"_s, u"Ötzi, Otto"_s, u"1"_s, QDate(2027, 1, 1), QDate(2027, 12, 31), u"1"_s, u"ZM"_s);
    RecordSet emp;
    emp.openTable(conn, u"Mitarbeiter"_s);
    EXPECT_EQ(emp.text(u"Kategorie"_s), u"O  "_s);
    RecordSet plan;
    plan.openTable(conn, u"Trainingsplan"_s);
    EXPECT_EQ(plan.text(u"Quelle"_s), u"ZM "_s);
    EXPECT_EQ(plan.date(u"Datum_von"_s), QDate(2027, 1, 1));
    EXPECT_EQ(plan.column(plan.columnIndex(u"Datum_von"_s)).type, ColType::Date);
    EXPECT_FALSE(plan.boolean(u"Rechnung"_s));
}

TEST_P(RecordSetTest, FindCloneAndFilter)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    rs.sort(u"KursNr"_s);

    struct Case {
        Criterion crit;
        QStringList hits;
    };
    const std::vector<Case> cases{
        {Criterion::equals("Beschreibung", "Excel"), {"K3"}},
        {Criterion::equals("Beschreibung", "excel"), {}},     // equality keeps case
        {Criterion::contains("Beschreibung", "ÖKO"), {"K2"}}, // containment ignores case, umlauts too
        {Criterion::contains("Beschreibung", "l"), {"K1", "K3"}},
        {Criterion::contains("Referent", "e"), {"K2", "K3"}},
        {Criterion::contains("Referent", "öZDEM"), {"K2"}},
        {Criterion::contains("Beschreibung", "o-aUDIT"), {"K2"}},
        {Criterion::contains("Beschreibung", "ö-"), {}},
        {Criterion::equals("Art", "A"), {"K2"}},
    };
    for (const Case &c : cases) {
        QStringList hits;
        rs.moveFirst();
        while (rs.find(c.crit)) {
            hits << rs.text(u"KursNr"_s).trimmed();
            rs.moveNext();
        }
        EXPECT_TRUE(rs.eof());
        EXPECT_EQ(hits, c.hits) << c.crit.column.toStdString() << " " << c.crit.value.toString().toStdString();
    }

    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("KursNr", "K2"), Criterion::equals("Art", "A")});
    ASSERT_EQ(copy.recordCount(), 1);
    ASSERT_TRUE(rs.gotoBookmark(copy.bookmark()));
    EXPECT_EQ(rs.text(u"KursNr"_s).trimmed(), u"K2"_s);
    EXPECT_EQ(rs.recordCount(), 3); // the original keeps all rows
    copy.filter({Criterion::equals("KursNr", "K9")});
    EXPECT_EQ(copy.recordCount(), 0);
    EXPECT_TRUE(copy.eof());
}

TEST_P(RecordSetTest, GermanSortOrderInMemoryAndInSql)
{
    const QStringList names{"Zander, Zoe",  "Ärger, Anna",   "Abel, Bert",  "Öttl, Olga", "Ober, Otto", "Müller, Max",
                            "Mueller, Mia", "O'Neill, Sean", "abend, Alma", "Grot, Ida",  "Große, Ute"};
    for (const QString &n : names)
        addMitarbeiter(n, QString(), QString(), u"Ets"_s, u"Logistik"_s);
    // Case does not decide before the letters do; punctuation sorts before letters; ß is ss.
    const QStringList expected{"Abel, Bert", "abend, Alma",  "Ärger, Anna", "Große, Ute",
                               "Grot, Ida",  "Mueller, Mia", "Müller, Max", "O'Neill, Sean",
                               "Ober, Otto", "Öttl, Olga",   "Zander, Zoe"};

    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Mitarbeiter"_s);
    rs.sort(u"Name"_s);
    EXPECT_EQ(keys(rs, u"Name"_s), expected);

    auto cur = conn.query(u"SELECT Name FROM Mitarbeiter ORDER BY "_s + conn.backend().germanOrder(u"Name"_s));
    QStringList sqlOrder;
    while (cur->next()) {
        const auto b = cur->textBytes(0);
        sqlOrder << QString::fromUtf8(b.data(), qsizetype(b.size())).trimmed();
    }
    EXPECT_EQ(sqlOrder, expected);
}

TEST_P(RecordSetTest, SortByListIsStableAndRejectsUnknownColumns)
{
    addMitarbeiter(u"Berg, Bea"_s, QString(), QString(), u"I/C"_s, u"Einkauf"_s);
    addMitarbeiter(u"Adam, Al"_s, QString(), QString(), u"Ets"_s, u"Einkauf"_s);
    addMitarbeiter(u"Cohn, Cid"_s, QString(), QString(), u"Ets"_s, u"Einkauf"_s);
    for (const QString k : {"K3", "K1"})
        for (const QString n : {"Cohn, Cid", "Adam, Al", "Berg, Bea"})
            addPlan(k, n, n == QLatin1String("Adam, Al") ? "2" : "0");
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Trainingsplan"_s);
    rs.sort(u"Name,KursNr"_s);
    QStringList got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("Name").trimmed() + "/" + rs.text("KursNr").trimmed();
    EXPECT_EQ(got, (QStringList{"Adam, Al/K1", "Adam, Al/K3", "Berg, Bea/K1", "Berg, Bea/K3", "Cohn, Cid/K1",
                                "Cohn, Cid/K3"}));
    // Equal status: the order of the query result stays.
    rs.sort(u"Status"_s);
    got.clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("Name").trimmed() + "/" + rs.text("KursNr").trimmed();
    EXPECT_EQ(got, (QStringList{"Cohn, Cid/K3", "Berg, Bea/K3", "Cohn, Cid/K1", "Berg, Bea/K1", "Adam, Al/K3",
                                "Adam, Al/K1"}));
    // A course without costs stands before the free one.
    db().exec(u"UPDATE Kurs SET Kosten = NULL WHERE KursNr = 'K1'"_s);
    RecordSet kurse;
    kurse.openTable(conn, u"Kurs"_s);
    kurse.sort(u"Kosten"_s);
    EXPECT_EQ(keys(kurse), (QStringList{"K1", "K2", "K3"}));
    try {
        rs.sort(u"Name,Unbekannt"_s);
        FAIL() << "unknown column accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 3265);
    }
    EXPECT_EQ(rs.sortColumns(), u"Status"_s);
}

TEST_P(RecordSetTest, WritesByKeyAddAndDelete)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K1")));
    // Another workstation changes another column of the same row: the write by key still goes through.
    Connection other = connect();
    other.exec(u"UPDATE Kurs SET Referent = ? WHERE KursNr = ?"_s, {u"Neu"_s, u"K1"_s});
    rs.setField("Beschreibung", u"Englisch für Fortgeschrittene"_s);
    rs.setField("Kosten", 12.5);
    EXPECT_EQ(rs.text("Beschreibung").trimmed(), u"Englisch für Fortgeschrittene"_s);
    rs.update();
    auto cur = conn.query(u"SELECT Beschreibung, Kosten, Referent FROM Kurs WHERE KursNr = ?"_s, {"K1"});
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(QString::fromUtf8(cur->textBytes(0).data(), 80).trimmed(), u"Englisch für Fortgeschrittene"_s);
    EXPECT_DOUBLE_EQ(cur->real(1), 12.5);
    EXPECT_EQ(QString::fromUtf8(cur->textBytes(2).data(), 3), u"Neu"_s);
    cur.reset();

    // A new row, with an apostrophe in its key, is appended and current.
    rs.addNew();
    EXPECT_FALSE(rs.bof() || rs.eof());
    rs.setField("KursNr", u"O'K"_s);
    rs.setField("Rubrik", u"IT"_s);
    rs.setField("Art", u"I"_s);
    rs.setField("Kosten", u"9999,99"_s);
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
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Kurs"));
    rs.sort(QStringLiteral("Rubrik,KursNr"));
    auto sameAsFullRead = [&](const char *step) {
        SCOPED_TRACE(step);
        rs.requery();
        RecordSet search = rs.reread();
        Connection fresh = connect();
        RecordSet full, fullSearch;
        full.openTable(fresh, QStringLiteral("Kurs"));
        full.sort(QStringLiteral("Rubrik,KursNr"));
        fullSearch.openQuery(fresh, QStringLiteral("select * from Kurs"));
        for (auto [got, want] : {std::pair{&rs, &full}, std::pair{&search, &fullSearch}}) {
            ASSERT_EQ(got->recordCount(), want->recordCount());
            for (got->moveFirst(), want->moveFirst(); !want->eof(); got->moveNext(), want->moveNext()) {
                EXPECT_EQ(got->bookmark(), want->bookmark());
                for (int c = 0; c < want->columnCount(); ++c)
                    EXPECT_EQ(got->value(c), want->value(c))
                        << want->column(c).name.toStdString() << " of " << want->text(0).toStdString();
            }
        }
    };
    auto edit = [&](const char *key, std::initializer_list<std::pair<const char *, QVariant>> fields) {
        rs.moveFirst();
        ASSERT_TRUE(rs.find(Criterion::equals("KursNr", key)));
        for (const auto &[col, value] : fields)
            rs.setField(col, value);
        rs.update();
    };
    rs.addNew();
    rs.setField("KursNr", QStringLiteral("K5"));
    rs.setField("Rubrik", QStringLiteral("IT"));
    rs.setField("Dauer", QStringLiteral("2,5"));
    rs.update();
    edit("K3", {{"Kosten", QStringLiteral("12,34")}, {"Beschreibung", QStringLiteral("Excel für Profis  ")}});
    edit("K1", {{"Referent", QString()}});
    rs.moveFirst();
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K2")));
    rs.deleteCurrent();
    sameAsFullRead("own writes only");

    Connection other = connect();
    addKurs(QStringLiteral("K0"), QStringLiteral("Ärger"), QStringLiteral("Konflikte"), QStringLiteral("I"));
    other.exec(QStringLiteral("UPDATE Kurs SET Referent = ? WHERE KursNr = ?"),
               {QStringLiteral("Neu"), QStringLiteral("K3")});
    other.exec(QStringLiteral("DELETE FROM Kurs WHERE KursNr = ?"), {QStringLiteral("K1")});
    edit("K5", {{"Art", QStringLiteral("E")}});
    sameAsFullRead("another workstation wrote");

    conn.exec(QStringLiteral("UPDATE Kurs SET Dauer = ? WHERE KursNr = ?"), {3, QStringLiteral("K5")});
    sameAsFullRead("the window's connection wrote outside the set");

    {
        Transaction tx(conn);
        edit("K5", {{"Art", QStringLiteral("I")}});
        rs.moveFirst();
        ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K3")));
        rs.deleteCurrent();
    } // rolled back: the table keeps both as they were
    sameAsFullRead("the save's transaction was rolled back");
}

TEST_P(RecordSetTest, ConflictAndValueErrorsCarryTheirNumbers)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, u"Kurs"_s);
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K3")));
    Connection other = connect();
    other.exec(u"DELETE FROM Kurs WHERE KursNr = ?"_s, {u"K3"_s});

    auto expectError = [](long number, const std::function<void()> &f) {
        try {
            f();
            ADD_FAILURE() << "no error, expected " << number;
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), number) << e.description().toStdString();
        }
    };
    rs.setField("Beschreibung", u"x"_s);
    expectError(ErrRowGone, [&] { rs.update(); });
    rs.cancelUpdate();
    expectError(ErrRowGone, [&] { rs.deleteCurrent(); });

    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K1"))
                || (rs.moveFirst(), rs.find(Criterion::equals("KursNr", "K1"))));
    rs.setField("KursNr", u"K1234567"_s); // longer than its column
    expectError(ErrBadValue, [&] { rs.update(); });
    rs.cancelUpdate();
    rs.setField("Kosten", u"abc"_s);
    expectError(ErrBadValue, [&] { rs.update(); });
    rs.cancelUpdate();
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K1"}), 1);

    // Another workstation added the same key first.
    rs.addNew();
    rs.setField("KursNr", u"K2"_s);
    expectError(ErrDuplicateKey, [&] { rs.update(); });
    rs.cancelUpdate();

    RecordSet plan;
    plan.openTable(conn, u"Trainingsplan"_s);
    plan.addNew();
    plan.setField("KursNr", u"K1"_s);
    plan.setField("Name", u"Abel, Bert"_s);
    plan.setField("Datum_von", u"31.02.2027"_s);
    expectError(ErrBadValue, [&] { plan.update(); });
    plan.setField("Datum_von", u"28.02.2027"_s);
    plan.update();
    plan.requery();
    EXPECT_EQ(plan.date("Datum_von"), QDate(2027, 2, 28));
    EXPECT_TRUE(plan.isNull("Datum_bis"));

    // A two-digit year reads as in the windows: 00-29 in this century, the rest in the last.
    plan.addNew();
    plan.setField("KursNr", QStringLiteral("K1"));
    plan.setField("Name", QStringLiteral("Zander, Zoe"));
    plan.setField("Datum_von", QStringLiteral("1.12.26"));
    plan.setField("Datum_bis", QStringLiteral("31.12.85"));
    plan.update();
    plan.requery();
    ASSERT_TRUE(plan.find(Criterion::equals("Name", "Zander, Zoe")));
    EXPECT_EQ(plan.date("Datum_von"), QDate(2026, 12, 1));
    EXPECT_EQ(plan.date("Datum_bis"), QDate(1985, 12, 31));
}

// A window writes every field of its copy; only what the user changed may
// reach the table, so that two workstations keep their changes to different
// columns of one row. The same column: the later save wins.
TEST_P(RecordSetTest, SaveWritesOnlyWhatChangedSinceReading)
{
    Connection a = connect(), b = connect();
    RecordSet first, second;
    first.openTable(a, u"Kurs"_s);
    second.openTable(b, u"Kurs"_s);
    ASSERT_TRUE(first.find(Criterion::equals("KursNr", "K3")));
    ASSERT_TRUE(second.find(Criterion::equals("KursNr", "K3")));
    auto writeAll = [](RecordSet &rs, const QString &column, const QVariant &value) {
        for (int c = 0; c < rs.columnCount(); ++c)
            rs.setField(c, rs.column(c).name == column ? value : rs.value(c));
        rs.update();
    };
    writeAll(first, u"Beschreibung"_s, u"Excel I"_s);
    writeAll(second, u"Referent"_s, u"Schulz"_s);
    writeAll(second, u"Kosten"_s, 120.0);
    writeAll(first, u"Kosten"_s, 130.0);
    auto cur = db().query(u"SELECT Beschreibung, Referent, Kosten, Dauer FROM Kurs WHERE KursNr = ?"_s, {"K3"});
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(orv::data::fromDbText(cur->textBytes(0)).trimmed(), u"Excel I"_s);
    EXPECT_EQ(orv::data::fromDbText(cur->textBytes(1)).trimmed(), u"Schulz"_s);
    EXPECT_DOUBLE_EQ(cur->real(2), 130.0);
    EXPECT_DOUBLE_EQ(cur->real(3), 8.0);
    cur.reset();

    // Nothing changed: nothing written, but a row deleted meanwhile is still reported.
    b.exec(u"DELETE FROM Kurs WHERE KursNr = ?"_s, {u"K3"_s});
    try {
        writeAll(first, QString(), QVariant());
        FAIL() << "save of a deleted row reported no conflict";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ErrRowGone);
    }
}

// Values the fields take as typed: stored, read back, found and addressed
// byte for byte, or refused as a value the column does not take, with nothing written.
TEST_P(RecordSetTest, ValuesAreStoredExactlyOrRefused)
{
    const QString bom = QString(QChar(0xFEFF)) + u"BOM-Kurs"_s;
    struct Case {
        const char *column;
        QVariant value;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"Beschreibung", bom, true},
        {"Referent", QString(29, QLatin1Char('r')) + u"\U0001F600"_s, true}, // 30 characters, 31 units
        {"Referent", QString(30, QLatin1Char('r')) + u"\U0001F600"_s, false},
        {"Referent", u"a"_s + QChar(0) + u"b"_s, false},
        {"Kosten", u"nan"_s, false},
        {"Kosten", u"inf"_s, false},
        {"Dauer", u"-inf"_s, false},
        {"Kosten", std::numeric_limits<double>::quiet_NaN(), false},
    };
    Connection conn = connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        RecordSet rs;
        rs.openTable(conn, u"Kurs"_s);
        rs.addNew();
        rs.setField("KursNr", bom.left(6));
        rs.setField("Rubrik", u"IT"_s);
        rs.setField("Art", u"I"_s);
        rs.setField(QLatin1String(c.column), c.value);
        try {
            rs.update();
            EXPECT_TRUE(c.accepted);
        } catch (const DbError &e) {
            EXPECT_FALSE(c.accepted) << e.description().toStdString();
            EXPECT_EQ(e.number(), ErrBadValue);
            EXPECT_EQ(count("Kurs"), 3);
            continue;
        }
        rs.requery();
        ASSERT_TRUE(rs.find(Criterion::equals("KursNr", bom.left(6))));
        const int col = rs.columnIndex(QLatin1String(c.column));
        EXPECT_EQ(rs.text(col).trimmed(), c.value.toString());
        EXPECT_EQ(orv::data::characterCount(rs.text(col)), rs.column(col).definedSize);
        // The row is found by its key as stored: it can be changed and deleted.
        rs.setField("Dauer", 2.5);
        rs.update();
        rs.deleteCurrent();
        EXPECT_EQ(count("Kurs"), 3);
    }
}

TEST_P(RecordSetTest, TransactionsRollBackTogether)
{
    addMitarbeiter(u"Abel, Bert"_s, QString(), QString(), u"Ets"_s, u"Einkauf"_s);
    addPlan(u"K1"_s, u"Abel, Bert"_s);
    Connection conn = connect();
    try {
        Transaction tx(conn);
        conn.exec(u"DELETE FROM Trainingsplan WHERE KursNr = ?"_s, {u"K1"_s});
        conn.exec(u"INSERT INTO Kurs (KursNr) VALUES (?)"_s, {u"K2"_s}); // duplicate
        tx.commit();
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
    EXPECT_EQ(count("Trainingsplan"), 1);
    // The connection that failed is clean: its next write goes through on its own.
    EXPECT_FALSE(conn.backend().inTransaction());
    conn.exec(u"DELETE FROM Trainingsplan WHERE KursNr = ?"_s, {u"K1"_s});
    EXPECT_EQ(count("Trainingsplan"), 0);
}

ORV_DB_TEST_SUITE(RecordSetTest);

// Opening failures of the file database never leave a half-open connection.
class ConnectionTest : public orv::test::OrvTest {};

TEST_F(ConnectionTest, FileFailuresAreReportedAsErrors)
{
    const QString missing = tempPath() + u"/fehlt/orv.mdb"_s;
    Connection c;
    EXPECT_THROW(c.open(ConnectionTarget::sqliteFile(missing)), DbError);
    EXPECT_FALSE(c.isOpen());

    // A legacy Jet file under the same name.
    const QString jet = tempPath() + u"/orv.mdb"_s;
    QFile f(jet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, 'x'));
    f.close();
    try {
        c.open(ConnectionTarget::sqliteFile(jet));
        FAIL() << "opened a file that is no database";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 26);
        EXPECT_EQ(e.description(), u"Die Datei ist keine Datenbank, die ORV öffnen kann."_s);
    }
    EXPECT_FALSE(c.isOpen());
}

TEST_F(ConnectionTest, SecondWriterWaitsForTheFirst)
{
    const QString file = tempPath() + u"/orv.mdb"_s;
    {
        auto created = createSqliteBackend(file);
        Connection c;
        c.open(ConnectionTarget::sqliteFile(file));
        orv::data::schema::create(c);
    }
    // The first workstation holds the write lock for a moment.
    std::atomic<bool> locked{false};
    std::thread first([&] {
        Connection a;
        a.open(ConnectionTarget::sqliteFile(file));
        Transaction tx(a);
        a.exec(u"INSERT INTO Kurs (KursNr) VALUES (?)"_s, {u"A1"_s});
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx.commit();
    });
    while (!locked)
        std::this_thread::yield();
    Connection b;
    b.open(ConnectionTarget::sqliteFile(file));
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(b.exec(u"INSERT INTO Kurs (KursNr) VALUES (?)"_s, {u"B1"_s}));
    first.join();
    EXPECT_GE(t.elapsed(), 200);
    auto cur = b.query(u"SELECT COUNT(*) FROM Kurs"_s);
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(cur->integer(0), 2);
    cur.reset();

    // The rollback journal with full syncs, not WAL: the file may sit on a network share.
    EXPECT_EQ(orv::test::firstText(b, u"PRAGMA journal_mode"_s), u"delete"_s);
    cur = b.query(u"PRAGMA synchronous"_s);
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(cur->integer(0), 2); // FULL
    cur.reset();
    b.close();
    EXPECT_FALSE(QFile::exists(file + u"-wal"_s));
    // The plain sqlite3 library, without ORV's collation, reads and writes the file.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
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

TEST(ConnectionTarget, DisplayNameHidesPasswords)
{
    EXPECT_EQ(ConnectionTarget::fromString("postgresql://ute:geheim@db.example:5432/orv").displayName(),
              u"postgresql://ute@db.example:5432/orv"_s);
    EXPECT_EQ(ConnectionTarget::fromString("postgresql://db/orv?user=ute&password=geheim").displayName(),
              u"postgresql://db/orv?user=ute"_s);
    EXPECT_EQ(ConnectionTarget::fromString("/daten/orv.mdb").kind, BackendKind::Sqlite);
}

} // namespace

namespace {

// A column whose values hardly repeat stops looking for repeats while the
// rows are read; finding, filtering and sorting must not notice.
TEST_F(ConnectionTest, ColumnsOfMostlyDistinctValuesStillFindAndSortEqualTexts)
{
    const QString file = tempPath() + u"/orv.mdb"_s;
    createSqliteBackend(file);
    Connection c;
    c.open(ConnectionTarget::sqliteFile(file));
    orv::data::schema::create(c);
    c.exec(QStringLiteral("INSERT INTO Trainingsplan (KursNr, Name, Bemerkung, Status) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140000) "
                          "SELECT 'K' || (i % 50), 'Name ' || i, "
                          "CASE WHEN i % 20000 = 7 THEN 'Gleich' ELSE 'Bemerkung ' || i END, '0' FROM n"));
    RecordSet rs;
    rs.openTable(c, u"Trainingsplan"_s);
    ASSERT_EQ(rs.recordCount(), 140000);
    QStringList hits;
    rs.moveFirst();
    while (rs.find(Criterion::equals("Bemerkung", "Gleich"))) {
        hits << rs.text("Name").trimmed();
        rs.moveNext();
    }
    EXPECT_EQ(hits, (QStringList{"Name 7", "Name 20007", "Name 40007", "Name 60007", "Name 80007", "Name 100007",
                                 "Name 120007"}));
    rs.sort(u"Bemerkung"_s);
    rs.moveLast();
    for (const char *name :
         {"Name 120007", "Name 100007", "Name 80007", "Name 60007", "Name 40007", "Name 20007", "Name 7"}) {
        EXPECT_EQ(rs.text("Name").trimmed(), QLatin1String(name));
        rs.movePrevious();
    }
    EXPECT_EQ(rs.text("Bemerkung").trimmed(), u"Bemerkung 99999"_s);
    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("Bemerkung", "Gleich"), Criterion::equals("Name", "Name 40007")});
    EXPECT_EQ(copy.recordCount(), 1);
}

} // namespace
