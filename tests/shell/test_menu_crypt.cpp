#include "test_menu_fixture.h"

#include "crypto/cryptstate.h"
#include "crypto/windows/Frm4.h"
#include "platform/sys/codepage.h"
#include "ui/textbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace qvl;

namespace {

class MenuCrypt : public test::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        createDefaultDb();
        start();
        ASSERT_TRUE(app->store().state().isConnected);
        clickRow(rowOfTitle(QStringLiteral("План на неделю")));
    }

    QWidget* frm4() const { return ui::FindForm(QStringLiteral("Frm4")); }
    QString note() const { return ui::GetText(control("P4")); }

    // Every file the program left in its folder, as bytes.
    QByteArray allFiles() const
    {
        QByteArray all;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }
};

TEST_F(MenuCrypt, EncryptedNoteIsSavedAsItsBlockOnlyAndTheKeyStaysInMemory)
{
    // Every setting saved, so that the settings file is written at exit.
    const QString ini = path(QStringLiteral("quorvel.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                "RestoreTheWindowLocation=True\r\nRestoreUserGroupName=True\r\nSaveAndRestoreRemappingButton=True\r\n"
                "SaveAndRestoreFont=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n");
    }
    stop();
    start();
    ASSERT_EQ(setting(shell::row::Master), shell::kTrue);
    clickRow(rowOfTitle(QStringLiteral("План на неделю")));

    for (const char* name : {"mnu6ga", "mnu6gd", "mnu6ge"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    item("mnu6ga")->trigger();
    ASSERT_TRUE(frm4());
    EXPECT_EQ(frm4()->parentWidget(), frm1()); // owned by the main window
    item("mnu6ga")->trigger();
    EXPECT_EQ(ui::LoadedFormCount(), 2); // one instance

    const QString key = QStringLiteral("СекретныйКлюч7");
    auto* keyBox = frm4()->findChild<QLineEdit*>(QStringLiteral("P1"));
    keyBox->setText(key);
    QTest::keyClick(keyBox, Qt::Key_Return);
    frm4()->findChild<QPushButton*>(QStringLiteral("K1"))->click();
    const QString cript = note();
    ASSERT_TRUE(cript.startsWith(QStringLiteral("<cript>")));
    EXPECT_TRUE(calls().isEmpty());
    item("mnu2c")->trigger(); // the command itself saved nothing; this does

    const std::vector<test::FixtureNote> notes = test::readNotes(dbPath());
    const auto saved = std::find_if(notes.begin(), notes.end(),
                                    [](const auto& n) { return n.title == QStringLiteral("План на неделю"); });
    ASSERT_NE(saved, notes.end());
    EXPECT_EQ(saved->text, cript);
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral("-journal")));
    // secure_delete: the replaced text does not linger in the file's free space.
    EXPECT_FALSE(test::fileBytes(dbPath()).contains(QStringLiteral("Понедельник").toUtf8()));

    // The main menu's "decrypt all", after the key was set again.
    frm4()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app->keys().setCurrentKey(QString());
    clearCalls();
    item("mnu6ge")->trigger();
    EXPECT_EQ(note(), cript);
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Безуспешно.."));
    app->keys().setCurrentKey(key);
    clearCalls();
    item("mnu6ge")->trigger();
    EXPECT_EQ(note(), QStringLiteral("Понедельник\r\nВторник"));
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].text, QStringLiteral("Все блоки (1) успешно расшифрованы!"));

    // Neither the plaintext nor the key is anywhere in the folder once the settings are written at
    // exit (the decrypted note is not saved).
    answer(ui::msg::No);
    stop();
    QFile written(ini);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray settings = written.readAll();
    EXPECT_TRUE(settings.contains("RestoreTheWindowSizeHeight=")); // written at exit
    const QByteArray files = allFiles();
    ASSERT_TRUE(files.contains(settings)); // the settings file is among the files searched
    for (const QString& secret : {key, QStringLiteral("Понедельник")}) {
        EXPECT_FALSE(files.contains(secret.toUtf8())) << secret.toStdString();
        EXPECT_FALSE(files.contains(sys::toCp1251(secret))) << secret.toStdString();
    }
}

TEST_F(MenuCrypt, WrapCommandWrapsTheSelectionWithoutEncrypting)
{
    ui::SelectRange(control("P4"), 0, 11);
    item("mnu6gd")->trigger();
    EXPECT_EQ(note(), QStringLiteral("<cript>Понедельник</cript>\r\nВторник"));
    ui::SelectRange(control("P4"), 0, 0);
    item("mnu6gd")->trigger();
    ASSERT_EQ(calls().size(), 1);
    EXPECT_EQ(calls()[0].title, QStringLiteral("Обернуть выделенный текст"));
}

} // namespace
