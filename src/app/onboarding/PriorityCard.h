#pragma once

#include <QAbstractButton>

// A priority card: the symbol over the text, filled with the accent when chosen.
class PriorityCard : public QAbstractButton {
public:
    PriorityCard(const QString& symbol, const QString& title);
    QSize sizeHint() const override;
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {} // the model decides

private:
    QString m_symbol;
};
