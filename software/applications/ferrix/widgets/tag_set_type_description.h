#pragma once

#include <cstdint>

#include <QtCore/QString>

// What activates the tags of a tag set of the kind (TagSet::Type), as the tag-set pages
// describe it; empty for a kind without a description. Translated in the context "QObject".
QString tagSetTypeDescription(uint8_t kind);
