#pragma once

#include <QList>
#include <QWidget>

class AppModel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SearchField;
class SidebarRow;

// The main window's sidebar: the application's tile, name and version and the search field
// pinned above, the fixed rows and one row per tweak category in between, "Guided Setup" and
// "Re-scan" pinned below. Everything is read from the model and updated in place.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppModel& model, QWidget* parent = nullptr);

    // The column's width, which the user drags between these two; badges never change it.
    static constexpr int minimumColumnWidth = 200;
    static constexpr int maximumColumnWidth = 260;
    static constexpr int idealColumnWidth = 220;
    // The width it opens with: the ideal one, or wider, up to the widest, where a row needs
    // more for its whole title beside a three-digit badge.
    int openingWidth() const;

    // The application's short version, "0.1.0" when it has none.
    static QString appVersion();

    SearchField* searchField() const { return m_field; }
    QWidget* header() const { return m_header; }
    // The fixed rows, then the category rows.
    const QList<SidebarRow*>& rows() const { return m_rows; }
    QPushButton* guidedSetupButton() const { return m_guidedSetup; }
    QPushButton* rescanButton() const { return m_rescan; }
    // The rows as one control: it holds the keyboard focus and takes the arrow keys.
    QWidget* rowList() const { return m_list; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts, top to bottom: the brand with the search field, the rows, the two buttons.
    void addHeader(QVBoxLayout* layout);
    void addRows(QVBoxLayout* layout);
    void addFooter(QVBoxLayout* layout);
    void fitScrollBar();
    // Selects the row `by` rows down (up when negative) from the panel's, as a click would.
    void step(int by);
    void showSelected();

    AppModel& m_model;
    QWidget* m_header;
    SearchField* m_field;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QList<SidebarRow*> m_rows;
    QPushButton* m_guidedSetup;
    QPushButton* m_rescan;
};
