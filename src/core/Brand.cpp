/*
 * Supplies the product's fixed name and its two support folder paths, built from the user's home
 * directory.
 */
#include "core/Brand.h"

#include <QDir>

QString Brand::productName() {
    return QStringLiteral("Zenlar");
}

QString Brand::supportDir() {
    return QDir::homePath() + QStringLiteral("/Library/Application Support/zenlar");
}

QString Brand::legacySupportDir() {
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Corvanel");
}
