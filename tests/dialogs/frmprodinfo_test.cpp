#include "dialogs/frmprodinfo.h"
#include "services/connectionrecipe.h"
#include "services/settings.h"
#include "support/testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace orv::test {
namespace {

QString label(QDialog &dlg, const char *name)
{
    auto *l = dlg.findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    return l ? l->text() : QString();
}

class FrmProdinfoTest : public OrvTest {
protected:
    // Opens the window as the menu does; returns its labels by name and closes it with "&Ok".
    std::map<std::string, QString> labelsShown()
    {
        std::map<std::string, QString> texts;
        prompter.expectModal([&](QDialog &dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Produktinformation"));
            for (const char *name : {"lblTitle", "lblVersion", "lblText", "Label1", "lblUser", "Label2",
                                     "lblDatenbasis"})
                texts[name] = label(dlg, name);
            EXPECT_FALSE(dlg.findChild<QLabel *>("picIcon")->pixmap().isNull());
            QTest::mouseClick(dlg.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        });
        dialogs::FrmProdinfo dlg;
        ui::Prompter::instance().runModal(dlg);
        return texts;
    }
};

TEST_F(FrmProdinfoTest, LabelsSayWhatRunsWhoUsesItAndOnWhichFile)
{
    app::setDataPath(QStringLiteral("/srv/schulung/daten/"));
    auto texts = labelsShown();
    EXPECT_EQ(texts["lblTitle"], QStringLiteral("ORV"));
    EXPECT_EQ(texts["lblVersion"], QStringLiteral("Version 1.0.1"));
    EXPECT_EQ(texts["lblText"],
              QStringLiteral("Mit dem System werden Mitarbeiter und Kurse gepflegt und daraus Trainingspläne erstellt\n"
                             "und verwaltet.\n"
                             "\n"
                             "Diese Pläne können nach den Rubriken Bedarf, geplant, erledigt und keine Teilnahme\n"
                             "geordnet werden"));
    EXPECT_EQ(texts["Label1"], QStringLiteral("User:"));
    const passwd *pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(texts["lblUser"], QString::fromLocal8Bit(pw->pw_name));
    EXPECT_EQ(texts["Label2"], QStringLiteral("Datenbasis:"));
    EXPECT_EQ(texts["lblDatenbasis"], QStringLiteral("/srv/schulung/daten/orv.mdb"));
}

TEST_F(FrmProdinfoTest, APostgresDatabaseIsShownWithoutItsPassword)
{
    const struct {
        const char *uri;
        const char *shows;
    } cases[] = {
        {"postgresql://schulung:Geheim42@dbserver:5433/orv", "dbserver:5433/orv"},
        {"postgresql://dbserver/orv?user=schulung&password=Geheim42", "dbserver/orv"},
    };
    for (const auto &c : cases) {
        app::settings::write("Service", "Datenbank", c.uri);
        const QString shown = labelsShown()["lblDatenbasis"];
        EXPECT_TRUE(shown.contains(QLatin1String(c.shows))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("Geheim42"))) << shown.toStdString();
    }
}

} // namespace
} // namespace orv::test
