#pragma once
// The words in a job's label or program that sort it into a kind.

#include <QStringList>

namespace ServicesCatalog {

// Security and device-management agents: never changed.
const QStringList& securityKeywords();
const QStringList& updaterKeywords();
const QStringList& developerKeywords();
const QStringList& vendorKeywords();

} // namespace ServicesCatalog
