/*
 * Builds the top-level window around one MainWindowView and centres it in the primary screen's
 * available area. Showing it boots the model once the base class has handled the event, then
 * schedules the launch frame. Tab moves go through KeyboardFocus.
 */
#include "app/shell/MainWindow.h"

#include "app/AppModel.h"
#include "app/shell/WindowGeometry.h"
#include "ui/Boxes.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

MainWindow::MainWindow(AppModel& model, MainWindowView::Options options, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zenlar"));
    setMinimumSize(880, 620);
    // The toolkit's own focus rings stay off: FocusRing draws them, for keyboard focus only.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    FocusRing::install();
    auto* layout = Boxes::column(this, -1);
    m_view = new MainWindowView(model, options);
    layout->addWidget(m_view);

    std::optional<QSizeF> visible;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) visible = QSizeF(primary->availableGeometry().size());
    const QSizeF size = defaultWindowSize(visible);
    resize(qRound(size.width()), qRound(size.height()));
    // this->size() is the size after the minimum is applied: a request for 800 x 600 becomes 880 x
    // 620, and that is what gets centred.
    if (primary)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, this->size(),
                                        primary->availableGeometry()));
}

bool MainWindow::focusNextPrevChild(bool next) {
    // The lambda names QWidget's version explicitly; a plain virtual call would come back here and
    // recurse.
    return KeyboardFocus::focusNextPrevChild(this, next,
                                             [this](bool n) { return QWidget::focusNextPrevChild(n); });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model.boot();
    LaunchFrameSetter::schedule(this);
}
