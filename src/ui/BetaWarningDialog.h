#pragma once

#include <QMessageBox>
#include <functional>

// The confirmation before a beta tweak is switched on: "Enable “<title>”?" with the warning
// text, "Cancel" (also Escape) which only dismisses, and "Enable Beta Tweak" which runs the
// confirm action once. Either way `dismissed` follows, so the owner can clear its flag.
class BetaWarningDialog : public QMessageBox {
    Q_OBJECT
public:
    BetaWarningDialog(const QString& tweakTitle, std::function<void()> onConfirm, QWidget* parent = nullptr);

    static QString title(const QString& tweakTitle);
    static QString message();

    QAbstractButton* confirmButton() const { return confirm; }
    QAbstractButton* cancelButton() const { return cancel; }

    // Shows the dialog window-modal over `owner`; it deletes itself when dismissed.
    static BetaWarningDialog* present(QWidget* owner, const QString& tweakTitle,
                                      std::function<void()> onConfirm, std::function<void()> onDismiss = {});

signals:
    void dismissed();

private:
    std::function<void()> onConfirm;
    QAbstractButton* confirm;
    QAbstractButton* cancel;
    bool answered = false;
};
