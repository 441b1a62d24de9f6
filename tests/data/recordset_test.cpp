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
#include <thread>

using namespace orv::data;
using orv::test::DbTest;

namespace {

class RecordSetTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addKurs(QStringLiteral("K3"), QStringLiteral("IT"), QStringLiteral("Excel"), QStringLiteral("I"),
                QStringLiteral("Meier"), 100, 8);
        addKurs(QStringLiteral("K1"), QStringLiteral("Sprachen"), QStringLiteral("Englisch"), QStringLiteral("E"),
                QString(), 250.5, 16);
        addKurs(QStringLiteral("K2"), QStringLiteral("Qualität"), QStringLiteral("Öko-Audit"), QStringLiteral("A"),
                QStringLiteral("Özdemir"), 0, 4);
    }
    // The KursNr of every row in the set's current order, trimmed.
    static QStringList keys(RecordSet &rs, const QString &col = QStringLiteral("KursNr"))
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
    rs.openTable(conn, QStringLiteral("Kurs"));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(keys(rs), (QStringList{"K3", "K1", "K2"}));
    rs.moveFirst();
    EXPECT_EQ(rs.bookmark(), 1);

    rs.sort(QStringLiteral("KursNr"));
    EXPECT_EQ(keys(rs), (QStringList{"K1", "K2", "K3"}));
    ASSERT_TRUE(rs.gotoBookmark(1));
    EXPECT_EQ(rs.text(QStringLiteral("KursNr")), QStringLiteral("K3    "));
    EXPECT_EQ(rs.absolutePosition(), 3);

    // A second set of the same query names the same row by the same position.
    RecordSet other;
    other.openQuery(conn, QStringLiteral("select * from Kurs"));
    ASSERT_TRUE(other.gotoBookmark(3));
    EXPECT_EQ(other.text(QStringLiteral("KursNr")).trimmed(), QStringLiteral("K2"));

    rs.requery();
    EXPECT_EQ(rs.sortColumns(), QStringLiteral("KursNr"));
    EXPECT_EQ(keys(rs), (QStringList{"K1", "K2", "K3"}));
    ASSERT_TRUE(rs.gotoBookmark(3));
    EXPECT_EQ(rs.text(QStringLiteral("KursNr")).trimmed(), QStringLiteral("K2"));
    EXPECT_FALSE(rs.gotoBookmark(4));
    EXPECT_FALSE(rs.gotoBookmark(0));
}

TEST_P(RecordSetTest, MovesStopAtBofAndEof)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Kurs"));
    rs.sort(QStringLiteral("KursNr"));
    rs.moveLast();
    EXPECT_EQ(rs.text(QStringLiteral("KursNr")).trimmed(), QStringLiteral("K3"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.bof());
    rs.moveLast();
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.bookmark(), 0);

    db().exec(QStringLiteral("DELETE FROM Kurs"));
    rs.requery();
    EXPECT_TRUE(rs.bof() && rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST_P(RecordSetTest, FixedWidthTextIsPaddedAndFoundWithoutBlanks)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Kurs"));
    ASSERT_TRUE(rs.find(Criterion::equals(QStringLiteral("KursNr"), QStringLiteral("K1"))));
    EXPECT_EQ(rs.text(QStringLiteral("KursNr")), QStringLiteral("K1    "));
    EXPECT_EQ(rs.text(QStringLiteral("Rubrik")).size(), 40);
    EXPECT_EQ(rs.column(rs.columnIndex(QStringLiteral("Rubrik"))).definedSize, 40);
    EXPECT_TRUE(rs.isNull(QStringLiteral("Referent"))); // null reads as empty text
    EXPECT_EQ(rs.text(QStringLiteral("Referent")), QString());

    // SQL equality with the typed value finds the blank-filled one.
    EXPECT_TRUE(conn.exists(QStringLiteral("SELECT KursNr FROM Kurs WHERE KursNr = ?"), {QStringLiteral("K1")}));
    EXPECT_FALSE(conn.exists(QStringLiteral("SELECT KursNr FROM Kurs WHERE KursNr = ?"), {QStringLiteral("k1")}));

    addMitarbeiter(QStringLiteral("Ötzi, Otto"), QStringLiteral("4711"), QString(), QStringLiteral("O"),
                   QStringLiteral("Logistik"));
    addPlan(QStringLiteral("K1"), QStringLiteral("Ötzi, Otto"), QStringLiteral("1"), QDate(2027, 1, 1),
            QDate(2027, 12, 31), QStringLiteral("1"), QStringLiteral("ZM"));
    RecordSet emp;
    emp.openTable(conn, QStringLiteral("Mitarbeiter"));
    EXPECT_EQ(emp.text(QStringLiteral("Kategorie")), QStringLiteral("O  "));
    RecordSet plan;
    plan.openTable(conn, QStringLiteral("Trainingsplan"));
    EXPECT_EQ(plan.text(QStringLiteral("Quelle")), QStringLiteral("ZM "));
    EXPECT_EQ(plan.date(QStringLiteral("Datum_von")), QDate(2027, 1, 1));
    EXPECT_EQ(plan.column(plan.columnIndex(QStringLiteral("Datum_von"))).type, ColType::Date);
    EXPECT_FALSE(plan.boolean(QStringLiteral("Rechnung")));
}

TEST_P(RecordSetTest, FindCloneAndFilter)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Kurs"));
    rs.sort(QStringLiteral("KursNr"));

    struct Case {
        Criterion crit;
        QStringList hits;
    };
    const std::vector<Case> cases{
        {Criterion::equals("Beschreibung", "Excel"), {"K3"}},
        {Criterion::equals("Beschreibung", "excel"), {}},         // equality keeps case
        {Criterion::contains("Beschreibung", "ÖKO"), {"K2"}},      // containment ignores case, umlauts too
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
            hits << rs.text(QStringLiteral("KursNr")).trimmed();
            rs.moveNext();
        }
        EXPECT_TRUE(rs.eof());
        EXPECT_EQ(hits, c.hits) << c.crit.column.toStdString() << " " << c.crit.value.toString().toStdString();
    }

    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("KursNr", "K2"), Criterion::equals("Art", "A")});
    ASSERT_EQ(copy.recordCount(), 1);
    ASSERT_TRUE(rs.gotoBookmark(copy.bookmark()));
    EXPECT_EQ(rs.text(QStringLiteral("KursNr")).trimmed(), QStringLiteral("K2"));
    EXPECT_EQ(rs.recordCount(), 3); // the original keeps all rows
    copy.filter({Criterion::equals("KursNr", "K9")});
    EXPECT_EQ(copy.recordCount(), 0);
    EXPECT_TRUE(copy.eof());
}

TEST_P(RecordSetTest, GermanSortOrderInMemoryAndInSql)
{
    const QStringList names{"Zander, Zoe", "Ärger, Anna", "Abel, Bert", "Öttl, Olga", "Ober, Otto",
                            "Müller, Max", "Mueller, Mia", "O'Neill, Sean", "abend, Alma"};
    for (const QString &n : names)
        addMitarbeiter(n, QString(), QString(), QStringLiteral("Ets"), QStringLiteral("Logistik"));
    // Case does not decide before the letters do; punctuation sorts before letters.
    const QStringList expected{"Abel, Bert", "abend, Alma", "Ärger, Anna", "Mueller, Mia", "Müller, Max",
                               "O'Neill, Sean", "Ober, Otto", "Öttl, Olga", "Zander, Zoe"};

    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Mitarbeiter"));
    rs.sort(QStringLiteral("Name"));
    EXPECT_EQ(keys(rs, QStringLiteral("Name")), expected);

    auto cur = conn.query(QStringLiteral("SELECT Name FROM Mitarbeiter ORDER BY ")
                          + conn.backend().germanOrder(QStringLiteral("Name")));
    QStringList sqlOrder;
    while (cur->next()) {
        const auto b = cur->textBytes(0);
        sqlOrder << QString::fromUtf8(b.data(), qsizetype(b.size())).trimmed();
    }
    EXPECT_EQ(sqlOrder, expected);
}

TEST_P(RecordSetTest, SortByListIsStableAndRejectsUnknownColumns)
{
    addMitarbeiter(QStringLiteral("Berg, Bea"), QString(), QString(), QStringLiteral("I/C"), QStringLiteral("Einkauf"));
    addMitarbeiter(QStringLiteral("Adam, Al"), QString(), QString(), QStringLiteral("Ets"), QStringLiteral("Einkauf"));
    addMitarbeiter(QStringLiteral("Cohn, Cid"), QString(), QString(), QStringLiteral("Ets"), QStringLiteral("Einkauf"));
    for (const QString k : {"K3", "K1"})
        for (const QString n : {"Cohn, Cid", "Adam, Al", "Berg, Bea"})
            addPlan(k, n, n == QLatin1String("Adam, Al") ? "2" : "0");
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Trainingsplan"));
    rs.sort(QStringLiteral("Name,KursNr"));
    QStringList got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("Name").trimmed() + "/" + rs.text("KursNr").trimmed();
    EXPECT_EQ(got, (QStringList{"Adam, Al/K1", "Adam, Al/K3", "Berg, Bea/K1", "Berg, Bea/K3", "Cohn, Cid/K1",
                                "Cohn, Cid/K3"}));
    // Equal status: the order of the query result stays.
    rs.sort(QStringLiteral("Status"));
    got.clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got << rs.text("Name").trimmed() + "/" + rs.text("KursNr").trimmed();
    EXPECT_EQ(got, (QStringList{"Cohn, Cid/K3", "Berg, Bea/K3", "Cohn, Cid/K1", "Berg, Bea/K1", "Adam, Al/K3",
                                "Adam, Al/K1"}));
    try {
        rs.sort(QStringLiteral("Name,Unbekannt"));
        FAIL() << "unknown column accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 3265);
    }
    EXPECT_EQ(rs.sortColumns(), QStringLiteral("Status"));
}

TEST_P(RecordSetTest, WritesByKeyAddAndDelete)
{
    Connection conn = connect();
    RecordSet rs;
    rs.openTable(conn, QStringLiteral("Kurs"));
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K1")));
    // Another workstation changes another column of the same row: the write by key still goes through.
    Connection other = connect();
    other.exec(QStringLiteral("UPDATE Kurs SET Referent = ? WHERE KursNr = ?"), {QStringLiteral("Neu"), QStringLiteral("K1")});
    rs.setField("Beschreibung", QStringLiteral("Englisch für Fortgeschrittene"));
    rs.setField("Kosten", 12.5);
    EXPECT_EQ(rs.text("Beschreibung").trimmed(), QStringLiteral("Englisch für Fortgeschrittene"));
    rs.update();
    auto cur = conn.query(QStringLiteral("SELECT Beschreibung, Kosten, Referent FROM Kurs WHERE KursNr = ?"), {"K1"});
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(QString::fromUtf8(cur->textBytes(0).data(), 80).trimmed(), QStringLiteral("Englisch für Fortgeschrittene"));
    EXPECT_DOUBLE_EQ(cur->real(1), 12.5);
    EXPECT_EQ(QString::fromUtf8(cur->textBytes(2).data(), 3), QStringLiteral("Neu"));
    cur.reset();

    // A new row, with an apostrophe in its key, is appended and current.
    rs.addNew();
    EXPECT_FALSE(rs.bof() || rs.eof());
    rs.setField("KursNr", QStringLiteral("O'K"));
    rs.setField("Rubrik", QStringLiteral("IT"));
    rs.setField("Art", QStringLiteral("I"));
    rs.setField("Kosten", QStringLiteral("9999,99"));
    rs.update();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.bookmark(), 4);
    EXPECT_EQ(rs.text("KursNr"), QStringLiteral("O'K   "));
    EXPECT_NEAR(rs.number("Kosten"), 9999.99, 0.001);
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"O'K"}), 1);

    // Deleting leaves the cursor on the gap; the next move shows the following row.
    rs.requery();
    rs.sort("KursNr");
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K2")));
    rs.deleteCurrent();
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    EXPECT_EQ(rs.text("KursNr").trimmed(), QStringLiteral("K3"));
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K2"}), 0);

    // Cancelling a new row goes back to the row shown before.
    rs.addNew();
    rs.setField("KursNr", QStringLiteral("K9"));
    rs.cancelUpdate();
    EXPECT_EQ(rs.text("KursNr").trimmed(), QStringLiteral("K3"));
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
                    EXPECT_EQ(got->value(c), want->value(c)) << want->column(c).name.toStdString() << " of "
                                                             << want->text(0).toStdString();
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
    other.exec(QStringLiteral("UPDATE Kurs SET Referent = ? WHERE KursNr = ?"), {QStringLiteral("Neu"), QStringLiteral("K3")});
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
    rs.openTable(conn, QStringLiteral("Kurs"));
    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K3")));
    Connection other = connect();
    other.exec(QStringLiteral("DELETE FROM Kurs WHERE KursNr = ?"), {QStringLiteral("K3")});

    auto expectError = [](long number, const std::function<void()> &f) {
        try {
            f();
            ADD_FAILURE() << "no error, expected " << number;
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), number) << e.description().toStdString();
        }
    };
    rs.setField("Beschreibung", QStringLiteral("x"));
    expectError(ErrRowGone, [&] { rs.update(); });
    rs.cancelUpdate();
    expectError(ErrRowGone, [&] { rs.deleteCurrent(); });

    ASSERT_TRUE(rs.find(Criterion::equals("KursNr", "K1")) || (rs.moveFirst(), rs.find(Criterion::equals("KursNr", "K1"))));
    rs.setField("KursNr", QStringLiteral("K1234567")); // longer than its column
    expectError(ErrBadValue, [&] { rs.update(); });
    rs.cancelUpdate();
    rs.setField("Kosten", QStringLiteral("abc"));
    expectError(ErrBadValue, [&] { rs.update(); });
    rs.cancelUpdate();
    EXPECT_EQ(count("Kurs", "KursNr = ?", {"K1"}), 1);

    // Another workstation added the same key first.
    rs.addNew();
    rs.setField("KursNr", QStringLiteral("K2"));
    expectError(ErrDuplicateKey, [&] { rs.update(); });
    rs.cancelUpdate();

    RecordSet plan;
    plan.openTable(conn, QStringLiteral("Trainingsplan"));
    plan.addNew();
    plan.setField("KursNr", QStringLiteral("K1"));
    plan.setField("Name", QStringLiteral("Abel, Bert"));
    plan.setField("Datum_von", QStringLiteral("31.02.2027"));
    expectError(ErrBadValue, [&] { plan.update(); });
    plan.setField("Datum_von", QStringLiteral("28.02.2027"));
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
    first.openTable(a, QStringLiteral("Kurs"));
    second.openTable(b, QStringLiteral("Kurs"));
    ASSERT_TRUE(first.find(Criterion::equals("KursNr", "K3")));
    ASSERT_TRUE(second.find(Criterion::equals("KursNr", "K3")));
    auto writeAll = [](RecordSet &rs, const QString &column, const QVariant &value) {
        for (int c = 0; c < rs.columnCount(); ++c)
            rs.setField(c, rs.column(c).name == column ? value : rs.value(c));
        rs.update();
    };
    writeAll(first, QStringLiteral("Beschreibung"), QStringLiteral("Excel I"));
    writeAll(second, QStringLiteral("Referent"), QStringLiteral("Schulz"));
    writeAll(second, QStringLiteral("Kosten"), 120.0);
    writeAll(first, QStringLiteral("Kosten"), 130.0);
    auto cur = db().query(QStringLiteral("SELECT Beschreibung, Referent, Kosten, Dauer FROM Kurs WHERE KursNr = ?"), {"K3"});
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(orv::data::fromDbText(cur->textBytes(0)).trimmed(), QStringLiteral("Excel I"));
    EXPECT_EQ(orv::data::fromDbText(cur->textBytes(1)).trimmed(), QStringLiteral("Schulz"));
    EXPECT_DOUBLE_EQ(cur->real(2), 130.0);
    EXPECT_DOUBLE_EQ(cur->real(3), 8.0);
    cur.reset();

    // Nothing changed: nothing written, but a row deleted meanwhile is still reported.
    b.exec(QStringLiteral("DELETE FROM Kurs WHERE KursNr = ?"), {QStringLiteral("K3")});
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
    const QString bom = QString(QChar(0xFEFF)) + QStringLiteral("BOM-Kurs");
    struct Case {
        const char *column;
        QVariant value;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"Beschreibung", bom, true},
        {"Referent", QString(29, QLatin1Char('r')) + QStringLiteral("\U0001F600"), true}, // 30 characters, 31 units
        {"Referent", QString(30, QLatin1Char('r')) + QStringLiteral("\U0001F600"), false},
        {"Referent", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false},
        {"Kosten", QStringLiteral("nan"), false},
        {"Kosten", QStringLiteral("inf"), false},
        {"Dauer", QStringLiteral("-inf"), false},
        {"Kosten", std::numeric_limits<double>::quiet_NaN(), false},
    };
    Connection conn = connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        RecordSet rs;
        rs.openTable(conn, QStringLiteral("Kurs"));
        rs.addNew();
        rs.setField("KursNr", bom.left(6));
        rs.setField("Rubrik", QStringLiteral("IT"));
        rs.setField("Art", QStringLiteral("I"));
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
    addMitarbeiter(QStringLiteral("Abel, Bert"), QString(), QString(), QStringLiteral("Ets"), QStringLiteral("Einkauf"));
    addPlan(QStringLiteral("K1"), QStringLiteral("Abel, Bert"));
    Connection conn = connect();
    try {
        Transaction tx(conn);
        conn.exec(QStringLiteral("DELETE FROM Trainingsplan WHERE KursNr = ?"), {QStringLiteral("K1")});
        conn.exec(QStringLiteral("INSERT INTO Kurs (KursNr) VALUES (?)"), {QStringLiteral("K2")}); // duplicate
        tx.commit();
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
    EXPECT_EQ(count("Trainingsplan"), 1);
}

ORV_DB_TEST_SUITE(RecordSetTest);

// Opening failures of the file database never leave a half-open connection.
class ConnectionTest : public orv::test::OrvTest {};

TEST_F(ConnectionTest, FileFailuresAreReportedAsErrors)
{
    const QString missing = tempPath() + QStringLiteral("/fehlt/orv.mdb");
    Connection c;
    EXPECT_THROW(c.open(ConnectionTarget::sqliteFile(missing)), DbError);
    EXPECT_FALSE(c.isOpen());

    // A legacy Jet file under the same name.
    const QString jet = tempPath() + QStringLiteral("/orv.mdb");
    QFile f(jet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4096, 'x'));
    f.close();
    try {
        c.open(ConnectionTarget::sqliteFile(jet));
        FAIL() << "opened a file that is no database";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 26);
        EXPECT_EQ(e.description(), QStringLiteral("Die Datei ist keine Datenbank, die ORV öffnen kann."));
    }
    EXPECT_FALSE(c.isOpen());
}

TEST_F(ConnectionTest, SecondWriterWaitsForTheFirst)
{
    const QString file = tempPath() + QStringLiteral("/orv.mdb");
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
        a.exec(QStringLiteral("INSERT INTO Kurs (KursNr) VALUES (?)"), {QStringLiteral("A1")});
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
    EXPECT_NO_THROW(b.exec(QStringLiteral("INSERT INTO Kurs (KursNr) VALUES (?)"), {QStringLiteral("B1")}));
    first.join();
    EXPECT_GE(t.elapsed(), 200);
    auto cur = b.query(QStringLiteral("SELECT COUNT(*) FROM Kurs"));
    ASSERT_TRUE(cur->next());
    EXPECT_EQ(cur->integer(0), 2);
}

TEST(ConnectionTarget, DisplayNameHidesPasswords)
{
    EXPECT_EQ(ConnectionTarget::fromString("postgresql://ute:geheim@db.example:5432/orv").displayName(),
              QStringLiteral("postgresql://ute@db.example:5432/orv"));
    EXPECT_EQ(ConnectionTarget::fromString("postgresql://db/orv?user=ute&password=geheim").displayName(),
              QStringLiteral("postgresql://db/orv?user=ute"));
    EXPECT_EQ(ConnectionTarget::fromString("/daten/orv.mdb").kind, BackendKind::Sqlite);
}

} // namespace

namespace {

// A column whose values hardly repeat stops looking for repeats while the
// rows are read; finding, filtering and sorting must not notice.
TEST_F(ConnectionTest, ColumnsOfMostlyDistinctValuesStillFindAndSortEqualTexts)
{
    const QString file = tempPath() + QStringLiteral("/orv.mdb");
    createSqliteBackend(file);
    Connection c;
    c.open(ConnectionTarget::sqliteFile(file));
    orv::data::schema::create(c);
    c.exec(QStringLiteral("INSERT INTO Trainingsplan (KursNr, Name, Bemerkung, Status) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 140000) "
                          "SELECT 'K' || (i % 50), 'Name ' || i, "
                          "CASE WHEN i % 20000 = 7 THEN 'Gleich' ELSE 'Bemerkung ' || i END, '0' FROM n"));
    RecordSet rs;
    rs.openTable(c, QStringLiteral("Trainingsplan"));
    ASSERT_EQ(rs.recordCount(), 140000);
    QStringList hits;
    rs.moveFirst();
    while (rs.find(Criterion::equals("Bemerkung", "Gleich"))) {
        hits << rs.text("Name").trimmed();
        rs.moveNext();
    }
    EXPECT_EQ(hits, (QStringList{"Name 7", "Name 20007", "Name 40007", "Name 60007", "Name 80007", "Name 100007",
                                 "Name 120007"}));
    rs.sort(QStringLiteral("Bemerkung"));
    rs.moveLast();
    for (const char *name : {"Name 120007", "Name 100007", "Name 80007", "Name 60007", "Name 40007", "Name 20007",
                             "Name 7"}) {
        EXPECT_EQ(rs.text("Name").trimmed(), QLatin1String(name));
        rs.movePrevious();
    }
    EXPECT_EQ(rs.text("Bemerkung").trimmed(), QStringLiteral("Bemerkung 99999"));
    RecordSet copy = rs.clone();
    copy.filter({Criterion::equals("Bemerkung", "Gleich"), Criterion::equals("Name", "Name 40007")});
    EXPECT_EQ(copy.recordCount(), 1);
}

} // namespace
