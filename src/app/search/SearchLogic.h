#pragma once
// What the search computes and shows, as plain values: the model and the views only use these.

#include "app/search/SearchResult.h"
#include "search/SearchableItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace SearchLogic {

// Search mode is on and the query holds more than Zs blanks and tabs (line breaks count).
bool isSearching(bool active, const QString& query);

// The query the single-line field passes on: every run of line breaks (LF, VT, FF, CR, NEL,
// LS, PS) becomes one blank between two other characters and nothing at either end. When
// `cursor` is given, the position in `text` moves to the same place in the result.
QString singleLine(const QString& text, int* cursor = nullptr);

QString pageId(const SearchPage& page);
QString tweakId(const Tweak& tweak);
QString actionId(const SystemAction& action);
// The searchable body: summary, category, tags in declaration order, gain labels, key, each
// after one blank (an empty list leaves two blanks side by side).
QString tweakBody(const Tweak& tweak);
QString actionBody(const SystemAction& action);

// Ranks one group's items; the ids come back best first.
using Ranker = std::function<QStringList(const QString& query, const QList<SearchableItem>& items)>;
// Pages, then tweaks, then actions, each group in its ranking's order; ids the ranking returns
// that match no item are dropped. The query goes to each ranking as typed.
QList<SearchResultRow> results(const QString& query, const QList<SearchPage>& pages,
                               const QList<Tweak>& tweaks, const QList<SystemAction>& actions,
                               const Ranker& rank);

// The selection after a step over `count` rows: 0 without rows, else clamped, never wrapping.
qint64 movedSelection(qint64 selection, qint64 delta, qint64 count);

// The results view's texts.
QString countLine(qint64 total, const QString& query);
QString runTitle(const SystemAction& action);
QString runLabel(const SystemAction& action);
QString pageLabel(const SearchPage& page);
QString pageHint();

} // namespace SearchLogic
