/*
 * Holds the word lists by which ServicesManager::classify sorts a launchd job into a kind. A word
 * matches anywhere inside the lowercased label, so each entry has to be lower case, and a short
 * word also matches inside longer ones. classify consults the lists in the order security,
 * updater, developer, vendor, and the first hit decides. Each list is built on the first call and
 * shared by reference afterwards.
 */
#include "managers/ServicesCatalog.h"

const QStringList& ServicesCatalog::securityKeywords() {
    // These words are also looked for in the program path, unlike the other three lists. One of
    // them contains a vendor word, which is why this list has to be consulted before the vendor
    // list.
    static const QStringList list = {QStringLiteral("paloaltonetworks"),
                                     QStringLiteral("cortex"),
                                     QStringLiteral("crowdstrike"),
                                     QStringLiteral("falcon"),
                                     QStringLiteral("sentinelone"),
                                     QStringLiteral("carbonblack"),
                                     QStringLiteral("jamf"),
                                     QStringLiteral("microsoft.defender"),
                                     QStringLiteral("wdav"),
                                     QStringLiteral("sophos"),
                                     QStringLiteral("mcafee"),
                                     QStringLiteral("trendmicro"),
                                     QStringLiteral("eset"),
                                     QStringLiteral("kandji"),
                                     QStringLiteral("mosyle"),
                                     QStringLiteral("intune")};
    return list;
}

const QStringList& ServicesCatalog::updaterKeywords() {
    // "update" alone already matches labels with "updater" or "autoupdate", so removing only a
    // longer word changes no result.
    static const QStringList list = {QStringLiteral("update"),   QStringLiteral("updater"),
                                     QStringLiteral("keystone"), QStringLiteral("autoupdate"),
                                     QStringLiteral("sparkle"),  QStringLiteral("wake")};
    return list;
}

const QStringList& ServicesCatalog::developerKeywords() {
    static const QStringList list = {
        QStringLiteral("mysql"),    QStringLiteral("mariadb"),   QStringLiteral("postgres"),
        QStringLiteral("redis"),    QStringLiteral("nginx"),     QStringLiteral("php"),
        QStringLiteral("httpd"),    QStringLiteral("mongod"),    QStringLiteral("elastic"),
        QStringLiteral("rabbitmq"), QStringLiteral("memcached"), QStringLiteral("ollama"),
        QStringLiteral("mlx"),      QStringLiteral("jupyter"),   QStringLiteral("gateway"),
        QStringLiteral("honcho"),   QStringLiteral("minio"),     QStringLiteral("consul"),
        QStringLiteral("supabase")};
    return list;
}

const QStringList& ServicesCatalog::vendorKeywords() {
    // Consulted last: a vendor's job that also carries an updater or developer word is sorted
    // under that kind instead.
    static const QStringList list = {
        QStringLiteral("docker"),    QStringLiteral("teamviewer"), QStringLiteral("vmware"),
        QStringLiteral("parallels"), QStringLiteral("adobe"),      QStringLiteral("dropbox"),
        QStringLiteral("google"),    QStringLiteral("microsoft"),  QStringLiteral("logitech"),
        QStringLiteral("citrix"),    QStringLiteral("zoom"),       QStringLiteral("slack")};
    return list;
}
