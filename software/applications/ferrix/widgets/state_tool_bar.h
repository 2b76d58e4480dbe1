#pragma once

#include <QtCore/QMetaObject>

#include "widgets/top_level_tile_widget.h"

class ProppedUpToolBar;
class QLabel;
class ZelvoStateStack;

// The strip below the canvas that names the editing mode entered last and offers its
// buttons, its title in the theme's button colour and its instruction beside them, the
// instruction on as many lines as the strip's width needs. Empty while no mode is active.
class StateToolBar : public TopLevelTileWidget
{
    Q_OBJECT

public:
    explicit StateToolBar(ZelvoStateStack* stack, QWidget* parent = nullptr);
    ~StateToolBar() override;

    // Rebuilds the bar for the stack's current mode.
    void showCurrentState();
    void applyTitlePalette();

    ProppedUpToolBar* toolBar() const { return m_toolBar; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* tipLabel() const { return m_tip; }

protected:
    void changeEvent(QEvent* event) override;

private:
    ZelvoStateStack* m_stack;
    ProppedUpToolBar* m_toolBar;
    QLabel* m_title;
    QLabel* m_tip;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_tipConnection;
};
