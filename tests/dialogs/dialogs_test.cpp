#include "dialogs/frmabout.h"
#include "dialogs/frmoptions.h"
#include "dialogs/frmprodinfo.h"
#include "services/connectionrecipe.h"
#include "services/settings.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace orv::test {
namespace {

using services::settings::read;
using services::settings::readSection;
using services::settings::write;

const QString S = u"Settings"_s;

// The eight keys in the order "&Ok" writes them.
const QStringList eightKeys{"WinMaxOpen", "TrainingsplanAutoOpen", "AnzeigeMaxOpen", "PrinterWindow", "Remark",
                            "TextSeek",   "SplashScreen",          "QueryEnd"};
// The caption the user reads beside each key's box.
const QStringList captions{"Fe&nster maximiert öffnen",
                           "Fenster &Trainingsplan automatisch öffnen",
                           "An&zeigefenster maximiert öffnen",
                           "&Druckereinstellungen",
                           "",
                           "&Volltextsuche",
                           "Be&grüßungsbildschirm",
                           "Abfrage bei &Programmende"};

QCheckBox *chk(QDialog &dlg, const QString &key) { return child<QCheckBox>(dlg, u"chk"_s + key); }

int visiblePage(QDialog &dlg)
{
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
        if (child<QWidget>(dlg, u"picOptions(%1)"_s.arg(i))->isVisible()) {
            EXPECT_EQ(shown, -1) << "two pages visible";
            shown = i;
        }
    }
    return shown;
}

class FrmOptionsTest : public OrvTest {
protected:
    // Opens the dialog as the menu does and hands it to `drive`, which must close it.
    void runDialog(const std::function<void(QDialog &)> &drive)
    {
        prompter.expectModal(drive);
        dialogs::FrmOptions dlg;
        ui::Prompter::instance().runModal(dlg);
    }
};

TEST_F(FrmOptionsTest, OkWithoutChangesRewritesAllEightKeysFromTheStore)
{
    // Only "ON" counts as on; anything else is written back as "OFF"; an empty section gives every key OFF.
    const QStringList stored{"ON", "on", "OFF", "ON", "Bitte Teilnahme bestätigen", "", "ON ", "ON"};
    const QStringList written{"ON", "OFF", "OFF", "ON", "Bitte Teilnahme bestätigen", "OFF", "OFF", "ON"};
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        for (int i = 0; !empty && i < eightKeys.size(); ++i)
            write(S, eightKeys[i], stored[i]);
        write(S, "MainLeft", "1200"); // the main window's position is not the dialog's
        runDialog([&](QDialog &dlg) {
            for (int i = 0; i < eightKeys.size(); ++i) {
                EXPECT_TRUE(i == 4 || chk(dlg, eightKeys[i])->isChecked() == (!empty && written[i] == "ON")) << i;
                EXPECT_TRUE(i == 4 || chk(dlg, eightKeys[i])->text() == captions[i]) << i;
            }
            EXPECT_EQ(child<QLineEdit>(dlg, "txtBem")->text(), empty ? QString() : stored[4]);
            QTest::keyClick(&dlg, Qt::Key_Return);
        });
        for (int i = 0; i < eightKeys.size(); ++i)
            EXPECT_EQ(read(S, eightKeys[i], "fehlt"), empty ? (i == 4 ? QString("") : QString("OFF")) : written[i])
                << eightKeys[i].toStdString();
        EXPECT_EQ(read(S, "MainLeft"), u"1200"_s);
    }
}

TEST_F(FrmOptionsTest, ChangedControlsAreStored)
{
    write(S, "QueryEnd", "ON");
    write(S, "Remark", "alte Bemerkung");

    runDialog([](QDialog &dlg) {
        auto *tabs = child<QTabBar>(dlg, "tbsOptions");
        clickBox(chk(dlg, "QueryEnd"));
        clickBox(chk(dlg, "SplashScreen"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        clickBox(chk(dlg, "TrainingsplanAutoOpen"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        auto *bem = child<QLineEdit>(dlg, "txtBem");
        bem->setFocus();
        QTest::keyClick(bem, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(bem, Qt::Key_Delete); // an empty remark: the reports then carry none
        clickButton(dlg, u"cmdOK"_s);
    });

    EXPECT_EQ(QStringList({read(S, "QueryEnd"), read(S, "SplashScreen"), read(S, "TrainingsplanAutoOpen"),
                           read(S, "WinMaxOpen"), read(S, "Remark", "fehlt")}),
              QStringList({"OFF", "ON", "ON", "OFF", ""}));
}

TEST_F(FrmOptionsTest, CancelEscapeAndClosingWriteNothing)
{
    const std::vector<std::pair<const char *, std::function<void(QDialog &)>>> ways{
        {"A&bbrechen", [](QDialog &dlg) { clickButton(dlg, u"cmdCancel"_s); }},
        {"Esc", [](QDialog &dlg) { QTest::keyClick(chk(dlg, "QueryEnd"), Qt::Key_Escape); }},
        {"close", [](QDialog &dlg) { dlg.close(); }},
    };
    write(S, "QueryEnd", "ON");
    write(S, "Remark", "alt");
    for (const auto &[way, leave] : ways) {
        runDialog([&](QDialog &dlg) {
            clickBox(chk(dlg, "QueryEnd"));
            child<QLineEdit>(dlg, "txtBem")->setText("neu");
            leave(dlg);
        });
        EXPECT_EQ(QStringList({QString::number(readSection(S).size()), read(S, "QueryEnd"), read(S, "Remark")}),
                  QStringList({"2", "ON", "alt"}))
            << way;
    }
}

TEST_F(FrmOptionsTest, CtrlTabCyclesForwardWithWrapAroundOtherTabKeysDoNot)
{
    runDialog([](QDialog &dlg) {
        auto *bar = child<QTabBar>(dlg, "tbsOptions");
        auto *first = chk(dlg, "SplashScreen");
        first->setFocus();
        // With the focus in a control, as a user has it.
        auto press = [&](Qt::KeyboardModifiers mods) {
            QWidget *focus = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
            QTest::keyClick(focus, Qt::Key_Tab, mods);
        };
        for (int expected : {1, 2, 0, 1}) {
            press(Qt::ControlModifier);
            EXPECT_EQ(bar->currentIndex(), expected);
            EXPECT_EQ(visiblePage(dlg), expected);
        }
        press(Qt::NoModifier);
        EXPECT_EQ(bar->currentIndex(), 1);
        // A click on a tab shows its own page only.
        for (int i : {2, 0}) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            EXPECT_EQ(visiblePage(dlg), i);
        }
        dlg.reject();
    });
}

// Counts the logo frames as they are shown.
struct FrameLog {
    explicit FrameLog(dialogs::FrmAbout &about)
    {
        QObject::connect(&about, &dialogs::FrmAbout::logoFrameShown, &about, [this](int f) { frames.push_back(f); });
    }
    std::vector<int> frames;
};

// The logo's frames in one turn.
const std::vector<int> oneTurn{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

class FrmAboutTest : public OrvTest {};

TEST_F(FrmAboutTest, SplashModeShowsTheWaitingNoteInsteadOfTheButtons)
{
    for (bool splash : {true, false}) {
        dialogs::FrmAbout about;
        FrameLog log(about);
        about.setSplashMode(splash);
        about.load();
        EXPECT_TRUE(about.isVisible());
        EXPECT_EQ(child<QLabel>(about, "lblWarten")->isVisible(), splash);
        EXPECT_EQ(child<QPushButton>(about, "cmdOK")->isVisible(), !splash);
        EXPECT_EQ(child<QPushButton>(about, "cmdSysInfo")->isVisible(), !splash);
        // The logo turns once while the window loads, and ends on its last frame.
        EXPECT_EQ(log.frames, oneTurn) << "splash " << splash;
    }
}

TEST_F(FrmAboutTest, ShownFromTheMenuItLoadsOnceAndOkUnloadsIt)
{
    // The main window makes the window and shows it; the rest is the window's own doing.
    QPointer<dialogs::FrmAbout> about = new dialogs::FrmAbout;
    about->setAttribute(Qt::WA_DeleteOnClose);
    FrameLog log(*about);
    about->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.frames.size() >= 21; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(log.frames, oneTurn);
    EXPECT_TRUE(child<QPushButton>(*about, "cmdOK")->isVisible());

    // Moving the mouse over the logo turns it once more.
    log.frames.clear();
    auto *logo = child<QLabel>(*about, "picLogo");
    // On a real display the pointer stays where the last test left it: away first.
    QTest::mouseMove(about, QPoint(about->width() - 2, about->height() - 2));
    QTest::qWait(20);
    log.frames.clear();
    QTest::mouseMove(logo, logo->rect().center());
    QTest::qWait(20);
    EXPECT_EQ(log.frames, oneTurn);

    clickButton(*about, u"cmdOK"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull()) << "\"&Ok\" unloads the window";
}

// "&Systeminfo" starts the first system information program on the PATH, or says there is none.
TEST_F(FrmAboutTest, SysInfoStartsTheFirstSystemInformationProgramOnThePath)
{
    QDir(tempPath()).mkdir("bin");
    const ScopedEnv path("PATH", QFile::encodeName(tempPath() + "/bin"));
    const auto clickSysInfo = [] {
        dialogs::FrmAbout about;
        about.load();
        clickButton(about, u"cmdSysInfo"_s);
    };
    prompter.expectMessage(u"Systeminformationen sind momentan nicht verfügbar!"_s, u"Warnung"_s,
                           ui::Icon::Exclamation);
    clickSysInfo();
    prompter.verify();

    // Stand-ins that note how many arguments they were given.
    for (const QString name : {"gnome-system-monitor", "xfce4-taskmanager"}) {
        const QString file = tempPath() + "/bin/" + name;
        ASSERT_TRUE(writeFile(file, "#!/bin/sh\necho \"started $#\" > '"
                                        + QFile::encodeName(tempPath() + "/" + name + ".started") + "'\n"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    clickSysInfo();
    const QString started = tempPath() + "/gnome-system-monitor.started";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(started).size() > 0; }, 5000));
    EXPECT_EQ(readFile(started), QByteArray("started 0\n"));
    EXPECT_FALSE(QFile::exists(tempPath() + "/xfce4-taskmanager.started"));
}

// The product information: who uses the program on which database, never its password.
TEST_F(FrmAboutTest, ProductInformationNamesUserAndDatabaseWithoutPassword)
{
    const passwd *pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    const struct {
        const char *uri, *shows;
    } cases[] = {{"", "/srv/schulung/daten/orv.mdb"},
                 {"postgresql://schulung:Geheim42@dbserver:5433/orv", "dbserver:5433/orv"},
                 {"host=dbserver port=5433 dbname=orv user=schulung password = 'Geheim42'",
                  "user=schulung dbname=orv host=dbserver port=5433"}};
    services::setDataPath(u"/srv/schulung/daten/"_s);
    // The version the program was built as, from the project file.
    const QByteArray project = readFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/CMakeLists.txt"));
    const QString version =
        QRegularExpression(u"project\\(ORV VERSION ([0-9.]+)"_s).match(QString::fromUtf8(project)).captured(1);
    ASSERT_EQ(version.count(u'.'), 2);
    for (const auto &c : cases) {
        services::settings::write("Service", "Datenbank", c.uri);
        prompter.expectModal([&](QDialog &dlg) {
            EXPECT_EQ(child<QLabel>(dlg, "lblVersion")->text(), u"Version "_s + version);
            EXPECT_EQ(child<QLabel>(dlg, "lblUser")->text(), QString::fromLocal8Bit(pw->pw_name));
            const QString shown = child<QLabel>(dlg, "lblDatenbasis")->text();
            EXPECT_TRUE(shown.contains(QLatin1String(c.shows))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String("Geheim42"))) << shown.toStdString();
            clickButton(dlg, u"cmdOK"_s);
        });
        dialogs::FrmProdinfo dlg;
        ui::Prompter::instance().runModal(dlg);
    }
}

} // namespace
} // namespace orv::test
