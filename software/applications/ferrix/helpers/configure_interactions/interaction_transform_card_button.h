#pragma once

#include <memory>

#include <QtGui/QIcon>

#include "widgets/card_styled_widget.h"
#include "widgets/util/helper/card_widgets.h"

class InteractionTransformDefinition;

// The transform card of the binding summary page. Without a transform it leads on (the
// chevron) to the choice of one; with one it shows the transform and carries two actions,
// edit (0) and delete (1). A click on the card body is the inherited clicked().
class InteractionTransformCardButton : public CardButton, public CardActionEventHandler<>
{
    Q_OBJECT

public:
    enum Action
    {
        EditAction = 0,
        DeleteAction = 1,
    };

    explicit InteractionTransformCardButton(QWidget* parent = nullptr);

    void setDefinition(std::shared_ptr<const InteractionTransformDefinition> definition);
    const std::shared_ptr<const InteractionTransformDefinition>& definition() const { return m_definition; }
    // Whether the card carries the edit action; a helper without a transform properties page
    // offers only the delete action.
    void setEditAvailable(bool available);
    bool isEditAvailable() const { return m_editAvailable; }

    void triggerCardAction(int id) override;

signals:
    void editClicked();
    void deleteClicked();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIcons();
    void updateActions();

    std::shared_ptr<const InteractionTransformDefinition> m_definition;
    QIcon m_editIcon;
    QIcon m_deleteIcon;
    bool m_editAvailable = true;
};
