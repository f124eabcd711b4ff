#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Named pipes for tests of code that must never wait on one.
namespace qvl::test {

// Makes a named pipe at path; false when it cannot.
bool makeNamedPipe(const QString& path);

// While alive, watches the pipe at path: should the code under test still be waiting on it after
// a generous while (an open for reading or a read that no writer will ever answer), it is given
// a writer and some bytes, so that the test fails instead of hanging. waited() stops the watch
// and tells whether that was needed.
class PipeWatch
{
public:
    explicit PipeWatch(const QString& path, std::chrono::milliseconds patience = std::chrono::seconds(5));
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    ~PipeWatch();

    bool waited();

private:
    void watch();

    QString m_path;
    std::chrono::milliseconds m_patience;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;
    bool m_waited = false;
    std::thread m_thread;
};

} // namespace qvl::test
