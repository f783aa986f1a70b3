#pragma once

#include <QWidget>

// Holds the pages, each filling it.
class PageArea : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override;
};
