#pragma once

#include <QString>

// Text for XML character data or attribute values: & < > " ' as entities.
QString xmlEscape(const QString& text);
