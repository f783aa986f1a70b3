#pragma once

class QScrollArea;
class QWidget;

// Makes `content` the widget of `area` with nothing painted behind it: the area, its viewport
// and the content fill no background of their own, so what lies under the area shows through.
// The area is a focus page (KeyboardFocus) and no Tab stop.
void setClearWidget(QScrollArea* area, QWidget* content);
