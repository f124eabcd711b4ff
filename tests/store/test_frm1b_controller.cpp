/*
 * Exercises OpenCreateDbController, the logic of the window for opening and creating note
 * databases, against a fake view and stubbed ports. The OpenCreate fixture makes a program folder
 * and points the host services at it. controller() wires a file-dialog stub that records each
 * start path and title and hands out queued answers, with an empty queue meaning cancel, plus a
 * rememberDefaultDatabase stub that records paths. The tests check the store's state, the view's
 * close and focus counts and the messages shown.
 */
#include "store/controllers/opencreatedb.h"

#include "store/notestore.h"
#include "store_fixture.h"
#include "ui/core/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>

using namespace qvl;
using namespace qvl::store;
using test::createNoteDb;
using test::createTextFile;

namespace {

// Hands the controller fixed check boxes and paths and records what it sets; f1, f2 and f3 back
// the three check-box getters, and f3 starts true.
class FakeOpenCreateView : public IOpenCreateDbView
{
public:
    bool rememberOpened() const override { return f1; }
    bool rememberCreated() const override { return f2; }
    bool connectCreated() const override { return f3; }
    QString newPath() const override { return p2a; }
    void setNewPath(const QString& path) override { p2a = path; }
    QString newTitle() const override { return p2b; }
    void setNewTitle(const QString& title) override { p2b = title; }
    void setRememberCreatedEnabled(bool enabled) override { f2Enabled = enabled; }
    void takeFocus() override { ++focused; }
    void closeWindow() override { ++closed; }

    bool f1 = false;
    bool f2 = false;
    bool f3 = true;
    QString p2a;
    QString p2b;
    // Empty until setRememberCreatedEnabled is called, so a test can tell a call with false from
    // no call at all.
    std::optional<bool> f2Enabled;
    int focused = 0;
    int closed = 0;
};

class OpenCreate : public test::StoreFixture
{
protected:
    OpenCreate()
    {
        // The program folder has to exist before onLoad looks in it for a free name.
        QDir().mkpath(prog());
        host.services.folder = prog();
    }

    QString prog() const { return path(QStringLiteral("prog")); }
    QString inProg(const QString& name) const { return prog() + QLatin1Char('/') + name; }

    OpenCreateDbController controller()
    {
        OpenCreateDbPorts ports;
        // Each dialog call records its start path and title, then returns the next queued answer,
        // or the start path itself once the queue is empty.
        ports.chooseDatabaseFile = [this](const QString& start, const QString& title) {
            starts.push_back(start);
            titles.push_back(title);
            if (answers.empty())
                return start; // cancelled
            const QString a = answers.front();
            answers.pop_front();
            return a;
        };
        ports.rememberDefaultDatabase = [this](const QString& p) { remembered.push_back(p); };
        return OpenCreateDbController(store, view, std::move(ports));
    }

    FakeOpenCreateView view;
    std::deque<QString> answers; // the dialog's confirmed paths, in order; none left: cancel
    QStringList starts;
    QStringList titles;
    QStringList remembered;
};

} // namespace

TEST_F(OpenCreate, ProposesTheDefaultOnAFirstRunElseTheFirstFreeNumberedName)
{
    struct Case
    {
        const char* connected; // "<prog>/" and "<dir>/" expand
        QStringList present;   // files made in the program folder first
        const char* proposal;
        const char* title;
    };
    // Worked case: with quorvel.qvl, quorvel1.qvl and quorvel2.qvl present, the proposal is
    // quorvel3.qvl. With nothing connected, numbering starts at 1. A bare name is moved into the
    // program folder, and a name without .qvl keeps its folder but gets an empty title.
    const Case cases[] = {
        {"<prog>/quorvel.qvl", {}, "<prog>/quorvel.qvl", "quorvel"},
        {"<prog>/quorvel.qvl", {"quorvel.qvl", "quorvel1.qvl", "quorvel2.qvl"}, "<prog>/quorvel3.qvl", "quorvel3"},
        {"", {}, "<prog>/quorvel1.qvl", "quorvel1"},
        {"", {"quorvel1.qvl"}, "<prog>/quorvel2.qvl", "quorvel2"},
        {"x.qvl", {}, "<prog>/x.qvl", "x"},
        {"<dir>/ab", {}, "<dir>/ab", ""},
        {"<dir>/Мои заметки.qvl", {}, "<dir>/Мои заметки.qvl", "Мои заметки"},
    };
    for (const Case& c : cases) {
        // A fresh scratch folder for each case keeps the files of one case from shifting the next
        // case's number.
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("prog"));
        QDir().mkpath(folder);
        const auto expand = [&](const char* text) {
            return QString::fromUtf8(text)
                .replace(QStringLiteral("<prog>"), folder)
                .replace(QStringLiteral("<dir>"), scratch.path());
        };
        for (const QString& name : c.present)
            createTextFile(folder + QLatin1Char('/') + name);
        host.services.folder = folder;
        store.state().connectedDbPath = expand(c.connected);
        FakeOpenCreateView v;
        // onLoad runs here with empty ports and a fresh view for each case.
        OpenCreateDbController(store, v, {}).onLoad();
        EXPECT_EQ(v.p2a, expand(c.proposal)) << c.connected;
        EXPECT_EQ(v.p2b, QString::fromUtf8(c.title)) << c.connected;
        // Loading enables the remember-created box; the fake's f3 is true here.
        EXPECT_EQ(v.f2Enabled, true);
    }
}

TEST_F(OpenCreate, CancelledDialogKeepsTheConnectionAndTheWindow)
{
    const QString current = path(QStringLiteral("Текущая.qvl"));
    connect(current, {{QStringLiteral("Г"), QStringLiteral("З"), QStringLiteral("Т")}});
    auto c = controller();
    c.onOpen();
    EXPECT_EQ(starts, QStringList{dir.path() + QLatin1Char('/')}); // the folder of the database in use
    EXPECT_EQ(titles, QStringList{QStringLiteral("Укажите файл БД")});
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().connectedDbPath, current);
    EXPECT_EQ(view.closed, 0);
    // Cancelling gives the focus back to the window once and closes nothing.
    EXPECT_EQ(view.focused, 1);
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(OpenCreate, FileThatIsNotANoteDatabaseIsQuestionedBeforeAnythingIsDropped)
{
    const QString current = path(QStringLiteral("Текущая.qvl"));
    connect(current);
    const QString text = path(QStringLiteral("readme.txt"));
    createTextFile(text);

    // Yes: the dialog starts again at the rejected file; cancelling there ends the loop.
    host.messages.answers = {MsgResult::Yes};
    answers = {text};
    auto c = controller();
    c.onOpen();
    // Two dialog calls: the first from the database folder, the second from the rejected text file
    // after Yes.
    EXPECT_EQ(starts, (QStringList{dir.path() + QLatin1Char('/'), text}));
    ASSERT_EQ(host.messages.messages.size(), 1u);
    const auto& question = host.messages.messages[0];
    EXPECT_EQ(question.title, QStringLiteral("Ошибка распознавания БД"));
    EXPECT_EQ(question.text, ui::core::WordWrapText(kRecognitionText, 45));
    // The wrapped text contains CRLF, so the wrapping at 45 columns did split it.
    EXPECT_TRUE(question.text.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(question.icon, MsgIcon::Exclamation);
    EXPECT_EQ(question.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(store.state().connectedDbPath, current);
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(view.focused, 1);

    // No (or Cancel) ends it at once.
    for (MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
        starts.clear();
        host.messages.messages.clear();
        host.messages.answers = {answer};
        answers = {text};
        c.onOpen();
        // A single dialog call: No and Cancel end the loop without reopening the dialog.
        EXPECT_EQ(starts.size(), 1);
        EXPECT_EQ(host.messages.messages.size(), 1u);
        EXPECT_EQ(store.state().connectedDbPath, current);
    }
    EXPECT_EQ(view.closed, 0);
    // None of the three answers remembered anything or closed the window.
    EXPECT_TRUE(remembered.isEmpty());
}

TEST_F(OpenCreate, NoteDatabaseChosenIsConnectedListedAndRememberedWhenAsked)
{
    connect(path(QStringLiteral("old.qvl")));
    host.window.note = QStringLiteral("editor text");
    const QString chosen = inProg(QStringLiteral("Работа.qvl"));
    createNoteDb(chosen, {{QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб")},
                          {QStringLiteral("Дом"), QStringLiteral("Ремонт"), QStringLiteral("Краска")}});
    for (bool remember : {false, true}) {
        // A fresh view for each pass resets the close count and f1, which rememberOpened returns.
        view = FakeOpenCreateView();
        view.f1 = remember;
        remembered.clear();
        answers = {chosen};
        auto c = controller();
        c.onOpen();
        EXPECT_TRUE(store.state().isConnected);
        EXPECT_EQ(store.state().connectedDbPath, chosen);
        EXPECT_EQ(store.state().dbPathToOpen, chosen);
        EXPECT_EQ(host.window.listItems, (QStringList{QStringLiteral("Покупки"), QStringLiteral("Ремонт")}));
        // The editor text set before the open is cleared when the chosen database is connected.
        EXPECT_TRUE(host.window.note.isEmpty());
        EXPECT_EQ(view.closed, 1);
        // Inside the program's folder it is stored relative to it.
        EXPECT_EQ(remembered, remember ? QStringList{QStringLiteral("Работа.qvl")} : QStringList());
    }
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(OpenCreate, SiblingFolderWithTheSamePrefixIsNotTakenForTheProgramFolder)
{
    // The program folder is "q" and the chosen file lies in "qvl", a sibling whose path starts
    // with the same characters, so the remembered path has to stay absolute.
    host.services.folder = path(QStringLiteral("q"));
    const QString chosen = path(QStringLiteral("qvl/x.qvl"));
    QDir().mkpath(path(QStringLiteral("qvl")));
    createNoteDb(chosen);
    view.f1 = true;
    answers = {chosen};
    auto c = controller();
    c.onOpen();
    EXPECT_EQ(remembered, QStringList{chosen});
}

TEST_F(OpenCreate, CreateRefusesAnExistingFileOrFolder)
{
    for (const QString& existing : {path(QStringLiteral("есть.qvl")), path(QStringLiteral("папка"))}) {
        // Both an existing file holding "keep" and a folder are refused; the last check shows the
        // file's bytes are unchanged.
        if (existing.endsWith(QLatin1String(".qvl")))
            createTextFile(existing, "keep");
        else
            QDir().mkpath(existing);
        host.messages.messages.clear();
        view.p2a = existing;
        auto c = controller();
        c.onCreate();
        ASSERT_EQ(host.messages.messages.size(), 1u);
        const auto& m = host.messages.messages[0];
        EXPECT_EQ(m.title, QStringLiteral("Внимание!"));
        // This warning is wrapped at 51 columns, unlike the 45 of the recognition question.
        EXPECT_EQ(m.text, ui::core::WordWrapText(kExistsText, 51));
        EXPECT_EQ(m.icon, MsgIcon::None);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
        EXPECT_EQ(view.closed, 0);
    }
    EXPECT_EQ(test::fileBytes(path(QStringLiteral("есть.qvl"))), QByteArray("keep"));
}

TEST_F(OpenCreate, CreatedDatabaseIsConnectedWithItsTitleCutTo50)
{
    const QString file = inProg(QStringLiteral("Новая.qvl"));
    // A 60-character title ends up in the description's title part cut to its first 50 characters.
    const QString title = QString(60, QChar(u'Ж'));
    view.p2a = file;
    view.p2b = title;
    // With f3 still true, setting f2 remembers the new file, stored relative to the program folder
    // because it lies inside it.
    view.f2 = true;
    auto c = controller();
    c.onCreate();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().connectedDbPath, file);
    EXPECT_EQ(store.state().dbPathToOpen, file);
    EXPECT_EQ(store.state().descriptionParts.value(3), title.left(50));
    EXPECT_EQ(remembered, QStringList{QStringLiteral("Новая.qvl")});
    EXPECT_EQ(view.closed, 1);
    ASSERT_EQ(host.messages.messages.size(), 1u);
    // The success notice is the only message.
    EXPECT_EQ(host.messages.messages[0].text, QStringLiteral("База данных успешно создана."));
}

TEST_F(OpenCreate, WithoutConnectTheFileIsMadeAndNothingElseChanges)
{
    const QString current = path(QStringLiteral("Текущая.qvl"));
    connect(current);
    view.p2a = inProg(QStringLiteral("Другая.qvl"));
    view.p2b = QStringLiteral("Другая");
    view.f3 = false;
    view.f2 = true; // disabled with F3 clear, and ignored
    auto c = controller();
    c.onF3Click();
    // onF3Click reads the cleared f3 and disables the remember-created box.
    EXPECT_EQ(view.f2Enabled, false);
    c.onCreate();
    // The new file is a note database even though it was not connected.
    EXPECT_TRUE(store.isNoteDatabase(view.p2a));
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().connectedDbPath, current);
    EXPECT_TRUE(remembered.isEmpty());
    EXPECT_EQ(view.closed, 0);
}

TEST_F(OpenCreate, FailedCreateEndsTheCommand)
{
    connect(path(QStringLiteral("Текущая.qvl")));
    // A path through folders that do not exist makes creation fail; the connection, the remembered
    // list and the window stay as they were.
    view.p2a = path(QStringLiteral("нет/такой/папки.qvl"));
    view.f2 = true;
    auto c = controller();
    c.onCreate();
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.messages[0].title, QStringLiteral("Ошибка при создании.."));
    EXPECT_TRUE(store.state().isConnected);
    EXPECT_EQ(store.state().connectedDbPath, path(QStringLiteral("Текущая.qvl")));
    EXPECT_TRUE(remembered.isEmpty());
    EXPECT_EQ(view.closed, 0);
}
