#include "ui/filedialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvl;
using ui::FileDialogScript;

namespace {

class DatabaseFileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("Базы")));
        FileDialogScript::reset();
        FileDialogScript::setRefuseUnscripted(true);
    }
    void TearDown() override { FileDialogScript::reset(); }

    QString folder() const { return program.path(); }
    QString path(const QString& name) const { return program.filePath(name); }
    QString choose(const QString& initial) const
    {
        return ui::ChooseDatabaseFile(initial, ui::kChooseDatabaseTitle, folder());
    }
    const ui::FileDialogCall& lastCall() const { return FileDialogScript::calls().back(); }

    QTemporaryDir program;
};

} // namespace

TEST_F(DatabaseFileDialog, OffersTheDatabaseFilterFirstAndAcceptsNamesThatDoNotExist)
{
    bool inspected = false;
    FileDialogScript::answerWith([&](QFileDialog& d) {
        inspected = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Укажите файл БД"));
        EXPECT_EQ(d.nameFilters(),
                  (QStringList{QStringLiteral("Quorvel DB-files (*.qvl)"), QStringLiteral("All Files (*)")}));
        EXPECT_EQ(d.selectedNameFilter(), QStringLiteral("Quorvel DB-files (*.qvl)"));
        EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(d.filter().testFlag(QDir::Hidden));
        EXPECT_TRUE(d.defaultSuffix().isEmpty());
        EXPECT_EQ(d.directory().absolutePath(), folder());
        d.selectFile(QStringLiteral("Новая.qvl")); // typed, does not exist
        return true;
    });
    EXPECT_EQ(choose(QString()), path(QStringLiteral("Новая.qvl")));
    EXPECT_TRUE(inspected);
    EXPECT_EQ(ui::LastChosenDbFile(), path(QStringLiteral("Новая.qvl")));
}

TEST_F(DatabaseFileDialog, CancelReturnsTheInitialPathUnchanged)
{
    for (const QString& initial : {QString(), QStringLiteral("x.qvl"), path(QStringLiteral("Базы/"))}) {
        FileDialogScript::answer(std::nullopt);
        EXPECT_EQ(choose(initial), initial);
    }
    // A handler that rejects behaves the same.
    FileDialogScript::answerWith([](QFileDialog&) { return false; });
    EXPECT_EQ(choose(QStringLiteral("x.qvl")), QStringLiteral("x.qvl"));
    EXPECT_TRUE(ui::LastChosenDbFile().isEmpty());
}

TEST_F(DatabaseFileDialog, StartsWhereTheInitialPathOrTheLastChoicePoints)
{
    // Before any choice: the program's folder.
    EXPECT_EQ(choose(QString()), QString());
    EXPECT_EQ(lastCall().directory, folder());
    EXPECT_FALSE(lastCall().scripted);

    // A relative name resolves against the program's folder, with the file selected.
    choose(QStringLiteral("x.qvl"));
    EXPECT_EQ(lastCall().directory, folder());
    EXPECT_EQ(lastCall().selected, QStringList{path(QStringLiteral("x.qvl"))});

    // A folder with its trailing "/" opens that folder.
    choose(path(QStringLiteral("Базы/")));
    EXPECT_EQ(lastCall().directory, path(QStringLiteral("Базы")));

    // A folder that does not exist falls back to the program's folder.
    choose(path(QStringLiteral("нет/такой/a.qvl")));
    EXPECT_EQ(lastCall().directory, folder());

    // After a confirmed choice, an empty initial path starts at the file chosen last.
    const QString chosen = path(QStringLiteral("Базы/Мои.qvl"));
    FileDialogScript::answer(chosen);
    EXPECT_EQ(choose(QString()), chosen);
    choose(QString());
    EXPECT_EQ(lastCall().directory, path(QStringLiteral("Базы")));
    EXPECT_EQ(lastCall().selected, QStringList{chosen});

    // An initial path still wins over the last choice.
    choose(QStringLiteral("y.qvl"));
    EXPECT_EQ(lastCall().directory, folder());
}
