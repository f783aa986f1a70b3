#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <clocale>
#include <cstdio>
#include <string>

// Sets the C library's locale and Qt's default locale for the scope, and both back afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    ~ScopedLocale() {
        std::setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(m_previousQt);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    QLocale m_previousQt;
    bool m_ok = false;
};

// de_DE.UTF-8 for the scope. ok() only when both really write a decimal comma: printf and
// Qt's default locale.
class GermanLocale : public ScopedLocale {
public:
    GermanLocale() : ScopedLocale("de_DE.UTF-8") {}
    bool ok() const {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        return ScopedLocale::ok() && QByteArray(buffer) == "1,5" &&
               QLocale().toString(1.5, 'f', 1) == QLatin1String("1,5");
    }
};

// Skips the test with its reason where de_DE.UTF-8 is not generated here, and fails it under
// CI (CI=true), where scripts/setup generates it. Usable in a test body or a fixture's SetUp.
#define ZENLAR_REQUIRE_GERMAN_LOCALE(german)                                                                 \
    if (!(german).ok()) {                                                                                    \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << "de_DE.UTF-8 missing: run scripts/setup";                                              \
        GTEST_SKIP() << "de_DE.UTF-8 is not generated here (scripts/setup generates it)";                    \
    }

// Inside a test: runs the rest of it under de_DE.UTF-8, or skips (fails under CI) as above.
#define ZENLAR_UNDER_GERMAN_LOCALE(scope)                                                                    \
    GermanLocale scope;                                                                                      \
    ZENLAR_REQUIRE_GERMAN_LOCALE(scope)
