/*
 * Makes text one literal shell word: a'b becomes 'a'\''b'.
 */
#include "core/ShellQuote.h"

QString shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String(R"~('\'')~"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
