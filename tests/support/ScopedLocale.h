#pragma once

#include <QLocale>
#include <QString>
#include <clocale>
#include <string>

// Sets the C library's locale and Qt's default locale for the scope ("de_DE.UTF-8": printf
// then writes a decimal comma), and both back afterwards.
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

// Inside a test: runs the rest of it under de_DE.UTF-8, skipping where the locale is not
// generated (a failure under CI, where scripts/setup generates it).
#define ZENLAR_UNDER_GERMAN_LOCALE(scope)                                                                    \
    ScopedLocale scope("de_DE.UTF-8");                                                                       \
    if (!scope.ok()) {                                                                                       \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << "de_DE.UTF-8 missing: run scripts/setup";                                              \
        GTEST_SKIP() << "de_DE.UTF-8 is not generated here (scripts/setup generates it)";                    \
    }
