#pragma once

#include <cstdint>

#include <QtCore/QString>

// Translated display texts of enumeration codes stored in project objects. Each gives the
// translated "Unknown" for a code outside its table.

// 0 "Primary", 1 "Secondary", 2 to 7 "Target 3" to "Target 8", 255 "All Content Targets".
QString contentTargetIndexName(uint32_t index);
// The names of the built-in dimmer curves 0 to 7.
QString dimmerCurveName(uint32_t curveId);
// 0 "Square", 1 "Round".
QString elementShapeName(uint32_t shape);
// 0 "Dependent", 1 "Independent", 2 "Independent Except Off".
QString spaceTypeName(uint32_t spaceType);
// 0 "Forwards" to 4 "Shuffled".
QString skewDirectionName(uint32_t direction);
// 0 "None" to 6 "Multispeed".
QString skewTypeName(uint32_t skewType);

// The skew names are looked up in tables translated once; call again after a change of
// language. The first call of either name function runs it when nothing has.
void initialiseSkewNames();
