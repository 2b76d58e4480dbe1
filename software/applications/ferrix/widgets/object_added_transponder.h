#pragma once

#include <memory>

#include <QObject>

#include "archive/archive_ids.h"

namespace Archive {
class ArrayTransponder;
class ArrayChangeSignal;
} // namespace Archive

// Tells when objects are added to one array of the database that is current when it is
// made (walkthrough steps wait for the user's first fixture, scene or space this way).
// One signal per commit that adds anything; commits that only change or remove objects
// say nothing.
class ObjectAddedTransponder : public QObject
{
    Q_OBJECT

public:
    explicit ObjectAddedTransponder(Archive::ArrayId arrayId, QObject* parent = nullptr);
    ~ObjectAddedTransponder() override;

signals:
    void objectAdded();

private:
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);

    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};
