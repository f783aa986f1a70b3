/*
 * Supplies the fixed opening of an XML property list; whoever writes the body must also close the
 * plist element.
 */
#include "core/PlistText.h"

QStringList plistHeaderLines() {
    return {
        QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>)~"),
        QStringLiteral(
            R"~(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)~"),
        QStringLiteral(R"~(<plist version="1.0">)~"),
    };
}
