/*
 * Builds a message box that asks before a beta tweak is enabled and reports the answer through
 * callbacks. The constructor adds the buttons first, then orders and styles them, since those
 * steps work on buttons and labels that already exist. Every ending passes through one `finished`
 * handler, which runs the confirm action if that button was clicked and then emits `dismissed`.
 */
#include "ui/BetaWarningDialog.h"

#include "ui/AlertButtons.h"
#include "ui/Buttons.h"
#include "ui/GlyphTile.h"
#include "ui/InFront.h"
#include "ui/Theme.h"

#include <QPainter>

#include <QLabel>
#include <QPushButton>

BetaWarningDialog::BetaWarningDialog(const QString& tweakTitle, std::function<void()> confirmAction,
                                     QWidget* parent)
    : QMessageBox(parent), onConfirm(std::move(confirmAction)) {
    // The alert carries the application's mark rather than a generic warning sign.
    const qreal dpr = 2;
    // The pixmap holds 104 × 104 pixels for a mark 52 points wide; with the ratio set before
    // painting, the painter works in points.
    QPixmap mark(QSize(52, 52) * dpr);
    mark.setDevicePixelRatio(dpr);
    mark.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed on.
        QPainter painter(&mark);
        GlyphTile::paint(painter, QPointF(0, 0), 52, QStringLiteral("testtube.2"));
    }
    setIconPixmap(mark);
    setTextFormat(Qt::PlainText);
    setWindowTitle(title(tweakTitle));
    setText(title(tweakTitle));
    setInformativeText(message());
    cancel = addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    confirm = addButton(QStringLiteral("Enable Beta Tweak"), QMessageBox::DestructiveRole);
    setDefaultButton(static_cast<QPushButton*>(confirm));
    setEscapeButton(cancel);
    layOutAlertButtons(this);
    QFont bold = Theme::font(13, QFont::Bold);
    // Qt's own object names find these labels; if one is missing, its styling is skipped.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) heading->setFont(bold);
    if (auto* body = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        body->setTextFormat(Qt::PlainText);
        body->setFont(Theme::font(11));
        body->setMinimumWidth(320);
    }
    // The confirming choice is the loud one.
    Buttons::setLook(cancel, false);
    Buttons::setLook(confirm, true);

    // `answered` lets the callbacks run once at most. Cancel and Escape skip `onConfirm` but still
    // emit `dismissed`.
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
    return QStringLiteral("This tweak is experimental and hasn't been fully verified. It may not work "
                          "correctly — or at all — on this "
                          "Mac. Enable it only if you're comfortable troubleshooting it yourself.");
}

// Returns without waiting for the answer. The dialog deletes itself on closing, so the returned
// pointer must not be kept beyond that.
BetaWarningDialog* BetaWarningDialog::present(QWidget* owner, const QString& tweakTitle,
                                              std::function<void()> onConfirm,
                                              std::function<void()> onDismiss) {
    auto* dialog = new BetaWarningDialog(tweakTitle, std::move(onConfirm), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    InFront::keep(dialog);
    if (onDismiss) connect(dialog, &BetaWarningDialog::dismissed, dialog, std::move(onDismiss));
    dialog->open();
    return dialog;
}
