// The session ends through the X session manager's own protocol: a manager on libSM's server
// side sends the program what a desktop sends at a logout (save-yourself with shutdown, then
// die; or die alone) or at a checkpoint, while the program holds each state of a table. The
// program runs in a process of its own under an X server of its own; SIGHUP, a display that
// goes away and a manager that goes away end it the same way.

#include "support/notedb_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: the X headers define names (Status, Bool) that the Qt headers must not see.
#include "session_manager.h"

extern char** environ;

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A process with its standard input and output on pipes, its error output in a file. It runs
// file, or argv[0] when file is empty.
class Child
{
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& folder,
          const std::string& errorLog, const std::string& file = {})
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& o : env)
                replaced = replaced || o.substr(0, o.find('=')) == name;
            if (!replaced)
                environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            // A test that is killed (its time limit) takes its X server and program with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            const int err = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0)
                ::dup2(err, STDERR_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            if (!folder.empty() && ::chdir(folder.c_str()) != 0)
                ::_exit(126);
            ::execve(file.empty() ? args[0] : file.c_str(), args.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    }
    ~Child()
    {
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    int outFd() const { return m_eof ? -1 : m_out; }
    bool running()
    {
        if (m_pid <= 0 || m_status)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return false;
        }
        return true;
    }
    std::optional<int> status() const { return m_status; }
    void send(const std::string& line) { [[maybe_unused]] const auto n = ::write(m_in, line.data(), line.size()); }
    // The next whole line of output that begins with prefix, if one has arrived.
    std::optional<std::string> takeLine(const std::string& prefix)
    {
        char buffer[4096];
        while (!m_eof) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n > 0)
                m_buffer.append(buffer, std::size_t(n));
            else if (n == 0)
                m_eof = true;
            else
                break;
        }
        std::size_t start = 0;
        for (std::size_t end; (end = m_buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = m_buffer.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0) {
                m_buffer.erase(0, end + 1);
                return line.substr(prefix.size());
            }
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_eof = false;
    std::string m_buffer;
    std::optional<int> m_status;
};

// An X server of the test's own, on the first free display.
class XServer
{
public:
    XServer()
    {
        m_process = std::make_unique<Child>(std::vector<std::string>{XVFB_BINARY, "-displayfd", "1", "-nolisten", "tcp",
                                                                     "-screen", "0", "1280x1024x24"},
                                            std::vector<std::string>{}, std::string(), "/dev/null");
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end && m_process->running()) {
            if (const auto number = m_process->takeLine("")) {
                m_display = ":" + *number;
                return;
            }
            ::usleep(20000);
        }
    }
    const std::string& display() const { return m_display; }
    // The display goes away under its clients.
    void kill()
    {
        if (m_process->running())
            ::kill(m_process->pid(), SIGKILL);
    }

private:
    std::unique_ptr<Child> m_process;
    std::string m_display;
};

std::vector<FixtureNote> fixtureNotes()
{
    // In list order: Дом/Покупки, Дом/Ремонт (twice: a duplicate for the removal), Работа/...
    return {
        {QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб\r\nМолоко")},
        {QStringLiteral("Дом"), QStringLiteral("Ремонт"), QStringLiteral("Обои")},
        {QStringLiteral("Работа"), QStringLiteral("Отчёт"), QStringLiteral("Квартальный отчёт")},
        {QStringLiteral("Работа"), QStringLiteral("План на год"), QStringLiteral("Цели\r\nЗадачи")},
        {QStringLiteral("Учёба"), QStringLiteral("Английский"), QStringLiteral("Слова")},
        {QStringLiteral("Дом"), QStringLiteral("Ремонт"), QStringLiteral("Обои")},
    };
}

// One state the program holds when the session ends.
struct Row
{
    const char* name;  // the client's case
    bool edited;       // an unsaved edit of the first note's title ("!" typed)
    const char* modal; // the modal window open when the session ends ("-": none)
};

const std::vector<Row> kRows = {
    {"none", false, "-"},
    {"edit", true, "-"},
    {"loader", true, "Зафиксировано изменение"},
    {"close", true, "Зафиксировано изменение"},
    {"dedup", false, "Запрос пользователю"},
    {"groups", false, "Требуется подтверждение"},
    {"print", false, "Подсистема печати"},
    {"delete", false, "Удаление заметки"},
    {"input", false, "Поиск текста в заметке"},
    {"template", false, "1 из 2. Запрос текста"},
};

// Environment variables put back as they were when it was made.
class SavedEnvironment
{
public:
    explicit SavedEnvironment(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

class SessionProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The manager and the program read no one's real ICE authority file.
        ::setenv("ICEAUTHORITY", home.filePath(QStringLiteral("iceauth")).toLocal8Bit().constData(), 1);
        ::setenv("XAUTHORITY", "/dev/null", 1);
        manager = std::make_unique<TestSessionManager>();
        ASSERT_TRUE(manager->listening()) << manager->error();
        server = std::make_unique<XServer>();
        ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    }

    // Starts the program beside a fresh database in a folder of its own, in the row's state. It is
    // started by a path relative to that folder, as a desktop's launcher may, so that nothing it
    // hands on for later relies on the folder it was started from.
    // withManager false: the program runs outside any session manager.
    void startProgram(const Row& row, bool withManager = true, const std::vector<std::string>& args = {})
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        program = folder->filePath(QStringLiteral("quorvel"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(XSMP_CLIENT), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        createNoteDb(dbPath(), fixtureNotes());
        // Settings kept beside the program, the window's size among them: the program writes it
        // as it ends.
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n"
                  "RestoreTheWindowSizeHeight=0\r\n");
        ini.close();
        before = readNotes(dbPath());
        bytes = fileBytes(dbPath());
        std::vector<std::string> argv{"./quorvel"};
        argv.insert(argv.end(), args.begin(), args.end());
        child = launch(argv, row, withManager, folder->path().toStdString());
        std::optional<std::string> ready = waitForReady(*child);
        ASSERT_TRUE(ready.has_value()) << "the program did not reach its state; " << errors();
        EXPECT_EQ(*ready, row.modal);
        if (withManager) {
            // The client registered and answered the first save-yourself a manager sends.
            ASSERT_TRUE(
                manager->pump(5s, [&] { return manager->client() && manager->client()->saveYourselfDone > 0; }));
        }
    }

    std::unique_ptr<Child> launch(const std::vector<std::string>& argv, const Row& row, bool withManager,
                                  const std::string& startFolder, const std::string& file = {})
    {
        std::vector<std::string> env{"DISPLAY=" + server->display(),
                                     "QT_QPA_PLATFORM=xcb",
                                     std::string("QVL_XSMP_CASE=") + row.name,
                                     "LC_ALL=C.UTF-8",
                                     "QT_ACCESSIBILITY=0",
                                     "NO_AT_BRIDGE=1"};
        env.push_back(withManager ? "SESSION_MANAGER=" + manager->address() : "SESSION_MANAGER=");
        return std::make_unique<Child>(argv, env, startFolder,
                                       folder->filePath(QStringLiteral("err.log")).toStdString(), file);
    }

    // The program's "ready" line, once it has come; the database it opened goes into openedFile.
    std::optional<std::string> waitForReady(Child& c)
    {
        std::optional<std::string> ready;
        manager->pump(
            20s,
            [&] {
                if (const auto file = c.takeLine("file "))
                    openedFile = *file;
                return (ready = c.takeLine("ready ")).has_value() || !c.running();
            },
            c.outFd());
        return ready;
    }

    QString iniPath() const { return folder->filePath(QStringLiteral("quorvel.ini")); }
    QString dbPath() const { return folder->filePath(QStringLiteral("quorvel.qvl")); }
    std::string errors() const
    {
        QFile log(folder->filePath(QStringLiteral("err.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }

    // Waits for the program to end; the time it took, or nothing if it still runs.
    std::optional<std::chrono::milliseconds> waitForEnd(std::chrono::milliseconds limit)
    {
        const auto start = Clock::now();
        if (!manager->pump(limit, [&] { return !child->running(); }))
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }

    // The save-yourself a desktop sends; answered within 1 s, successfully and without asking for
    // interaction, by a program that lives on.
    void expectSaveYourselfAnswered(bool shutdown, int saveType = SmSaveBoth)
    {
        ASSERT_NE(manager->client(), nullptr);
        SmClient& c = *manager->client();
        const int done = c.saveYourselfDone;
        const auto sent = Clock::now();
        manager->saveYourself(&c, saveType, shutdown, SmInteractStyleAny, False);
        manager->pump(3s, [&] { return c.saveYourselfDone > done || c.closed; });
        ASSERT_FALSE(c.closed) << "the program went away during the save-yourself; " << errors();
        ASSERT_GT(c.saveYourselfDone, done) << "no save-yourself-done";
        EXPECT_LE(c.saveYourselfDoneAt - sent, 1s);
        EXPECT_TRUE(c.lastSaveSucceeded);
        EXPECT_EQ(c.interactRequests, 0);
    }

    // What the file holds after the session ended in the row's state.
    void expectFileAfterEnd(const Row& row)
    {
        if (row.edited) {
            std::vector<FixtureNote> expected = before;
            expected[0].title += u'!';
            EXPECT_EQ(readNotes(dbPath()), expected);
        } else {
            EXPECT_EQ(fileBytes(dbPath()), bytes);
        }
        EXPECT_FALSE(QFile::exists(folder->filePath(QStringLiteral("printed.pdf"))));
    }

    // The program ended the way it closes, its settings written last.
    void expectSettingsWritten()
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        EXPECT_FALSE(text.contains("RestoreTheWindowSizeHeight=0\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("RestoreTheWindowSizeHeight=")) << text.toStdString();
    }

    void expectEndedWithin2s(std::optional<std::chrono::milliseconds> took, int code = 0)
    {
        ASSERT_TRUE(took.has_value()) << "the program did not end; " << errors();
        EXPECT_LE(*took, 2s);
        ASSERT_TRUE(child->status().has_value());
        EXPECT_TRUE(WIFEXITED(*child->status()) && WEXITSTATUS(*child->status()) == code)
            << "status " << *child->status() << "; " << errors();
    }

    // What SetUp sets for the manager and the program.
    SavedEnvironment environment{"ICEAUTHORITY", "XAUTHORITY"};

    // In each state of the table: the program is started, end() ends its session, and it ends the
    // session-end way within 2 s, the file and the settings as that way leaves them.
    void expectSessionEndInEveryState(const std::function<void()>& end)
    {
        for (const Row& row : kRows) {
            SCOPED_TRACE(row.name);
            startProgram(row);
            end();
            expectEndedWithin2s(waitForEnd(5s));
            expectFileAfterEnd(row);
            expectSettingsWritten();
        }
    }

    QTemporaryDir home;
    std::unique_ptr<TestSessionManager> manager;
    std::unique_ptr<XServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    QString program;
    std::unique_ptr<Child> child;
    std::string openedFile;
    std::vector<FixtureNote> before;
    QByteArray bytes;
};

// A logout: save-yourself with shutdown, then die. The edit is saved, every question ends doing
// nothing, and the program ends within 2 s of die the way it closes, its settings written, also
// when a command was running.
TEST_F(SessionProtocolTest, ALogoutEndsTheProgramTheSessionEndWayInEveryState)
{
    expectSessionEndInEveryState([this] {
        expectSaveYourselfAnswered(true);
        manager->die(manager->client());
    });
}

// A manager that sends die without a save-yourself first ends the program the same way.
TEST_F(SessionProtocolTest, ADieAloneEndsTheProgramTheSessionEndWayInEveryState)
{
    expectSessionEndInEveryState([this] { manager->die(manager->client()); });
}

// A checkpoint (save-yourself without shutdown) leaves the program running as it was: the
// question still open, the edit still in the editors, the file untouched. A logout after it
// still saves the edit.
TEST_F(SessionProtocolTest, ACheckpointLeavesTheProgramAndTheFileAsTheyWere)
{
    for (const Row& row : {kRows[1], kRows[2], kRows[4]}) {
        SCOPED_TRACE(row.name);
        startProgram(row);
        expectSaveYourselfAnswered(false);
        manager->saveComplete(manager->client());
        manager->pump(500ms, {});
        ASSERT_TRUE(child->running()) << errors();
        child->send("state\n");
        std::optional<std::string> state;
        manager->pump(
            5s, [&] { return (state = child->takeLine("state ")).has_value(); }, child->outFd());
        EXPECT_EQ(state, std::string(row.modal) + (row.edited ? " 1" : " 0"));
        EXPECT_EQ(fileBytes(dbPath()), bytes);

        manager->die(manager->client());
        expectEndedWithin2s(waitForEnd(5s));
        expectFileAfterEnd(row);
        expectSettingsWritten();
    }
}

// The command the manager stores starts the program itself, by its full path (the program it
// names too), in the session it belongs to, on the file it was started with, named once: after
// its first save, a save of both kinds and checkpoints of each kind. Started again from that
// command, elsewhere, the program works on its file. The manager is told to restart it only if it
// was running.
TEST_F(SessionProtocolTest, TheRestartCommandStartsTheProgramOnItsFileAfterEverySave)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        bool withFile;
    };
    struct Save
    {
        const char* name;
        int type;
    };
    const Save saves[] = {{"both", SmSaveBoth},
                          {"a checkpoint of both", SmSaveBoth},
                          {"another checkpoint of both", SmSaveBoth},
                          {"local", SmSaveLocal},
                          {"global", SmSaveGlobal}};
    for (const Case& c : {Case{"no argument", {}, false}, Case{"a relative file argument", {"quorvel.qvl"}, true}}) {
        SCOPED_TRACE(c.name);
        startProgram(kRows[0], true, c.args);
        const auto expectCommand = [&] {
            const SmClient& sm = *manager->client();
            const std::vector<std::string>& restart = sm.restartCommand;
            ASSERT_EQ(restart.size(), c.withFile ? 4u : 3u) << ::testing::PrintToString(restart);
            EXPECT_EQ(restart[0], program.toStdString());
            EXPECT_EQ(restart[1], "-session");
            // The toolkit's session key follows the manager's id.
            EXPECT_EQ(restart[2].rfind(sm.id + "_", 0), 0u) << restart[2];
            EXPECT_GT(restart[2].size(), sm.id.size() + 1);
            if (c.withFile) {
                EXPECT_EQ(restart[3], dbPath().toStdString());
            }
            EXPECT_EQ(sm.restartHint, SmRestartIfRunning);
            EXPECT_EQ(sm.program, program.toStdString());
        };
        {
            SCOPED_TRACE("after registration");
            expectCommand();
        }
        for (const Save& save : saves) {
            SCOPED_TRACE(save.name);
            expectSaveYourselfAnswered(false, save.type);
            manager->saveComplete(manager->client());
            expectCommand();
        }
        const std::vector<std::string> restart = manager->client()->restartCommand;
        const std::string restartProgram = manager->client()->program;
        manager->die(manager->client());
        expectEndedWithin2s(waitForEnd(5s));

        openedFile.clear();
        // As a manager restores a session: the program it was told, with the command as arguments.
        child = launch(restart, kRows[0], true, home.path().toStdString(), restartProgram);
        ASSERT_TRUE(waitForReady(*child).has_value()) << "the restarted program did not come up; " << errors();
        EXPECT_EQ(openedFile, dbPath().toStdString());
        manager->pump(5s, [&] { return manager->client() && manager->client()->saveYourselfDone > 0; });
        manager->die(manager->client());
        expectEndedWithin2s(waitForEnd(5s));
    }
}

// The terminal the program was started from closes: SIGHUP takes the session-end road.
TEST_F(SessionProtocolTest, SighupEndsTheProgramTheSessionEndWay)
{
    for (const Row& row : {kRows[1], kRows[2], kRows[4]}) {
        SCOPED_TRACE(row.name);
        startProgram(row, false);
        ::kill(child->pid(), SIGHUP);
        expectEndedWithin2s(waitForEnd(5s));
        expectFileAfterEnd(row);
        expectSettingsWritten();
    }
}

// The X server goes away after another program changed the note being edited: its change stays,
// and the edit is kept as a new note beside it.
TEST_F(SessionProtocolTest, ALostDisplayKeepsAnEditOfANoteChangedElsewhereAsANewNote)
{
    startProgram(kRows[1], false);
    execSql(dbPath(), QStringLiteral("UPDATE Data1 SET TextFunction='чужая правка' WHERE id=1"));
    server->kill();
    ASSERT_TRUE(waitForEnd(5s).has_value()) << errors();
    std::vector<FixtureNote> expected = before;
    expected[0].text = QStringLiteral("чужая правка");
    FixtureNote kept = before[0];
    kept.title += u'!';
    kept.id.reset();
    expected.push_back(kept);
    std::vector<FixtureNote> after = readNotes(dbPath());
    ASSERT_EQ(after.size(), expected.size()) << errors();
    after.back().id.reset();
    EXPECT_EQ(after, expected);
}

// The X server goes away: the toolkit ends the process (with code 1), and the edit the editors
// held is in the file, saved without a window; nothing else is done.
TEST_F(SessionProtocolTest, ALostDisplayKeepsTheEdit)
{
    for (const Row& row : {kRows[1], kRows[2], kRows[4]}) {
        SCOPED_TRACE(row.name);
        server = std::make_unique<XServer>();
        ASSERT_FALSE(server->display().empty());
        startProgram(row, false);
        server->kill();
        const auto took = waitForEnd(5s);
        ASSERT_TRUE(took.has_value()) << errors();
        expectFileAfterEnd(row);
    }
}

// The manager goes away (killed, its side of the connection closed): the session is over. The
// program ends the session-end way in every state, the edit saved (also under the close
// question), every other question ending doing nothing.
TEST_F(SessionProtocolTest, AManagerThatGoesAwayEndsTheProgramTheSessionEndWay)
{
    expectSessionEndInEveryState([this] { manager->drop(manager->client()); });
}

} // namespace
} // namespace qvl::test
