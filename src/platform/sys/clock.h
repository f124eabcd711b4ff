#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time sources. Everything that asks for the time goes through the clock in force, so that tests
// can put a manual clock in its place.
namespace qvl::sys {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic 64-bit count (from boot on Linux); it never goes back or wraps.
    virtual qint64 tickMs() const = 0;
    // The current local date and time.
    virtual QDateTime now() const = 0;
};

// The system's clocks: std::chrono::steady_clock and the local wall clock.
Clock& systemClock();

// The clock in force: the system clock unless a test has put another in its place.
Clock& currentClock();
inline qint64 tickCountMs()
{
    return currentClock().tickMs();
}
inline QDateTime now()
{
    return currentClock().now();
}

// Puts a clock in force for the lifetime of this object (tests).
class ScopedClock
{
public:
    explicit ScopedClock(Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// A clock that shows what it is told (tests).
class ManualClock : public Clock
{
public:
    qint64 tickMs() const override { return tick_; }
    QDateTime now() const override { return now_; }
    void setTickMs(qint64 tick) { tick_ = tick; }
    void advanceMs(qint64 ms)
    {
        tick_ += ms;
        now_ = now_.addMSecs(ms);
    }
    void setNow(const QDateTime& now) { now_ = now; }

private:
    qint64 tick_ = 0;
    QDateTime now_;
};

} // namespace qvl::sys
