#include "tweaks/TweakCatalog.h"

// Filled in from the catalog tables; empty until then.
const QList<Tweak>& TweakCatalog::all()
{
    static const QList<Tweak> tweaks;
    return tweaks;
}

const QList<SystemAction>& TweakCatalog::actions()
{
    static const QList<SystemAction> list;
    return list;
}

const QHash<QString, QString>& TweakCatalog::iconOverrides()
{
    static const QHash<QString, QString> map;
    return map;
}

const QHash<QString, QList<Gain>>& TweakCatalog::gainsByKey()
{
    static const QHash<QString, QList<Gain>> map;
    return map;
}
