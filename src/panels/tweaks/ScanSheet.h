#pragma once

#include "panels/tweaks/ScanSheetLogic.h"
#include "ui/NextTurn.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class TextLabel;
class TweakEngine;

// The content of the scan sheet: the turning glyph, the bar and the tweak read last while a
// reporting scan runs; the totals and the changes it found once it has ended. It reads the
// engine's progress and summary and writes nothing but the summary's clearing ("Done").
class ScanSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 440;
    static constexpr int changesMaxHeight = 168;

    explicit ScanSheet(TweakEngine& engine, QWidget* parent = nullptr);

    ScanSheetLogic::Mode mode() const { return m_mode; }
    // Brings the view in line with the engine now (normally once per event-loop turn).
    void refresh();

    // One stat chip in its card, and one change row.
    static QWidget* statChip(const ScanSheetLogic::StatChip& chip);
    static QWidget* changeRow(const ScanSheetLogic::ChangeRow& row);

    // The parts, for tests and the gallery.
    QWidget* scanningView() const;
    QWidget* doneView() const { return m_done; }
    QVariantAnimation* spin() const { return m_spin; }
    QProgressBar* progressBar() const { return m_bar; }
    TextLabel* currentLabel() const { return m_current; }
    TextLabel* countLabel() const { return m_count; }
    TextLabel* summaryLabel() const { return m_summary; }
    QList<QWidget*> statChips() const { return m_chips; }
    TextLabel* changesHeading() const { return m_heading; }
    // Absent while the summary has no change.
    QScrollArea* changesScroll() const;
    QWidget* noChangesLabel() const { return m_noChanges; }
    // The change rows on screen, in order.
    QList<QWidget*> changeRows() const;
    QPushButton* doneButton() const { return m_doneButton; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Scanning;
    // The parts, top to bottom: the scanning view, then the done view with its changes, the
    // line shown when there are none and the button.
    void addScanningView(QVBoxLayout* layout);
    void addDoneView(QVBoxLayout* layout);
    void addChanges(QVBoxLayout* done);
    void addNoChanges(QVBoxLayout* done);
    void addDoneButton(QVBoxLayout* done);
    QRect spinningTileRect() const;
    void scheduleRefresh();
    void showSummary(const ScanSummary& summary);

    TweakEngine& m_engine;
    ScanSheetLogic::Mode m_mode = ScanSheetLogic::Mode::scanning;
    NextTurn m_refreshTurn{this, [this] { refresh(); }};
    std::optional<ScanSummary> m_shown;

    Scanning* m_scanning;
    QVariantAnimation* m_spin;
    QProgressBar* m_bar;
    TextLabel* m_current;
    TextLabel* m_count;

    QWidget* m_done;
    TextLabel* m_summary;
    QHBoxLayout* m_chipRow;
    QList<QWidget*> m_chips;
    QWidget* m_changes;
    TextLabel* m_heading;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowsLayout;
    QHash<QString, QWidget*> m_rows;                       // change id -> its row
    QHash<QString, ScanSheetLogic::ChangeRow> m_rowValues; // change id -> what its row shows
    QWidget* m_noChanges;
    QPushButton* m_doneButton;
};
