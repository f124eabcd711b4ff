#pragma once

#include <cstdint>

// Where the cipher's random header values come from. The program uses the system's secure source;
// tests hand in fixed values to pin cipher text down.
namespace qvl::crypto {

class IRandomSource
{
public:
    virtual ~IRandomSource() = default;
    virtual std::uint32_t next32() = 0;
};

// QRandomGenerator::system(): the operating system's secure source, never seeded by us.
IRandomSource& systemRandom();

} // namespace qvl::crypto
