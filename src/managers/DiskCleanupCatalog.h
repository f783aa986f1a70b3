#pragma once
// The cleanup catalog: what each item measures, clears and checks for, as the logged-in user.

#include "managers/CleanupItem.h"

#include <QList>

namespace DiskCleanupCatalog {

// The thirteen items, in the order the panel lists them.
const QList<CleanupItem>& items();

} // namespace DiskCleanupCatalog
