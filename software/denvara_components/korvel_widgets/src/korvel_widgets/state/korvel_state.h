#pragma once

#include <QState>

// The named state from which every editor state of the application derives.
class KorvelState : public QState
{
    Q_OBJECT

public:
    explicit KorvelState(const QString& name, QState* parent = nullptr);
    KorvelState(const QString& name, QState::ChildMode childMode, QState* parent = nullptr);
    ~KorvelState() override;
};
