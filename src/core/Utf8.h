#pragma once

#include <QByteArray>
#include <QString>

// UTF-8 bytes as text, never failing: each invalid or truncated sequence (its maximal subpart,
// as Unicode recommends) becomes one U+FFFD.
QString decodeUtf8Repaired(const QByteArray& bytes);
