/*
 * Keeps RDM uids by fixture ObjectId and adds them to the matching fixtures of a project database.
 * apply first collects the uids the project already uses, then goes through the entries and adds
 * those still free. An entry counts only while its recorded sequence shows that the ObjectId still
 * means the same fixture.
 */
#include "output/fixture_overrides.h"

#include <set>

#include "archive/sequence_word.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

void FixtureOverrideEntry::read(InStream& in)
{
    quint32 sequence = 0;
    in >> rdmUids >> sequence;
    fixtureSequence = sequence;
}

void FixtureOverrideEntry::write(OutStream& out) const
{
    out << rdmUids << quint32(fixtureSequence);
}

const FixtureOverrideEntry* FixtureOverrides::entry(Archive::ObjectId fixtureId) const
{
    const auto found = entries.find(fixtureId);
    return found == entries.end() ? nullptr : &found->second;
}

int FixtureOverrides::apply(Archive::DatabaseId projectDatabaseId) const
{
    std::set<uint64_t> used;
    for (auto it = Archive::iterateCurrent<Fixture>(projectDatabaseId); it.advance();)
        used.insert(it->rdmUids.begin(), it->rdmUids.end());

    int added = 0;
    for (const auto& [fixtureId, overrideEntry] : entries) {
        if (overrideEntry.fixtureSequence == FixtureOverrideEntry::UNKNOWN_SEQUENCE)
            continue;
        const auto stored = Archive::get<Fixture>(fixtureId, projectDatabaseId);
        // Another fixture may have taken the ObjectId since the entry was made.
        if (!stored || Archive::SequenceWord::generation(stored.sequence())
                           != Archive::SequenceWord::generation(overrideEntry.fixtureSequence))
            continue;
        // A uid listed by two entries goes to the first one applied, since used grows with each
        // addition. The fixture is opened for editing only once a free uid turns up, and a failed
        // edit gives up the rest of this entry alone.
        for (const uint64_t uid : overrideEntry.rdmUids) {
            if (used.contains(uid))
                continue;
            auto fixture = Archive::edit<Fixture>(fixtureId, projectDatabaseId);
            if (!fixture)
                break;
            fixture->addRdmUid(uid);
            used.insert(uid);
            ++added;
        }
    }
    return added;
}

void FixtureOverrides::write(OutStream& out) const
{
    out << entries;
}

void FixtureOverrides::read(InStream& in)
{
    entries.clear();
    if (in.version() >= 658) {
        in >> entries;
        return;
    }
    // Before version 658 the stream held bare uid lists without a sequence, so these entries keep
    // the default fixtureSequence.
    std::map<uint32_t, std::vector<uint64_t>> oldEntries;
    in >> oldEntries;
    for (auto& [fixtureId, uids] : oldEntries)
        entries[fixtureId].rdmUids = std::move(uids);
}
