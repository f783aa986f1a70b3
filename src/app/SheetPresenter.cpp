/*
 * Keeps a window-modal dialog in step with what the behaviour's callbacks report. sync() opens or
 * closes it by comparing the wanted state with the sheet at hand, and a hidden host counts as not
 * wanted. A user's attempt to close it passes through tryDismiss(), while close() goes around that
 * question with finishClose().
 */
#include "app/SheetPresenter.h"

#include <QBoxLayout>
#include <QCloseEvent>

class SheetPresenter::Sheet : public QDialog {
public:
    Sheet(QWidget* parent, SheetPresenter* presenter) : QDialog(parent), m_presenter(presenter) {}

    void reject() override {
        if (m_closing || m_presenter->tryDismiss()) QDialog::reject();
    }
    void finishClose() {
        m_closing = true;
        QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_closing || m_presenter->tryDismiss())
            event->accept();
        else
            event->ignore();
    }

private:
    SheetPresenter* m_presenter;
    bool m_closing = false;
};

SheetPresenter::SheetPresenter(QWidget* host, Behaviour behaviour)
    : QObject(host), m_host(host), m_behaviour(std::move(behaviour)) {}

SheetPresenter::~SheetPresenter() {
    // The sheet's parent is the host's window, not this object, and it holds a plain pointer back
    // here, so it must not outlive the presenter.
    if (m_sheet) delete m_sheet.data();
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
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = m_behaviour.makeContent();
    layout->addWidget(m_content);
    if (m_behaviour.fixedSize) sheet->setFixedSize(*m_behaviour.fixedSize);
    m_sheet = sheet;
    // Centred over the host (the detail for the scan sheet, the whole window for onboarding).
    sheet->adjustSize();
    const QPoint centre = m_host->mapToGlobal(m_host->rect().center());
    sheet->move(centre - QPoint(sheet->width() / 2, sheet->height() / 2));
    sheet->show();
}

void SheetPresenter::close() {
    QDialog* sheet = m_sheet;
    // Cleared before closing, so that tryDismiss() sees the sheet gone once dismissed() has led
    // here. Deletion is deferred because the sheet's own reject() or closeEvent() may still be on
    // the stack.
    m_sheet = nullptr;
    static_cast<Sheet*>(sheet)->finishClose();
    sheet->deleteLater(); // its content goes with it
}

bool SheetPresenter::tryDismiss() {
    if (!m_behaviour.dismissable()) return false;
    m_behaviour.dismissed();
    // The write closes the sheet through sync(); if it did not, the sheet stays as the model says.
    return !m_sheet;
}
