#include "app/ZenlarApp.h"
#include "platform/FontWarmup.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // Alongside Qt's own start-up; the windows wait for it before their first text.
    FontWarmup::start();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENLAR_VERSION));
    // Owned by nothing: the process ends without tearing the model down.
    new ZenlarApp;
    const int status = QApplication::exec();
    // No teardown: a command still running in the background is not waited for.
    std::_Exit(status);
}
