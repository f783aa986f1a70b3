/*
 * Switches a button between its normal and busy look by reserving a slot before the label and
 * centring a child spinner in it. The slot is set before the spinner is placed, and each resize
 * places it again.
 */
#include "ui/BusyButton.h"

#include "ui/GradientButtonStyle.h"
#include "ui/Spinner.h"

BusyButton::BusyButton(const QString& text, bool filled, QWidget* parent)
    : QPushButton(text, parent), m_spinner(new Spinner(ControlSize::small, this)) {
    GradientButtonStyle::apply(this, filled);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
}

void BusyButton::setBusy(bool busy) {
    // Calls are not counted: one `setBusy(false)` ends any number of `setBusy(true)`.
    if (busy == m_busy) return;
    m_busy = busy;
    setEnabled(!busy);
    GradientButtonStyle::setLeadingSlot(this, busy ? Spinner::diameter(ControlSize::small) : 0);
    m_spinner->setVisible(busy);
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner() {
    if (!m_busy) return;
    const QRectF slot = GradientButtonStyle::leadingSlotRect(this);
    m_spinner->resize(m_spinner->sizeHint());
    m_spinner->move(qRound(slot.center().x() - m_spinner->width() / 2.0),
                    qRound(slot.center().y() - m_spinner->height() / 2.0));
}
