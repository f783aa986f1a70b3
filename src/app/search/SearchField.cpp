/*
 * Ties a line edit to the model's search state and to a controller that handles focus and the
 * navigation keys. Typed text goes to the model, and the model's change signal comes back through
 * modelChanged(), which updates the edit, the trailing hint or clear button, and the controller.
 * Focus events reach the controller through syncFocus(), and its own wishes return through
 * requestFocus(). Two short fades follow this state: one for the focus look, one for the trailing
 * part.
 */
#include "app/search/SearchField.h"

#include "app/AppModel.h"
#include "app/search/SearchLogic.h"
#include "panels/tweaks/SymbolButton.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QValidator>
#include <QVariantAnimation>

namespace {

// Whatever arrives (typed, pasted, dropped, composed) is made single-line before the edit keeps it.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text and cursor position in place and then accepts, so input is repaired rather
    // than refused.
    State validate(QString& input, int& pos) const override {
        input = SearchLogic::singleLine(input, &pos);
        return Acceptable;
    }
};

// The "⌘L" hint on its small rounded plate.
class ShortcutHint : public QWidget {
public:
    ShortcutHint() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        UiAccessibility::hide(this);
    }
    static QString text() { return QStringLiteral("⌘L"); }
    QSize sizeHint() const override {
        const QFontMetricsF fm(Theme::font(10, QFont::DemiBold));
        return QSize(qCeil(fm.horizontalAdvance(text()) + 10), qCeil(fm.height() + 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        // The stack may give the hint more room than it needs, so the plate keeps its hinted size
        // and is centred.
        const QSize size = sizeHint();
        QRectF plate(QPointF(0, 0), QSizeF(size));
        plate.moveCenter(QRectF(rect()).center());
        QPainterPath shape;
        shape.addRoundedRect(plate, 4, 4);
        const QColor secondary = Theme::secondary().resolved();
        QColor fill = secondary;
        // Scales the colour's own alpha: 0.5 becomes 0.07.
        fill.setAlphaF(secondary.alphaF() * 0.14f);
        painter.fillPath(shape, fill);
        painter.setFont(Theme::font(10, QFont::DemiBold));
        painter.setPen(secondary);
        painter.drawText(plate, Qt::AlignCenter, text());
    }
};

} // namespace

// The line edit: the four keys never reach it, and ⌘K / ⌘L stay the window's shortcuts.
class SearchField::Edit : public QLineEdit {
public:
    explicit Edit(SearchField& field) : m_field(field) {}

    // Looks at the key alone, so these keys are taken with modifiers held too.
    static std::optional<SearchFocusController::Key> takenKey(const QKeyEvent* event) {
        switch (event->key()) {
        case Qt::Key_Down:
            return SearchFocusController::Key::down;
        case Qt::Key_Up:
            return SearchFocusController::Key::up;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return SearchFocusController::Key::enter;
        case Qt::Key_Escape:
            return SearchFocusController::Key::escape;
        default:
            return std::nullopt;
        }
    }
    // Qt reports the Command key as ControlModifier on macOS. The comparison is exact apart from
    // the keypad flag, so adding Shift or Option no longer matches.
    static bool isWindowShortcut(const QKeyEvent* event) {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        return mods == Qt::ControlModifier && (event->key() == Qt::Key_K || event->key() == Qt::Key_L);
    }

    // Focus comes by a click, ⌘K / ⌘L or a real Tab or Shift-Tab, and back with its window.
    // Qt also passes on, with the Tab reason, the focus of a control that was disabled, hidden or
    // removed, and hands it to the first control at an activation; that never lands here.
    bool takesFocus(Qt::FocusReason reason) const {
        switch (reason) {
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            return KeyboardFocus::tabbing();
        // Coming back to the window or closing a popup may restore focus the field already had,
        // but never start it.
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return m_field.focused();
        default:
            return false;
        }
    }

protected:
    bool event(QEvent* event) override {
        // The edit is already the window's focus widget when this event arrives, so refusing means
        // handing focus on. QLineEdit never sees the refused event.
        if (event->type() == QEvent::FocusIn && !takesFocus(static_cast<QFocusEvent*>(event)->reason())) {
            m_field.requestFocus(false);
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning before QLineEdit sees the override keeps it from claiming the key, which
            // leaves it to the window's shortcut.
            if (isWindowShortcut(key)) {
                event->ignore();
                return true;
            }
            // Taken here, so no window shortcut may claim them first.
            if (takenKey(key)) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const auto taken = takenKey(key)) {
                event->accept();
                m_field.m_controller->key(*taken);
                return true;
            }
        }
        const bool handled = QLineEdit::event(event);
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) m_field.syncFocus();
        return handled;
    }

private:
    SearchField& m_field;
};

// The order matters: the fades set up the widgets made by addTrailing(), and the model's signal is
// connected last because modelChanged() uses the fades and the controller.
SearchField::SearchField(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("searchField"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    m_glass = new SymbolView(QStringLiteral("magnifyingglass"), 12, Theme::secondary());
    UiAccessibility::hide(m_glass);
    row->addWidget(m_glass, 0, Qt::AlignVCenter);
    addEdit(row);
    addTrailing(row);
    makeFades();
    makeController();

    // textEdited fires for the user's edits but not for setText(), so text written by
    // modelChanged() is not sent back to the model.
    connect(m_edit, &QLineEdit::textEdited, &m_model,
            [this](const QString& text) { m_model.setSearchQuery(text); });
    connect(&m_model, &AppModel::changed, this, &SearchField::modelChanged);
}

void SearchField::addEdit(QHBoxLayout* row) {
    m_edit = new Edit(*this);
    m_edit->setObjectName(QStringLiteral("searchText"));
    m_edit->setFrame(false);
    // In the Tab loop; Edit::takesFocus keeps out the focus Qt passes on by itself. Its focused
    // border is its focus ring.
    m_edit->setFocusPolicy(Qt::StrongFocus);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    FocusRing::setOwnFocusLook(m_edit);
    m_edit->setFont(Theme::font(12));
    m_edit->setPlaceholderText(QStringLiteral("Search features"));
    m_edit->setValidator(new SingleLineValidator(m_edit));
    m_edit->setAccessibleName(QStringLiteral("Search features"));
    m_edit->setAccessibleDescription(
        QStringLiteral("Up and down arrows browse results, return opens the highlighted one, escape clears"));
    QPalette clear = m_edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    m_edit->setAutoFillBackground(false);
    m_edit->setText(m_model.searchQuery());
    row->addWidget(m_edit, 1);
}

void SearchField::addTrailing(QHBoxLayout* row) {
    auto* trailing = new QWidget;
    auto* stacked = new QStackedLayout(trailing);
    // Both widgets share one place and can be visible together, which the cross-fade needs.
    stacked->setStackingMode(QStackedLayout::StackAll);
    m_clearButton = new SymbolButton(QStringLiteral("xmark.circle.fill"), 12, Theme::secondary());
    // A click on the button must not take the focus from the edit.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setAccessibleName(QStringLiteral("Clear search"));
    connect(m_clearButton, &QAbstractButton::clicked, &m_model, &AppModel::clearSearch);
    m_hint = new ShortcutHint;
    stacked->addWidget(m_hint);
    stacked->addWidget(m_clearButton);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SearchField::makeFades() {
    m_focusFade = new QVariantAnimation(this);
    m_focusFade->setDuration(120);
    m_focusFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_focusFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_focusAmount = value.toReal();
        m_glass->setColor(DynamicColor::mixed(Theme::secondary(), Theme::accent(), m_focusAmount));
        update();
    });
    m_trailingFade = new QVariantAnimation(this);
    m_trailingFade->setDuration(120);
    m_trailingFade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_trailingFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // At 0.3 the button shows at opacity 0.3 and the hint at 0.7. Only at the ends is one of
        // them hidden, so a fully faded button can't be clicked.
        m_clearAmount = value.toReal();
        Theme::setOpacity(m_clearButton, m_clearAmount);
        Theme::setOpacity(m_hint, 1 - m_clearAmount);
        m_clearButton->setVisible(m_clearAmount > 0);
        m_hint->setVisible(m_clearAmount < 1);
    });
    // The first state is set directly, so a query already in the model shows its clear button
    // without a fade.
    m_showsClear = !m_model.searchQuery().isEmpty();
    m_clearAmount = m_showsClear ? 1 : 0;
    m_clearButton->setVisible(m_showsClear);
    m_hint->setVisible(!m_showsClear);
}

void SearchField::makeController() {
    // The outputs are filled by position, so their order must follow the declaration of Outputs.
    // The starting values passed with them give the controller the model's present state to
    // compare later changes with.
    m_controller = std::make_unique<SearchFocusController>(
        SearchFocusController::Outputs{
            [this](qint64 delta) { m_model.moveSearchSelection(delta); },
            [this] {
                // The rows and the selection are copied before activation, so the signal names the
                // opened row even if activating it changes the results.
                const QList<SearchResultRow> rows = m_model.searchResults();
                const qint64 at = m_model.searchSelection();
                m_model.activateSelectedSearchResult();
                // Without a valid selection the model is still asked to activate, but no signal
                // follows.
                if (at < 0 || at >= rows.size()) return;
                if (const Tweak* tweak = rows[at].tweak())
                    emit tweakOpened(tweak->key);
                else if (rows[at].page())
                    emit pageOpened();
            },
            [this] { m_model.clearSearch(); },
            [this](qint64 selection) { m_model.setSearchSelection(selection); },
            [this](bool active) { m_model.setSearchActive(active); },
            [this](bool take) { requestFocus(take); },
        },
        SearchFocusController::Watched{m_model.focusSearchToken(), m_model.searchActive(),
                                       m_model.searchQuery()});
}

SearchField::~SearchField() = default;

void SearchField::modelChanged() {
    const QString& query = m_model.searchQuery();
    // Setting text moves the cursor to its end, so an unchanged text is left alone; otherwise
    // typing in the middle of a word would throw the cursor out of place.
    if (m_edit->text() != query) m_edit->setText(query);

    const bool showsClear = !query.isEmpty();
    if (showsClear != m_showsClear) {
        m_showsClear = showsClear;
        m_trailingFade->stop();
        // Starts from the amount now shown, so a change midway turns round without a jump:
        // clearing at 0.4 fades from 0.4 to 0.
        m_trailingFade->setStartValue(m_clearAmount);
        m_trailingFade->setEndValue(showsClear ? 1.0 : 0.0);
        if (isVisible()) {
            m_trailingFade->start();
        } else {
            // A hidden field skips the fade, so the end state is written by hand, matching what
            // the last tick would set.
            m_clearAmount = showsClear ? 1 : 0;
            Theme::setOpacity(m_clearButton, m_clearAmount);
            Theme::setOpacity(m_hint, 1 - m_clearAmount);
            m_clearButton->setVisible(showsClear);
            m_hint->setVisible(!showsClear);
        }
    }
    m_controller->modelChanged({m_model.focusSearchToken(), m_model.searchActive(), query});
}

void SearchField::syncFocus() {
    // The window's focus widget, whatever the window's own activation: a field keeps its focus
    // while its window is in the background.
    QWidget* holder = window()->focusWidget();
    const bool focused = holder == m_edit;
    // Read before the controller is told, so that only a real change starts the fade. Repeated
    // calls with the same focus are therefore harmless, and requestFocus() relies on this when the
    // focus event has already synced.
    const bool before = m_controller->focused();
    m_controller->focusChanged(focused);
    if (focused != before) animateFocus(focused);
}

// Giving up focus does nothing unless the edit holds it, be it in the active window or as the
// focus widget of one in the background. It then goes to m_rest if that is set, or is simply
// cleared.
void SearchField::requestFocus(bool take) {
    if (take) {
        // The reason must be one that Edit::takesFocus accepts, or the edit would hand the focus
        // straight back.
        m_edit->setFocus(Qt::ShortcutFocusReason);
    } else if (m_edit->hasFocus() || window()->focusWidget() == m_edit) {
        if (m_rest)
            m_rest->setFocus(Qt::OtherFocusReason);
        else
            m_edit->clearFocus();
    }
    // An inactive window sends no focus events.
    syncFocus();
}

// Like the trailing fade, it starts from the present amount and jumps to the end state while the
// field is hidden.
void SearchField::animateFocus(bool focused) {
    m_focusFade->stop();
    m_focusFade->setStartValue(m_focusAmount);
    m_focusFade->setEndValue(focused ? 1.0 : 0.0);
    if (isVisible()) {
        m_focusFade->start();
    } else {
        m_focusAmount = focused ? 1 : 0;
        m_glass->setColor(focused ? DynamicColor(Theme::accent()) : Theme::secondary());
        update();
    }
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    const QColor secondary = Theme::secondary().resolved();
    QColor fill = secondary;
    fill.setAlphaF(secondary.alphaF() * 0.10f);
    painter.fillPath(shape, fill);
    // The border inside the shape: the hairline fading into the wider accent-gradient line.
    const auto border = [&](qreal width, const QBrush& brush, qreal opacity) {
        if (opacity <= 0) return;
        // A pen draws half its width on either side of the path, so the inset keeps the line
        // inside the box. A width of 1.5 gives an inset of 0.75 and a radius of 7.25, keeping the
        // outer edge on the fill's rounded corners.
        const QRectF inner = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath line;
        line.addRoundedRect(inner, 8 - width / 2, 8 - width / 2);
        painter.setOpacity(opacity);
        painter.strokePath(line, QPen(brush, width));
    };
    border(1, Theme::hairline().resolved(), 1 - m_focusAmount);
    border(1.5, QBrush(Theme::accentGradient(box)), m_focusAmount);
}
