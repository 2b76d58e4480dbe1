/*
 * Replaces one character by one, so the text keeps its length.
 */
#include "output/sanitise_object_name.h"

QString sanitiseObjectName(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}
