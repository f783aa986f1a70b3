#pragma once

#include "app/search/SearchFocusController.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <memory>

class AppModel;
class QHBoxLayout;
class QVariantAnimation;
class SymbolButton;
class SymbolView;

// The sidebar's search field: a frameless line edit in a painted rounded container with the
// magnifying glass before it and, after it, the clear button while the query holds anything
// or the shortcut hint otherwise. It edits the model's query (line breaks never reach it) and
// takes the arrow, return and escape keys; SearchFocusController keeps its focus and the
// model's search mode in step.
class SearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 26;

    explicit SearchField(AppModel& model, QWidget* parent = nullptr);
    ~SearchField() override;

    QLineEdit* lineEdit() const { return m_edit; }
    SymbolButton* clearButton() const { return m_clearButton; }
    QWidget* shortcutHint() const { return m_hint; }
    // The clear button is shown (else the hint).
    bool showsClearButton() const { return m_showsClear; }
    bool focused() const { return m_controller->focused(); }

    // Where the keyboard focus goes when the field gives it away; without one it goes nowhere.
    void setFocusRest(QWidget* rest) { m_rest = rest; }

signals:
    // Return opened the result of this tweak: its category is shown now.
    void tweakOpened(const QString& key);
    // Return opened a page result: its panel is shown now.
    void pageOpened();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Edit;
    // The parts, leading to trailing, then what drives them: the text, the clear button over
    // the shortcut hint, their fades and the focus controller.
    void addEdit(QHBoxLayout* row);
    void addTrailing(QHBoxLayout* row);
    void makeFades();
    void makeController();
    void modelChanged();
    void syncFocus();
    void requestFocus(bool take);
    void animateFocus(bool focused);

    AppModel& m_model;
    QLineEdit* m_edit;
    SymbolView* m_glass;
    SymbolButton* m_clearButton;
    QWidget* m_hint;
    QPointer<QWidget> m_rest;
    std::unique_ptr<SearchFocusController> m_controller;
    bool m_showsClear = false;
    qreal m_focusAmount = 0;
    qreal m_clearAmount = 0;
    QVariantAnimation* m_focusFade;
    QVariantAnimation* m_trailingFade;
};
