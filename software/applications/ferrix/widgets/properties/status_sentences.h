#pragma once

class QAction;
class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// The pieces the hardware pages build their status sections from: a centred sentence that
// may turn to the warning colour and the flat button under it that fixes what it reports.
namespace StatusSentences {

// Word-wrapped and centred; in the subtitle font where asked.
QLabel* sentence(QWidget* parent, bool subtitle);
// The label's window text in the style's Negative colour, or the plain palette again.
void setWarning(QLabel* label, bool warning);
// An auto-raised tool button running the action, added centred to the layout.
QToolButton* addCentredButton(QBoxLayout* layout, QToolButton* button, QAction* action, bool textBesideIcon);

} // namespace StatusSentences
