#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <functional>
#include <optional>

// A window-modal sheet whose visibility follows the model alone: sync() opens it exactly while
// `shown()` holds and closes it otherwise (a request to show it is not a thing). A user
// dismissal (Esc, closing) is refused while `dismissable()` is false; otherwise it calls
// `dismissed()`, which writes the model field that closes the sheet. The content is made anew
// at every opening and deleted at closing, so every presentation starts afresh. The sheet reads
// as a surface of its own over the window: its own background, a hairline edge and a soft
// shadow on the window under it. The sheet is a window of its own: it comes on screen only once
// its window has been exposed (shown before, it would be mapped first and stay under it), and
// it stays in front of that window (InFront).
class SheetPresenter : public QObject {
    Q_OBJECT
public:
    struct Behaviour {
        std::function<bool()> shown;
        std::function<bool()> dismissable;
        std::function<void()> dismissed;
        std::function<QWidget*()> makeContent;
        std::optional<QSize> fixedSize;
        QString objectName;
    };

    SheetPresenter(QWidget* host, Behaviour behaviour);
    ~SheetPresenter() override;

    // Brings the sheet in line with the model; also closes it while the host is hidden.
    void sync();
    QDialog* sheet() const { return m_sheet; }
    QWidget* content() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Sheet;
    class Shadow;
    void open();
    // Puts the opened sheet on screen, over its window.
    void present();
    void close();
    // Centres the sheet over the host and its shadow under it.
    void place();
    void dropShadow();
    // Whether a user's attempt to dismiss goes through.
    bool tryDismiss();

    QPointer<QWidget> m_host;
    Behaviour m_behaviour;
    QPointer<QDialog> m_sheet;
    QPointer<QWidget> m_content;
    QPointer<Shadow> m_shadow;
    // The window under the sheet, watched for its first expose.
    QPointer<QWindow> m_surface;
};
