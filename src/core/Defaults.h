#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// User defaults of one domain: an INI file $HOME/Library/Preferences/<domain>.ini, read and
// written through QSettings. The home folder is read at every call. Thread-safe. A change is
// saved whole or not at all; one that could not be saved leaves the file as it was and logs an
// ERROR line.
class Defaults {
public:
    // The application's own domain.
    static Defaults standard();
    // Another application's persistent domain, by name (for example "com.drosmi.Corvanel").
    static Defaults domain(const QString& name);

    static QString standardDomainName(); // "app.zenlar"

    QString name() const { return m_name; }
    QString filePath() const;
    bool exists() const; // the domain's file is there

    QStringList keys() const;
    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    bool boolValue(const QString& key, bool fallback = false) const;
    void setBool(const QString& key, bool value);
    int intValue(const QString& key, int fallback = 0) const;
    void setInt(const QString& key, int value);
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    void setString(const QString& key, const QString& value);
    // Read with toStringList(), so a one-element list comes back as a list.
    QStringList stringList(const QString& key) const;
    void setStringList(const QString& key, const QStringList& value);

private:
    explicit Defaults(QString name) : m_name(std::move(name)) {}
    QString m_name;
};
