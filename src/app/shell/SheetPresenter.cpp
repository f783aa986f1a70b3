#include "app/shell/SheetPresenter.h"

#include "ui/Boxes.h"
#include "ui/InFront.h"
#include "ui/KeyboardFocus.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPainter>

namespace {

constexpr int kShadowBlur = 24;
constexpr qreal kShadowDrop = 8;
constexpr qreal kShadowAlpha = 0.22;
// Room around the sheet for its shadow.
constexpr int kShadowRoom = 2 * kShadowBlur + int(kShadowDrop);

// The hairline round the sheet's edge, above its content.
class SheetEdge : public QWidget {
public:
    explicit SheetEdge(QWidget* sheet) : QWidget(sheet) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Theme::hairline().resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

// The sheet's shadow, painted on the window under it: the sheet is a window of its own, and a
// window's own translucent margin would need a compositor.
class SheetPresenter::Shadow : public QWidget {
public:
    explicit Shadow(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("sheetShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // `sheet` in the window's coordinates.
    void follow(const QRect& sheet) {
        m_sheet = sheet;
        setGeometry(sheet.adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSoftShadow(painter, QRectF(m_sheet.translated(-pos())), 0, kShadowBlur, kShadowDrop,
                        kShadowAlpha);
    }

private:
    QRect m_sheet;
};

class SheetPresenter::Sheet : public QDialog {
public:
    Sheet(QWidget* parent, SheetPresenter* presenter)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_presenter(presenter),
          m_edge(new SheetEdge(this)) {}

    // Keeps the edge above content added after it.
    void raiseEdge() { m_edge->raise(); }

    void reject() override {
        if (m_closing || m_presenter->tryDismiss()) QDialog::reject();
    }
    void finishClose() {
        m_closing = true;
        QDialog::reject();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::canvas().resolved()); }
    void resizeEvent(QResizeEvent* event) override {
        QDialog::resizeEvent(event);
        m_edge->setGeometry(rect());
        m_presenter->place();
    }
    void closeEvent(QCloseEvent* event) override {
        if (m_closing || m_presenter->tryDismiss())
            event->accept();
        else
            event->ignore();
    }
    bool focusNextPrevChild(bool next) override {
        return KeyboardFocus::focusNextPrevChild(this, next,
                                                 [this](bool n) { return QDialog::focusNextPrevChild(n); });
    }

private:
    SheetPresenter* m_presenter;
    SheetEdge* m_edge;
    bool m_closing = false;
};

SheetPresenter::SheetPresenter(QWidget* host, Behaviour behaviour)
    : QObject(host), m_host(host), m_behaviour(std::move(behaviour)) {}

SheetPresenter::~SheetPresenter() {
    if (m_sheet) delete m_sheet.data();
    dropShadow();
}

void SheetPresenter::sync() {
    const bool wanted = m_host && m_host->isVisible() && m_behaviour.shown();
    if (wanted && !m_sheet) open();
    if (!wanted && m_sheet) close();
}

void SheetPresenter::open() {
    auto* sheet = new Sheet(m_host->window(), this);
    sheet->setObjectName(m_behaviour.objectName);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = Boxes::column(sheet, -1);
    m_content = m_behaviour.makeContent();
    layout->addWidget(m_content);
    sheet->raiseEdge();
    InFront::keep(sheet);
    if (m_behaviour.fixedSize) sheet->setFixedSize(*m_behaviour.fixedSize);
    m_sheet = sheet;
    QWidget* window = m_host->window();
    m_shadow = new Shadow(window);
    window->installEventFilter(this);
    sheet->adjustSize();
    place();
    // Shown before its window is on screen, the sheet would be mapped first and end up under it.
    m_surface = window->windowHandle();
    if (m_surface) m_surface->installEventFilter(this);
    if (!m_surface || m_surface->isExposed()) present();
}

void SheetPresenter::present() {
    if (!m_sheet || m_sheet->isVisible()) return;
    if (m_shadow) m_shadow->show();
    m_sheet->show();
    InFront::bringForward(m_sheet, m_host && m_host->window()->isActiveWindow());
}

void SheetPresenter::close() {
    QDialog* sheet = m_sheet;
    m_sheet = nullptr;
    const bool keys = sheet->isActiveWindow();
    if (m_host) m_host->window()->removeEventFilter(this);
    if (m_surface) m_surface->removeEventFilter(this);
    m_surface = nullptr;
    dropShadow();
    static_cast<Sheet*>(sheet)->finishClose();
    sheet->deleteLater(); // its content goes with it
    // The window under it takes the keys back, its focus where it was when the sheet came.
    if (keys && m_host) m_host->window()->activateWindow();
}

void SheetPresenter::dropShadow() {
    // Later: the window may be hiding or deleting its children right now (it is closing).
    if (!m_shadow) return;
    m_shadow->hide();
    m_shadow->deleteLater();
    m_shadow = nullptr;
}

void SheetPresenter::place() {
    if (!m_sheet || !m_host) return;
    // Centred over the host (the detail for the scan sheet, the whole window for onboarding),
    // never above the window's top edge; it moves with the window and with its own size.
    QWidget* window = m_host->window();
    QPoint topLeft =
        m_host->mapTo(window, m_host->rect().center()) - QPoint(m_sheet->width() / 2, m_sheet->height() / 2);
    topLeft.setY(qMax(0, topLeft.y()));
    m_sheet->move(window->mapToGlobal(topLeft));
    if (m_shadow) m_shadow->follow(QRect(topLeft, m_sheet->size()));
}

bool SheetPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_surface) {
        if (event->type() == QEvent::Expose && m_surface->isExposed()) present();
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

bool SheetPresenter::tryDismiss() {
    if (!m_behaviour.dismissable()) return false;
    m_behaviour.dismissed();
    // The write closes the sheet through sync(); if it did not, the sheet stays as the model says.
    return !m_sheet;
}
