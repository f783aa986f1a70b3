#pragma once

#include <QObject>
#include <QPalette>
#include <optional>

// Light or dark drawing. On macOS this is the effective appearance the view draws for (its best
// match among dark aqua and aqua); Qt 6.4 has no colour-scheme API, so here it is read from the
// application palette. Tests and the gallery pin it with an override.
class Appearance : public QObject {
    Q_OBJECT
public:
    // `other` stands for an appearance that matches neither standard one.
    enum class Mode { light, dark, other };

    static Mode current();
    static bool isDark() { return current() == Mode::dark; }

    // Dark when the palette's window colour is darker than its text colour.
    static Mode fromPalette(const QPalette& palette);

    // nullopt goes back to the palette. Every widget repaints.
    static void setOverride(std::optional<Mode> mode);

    // Emits changed() after every override change and application palette change.
    static Appearance& notifier();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
};
