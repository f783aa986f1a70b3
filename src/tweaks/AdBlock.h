#pragma once
// Shell commands that keep the marked ad-block section of /etc/hosts. All but the status need
// root. Each is a multi-line zsh script that ends without a line feed.

#include <QString>

struct AdBlock {
    // Downloads the block list and replaces /etc/hosts (or the file it links to) with one that
    // carries the new marked section, in one rename; non-zero exit when nothing was written
    // (failed or empty download, a failed step, a broken section, a failed write).
    static const QString& rebuildCommand();
    // Deletes the marked section (current or former markers), also one cut off at the end
    // of the file by a failed in-place write of an earlier version; replaces the file as the
    // rebuild does. Without a section it writes nothing and exits 0.
    static const QString& removeCommand();
    // Rebuilds only when a section is present; else prints a hint and exits 0.
    static const QString& refreshIfActiveCommand();
    // Prints ON when a section is present that the remove would take (the refresh's own test),
    // else OFF.
    static const QString& statusCommand();

    // HTTPS address of the hosts-format list; inserted unquoted into the rebuild's download line.
    static const QString& blockListUrl();
};
