#pragma once

#include "widgets/util/helper/helper_page.h"

class CardButton;
class CardLabel;
class InteractionBindingEditor;
class InteractionTransformCardButton;
class QLabel;
class ZelvoTitleLabel;

// Helper page 1: the binding being created or changed, top to bottom: its input, its
// transform and its output, each a card that leads to the page that chooses it. Between
// them an arrow; where input and output cannot be connected, a message in the style's
// Negative colour takes the transform's place. Finish (the helper's) commits the binding,
// and is offered only while the binding is valid.
class InteractionBindingSummaryPage : public HelperPage
{
    Q_OBJECT

public:
    InteractionBindingSummaryPage(HelperWidget* helper, InteractionBindingEditor& editor);

    void retranslateUi() override;
    void pageEntered() override;
    bool isValid() const override;
    QString invalidReason() const override;
    void updateIcons() override;

    // Whether the helper offers the pages that choose a transform and edit its properties.
    // Without the first the transform card cannot be clicked while the binding has no
    // transform, and says why in its tool tip; without the second it has no edit action.
    void setTransformPagesAvailable(bool choice, bool properties);

    ZelvoTitleLabel* titleLabel() const { return m_title; }
    CardButton* sourceCard() const { return m_sourceCard; }
    InteractionTransformCardButton* transformCard() const { return m_transformCard; }
    CardLabel* errorLabel() const { return m_errorLabel; }
    CardButton* sinkCard() const { return m_sinkCard; }
    QLabel* firstArrow() const { return m_firstArrow; }
    QLabel* secondArrow() const { return m_secondArrow; }

signals:
    void sourceClicked();
    void transformClicked();
    void editTransformClicked();
    void deleteTransformClicked();
    void sinkClicked();

private:
    // Why a binding with the problem bits of InteractionBinding::validate cannot be made.
    QString problemReason(int problems) const;
    void refreshTitle();
    void refreshSource();
    void refreshSink();
    void refreshTransform();
    void refreshAll();
    void updateArrowsAndColours();
    static void setCardLines(CardButton* card, const QString& title, const QString& secondLine);

    InteractionBindingEditor& m_editor;
    ZelvoTitleLabel* m_title;
    CardButton* m_sourceCard;
    QLabel* m_firstArrow;
    InteractionTransformCardButton* m_transformCard;
    CardLabel* m_errorLabel;
    QLabel* m_secondArrow;
    CardButton* m_sinkCard;
    bool m_transformChoiceAvailable = true;
};
