#pragma once

#include "ui/DynamicColor.h"

#include <QLabel>
#include <memory>
#include <optional>

// A plain-text label in the theme's fonts and colours. On one line (no word wrap) it first
// shrinks its font down to `minimumScaleFactor` of its size and only then elides the tail;
// with word wrap it wraps like QLabel. It follows the appearance and the fade of its ancestors.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString& text = QString(), QWidget* parent = nullptr);
    TextLabel(const QString& text, qreal size, QFont::Weight weight = QFont::Normal,
              const DynamicColor& color = DynamicColor(), QWidget* parent = nullptr);
    ~TextLabel() override;

    // Hides QLabel::setText: the label keeps the full text and shows the fitted one.
    void setText(const QString& text);
    QString fullText() const { return full; }
    // Shows a constant text of the program's own with its light markup (bold, italic) rendered
    // as Markdown, wrapping, never fitted. Outside text never goes here: it stays plain.
    void setFixedMarkup(const QString& markdown);
    bool showsMarkup() const { return markup; }
    // Hides QLabel::setWordWrap: a wrapped label is as tall as its text at the width it is
    // given, so it can be shorter than its hint (wrapped at a narrower width); one line stays
    // as tall as its hint.
    void setWordWrap(bool on);

    void setTextStyle(qreal size, QFont::Weight weight = QFont::Normal);
    void setBaseFont(const QFont& font);
    QFont baseFont() const { return base; }
    void setColor(const DynamicColor& color);
    DynamicColor color() const { return ink; }
    void setMinimumScaleFactor(qreal factor);
    qreal minimumScaleFactor() const { return minFactor; }
    // Selectable plain text waits for its first focus, press or context menu to make QLabel's
    // text document, and until then measures and paints itself as that document would: about
    // forty such labels are on the first view, and most are never selected.
    void setSelectable(bool selectable);

    // How a text fits a width: the largest font scale in [minFactor, 1] at which it fits, and
    // the text to show at that scale (elided only when even the smallest scale is too wide).
    struct Fit {
        qreal scale;
        QString text;
    };
    static Fit fit(const QString& text, const QFont& font, qreal width, qreal minFactor);

    // The font scale and text shown now.
    qreal shownScale() const { return scale; }
    QString shownText() const { return QLabel::text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refit();
    // Selectable, but QLabel has no text document yet.
    bool selectionPending() const { return pendingSelection; }
    void makeSelectable() const;
    // Whether this label's text can be painted without the document exactly as with it.
    bool paintsWithoutDocument() const;
    void paintAsDocument();
    // QLabel makes its document for any text label that takes focus, at a new text and at
    // the polish: a pending label hides its focus policy from those two.
    template <typename Step> void withoutDocument(Step step);
    bool pendingSelection = false;
    // The text laid out as the document lays it out, kept while the text, font and width stay.
    struct DocumentText;
    std::unique_ptr<DocumentText> documentText;
    // QLabel's sizes for the document, measured the way it measures it.
    QSize documentSizeForWidth(int width) const;
    struct MeasuredText;
    mutable std::unique_ptr<MeasuredText> measuredText;
    struct Hints {
        QSize size;
        QSize minimum;
    };
    Hints documentHints() const;
    // The full text in the base font: its width and height, and the width of "…" at the
    // smallest scale. Layouts ask for the size hints many times and every measurement shapes
    // the text again, so it is measured once per text, font and scale limit.
    struct Measure {
        qreal advance;
        qreal height;
        qreal ellipsis;
    };
    const Measure& measure() const;
    mutable std::optional<Measure> measured;
    QString full;
    QFont base;
    DynamicColor ink;
    qreal minFactor = 1.0;
    qreal scale = 1.0;
    bool fitting = false;
    bool markup = false;

    // Laying out wrapped text is the costly part of a relayout, and layouts ask the same few
    // widths again and again, so the heights found are kept until what they depend on changes.
    struct Height {
        int width;
        int height;
    };
    struct HeightInputs {
        QString text;
        QFont font;
        int alignment = 0;
        int indent = 0;
        int margin = 0;
        int interaction = 0;
        int format = 0;
        QMargins contents;
        QSize minimum; // a label is never measured below its minimum size
        bool operator==(const HeightInputs&) const = default;
    };
    HeightInputs heightInputs() const;
    mutable HeightInputs heightsFor;
    mutable QList<Height> heights;
    mutable HeightInputs hintsFor;
    mutable std::optional<Hints> hints;
};

// The section-title text style: 15 semibold, secondary, upper case, tracking 0.4.
void sectionTitle(TextLabel* label);
