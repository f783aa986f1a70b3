/*
 * Turns a named rule over a tweak's fields into the set of catalog keys it selects. A preset from
 * the static list holds its rule as a std::function, and keys() walks the tweaks, drops those
 * barred by SIP, hardware, risk or beta status, and only then asks the rule. The SIP status comes
 * from a replaceable source shared by the process and guarded by a mutex; with no source set,
 * SystemInfo answers.
 */
#include "tweaks/Preset.h"

#include "core/SystemInfo.h"
#include "tweaks/TweakCatalog.h"

#include <QMutex>

namespace {

// Guards the function held by sipSource(). Reader and writer both take it, because copying a
// std::function while another thread assigns it is a data race.
QMutex sipMutex;
// Hands out a reference to the stored function itself, so a caller must hold sipMutex for as long
// as it uses it. The function stays empty until setSipSource() fills it.
std::function<bool()>& sipSource() {
    static std::function<bool()> source;
    return source;
}

// Relies on the ordered Risk operators: safe (0) and moderate (1) pass, advanced (2) does not. The
// "balanced" rule goes without it and trusts the recommended flag, with keys() still dropping
// advanced tweaks.
bool atMostModerate(const Tweak& t) {
    return t.risk <= Risk::moderate;
}

Preset make(const char* id, const char* name, const char* icon, const char* blurb,
            std::function<bool(const Tweak&)> matches) {
    return Preset{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(icon),
                  QString::fromUtf8(blurb), std::move(matches)};
}

} // namespace

// Reads the SIP status and the hardware afresh on each call; nothing is cached between calls.
QSet<QString> Preset::keys() const {
    return keys(TweakCatalog::all(), Presets::sipEnabled(), MacHardware::system());
}

// These checks bind all presets whatever their rule says. For example, "serverperfmode" needs SIP
// off, yet it stays out even then, because its risk is advanced. The result is a set, so catalog
// order is lost.
QSet<QString> Preset::keys(const QList<Tweak>& tweaks, bool sipEnabled, const MacHardware& hardware) const {
    QSet<QString> selected;
    for (const Tweak& t : tweaks) {
        if (t.sipRequired && sipEnabled) continue;
        if (!t.fits(hardware)) continue;
        if (t.risk == Risk::advanced) continue;
        if (t.isBeta) continue;
        // A default-built Preset has an empty rule and selects nothing; calling an empty
        // std::function would throw.
        if (matches && matches(t)) selected.insert(t.key);
    }
    return selected;
}

const QList<Preset>& Presets::all() {
    using T = TweakTag;
    static const QList<Preset> presets = {
        make("balanced", "Balanced", "circle.lefthalf.filled", "The safe recommended set.",
             [](const Tweak& t) { return t.recommended; }),
        make("performance", "Performance", "flame.fill", "Throughput and snappiness.",
             [](const Tweak& t) {
                 return atMostModerate(t) && (t.hasTag(T::prioritizePerformance) || t.hasTag(T::snappyUI));
             }),
        make("snappy", "Snappy UI", "hare.fill", "Kill animations and delays.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::snappyUI); }),
        make("battery", "Battery", "leaf.fill", "Trim background wake-ups.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::prioritizeBattery); }),
        make("privacy", "Privacy", "hand.raised.fill", "Reduce telemetry & suggestions.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::privacyFocused); }),
        make("server", "AI / Server", "server.rack", "Throughput for local LLM & dev servers.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::serverWorkload); }),
        make("ai-dev", "AI Development", "brain", "Tuned for local model inference and AI dev tools.",
             [](const Tweak& t) {
                 // Either tag is enough here, while "local-llm" below demands serverWorkload plus
                 // one of two others. So "max-file-descriptors", tagged serverWorkload alone, is
                 // in this preset but not in that one, and "tcp-buffers", which also has
                 // lowLatency, is in both.
                 return atMostModerate(t) && (t.hasTag(T::usesAI) || t.hasTag(T::serverWorkload));
             }),
        make("local-llm", "Local LLM Server", "memorychip",
             "Throughput and memory headroom for local LLM inference servers.",
             [](const Tweak& t) {
                 return atMostModerate(t) && t.hasTag(T::serverWorkload) &&
                        (t.hasTag(T::usesAI) || t.hasTag(T::lowLatency));
             }),
        make("container-web", "Containerised Web", "shippingbox",
             "Resource headroom for Docker/container-based dev environments.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::serverWorkload); }),
        make("hardened", "Hardened Security", "lock.shield.fill", "Firewall, stealth & privacy DNS.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::security); }),
        make("lowlatency", "Low-Latency Net", "bolt.horizontal.fill", "Tune the network stack for latency.",
             [](const Tweak& t) { return atMostModerate(t) && t.hasTag(T::lowLatency); }),
    };
    return presets;
}

// Compares ids exactly and returns a copy, so the caller's preset is independent of the static
// list. An unknown id gives nullopt.
std::optional<Preset> Presets::byId(const QString& id) {
    for (const Preset& p : all())
        if (p.id == id) return p;
    return std::nullopt;
}

bool Presets::sipEnabled() {
    std::function<bool()> source;
    {
        QMutexLocker lock(&sipMutex);
        source = sipSource();
    }
    // The copy is called after the lock is released. QMutex is not recursive by default, so a
    // source that called setSipSource() under the lock would deadlock, and a slow one would hold
    // up other threads.
    return source ? source() : SystemInfo::sipEnabled();
}

// An empty function is stored as it is; sipEnabled() then finds it false and falls back to
// SystemInfo.
void Presets::setSipSource(std::function<bool()> source) {
    QMutexLocker lock(&sipMutex);
    sipSource() = std::move(source);
}
