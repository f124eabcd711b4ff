#pragma once

// A small X session manager on libSM's server side: it listens as a desktop's manager does, lets
// clients register, and sends them what a desktop sends at a logout or a checkpoint. Every call
// runs in the caller's thread; pump() serves the connections for a while.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvl::test {

struct SmClient
{
    SmsConn conn = nullptr;
    IceConn ice = nullptr;
    std::string id; // given at registration
    bool registered = false;
    bool closed = false; // closed by either side, or broken
    int interactRequests = 0;
    int saveYourselfDone = 0;
    bool lastSaveSucceeded = false;
    std::chrono::steady_clock::time_point saveYourselfDoneAt;
    std::string program; // SmProgram
    std::vector<std::string> restartCommand;
    int restartHint = -1; // SmRestartStyleHint, -1 until set
};

class TestSessionManager
{
public:
    TestSessionManager();
    ~TestSessionManager();
    TestSessionManager(const TestSessionManager&) = delete;
    TestSessionManager& operator=(const TestSessionManager&) = delete;

    bool listening() const { return !m_address.empty(); }
    // The value of SESSION_MANAGER for a client, or the reason it failed.
    const std::string& address() const { return m_address; }
    const std::string& error() const { return m_error; }

    // Serves connections for up to `timeout`, or until done() holds (checked after every message).
    // extraFd, when given, wakes the wait too; done() reads what arrived there. True when done() held.
    bool pump(std::chrono::milliseconds timeout, const std::function<bool()>& done, int extraFd = -1);

    // The last client that registered, or nullptr.
    SmClient* client();

    // Each does nothing to a client that is gone (or nullptr): the test then fails on what did not
    // come, and does not write into a freed connection.
    void saveYourself(SmClient* c, int saveType, bool shutdown, int interactStyle, bool fast);
    void saveComplete(SmClient* c);
    void die(SmClient* c);
    // The manager goes away under the client without a word, as a killed one does: its side of
    // the connection closes.
    void drop(SmClient* c);

private:
    friend struct SmCallbacks;
    void accept(IceListenObj listener);
    void process(IceConn ice);

    int m_listenCount = 0;
    IceListenObj* m_listeners = nullptr;
    std::string m_address;
    std::string m_error;
    std::vector<std::unique_ptr<SmClient>> m_clients;
    std::vector<IceConn> m_pending; // accepted, not yet a client
};

} // namespace qvl::test
