#include "panels/tools/PanelControls.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/Boxes.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/LayoutSpace.h"
#include "ui/PanelPage.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

#include <QPushButton>
#include <QVariantAnimation>

namespace PanelControls {

QPushButton* button(const QString& text, bool filled, ControlSize size, const QString& symbol) {
    auto* b = new QPushButton;
    setButtonText(b, text);
    setControlSize(b, size);
    GradientButtonStyle::apply(b, filled);
    if (!symbol.isEmpty()) GradientButtonStyle::setSymbol(b, symbol);
    return b;
}

void setButtonText(QPushButton* button, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (button->text() != shown) button->setText(shown);
}

TextLabel* text(const QString& text, qreal size, QFont::Weight weight, const DynamicColor& color, bool wrap) {
    auto* l = new TextLabel(text, size, weight, color);
    l->setSelectable(true);
    if (wrap) l->setWordWrap(true);
    return l;
}

TextLabel* figure(qreal size, QFont::Weight weight, const DynamicColor& color, int width) {
    auto* l = new TextLabel(QString(), size, weight, color);
    l->setBaseFont(Theme::monospacedFont(size, weight));
    l->setSelectable(true);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

PanelPage* installPage(QWidget* view) {
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new PanelPage(PanelPage::standardWidth, nullptr, PanelPage::ScrollBars::visible);
    outer->addWidget(page);
    return page;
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
    holder->addStretch(1);
    row->addLayout(holder);
    page->addWidget(header);
    return column;
}

bool setShown(QWidget* widget, bool shown) {
    // Until then a child follows its parent, and a parent not yet shown counts as hidden.
    if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden() != shown) return false;
    widget->setVisible(shown);
    if (shown) fadeIn(widget);
    return true;
}

void fadeIn(QWidget* widget) {
    static const char* const name = "zenlarFadeIn";
    auto* running = widget->findChild<QVariantAnimation*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (running) {
        running->stop();
        delete running;
    }
    if (AccessibilityPrefs::reduceMotion() || !widget->window()->isVisible()) {
        Theme::setOpacity(widget, 1.0);
        return;
    }
    auto* fade = new QVariantAnimation(widget);
    fade->setObjectName(QLatin1String(name));
    fade->setDuration(150);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant& v) { Theme::setOpacity(widget, v.toReal()); });
    Theme::setOpacity(widget, 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void swapShown(QWidget* shown, QWidget* hidden) {
    hidden->hide();
    setShown(shown, true);
}

} // namespace PanelControls
