#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// User defaults of one domain: an INI file $HOME/Library/Preferences/<domain>.ini, read and
// written through QSettings. The home folder is read at every call. Thread-safe. A change is
// saved whole or not at all; one that could not be saved leaves the file as it was and logs an
// ERROR line, and the first such failure of a run is told once (setFailureNotice).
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

    // What the start did to the domain's file, for the caller to log: an ERROR or an INFO line.
    struct StartNote {
        bool error = false;
        QString line;
        bool operator==(const StartNote&) const = default;
    };
    // A file that QSettings cannot read (a format error), one past the read limit, a link whose
    // target no save can write (its folder missing, or no regular file there) or anything else
    // at the path that is not a regular file would make every later save fail: it is moved aside
    // (FileOps::moveAside; a link itself, never its target), never deleted, and the domain
    // starts again from the defaults. A leading UTF-8 byte-order mark, which QSettings takes for
    // a format error, is dropped instead and the settings kept. Call before anything reads the
    // domain. Returns the line to log, naming the new path or the file that stays, and none when
    // the file was fine; the caller logs it (at start, once the migration has seen the former
    // log). A file that could not be moved aside counts as a failed save.
    std::optional<StartNote> repairAtStart() const;

    // How a run tells the user that its preferences are not being kept: `notice` is called once,
    // on the saving thread, for the first failed save after it is installed, or at once for one
    // that came before it (during start). Later failures only log. An empty notice ends the
    // run: its failures are forgotten.
    static void setFailureNotice(std::function<void()> notice);

    QStringList keys() const;
    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // On for "true" or "1", off for "false" or "0"; anything else (a hand edit) is the fallback.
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
