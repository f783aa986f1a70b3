/*
 * Wraps items into lines with one routine, arrange, which both measures and places. heightForWidth
 * runs it dry and setGeometry runs it for real, so the height promised for a width matches the
 * lines then laid out. Items that report themselves empty take neither room nor a gap.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items << item;
    invalidate();
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // An index out of range yields null, which is how callers walking a QLayout find its end.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // The zero height does no harm, since arrange reads just the position and width of its area.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        size.rwidth() += (size.width() > 0 ? spacing() : 0) + hint.width();
        size.rheight() = qMax(size.height(), hint.height());
    }
    const QMargins m = contentsMargins();
    return size.grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = qMax(spacing(), 0);
    int top = area.top();
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int lineHeight = 0;
    const auto endLine = [&] {
        if (place) {
            int x = area.left();
            for (QLayoutItem* item : std::as_const(line)) {
                const QSize hint = item->sizeHint();
                // Centres the item on its line: 14 high on a line of 20, it sits 3 lower.
                item->setGeometry(QRect(QPoint(x, top + (lineHeight - hint.height()) / 2), hint));
                x += hint.width() + gap;
            }
        }
        top += lineHeight;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // In a width of 100 with a gap of 10, items of 40, 40 and 30 break before the third, as 90
        // + 10 + 30 exceeds 100. The first item of a line is exempt, so one wider than the area
        // still gets placed.
        if (!line.isEmpty() && lineWidth + gap + hint.width() > area.width()) {
            endLine();
            // Added on a wrap alone, so no gap trails the last line.
            top += gap;
        }
        lineWidth += (line.isEmpty() ? 0 : gap) + hint.width();
        lineHeight = qMax(lineHeight, hint.height());
        line << item;
    }
    if (!line.isEmpty()) endLine();
    return top - area.top() + contentsMargins().top() + contentsMargins().bottom();
}
