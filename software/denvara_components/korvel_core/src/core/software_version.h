#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

// The four-byte version that stamps settings, projects, files and firmware: major, minor,
// patch and a stage byte whose top two bits give the stage code and whose low six bits
// give the stage number.
class SoftwareVersion
{
public:
    // The stage code as it stands in the stage byte's top two bits.
    enum StageCode : uint8_t {
        Release = 0,
        ReleaseCandidate = 64,
        Beta = 128,
        Debug = 192,
    };
    static constexpr uint8_t STAGE_CODE_MASK = 0xC0;
    static constexpr uint8_t STAGE_NUMBER_MASK = 0x3F;

    // The zero value 0.0.0 release, which is also what an unreadable text gives.
    constexpr SoftwareVersion() = default;
    constexpr SoftwareVersion(uint8_t major, uint8_t minor, uint8_t patch = 0, uint8_t stage = 0)
        : m_major(major), m_minor(minor), m_patch(patch), m_stage(stage)
    {
    }

    // Accepts "2.1", "2.1.4", "2.1.4 RC3" or "2.1.4.RC3" (also BETA and DEBUG); anything
    // else, including a stage number above 63, gives the zero value.
    static SoftwareVersion fromString(const QString& text);

    // Major, minor and patch joined by points; a pre-release adds a point or a blank, the
    // long stage name and the stage number.
    std::string toStdString(bool dotSeparator = false) const;
    QString toString(bool dotSeparator = false) const;

    // M, m, p and n print the numbers; T and t the long and short stage names, B and b
    // the same followed by the stage number. "%" makes the next character literal, and
    // text between "<" and ">" is kept only when one of its fields is non-zero.
    QString format(const QString& pattern) const;

    // "RC", "BETA" or "DEBUG" (short form "RC", "B", "D") for a stage code; empty for a
    // release and for any value that is not a stage code.
    static std::string_view stageName(uint8_t stageCode, bool longForm);

    // The four bytes major, minor, patch, stage byte.
    QByteArray toByteArray() const;
    // Missing bytes read as 0; a stage number without a stage code is dropped.
    static SoftwareVersion fromByteArray(const QByteArray& bytes);

    constexpr uint8_t major() const { return m_major; }
    constexpr uint8_t minor() const { return m_minor; }
    constexpr uint8_t patch() const { return m_patch; }
    constexpr uint8_t stage() const { return m_stage; }
    constexpr uint8_t stageCode() const { return m_stage & STAGE_CODE_MASK; }
    constexpr uint8_t stageNumber() const { return m_stage & STAGE_NUMBER_MASK; }
    // Major, minor and patch all 0: no version at all, whatever the stage.
    constexpr bool isEmpty() const { return m_major == 0 && m_minor == 0 && m_patch == 0; }

    friend constexpr bool operator==(const SoftwareVersion&, const SoftwareVersion&) = default;
    // Major, minor, patch, then stage (DEBUG before BETA before RC before the release),
    // then stage number.
    friend constexpr std::strong_ordering operator<=>(const SoftwareVersion& a, const SoftwareVersion& b)
    {
        if (auto order = a.m_major <=> b.m_major; order != 0)
            return order;
        if (auto order = a.m_minor <=> b.m_minor; order != 0)
            return order;
        if (auto order = a.m_patch <=> b.m_patch; order != 0)
            return order;
        if (auto order = a.stageRank() <=> b.stageRank(); order != 0)
            return order;
        return a.stageNumber() <=> b.stageNumber();
    }

private:
    constexpr uint8_t stageRank() const { return uint8_t(3 - (m_stage >> 6)); }

    uint8_t m_major = 0;
    uint8_t m_minor = 0;
    uint8_t m_patch = 0;
    uint8_t m_stage = 0;
};

Q_DECLARE_METATYPE(SoftwareVersion)

// The five-byte version that lighting processors report, as "01.02.03f045"; "Invalid"
// when any byte is 0xFF (unknown).
QString softwareVersionText(uint8_t major, uint8_t minor, uint8_t patch, uint8_t releaseKind, uint8_t build);
