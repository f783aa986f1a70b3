#pragma once
// The German locale in force for Qt and the C library while this lives: decimal commas
// everywhere a number is formatted through the locale.

#include <QByteArray>
#include <QLocale>

#include <clocale>
#include <string>

class GermanLocale {
public:
    GermanLocale() : m_previousQt(QLocale()) {
        if (const char* c = std::setlocale(LC_ALL, nullptr)) m_previousC = c;
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, m_previousC.c_str());
        QLocale::setDefault(m_previousQt);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    // Both are in force: the C library writes a decimal comma, and so does Qt's default.
    bool ok() const {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        return m_ok && QByteArray(buffer) == "1,5" && QLocale().toString(1.5, 'f', 1) == QLatin1String("1,5");
    }

private:
    QLocale m_previousQt;
    std::string m_previousC = "C";
    bool m_ok = false;
};
