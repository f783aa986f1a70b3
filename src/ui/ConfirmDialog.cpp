#include "ui/ConfirmDialog.h"

#include "ui/AlertButtons.h"
#include "ui/GradientButtonStyle.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

ConfirmDialog::Answerer& installedAnswerer() {
    static ConfirmDialog::Answerer answerer;
    return answerer;
}

// Button texts are plain: an "&" is shown, never taken as a mnemonic marker.
QString literalButtonText(const QString& text) {
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

ConfirmDialog::ConfirmDialog(const Request& request, std::function<void()> onConfirm, QWidget* parent)
    : QMessageBox(parent), m_onConfirm(std::move(onConfirm)) {
    setTextFormat(Qt::PlainText);
    m_cancel = addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    if (auto* heading = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(Theme::font(13, QFont::Bold));
    setRequest(request);
    setEscapeButton(m_cancel);
    layOutAlertButtons(this);

    connect(this, &QMessageBox::finished, this, [this] {
        if (m_answered) return;
        m_answered = true;
        if (clickedButton() == m_confirm && m_onConfirm) m_onConfirm();
        emit dismissed();
        deleteLater();
    });
}

void ConfirmDialog::setRequest(const Request& request) {
    const bool roleChanged = !m_confirm || request.destructive != m_request.destructive;
    m_request = request;
    setWindowTitle(request.title);
    setText(request.title);
    setInformativeText(request.message);
    setDetailedText(request.detail);
    if (auto* body = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        body->setTextFormat(Qt::PlainText);
        body->setFont(Theme::font(11));
        body->setMinimumWidth(320);
    }
    if (roleChanged) {
        if (m_confirm) {
            removeButton(m_confirm);
            m_confirm->deleteLater();
        }
        m_confirm = addButton(literalButtonText(request.confirmText),
                              request.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        GradientButtonStyle::apply(m_cancel, false);
        GradientButtonStyle::apply(m_confirm, true);
        setDefaultButton(static_cast<QPushButton*>(m_confirm));
    } else {
        m_confirm->setText(literalButtonText(request.confirmText));
    }
}

void ConfirmDialog::answer(Answer answer) {
    switch (answer) {
    case Answer::confirm:
        m_confirm->click();
        break;
    case Answer::cancel:
        m_cancel->click();
        break;
    case Answer::dismiss:
        reject();
        break;
    }
}

ConfirmDialog* ConfirmDialog::present(QWidget* owner, const Request& request, std::function<void()> onConfirm,
                                      std::function<void()> onDismiss) {
    auto* dialog = new ConfirmDialog(request, std::move(onConfirm), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (onDismiss) connect(dialog, &ConfirmDialog::dismissed, dialog, std::move(onDismiss));
    if (const Answerer& answerer = installedAnswerer()) {
        QTimer::singleShot(0, dialog, [dialog, answerer] { dialog->answer(answerer(dialog->request())); });
    } else {
        dialog->open();
    }
    return dialog;
}

ConfirmDialog::Answerer ConfirmDialog::setAnswerer(Answerer answerer) {
    Answerer previous = std::move(installedAnswerer());
    installedAnswerer() = std::move(answerer);
    return previous;
}
