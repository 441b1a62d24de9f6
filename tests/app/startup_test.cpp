#include "app/startup.h"
#include "data/backup.h"
#include "services/connectionrecipe.h"
#include "services/settings.h"
#include "support/diskfaults.h"
#include "support/ordinaryuser.h"
#include "support/testenv.h"
#include "ui/prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <sys/stat.h>

namespace orv::test {
namespace {

using services::settings::read;
using services::settings::write;

const QString kPrompt = u"Datenbank nicht vorhanden!\r\n\r\nGeben Sie den Pfad ein:"_s;

class StartupTest : public OrvTest {
protected:
    void SetUp() override
    {
        OrvTest::SetUp();
        program = tempPath() + u"/programm"_s;
        data = tempPath() + u"/daten"_s;
        QDir().mkpath(program);
        QDir().mkpath(data);
    }
    static void touchDatabase(const QString &folder) { ASSERT_TRUE(writeFile(folder + u"/orv.mdb"_s, {})); }
    bool start()
    {
        QLockFile lock(lockPath());
        return app::prepareStart(lock, program);
    }
    QString lockPath() const { return tempPath() + u"/orv.lock"_s; }
    static QString service(const char *key) { return read(u"Service"_s, QString::fromLatin1(key)); }

    void expectFirstRunDefaults()
    {
        QStringList values;
        for (const char *key : {"WinMaxOpen", "TrainingsplanAutoOpen", "AnzeigeMaxOpen", "PrinterWindow", "Remark",
                                "TextSeek", "SplashScreen", "QueryEnd"})
            values << setting(key);
        EXPECT_EQ(values, (QStringList{"OFF", "OFF", "ON", "ON", app::defaultRemark(), "ON", "ON", "ON"}));
        EXPECT_FALSE(app::defaultRemark().trimmed().isEmpty());
    }

    QString program;
    QString data;
};

// No stored path, or "NEU" exactly: a first run, which writes the options' defaults over what
// is stored, before it asks for a folder; any other stored path keeps the user's options.
TEST_F(StartupTest, OnlyAFirstRunWritesTheDefaultsAndOnlyAMissingDatabaseAsks)
{
    touchDatabase(data);
    const struct {
        QString stored; // the stored path; null: none
        bool beside;    // a database beside the program
    } cases[] = {{{}, true}, {u"NEU"_s, true}, {{}, false}, {u"neu"_s, true}, {data + "/", true}};
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + (c.beside ? " beside" : ""));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempPath() + u"/settings%1"_s.arg(++run));
        QFile::remove(program + "/orv.mdb");
        if (c.beside)
            touchDatabase(program);
        if (!c.stored.isNull())
            write(u"Service"_s, u"Datenpfad"_s, c.stored);
        for (const char *key : {"QueryEnd", "Remark", "SplashScreen"})
            write(u"Settings"_s, QLatin1String(key), u"alt"_s);
        const bool firstRun = c.stored.isNull() || c.stored == u"NEU"_s, asked = !c.beside || c.stored == u"neu"_s;
        if (asked)
            prompter.expectInput(kPrompt, u"Error"_s, std::nullopt);
        EXPECT_EQ(start(), !asked);
        if (firstRun) {
            // Cancel ends the start at the question, so these were written before it.
            expectFirstRunDefaults();
            EXPECT_EQ(service("Datenpfad"), program + "/");
            EXPECT_EQ(asked ? prompter.last().preset : services::dataPath(), program + "/");
        } else {
            EXPECT_EQ(setting("QueryEnd"), u"alt"_s);
            EXPECT_EQ(setting("WinMaxOpen"), QString());
        }
        prompter.verify();
    }
}

TEST_F(StartupTest, AnswerGetsOneSeparatorAndIsStoredAtOnce)
{
    touchDatabase(data);
    struct Case {
        QString answer;
        bool fileThere;
        QString stored;
    } cases[] = {
        {data, true, data + "/"},
        {data + "/", true, data + "/"},
        {tempPath() + "/falsch", false, tempPath() + "/falsch/"},
        {tempPath() + "/falsch/", false, tempPath() + "/falsch/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        write(u"Service"_s, u"Datenpfad"_s, tempPath() + "/leer/");
        prompter.expectInput(kPrompt, u"Error"_s, c.answer);
        if (!c.fileThere)
            prompter.expectMessage(u"Falscher Pfad eingeben!"_s, u"Error"_s, ui::Icon::Stop);
        EXPECT_EQ(start(), c.fileThere);
        EXPECT_EQ(prompter.last().isInput, c.fileThere);
        EXPECT_EQ(service("Datenpfad"), c.stored);
        EXPECT_EQ(services::dataPath(), c.stored);
        prompter.verify();
    }
}

TEST_F(StartupTest, WrongFolderIsOfferedAgainOnTheNextStart)
{
    prompter.expectInput(kPrompt, u"Error"_s, tempPath() + "/falsch");
    prompter.expectMessage(u"Falscher Pfad eingeben!"_s, u"Error"_s, ui::Icon::Stop);
    EXPECT_FALSE(start()); // asked once per start, never in a loop: a second box would be unexpected

    prompter.expectInput(kPrompt, u"Error"_s, QString());
    EXPECT_FALSE(start());
    EXPECT_EQ(prompter.last().preset, tempPath() + "/falsch/");
    // An empty answer ends silently and changes nothing.
    EXPECT_EQ(service("Datenpfad"), tempPath() + "/falsch/");
}

TEST_F(StartupTest, SecondCopyIsRefusedAndTouchesNoSetting)
{
    touchDatabase(program);
    QLockFile running(lockPath());
    ASSERT_TRUE(app::claimSingleInstance(running));

    prompter.expectMessage(u"Programm ist bereits geladen!"_s, u"Error"_s, ui::Icon::Exclamation);
    EXPECT_FALSE(start());
    EXPECT_TRUE(services::settings::readSection(u"Service"_s).isEmpty());
    EXPECT_TRUE(services::settings::readSection(u"Settings"_s).isEmpty());
    EXPECT_EQ(services::dataPath(), QString());

    // Once the first copy has ended the next one starts.
    running.unlock();
    EXPECT_TRUE(start());
}

// An installed program: <prefix>/bin/orv beside <prefix>/share/orv/orv.mdb.
TEST_F(StartupTest, InstalledProgramTakesTheUsersDataFolderAndTheTemplate)
{
    ORV_AS_ORDINARY_USER();
    const QString prefix = tempPath() + u"/usr"_s;
    const QString userData = tempPath() + u"/home/.local/share/ORV/"_s;
    const ScopedEnv xdg("XDG_DATA_HOME", (tempPath() + u"/home/.local/share"_s).toUtf8());
    const ScopedUmask mask(027);
    const QByteArray empty("leere Datenbank");
    struct Case {
        const char *what;
        bool binWritable, templateThere;
        QString storedPath, storedUri;
        QByteArray ownFile; // what the data folder holds already
        QString datenpfad;  // after the start
        bool copied;
    } cases[] = {
        {"not writable: user's folder, template copied", false, true, {}, {}, {}, userData, true},
        {"not writable, user has a database", false, true, {}, {}, "eigene", userData, false},
        {"NEU counts as a first run", false, true, "NEU", {}, {}, userData, true},
        {"writable: program folder, template copied", true, true, {}, {}, {}, prefix + "/bin/", true},
        {"no template: the question as before", false, false, {}, {}, {}, userData, false},
        {"stored path: the question as before", false, true, userData, {}, {}, userData, false},
        {"server database: nothing copied", false, true, {}, "postgresql://db.example/orv", {}, userData, false},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(prefix).removeRecursively();
        QDir(tempPath() + u"/home"_s).removeRecursively();
        // Each case is a user who never started the program.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempPath() + u"/settings%1"_s.arg(++run));
        // As root every existing folder is writable; a program folder that is
        // not there stands for one the user may not write.
        // A program folder of root's, which this user may not write.
        ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
        ASSERT_EQ(chmod(QFile::encodeName(prefix + "/bin").constData(), c.binWritable ? 0700 : 0500), 0);
        ASSERT_TRUE(!c.templateThere || writeFile(prefix + "/share/orv/orv.mdb", empty));
        ASSERT_TRUE(c.ownFile.isEmpty() || writeFile(userData + "orv.mdb", c.ownFile));
        if (!c.storedPath.isEmpty())
            write(u"Service"_s, u"Datenpfad"_s, c.storedPath);
        if (!c.storedUri.isEmpty())
            write(u"Service"_s, u"Datenbank"_s, c.storedUri);
        const bool asked = !c.copied && c.ownFile.isEmpty() && c.storedUri.isEmpty();
        if (asked)
            prompter.expectInput(kPrompt, u"Error"_s, std::nullopt);

        QLockFile lock(lockPath());
        EXPECT_EQ(app::prepareStart(lock, prefix + "/bin"), !asked);
        EXPECT_EQ(service("Datenpfad"), c.datenpfad);
        EXPECT_EQ(asked ? prompter.last().preset : c.datenpfad, c.datenpfad);
        const QString placed = c.datenpfad + u"orv.mdb"_s;
        EXPECT_EQ(QFileInfo::exists(placed) ? readFile(placed) : QByteArray(), c.copied ? empty : c.ownFile);
        // The copy holds personal data: the user's alone, whatever the umask (here 027).
        EXPECT_TRUE(!c.copied || fileMode(placed) == 0600);
        prompter.verify();
    }
    // A link where the database belongs, to a file gone from a share: the template
    // is not written through it, the user is asked instead.
    QDir(tempPath() + u"/home"_s).removeRecursively();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempPath() + u"/settings-link"_s);
    const QString share = tempPath() + u"/netz/orv.mdb"_s;
    ASSERT_TRUE(QDir().mkpath(tempPath() + u"/netz"_s) && QDir().mkpath(userData));
    ASSERT_TRUE(QFile::link(share, userData + u"orv.mdb"_s));
    prompter.expectInput(kPrompt, u"Error"_s, std::nullopt);
    QLockFile lock(lockPath());
    EXPECT_FALSE(app::prepareStart(lock, prefix + u"/bin"_s));
    EXPECT_FALSE(QFileInfo::exists(share));
}

// The settings may hold a database address with a password; the single-instance
// lock must not lie where another user could put a file of its name first.
TEST_F(StartupTest, SettingsAreTheOwnersAloneAndTheLockStaysOutOfTheSharedTemporaryFolder)
{
    ORV_AS_ORDINARY_USER();
    const QString ini = QSettings(QSettings::IniFormat, QSettings::UserScope, u"ORV"_s, u"ORV"_s).fileName();
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Written first, and into a file left readable by others by an older version.
    for (const bool existed : {false, true}) {
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
        ASSERT_TRUE(!existed || QFile::setPermissions(ini, readable));
        write(u"Service"_s, u"Datenbank"_s, u"postgresql://u:geheim@db/orv"_s);
        EXPECT_EQ(QFile::permissions(ini) & others, QFileDevice::Permissions()) << existed;
    }

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("XDG_RUNTIME_DIR");
    const QString path = app::singleInstanceLockPath();
    if (!runtime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtime);
    QStandardPaths::setTestModeEnabled(false);
    EXPECT_FALSE(path.startsWith(QDir::tempPath() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QDir::homePath() + QLatin1Char('/'))) << path.toStdString();
}

// A file without ORV's tables (here: empty) is refused at the connection, in
// German, and stays as it was.
TEST_F(StartupTest, DatabaseWithoutTheTablesIsRefusedWhenConnecting)
{
    touchDatabase(data);
    services::setDataPath(data + QLatin1Char('/'));
    prompter.expectMessage(u"OpenConnectionError: -2147467259 Die Datenbank "_s + data
                               + QStringLiteral("/orv.mdb enthält die Tabellen von ORV (Kurs, Mitarbeiter, "
                                                "Trainingsplan) nicht."),
                           u"ORV"_s, ui::Icon::None);
    data::Connection conn;
    EXPECT_FALSE(services::openConnection(conn));
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(QFileInfo(data + u"/orv.mdb"_s).size(), 0);
}

// The box of a server that cannot be reached names the address without its
// password, in either form libpq takes (the forms in detail: ConnectionTarget.DisplayNameHidesPasswords).
TEST_F(StartupTest, ConnectionErrorShowsTheServerAddressWithoutPassword)
{
    const struct {
        const char *address, *shown;
    } cases[] = {
        {"postgresql://orv:geheim@127.0.0.1:1/orvtest", "postgresql://orv@127.0.0.1:1/orvtest"},
        {"host=127.0.0.1 port=1 dbname=orvtest user=orv password=geheim",
         "user=orv dbname=orvtest host=127.0.0.1 port=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        write(u"Service"_s, u"Datenbank"_s, QString::fromUtf8(c.address));
        prompter.expectMessageMatching(u"^OpenConnectionError: "_s, u"ORV"_s, ui::Icon::None);
        data::Connection conn;
        EXPECT_FALSE(services::openConnection(conn));
        const QString box = prompter.last().text;
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.shown))) << box.toStdString();
        EXPECT_FALSE(box.contains(u"heim"_s)) << box.toStdString();
    }
}

// A database the user may not write is said at the start, once, and only
// while it cannot be written.
TEST_F(StartupTest, WriteProtectedDatabaseIsSaidAtTheStart)
{
    write(u"Service"_s, u"Datenpfad"_s, data + "/");
    touchDatabase(data);
    DiskFaults disk;
    disk.setWriteProtected(true);
    prompter.expectMessage(u"Die Datenbank ist schreibgeschützt:\r\n\r\n"_s + data
                               + u"/orv.mdb\r\n\r\nSie können die Daten ansehen, aber nicht ändern. Änderungen "
                                 "sind möglich, sobald die Datei und ihr Ordner wieder beschreibbar sind."_s,
                           u"Warnung"_s, ui::Icon::Exclamation);
    EXPECT_TRUE(start());
    prompter.verify();
    disk.setWriteProtected(false);
    EXPECT_TRUE(start());
}

// As an ordinary user, whom the system refuses: a database file or a folder
// that cannot take the journal is said at the start, and only while so.
TEST_F(StartupTest, WriteProtectedFileOrFolderIsSaidAtTheStartAsOrdinaryUser)
{
    ORV_AS_ORDINARY_USER();
    write(u"Service"_s, u"Datenpfad"_s, data + "/");
    touchDatabase(data);
    const QByteArray folder = QFile::encodeName(data), file = folder + "/orv.mdb";
    const auto restore = qScopeGuard([&] { chmod(folder.constData(), 0700); });
    for (const QByteArray &path : {file, folder}) {
        SCOPED_TRACE(path.constData());
        ASSERT_EQ(chmod(path.constData(), path == file ? 0400 : 0500), 0);
        prompter.expectMessage(u"Die Datenbank ist schreibgeschützt:\r\n\r\n"_s + data
                                   + u"/orv.mdb\r\n\r\nSie können die Daten ansehen, aber nicht ändern. Änderungen "
                                     "sind möglich, sobald die Datei und ihr Ordner wieder beschreibbar sind."_s,
                               u"Warnung"_s, ui::Icon::Exclamation);
        EXPECT_TRUE(start());
        EXPECT_FALSE(prompter.pending());
        ASSERT_EQ(chmod(path.constData(), path == file ? 0600 : 0700), 0);
        EXPECT_TRUE(start());
    }
}

// Qt's standard buttons speak German once the start has loaded its texts.
TEST_F(StartupTest, QuestionBoxesSayJaAndNein)
{
    QTranslator *german = app::loadQtTranslations(*qApp);
    ASSERT_NE(german, nullptr) << "qtbase_de is not installed";
    ui::Prompter::setInstance(nullptr); // the real boxes
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui::ask(nullptr, u"Wirklich?"_s, u"Frage"_s), ui::Answer::No);
    ui::Prompter::setInstance(&prompter);
    QCoreApplication::removeTranslator(german);
    delete german;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein"}));
}

TEST_F(StartupTest, FirstStartOfTheDayBacksUpAndAFailureOnlyWarns)
{
    ORV_AS_ORDINARY_USER();
    write(u"Service"_s, u"Datenpfad"_s, data + "/");
    touchDatabase(data);
    const QString copy = data + u"/Sicherung/"_s + data::dailyBackupName(QDate::currentDate());
    ASSERT_TRUE(start());
    app::makeDailyBackupAtStart(QDate::currentDate());
    EXPECT_TRUE(QFileInfo(copy).isFile());

    // A folder that cannot be made: one warning, and the program starts.
    QDir(data + u"/Sicherung"_s).removeRecursively();
    ASSERT_TRUE(writeFile(data + u"/Sicherung"_s, {}));
    prompter.expectMessage(QStringLiteral("Die tägliche Datensicherung konnte nicht angelegt werden.\r\n\r\n"
                                          "Der Ordner kann nicht angelegt werden. (")
                               + data + u"/Sicherung)"_s,
                           u"Warnung"_s, ui::Icon::Exclamation);
    app::makeDailyBackupAtStart(QDate::currentDate());
    // A folder this user may not write: the same.
    ASSERT_TRUE(QFile::remove(data + u"/Sicherung"_s)
                && QDir().mkdir(data + u"/Sicherung"_s, QFile::ReadOwner | QFile::ExeOwner));
    prompter.expectMessage(QStringLiteral("Die tägliche Datensicherung konnte nicht angelegt werden.\r\n\r\n"
                                          "Die Datei kann nicht geöffnet oder angelegt werden. (")
                               + copy + u")"_s,
                           u"Warnung"_s, ui::Icon::Exclamation);
    app::makeDailyBackupAtStart(QDate::currentDate());
    EXPECT_TRUE(QDir().rmdir(data + u"/Sicherung"_s));

    // A server database is left to the server's tools.
    write(u"Service"_s, u"Datenbank"_s, u"postgresql://db.example/orv"_s);
    app::makeDailyBackupAtStart(QDate::currentDate());
    EXPECT_FALSE(QFileInfo::exists(data + u"/Sicherung"_s));
}

// The database tool as an administrator runs it, next to the test program.
class OrvdbTest : public OrvTest {
protected:
    struct Run {
        int code;
        QString out, err;
    };
    Run orvdb(const QStringList &args)
    {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + u"/orvdb"_s, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    qint64 rows(const QString &file, const QString &table)
    {
        data::Connection c;
        c.open(data::ConnectionTarget::sqliteFile(file));
        auto cur = c.query(u"SELECT COUNT(*) FROM "_s + table);
        return cur->next() ? cur->integer(0) : -1;
    }
};

// Run as an ordinary user: an administrator's umask 002 shares each new file
// with the department's group.
TEST_F(OrvdbTest, CreatesEmptyDemoOrGeneratedDatabasesAndNeverOverwritesAsOrdinaryUser)
{
    ORV_AS_ORDINARY_USER();
    const ScopedUmask shared(002);
    const QString demo = tempPath() + u"/demo.mdb"_s, gen = tempPath() + u"/rows.mdb"_s,
                  empty = tempPath() + u"/leer.mdb"_s;
    const struct {
        QStringList args;
        int code;
        const char *out, *err; // the start of each
    } cases[] = {
        {{}, 2, "", "Aufruf: orvdb init [--demo | --rows N] ZIEL"},
        {{"--help"}, 0, "Aufruf: orvdb init", ""},
        {{"init", "--demo", demo}, 0, "Datenbank angelegt: ", ""},
        {{"init", "--rows", "50", gen}, 0, "Datenbank angelegt: ", ""},
        {{"init", empty}, 0, "Datenbank angelegt: ", ""},
        {{"init", "--rows", demo}, 2, "", "orvdb: --rows braucht eine Anzahl (0 oder mehr)."},
        {{"init", "--demo", "--rows", "5", gen}, 2, "", "orvdb: Nur eine der Angaben --demo und --rows ist möglich."},
        {{"init"}, 2, "", "orvdb: Das Ziel fehlt."},
        {{"init", demo}, 1, "", "orvdb: "},
        {{"init", "--rows", "7", gen}, 1, "", "orvdb: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Run r = orvdb(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(r.out.left(QString::fromUtf8(c.out).size()), QString::fromUtf8(c.out));
        EXPECT_EQ(r.err.left(QString::fromUtf8(c.err).size()), QString::fromUtf8(c.err));
    }
    // What was made, and what the refused second runs left as it was.
    EXPECT_EQ(
        (std::vector<qint64>{rows(demo, u"Mitarbeiter"_s), rows(demo, u"Kurs"_s), rows(demo, u"Trainingsplan"_s)}),
        (std::vector<qint64>{42, 25, 300}));
    EXPECT_EQ(rows(gen, u"Trainingsplan"_s), 50);
    EXPECT_EQ(rows(empty, u"Kurs"_s) + rows(empty, u"Mitarbeiter"_s) + rows(empty, u"Trainingsplan"_s), 0);
    for (const QString &file : {demo, gen, empty})
        EXPECT_EQ(fileMode(file), 0664) << file.toStdString();
    // A folder this user may not write.
    const QString closed = tempPath() + u"/geschuetzt"_s;
    ASSERT_TRUE(QDir().mkdir(closed, QFile::ReadOwner | QFile::ExeOwner));
    const Run r = orvdb({u"init"_s, closed + u"/orv.mdb"_s});
    chmod(QFile::encodeName(closed).constData(), 0700);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, u"orvdb: Fehler beim Anlegen der Datenbank: 14 Die Datei kann nicht geöffnet oder angelegt "
                     "werden.\n"_s);
    EXPECT_EQ(QDir(closed).entryList(QDir::Files), QStringList());
}

} // namespace
} // namespace orv::test
