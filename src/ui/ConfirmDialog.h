#pragma once

#include <QMessageBox>
#include <functional>

class QPlainTextEdit;

// A yes-or-no question before something that cannot be taken back or that carries a risk:
// the title as its text, the message as its informative text, "Cancel" (the Escape button) and,
// at the trailing edge, one confirming button, the default. The confirm action runs once, for the confirming
// button only; the dismiss action follows every end.
class ConfirmDialog : public QMessageBox {
    Q_OBJECT
public:
    struct Request {
        QString title;
        QString message;
        QString confirmText;
        bool destructive = false;
        // Optional list, one entry a line (the paths a removal takes), shown inside the dialog
        // under the message, scrolling when long.
        QString detail = {};
    };
    enum class Answer { confirm, cancel, dismiss };
    // Stands in for the person in tests: each presented dialog is answered on the next turn of
    // the event loop with what it returns for the dialog's request as it then stands.
    using Answerer = std::function<Answer(const Request&)>;

    ConfirmDialog(const Request& request, std::function<void()> onConfirm, QWidget* parent = nullptr);

    const Request& request() const { return m_request; }
    // Replaces the texts while the dialog is open (for instance when the count it asks about changes).
    void setRequest(const Request& request);

    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    // The detail list; hidden while the request has no detail.
    QPlainTextEdit* detailList() const { return m_detail; }
    // Lines the list shows before it scrolls.
    static constexpr int detailLines = 8;

    // Shows the dialog window-modal over `owner`; it deletes itself when it ends, handing the
    // keys back to `owner`'s window.
    static ConfirmDialog* present(QWidget* owner, const Request& request, std::function<void()> onConfirm,
                                  std::function<void()> onDismiss = {});
    // Installs (or, with an empty function, removes) the answerer; returns the previous one.
    static Answerer setAnswerer(Answerer answerer);

signals:
    void dismissed();

private:
    void answer(Answer answer);
    // Puts the list between the message and the buttons of the box's own layout (which the box
    // rebuilds when it first gets a message).
    void placeDetail();

    Request m_request;
    std::function<void()> m_onConfirm;
    QAbstractButton* m_confirm = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    bool m_answered = false;
};
