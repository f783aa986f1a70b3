#include "ui/Theme.h"

#include "platform/Symbols.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <unordered_map>

namespace {
const char* const opacityProperty = "zenlarOpacity";

// The opacities set on widgets. Every paint of every descendant asks its ancestors, and asking a
// widget for a dynamic property by name searches all of its class's properties first.
QHash<const QWidget*, qreal>& ownOpacities() {
    static QHash<const QWidget*, qreal> opacities;
    return opacities;
}

// Qt sizes fonts in points of 1/72 inch at the screen's logical DPI; a design point is one
// logical pixel, so sizes are converted at that DPI.
qreal logicalDpi() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) return screen->logicalDotsPerInchY();
    return 96.0;
}

// The application font names a generic family ("Sans Serif"), which the font database cannot
// open itself: every size and weight then loads through a fallback search to the family it
// stands for. Naming that family directly gives each size one engine. Kept per generic name, so
// a changed application font is resolved again.
QString concreteFamily(const QFont& font) {
    // The start-up resolves it on another thread while the main thread builds the model.
    static QMutex mutex;
    static QString generic;
    static QString concrete;
    const QMutexLocker lock(&mutex);
    if (font.family() != generic || concrete.isEmpty()) {
        generic = font.family();
        concrete = QFontInfo(font).family();
    }
    return concrete;
}

// Every symbol is measured and drawn from one size of the icon font and scaled: a font engine of
// its own for each size (a font configuration match and a face each) cost the first frame more
// than the scaling does.
constexpr qreal kSymbolReferenceSize = 24;

QColor rgb(int r, int g, int b, qreal alpha = 1.0) {
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

QColor Theme::accent() {
    return rgb(245, 73, 0);
}
QColor Theme::accentDeep() {
    return rgb(231, 0, 14);
}
QColor Theme::gpuAccent() {
    return rgb(51, 165, 187);
}
QColor Theme::memAccent() {
    return rgb(99, 102, 241);
}

QLinearGradient Theme::accentGradient(const QRectF& rect) {
    QLinearGradient gradient(QPointF(rect.center().x(), rect.top()),
                             QPointF(rect.center().x(), rect.bottom()));
    gradient.setColorAt(0, accent());
    gradient.setColorAt(1, accentDeep());
    return gradient;
}

const DynamicColor& Theme::canvas() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(245, 245, 247), rgb(29, 29, 31));
    return color;
}

const DynamicColor& Theme::surface() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(255, 255, 255), rgb(44, 44, 46));
    return color;
}

const DynamicColor& Theme::hairline() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(0, 0, 0, 0.08), rgb(255, 255, 255, 0.10));
    return color;
}

const DynamicColor& Theme::icon() {
    return secondary();
}

// The label colours of the desktop's light and dark appearances.
const DynamicColor& Theme::primary() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(0, 0, 0, 0.85), rgb(255, 255, 255, 0.85));
    return color;
}

const DynamicColor& Theme::secondary() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(0, 0, 0, 0.50), rgb(255, 255, 255, 0.55));
    return color;
}

const DynamicColor& Theme::tertiary() {
    static const DynamicColor color = DynamicColor::dynamic(rgb(0, 0, 0, 0.26), rgb(255, 255, 255, 0.25));
    return color;
}

void Theme::resolveFontFamily() {
    concreteFamily(QGuiApplication::font());
}

QFont Theme::font(qreal size, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setFamily(concreteFamily(font));
    font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont Theme::monospacedFont(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(size * 72.0 / logicalDpi());
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

qreal Theme::fontSize(const QFont& font) {
    return font.pointSizeF() * logicalDpi() / 72.0;
}

QFont Theme::symbolFont(qreal size) {
    QFont font(Symbols::family());
    // An icon glyph fills about five sixths of its em square; scale it up so a symbol of a given
    // size stands as tall as the system font's symbols do next to text of that size.
    font.setPointSizeF(size * 1.2 * 72.0 / logicalDpi());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QSizeF Theme::symbolSize(const QString& symbolName, qreal size) {
    // Layouts ask for it at every size hint, and each measurement shapes the ligature again;
    // the answer only changes with the name, the size and the screen's resolution.
    struct Key {
        QString name;
        qreal size;
        qreal dpi;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHashMulti(0, k.name, k.size, k.dpi); }
    };
    thread_local std::unordered_map<Key, QSizeF, KeyHash> measured;
    Key key{symbolName, size, logicalDpi()};
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    // The icon font carries no hinting, so its measures scale with the size.
    const QFontMetricsF metrics(symbolFont(kSymbolReferenceSize));
    const QString glyph = Symbols::ligature(symbolName);
    const qreal scale = size / kSymbolReferenceSize;
    const QSizeF result(metrics.horizontalAdvance(glyph) * scale, metrics.height() * scale);
    measured.emplace(std::move(key), result);
    return result;
}

void Theme::drawSymbol(QPainter& painter, const QRectF& rect, const QString& symbolName, qreal size,
                       const QBrush& brush) {
    if (size <= 0) return;
    painter.save();
    // Drawn from the one reference size, scaled; the glyph is still rasterised at the size shown.
    const qreal scale = size / kSymbolReferenceSize;
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.setFont(symbolFont(kSymbolReferenceSize));
    painter.setPen(QPen(brush, 1));
    const QSizeF area = rect.size() / scale;
    painter.drawText(QRectF(QPointF(-area.width() / 2, -area.height() / 2), area), Qt::AlignCenter,
                     Symbols::ligature(symbolName));
    painter.restore();
}

QPalette Theme::palette(Appearance::Mode mode) {
    const QColor window = canvas().resolve(mode);
    const QColor base = surface().resolve(mode);
    const bool dark = mode == Appearance::Mode::dark;
    const QColor dim = dark ? rgb(140, 140, 145) : rgb(128, 128, 132);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, dark ? rgb(235, 235, 240) : rgb(29, 29, 31));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? rgb(50, 50, 53) : rgb(244, 244, 246));
    palette.setColor(QPalette::Text, dark ? rgb(235, 235, 240) : rgb(29, 29, 31));
    palette.setColor(QPalette::Button, dark ? rgb(58, 58, 61) : rgb(255, 255, 255));
    palette.setColor(QPalette::ButtonText, dark ? rgb(235, 235, 240) : rgb(29, 29, 31));
    palette.setColor(QPalette::BrightText, rgb(255, 255, 255));
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, rgb(255, 255, 255));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, dark ? rgb(235, 235, 240) : rgb(29, 29, 31));
    palette.setColor(QPalette::PlaceholderText, dim);
    palette.setColor(QPalette::Link, accent());
    palette.setColor(QPalette::Light, dark ? rgb(80, 80, 84) : rgb(255, 255, 255));
    palette.setColor(QPalette::Midlight, dark ? rgb(66, 66, 70) : rgb(232, 232, 236));
    palette.setColor(QPalette::Mid, dark ? rgb(50, 50, 53) : rgb(200, 200, 204));
    palette.setColor(QPalette::Dark, dark ? rgb(20, 20, 22) : rgb(160, 160, 164));
    palette.setColor(QPalette::Shadow, rgb(0, 0, 0));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dim);
    return palette;
}

void Theme::setOpacity(QWidget* widget, qreal opacity) {
    auto& opacities = ownOpacities();
    const auto known = opacities.constFind(widget);
    if (known != opacities.constEnd() && qFuzzyCompare(*known, opacity)) return;
    if (known == opacities.constEnd())
        QObject::connect(widget, &QObject::destroyed, [widget] { ownOpacities().remove(widget); });
    opacities.insert(widget, opacity);
    // The property tells the widget itself (a card repaints its shadow on its parent).
    widget->setProperty(opacityProperty, opacity);
    widget->update();
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}

bool Theme::isOpacityChange(const QEvent* event) {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == opacityProperty;
}

qreal Theme::opacity(const QWidget* widget) {
    const auto& opacities = ownOpacities();
    qreal result = 1.0;
    if (opacities.isEmpty()) return result;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto own = opacities.constFind(w);
        if (own != opacities.constEnd()) result *= *own;
    }
    return result;
}
