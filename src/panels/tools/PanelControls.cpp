/*
 * Supplies the tool panels with a number label, a page header and visibility switches that fade.
 * setShown does the work for swapShown, so repeating a swap with the same pair changes nothing and
 * starts no second fade. Callers can therefore use both on every refresh.
 */
#include "panels/tools/PanelControls.h"

#include "ui/Boxes.h"
#include "ui/HeroHeader.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/OpacityFade.h"
#include "ui/PanelPage.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPushButton>

namespace PanelControls {

TextLabel* figure(qreal size, QFont::Weight weight, const DynamicColor& color, int width) {
    auto* l = Labels::selectable(QString(), size, weight, color);
    // The fixed pitch and fixed width keep a changing number from shifting its neighbours.
    l->setBaseFont(Theme::monospacedFont(size, weight));
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QVBoxLayout* addHeader(PanelPage* page, HeroHeader* hero, int columnSpacing, QPushButton* button) {
    auto* row = new QHBoxLayout;
    auto* header = Boxes::holder(row);
    row->setSpacing(13);
    auto* column = new QVBoxLayout;
    column->setSpacing(columnSpacing);
    column->addWidget(hero);
    row->addLayout(column, 1);
    addSpaceOfAtLeast(row, 8);
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(0, 8, 0, 0);
    holder->addWidget(button);
    // The stretch takes the spare height, so the button stays at the top beside a taller column.
    holder->addStretch(1);
    row->addLayout(holder);
    page->addWidget(header);
    return column;
}

bool setShown(QWidget* widget, bool shown) {
    // Until then a child follows its parent, and a parent not yet shown counts as hidden.
    if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden() != shown) return false;
    // setVisible also marks the widget as explicitly shown or hidden, which lets the test above
    // recognise a repeated call.
    widget->setVisible(shown);
    if (shown) fadeOpacity(widget, 1.0, 0.0, FadeWhile::windowVisible);
    return true;
}

void swapShown(QWidget* shown, QWidget* hidden) {
    hidden->hide();
    setShown(shown, true);
}

} // namespace PanelControls
