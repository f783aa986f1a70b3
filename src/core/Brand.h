#pragma once

#include <QString>

// Folders that carry the product's name; computed anew at every read, nothing created.
class Brand {
public:
    Brand() = delete;

    // "Zenlar", as the product names itself in sentences.
    static QString productName();

    // ~/Library/Application Support/zenlar
    static QString supportDir();
    // ~/Library/Application Support/Corvanel, the support folder of the former name
    static QString legacySupportDir();
};
