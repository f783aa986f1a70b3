#pragma once

#include "panels/tools/services/ServicesLogic.h"
#include "ui/NextTurn.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class Card;
class ConfirmDialog;
class Dot;
class PanelPage;
class Pill;
class QPushButton;
class QVBoxLayout;
class Spinner;
class TextLabel;

// One job's row: status dot, name with its pills over the subtitle, the cost while it runs and
// the control that changes it (a spinner while it is busy).
class ServiceRow : public QWidget {
    Q_OBJECT
public:
    explicit ServiceRow(QWidget* parent = nullptr);

    // Shows the job as it stands now; the controls are shown and hidden, never re-created.
    void setJob(const LaunchService& job, bool busy);
    const LaunchService& job() const { return m_job; }

    TextLabel* nameLabel() const { return m_name; }
    TextLabel* subtitleLabel() const { return m_subtitle; }
    TextLabel* costLabel() const { return m_cost; }
    QList<Pill*> pills() const { return m_pills; }
    Dot* dot() const { return m_dot; }
    Spinner* spinner() const { return m_spinner; }
    Pill* protectedPill() const { return m_protected; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* disableButton() const { return m_disable; }
    QPushButton* enableButton() const { return m_enable; }

private:
    LaunchService m_job;
    bool m_busy = false;
    bool m_shown = false; // set once the first job has been shown
    Dot* m_dot;
    TextLabel* m_name;
    QWidget* m_pillLine;
    QList<Pill*> m_pills;
    TextLabel* m_subtitle;
    TextLabel* m_cost;
    Spinner* m_spinner;
    Pill* m_protected;
    QPushButton* m_enable;
    QPushButton* m_stop;
    QPushButton* m_disable;
};

// One kind's section: its header with the count and "Disable all", and its rows in a card.
class ServiceSection : public QWidget {
    Q_OBJECT
public:
    explicit ServiceSection(ServiceKind kind, QWidget* parent = nullptr);

    ServiceKind kind() const { return m_kind; }
    // The group's rows brought in line: kept by id, moved, added and removed in place.
    void setGroup(const ServicesManager::ServiceGroup& group, const QSet<QString>& busy);

    TextLabel* titleLabel() const { return m_title; }
    Pill* countPill() const { return m_count; }
    QPushButton* disableAllButton() const { return m_disableAll; }
    QWidget* headerRow() const { return m_header; }
    // In order.
    QList<ServiceRow*> rows() const;
    ServiceRow* row(const QString& id) const;

signals:
    void rowAdded(ServiceRow* row);

private:
    ServiceKind m_kind;
    QWidget* m_header;
    TextLabel* m_title;
    Pill* m_count;
    QPushButton* m_disableAll;
    QVBoxLayout* m_rows;
    QHash<QString, QWidget*> m_holders; // id -> divider and row
};

// The services panel: the launchd jobs by kind, with their cost, stop, disable and enable.
class ServicesView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Scan when first shown, unless the manager has scanned already. Off for render tests,
        // the gallery and benchmarks.
        bool showTask = true;
    };

    explicit ServicesView(ServicesManager& manager, Options options, QWidget* parent = nullptr);
    explicit ServicesView(ServicesManager& manager, QWidget* parent = nullptr)
        : ServicesView(manager, Options{}, parent) {}

    // Brings every widget in line with `snapshot`, in place.
    using QWidget::render;
    void render(const ServicesSnapshot& snapshot);

    const ServicesLogic::Pending& pending() const { return m_pending; }
    ConfirmDialog* dialog() const;

    PanelPage* page() const { return m_page; }
    QPushButton* rescanButton() const { return m_rescan; }
    QList<Pill*> headerPills() const { return m_headerPills; }
    Card* firstScanCard() const { return m_firstScan; }
    Card* emptyCard() const { return m_empty; }
    Card* duplicateCard() const { return m_duplicates; }
    TextLabel* duplicateLabel() const { return m_duplicateText; }
    Card* messageCard() const { return m_message; }
    TextLabel* messageLabel() const { return m_messageText; }
    TextLabel* markupFootnote() const { return m_footnote; }
    // The sections shown, in order.
    QList<ServiceSection*> sections() const;
    ServiceSection* section(ServiceKind kind) const { return m_sections.value(kind); }
    ServiceRow* row(const QString& id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's steps, in the page's order (and so the Tab order).
    void addHeader();
    void addFirstScanCard();
    void addEmptyCard();
    void addDuplicatesCard();
    void addMessageCard();
    void addSections();
    void addFootnote();
    void scheduleRender();
    void connectRow(ServiceRow* row);
    void askToDisable(const LaunchService& job);
    void askToDisableAll(ServiceKind kind);
    void presentConfirmation();

    ServicesManager& m_manager;
    Options m_options;
    NextTurn m_renderTurn{this, [this] { render(ServicesSnapshot::of(m_manager)); }};
    bool m_shown = false;
    ServicesLogic::Pending m_pending;
    QList<LaunchService> m_services; // as last rendered, for the group count of the dialog
    QPointer<ConfirmDialog> m_dialog;

    PanelPage* m_page;
    QPushButton* m_rescan;
    QList<Pill*> m_headerPills;
    Card* m_firstScan;
    Card* m_empty;
    Card* m_duplicates;
    TextLabel* m_duplicateText;
    Card* m_message;
    TextLabel* m_messageText;
    QWidget* m_sectionHolder;
    QVBoxLayout* m_sectionColumn;
    QHash<ServiceKind, ServiceSection*> m_sections;
    TextLabel* m_footnote;
};
