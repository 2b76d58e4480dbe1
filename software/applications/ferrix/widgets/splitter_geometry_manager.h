#pragma once

#include <map>

#include <QObject>
#include <QString>

class QSplitter;
class VersionedSettings;

// Keeps the size of one pane of each registered splitter from one run of the program to
// the next. One instance per process, never destroyed; a splitter's entry goes when the
// splitter is destroyed (its last size is saved only by a save before that).
class SplitterGeometryManager : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        // Which of the two panes the size is of (0 or 1).
        int paneIndex = 1;
        QString settingsKey;
        int size = 0;
    };

    // The default size of a splitter whose panes size themselves until the user drags the
    // handle: nothing is applied to it, nor stored, until then.
    static constexpr int NOT_KEPT = -1;

    static SplitterGeometryManager& instance();

    // Registers the splitter once; a second registration is ignored, so the first key and
    // default stay.
    void addSplitter(QSplitter* splitter, int paneIndex, const QString& settingsKey, int defaultSize);
    // Gives every registered splitter its stored size (the default when none is stored,
    // a size of an older version through inheritance); the other pane takes the rest.
    void restoreGeometry();
    void saveGeometry();

    // The same on a given store, for tests and for stores other than the user's own.
    void restoreGeometry(VersionedSettings& settings);
    void saveGeometry(VersionedSettings& settings);

    // Gives the registered splitter its kept size again: a pane that grew for a while (a
    // taller page shown in it) goes back to the size the user gave it, or to its least size.
    void applyKeptSize(QSplitter* splitter);

    // Null entry for a splitter not registered.
    const Entry* entry(const QSplitter* splitter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SplitterGeometryManager() = default;
    static void applySize(QSplitter* splitter, const Entry& entry);
    void onSplitterMoved(QSplitter* splitter);

    std::map<QSplitter*, Entry> m_entries;
};
