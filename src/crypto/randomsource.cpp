/*
 * Supplies the cipher's random values from Qt's system generator through a single function-local
 * instance.
 */
#include "crypto/randomsource.h"

#include <QRandomGenerator>

namespace qvl::crypto {
namespace {

class SystemRandom final : public IRandomSource
{
public:
    std::uint32_t next32() override { return QRandomGenerator::system()->generate(); }
};

} // namespace

IRandomSource& systemRandom()
{
    static SystemRandom source;
    return source;
}

} // namespace qvl::crypto
