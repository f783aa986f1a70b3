#pragma once

#include <QWidget>

class GlyphTile;
class TextLabel;

// The header at the top of a panel: a prominent glyph tile, the title in 26 bold and the blurb
// in 14 secondary. Assistive technology reads it as one heading: "<title>, <blurb>".
class HeroHeader : public QWidget {
    Q_OBJECT
public:
    HeroHeader(const QString& icon, const QString& title, const QString& blurb, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setTitle(const QString& title);
    void setBlurb(const QString& blurb);
    QString title() const;
    QString blurb() const;

private:
    void describe();
    GlyphTile* tile;
    TextLabel* titleLabel;
    TextLabel* blurbLabel;
};
