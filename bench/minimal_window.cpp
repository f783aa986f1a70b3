// The start-up benchmark's baseline: a minimal Qt Widgets program that paints one empty window
// and prints the same line as the probe at that first paint, then idles.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            std::fprintf(stdout, "first paint of main\n");
            std::fflush(stdout);
        }
        return handled;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(1209, 756);
    window.show();
    return QApplication::exec();
}
