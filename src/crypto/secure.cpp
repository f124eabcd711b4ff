/*
 * Wipes key and text buffers by zeroing their memory and then clearing the object.
 */
#include "crypto/secure.h"

#include <string.h>

namespace qvl::crypto {

void secureZero(void* data, std::size_t size)
{
    if (data != nullptr && size > 0)
        explicit_bzero(data, size);
}

void wipe(QByteArray& bytes)
{
    if (bytes.isDetached())
        secureZero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    // The size counts QChars, so the byte count is the size times sizeof(QChar).
    if (text.isDetached())
        secureZero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace qvl::crypto
