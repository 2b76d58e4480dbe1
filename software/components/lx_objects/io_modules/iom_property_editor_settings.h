#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "stream/bitvector.h"

class InStream;
class OutStream;

// The settings records of an IO-module property editor, one per editor kind. The
// property template streams the kind byte inside frame 277 and then the record of that
// kind with its read or write; the writers write the current form, the readers also
// every older one.

// A choice offered by an editor: its text and the value it stands for.
using IoMEditorChoice = std::pair<QString, QVariant>;
using IoMEditorChoices = std::vector<IoMEditorChoice>;

// The choices in their current form: a uint32 count, then per choice the text and the
// value, without frames.
void readIoMEditorChoices(InStream& in, IoMEditorChoices& choices);
void writeIoMEditorChoices(OutStream& out, const IoMEditorChoices& choices);

// Kind 0: one of a list of choices.
struct IoMChoiceEditorSettings
{
    static constexpr uint8_t KIND = 0;

    // Up to stream version 132 the choices are a map of text to value (so they come in
    // text order, one per text); from 133 to 274 a list of pairs.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMChoiceEditorSettings&) const = default;

    IoMEditorChoices choices;
    int32_t choiceIndex = -1;
};

// Kind 1: an integer.
struct IoMIntegerEditorSettings
{
    static constexpr uint8_t KIND = 1;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMIntegerEditorSettings&) const = default;

    int32_t intA = 0;
    int32_t intB = 255;
    int32_t intC = 1;
    QString textA;
    int32_t intD = 0;
    QString textB;      // from stream version 169
    uint8_t byteA = 10; // from stream version 463
};

// Kind 2: a real number.
struct IoMRealEditorSettings
{
    static constexpr uint8_t KIND = 2;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMRealEditorSettings&) const = default;

    double realA = 0.0;
    double realB = 1.0;
    double realC = 0.1;
    QString textA;
    int32_t intD = 2;
    QString textB;      // from stream version 169
    double realD = 0.0; // from stream version 532
};

// Kind 3: a text.
struct IoMTextEditorSettings
{
    static constexpr uint8_t KIND = 3;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMTextEditorSettings&) const = default;

    QString text;
};

// Kind 4: a switch.
struct IoMSwitchEditorSettings
{
    static constexpr uint8_t KIND = 4;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMSwitchEditorSettings&) const = default;

    bool value = false;
};

// Kind 5: three texts.
struct IoMThreeTextEditorSettings
{
    static constexpr uint8_t KIND = 5;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMThreeTextEditorSettings&) const = default;

    QString textA;
    QString textB;
    QString textC;
};

// Kind 11: any number of a list of choices.
struct IoMMultipleChoiceEditorSettings
{
    static constexpr uint8_t KIND = 11;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const IoMMultipleChoiceEditorSettings&) const = default;

    IoMEditorChoices choices;
    bitvector selection;
    QString text;
    bool value = false;
};
