/*
 * Streams selection keys and expands lists of them into a bit vector of fixture-element ids. Both
 * public functions start with an empty set of seen groups and run the same recursive walk,
 * differing only in whether space keys are expanded. The walk itself clears no bits, so the
 * caller's earlier ones remain.
 */
#include "output/fix_or_group_key.h"

#include <set>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

void FixOrGroupKey::write(OutStream& out) const
{
    out << quint64(m_value);
}

void FixOrGroupKey::read(InStream& in)
{
    quint64 value = 0;
    in >> value;
    m_value = value;
    if (kind() == Kind::DaliFixture && in.version() < 37) {
        // Bytes 3-4 move to bytes 1-2; bytes 3-4 become 0.
        const uint64_t fixtureBytes = (m_value >> 24) & 0xFFFF;
        // The mask clears bytes 1-4 and keeps the kind. For fixture 0x0102, bytes 3-4 hold 01 02,
        // so fixtureBytes is 0x0201, and the shift by 8 puts 01 in byte 1 and 02 in byte 2, where
        // objectId() expects them.
        m_value = (m_value & ~uint64_t(0xFFFFFFFF00)) | fixtureBytes << 8;
    }
}

bitvector FixOrGroupKeyResolver::fixturesInSpace(uint16_t, int) const
{
    return bitvector();
}

namespace fix_or_group_key_detail {

void collect(std::span<const FixOrGroupKey> keys, const FixOrGroupKeyResolver& resolver, bitvector& elements,
             std::set<uint16_t>& groupsSeen, bool expandSpaces)
{
    for (const FixOrGroupKey& key : keys) {
        switch (key.kind()) {
        case FixOrGroupKey::Kind::Fixture:
        case FixOrGroupKey::Kind::DaliFixture:
            resolver.addFixtureElements(key.objectId(), elements);
            break;
        case FixOrGroupKey::Kind::FixtureElement: {
            const size_t elementId = key.elementId();
            // Bit n needs a size of at least n + 1, so element 20 grows a shorter vector to 21
            // bits; a longer one is left alone.
            if (elements.size() <= elementId)
                elements.resize(elementId + 1);
            elements.set(elementId);
            break;
        }
        case FixOrGroupKey::Kind::Group:
            // The group is marked before its members are walked, which ends the recursion when a
            // group leads back to itself. The set is shared by all levels, so a group reached by
            // two paths is expanded once.
            if (groupsSeen.insert(key.objectId()).second) {
                const std::vector<FixOrGroupKey> members = resolver.groupMembers(key.objectId());
                collect(members, resolver, elements, groupsSeen, expandSpaces);
            }
            break;
        case FixOrGroupKey::Kind::Space:
            if (expandSpaces) {
                const bitvector fixtures =
                    resolver.fixturesInSpace(key.objectId(), FixOrGroupKeyResolver::WITH_CHILD_SPACES);
                // Keys name fixtures by 16-bit ids; no other fixture can be expanded.
                for (size_t id = fixtures.find_first(); id != bitvector::npos && id <= 0xFFFF;
                     id = fixtures.find_next(id))
                    resolver.addFixtureElements(uint16_t(id), elements);
            }
            break;
        // Also takes kind bytes that match no enumerator, since kind() casts the byte as it is.
        default:
            break;
        }
    }
}

} // namespace fix_or_group_key_detail

void collectFixtureElements(std::span<const FixOrGroupKey> keys, const FixOrGroupKeyResolver& resolver,
                            bitvector& elements)
{
    std::set<uint16_t> groupsSeen;
    fix_or_group_key_detail::collect(keys, resolver, elements, groupsSeen, false);
}

void collectSelectedFixtureElements(std::span<const FixOrGroupKey> keys, const FixOrGroupKeyResolver& resolver,
                                    bitvector& elements)
{
    std::set<uint16_t> groupsSeen;
    fix_or_group_key_detail::collect(keys, resolver, elements, groupsSeen, true);
}
