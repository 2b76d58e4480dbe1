#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "interactions/interaction_binding.h"

class InteractionTransformDefinition;
class InteractionTransformLibrary;
class InteractionTransformLibraryModel;
class InteractionTransformLibrarySortFilterModel;

// The binding that the configure-interactions helper is creating or changing, held in memory
// until it is committed as one undo command. Every page of the helper shares one editor:
// the property pages set its input and output, the summary page shows it, and the transform
// pages pick its transform from transformModel (the library's transforms that fit the
// chosen input and output) and edit a clone of it (beginTransformEdit, pendingTransform,
// then applyPendingTransform or discardPendingTransform). The stored transform definition
// is never changed in place: the editor swaps the pointer.
class InteractionBindingEditor : public QObject
{
    Q_OBJECT

public:
    // The library, when there is one, gives the transforms transformModel offers.
    InteractionBindingEditor(const HelperContext<>& context, const InteractionTransformLibrary* library);
    ~InteractionBindingEditor() override;

    // A new binding: emits editStarted, or error when the project holds as many bindings as
    // it can.
    void startCreate();
    // The stored binding with the id, which commit then replaces.
    void startEdit(Archive::ObjectId id);

    // Drops a pending transform and takes the binding's keys and transform; the three change
    // signals follow, in order. Leaves the modified flag alone.
    void setBinding(const InteractionBinding& binding);
    // A different key drops the transform; the same key again changes nothing.
    void setSource(const InteractionPropertyKey& key);
    void setSink(const InteractionPropertyKey& key);
    // Takes ownership. A definition of the kind the binding already has is dropped, so that
    // its parameters stay; null removes the transform.
    void setTransform(std::unique_ptr<InteractionTransformDefinition> definition);

    // The transform properties page's working copy of the binding's transform.
    void beginTransformEdit();
    const std::shared_ptr<InteractionTransformDefinition>& pendingTransform() const { return m_pendingTransform; }
    void applyPendingTransform();
    void discardPendingTransform();

    // Pushes CreateInteractionBindingCommand or ReplaceInteractionBindingCommand; resets when
    // the push succeeded and answers whether it did.
    bool commit();
    void cancel();
    void reset();

    const InteractionBinding& binding() const { return m_binding; }
    Archive::ObjectId bindingId() const { return m_bindingId; }
    bool isModified() const { return m_modified; }
    // No problem flag at all.
    bool isValid() const;
    QString sourceText() const;
    QString sinkText() const;
    // The value types of the input and the output; InteractionValueUnknown while unset.
    int sourceValueType() const;
    int sinkValueType() const;

    InteractionTransformLibrarySortFilterModel* transformModel() const { return m_transformModel; }

signals:
    void editStarted();
    void sourceChanged();
    void transformChanged();
    void sinkChanged();
    void error(QString message);

private:
    enum class End
    {
        Source,
        Sink,
    };
    void setKey(End end, const InteractionPropertyKey& key);
    void updateTransformFilter();

    HelperContext<> m_context;
    Archive::ObjectId m_bindingId = Archive::INVALID_OBJECT;
    InteractionBinding m_binding;
    std::shared_ptr<InteractionTransformDefinition> m_pendingTransform;
    InteractionTransformLibraryModel* m_libraryModel = nullptr;
    InteractionTransformLibrarySortFilterModel* m_transformModel = nullptr;
    bool m_modified = false;
};
