#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "models/zelvo_object_list_model.h"

class FlavourDefinition;

namespace Archive {
class ArrayChangeSignal;
}

namespace ZelvoItemModels {

// The interaction bindings (array 53), each shown as "input - output", with what is wrong
// with it: role 258 is true for a sound binding, role 259 names its problems. The list
// keeps a validation entry for every row and says when the project goes from no broken
// binding to some, or back. Validation looks at other objects too, so it is recomputed
// for every row after each change of the bindings.
class InteractionBindings : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        ValidRole = Qt::UserRole + 2,
        ValidationTextRole = Qt::UserRole + 3,
    };

    struct Validation
    {
        int problems = 0;
        QString text;
    };

    // The edition names the controller in the descriptions; it outlives the list.
    explicit InteractionBindings(const FlavourDefinition& edition, const ObjectListServices& services = {});

    bool hasBindingErrors() const;
    // Null when the binding has no entry.
    const Validation* validation(Archive::ObjectId bindingId) const;

    // Project activation: every binding with its validation.
    void populate();
    // Project deactivation: no rows and no validation entries.
    void rebuild();
    void onInteractionBindingArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Every row's validation from the project as it is; rows whose validation changed are
    // announced.
    void updateValidation();
    // After commits to the spaces or tag sets, whose names the descriptions use: rows
    // whose description changed are announced.
    void refreshDescriptions();
    // After a change of the interface language: the descriptions and the problem texts.
    void updateDescriptions();

    static QString displayText(Archive::ObjectId bindingId, const FlavourDefinition& edition);

signals:
    void bindingErrorsChanged();

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    int spaceColourRefreshRole() const override { return 0; }
    int spaceOrderRefreshRole() const override { return 0; }

private:
    // Finds or makes the binding's entry and brings its flags and text up to date; true
    // when they changed.
    bool validateEntry(Archive::ObjectId bindingId);
    // Every row's validation anew; rows whose validation changed are announced unless the
    // change announced them already.
    void revalidate(const std::set<Archive::ObjectId>& announced);
    void announceRows(const std::vector<int>& rows, const QList<int>& roles);
    void emitWhenErrorsChanged(bool hadErrors);

    const FlavourDefinition& m_edition;
    std::map<Archive::ObjectId, Validation> m_validation;
};

} // namespace ZelvoItemModels
