/*
 * Gives the disk cleanup tests a common starting state and short helpers for changing it. SetUp
 * runs before each test and empties the places the cleanup looks at, so a test sees only the files
 * it puts there itself. Files go under the home folder, while the state of the simulated tools
 * goes under the simulator's own state folder. Catalog items are looked up by id, and a manager
 * can be given a shorter list of them while keeping the real commands.
 */
#pragma once

#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/FileOps.h"
#include "managers/DiskCleanupManager.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <utility>

// A home folder without any of the cleanup's data, Docker stopped, no unavailable simulators.
class DiskSim : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        for (const char* path :
             {".Trash", ".npm", "Library/Caches", "Library/Developer", "Library/Logs/DiagnosticReports",
              "Library/Containers", "Library/Application Support/MobileSync"})
            FileOps::removeAll(home(path));
        // The caches folder comes back empty, so user caches start as present with nothing in
        // them. The other folders stay missing until a test writes into them.
        QDir().mkpath(home("Library/Caches"));
        tool("docker/state", "stopped\n");
        FileOps::removeAll(MacSim::stateDir() + QStringLiteral("/tools/xcrun/unavailable"));
    }

    static QString home(const char* relative) {
        return QDir::homePath() + QLatin1Char('/') + QString::fromUtf8(relative);
    }
    // Creates the parent folders as needed and replaces a file that is already there. A failed
    // open returns from this helper only, so the calling test is marked failed but runs on.
    static void put(const char* relative, qsizetype bytes) {
        const QString path = home(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative;
        file.write(QByteArray(bytes, 'x'));
    }
    static void tool(const char* relative, const QByteArray& content) {
        const QString path = MacSim::stateDir() + QStringLiteral("/tools/") + QString::fromUtf8(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static const CleanupItem& item(const char* id) {
        for (const CleanupItem& i : DiskCleanupManager::items())
            if (i.id == QLatin1String(id)) return i;
        // An unknown id marks the test as failed and yields an empty item, so the caller still
        // gets a valid reference.
        static const CleanupItem none;
        ADD_FAILURE() << "no item " << id;
        return none;
    }
    // The real commands over `items` in place of the catalog.
    static DiskCleanupManager::Environment over(QList<CleanupItem> items) {
        // Starts from the system environment and replaces only the items, so the rest of it stays
        // as in real use.
        DiskCleanupManager::Environment environment = DiskCleanupManager::system();
        environment.items = std::move(items);
        return environment;
    }
    // The du calls whose arguments mention `text`.
    static int duCallsNaming(const QString& text) {
        int n = 0;
        for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("du")))
            for (const QString& a : args)
                if (a.contains(text)) ++n;
        return n;
    }
};
