#include "ui/BetaWarningDialog.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QPushButton>

BetaWarningDialog::BetaWarningDialog(const QString& tweakTitle, std::function<void()> confirmAction, QWidget* parent)
    : QMessageBox(parent), onConfirm(std::move(confirmAction)) {
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setWindowTitle(title(tweakTitle));
    setText(title(tweakTitle));
    setInformativeText(message());
    cancel = addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    confirm = addButton(QStringLiteral("Enable Beta Tweak"), QMessageBox::DestructiveRole);
    setDefaultButton(static_cast<QPushButton*>(cancel));
    setEscapeButton(cancel);
    QFont bold = Theme::font(13, QFont::Bold);
    if (auto* heading = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) heading->setFont(bold);
    if (auto* body = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        body->setTextFormat(Qt::PlainText);
        body->setFont(Theme::font(11));
    }
    // A destructive choice reads in red, as on the desktop's alerts.
    QPalette red = confirm->palette();
    red.setColor(QPalette::ButtonText, QColor(215, 0, 21));
    confirm->setPalette(red);

    connect(this, &QMessageBox::finished, this, [this] {
        if (answered) return;
        answered = true;
        if (clickedButton() == confirm && onConfirm) onConfirm();
        emit dismissed();
    });
}

QString BetaWarningDialog::title(const QString& tweakTitle) {
    return QStringLiteral("Enable “") + tweakTitle + QStringLiteral("”?");
}

QString BetaWarningDialog::message() {
    return QStringLiteral(
        "This tweak is experimental and hasn't been fully verified. It may not work correctly — or at all — on this "
        "Mac. Enable it only if you're comfortable troubleshooting it yourself.");
}

BetaWarningDialog* BetaWarningDialog::present(QWidget* owner, const QString& tweakTitle,
                                              std::function<void()> onConfirm, std::function<void()> onDismiss) {
    auto* dialog = new BetaWarningDialog(tweakTitle, std::move(onConfirm), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (onDismiss) connect(dialog, &BetaWarningDialog::dismissed, dialog, std::move(onDismiss));
    dialog->open();
    return dialog;
}
