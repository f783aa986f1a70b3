#pragma once

#include "app/Panel.h"

#include <QWidget>
#include <functional>

class AppModel;

// How the main window's detail builds the view of each panel. Each route makes a fresh view
// (its transient state at its initial values) from the model's objects; a route with `retarget`
// keeps its view when the panel changes to another of the same kind (one tweak category to
// another) and moves it there.
struct PanelRoute {
    std::function<QWidget*(AppModel& model, const Panel& panel)> make;
    std::function<void(QWidget* view, const Panel& panel)> retarget;
};

// The route of one kind of panel.
const PanelRoute& panelRoute(Panel::Kind kind);
// The search results, shown in place of any panel while the model is searching.
QWidget* makeSearchResultsView(AppModel& model);

// A page that stands where a panel's own view is still to come: the panel's name.
class PlaceholderPanel : public QWidget {
    Q_OBJECT
public:
    PlaceholderPanel(const QString& name, int maxWidth, QWidget* parent = nullptr);
    void setName(const QString& name);
    QString name() const;

private:
    class TextLabel* m_name;
};
