#include "ui/AlertButtons.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>

namespace {

// The toolkit's Mac order sets a destructive button apart at the leading edge; of its button
// orders only this one keeps the reject role before the accept and destructive roles.
class AlertButtonOrder : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout) return QDialogButtonBox::AndroidLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void layOutAlertButtons(QMessageBox* box) {
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (!buttons) return;
    auto* order = new AlertButtonOrder;
    order->setParent(buttons);
    buttons->setStyle(order);
}
