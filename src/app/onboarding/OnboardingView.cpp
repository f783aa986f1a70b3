/*
 * Builds the wizard's four pages and its control bar up front and shows one page at a time. The
 * model holds the answers: a control's handler copies them, changes one field and writes the whole
 * back through writeAnswers(), while refresh(), connected to the model's changed signal, sets the
 * switches, picker, cards and review list from them. The step belongs to the view, and setStep()
 * moves it, swapping pages and updating the bar. Skip and Apply Setup leave through the model.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/AppModel.h"
#include "app/onboarding/OnboardingLogic.h"
#include "app/onboarding/PageArea.h"
#include "app/onboarding/PageTransition.h"
#include "app/onboarding/PriorityCard.h"
#include "app/onboarding/SegmentedPicker.h"
#include "app/onboarding/WelcomePage.h"
#include "ui/Boxes.h"
#include "ui/BusyButton.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ClearScrollArea.h"
#include "ui/ControlSize.h"
#include "ui/Divider.h"
#include "ui/Dot.h"
#include "ui/LinkButton.h"
#include "ui/Pill.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

using namespace OnboardingLogic;

namespace {

constexpr int kReviewMaxHeight = 267;

DynamicColor dotColour(bool filled) {
    return filled ? DynamicColor(Theme::accent()) : Theme::secondary().withOpacity(0.25);
}

// subtitleLabel is filled only for a caller that passes it, here the review page, whose subtitle
// changes with the number of picks.
QWidget* stepTitle(const QString& title, const QString& subtitle, TextLabel** subtitleLabel = nullptr) {
    auto* column = new QVBoxLayout;
    auto* block = Boxes::holder(column);
    column->setSpacing(4);
    column->addWidget(new TextLabel(title, 22, QFont::Bold, Theme::primary()));
    auto* sub = new TextLabel(subtitle, 14, QFont::Normal, Theme::secondary());
    sub->setWordWrap(true);
    column->addWidget(sub);
    if (subtitleLabel) *subtitleLabel = sub;
    return block;
}

// Symbol, title and subtitle, as a switch row's label and the posture card's header.
QLayout* questionLabel(const QString& symbol, const QString& title, const QString& subtitle) {
    // The row is returned without a parent; the caller's addLayout() takes it over along with its
    // widgets.
    auto* row = Boxes::row(nullptr, 13);
    auto* icon = new SymbolView(symbol, 16, Theme::secondary());
    // The fixed width makes the titles start at the same place whatever the symbol's own width.
    icon->setFixedWidth(26);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(title, 13, QFont::DemiBold, Theme::primary()));
    auto* sub = new TextLabel(subtitle, 11, QFont::Normal, Theme::secondary());
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return row;
}

QWidget* paddedDivider() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(new Divider);
    return holder;
}

QScrollArea* scrollOver(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long subtitles wrap; there is no horizontal bar
    // to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setClearWidget(scroll, content);
    return scroll;
}

// Both buttons of the bar: Back, outlined, and Next or "Apply Setup", filled and busy while the
// setup's batch runs.
QPushButton* wizardButton(QPushButton* button) {
    // Qt makes push buttons in a dialog auto-default, so Return pressed in another control could
    // click one of these; both flags are cleared to prevent it.
    button->setAutoDefault(false);
    button->setDefault(false);
    setControlSize(button, ControlSize::large);
    return button;
}

// A picked tweak in the review list: its symbol, its title and its risk.
QWidget* reviewRow(const Tweak& tweak) {
    auto* box = new Card(8, 13, Card::Look::flat);
    auto* row = Boxes::row(box, 13);
    auto* icon = new SymbolView(tweak.icon(), 13, Theme::secondary());
    icon->setFixedWidth(22);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(new TextLabel(tweak.title, 13, QFont::Medium, Theme::primary()), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new Pill(riskLabel(tweak.risk)), 0, Qt::AlignVCenter);
    box->setObjectName(tweak.key);
    return box;
}

} // namespace

// ---- the view ----

OnboardingView::OnboardingView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("onboardingView"));
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, Theme::accent());
    setPalette(tinted);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(34, 34, 34, 34);
    column->setSpacing(0);
    m_pageArea = new PageArea;
    m_pageArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The order must match the Page enum, as setStep() indexes this list with int(page(step)):
    // usage is 1, review is 3.
    m_pages = {makeWelcome(), makeUsage(), makePriority(), makeReview()};
    for (QWidget* page : m_pages) {
        page->setParent(m_pageArea);
        // A child hidden explicitly stays hidden when its parent is shown; without this all four
        // pages would appear on top of each other.
        page->hide();
    }
    m_transition = new PageTransition(m_pageArea);
    column->addWidget(m_pageArea, 1);
    column->addSpacing(13);
    column->addWidget(makeControls());

    connect(&model, &AppModel::changed, this, &OnboardingView::refresh);
    // Comes after makeControls() because refresh() also sets the bar's buttons and dots.
    refresh();
    m_pages[0]->show();
}

QWidget* OnboardingView::makeWelcome() {
    auto* page = new WelcomePage;
    auto* column = Boxes::column(page, 21);
    column->addStretch(1);
    page->glyph = new QWidget;
    page->glyph->setFixedSize(89, 89);
    column->addWidget(page->glyph, 0, Qt::AlignHCenter);
    column->addWidget(new TextLabel(QStringLiteral("Let's tune your Mac"), 30, QFont::Bold, Theme::primary()),
                      0, Qt::AlignHCenter);
    auto* text =
        new TextLabel(QStringLiteral("Answer a few quick questions and ") + QStringLiteral("Zenlar") +
                          QStringLiteral(" will build a setup\ntailored to how you work — nothing you "
                                         "rely on gets disabled."),
                      15, QFont::Normal, Theme::secondary());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

QWidget* OnboardingView::makeUsage() {
    auto* column = new QVBoxLayout;
    auto* page = Boxes::holder(column);
    column->setSpacing(13);
    column->addWidget(stepTitle(QStringLiteral("What should we turn off?"),
                                QStringLiteral("Every switch you turn on applies a change. Anything left off "
                                               "stays exactly as it is.")));
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 8);
    list->setSpacing(13);

    // Appends to m_switches, and refresh() matches m_switches[i] with row i of the table, so the
    // calls below must follow the table's order. The dividers and the posture card between them do
    // not count.
    auto addSwitch = [this, list](const Question& q) {
        auto* box = new Card(13, 13, Card::Look::flat);
        auto* row = Boxes::row(box, 13);
        row->addLayout(questionLabel(q.symbol, q.title, q.subtitle), 1);
        auto* toggle = new ToggleSwitch(ControlSize::regular);
        toggle->setAccessibleName(q.title);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        const Question question = q;
        connect(toggle, &ToggleSwitch::toggleRequested, this, [this, question](bool on) {
            // Begins from the model's current answers, so that writing the whole struct back keeps
            // the other fields.
            WizardAnswers answers = m_model.wizard();
            // For a negated question, turning on "Disable Spotlight indexing" writes usesSpotlight
            // = false, and refresh() negates it again to show the switch on.
            answers.*question.answer = question.negated ? !on : on;
            writeAnswers(answers);
        });
        m_switches << toggle;
        list->addWidget(box);
    };
    const QList<Question>& table = questions();
    for (int i = 0; i < 4; ++i)
        addSwitch(table[i]);
    list->addWidget(paddedDivider());
    addSwitch(table[4]);
    addSwitch(table[5]);
    list->addWidget(paddedDivider());
    addSwitch(table[6]);

    auto* posture = new Card(13, 13, Card::Look::flat);
    auto* card = Boxes::column(posture, 13);
    card->addLayout(questionLabel(QStringLiteral("lock.shield"), QStringLiteral("Security posture"),
                                  QStringLiteral("Firewall, stealth mode, and privacy DNS")));
    // The segments stand in the order of allSecurityPostures(), so an index from the picker leads
    // back to a posture here, and refresh() finds the index with indexOf().
    QStringList labels;
    for (SecurityPosture p : allSecurityPostures())
        labels << postureLabel(p);
    m_picker = new SegmentedPicker(labels, [this](int index) {
        WizardAnswers answers = m_model.wizard();
        answers.securityPosture = allSecurityPostures().at(index);
        writeAnswers(answers);
    });
    card->addWidget(m_picker);
    list->addWidget(posture);
    addSwitch(table[7]);

    column->addWidget(scrollOver(rows), 1);
    return page;
}

QWidget* OnboardingView::makePriority() {
    auto* column = new QVBoxLayout;
    auto* page = Boxes::holder(column);
    column->setSpacing(21);
    column->addWidget(stepTitle(QStringLiteral("What matters most?"),
                                QStringLiteral("This biases the borderline tweaks.")));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(13);
    for (Priority priority : allPriorities()) {
        auto* card = new PriorityCard(prioritySymbol(priority), rawValue(priority));
        connect(card, &QAbstractButton::clicked, this, [this, priority] {
            WizardAnswers answers = m_model.wizard();
            answers.priority = priority;
            writeAnswers(answers);
        });
        // Kept in the order of allPriorities(), which refresh() relies on when it compares entry i
        // with card i.
        m_cards << card;
        cards->addWidget(card, 1);
    }
    column->addLayout(cards);
    column->addStretch(1);
    return page;
}

QWidget* OnboardingView::makeReview() {
    auto* column = new QVBoxLayout;
    auto* page = Boxes::holder(column);
    column->setSpacing(13);
    // The 0 only stands until refreshReview() puts in the real count, through the label pointer
    // stored here.
    column->addWidget(stepTitle(QStringLiteral("Your tailored setup"), reviewSubtitle(0), &m_reviewSubtitle));
    m_reviewColumn = new QVBoxLayout;
    auto* rows = Boxes::holder(m_reviewColumn);
    m_reviewColumn->setSpacing(8);
    m_noChanges = new TextLabel(noChangesText(), 13, QFont::Normal, Theme::secondary());
    // The message ends in an emoji: the second family can supply the glyph when the text's own
    // family has none.
    QFont withEmoji = m_noChanges->baseFont();
    withEmoji.setFamilies({withEmoji.family(), QStringLiteral("Noto Color Emoji")});
    m_noChanges->setBaseFont(withEmoji);
    m_noChanges->setWordWrap(true);
    m_noChanges->setContentsMargins(8, 8, 8, 8);
    m_reviewColumn->addWidget(m_noChanges);
    m_reviewColumn->addStretch(1);
    m_reviewScroll = scrollOver(rows);
    // Read from the keyboard too: a Tab stop that the arrow and page keys scroll.
    m_reviewScroll->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_reviewScroll);
    column->addStretch(1);
    return page;
}

QWidget* OnboardingView::makeControls() {
    auto* row = new QHBoxLayout;
    auto* bar = Boxes::holder(row);
    m_skip = new LinkButton(QStringLiteral("Skip"), Theme::secondary());
    // Goes round finishOnboarding(), the call that Apply Setup makes, and sets the two flags
    // directly.
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        m_model.setDidOnboard(true);
        m_model.setShowOnboarding(false);
    });
    row->addWidget(m_skip);
    row->addStretch(1);
    auto* dots = new QHBoxLayout;
    dots->setSpacing(8);
    // lastStep is itself a step, so the bound is inclusive: 0 to 3 makes four dots.
    for (int i = 0; i <= lastStep; ++i) {
        auto* dot = new Dot(7, dotColour(false));
        m_dots << dot;
        dots->addWidget(dot, 0, Qt::AlignVCenter);
    }
    row->addLayout(dots);
    row->addStretch(1);
    m_back = wizardButton(Buttons::gradient(QStringLiteral("Back"), false));
    // setStep() has no lower bound of its own; refreshControls() shows Back only from step 1, so a
    // click leads to 0 at the least.
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(m_step - 1); });
    row->addWidget(m_back);
    // Made without a title: refreshControls() sets the one for the step.
    m_forward = new BusyButton(QString(), true);
    wizardButton(m_forward);
    connect(m_forward, &QPushButton::clicked, this, [this] {
        if (m_step >= lastStep)
            m_model.finishOnboarding(true);
        else
            setStep(m_step + 1);
    });
    row->addWidget(m_forward);
    return bar;
}

bool OnboardingView::transitionRunning() const {
    return m_transition->running();
}

void OnboardingView::setStep(int step) {
    if (step == m_step) return;
    // Looked up before m_step changes, since afterwards the old page could no longer be told.
    QWidget* outgoing = m_pages[int(page(m_step))];
    m_step = step;
    QWidget* incoming = m_pages[int(page(m_step))];
    refreshControls();
    // Steps from the last one on share the review page, and between two of them there is nothing
    // to swap.
    if (outgoing == incoming) return;
    if (isVisible()) {
        m_transition->run(outgoing, incoming);
    } else {
        // Off screen there is nothing to animate. The pages are only parented to the area, not
        // laid out in it here, so the incoming one is given the area's rectangle by hand.
        outgoing->hide();
        incoming->setGeometry(m_pageArea->rect());
        incoming->show();
    }
}

void OnboardingView::writeAnswers(const WizardAnswers& answers) {
    m_model.setWizard(answers);
}

void OnboardingView::refresh() {
    const WizardAnswers& answers = m_model.wizard();
    const QList<Question>& table = questions();
    for (int i = 0; i < table.size(); ++i) {
        const bool value = answers.*table[i].answer;
        const bool on = table[i].negated ? !value : value;
        if (m_switches[i]->isOn() != on) m_switches[i]->setOn(on);
    }
    static_cast<SegmentedPicker*>(m_picker)->setIndex(
        int(allSecurityPostures().indexOf(answers.securityPosture)));
    for (int i = 0; i < m_cards.size(); ++i) {
        const bool chosen = allPriorities().at(i) == answers.priority;
        // setChecked() emits toggled but not clicked, so bringing the card up to date does not
        // write the answers back to the model.
        if (m_cards[i]->isChecked() != chosen) m_cards[i]->setChecked(chosen);
    }
    refreshReview();
    refreshControls();
}

void OnboardingView::refreshControls() {
    m_back->setVisible(showsBack(m_step));
    m_forward->setText(forwardTitle(m_step));
    // Apply Setup starts a batch: like every batch button it waits for any batch to end.
    m_forward->setBusy(m_step >= lastStep &&
                       (m_model.finishingOnboarding() || m_model.engine().batchRunning()));
    for (int i = 0; i < m_dots.size(); ++i)
        static_cast<Dot*>(m_dots[i])->setColour(dotColour(dotFilled(i, m_step)));
}

void OnboardingView::refreshReview() {
    const QList<Tweak> picked = picks(m_model.engine().tweaks(), m_model.wizard().recommendedKeys());
    QStringList keys;
    for (const Tweak& t : picked)
        keys << t.key;
    m_reviewSubtitle->setText(reviewSubtitle(picked.size()));
    // The flag matters on the first pass with no picks: keys and m_reviewKeys are both empty, and
    // without it the method would return before showing the message and fixing the list's height.
    if (m_reviewBuilt && keys == m_reviewKeys) return;
    m_reviewBuilt = true;
    m_reviewKeys = keys;
    // A tweak's row shows only what its key fixes, so a kept key keeps its row as it is.
    syncKeyed(
        m_reviewColumn, m_reviewRowsByKey, picked, [](const Tweak& t) { return t.key; }, reviewRow,
        [](const Tweak&, QWidget*) {});
    m_reviewRows.clear();
    for (const QString& key : keys)
        m_reviewRows << m_reviewRowsByKey.value(key);
    // Visibility is set before measuring, because a layout leaves hidden widgets out of its size
    // hint.
    m_noChanges->setVisible(picked.isEmpty());
    m_reviewColumn->parentWidget()->adjustSize();
    const int content = m_reviewColumn->sizeHint().height();
    // The list is as tall as its rows up to the cap, then scrolls: content of 150 gives 150,
    // content of 400 gives 267.
    m_reviewScroll->setFixedHeight(qMin(content, kReviewMaxHeight));
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::canvas().resolved());
}
