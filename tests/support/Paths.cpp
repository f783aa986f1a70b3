/*
 * Returns the source and build folders compiled in as macros.
 */
#include "support/TestSupport.h"

QString sourceDir() {
    return QStringLiteral(ZENLAR_SOURCE_DIR);
}

QString binaryDir() {
    return QStringLiteral(ZENLAR_BINARY_DIR);
}
