#pragma once

#include <QPushButton>

class Spinner;

// A button in the gradient style that, while busy, is disabled and shows a small spinner before
// its label.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& text, bool filled, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    Spinner* spinner() const { return m_spinner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();
    bool m_busy = false;
    Spinner* m_spinner;
};
