#pragma once

#include "app/shell/MainWindowView.h"

#include <QWidget>

class AppModel;

// The window "main": titled "Zenlar", at least 880 x 620 with no maximum, one instance that
// reopening shows again. Every show boots the model (only the first boot does anything) and
// the first show in the process queues the launch frame.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppModel& model, MainWindowView::Options options = {}, QWidget* parent = nullptr);

    MainWindowView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    AppModel& m_model;
    MainWindowView* m_view;
};
