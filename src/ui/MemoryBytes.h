#pragma once

#include <QString>

// A byte count as the panels show memory sizes: below 1024 "<n> bytes", else in powers of 1024
// ("KB", "MB", "GB", "TB") with one decimal and a trailing ".0" dropped ("1.5 KB", "16 GB").
QString memoryBytes(quint64 bytes);
