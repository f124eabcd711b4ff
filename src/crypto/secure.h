#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Best-effort wiping of key material and plaintext. explicit_bzero cannot be optimised away;
// a buffer shared with another copy is left alone (writing would only detach it).
namespace qvl::crypto {

void secureZero(void* data, std::size_t size);
void wipe(QByteArray& bytes);
void wipe(QString& text);

} // namespace qvl::crypto
