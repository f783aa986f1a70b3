#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// A temporary folder that stands for "/" in the platform readers' tests.
class FixtureTree {
public:
    QString root() const { return m_dir.path(); }

    // Writes `contents` at `relative` below the root, making the folders on the way.
    void write(const QString& relative, const QByteArray& contents) {
        const QString path = m_dir.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    void write(std::initializer_list<std::pair<const char*, QByteArray>> files) {
        for (const auto& [relative, contents] : files)
            write(QString::fromUtf8(relative), contents);
    }
    void mkdir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(m_dir.filePath(relative))); }
    // A symbolic link at `relative` pointing at `target` (as written).
    void link(const QString& target, const QString& relative) {
        mkdir(QFileInfo(relative).path());
        ASSERT_TRUE(QFile::link(target, m_dir.filePath(relative)));
    }

private:
    QTemporaryDir m_dir;
};
