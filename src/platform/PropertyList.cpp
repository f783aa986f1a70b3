#include "platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>

namespace {

// Far beyond any real list; keeps the library's and our own recursion off the stack's end.
constexpr int kMaxDepth = 256;

// The deepest nesting of <array> and <dict> in an XML text, counted without parsing: a
// self-closing "<array/>" opens nothing. Stops counting once past kMaxDepth.
int xmlDepth(const QByteArray& bytes) {
    int depth = 0, deepest = 0;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    auto startsWith = [&](const char* at, const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        return end - at >= n && std::memcmp(at, word, size_t(n)) == 0;
    };
    for (; p < end && deepest <= kMaxDepth; ++p) {
        if (*p != '<') continue;
        const char* tag = p + 1;
        const bool closing = tag < end && *tag == '/';
        if (closing) ++tag;
        qsizetype nameLength = 0;
        if (startsWith(tag, "array"))
            nameLength = 5;
        else if (startsWith(tag, "dict"))
            nameLength = 4;
        else
            continue;
        const char* after = tag + nameLength;
        if (after < end && *after != '>' && *after != '/' && *after != ' ' && *after != '\t' &&
            *after != '\n' && *after != '\r')
            continue; // another element whose name merely begins so
        const char* close = static_cast<const char*>(std::memchr(after, '>', size_t(end - after)));
        const bool selfClosing = close && close > after && close[-1] == '/';
        if (closing)
            depth = depth > 0 ? depth - 1 : 0;
        else if (!selfClosing)
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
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
            map.insert(name, std::move(*converted));
        }
        std::free(iter);
        return QVariant(map);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<QVariant> converted = convert(plist_array_get_item(node, i), depth + 1);
            if (!converted) return std::nullopt;
            list.append(std::move(*converted));
        }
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

} // namespace

std::optional<QVariant> PropertyList::fromData(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > qsizetype(UINT32_MAX)) return std::nullopt;
    const bool binary = bytes.startsWith("bplist00");
    if (!binary && xmlDepth(bytes) > kMaxDepth) return std::nullopt;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    const Node owner(root);
    return convert(root, 0);
}

std::optional<QVariant> PropertyList::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromData(file.readAll());
}
