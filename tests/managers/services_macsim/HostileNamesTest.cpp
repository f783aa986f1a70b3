// A label and a path full of shell characters reach launchctl as single arguments, by every road.
#include "ServicesSim.h"

#include <functional>

namespace {
using D = ServiceDomain;
using Outcome = ServicesManager::Outcome;
} // namespace

class ServicesHostileNames : public ServicesSim {};

// Runs the same three operations as the user, through sudo without a password, and through the
// prompt, and expects identical launchctl arguments from all three.
TEST_F(ServicesHostileNames, StopDisableEnableByEveryRoad) {
    const QString label = QStringLiteral("a b'c;$(touch ~/pwned)");
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    for (const char* road : {"shell", "sudo", "prompt"}) {
        SCOPED_TRACE(road);
        // The reset has to come before the knob is set, since it clears what the previous road
        // left, including the recorded calls that are compared below.
        MacSim::reset();
        const bool user = QLatin1String(road) == QLatin1String("shell");
        if (QLatin1String(road) == QLatin1String("sudo")) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        const D domain = user ? D::user : D::system;
        // The file name holds an apostrophe and spaces, so the path given to bootstrap is as
        // awkward as the label.
        const QString path =
            sim::plist(user ? p.userAgents() : p.libraryDaemons, QStringLiteral("it's a job.plist"), label);
        sim::load(domain, label, 4500, QStringLiteral("0"), path);
        const QString target = ServicesManager::domainTarget(domain) + QLatin1Char('/') + label;

        ServicesManager m;
        ASSERT_TRUE(await(m.scan()));
        const LaunchService* listed = sim::find(m.services(), rawValue(domain) + QLatin1Char('/') + label);
        ASSERT_TRUE(listed);
        // launchd's services rows end in the label's last word, so this one never reads as running.
        const LaunchService job = *listed;

        // Kept as functions so that an operation starts when the loop reaches it, after the one
        // before has finished; the order of the recorded calls depends on that.
        const std::function<QFuture<Outcome>()> steps[] = {[&] { return m.stop(job); },
                                                           [&] { return m.setEnabled(job, false, true); },
                                                           [&] { return m.setEnabled(job, true, true); }};
        for (const auto& step : steps) {
            QFuture<Outcome> f = step();
            ASSERT_TRUE(await(f));
            EXPECT_EQ(f.result(), Outcome::ok) << m.lastMessage().value_or(QString()).toStdString();
        }
        // The scans add print calls of their own. Dropping them leaves the commands that change
        // something.
        QList<QStringList> control;
        for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("launchctl")))
            if (args.first() != QLatin1String("print")) control.append(args);
        // The stop gives the first bootout, the disable gives disable and a second bootout, and
        // the enable gives enable and bootstrap. The label or path is one list element in each, so
        // a split at a space would show here.
        const QList<QStringList> expected{{"bootout", target},
                                          {"disable", target},
                                          {"bootout", target},
                                          {"enable", target},
                                          {"bootstrap", ServicesManager::domainTarget(domain), path}};
        EXPECT_EQ(control, expected);
        EXPECT_EQ(m.lastMessage(), QStringLiteral("a b'c;$(touch ~/pwned) enabled and started."));
        // Had a shell expanded the label, the touch would have run in the home of whoever ran the
        // command. The elevated roads may run as root, hence the two root homes, for Linux and for
        // macOS.
        EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/pwned")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/root/pwned")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/var/root/pwned")));
    }
}
