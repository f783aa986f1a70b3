#include "app/InstanceLock.h"
#include "app/ZenlarApp.h"
#include "platform/FontWarmup.h"
#include "platform/HeapWarmup.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    // Before anything is written: a second start on this home hands over to the running one.
    if (!InstanceLock::claimForThisStart()) return 0;
    // Both alongside Qt's own start-up; the windows wait for them.
    HeapWarmup::start();
    FontWarmup::start();
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZENLAR_VERSION));
    // Owned by nothing: the process ends without tearing the model down.
    new ZenlarApp;
    InstanceLock::answerRequests();
    const int status = QApplication::exec();
    // No teardown: a command still running in the background is not waited for.
    std::_Exit(status);
}
