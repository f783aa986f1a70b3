/*
 * Asks a question in a message box and turns however it ends into one outcome. The constructor
 * makes the Cancel button and the hidden detail list, then setRequest fills in the texts, sizes
 * the list and makes the confirming button; later calls go the same way. Every end arrives at the
 * finished handler, which runs the confirm action if that button was clicked, then emits
 * dismissed. With an answerer installed, present does not open the dialog but ends it from a
 * timer.
 */
#include "ui/ConfirmDialog.h"

#include "ui/AlertButtons.h"
#include "ui/Buttons.h"
#include "ui/InFront.h"
#include "ui/Theme.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace {

// Holds the one answerer shared by all dialogs; while it is empty, present opens them for the
// person to answer.
ConfirmDialog::Answerer& installedAnswerer() {
    static ConfirmDialog::Answerer answerer;
    return answerer;
}

// The detail list's width bounds: the message's own least width, and what an alert may take.
constexpr int kDetailMinWidth = 320;
constexpr int kDetailMaxWidth = 480;

// How many lines `text` takes in `width` when it wraps as the detail list wraps.
int wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // At least one, so that a blank entry still takes up a row in the list's height.
    return std::max(1, lines);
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
    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(QStringLiteral("confirmDetail"));
    m_detail->setReadOnly(true);
    m_detail->setFont(Theme::font(11));
    m_detail->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_detail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->hide();
    if (auto* heading = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        heading->setFont(Theme::font(13, QFont::Bold));
    // Needs the Cancel button and the detail list in place, since it styles the one and fills the
    // other.
    setRequest(request);
    setEscapeButton(m_cancel);
    layOutAlertButtons(this);

    // The flag lets only the first end count. The confirm action runs before dismissed is emitted,
    // so a dismiss action finds its work already done.
    connect(this, &QMessageBox::finished, this, [this] {
        if (m_answered) return;
        m_answered = true;
        if (clickedButton() == m_confirm && m_onConfirm) m_onConfirm();
        emit dismissed();
        deleteLater();
    });
}

void ConfirmDialog::setRequest(const Request& request) {
    // A button's role is given when it is added, so a change of role needs a new button. With the
    // role unchanged only the text is replaced, and the button stays the same object. The first
    // call has no button yet and counts as a change.
    const bool roleChanged = !m_confirm || request.destructive != m_request.destructive;
    m_request = request;
    setWindowTitle(request.title);
    setText(request.title);
    setInformativeText(request.message);
    // Setting the same text again would throw away the reader's scroll position and selection.
    if (m_detail->toPlainText() != request.detail) m_detail->setPlainText(request.detail);
    // As wide as the longest line, within what an alert may take; a longer line wraps. As high
    // as its lines once wrapped, up to `detailLines`; more scroll.
    const QFontMetricsF metrics(m_detail->font());
    const QMargins frame = m_detail->contentsMargins();
    const qreal margin = m_detail->document()->documentMargin();
    // The width that entries cannot use: margins, frame and room for a scroll bar, kept free even
    // when none shows. With a chrome of 30, a longest entry of 400 gives a list 430 wide; one of
    // 600 is held to 480 and wraps at 450.
    const int chrome = qCeil(2 * margin) + frame.left() + frame.right() +
                       m_detail->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QStringList entries = request.detail.split(QLatin1Char('\n'));
    qreal longest = 0;
    for (const QString& entry : entries)
        longest = std::max(longest, metrics.horizontalAdvance(entry));
    const int width = std::clamp(qCeil(longest) + chrome, kDetailMinWidth, kDetailMaxWidth);
    m_detail->setFixedWidth(width);
    int lines = 0;
    for (const QString& entry : entries)
        lines += wrappedLines(entry, m_detail->font(), std::max(1, width - chrome));
    // Three entries of which one wraps to two lines make 4 rows; twenty short ones are cut to 8
    // and scroll.
    lines = std::min(lines, detailLines);
    // The document's margin above and below and the list's frame; the view counts a line as
    // shown only with a pixel to spare.
    m_detail->setFixedHeight(qCeil(lines * metrics.lineSpacing() + 2 * margin) + 2 + frame.top() +
                             frame.bottom());
    m_detail->setVisible(!request.detail.isEmpty());
    // Comes after the message is set, because that can rebuild the layout the list is placed in.
    placeDetail();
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
        Buttons::setLook(m_cancel, false);
        Buttons::setLook(m_confirm, true);
        setDefaultButton(static_cast<QPushButton*>(m_confirm));
    } else {
        m_confirm->setText(literalButtonText(request.confirmText));
    }
}

void ConfirmDialog::placeDetail() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>();
    auto* heading = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // A list already in the grid stays where it is, so repeated requests do not push the buttons
    // further down.
    if (!grid || !buttons || !heading || grid->indexOf(m_detail) >= 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rows, &columns);
    int textRow = 0, textColumn = 0;
    grid->getItemPosition(grid->indexOf(heading), &textRow, &textColumn, &rows, &columns);
    // The list takes over the buttons' row, starting at the heading's column, and the buttons move
    // one row down across the full width: from row 3 they go to row 4.
    grid->removeWidget(buttons);
    grid->addWidget(m_detail, row, textColumn);
    grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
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
        // Ends the dialog with the confirming button unclicked, so only the dismiss action
        // follows.
        reject();
        break;
    }
}

ConfirmDialog* ConfirmDialog::present(QWidget* owner, const Request& request, std::function<void()> onConfirm,
                                      std::function<void()> onDismiss) {
    auto* dialog = new ConfirmDialog(request, std::move(onConfirm), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    InFront::keep(dialog);
    if (onDismiss) connect(dialog, &ConfirmDialog::dismissed, dialog, std::move(onDismiss));
    // The keys go back to the window it opened from, and so to the control that opened it,
    // whatever the window system activates next.
    QPointer<QWidget> opener(owner);
    // Connected after the caller's dismiss action and so run after it. The guarded pointer covers
    // an owner destroyed while the dialog was up.
    connect(dialog, &ConfirmDialog::dismissed, dialog, [opener] {
        if (opener && opener->window()->isVisible()) opener->window()->activateWindow();
    });
    if (const Answerer& answerer = installedAnswerer()) {
        // The answerer is copied now, so replacing it before the timer fires does not affect this
        // dialog, while the request is read only then. A dialog deleted earlier takes its timer
        // along.
        QTimer::singleShot(0, dialog, [dialog, answerer] { dialog->answer(answerer(dialog->request())); });
    } else {
        dialog->open();
    }
    return dialog;
}

ConfirmDialog::Answerer ConfirmDialog::setAnswerer(Answerer answerer) {
    // The moved-from function is left in an unspecified state, so it must be assigned anew, as the
    // next line does.
    Answerer previous = std::move(installedAnswerer());
    installedAnswerer() = std::move(answerer);
    return previous;
}
