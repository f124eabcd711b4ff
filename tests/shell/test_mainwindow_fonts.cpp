// Fonts and colours: toolkit colour codes, the fonts text of the main window, the font and colour
// dialogs with their custom colours.
#include "test_frm1_fixture.h"

#include "shell/fontdialogs.h"
#include "shell/fontsettings.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QSettings>
#include <QToolButton>

using namespace qvl;
using namespace qvl::shell;
using namespace qvl::test;

namespace {

// A non-negative value is BGR with red in the low byte: 255 gives red, 16711680 (0xFF0000) gives
// blue, and 0x00FF5353 gives (0x53,0x53,0xFF). Values with the high bit set resolve to system
// colours through the given palette.
TEST(ToolkitColors, BgrValuesAndSystemColoursResolveAndRoundTrip)
{
    QPalette pal;
    pal.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    pal.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
    EXPECT_EQ(ResolveToolkitColor(255, pal), QColor(Qt::red));
    EXPECT_EQ(ResolveToolkitColor(16711680, pal), QColor(Qt::blue));
    EXPECT_EQ(ResolveToolkitColor(0x00FF5353, pal), QColor(0x53, 0x53, 0xFF));
    EXPECT_EQ(ResolveToolkitColor(-2147483633, pal), QColor(1, 2, 3)); // &H8000000F& button face
    EXPECT_EQ(ResolveToolkitColor(syscolor::Window, pal), QColor(4, 5, 6));
    EXPECT_EQ(ResolveToolkitColor(SystemColor(17), pal), QColor(7, 8, 9)); // grey text
    // Values are refused when they are above 24 bits, equal to -1, an unknown system index, far
    // past the system range, or below the 32-bit range.
    for (qint64 refused :
         {qint64(0x1000000), qint64(-1), qint64(SystemColor(25)), qint64(0x80000000) + 100000, qint64(-2147483649LL)})
        EXPECT_FALSE(ResolveToolkitColor(refused, pal).has_value()) << refused;
    // The reverse conversion packs blue, green and red from high byte to low: (0x12,0x34,0x56)
    // becomes 0x563412.
    EXPECT_EQ(ToolkitColorOf(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST(FontText, NumbersAndTruthValuesAsTheSettingsHoldThem)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Font sizes use the locale's decimal separator and drop a zero fraction, so 12 prints as
    // "12".
    EXPECT_EQ(FormatFontSize(9.75, ru), QStringLiteral("9,75"));
    EXPECT_EQ(FormatFontSize(12, ru), QStringLiteral("12"));
    EXPECT_EQ(FormatFontSize(8.25, QLocale::c()), QStringLiteral("8.25"));
    EXPECT_EQ(ParseFontSize(QStringLiteral("9,75"), ru), 9.75);
    // A separator that does not belong to the locale makes parsing fail rather than guess. Under
    // German rules "9.750" is refused as well.
    EXPECT_EQ(ParseFontSize(QStringLiteral("9.75"), ru), std::nullopt);
    EXPECT_EQ(ParseFontSize(QStringLiteral("9.750"), de), std::nullopt);
    // Truth values accept "true" and "false" in any letter case, "0" as false and "-1" as true.
    // Any other text gives no value.
    EXPECT_EQ(ParseTruthValue(QStringLiteral("true")), true);
    EXPECT_EQ(ParseTruthValue(QStringLiteral("FALSE")), false);
    EXPECT_EQ(ParseTruthValue(QStringLiteral("0")), false);
    EXPECT_EQ(ParseTruthValue(QStringLiteral("-1")), true);
    EXPECT_EQ(ParseTruthValue(QStringLiteral("да")), std::nullopt);
    // Only weights 600 to 800 count as bold here, so 900 does not.
    for (int w : {600, 700, 800})
        EXPECT_TRUE(BoldFromWeight(w)) << w;
    for (int w : {400, 500, 900})
        EXPECT_FALSE(BoldFromWeight(w)) << w;
    // Whole points drop the fraction: 10.5 gives 10 and 9.5 gives 9.
    EXPECT_EQ(WholePoints(10.5), 10);
    EXPECT_EQ(WholePoints(9.5), 9);
    EXPECT_EQ(WholePoints(12), 12);
}

class FontsOfTheMainWindow : public MainWindowTest
{
protected:
    // The dialog hooks, the run's custom colours and the default locale are process-wide, so every
    // test restores them.
    void TearDown() override
    {
        SetFontDialogHook({});
        SetColorDialogHook({});
        ResetCustomColors();
        QLocale::setDefault(saved);
        MainWindowTest::TearDown();
    }
    // A missing serialisation becomes an empty string, which splits into a single empty field.
    QStringList fields() const { return frm1()->SerializeFontSettings().value_or(QString()).split(u';'); }
    // Constructed with the fixture, so it captures the default locale in force before a test
    // changes it.
    const QLocale saved;
};

TEST_F(FontsOfTheMainWindow, SerialisedTextHas126FieldsWithTheEmptyPlacesAndButtonColoursEmpty)
{
    // The Russian locale makes font sizes serialise with a comma.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    start();
    const QStringList f = fields();
    // The text is 14 places of nine fields each: face, size, four flags, text colour, charset and
    // back colour.
    ASSERT_EQ(f.size(), 126);
    // Fields 91 to 99 and 109 to 117, counted from one, are two whole places left empty.
    for (int i = 91; i <= 99; ++i)
        EXPECT_EQ(f[i - 1], QString()) << i;
    for (int i = 109; i <= 117; ++i)
        EXPECT_EQ(f[i - 1], QString()) << i;
    // Fields 61, 70 and 79 are the text-colour fields of three consecutive places, left empty
    // because a button has no text colour.
    for (int i : {61, 70, 79})
        EXPECT_EQ(f[i - 1], QString()) << i;
    // The text box: MS Sans Serif 9,75, plain, window text on window, Cyrillic.
    EXPECT_EQ(f.mid(36, 9),
              (QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("9,75"), QStringLiteral("False"),
                           QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"),
                           QStringLiteral("-2147483640"), QStringLiteral("204"), QStringLiteral("-2147483643")}));
    // The status line: Small Fonts 6,75 in blue on the button face.
    EXPECT_EQ(f.mid(81, 9),
              (QStringList{QStringLiteral("Small Fonts"), QStringLiteral("6,75"), QStringLiteral("False"),
                           QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("False"),
                           QStringLiteral("16733011"), QStringLiteral("204"), QStringLiteral("-2147483633")}));
}

TEST_F(FontsOfTheMainWindow, AppliedTextChangesThePlacesItCoversAndSkipsWhatDoesNotConvert)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    start();
    const QString before = *frm1()->SerializeFontSettings();
    // Applying the serialised text and serialising again must give the same text back.
    frm1()->ApplyFontSettings(before);
    EXPECT_EQ(*frm1()->SerializeFontSettings(), before);

    // The window place covers fields 0 to 8, the group box 9 to 17 and the list 45 to 53.
    QStringList f = fields();
    // The window and the group box changed; "9.75" does not convert under ru; the list gets "да".
    f[0] = QStringLiteral("DejaVu Serif");
    f[8] = QStringLiteral("255");
    f[9] = QStringLiteral("DejaVu Sans Mono");
    f[10] = QStringLiteral("9.75");
    f[12] = QStringLiteral("true");
    f[15] = QStringLiteral("16711680");
    f[16] = QStringLiteral("186");
    f[47] = QStringLiteral("да");
    f[53] = QStringLiteral("65280");
    frm1()->ApplyFontSettings(f.join(u';'));

    QComboBox* p1 = group();
    EXPECT_EQ(p1->font().family(), QStringLiteral("DejaVu Sans Mono"));
    // The group box keeps its 8.25 size because "9.75" is refused under the Russian locale. The
    // other changed fields in that place still apply.
    EXPECT_EQ(p1->font().pointSizeF(), 8.25);
    EXPECT_TRUE(p1->font().underline());
    EXPECT_EQ(p1->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(ControlCharset(p1), 186);
    // The list's "да" flag is refused and the flag stays off, while its back colour 65280 still
    // turns green.
    EXPECT_FALSE(list()->font().italic());
    EXPECT_EQ(list()->palette().color(QPalette::Base), QColor(Qt::green));
    EXPECT_EQ(ControlFont(frm1()).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(frm1()->backColor(), QColor(Qt::red));
    // The labels keep their fonts: the window's font is its own.
    EXPECT_EQ(child<QLabel>("P1c")->font().family(), QStringLiteral("MS Sans Serif"));
    // A font change resets the text box's inner margins; they are set again.
    EXPECT_EQ(text()->leftTextMargin(), 3);
    EXPECT_EQ(text()->rightTextMargin(), 3);
    EXPECT_EQ(fields()[8], QStringLiteral("255"));

    // A text of nine fields changes the window only.
    const QString now = *frm1()->SerializeFontSettings();
    // A text with only nine fields covers the window place alone. Every field from index 9 on
    // stays as it was.
    frm1()->ApplyFontSettings(QStringLiteral("MS Sans Serif;8,25;False;False;False;False;-2147483630;204;-2147483633"));
    QStringList after = fields();
    EXPECT_EQ(after.mid(9), now.split(u';').mid(9));
    EXPECT_EQ(after[0], QStringLiteral("MS Sans Serif"));
    // With the button-face system code as its back colour, the window's back colour reads back as
    // an invalid QColor.
    EXPECT_EQ(frm1()->backColor(), QColor());
}

TEST_F(FontsOfTheMainWindow, FontDialogChoiceIsAppliedAsTheFontDialogReturnedIt)
{
    start();
    std::optional<FontChoice> seen;
    FontChoice answer;
    // The hook stands in for the font dialog: it records the initial choice and returns the
    // prepared answer.
    SetFontDialogHook([&](const FontChoice& initial) {
        seen = initial;
        return std::optional<FontChoice>(answer);
    });
    // The answer is the face, size, italic, underline, strike-out, weight, charset and colour.
    // Size 10.5 is applied as 10, and weight 900 is not bold.
    answer = {QStringLiteral("DejaVu Serif"), 10.5, true, false, true, 900, 0, QColor(Qt::blue)};
    ChooseFontForControl(title());
    ASSERT_TRUE(seen);
    // The initial choice comes from the control's current font, weight and charset, with its text
    // colour taken from the application palette.
    EXPECT_EQ(seen->family, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(seen->pointSize, 8.25);
    EXPECT_EQ(seen->weight, 400);
    EXPECT_EQ(seen->charset, 204);
    EXPECT_EQ(seen->colour, QApplication::palette(title()).color(QPalette::Active, QPalette::Text));
    const QFont f = title()->font();
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.pointSizeF(), 10);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_FALSE(f.bold()); // 900 is not bold
    EXPECT_EQ(ControlCharset(title()), 0);
    // Blue is stored as the BGR value 16711680.
    EXPECT_EQ(ControlForeColor(title()), 16711680);

    answer.weight = 600;
    answer.pointSize = 9.5;
    // With weight 600 the button becomes bold and 9.5 becomes 9. Its colour is dropped.
    ChooseFontForControl(child("K1"));
    EXPECT_TRUE(child("K1")->font().bold());
    EXPECT_EQ(child("K1")->font().pointSizeF(), 9);
    EXPECT_FALSE(ControlForeColor(child("K1")).has_value()); // a button has no text colour

    // Cancel and an empty face change nothing.
    const QFont kept = title()->font();
    // A cancelled dialog and an empty face both leave the font exactly as it was.
    SetFontDialogHook([](const FontChoice&) { return std::optional<FontChoice>(); });
    ChooseFontForControl(title());
    answer.family.clear();
    SetFontDialogHook([&](const FontChoice&) { return std::optional<FontChoice>(answer); });
    ChooseFontForControl(title());
    EXPECT_EQ(title()->font(), kept);
}

TEST_F(FontsOfTheMainWindow, ChosenFontAndColourSurviveARestart)
{
    {
        // These settings switch on saving the settings and the fonts, so the choices made below
        // are written out on close.
        QFile ini(path(QStringLiteral("quorvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreFont=True\r\n");
    }
    start();
    SetFontDialogHook([](const FontChoice& initial) {
        FontChoice c = initial;
        c.family = QStringLiteral("DejaVu Serif");
        c.pointSize = 14;
        c.weight = 700;
        c.colour = QColor(0x80, 0, 0x80);
        return std::optional<FontChoice>(c);
    });
    ChooseFontForControl(text());
    SetColorDialogHook([](ColorDialog&) { return std::optional<QColor>(QColor(0xFF, 0xFF, 0xE0)); });
    frm1()->ChooseBackColorFor(list());
    ASSERT_TRUE(frm1()->close());
    // Deferred deletions are run and the application is destroyed before a second start reads the
    // saved settings without a database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();

    startWithoutDb();
    const QFont f = text()->font();
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(f.pointSizeF(), 14);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(text()->palette().color(QPalette::Active, QPalette::Text), QColor(0x80, 0, 0x80));
    EXPECT_EQ(list()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
    // The text box margins are set again after the restored font.
    EXPECT_EQ(text()->leftTextMargin(), 3);
    // The other places kept their design fonts.
    EXPECT_EQ(title()->font().family(), QStringLiteral("MS Sans Serif"));
}

TEST(FontDialog, StartsFromTheInitialValuesAndReturnsTheChoiceWithItsColour)
{
    const FontChoice initial{QStringLiteral("DejaVu Sans"), 12, false, true, false, 400, 204, QColor(Qt::red)};
    FontDialog dialog(initial);
    FontChoice c = dialog.choice();
    EXPECT_EQ(c.family, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(c.pointSize, 12);
    EXPECT_TRUE(c.underline);
    EXPECT_EQ(c.colour, QColor(Qt::red));
    // Red is in the list of 16 basic colours, so nothing is added. A colour outside that list adds
    // a seventeenth entry.
    EXPECT_EQ(dialog.colourList()->count(), 16); // red is one of the basic colours
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setPointSize(10);
    bold.setBold(true);
    dialog.fontPicker()->setCurrentFont(bold);
    // Index 12 is blue. The charset keeps its initial value because the font picker does not
    // change it.
    dialog.colourList()->setCurrentIndex(12); // "Синий"
    c = dialog.choice();
    EXPECT_EQ(c.pointSize, 10);
    EXPECT_TRUE(BoldFromWeight(c.weight));
    EXPECT_EQ(c.colour, QColor(Qt::blue));
    EXPECT_EQ(c.charset, 204);

    const FontChoice odd{QStringLiteral("DejaVu Sans"), 9, false, false, false, 400, 204, QColor(1, 2, 3)};
    FontDialog other(odd);
    EXPECT_EQ(other.colourList()->count(), 17);
    EXPECT_EQ(other.choice().colour, QColor(1, 2, 3));
}

TEST_F(FontsOfTheMainWindow, ColourDialogKeepsItsCustomColoursForTheRunAndNeverInQtsFile)
{
    QTemporaryDir config;
    // The user-scope settings paths point to a temporary folder, so the final check can look for
    // Qt's own configuration file there.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    ResetCustomColors();
    start();

    std::array<std::int32_t, 16> customsSeen{};
    QColor startSeen;
    bool qtCustomHidden = false;
    SetColorDialogHook([&](ColorDialog& dialog) {
        startSeen = dialog.currentColor();
        customsSeen = dialog.customColours();
        // Qt's own custom-colour well and its "add" button are not offered.
        const QList<QWidget*> wells = [&] {
            QList<QWidget*> w;
            for (QWidget* c : dialog.picker()->findChildren<QWidget*>())
                if (c->inherits("QWellArray"))
                    w << c;
            return w;
        }();
        // The picker has two well arrays: the basic colours stay visible and Qt's custom-colour
        // well is hidden.
        qtCustomHidden = wells.size() == 2 && wells[0]->isVisibleTo(&dialog) && !wells[1]->isVisibleTo(&dialog);
        // The user picks red, adds it to the first custom box, then picks blue.
        dialog.setCurrentColor(Qt::red);
        dialog.addCustomColour();
        dialog.setCurrentColor(Qt::blue);
        return std::optional<QColor>(dialog.currentColor());
    });
    // Blue comes back as 16711680. The dialog opens on the list's base colour, and all 16 custom
    // colours start at zero.
    EXPECT_EQ(ChooseColorDialog(list(), SystemColor(5), 1), 16711680);
    EXPECT_EQ(startSeen, QApplication::palette(list()).color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(customsSeen, (std::array<std::int32_t, 16>{}));
    EXPECT_TRUE(qtCustomHidden);
    // The red that was added to the first custom box is kept for the run as the BGR value 255.
    EXPECT_EQ(CustomColors()[0], 255);

    // Second use: the custom colour of the first is offered and a click on its box picks it.
    // Cancel keeps the custom colours as they were.
    SetColorDialogHook([&](ColorDialog& dialog) {
        customsSeen = dialog.customColours();
        dialog.customBox(0)->click();
        startSeen = dialog.currentColor();
        dialog.setCurrentColor(Qt::green);
        dialog.addCustomColour();
        return std::optional<QColor>();
    });
    // Cancel returns -1. The green added during the cancelled dialog is discarded, so the second
    // custom box stays 0.
    EXPECT_EQ(ChooseColorDialog(list(), 0, 1), -1);
    EXPECT_EQ(customsSeen[0], 255);
    EXPECT_EQ(startSeen, QColor(Qt::red));
    EXPECT_EQ(CustomColors()[0], 255);
    EXPECT_EQ(CustomColors()[1], 0);

    // The back colour command on the window colours the check boxes and the status line too.
    SetColorDialogHook([](ColorDialog&) { return std::optional<QColor>(QColor(10, 20, 30)); });
    // Choosing the window's back colour also sets the check boxes and the status line. The list
    // keeps its system window colour.
    frm1()->ChooseBackColorFor(frm1());
    EXPECT_EQ(frm1()->backColor(), QColor(10, 20, 30));
    EXPECT_EQ(ControlBackColor(readOnly()), ToolkitColorOf(QColor(10, 20, 30)));
    EXPECT_EQ(status()->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(ControlBackColor(list()), syscolor::Window);

    EXPECT_FALSE(QDir(config.path()).exists(QStringLiteral("QtProject.conf")));
}

} // namespace
