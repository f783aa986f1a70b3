#include "managers/ServicesReadings.h"

#include "core/ToolText.h"

#include <algorithm>

ServicesReadings::DomainState ServicesReadings::parseDomainState(const QString& output) {
    enum class Mode { none, services, overrides };
    DomainState state;
    state.read = true;
    Mode mode = Mode::none;
    for (QStringView raw : ToolText::lines(output)) {
        const QStringView line = ToolText::trimmed(raw);
        if (line.startsWith(u"disabled services = {")) {
            mode = Mode::overrides;
        } else if (line.startsWith(u"services = {")) {
            mode = Mode::services;
        } else if (line == u"}") {
            mode = Mode::none;
        } else if (mode == Mode::services) {
            const QList<QStringView> t = ToolText::fields(line, true);
            if (t.size() < 3) continue;
            const QString label = t.last().toString();
            state.known.insert(label);
            if (const auto pid = ToolText::integer32(t[0]); pid && *pid > 0)
                state.running.insert(label, *pid);
            if (const auto status = ToolText::integer64(t[1])) state.lastStatus.insert(label, *status);
        } else if (mode == Mode::overrides) {
            const qsizetype open = line.indexOf(u'"');
            if (open < 0) continue;
            const qsizetype close = line.indexOf(u'"', open + 1);
            if (close < 0) continue;
            const QString label = line.mid(open + 1, close - open - 1).toString();
            if (line.endsWith(u"=> disabled")) state.disabled.insert(label);
            state.known.insert(label);
        }
    }
    return state;
}

std::pair<QString, QString> ServicesReadings::plistJob(const std::optional<QVariant>& root,
                                                       const QString& fallbackLabel) {
    if (!root || root->typeId() != QMetaType::QVariantMap) return {fallbackLabel, QString()};
    const QVariantMap dict = root->toMap();
    const QVariant labelValue = dict.value(QStringLiteral("Label"));
    const QString label = labelValue.typeId() == QMetaType::QString ? labelValue.toString() : fallbackLabel;

    const QVariant programValue = dict.value(QStringLiteral("Program"));
    if (programValue.typeId() == QMetaType::QString && !programValue.toString().isEmpty())
        return {label, programValue.toString()};

    const QVariant arguments = dict.value(QStringLiteral("ProgramArguments"));
    if (arguments.typeId() != QMetaType::QVariantList) return {label, QString()};
    const QVariantList list = arguments.toList();
    QStringList texts;
    for (const QVariant& element : list) {
        if (element.typeId() != QMetaType::QString) return {label, QString()};
        texts.append(element.toString());
    }
    for (const QString& text : std::as_const(texts)) {
        if (text.startsWith(u'/') && !text.endsWith(QLatin1String("/sh")) &&
            !text.endsWith(QLatin1String("/bash")))
            return {label, text};
    }
    return {label, texts.isEmpty() ? QString() : texts.first()};
}

ServicesReadings::PortMap ServicesReadings::parseListeningPorts(const QString& output) {
    PortMap ports;
    const QList<QStringView> rows = ToolText::lines(output);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QStringView> t = ToolText::fields(rows[i]);
        if (t.size() < 9) continue;
        const auto pid = ToolText::integer32(t[1]);
        if (!pid) continue;
        const qsizetype colon = t[8].lastIndexOf(u':');
        if (colon < 0) continue;
        const auto port = ToolText::integer64(t[8].mid(colon + 1));
        if (!port) continue;
        ports[*pid].insert(*port);
    }
    return ports;
}

ServicesReadings::ProcessTable ServicesReadings::parseProcessTable(const QString& output) {
    ProcessTable table;
    for (QStringView row : ToolText::lines(output)) {
        const QList<QStringView> t = ToolText::fields(row);
        if (t.size() < 4) continue;
        const auto pid = ToolText::integer32(t[0]);
        const auto ppid = ToolText::integer32(t[1]);
        const auto cpu = ToolText::decimal(t[2]);
        const auto rss = ToolText::decimal(t[3]);
        if (!pid || !ppid || !cpu || !rss) continue;
        table.children[*ppid].append(*pid);
        table.cost.insert(*pid, {*cpu, *rss / 1024.0});
    }
    return table;
}

QList<LaunchService> ServicesReadings::attachRuntime(QList<LaunchService> jobs, const ProcessTable& table,
                                                     const PortMap& ports) {
    for (LaunchService& job : jobs) {
        if (!job.pid) continue;
        QList<qint32> stack{*job.pid};
        QSet<qint32> visited{*job.pid};
        QSet<qint64> jobPorts;
        double cpu = 0, memory = 0;
        qint64 count = 0;
        while (!stack.isEmpty()) {
            const qint32 pid = stack.takeLast();
            ++count;
            if (auto it = table.cost.constFind(pid); it != table.cost.constEnd()) {
                cpu += it->first;
                memory += it->second;
            }
            if (auto it = ports.constFind(pid); it != ports.constEnd()) jobPorts.unite(*it);
            if (auto it = table.children.constFind(pid); it != table.children.constEnd()) {
                for (qint32 child : *it) {
                    if (visited.contains(child)) continue;
                    visited.insert(child);
                    stack.append(child);
                }
            }
        }
        job.cpu = cpu;
        job.memoryMB = memory;
        job.processCount = count;
        job.ports = QList<qint64>(jobPorts.begin(), jobPorts.end());
        std::sort(job.ports.begin(), job.ports.end());
    }
    return jobs;
}
