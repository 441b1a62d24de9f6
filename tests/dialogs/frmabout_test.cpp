#include "dialogs/frmabout.h"
#include "dialogs/frmprodinfo.h"
#include "services/connectionrecipe.h"
#include "services/settings.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace orv::test {
namespace {

template <typename T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Counts the logo frames as they are shown.
struct FrameLog {
    explicit FrameLog(dialogs::FrmAbout &about)
    {
        QObject::connect(&about, &dialogs::FrmAbout::logoFrameShown, &about, [this](int f) { frames.push_back(f); });
    }
    std::vector<int> frames;
};

std::vector<int> oneTurn()
{
    std::vector<int> v;
    for (int i = 1; i <= 21; ++i)
        v.push_back(i);
    return v;
}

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
        EXPECT_EQ(log.frames, oneTurn()) << "splash " << splash;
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
    EXPECT_EQ(log.frames, oneTurn());
    EXPECT_TRUE(child<QPushButton>(*about, "cmdOK")->isVisible());

    // Moving the mouse over the logo turns it once more.
    log.frames.clear();
    auto *logo = child<QLabel>(*about, "picLogo");
    QTest::mouseMove(logo, logo->rect().center());
    QTest::qWait(20);
    EXPECT_EQ(log.frames, oneTurn());

    QTest::mouseClick(child<QPushButton>(*about, "cmdOK"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull()) << "\"&Ok\" unloads the window";
}

// "&Systeminfo" starts the first system information program on the PATH, or says there is none.
TEST_F(FrmAboutTest, SysInfoStartsTheFirstSystemInformationProgramOnThePath)
{
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    QDir(tempPath()).mkdir("bin");
    qputenv("PATH", QFile::encodeName(tempPath() + "/bin"));
    const auto clickSysInfo = [] {
        dialogs::FrmAbout about;
        about.load();
        QTest::mouseClick(child<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    };
    prompter.expectMessage(u"Systeminformationen sind momentan nicht verfügbar!"_s, u"Warnung"_s,
                           ui::Icon::Exclamation);
    clickSysInfo();
    prompter.verify();

    // Stand-ins that note how many arguments they were given.
    for (const QString name : {"gnome-system-monitor", "xfce4-taskmanager"}) {
        QFile f(tempPath() + "/bin/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"started $#\" > '" + QFile::encodeName(tempPath() + "/" + name + ".started") + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    clickSysInfo();
    QFile started(tempPath() + "/gnome-system-monitor.started");
    EXPECT_TRUE(QTest::qWaitFor([&] { return started.exists() && started.size() > 0; }, 5000));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("started 0\n"));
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
                 {"postgresql://dbserver/orv?user=schulung&password=Geheim42", "dbserver/orv"}};
    app::setDataPath(u"/srv/schulung/daten/"_s);
    for (const auto &c : cases) {
        app::settings::write("Service", "Datenbank", c.uri);
        prompter.expectModal([&](QDialog &dlg) {
            EXPECT_EQ(child<QLabel>(dlg, "lblUser")->text(), QString::fromLocal8Bit(pw->pw_name));
            const QString shown = child<QLabel>(dlg, "lblDatenbasis")->text();
            EXPECT_TRUE(shown.contains(QLatin1String(c.shows))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String("Geheim42"))) << shown.toStdString();
            QTest::mouseClick(child<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
        });
        dialogs::FrmProdinfo dlg;
        ui::Prompter::instance().runModal(dlg);
    }
}

} // namespace
} // namespace orv::test
