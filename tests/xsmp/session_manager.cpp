/*
 * Runs the server side of the X session protocol for the tests, on libSM and libICE. The
 * constructor starts listening and keeps the first local transport's address. pump() then polls
 * the listeners, the accepted connections and the open clients, and takes one step per wakeup. An
 * accepted connection waits in m_pending until libSM calls newClient, which moves it into
 * m_clients as an SmClient. The callbacks bound to that SmClient record what the client sends, and
 * the tests read those fields to judge it.
 */
#include "session_manager.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvl::test {

namespace {

// newClient gets no manager pointer, because SmsInitialize is given nullptr as its data, so it
// finds the manager here; the most recently constructed manager sets it, and its destructor clears
// it.
TestSessionManager* g_manager = nullptr;

// Serves both as the host check in SmsInitialize and as the per-listener check; it accepts every
// host name.
Bool acceptAnyHost(char*)
{
    return True;
}

// libICE's default handlers end the process; a client that goes away is an ordinary event here.
void ignoreIoError(IceConn) {}
void logIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity, IcePointer)
{
    std::fprintf(stderr, "ICE error: minor %d class %d severity %d\n", minor, errorClass, severity);
}
void logSmsError(SmsConn, Bool, int minor, unsigned long, int errorClass, int severity, SmPointer)
{
    std::fprintf(stderr, "SM error: minor %d class %d severity %d\n", minor, errorClass, severity);
}

} // namespace

struct SmCallbacks
{
    // Any previous id the client offers is freed and ignored, so every registration gets a fresh
    // id. The id is copied into c->id before it is freed. A failed generation returns 0 and leaves
    // the client unregistered.
    static Status registerClient(SmsConn conn, SmPointer data, char* previousId)
    {
        auto* c = static_cast<SmClient*>(data);
        std::free(previousId);
        char* id = SmsGenerateClientID(conn);
        if (!id)
            return 0;
        SmsRegisterClientReply(conn, id);
        c->id = id;
        std::free(id);
        // startProgram waits for the answer to this save: local, no shutdown, no interaction, not
        // fast.
        c->registered = true;
        // A new client saves its first state at once, as the desktops ask.
        SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    }
    // Interaction is granted at once so the client is never left waiting; the tests expect this
    // counter to stay at 0.
    static void interactRequest(SmsConn conn, SmPointer data, int)
    {
        ++static_cast<SmClient*>(data)->interactRequests;
        SmsInteract(conn);
    }
    static void interactDone(SmsConn, SmPointer, Bool) {}
    static void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    // Phase 2 is granted at once, so a client that asks for it can still finish its save.
    static void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }
    // expectSaveYourselfAnswered compares saveYourselfDoneAt with the time it sent the request, to
    // check the answer came within 1 s.
    static void saveYourselfDone(SmsConn, SmPointer data, Bool success)
    {
        auto* c = static_cast<SmClient*>(data);
        ++c->saveYourselfDone;
        c->lastSaveSucceeded = success;
        c->saveYourselfDoneAt = std::chrono::steady_clock::now();
    }
    // The ICE connection is fetched before SmsCleanUp releases conn. Setting closed makes live()
    // false, and pump stops polling the connection.
    static void closeConnection(SmsConn conn, SmPointer data, int count, char** reasons)
    {
        auto* c = static_cast<SmClient*>(data);
        SmFreeReasons(count, reasons);
        IceConn ice = SmsGetIceConnection(conn);
        SmsCleanUp(conn);
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        c->closed = true;
    }
    // Only three properties are kept; each is freed, then the array. Values carry explicit lengths
    // and are copied by length, not read as C strings. A new SmRestartCommand replaces the old
    // one, so the latest set wins.
    static void setProperties(SmsConn, SmPointer data, int count, SmProp** props)
    {
        auto* c = static_cast<SmClient*>(data);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(props[i]->name, SmRestartCommand) == 0) {
                c->restartCommand.clear();
                for (int v = 0; v < props[i]->num_vals; ++v)
                    c->restartCommand.emplace_back(static_cast<const char*>(props[i]->vals[v].value),
                                                   std::size_t(props[i]->vals[v].length));
            } else if (std::strcmp(props[i]->name, SmProgram) == 0 && props[i]->num_vals == 1) {
                c->program.assign(static_cast<const char*>(props[i]->vals[0].value),
                                  std::size_t(props[i]->vals[0].length));
            } else if (std::strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals == 1 &&
                       props[i]->vals[0].length >= 1) {
                // A CARD8: its first byte, whatever length the client sent it with.
                c->restartHint = *static_cast<const unsigned char*>(props[i]->vals[0].value);
            }
            SmFreeProperty(props[i]);
        }
        std::free(props);
    }
    static void deleteProperties(SmsConn, SmPointer, int count, char** names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
    // Always replies with an empty property list.
    static void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

    // The SmClient is owned by m_clients through unique_ptr, so the raw pointer bound to each
    // callback stays valid for the manager's life even when the vector grows.
    static Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
    {
        auto client = std::make_unique<SmClient>();
        client->conn = conn;
        client->ice = SmsGetIceConnection(conn);
        SmClient* c = client.get();
        g_manager->m_clients.push_back(std::move(client));
        auto& pending = g_manager->m_pending;
        // The connection leaves m_pending so that pump polls it once, as a client.
        pending.erase(std::remove(pending.begin(), pending.end(), c->ice), pending.end());
        *mask = 0;
        cb->register_client = {registerClient, c};
        cb->interact_request = {interactRequest, c};
        cb->interact_done = {interactDone, c};
        cb->save_yourself_request = {saveYourselfRequest, c};
        cb->save_yourself_phase2_request = {saveYourselfPhase2Request, c};
        cb->save_yourself_done = {saveYourselfDone, c};
        cb->close_connection = {closeConnection, c};
        cb->set_properties = {setProperties, c};
        cb->delete_properties = {deleteProperties, c};
        cb->get_properties = {getProperties, c};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        return 1;
    }
};

// The error handlers go in before SmsInitialize so that any failure is logged instead of ending
// the process. On failure m_error is set and m_address stays empty, so listening() is false.
TestSessionManager::TestSessionManager()
{
    g_manager = this;
    IceSetIOErrorHandler(ignoreIoError);
    IceSetErrorHandler(logIceError);
    SmsSetErrorHandler(logSmsError);
    char error[256] = {};
    if (!SmsInitialize("qvl-test", "1.0", SmCallbacks::newClient, nullptr, acceptAnyHost, sizeof error, error)) {
        m_error = std::string("SmsInitialize: ") + error;
        return;
    }
    if (!IceListenForConnections(&m_listenCount, &m_listeners, sizeof error, error)) {
        m_error = std::string("IceListenForConnections: ") + error;
        return;
    }
    // The local socket only: nothing of the test is reachable over the network.
    for (int i = 0; i < m_listenCount; ++i) {
        IceSetHostBasedAuthProc(m_listeners[i], acceptAnyHost);
        // The returned string is freed below whether or not it is kept.
        char* id = IceGetListenConnectionString(m_listeners[i]);
        if (id && std::strncmp(id, "local/", 6) == 0 && m_address.empty())
            m_address = id;
        std::free(id);
    }
    if (m_address.empty())
        m_error = "no local ICE transport";
}

// Clients already closed were torn down by closeConnection, process or drop, so only the remaining
// ones are closed here.
TestSessionManager::~TestSessionManager()
{
    for (auto& c : m_clients) {
        if (!c->closed) {
            SmsCleanUp(c->conn);
            IceSetShutdownNegotiation(c->ice, False);
            IceCloseConnection(c->ice);
        }
    }
    for (IceConn ice : m_pending) {
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }
    if (m_listeners)
        IceFreeListenObjs(m_listenCount, m_listeners);
    g_manager = nullptr;
}

// The search runs from the back, so with clients [A registered, B not yet registered] it returns
// A.
SmClient* TestSessionManager::client()
{
    for (auto it = m_clients.rbegin(); it != m_clients.rend(); ++it)
        if ((*it)->registered)
            return it->get();
    return nullptr;
}

void TestSessionManager::accept(IceListenObj listener)
{
    IceAcceptStatus status;
    // The accept status is ignored; a null connection is simply not kept.
    IceConn ice = IceAcceptConnection(listener, &status);
    if (ice)
        m_pending.push_back(ice);
}

// Any result other than success is handled as the end of the connection: its client is marked
// closed and the connection leaves m_pending. Only an I/O error is closed here.
void TestSessionManager::process(IceConn ice)
{
    const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
    if (status == IceProcessMessagesSuccess)
        return;
    // The client went away without closing, or the connection was closed.
    for (auto& c : m_clients) {
        if (c->ice == ice && !c->closed) {
            SmsCleanUp(c->conn);
            c->closed = true;
        }
    }
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), ice), m_pending.end());
    if (status == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }
}

// done() is checked before each wait, so a condition that already holds returns true without
// polling.
bool TestSessionManager::pump(std::chrono::milliseconds timeout, const std::function<bool()>& done, int extraFd)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done && done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // fds and actions are built in parallel, so fds[i] firing runs actions[i]; both are
        // rebuilt on every pass from the current listeners and connections.
        std::vector<pollfd> fds;
        std::vector<std::function<void()>> actions;
        for (int i = 0; i < m_listenCount; ++i) {
            fds.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
            IceListenObj l = m_listeners[i];
            actions.emplace_back([this, l] { accept(l); });
        }
        std::vector<IceConn> open = m_pending;
        for (auto& c : m_clients)
            if (!c->closed)
                open.push_back(c->ice);
        for (IceConn ice : open) {
            fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
            actions.emplace_back([this, ice] { process(ice); });
        }
        if (extraFd >= 0) {
            fds.push_back({extraFd, POLLIN, 0});
            // The extra descriptor only wakes the wait; done() reads its data.
            actions.emplace_back([] {});
        }
        // The wait is capped at 50 ms so that done() and the deadline are rechecked often: with 3
        // s left it waits 50 ms, with 20 ms left it waits 20.
        const int n = ::poll(fds.data(), fds.size(), int(std::min<long long>(left.count(), 50)));
        // A timeout or a failed poll, such as an interrupted one, just starts another pass.
        if (n <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            actions[i]();
            // accept or process can change m_pending and m_clients, which would make the remaining
            // indexes stale.
            break; // the set may have changed
        }
    }
}

namespace {

// A null pointer, an unregistered client or a closed one counts as not live.
bool live(const SmClient* c)
{
    return c && c->registered && !c->closed;
}

} // namespace

void TestSessionManager::saveYourself(SmClient* c, int saveType, bool shutdown, int interactStyle, bool fast)
{
    if (live(c))
        SmsSaveYourself(c->conn, saveType, shutdown, interactStyle, fast);
}

void TestSessionManager::saveComplete(SmClient* c)
{
    if (live(c))
        SmsSaveComplete(c->conn);
}

void TestSessionManager::die(SmClient* c)
{
    if (live(c))
        SmsDie(c->conn);
}

// Nothing is sent to the client; closed is set so that the destructor does not close the
// connection a second time.
void TestSessionManager::drop(SmClient* c)
{
    if (!live(c))
        return;
    SmsCleanUp(c->conn);
    IceSetShutdownNegotiation(c->ice, False);
    IceCloseConnection(c->ice);
    c->closed = true;
}

} // namespace qvl::test
