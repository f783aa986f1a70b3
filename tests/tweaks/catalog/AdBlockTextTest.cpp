// The ad-block command texts and the agent's property list, without running anything.

#include "support/QtPrinters.h"
#include "tweaks/AdBlock.h"
#include "tweaks/AdBlockManager.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

TEST(AdBlockText, BlockListAddressIsOneSafeHttpsWord) {
    const QRegularExpression safe(QStringLiteral("^https://[A-Za-z0-9._~/-]+$"));
    EXPECT_TRUE(safe.match(AdBlock::blockListUrl()).hasMatch()) << AdBlock::blockListUrl().toStdString();
    // Inserted verbatim, without quotes, between the download options and the output file.
    EXPECT_TRUE(AdBlock::rebuildCommand().contains(
        QStringLiteral(" -fsSL --max-time 30 ") + AdBlock::blockListUrl() + QStringLiteral(R"~( -o "$L")~")));
    EXPECT_EQ(AdBlock::rebuildCommand().count(AdBlock::blockListUrl()), 1);
}

// The log shows a root command by its first 80 characters: the first line says which one ran.
TEST(AdBlockText, RebuildAndRemoveOpenWithWhatTheyDo) {
    EXPECT_EQ(AdBlock::rebuildCommand().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("# zenlar ad-block: rebuild the block in /etc/hosts"));
    EXPECT_EQ(AdBlock::removeCommand().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("# zenlar ad-block: remove the block from /etc/hosts"));
}

// The refresh and the status ask the same question of the file.
TEST(AdBlockText, RefreshWrapsTheRebuildInTheStatusTest) {
    const QString status = AdBlock::statusCommand();
    const QString onOff = QStringLiteral(" && echo ON || echo OFF");
    ASSERT_TRUE(status.endsWith(onOff)) << status.toStdString();
    EXPECT_EQ(AdBlock::refreshIfActiveCommand(),
              QStringLiteral("if ") + status.chopped(onOff.size()) + QStringLiteral("; then ") +
                  AdBlock::rebuildCommand() +
                  QStringLiteral(R"~(; else echo 'Enable "Block Ads & Trackers" first.'; fi)~"));
}

TEST(AdBlockText, PropertyListForAnAwkwardSupportPath) {
    const QString script =
        QStringLiteral("/Users/o'neil & co/Library/Application Support/zenlar/adblock-update.sh");
    const QString expected = QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Label</key>
    <string>app.zenlar.adblock</string>
    <key>ProgramArguments</key>
    <array>
        <string>/bin/sh</string>
        <string>-c</string>
        <string>/usr/bin/sudo -n /bin/zsh -f &apos;/Users/o&apos;\&apos;&apos;neil &amp; co/Library/Application Support/zenlar/adblock-update.sh&apos; 2&gt;/dev/null; true</string>
    </array>
    <key>StartCalendarInterval</key>
    <dict>
        <key>Weekday</key><integer>1</integer>
        <key>Hour</key><integer>3</integer>
        <key>Minute</key><integer>0</integer>
    </dict>
    <key>RunAtLoad</key>
    <false/>
    <key>KeepAlive</key>
    <false/>
</dict>
</plist>)~");
    const QString text = AdBlockManager::plistText(script);
    EXPECT_EQ(text, expected);

    // Read back as XML: the program arguments are /bin/sh, -c and the run line.
    QXmlStreamReader xml(text);
    QStringList arguments;
    bool inArguments = false;
    QString lastKey;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("key"))
            lastKey = xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("array"))
            inArguments = lastKey == QLatin1String("ProgramArguments");
        else if (xml.isEndElement() && xml.name() == QLatin1String("array"))
            inArguments = false;
        else if (inArguments && xml.isStartElement() && xml.name() == QLatin1String("string"))
            arguments.append(xml.readElementText());
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.at(0), QStringLiteral("/bin/sh"));
    EXPECT_EQ(arguments.at(1), QStringLiteral("-c"));
    const QString runLine = arguments.at(2);
    EXPECT_EQ(runLine, AdBlockManager::runLine(script));

    // Let a real shell split the run line: with printf standing in for sudo, its words come back
    // as "-n", "/bin/zsh", "-f" and the script path as one argument.
    const QString sudo = QStringLiteral("/usr/bin/sudo ");
    ASSERT_TRUE(runLine.startsWith(sudo));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), QStringLiteral(R"~(printf '%s\n' )~") + runLine.mid(sudo.size())});
    ASSERT_TRUE(sh.waitForFinished());
    EXPECT_EQ(sh.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()),
              QStringLiteral("-n\n/bin/zsh\n-f\n") + script + QLatin1Char('\n'));
}

// The simulated Mac runs GNU tools, so a GNU-only form would pass there and fail on a Mac: the
// texts hold none of those, and never write over the hosts file in place.
TEST(AdBlockText, CommandsUseOnlyFormsAMacHasAndNeverWriteInPlace) {
    const QRegularExpression longOption(QStringLiteral(R"~((?:^|\s)(--[a-z][a-z-]*))~"));
    for (const QString& command :
         {AdBlock::rebuildCommand(), AdBlock::removeCommand(), AdBlock::refreshIfActiveCommand()}) {
        SCOPED_TRACE(command.left(60).toStdString());
        QStringList longOptions;
        for (auto it = longOption.globalMatch(command); it.hasNext();)
            longOptions.append(it.next().captured(1));
        longOptions.removeDuplicates();
        // curl's own, which the Mac's curl has.
        EXPECT_TRUE(longOptions.isEmpty() || longOptions == QStringList{QStringLiteral("--max-time")})
            << longOptions.join(QLatin1Char(' ')).toStdString();
        for (const char* form : {"readlink -f", "stat -c", "sed -i", "chmod --reference", "> /etc/hosts",
                                 R"~(> "$H")~", R"~(>> "$H")~"})
            EXPECT_FALSE(command.contains(QLatin1String(form))) << form;
    }
}
