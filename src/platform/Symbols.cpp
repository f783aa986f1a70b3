/*
 * Turns symbol names into text that an icon font draws as pictures: ligature() looks a name up in
 * a fixed table and gives the icon name to write, and family() gives the font to write it in. A
 * caller needs both, since the same text in another font shows as plain letters. The table and the
 * family are each worked out once, on first use, and then only read; the record of unknown names
 * already logged is shared by all threads under a mutex.
 */
#include "platform/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QSet>
#include <QtDebug>

namespace {
const char* const fontFile = "MaterialIcons-Regular.ttf";
}

// Keys are unique but values are not: "bolt" and "bolt.fill" both give "bolt", so the table cannot
// be turned round to get a symbol name from a ligature. A value is not looked up again either:
// "powerplug" gives "power", while the key "power" gives "power_settings_new".
const QHash<QString, QString>& Symbols::table() {
    // Built by the first caller, with other threads waiting until it is done. Nothing changes it
    // afterwards, so lookups need no lock and the returned reference stays good.
    static const QHash<QString, QString> names{
        {"6.circle", "looks_6"},
        {"airplayvideo", "airplay"},
        {"antenna.radiowaves.left.and.right", "cell_tower"},
        {"app.badge", "app_registration"},
        {"apple.logo", "laptop_mac"},
        {"apps.iphone", "apps"},
        {"arrow.clockwise", "refresh"},
        {"arrow.down", "arrow_downward"},
        {"arrow.down.circle", "arrow_circle_down"},
        {"arrow.down.doc", "file_download"},
        {"arrow.down.right", "south_east"},
        {"arrow.down.right.and.arrow.up.left", "close_fullscreen"},
        {"arrow.left.and.right", "swap_horiz"},
        {"arrow.right", "arrow_forward"},
        {"arrow.triangle.2.circlepath", "sync"},
        {"arrow.up", "arrow_upward"},
        {"arrow.up.arrow.down", "swap_vert"},
        {"arrow.up.arrow.down.circle", "swap_vertical_circle"},
        {"arrow.up.circle", "arrow_circle_up"},
        {"arrow.up.forward.app", "open_in_new"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"arrow.up.right", "north_east"},
        {"arrow.uturn.backward", "undo"},
        {"battery.100.bolt", "battery_charging_full"},
        {"bed.double", "king_bed"},
        {"bolt", "bolt"},
        {"bolt.fill", "bolt"},
        {"bolt.horizontal", "electric_bolt"},
        {"bolt.horizontal.fill", "electric_bolt"},
        {"brain", "psychology"},
        {"chart.bar", "bar_chart"},
        {"checkerboard.shield", "security"},
        {"checkmark", "check"},
        {"checkmark.seal", "verified"},
        {"checkmark.seal.fill", "verified"},
        {"circle.lefthalf.filled", "contrast"},
        {"circle.righthalf.filled", "tonality"},
        {"clock", "schedule"},
        {"clock.badge.exclamationmark", "history_toggle_off"},
        {"cpu", "memory"},
        {"cross.case", "medical_services"},
        {"cube", "view_in_ar"},
        {"doc.on.doc", "file_copy"},
        {"dock.rectangle", "call_to_action"},
        {"dot.radiowaves.left.and.right", "wifi_tethering"},
        {"equal.circle", "drag_handle"},
        {"exclamationmark.bubble", "feedback"},
        {"exclamationmark.shield", "gpp_maybe"},
        {"exclamationmark.triangle", "warning"},
        {"exclamationmark.triangle.fill", "warning"},
        {"eye", "visibility"},
        {"eye.slash", "visibility_off"},
        {"film", "movie"},
        {"flame", "local_fire_department"},
        {"flame.fill", "local_fire_department"},
        {"folder", "folder"},
        {"gauge.with.dots.needle.67percent", "speed"},
        {"gearshape.2.fill", "miscellaneous_services"},
        {"globe", "public"},
        {"globe.badge.chevron.backward", "travel_explore"},
        {"hammer", "construction"},
        {"hand.raised", "back_hand"},
        {"hand.raised.fill", "back_hand"},
        {"hand.raised.slash", "do_not_touch"},
        {"hand.tap", "touch_app"},
        {"hare", "cruelty_free"},
        {"hare.fill", "cruelty_free"},
        {"info.circle", "info_outline"},
        {"info.circle.fill", "info"},
        {"internaldrive", "storage"},
        {"internaldrive.fill", "storage"},
        {"iphone", "smartphone"},
        {"iphone.gen3", "phone_iphone"},
        {"keyboard", "keyboard"},
        {"leaf.fill", "eco"},
        {"lock", "lock"},
        {"lock.badge.clock", "lock_clock"},
        {"lock.fill", "lock"},
        {"lock.open", "lock_open"},
        {"lock.open.fill", "lock_open"},
        {"lock.shield", "admin_panel_settings"},
        {"lock.shield.fill", "admin_panel_settings"},
        {"macwindow", "web_asset"},
        {"magnifyingglass", "search"},
        {"memorychip", "developer_board"},
        {"menubar.dock.rectangle", "web"},
        {"menubar.rectangle", "featured_video"},
        {"mic", "mic"},
        {"moon.zzz", "bedtime"},
        {"nosign", "block"},
        {"person.crop.rectangle.stack", "recent_actors"},
        {"photo.stack", "photo_library"},
        {"play.fill", "play_arrow"},
        {"power", "power_settings_new"},
        {"powersleep", "bedtime"},
        {"powerplug", "power"},
        {"questionmark.circle", "help_outline"},
        {"questionmark.folder", "folder_off"},
        {"rectangle.stack", "filter_none"},
        {"scroll", "swipe_vertical"},
        {"server.rack", "dns"},
        {"shield.lefthalf.filled", "shield"},
        {"shippingbox", "inventory_2"},
        {"shippingbox.fill", "inventory_2"},
        {"slider.horizontal.3", "tune"},
        {"sparkles", "auto_awesome"},
        {"speedometer", "av_timer"},
        {"square.grid.3x3", "grid_on"},
        {"square.stack.3d.up", "layers"},
        {"square.stack.3d.up.fill", "layers"},
        {"star", "star_border"},
        {"star.fill", "star"},
        {"stop.circle", "stop_circle"},
        {"terminal", "terminal"},
        {"testtube.2", "science"},
        {"text.magnifyingglass", "manage_search"},
        {"thermometer.high", "device_thermostat"},
        {"thermometer.medium", "thermostat"},
        {"timer", "timer"},
        {"tortoise", "slow_motion_video"},
        {"trash", "delete"},
        {"wand.and.sparkles", "auto_fix_high"},
        {"wand.and.stars", "auto_fix_normal"},
        {"waveform", "graphic_eq"},
        {"waveform.badge.exclamationmark", "speaker_notes_off"},
        {"wind", "air"},
        {"xmark", "close"},
        {"xmark.circle", "highlight_off"},
        {"xmark.circle.fill", "cancel"},
    };
    return names;
}

// No entry in the table has this value, so the fallback cannot be mistaken for the glyph of a
// known symbol.
QString Symbols::fallbackLigature() {
    return QStringLiteral("broken_image");
}

// The match is exact, with no attempt at a shorter name: "bolt.fill" gives "bolt" because it has
// its own entry, while "bolt.circle" has none and gives "broken_image", though "bolt" is known.
QString Symbols::ligature(const QString& symbolName) {
    // No name: a view whose symbol is not set yet draws nothing, and nothing is missing.
    if (symbolName.isEmpty()) return QString();
    const auto found = table().constFind(symbolName);
    if (found != table().constEnd()) return *found;
    // Known names have returned by now, so only a miss pays for the lock.
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    if (!reported.contains(symbolName)) {
        // Looked up and added under one lock, so two threads that meet the same unknown name at
        // once still log it once.
        reported.insert(symbolName);
        qWarning("Symbols: no glyph for symbol \"%s\"; drawing the fallback", qUtf8Printable(symbolName));
    }
    return fallbackLigature();
}

QString Symbols::family() {
    // The result is kept even when it is empty: a font installed while the program runs is not
    // picked up until the next start. QFontDatabase needs the QGuiApplication, so the first call
    // must come after that is built.
    static const QString loaded = [] {
        // Registered by its file once the system's fonts are listed: registered before them, a
        // request for the family finds a compressed copy the system lists under the same name.
        QFontDatabase::families();
        const QString packaged =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/") + fontFile;
        // Gives the font's first family name, or an empty string both when the file does not load
        // (a negative id) and when it holds no family. Callers therefore have one test for
        // failure.
        const auto registered = [](const QString& path) {
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            return families.isEmpty() ? QString() : families.first();
        };
        // The known path comes first because it spares a walk through the whole font tree. A file
        // that is there but does not load is no dead end: the search below still runs.
        if (QFile::exists(packaged))
            if (QString family = registered(packaged); !family.isEmpty()) return family;
        QDirIterator it(QStringLiteral("/usr/share/fonts"), {QString::fromLatin1(fontFile)}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Takes the first copy that loads and passes over those that do not. The iterator promises
        // no order, so with several copies any of them may be the one used.
        while (it.hasNext())
            if (QString family = registered(it.next()); !family.isEmpty()) return family;
        qWarning("Symbols: icon font %s not found; symbols draw as text", fontFile);
        return QString();
    }();
    return loaded;
}
