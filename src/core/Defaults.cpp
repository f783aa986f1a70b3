#include "core/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// One QSettings per call: separate instances are safe on separate threads, and each one sees
// the file as the home folder names it now.
QSettings open(const QString& path) {
    return QSettings(path, QSettings::IniFormat);
}

} // namespace

Defaults Defaults::standard() {
    return Defaults(standardDomainName());
}

Defaults Defaults::domain(const QString& name) {
    return Defaults(name);
}

QString Defaults::standardDomainName() {
    return QStringLiteral("app.zenlar");
}

QString Defaults::filePath() const {
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + m_name + QStringLiteral(".ini");
}

bool Defaults::exists() const {
    return QFileInfo::exists(filePath());
}

QStringList Defaults::keys() const {
    return open(filePath()).allKeys();
}

bool Defaults::contains(const QString& key) const {
    return open(filePath()).contains(key);
}

QVariant Defaults::value(const QString& key, const QVariant& fallback) const {
    return open(filePath()).value(key, fallback);
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    QSettings settings = open(filePath());
    settings.setValue(key, value);
    settings.sync();
}

void Defaults::remove(const QString& key) {
    QSettings settings = open(filePath());
    settings.remove(key);
    settings.sync();
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    return value(key, fallback).toBool();
}

void Defaults::setBool(const QString& key, bool value) {
    setValue(key, value);
}

int Defaults::intValue(const QString& key, int fallback) const {
    bool ok = false;
    const int n = value(key, fallback).toInt(&ok);
    return ok ? n : fallback;
}

void Defaults::setInt(const QString& key, int value) {
    setValue(key, value);
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    return value(key, fallback).toString();
}

void Defaults::setString(const QString& key, const QString& value) {
    setValue(key, value);
}

QStringList Defaults::stringList(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid()) return {};
    return v.toStringList();
}

void Defaults::setStringList(const QString& key, const QStringList& value) {
    setValue(key, value);
}
