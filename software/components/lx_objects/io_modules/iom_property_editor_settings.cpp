/*
 * Reads and writes the settings records of the property editors. The writers know one layout each,
 * so the differences between stream versions lie in the readers, which leave a field untouched
 * when the stream is too old to hold it. Lists of choices have three layouts, and both records
 * that hold choices share the current one through readIoMEditorChoices and writeIoMEditorChoices.
 */
#include "io_modules/iom_property_editor_settings.h"

#include <algorithm>
#include <map>

#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

namespace iom_property_editor_settings_detail {

// The fewest bytes a choice takes: a string and a variant.
constexpr quint64 MIN_CHOICE_BYTES = 4 + 5;

void readChoicesAsPairList(InStream& in, IoMEditorChoices& choices)
{
    in.openTag(StreamTag::List);
    // An element takes at least 11 bytes here: the 9 of a bare choice and 2 more for the Pair tags
    // around it.
    quint32 count = in.readCount(2 + MIN_CHOICE_BYTES);
    // The reservation is capped so that a huge count in the stream cannot claim its memory up
    // front; push_back still grows the vector past the cap.
    choices.reserve(std::min(count, StreamDetail::kReserveLimit));
    for (quint32 i = 0; i < count; ++i) {
        IoMEditorChoice choice;
        in.openTag(StreamTag::Pair);
        in >> choice.first >> choice.second;
        in.closeTag(StreamTag::Pair);
        choices.push_back(std::move(choice));
    }
    in.closeTag(StreamTag::List);
}

void readChoicesAsMap(InStream& in, IoMEditorChoices& choices)
{
    std::map<QString, QVariant> byText;
    in >> byText;
    choices.assign(byText.begin(), byText.end());
}

} // namespace iom_property_editor_settings_detail

void readIoMEditorChoices(InStream& in, IoMEditorChoices& choices)
{
    // The loop below appends, so without this a record read twice would keep its earlier choices
    // in front.
    choices.clear();
    quint32 count = in.readCount(iom_property_editor_settings_detail::MIN_CHOICE_BYTES);
    choices.reserve(std::min(count, StreamDetail::kReserveLimit));
    for (quint32 i = 0; i < count; ++i) {
        IoMEditorChoice choice;
        in >> choice.first >> choice.second;
        choices.push_back(std::move(choice));
    }
}

void writeIoMEditorChoices(OutStream& out, const IoMEditorChoices& choices)
{
    out << quint32(choices.size());
    for (const auto& [text, value] : choices)
        out << text << value;
}

void IoMChoiceEditorSettings::read(InStream& in)
{
    const uint16_t version = in.version();
    choices.clear();
    // Both limits are inclusive: 132 still reads the map, 133 and 274 the pair list, and 275 the
    // current form.
    if (version <= 132)
        iom_property_editor_settings_detail::readChoicesAsMap(in, choices);
    else if (version <= 274)
        iom_property_editor_settings_detail::readChoicesAsPairList(in, choices);
    else
        readIoMEditorChoices(in, choices);
    in >> choiceIndex;
}

void IoMChoiceEditorSettings::write(OutStream& out) const
{
    writeIoMEditorChoices(out, choices);
    out << choiceIndex;
}

void IoMIntegerEditorSettings::read(InStream& in)
{
    in >> intA >> intB >> intC >> textA >> intD;
    // Each later field has its own check: a version 200 stream fills textB but leaves byteA at 10
    // in a new record.
    if (in.version() >= 169)
        in >> textB;
    if (in.version() >= 463)
        in >> byteA;
}

void IoMIntegerEditorSettings::write(OutStream& out) const
{
    out << intA << intB << intC << textA << intD << textB << byteA;
}

void IoMRealEditorSettings::read(InStream& in)
{
    in >> realA >> realB >> realC >> textA >> intD;
    if (in.version() >= 169)
        in >> textB;
    if (in.version() >= 532)
        in >> realD;
}

void IoMRealEditorSettings::write(OutStream& out) const
{
    out << realA << realB << realC << textA << intD << textB << realD;
}

void IoMTextEditorSettings::read(InStream& in)
{
    in >> text;
}

void IoMTextEditorSettings::write(OutStream& out) const
{
    out << text;
}

void IoMSwitchEditorSettings::read(InStream& in)
{
    in >> value;
}

void IoMSwitchEditorSettings::write(OutStream& out) const
{
    out << value;
}

void IoMThreeTextEditorSettings::read(InStream& in)
{
    in >> textA >> textB >> textC;
}

void IoMThreeTextEditorSettings::write(OutStream& out) const
{
    out << textA << textB << textC;
}

void IoMMultipleChoiceEditorSettings::read(InStream& in)
{
    // No version check here: this record's choices are read in the current form from every stream.
    readIoMEditorChoices(in, choices);
    in >> selection >> text >> value;
}

void IoMMultipleChoiceEditorSettings::write(OutStream& out) const
{
    writeIoMEditorChoices(out, choices);
    out << selection << text << value;
}
