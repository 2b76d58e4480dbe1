#pragma once

#include <cstdint>
#include <map>

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QCheckBox;

// One check box per bit of a flag word, in ascending flag order: the weekdays of a
// recurrence, the weeks of a month.
class FlagCheckBoxes : public QWidget
{
    Q_OBJECT

public:
    FlagCheckBoxes(const std::map<uint64_t, QString>& flags, Qt::Orientation orientation, QWidget* parent = nullptr);

    uint64_t flags() const { return m_flags; }
    // The same word again changes nothing; otherwise the boxes follow the word (and
    // announce their changes, each with the word already stored).
    void setFlags(uint64_t flags);
    // No effect for a flag without a box.
    void setFlagText(uint64_t flag, const QString& text);
    QCheckBox* box(uint64_t flag) const;

signals:
    void flagsChanged(uint64_t newFlags);

private:
    uint64_t m_flags = 0;
    std::map<uint64_t, QCheckBox*> m_boxes;
};
