#include "platform/PropertyList.h"

#include "platform/RegularFile.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace {

// Far beyond any real list; keeps the library's and our own recursion off the stack's end.
constexpr int kMaxDepth = 256;

// The deepest nesting of <array> and <dict> in an XML text, counted without parsing but reading
// the markup as the library's parser does: a comment ends at its first "-->" and a CDATA
// section at its first "]]>"; a processing instruction, the document-type declaration (with its
// internal subset) and an opening tag skip what stands in double quotes; a closing tag ends at
// its first ">". A self-closing "<array/>" opens nothing. Stops counting once past kMaxDepth or
// where the parser would stop reading.
int xmlDepth(const QByteArray& bytes) {
    const char* const end = bytes.constData() + bytes.size();
    auto startsWith = [&](const char* at, const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        return end - at >= n && std::memcmp(at, word, size_t(n)) == 0;
    };
    // The last character of the next `word` from `from` on, outside double quotes when `quoted`;
    // null when there is none.
    auto through = [&](const char* from, const char* word, bool quoted) -> const char* {
        for (const char* c = from; c < end; ++c) {
            if (quoted && *c == '"') {
                c = static_cast<const char*>(std::memchr(c + 1, '"', size_t(end - c - 1)));
                if (!c) return nullptr;
            } else if (*c == *word && startsWith(c, word)) {
                return c + std::strlen(word) - 1;
            }
        }
        return nullptr;
    };
    auto isContainer = [&](const char* name) {
        const char* after = startsWith(name, "array")  ? name + 5
                            : startsWith(name, "dict") ? name + 4
                                                       : nullptr;
        return after && after < end &&
               (*after == '>' || *after == '/' || *after == ' ' || *after == '\t' || *after == '\n' ||
                *after == '\r');
    };
    int depth = 0, deepest = 0;
    const char* p = bytes.constData();
    while (p < end && deepest <= kMaxDepth) {
        const char* open = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!open) break;
        const char* last = nullptr; // the markup's last character
        if (startsWith(open, "<!--")) {
            last = through(open + 4, "-->", false);
        } else if (startsWith(open, "<![CDATA[")) {
            last = through(open + 9, "]]>", false);
        } else if (startsWith(open, "<!DOCTYPE")) {
            last = through(open + 9, ">", true);
            const char* subset = through(open + 9, "[", true);
            if (subset && (!last || subset < last)) last = through(subset + 1, "]>", true);
        } else if (startsWith(open, "<!")) {
            break; // the parser reads no other declaration
        } else if (startsWith(open, "<?")) {
            last = through(open + 2, "?>", true);
        } else if (startsWith(open, "</")) {
            last = through(open + 2, ">", false);
            if (last && isContainer(open + 2)) depth = depth > 0 ? depth - 1 : 0;
        } else {
            last = through(open + 1, ">", true);
            if (last && isContainer(open + 1) && last[-1] != '/') deepest = std::max(deepest, ++depth);
        }
        if (!last) break; // unterminated: the parser stops there too
        p = last + 1;
    }
    return deepest;
}

// A binary list's objects as its trailer and offset table lay them out. Only what the shape
// check needs is read; the library reads the values.
class BinaryLayout {
public:
    explicit BinaryLayout(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(quint64(bytes.size())) {}

    // The trailer's fields, checked against the bytes' size.
    bool readTrailer() {
        constexpr quint64 kHeader = 8, kTrailer = 32;
        if (m_size < kHeader + kTrailer) return false;
        m_end = m_size - kTrailer;
        m_offsetSize = m_data[m_end + 6];
        m_refSize = m_data[m_end + 7];
        m_count = number(m_end + 8, 8);
        m_top = number(m_end + 16, 8);
        m_table = number(m_end + 24, 8);
        return m_offsetSize >= 1 && m_offsetSize <= 8 && m_refSize >= 1 && m_refSize <= 8 && m_count > 0 &&
               m_top < m_count && m_table >= kHeader && m_table < m_end &&
               m_count <= (m_end - m_table) / m_offsetSize;
    }

    quint64 count() const { return m_count; }
    quint64 top() const { return m_top; }

    // Where object `index` starts; nothing when that lies outside the objects.
    std::optional<quint64> offset(quint64 index) const {
        const quint64 at = number(m_table + index * m_offsetSize, m_offsetSize);
        if (at < 8 || at >= m_end) return std::nullopt;
        return at;
    }

    struct Object {
        uchar kind;        // the marker's high half
        quint64 length;    // its count of elements, characters or entries
        quint64 contentAt; // where its elements start
    };
    std::optional<Object> object(quint64 index) const {
        const std::optional<quint64> at = offset(index);
        if (!at) return std::nullopt;
        const uchar marker = m_data[*at];
        Object o{uchar(marker >> 4), quint64(marker & 0x0f), *at + 1};
        if (o.length == 0x0f && (o.kind == 0x4 || o.kind == 0x5 || o.kind == 0x6 || o.kind == 0xa ||
                                 o.kind == 0xc || o.kind == 0xd)) {
            // The length follows as an integer object of 1, 2, 4 or 8 bytes.
            if (o.contentAt >= m_end || (m_data[o.contentAt] & 0xf0) != 0x10) return std::nullopt;
            const int power = m_data[o.contentAt] & 0x0f;
            if (power > 3 || (m_end - o.contentAt - 1) < (quint64(1) << power)) return std::nullopt;
            o.length = number(o.contentAt + 1, 1 << power);
            o.contentAt += 1 + (quint64(1) << power);
        }
        return o;
    }

    // The references of a container of `entries` references at `at`, when they all lie inside.
    bool holds(quint64 at, quint64 entries) const {
        return at <= m_end && entries <= (m_end - at) / m_refSize;
    }
    quint64 reference(quint64 at, quint64 i) const { return number(at + i * m_refSize, m_refSize); }

    // Whether a string object is a text without a NUL, its characters inside the objects.
    bool isKeyText(const Object& o) const {
        const quint64 width = o.kind == 0x5 ? 1 : o.kind == 0x6 ? 2 : 0;
        if (width == 0 || o.contentAt > m_end || o.length > (m_end - o.contentAt) / width) return false;
        for (quint64 i = 0; i < o.length; ++i) {
            const uchar* c = m_data + o.contentAt + i * width;
            if (c[0] == 0 && (width == 1 || c[1] == 0)) return false;
        }
        return true;
    }

private:
    // A big-endian unsigned number of `width` bytes at `at`, the caller having checked the range.
    quint64 number(quint64 at, quint64 width) const {
        quint64 value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

    const uchar* m_data;
    quint64 m_size;
    quint64 m_end = 0; // where the trailer starts
    quint64 m_offsetSize = 0, m_refSize = 0, m_count = 0, m_top = 0, m_table = 0;
};

// Far beyond any real list: what the library may build of one binary list, in objects and in
// bytes of text and data. It reads every reference afresh, so a string referenced 10,000 times
// is built 10,000 times, and containers that share their children build exponentially many.
constexpr quint64 kMaxObjects = 1'000'000;
constexpr quint64 kMaxBytes = quint64(64) << 20;

quint64 saturatingSum(quint64 a, quint64 b) {
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// What the library builds for one reference to an object: the object and all beneath it.
struct Built {
    quint64 objects = 0;
    quint64 bytes = 0;
    Built& operator+=(const Built& other) {
        objects = saturatingSum(objects, other.objects);
        bytes = saturatingSum(bytes, other.bytes);
        return *this;
    }
    bool withinLimits() const { return objects <= kMaxObjects && bytes <= kMaxBytes; }
};

// A leaf as the library builds it: data and ASCII text byte for byte, UTF-16 text as UTF-8 of
// up to three bytes a unit.
Built leaf(const BinaryLayout::Object& o) {
    constexpr quint64 most = std::numeric_limits<quint64>::max();
    switch (o.kind) {
    case 0x4:
    case 0x5:
        return {1, o.length};
    case 0x6:
        return {1, o.length > most / 3 ? most : o.length * 3};
    default:
        return {1, 0};
    }
}

// Whether the library may be given a binary list: every object reached from the top lies
// inside the bytes, every reference names an object, no container holds itself, nesting stays
// within kMaxDepth, every dictionary key is a text without a NUL, and what the library builds
// stays within kMaxObjects and kMaxBytes. The library recurses once per level (a deep list
// would end the process), and its key getter aborts on a NUL. One walk with an explicit stack;
// an object shared by many containers is looked at once, its nesting and what it builds kept.
bool binaryShapeReadable(const QByteArray& bytes) {
    BinaryLayout layout(bytes);
    // A table of more objects than the library may build is no real list either.
    if (!layout.readTrailer() || layout.count() > kMaxObjects) return false;
    // Per object: its nesting once known, or not yet seen, or on the path being walked, or a
    // text already found fit to be a key (a leaf; a key shared by many entries is read once).
    constexpr quint16 kUnseen = 0xffff, kOnPath = 0xfffe, kKeyText = 0xfffd;
    std::vector<quint16> height(size_t(layout.count()), kUnseen);
    // Per object once its height is known: what one reference to it builds.
    std::vector<Built> built(size_t(layout.count()));
    struct Frame {
        quint64 index;
        quint64 refsAt;
        quint64 keys;  // the first `keys` references are a dictionary's keys
        quint64 total; // references in all
        quint64 next = 0;
        int deepest = 0; // the deepest nesting among the values seen so far
        Built beneath{}; // what the references seen so far build
    };
    std::vector<Frame> path;
    // Enters object `index`: a container goes on the path, anything else nests nothing.
    auto enter = [&](quint64 index) {
        const std::optional<BinaryLayout::Object> o = layout.object(index);
        if (!o) return false;
        if (o->kind != 0xa && o->kind != 0xc && o->kind != 0xd) {
            height[index] = 0;
            built[index] = leaf(*o);
            return true;
        }
        const quint64 keys = o->kind == 0xd ? o->length : 0;
        if (path.size() >= size_t(kMaxDepth) || o->length > std::numeric_limits<quint64>::max() / 2 ||
            !layout.holds(o->contentAt, o->length + keys))
            return false;
        height[index] = kOnPath;
        path.push_back({index, o->contentAt, keys, o->length + keys});
        return true;
    };
    if (!enter(layout.top())) return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.total) {
            // The longest way down from here, wherever else the object is referenced from.
            const int own = frame.deepest + 1;
            Built whole{1, 0};
            whole += frame.beneath;
            if (own > kMaxDepth || !whole.withinLimits()) return false;
            height[frame.index] = quint16(own);
            built[frame.index] = whole;
            path.pop_back();
            if (!path.empty()) {
                path.back().deepest = std::max(path.back().deepest, own);
                path.back().beneath += whole;
            }
            continue;
        }
        const quint64 i = frame.next++;
        const quint64 child = layout.reference(frame.refsAt, i);
        if (child >= layout.count()) return false;
        const quint16 known = height[child];
        if (i < frame.keys) {
            if (known != kKeyText) {
                const std::optional<BinaryLayout::Object> key = layout.object(child);
                if (!key || !layout.isKeyText(*key)) return false;
                height[child] = kKeyText;
                built[child] = leaf(*key);
            }
        } else if (known == kOnPath) {
            return false;
        } else if (known == kUnseen) {
            if (!enter(child)) return false;
            if (height[child] == kOnPath) continue; // added by its own frame once it is done
        } else if (known != kKeyText) {
            frame.deepest = std::max(frame.deepest, int(known));
        }
        // No frame was added since `frame` was taken.
        frame.beneath += built[child];
    }
    return true;
}

struct NodeFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

std::optional<QVariant> convert(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter) return std::nullopt;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // The library gives a key only through a getter that aborts on a NUL inside it and
            // has no length-aware one: fromData lets no such key reach the library.
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = QString::fromUtf8(key ? key : "");
            std::free(key);
            std::optional<QVariant> converted = convert(value, depth + 1);
            if (!converted) {
                std::free(iter);
                return std::nullopt;
            }
            map.insert(name, *converted);
        }
        std::free(iter);
        return QVariant(map);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(qsizetype(plist_array_get_size(node)));
        // Walked in order: the library finds an item by its index by walking from the first.
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        if (!iter) return std::nullopt;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item) break;
            std::optional<QVariant> converted = convert(item, depth + 1);
            if (!converted) {
                std::free(iter);
                return std::nullopt;
            }
            list.append(std::move(*converted));
        }
        std::free(iter);
        return QVariant(list);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text ? text : "", text ? qsizetype(length) : 0));
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The library keeps negative integers in two's complement.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        return QVariant(epoch.addMSecs(qint64(seconds) * 1000 + micro / 1000));
    }
    case PLIST_DATA: {
        char* data = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &data, &length);
        QByteArray bytes(data, data ? qsizetype(length) : 0);
        std::free(data);
        return QVariant(bytes);
    }
    default:
        return std::nullopt;
    }
}

// An XML text as the library reads it, UTF-8 with "<" first: a UTF-8 byte-order mark dropped,
// UTF-16 of either byte order (after its mark) converted. Nothing for UTF-16 cut mid-unit.
std::optional<QByteArray> utf8Text(const QByteArray& bytes) {
    if (bytes.startsWith("\xef\xbb\xbf")) return bytes.mid(3);
    const bool little = bytes.startsWith("\xff\xfe"), big = bytes.startsWith("\xfe\xff");
    if (!little && !big) return bytes;
    if (bytes.size() % 2 != 0) return std::nullopt;
    QStringDecoder decode(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decode(QByteArrayView(bytes).sliced(2));
    if (decode.hasError()) return std::nullopt;
    return text.toUtf8();
}

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& bytes) {
    const bool binary = bytes.startsWith("bplist00");
    const std::optional<QByteArray> list = binary ? bytes : utf8Text(bytes);
    if (!list || list->isEmpty() || list->size() > qsizetype(UINT32_MAX)) return std::nullopt;
    if (binary ? !binaryShapeReadable(*list)
               // No XML text holds a NUL; the library would keep one inside a key.
               : list->contains('\0') || xmlDepth(*list) > kMaxDepth)
        return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(list->constData(), uint32_t(list->size()), &root);
    else
        plist_from_xml(list->constData(), uint32_t(list->size()), &root);
    const Node owner(root);
    return convert(root, 0);
}

std::optional<QVariant> PropertyList::fromFile(const QString& path) {
    const std::optional<QByteArray> bytes = RegularFile::read(path);
    if (!bytes) return std::nullopt;
    return fromData(*bytes);
}
