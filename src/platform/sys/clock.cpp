/*
 * Keeps the clock in force for the whole process. currentClock answers the clock a ScopedClock has
 * put in place, else the single SystemClock. ScopedClocks nest: each puts back the one it
 * replaced, so they must end in the reverse order of their making.
 */
#include "platform/sys/clock.h"

#include <chrono>

namespace qvl::sys {

namespace {

class SystemClock : public Clock
{
public:
    qint64 tickMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Null means no replacement is in force.
Clock* g_clock = nullptr;

} // namespace

Clock& systemClock()
{
    static SystemClock instance;
    return instance;
}

Clock& currentClock()
{
    return g_clock ? *g_clock : systemClock();
}

ScopedClock::ScopedClock(Clock& replacement) : previous_(g_clock)
{
    g_clock = &replacement;
}

ScopedClock::~ScopedClock()
{
    g_clock = previous_;
}

} // namespace qvl::sys
