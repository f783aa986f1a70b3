#pragma once

#include <QWidget>

// A capsule label: optional symbol and text in 11 semibold, padded 8 by 3. Prominent pills are
// white on the accent colour, the others secondary on the secondary colour at 12 %.
class Pill : public QWidget {
    Q_OBJECT
public:
    explicit Pill(const QString& text = QString(), bool prominent = false,
                  const QString& systemImage = QString(), QWidget* parent = nullptr);

    QString text() const { return label; }
    bool prominent() const { return isProminent; }
    QString systemImage() const { return symbol; }
    void setText(const QString& text);
    void setProminent(bool prominent);
    void setSystemImage(const QString& systemImage);

    // The pill's natural size for these contents.
    static QSizeF idealSize(const QString& text, const QString& systemImage);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changedContents();
    QString label;
    bool isProminent;
    QString symbol;
};
