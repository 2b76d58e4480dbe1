#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class QAction;

// Exposes the properties of the current selection by integer id, turns edits into
// undoable commands and announces every change of a value or of a property's state.
// An invalid value means there is no single value (nothing bound, or the selected
// objects disagree).
//
// A model never changes project data itself: setValue and offsetValue hand one command
// to the undo manager and return what its push returned; the model learns about the edit
// from the change notifications of the command's commit, refreshes its cache and
// announces what changed through notifyValueChanged and notifyFlagsChanged. GUI thread
// only.
class AbstractPropertyModel : public QObject
{
    Q_OBJECT

public:
    enum Flag
    {
        // The editor accepts input.
        Enabled = 0x1,
        // The editor and its label are shown.
        Visible = 0x2,
        // The value is a suggested text (a generated default name): a text editor shows
        // it as its placeholder text and holds no text of its own.
        Placeholder = 0x100,
        // The devices shown do not run the firmware this software expects.
        FirmwareMismatch = 0x1000,
        // The value is a password or key: an editor masks it and never shows it in clear,
        // not even as a placeholder.
        Secret = 0x2000,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject* parent = nullptr);
    ~AbstractPropertyModel() override;

    // Nothing by default; kept for pages that want a heading.
    virtual QString title() const;
    virtual QVariant value(int propertyId) const;
    // An absolute edit; true when the undo manager accepted its command (or, for a value
    // the model holds itself, when the value changed); false for read-only and unknown ids.
    virtual bool setValue(int propertyId, const QVariant& value);
    // Adds the offset to the property of every selected object, as one edit; false when
    // the property has no relative edit.
    virtual bool offsetValue(int propertyId, const QVariant& offset);
    // Enabled and Visible by default, also for ids the model does not know.
    virtual Flags flags(int propertyId) const;
    // The model's action for the id; null for ids it does not know.
    virtual QAction* action(int actionId) const;
    // Every property id, in the order in which a page initialises its editors.
    virtual QList<int> propertyIds() const;
    // Sets the translated texts and tool tips of the model's actions.
    virtual void retranslate();
    // The only way a model announces a change: emits the signal with the id's current
    // value or flags, so call them after the cache is up to date.
    virtual void notifyValueChanged(int propertyId);
    virtual void notifyFlagsChanged(int propertyId);

signals:
    void valueChanged(int propertyId, QVariant value);
    void flagsChanged(int propertyId, AbstractPropertyModel::Flags flags);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractPropertyModel::Flags)
