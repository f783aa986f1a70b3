/*
 * Builds a scroll area around two nested widgets: a holder that the scroll area resizes with its
 * viewport, and inside it the column with the panel's blocks. The holder's private layout caps and
 * centres the column and passes on its height for a given width, so the scroll range fits wrapped
 * content. Blocks added through the page go straight into the column's vertical layout.
 */
#include "ui/PanelPage.h"

#include "ui/Boxes.h"
#include "ui/ClearScrollArea.h"
#include "ui/KeyboardFocus.h"

#include <QBoxLayout>
#include <QLayout>

namespace {

// Lays out one column: as wide as the space allows up to its maximum, centred horizontally,
// at the top, as tall as its contents need at that width.
class CentredColumnLayout : public QLayout {
public:
    CentredColumnLayout(QWidget* parent, int maxWidth) : QLayout(parent), m_maxWidth(maxWidth) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CentredColumnLayout() override { delete m_item; }

    // The layout owns at most one item, so a second one replaces and deletes the first.
    void addItem(QLayoutItem* item) override {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    // Clears the pointer as it hands the item over: the caller owns it from then on, and the
    // destructor must not delete it too.
    QLayoutItem* takeAt(int index) override {
        if (index != 0) return nullptr;
        return std::exchange(m_item, nullptr);
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // Measures at the capped width: given 1000 with a maximum of 720 it asks for the height at
    // 720, as the height at 1000 could be too small for wrapped text.
    int heightForWidth(int width) const override {
        return m_item ? m_item->heightForWidth(std::min(width, m_maxWidth)) : 0;
    }
    QSize sizeHint() const override {
        return m_item ? QSize(std::min(m_item->sizeHint().width(), m_maxWidth), m_item->sizeHint().height())
                      : QSize();
    }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : QSize(); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (!m_item) return;
        // The item's minimum width wins over both the maximum and the space given. With 1000
        // available, a maximum of 720 and a smaller minimum, the column is 720 wide and starts 140
        // from the left.
        const int width = std::max(std::min(rect.width(), m_maxWidth), m_item->minimumSize().width());
        const int height =
            m_item->hasHeightForWidth() ? m_item->heightForWidth(width) : m_item->sizeHint().height();
        m_item->setGeometry(QRect(rect.x() + (rect.width() - width) / 2, rect.y(), width,
                                  std::max(height, m_item->minimumSize().height())));
    }

private:
    int m_maxWidth;
    QLayoutItem* m_item = nullptr;
};

} // namespace

PanelPage::PanelPage(int maxWidth, QWidget* parent, ScrollBars scrollBars)
    : QScrollArea(parent), m_maxWidth(maxWidth), m_scrollBars(scrollBars) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(scrollBars == ScrollBars::visible ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAsNeeded);
    auto* holder = new QWidget;
    auto* centring = new CentredColumnLayout(holder, maxWidth);

    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("panelColumn"));
    m_column->setMaximumWidth(maxWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(21);
    m_layout->setAlignment(Qt::AlignTop);

    centring->addWidget(m_column);
    // Transparent all the way down, so the detail's canvas is the page's background.
    setClearWidget(this, holder);
    // Rows a panel fills in later come in their place, not at the chain's end.
    KeyboardFocus::keepReadingOrder(this);
}

void PanelPage::addWidget(QWidget* widget) {
    m_layout->addWidget(widget);
}

PanelPage* installPanelPage(QWidget* view, int maxWidth, PanelPage::ScrollBars scrollBars) {
    auto* page = new PanelPage(maxWidth, nullptr, scrollBars);
    Boxes::column(view, -1)->addWidget(page);
    return page;
}
