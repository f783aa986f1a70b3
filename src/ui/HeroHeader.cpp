#include "ui/HeroHeader.h"

#include "ui/Boxes.h"
#include "ui/GlyphTile.h"
#include "ui/Labels.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>

HeroHeader::HeroHeader(const QString& icon, const QString& title, const QString& blurb, QWidget* parent)
    : QWidget(parent), tile(new GlyphTile(icon, 42, false, true)),
      titleLabel(Labels::selectable(title, 26, QFont::Bold)),
      blurbLabel(Labels::selectable(blurb, 14, QFont::Normal, Theme::secondary(), true)) {
    blurbLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* row = Boxes::row(this, 13);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(blurbLabel);
    row->addLayout(texts, 1);
    // As tall as the blurb wrapped at the width given, also in a row beside other controls:
    // a fixed policy would hold it at the height of its natural width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    describe();
}

void HeroHeader::setIcon(const QString& icon) {
    tile->setSystemName(icon);
}

void HeroHeader::setTitle(const QString& title) {
    titleLabel->setText(title);
    describe();
}

void HeroHeader::setBlurb(const QString& blurb) {
    blurbLabel->setText(blurb);
    describe();
}

QString HeroHeader::title() const {
    return titleLabel->fullText();
}
QString HeroHeader::blurb() const {
    return blurbLabel->fullText();
}

void HeroHeader::describe() {
    UiAccessibility::describe(this, QAccessible::Heading, title() + QStringLiteral(", ") + blurb());
}
