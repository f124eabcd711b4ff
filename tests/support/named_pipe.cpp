#include "support/named_pipe.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl::test {

bool makeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

PipeWatch::PipeWatch(const QString& path, std::chrono::milliseconds patience)
    : m_path(path), m_patience(patience), m_thread([this] { watch(); })
{
}

PipeWatch::~PipeWatch()
{
    waited();
}

bool PipeWatch::waited()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stop.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_waited;
}

void PipeWatch::watch()
{
    std::unique_lock lock(m_mutex);
    if (m_stop.wait_for(lock, m_patience, [this] { return m_stopped; }))
        return;
    m_waited = true;
    const QByteArray name = QFile::encodeName(m_path);
    const QByteArray bytes(512, 'x');
    char drain[4096];
    // Opening both ends never waits: it releases an open that waits for a writer (or a reader);
    // the bytes release a read, and closing again lets a reader see the end.
    while (!m_stopped) {
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
            [[maybe_unused]] const auto written = ::write(fd, bytes.constData(), std::size_t(bytes.size()));
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lock.lock();
            // What a writer under test put in goes, so that it is never stopped by a full pipe.
            while (::read(fd, drain, sizeof drain) > 0) {
            }
            ::close(fd);
        }
        m_stop.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopped; });
    }
}

} // namespace qvl::test
