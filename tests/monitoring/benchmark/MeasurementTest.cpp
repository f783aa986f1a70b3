// The real measurements, run for real: they take seconds and 512 MiB.
#include "monitoring/Bench.h"
#include "platform/PlatformFactsFake.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sink's growth over one call.
template <typename F> double sinkDelta(F measurement, double* score = nullptr) {
    // The sink adds up over the whole process, so only the difference belongs to this call.
    const double before = BenchSink::value;
    const double s = measurement();
    if (score) *score = s;
    return BenchSink::value - before;
}

// TMPDIR names `path` while this lives.
class TemporaryDirectoryVariable {
public:
    // The old state is taken in the initialisers, before the body overwrites the variable.
    explicit TemporaryDirectoryVariable(const QString& path)
        : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_previous(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    // qgetenv gives an empty array both for an unset and for an empty variable; m_had tells the
    // two apart, so an unset one is unset again.
    ~TemporaryDirectoryVariable() {
        if (m_had)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

QStringList entries(const QString& dir) {
    // System is needed for a broken link to be listed, so one left behind would show up.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(BenchMeasurements, ProcessorChainsReachTheSink) {
    double score = 0;
    // The same chain gives the same double again, so the growth must match exactly; the score
    // depends on the machine and just has to be positive.
    EXPECT_EQ(sinkDelta(&Bench::singleCore, &score), Bench::squareRootChain(1.0, 30'000'000));
    EXPECT_GT(score, 0);

    // Worker k starts its chain at k + 1; a count below 1 runs the one worker.
    PlatformFactsFake facts;
    PlatformFacts::setCurrent(&facts);
    for (const int active : {0, 3}) {
        facts.activeProcessors = active;
        // For 0 the sum is the one chain from 1; for 3 it is the chains from 1, 2 and 3, added in
        // that order, since another order could round differently.
        double expected = 0;
        for (int k = 0; k < std::max(1, active); ++k)
            expected += Bench::squareRootChain(k + 1.0, 15'000'000);
        EXPECT_EQ(sinkDelta(&Bench::multiCore, &score), expected) << active << " active";
        EXPECT_GT(score, 0);
    }
    // The fake is local to this test, so the current facts must stop pointing at it before it is
    // destroyed.
    PlatformFacts::setCurrent(nullptr);
}

TEST(BenchMeasurements, MemoryCopyAddsItsFirstWord) {
    double score = 0;
    EXPECT_EQ(sinkDelta(&Bench::memoryBandwidth, &score), 1'515'870'810.0);
    EXPECT_GT(score, 0);
}

TEST(BenchMeasurements, DiskWritesReadsAndRemoves) {
    QTemporaryDir dir;
    // Set before scratchPath() is asked, as the path follows TMPDIR at the moment of the call.
    // Declared after dir, it is restored before the folder is removed.
    const TemporaryDirectoryVariable tmp(dir.path());
    const QString scratch = Bench::scratchPath();
    EXPECT_EQ(scratch, dir.path() + QStringLiteral("/zenlar-bench-") +
                           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".bin"));

    // A larger file already at the name is replaced, not appended to or read in full.
    {
        QFile big(scratch);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(Bench::kDiskBytes + 4096));
    }
    LogCapture log;
    double score = 0;
    EXPECT_EQ(sinkDelta(&Bench::disk, &score), 134'217'728.0);
    EXPECT_GT(score, 0);
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(BenchMeasurements, DiskLeavesALinkTargetAlone) {
    QTemporaryDir dir, elsewhere;
    const TemporaryDirectoryVariable tmp(dir.path());
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // Writing through the link would destroy the target. The full sink growth below shows that the
    // measurement still works, and the empty folder that the link itself was removed.
    ASSERT_TRUE(QFile::link(target, Bench::scratchPath()));

    EXPECT_EQ(sinkDelta(&Bench::disk), 134'217'728.0);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(BenchMeasurements, DiskFailureScoresZero) {
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("plain"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Root ignores permissions, so the folder is missing, or is a regular file.
    for (const QString& folder : {dir.filePath(QStringLiteral("missing")), plainFile}) {
        const TemporaryDirectoryVariable tmp(folder);
        // The failure must come from this folder, so TMPDIR has to be followed even when it names
        // no usable folder.
        EXPECT_EQ(QFileInfo(Bench::scratchPath()).path(), folder);
        LogCapture log;
        // Starts at -1, so the 0 has to come from the measurement.
        double score = -1;
        EXPECT_EQ(sinkDelta(&Bench::disk, &score), 0.0) << folder.toStdString();
        EXPECT_EQ(score, 0.0) << folder.toStdString();
        const QStringList errors = log.messages(QStringLiteral("ERROR"));
        ASSERT_EQ(errors.size(), 1) << folder.toStdString();
        EXPECT_TRUE(
            errors[0].startsWith(QStringLiteral("Disk benchmark: creating the temporary file failed: ") +
                                 Bench::scratchPath() + QStringLiteral(".")))
            << errors[0].toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plain")}) << folder.toStdString();
    }
}

} // namespace
