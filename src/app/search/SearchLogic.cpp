/*
 * Computes the search's values without keeping any state: the cleaned query, the ranked rows, the
 * next selection and the texts shown. results() runs the ranker once for each of the three groups
 * through collect(), which maps the ids that come back to the original items.
 * SearchResultRow::id() goes through the same id functions, so a row carries the id its item was
 * ranked under.
 */
#include "app/search/SearchLogic.h"

#include <QHash>

namespace SearchLogic {

namespace {

bool isBlankOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The ranker sees only SearchableItem values, so the hash leads each returned id back to its place
// in the list. Of two items with one id the later wins, and an id returned twice gives two rows.
// `id` and `item` must build the same id, else the lookup finds nothing and the row is missing.
template <typename Item>
void collect(QList<SearchResultRow>& rows, const QString& query, const QList<Item>& list,
             const std::function<QString(const Item&)>& id,
             const std::function<SearchableItem(const Item&)>& item, const Ranker& rank) {
    QList<SearchableItem> items;
    items.reserve(list.size());
    QHash<QString, qsizetype> lookup;
    for (qsizetype i = 0; i < list.size(); ++i) {
        items << item(list[i]);
        lookup.insert(id(list[i]), i);
    }
    for (const QString& found : rank(query, items)) {
        const auto it = lookup.constFind(found);
        if (it != lookup.cend()) rows << SearchResultRow{list[*it]};
    }
}

} // namespace

bool isSearching(bool active, const QString& query) {
    if (!active) return false;
    for (QChar c : query)
        if (!isBlankOrTab(c)) return true;
    return false;
}

// For “a”, two line feeds and “b” the run spans 1 to 3 and the result is “a b”. A cursor at 1
// stays there, before the blank; 2 and 3 both become 2, after it; 4, the end of the text, is not
// met in the loop and falls back to the result's length, 3.
QString singleLine(const QString& text, int* cursor) {
    QString out;
    out.reserve(text.size());
    const qsizetype at = cursor ? *cursor : -1;
    qsizetype moved = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isLineBreak(text[i])) {
            if (i == at) moved = out.size();
            out += text[i++];
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && isLineBreak(text[i]))
            ++i;
        if (at == start) moved = out.size();
        if (start > 0 && i < text.size()) out += QLatin1Char(' ');
        // Inside the run or just after it: after its blank.
        if (at > start && at <= i) moved = out.size();
    }
    if (cursor) *cursor = int(moved < 0 ? out.size() : moved);
    return out;
}

// The prefixes keep the groups apart: a page whose title equals a tweak's key still has its own
// id.
QString pageId(const SearchPage& page) {
    return QStringLiteral("page:") + page.title;
}

QString tweakId(const Tweak& tweak) {
    return QStringLiteral("tweak:") + tweak.key;
}

QString actionId(const SystemAction& action) {
    return QStringLiteral("action:") + action.key;
}

QString tweakBody(const Tweak& tweak) {
    QStringList tags;
    for (TweakTag tag : allTweakTags())
        if (tweak.hasTag(tag)) tags << rawValue(tag);
    QStringList gains;
    for (Gain gain : tweak.gains())
        gains << label(gain);
    const QChar blank(QLatin1Char(' '));
    return tweak.summary + blank + rawValue(tweak.category) + blank + tags.join(blank) + blank +
           gains.join(blank) + blank + tweak.key;
}

QString actionBody(const SystemAction& action) {
    return action.summary + QLatin1Char(' ') + action.key;
}

QList<SearchResultRow> results(const QString& query, const QList<SearchPage>& pages,
                               const QList<Tweak>& tweaks, const QList<SystemAction>& actions,
                               const Ranker& rank) {
    QList<SearchResultRow> rows;
    collect<SearchPage>(
        rows, query, pages, pageId,
        [](const SearchPage& p) {
            return SearchableItem{pageId(p), p.title, p.subtitle};
        },
        rank);
    collect<Tweak>(
        rows, query, tweaks, tweakId,
        [](const Tweak& t) {
            return SearchableItem{tweakId(t), t.title, tweakBody(t)};
        },
        rank);
    collect<SystemAction>(
        rows, query, actions, actionId,
        [](const SystemAction& a) {
            return SearchableItem{actionId(a), a.title, actionBody(a)};
        },
        rank);
    return rows;
}

qint64 movedSelection(qint64 selection, qint64 delta, qint64 count) {
    if (count <= 0) return 0;
    // Saturating: an index far out of range must not overflow on its way back.
    qint64 v = 0;
    // A sum overflows only when both numbers have the same sign, so the step's sign tells which
    // end was passed. The `count` put in its place is cut to the last row below, just as 4 + 1
    // over 5 rows gives 5 and then 4.
    if (__builtin_add_overflow(selection, delta, &v)) v = delta > 0 ? count : 0;
    if (v <= 0) return 0;
    return qMin(v, count - 1);
}

QString countLine(qint64 total, const QString& query) {
    if (total == 0) return QStringLiteral("No matches for “") + query + QStringLiteral("”");
    return QString::number(total) + QStringLiteral(" result") +
           (total == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" for “") + query +
           QStringLiteral("” · ↑↓ to browse, ⏎ to open");
}

QString runTitle(const SystemAction& action) {
    return action.destructive ? QStringLiteral("Run…") : QStringLiteral("Run");
}

QString runLabel(const SystemAction& action) {
    return QStringLiteral("Run ") + action.title;
}

QString pageLabel(const SearchPage& page) {
    return page.title + QStringLiteral(", ") + page.subtitle;
}

QString pageHint() {
    return QStringLiteral("Opens this page");
}

} // namespace SearchLogic

QString SearchResultRow::id() const {
    switch (kind()) {
    case Kind::page:
        return SearchLogic::pageId(*page());
    case Kind::tweak:
        return SearchLogic::tweakId(*tweak());
    case Kind::action:
        return SearchLogic::actionId(*action());
    }
    // Reached when the kind is none of the three, as for a variant that lost its value to an
    // exception.
    return {};
}
