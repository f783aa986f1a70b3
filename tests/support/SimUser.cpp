/*
 * Keeps a copy of the passwd file and of one environment variable, rewrites the file from that
 * copy, and puts both back at the end. Because each change starts from the copy, a later one
 * replaces an earlier one.
 */
#include "support/SimUser.h"

#include "support/MacSim.h"
#include "support/SimFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString passwdPath = QStringLiteral("/etc/passwd");
// The user database's module for systemd makes up root and nobody when the files lack them.
constexpr char bypass[] = "SYSTEMD_NSS_BYPASS_SYNTHETIC";

} // namespace

sim::UserEntry::UserEntry()
    : m_passwd(sim::read(passwdPath)), m_bypass(qgetenv(bypass)),
      m_hadBypass(qEnvironmentVariableIsSet(bypass)) {
    EXPECT_TRUE(MacSim::inside()) << "only the sandbox's /etc/passwd may change";
    EXPECT_FALSE(m_passwd.isEmpty());
}

sim::UserEntry::~UserEntry() {
    // An empty copy means the file could not be read, and writing it back would wipe the user
    // database.
    if (!MacSim::inside() || m_passwd.isEmpty()) return;
    sim::write(passwdPath, m_passwd);
    if (m_hadBypass)
        qputenv(bypass, m_bypass);
    else
        qunsetenv(bypass);
}

void sim::UserEntry::name(const QString& login) {
    ASSERT_TRUE(MacSim::inside());
    // Lookups by user id take the first matching line, so the new entry must come before the old
    // one.
    sim::write(passwdPath, login.toUtf8() + ":x:" + QByteArray::number(::getuid()) +
                               ":0::/Users/tester:/bin/zsh\n" + m_passwd);
}

void sim::UserEntry::remove() {
    ASSERT_TRUE(MacSim::inside());
    const QByteArray uid = QByteArray::number(::getuid());
    QByteArray kept;
    for (const QByteArray& line : m_passwd.split('\n')) {
        // The third field is the user id: "root:x:0:0:..." gives "0". A line with fewer fields
        // gives an empty value and is kept.
        if (line.isEmpty() || line.split(':').value(2) == uid) continue;
        kept += line + '\n';
    }
    sim::write(passwdPath, kept);
    qputenv(bypass, "1");
}
