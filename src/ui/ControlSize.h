#pragma once

class QWidget;

// The control size a widget draws at. Like an environment value it is inherited: a widget
// without its own size takes the nearest ancestor's, and regular when none has one.
enum class ControlSize { mini, small, regular, large, extraLarge };

void setControlSize(QWidget* widget, ControlSize size);
ControlSize controlSize(const QWidget* widget);
