#pragma once
// Tables of command lines run through the simulated Mac's fakes, each with what the macOS tool
// prints: one parameterised test per table, named by its rows.

#include "core/CommandRunner.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

struct FakeCase {
    const char* name;
    const char* line;
    bool root;       // run as fake root (what the fake sudo marks), else as the user
    const char* out; // standard output, trimmed
    const char* err; // standard error, trimmed (see FakeError)
    int exit;
};

inline void PrintTo(const FakeCase& c, std::ostream* os) {
    *os << c.name;
}

// How a row's `err` is compared: the whole of standard error, or a text it must contain
// ("" then means that it must be empty).
enum class FakeError { exact, contains };

inline void expectFakeCase(const FakeCase& c, FakeError match) {
    const QString line = QString::fromUtf8(c.line);
    const CommandResult r =
        CommandRunner::shell(c.root ? QStringLiteral("export MACSIM_ROOT=1; ") + line : line);
    EXPECT_EQ(r.output, QString::fromUtf8(c.out));
    if (match == FakeError::contains && *c.err)
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.err))) << r.error.toStdString();
    else
        EXPECT_EQ(r.error, QString::fromUtf8(c.err));
    EXPECT_EQ(r.exitCode, c.exit);
}

inline std::string fakeCaseName(const ::testing::TestParamInfo<FakeCase>& info) {
    return info.param.name;
}
