// The status line: its text in each mode, and the double click that cycles the modes.
#include "test_frm1_fixture.h"

#include "shell/fontsettings.h"
#include "shell/statusline.h"

#include <QFile>

using namespace qvl;
using namespace qvl::shell;
using namespace qvl::test;

namespace {

// The Russian locale groups thousands with a no-break space (U+00A0), hence "12 345" and "1 002".
// Statistics reads its counters from the description parts: 7 added, the text before the tab of
// the second part as changed, and "---" for the empty third part. Selected row -1 shows as
// "Текущая= 0", so the shown row is the index plus one. An unknown mode falls back to the version
// text.
TEST(StatusLineText, EachModeAsTheUserSeesIt)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    StatusLineInputs in;
    in.versionText = QStringLiteral("ver.1.0.0");
    in.descriptionParts = {QStringLiteral("7"), QStringLiteral("12\t(05.03.2013_09:07:02, pc [h], user [u])"),
                           QString(), QStringLiteral("Заметки")};
    in.connected = true;
    in.listCount = 12345;
    in.selectedRow = -1;
    in.groupLength = 6;
    in.titleLength = 11;
    in.textLength = 1002;
    in.groupCount = 3;
    const struct
    {
        QString mode;
        QString text;
    } cases[] = {
        {statusmode::Statistics, QStringLiteral("Статистика БД.   Доб: 7  |  Изм: 12  |  Уд: ---")},
        {statusmode::Records, QStringLiteral("Записей найдено= 12\u00a0345; Текущая= 0")},
        {statusmode::Lengths, QStringLiteral("Длина текста: Гр.= 6; Заг.= 11; Зам.= 1\u00a0002")},
        {statusmode::Groups, QStringLiteral("Групп: 3")},
        {statusmode::Version, QStringLiteral("ver.1.0.0")},
        {QStringLiteral("???"), QStringLiteral("ver.1.0.0")},
    };
    for (const auto& c : cases) {
        in.mode = c.mode;
        EXPECT_EQ(StatusLineText(in, ru), c.text) << c.mode.toStdString();
    }
}

TEST(StatusLineText, CountersAndTheDisconnectedState)
{
    // The counter rule, as these cases show: an empty part gives "---", otherwise the text before
    // any tab is kept. A part that begins with a tab therefore gives an empty string rather than
    // "---".
    EXPECT_EQ(StatusCounterText(QString()), QStringLiteral("---"));
    EXPECT_EQ(StatusCounterText(QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(StatusCounterText(QStringLiteral("вручную")), QStringLiteral("вручную"));
    EXPECT_EQ(StatusCounterText(QStringLiteral("\tпусто")), QString());

    // Disconnected: one empty part, and a group table left over from the last connection.
    StatusLineInputs in;
    // in.connected keeps its default, and the group count of 5 is not shown; "---" appears in its
    // place.
    in.descriptionParts = {QString()};
    in.groupCount = 5;
    in.mode = statusmode::Statistics;
    EXPECT_EQ(StatusLineText(in), QStringLiteral("Статистика БД.   Доб: ---  |  Изм: ---  |  Уд: ---"));
    in.mode = statusmode::Groups;
    EXPECT_EQ(StatusLineText(in), QStringLiteral("Групп: ---"));
}

// Five steps from Version visit the four other modes and come back to Version.
TEST(StatusLineText, ModesCycleAndOnlyTheVersionHasNoBorder)
{
    QString mode = statusmode::Version;
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        mode = *NextStatusLineMode(mode);
        seen << mode;
    }
    EXPECT_EQ(seen, (QStringList{statusmode::Statistics, statusmode::Records, statusmode::Lengths, statusmode::Groups,
                                 statusmode::Version}));
    // A string that is not one of the modes gives no next mode rather than restarting the cycle.
    EXPECT_FALSE(NextStatusLineMode(QStringLiteral("Стат ")).has_value());
    for (const QString& m : seen)
        EXPECT_EQ(StatusLineFramed(m), m != statusmode::Version) << m.toStdString();
}

// Window tests only; MainWindowTest supplies start() and status().
class StatusLineWindow : public MainWindowTest
{
};

// Each double click moves on one mode. Every mode but Version draws a frame, left-aligned black
// text, and a stored fore colour of 0. Version is frameless, right-aligned and blue. 16733011 is
// 0xFF5353, the same blue packed with red in the low byte. The second click reaches Records: 6
// notes, none selected.
TEST_F(StatusLineWindow, FiveDoubleClicksComeBackToTheBlueRightAlignedVersion)
{
    start();
    QLineEdit* line = status();
    const QColor blue(0x53, 0x53, 0xFF);
    EXPECT_EQ(line->text(), QStringLiteral("ver.1.0.0"));
    EXPECT_FALSE(line->hasFrame());
    EXPECT_EQ(line->palette().color(QPalette::Active, QPalette::Text), blue);
    for (int i = 1; i <= 5; ++i) {
        QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(5, 5));
        const bool version = i == 5;
        EXPECT_EQ(line->hasFrame(), !version) << i;
        EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, version ? Qt::AlignRight : Qt::AlignLeft) << i;
        EXPECT_EQ(line->palette().color(QPalette::Active, QPalette::Text), version ? blue : QColor(Qt::black)) << i;
        EXPECT_EQ(ControlForeColor(line), version ? 16733011 : 0) << i;
        if (i == 2) {
            EXPECT_EQ(line->text(), QStringLiteral("Записей найдено= 6; Текущая= 0"));
        }
    }
    EXPECT_EQ(line->text(), QStringLiteral("ver.1.0.0"));
    EXPECT_EQ(app->shell().sStatusLineMode, statusmode::Version);
}

TEST_F(StatusLineWindow, LengthsModeFollowsTypingInCrLfLength)
{
    start();
    app->shell().sStatusLineMode = statusmode::Lengths;
    // Group "Дом" is 3 characters and title "Покупки" 7. The text is 4 + 2 + 6 = 12, with CR LF
    // counted as two.
    clickRow(0); // Дом / Покупки / "Хлеб\r\nМолоко"
    EXPECT_EQ(status()->text(), QStringLiteral("Длина текста: Гр.= 3; Заг.= 7; Зам.= 12"));
    // A typed line break adds 2, which is counted as CR LF.
    typeIntoText(QStringLiteral("\r"));
    EXPECT_EQ(status()->text(), QStringLiteral("Длина текста: Гр.= 3; Заг.= 7; Зам.= 14"));
    app->shell().sStatusLineMode = statusmode::Records;
    // Row 3 shows as "Текущая= 4", the index plus one.
    clickRow(3);
    EXPECT_EQ(status()->text(), QStringLiteral("Записей найдено= 6; Текущая= 4"));
    // The status line shows its beginning, not the end where setText leaves the caret.
    EXPECT_EQ(status()->cursorPosition(), 0);
}

TEST_F(StatusLineWindow, DisabledLineTakesNoDoubleClick)
{
    // The ini turns off saving settings before the window starts without a database; the line is
    // then disabled, and the mode must stay Version after a double click.
    QFile ini(path(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\r\nSaveAndRestoreTheSettings=False\r\n");
    ini.close();
    startWithoutDb();
    ASSERT_FALSE(status()->isEnabled());
    QTest::mouseDClick(status(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(status(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(app->shell().sStatusLineMode, statusmode::Version);
}

} // namespace
