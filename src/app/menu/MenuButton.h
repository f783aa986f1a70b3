#pragma once

#include <QAbstractButton>

class Spinner;

// A plain row button: the symbol and the title as given ("&" included), 13 points, full width
// and leading, the pointing hand over it; optionally a small spinner at its trailing edge.
class MenuButton : public QAbstractButton {
    Q_OBJECT
public:
    MenuButton(const QString& title, const QString& systemImage, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString systemImage() const { return m_symbol; }
    void setIndent(int indent);
    // While busy: the spinner shows and the button is disabled.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    Spinner* spinner() const { return m_spinner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_title;
    QString m_symbol;
    int m_indent = 0;
    bool m_busy = false;
    Spinner* m_spinner;
};
