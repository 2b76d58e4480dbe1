#pragma once

#include <QToolButton>

#include "korvel_widgets/widgets/proxy_widget.h"

class QIcon;
class QLabel;

// A small checkable button that shows an explanatory text in a popover beside it. It is
// disabled while it has no text and looks pressed exactly while its popover is open.
// The style gives it the theme's "information" drawing (its "themeIcon" property) through
// its "icon" property.
class InformationPopupButton : public ProxyWidget<QToolButton>
{
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon)

public:
    explicit InformationPopupButton(QWidget* parent = nullptr);
    ~InformationPopupButton() override;

    void setText(const QString& text);
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    QToolButton* button() const { return widget(); }
    // The popover's content; parentless while the popover is closed.
    QLabel* label() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPopup();

    QLabel* m_label;
};
