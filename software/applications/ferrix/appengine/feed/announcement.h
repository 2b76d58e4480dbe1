#pragma once

#include <cstdint>

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include "core/software_version.h"

class OnlineNotificationMonitor;
struct ReleaseMessage;

// One notification to the user. Its key (kind and digest) finds its read state again in
// later runs; a change of what it says changes the digest, so it comes back as new.
class Announcement
{
public:
    struct Key
    {
        QUuid kind;
        QByteArray digest;
        friend bool operator==(const Key& a, const Key& b) { return a.kind == b.kind && a.digest == b.digest; }
    };
    enum Priority : int
    {
        Normal = 0,
        High = 1,
    };

    virtual ~Announcement() = default;
    virtual const QUuid& kind() const = 0;
    virtual const QByteArray& digest() const = 0;
    virtual QString title() const = 0;
    virtual QString subtitle() const = 0;
    // Seconds after being read until the announcement counts as unread again; 0 or less:
    // never.
    virtual int64_t snoozeDuration() const = 0;
    virtual Priority priority() const = 0;
    virtual bool isSticky() const = 0;

    Key key() const { return {kind(), digest()}; }
    // Registers Key and Priority under their names; once per process, before they travel
    // in a QVariant.
    static void registerMetaTypes();
};

Q_DECLARE_METATYPE(Announcement::Key)
Q_DECLARE_METATYPE(Announcement::Priority)

// A message published in the release feed.
class ReleaseMessageAnnouncement : public Announcement
{
public:
    static const QUuid KIND;
    ReleaseMessageAnnouncement(const ReleaseMessage& message, const SoftwareVersion& running);

    const QUuid& kind() const override { return KIND; }
    const QByteArray& digest() const override { return m_digest; }
    QString title() const override;
    QString subtitle() const override { return m_subtitle; }
    int64_t snoozeDuration() const override { return 0; }
    Priority priority() const override { return m_priority == 1 ? High : Normal; }
    bool isSticky() const override { return m_sticky; }
    // HTML from the feed; shown only in a view that loads nothing remote.
    const QString& content() const { return m_content; }

private:
    QString m_title;
    QString m_subtitle;
    QString m_content;
    int32_t m_priority;
    bool m_sticky;
    SoftwareVersion m_running;
    QByteArray m_digest;
};

// The release notes of the running version.
class ReleaseNotesAnnouncement : public Announcement
{
public:
    static const QUuid KIND;
    explicit ReleaseNotesAnnouncement(const SoftwareVersion& running);

    const QUuid& kind() const override { return KIND; }
    const QByteArray& digest() const override { return m_digest; }
    QString title() const override;
    QString subtitle() const override;
    int64_t snoozeDuration() const override { return 0; }
    Priority priority() const override { return Normal; }
    bool isSticky() const override { return false; }

private:
    SoftwareVersion m_running;
    QByteArray m_digest;
};

// The notice that newer releases are offered; read, it comes back after a week while the
// same releases are offered, and at once when another one is published.
class SoftwareReleaseAnnouncement : public Announcement
{
public:
    static const QUuid KIND;
    static constexpr int64_t SNOOZE_SECONDS = 604800;
    SoftwareReleaseAnnouncement(const OnlineNotificationMonitor& monitor, const SoftwareVersion& running);

    const QUuid& kind() const override { return KIND; }
    const QByteArray& digest() const override { return m_digest; }
    QString title() const override;
    QString subtitle() const override;
    int64_t snoozeDuration() const override { return SNOOZE_SECONDS; }
    Priority priority() const override { return Normal; }
    bool isSticky() const override { return false; }
    const OnlineNotificationMonitor& monitor() const { return m_monitor; }

private:
    const OnlineNotificationMonitor& m_monitor;
    QByteArray m_digest;
};
