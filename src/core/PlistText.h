#pragma once

#include <QStringList>

// The three lines that open an XML property list, as the system's own writer puts them: the
// XML declaration, the document type of format 1.0 and the opening plist element.
QStringList plistHeaderLines();
